#pragma once
// The control classes that forms are made of. Each control owns one Qt widget,
// made on first need (as a window handle is), and keeps it in step with its
// published properties. The Qt widget tree mirrors the Parent tree; windowed
// (TWinControl) and non-windowed (TGraphicControl) controls stay distinct in
// the model: non-windowed ones are listed first and stacked below.
#include "ControlTypes.h"
#include "platform/rtti/Component.h"
#include "platform/rtti/Font.h"

#include <QPointer>
#include <functional>
#include <QRect>
#include <QWidget>

class QPainter;
class TWinControl;
class TPopupMenu;
class TCanvas;

VCL_ENUM(TControlStyleItem, csAcceptsControls, csCaptureMouse, csDesignInteractive, csClickEvents, csFramed,
         csSetCaption, csOpaque, csDoubleClicks, csFixedWidth, csFixedHeight, csNoDesignVisible, csReplicatable,
         csNoStdEvents, csDisplayDragImage, csReflector, csActionClient, csMenuEvents)
VCL_SET(TControlStyle, TControlStyleItem)

class TSizeConstraints : public TPersistent {
    VCL_DECLARE_CLASS(TSizeConstraints)
public:
    int MaxHeight() const { return maxHeight_; }
    void SetMaxHeight(int v);
    int MaxWidth() const { return maxWidth_; }
    void SetMaxWidth(int v);
    int MinHeight() const { return minHeight_; }
    void SetMinHeight(int v);
    int MinWidth() const { return minWidth_; }
    void SetMinWidth(int v);
    void Assign(TPersistent* source) override;
    void Constrain(int& w, int& h) const;
    std::function<void()> OnChange;

private:
    void Changed() { if (OnChange) OnChange(); }
    int maxHeight_ = 0, maxWidth_ = 0, minHeight_ = 0, minWidth_ = 0;
};

class TControl : public TComponent {
    VCL_DECLARE_CLASS(TControl)
public:
    explicit TControl(TComponent* owner);
    ~TControl() override;
    void BeforeDestruction() override;

    // Geometry, in the parent's client coordinates.
    int Left() const { return left_; }
    void SetLeft(int v) { SetBounds(v, top_, width_, height_); }
    int Top() const { return top_; }
    void SetTop(int v) { SetBounds(left_, v, width_, height_); }
    int Width() const { return width_; }
    void SetWidth(int v) { SetBounds(left_, top_, v, height_); }
    int Height() const { return height_; }
    void SetHeight(int v) { SetBounds(left_, top_, width_, v); }
    virtual void SetBounds(int left, int top, int width, int height);  // throws on a negative size
    QRect BoundsRect() const { return QRect(left_, top_, width_, height_); }
    void SetBoundsRect(const QRect& r) { SetBounds(r.x(), r.y(), r.width(), r.height()); }
    virtual int ClientWidth() const { return width_; }
    void SetClientWidth(int v) { SetWidth(width_ - ClientWidth() + v); }
    virtual int ClientHeight() const { return height_; }
    void SetClientHeight(int v) { SetHeight(height_ - ClientHeight() + v); }
    QRect ClientRect() const { return QRect(0, 0, ClientWidth(), ClientHeight()); }
    virtual QPoint ClientOrigin() const;  // screen position of the client area
    QPoint ClientToScreen(const QPoint& p) const { return p + ClientOrigin(); }
    QPoint ScreenToClient(const QPoint& p) const { return p - ClientOrigin(); }

    TWinControl* Parent() const { return parent_; }
    virtual void SetParent(TWinControl* parent);
    TAlign Align() const { return align_; }
    void SetAlign(TAlign a);
    TAnchors Anchors() const { return anchors_; }
    void SetAnchors(TAnchors a);
    bool AutoSize() const { return autoSize_; }
    void SetAutoSize(bool v);

    QString Caption() const { return GetText(); }
    void SetCaption(const QString& s) { SetText(s); }
    QString Text() const { return GetText(); }
    void SetTextProp(const QString& s) { SetText(s); }
    virtual QString GetText() const { return text_; }
    virtual void SetText(const QString& s);

    TColor Color() const { return color_; }
    void SetColor(TColor c);
    bool ParentColor() const { return parentColor_; }
    void SetParentColor(bool v);
    TFont* Font() const { return font_.get(); }
    void SetFont(TFont* f) { font_->Assign(f); }
    bool ParentFont() const { return parentFont_; }
    void SetParentFont(bool v);

    bool Enabled() const { return enabled_; }
    virtual void SetEnabled(bool v);
    bool Visible() const { return visible_; }
    virtual void SetVisible(bool v);
    void Show() { SetVisible(true); }
    void Hide() { SetVisible(false); }
    bool Showing() const;  // visible here and in every parent

    const QString& Hint() const { return hint_; }
    void SetHint(const QString& h);
    bool ShowHint() const { return showHint_; }
    void SetShowHint(bool v);
    bool ParentShowHint() const { return parentShowHint_; }
    void SetParentShowHint(bool v);
    TCursor Cursor() const { return cursor_; }
    void SetCursor(TCursor c);
    TPopupMenu* PopupMenu() const { return popupMenu_; }
    void SetPopupMenu(TPopupMenu* m);
    TSizeConstraints* Constraints() const { return constraints_.get(); }
    void SetConstraints(TSizeConstraints* c) { constraints_->Assign(c); }
    TControlStyle ControlStyle() const { return controlStyle_; }
    void SetControlStyle(TControlStyle s) { controlStyle_ = s; }
    // Stacked above every sibling, windowed or not, whatever is brought to the
    // front later (a designer's stand-ins for non-visual components). Not streamed.
    bool StaysOnTop() const { return staysOnTop_; }
    void SetStaysOnTop(bool v);
    // Whether a control shows the outlines a designer draws around controls
    // that paint nothing of their own (an empty image): its own design state,
    // or what a run-time designer says through DesignOutlineRoutine.
    bool ShowsDesignOutline() const;

    // Kept and streamed; they have no effect on this platform.
    int helpContext = 0;
    QString helpKeyword;
    THelpType helpType = htContext;
    TBiDiMode biDiMode = bdLeftToRight;
    bool parentBiDiMode = true;
    TCursor dragCursor = crDrag;
    TDragKind dragKind = dkDrag;
    TDragMode dragMode = dmManual;

    MethodRef OnClick, OnDblClick, OnMouseDown, OnMouseMove, OnMouseUp, OnResize;
    MethodRef OnDragDrop, OnDragOver, OnEndDrag, OnStartDrag, OnContextPopup, OnCanResize, OnConstrainedResize;

    // The widget, made on first use.
    QWidget* Widget();
    bool HasWidget() const { return !widget_.isNull(); }
    static TControl* FromWidget(const QWidget* w);  // the control a widget (or its child) belongs to
    void Invalidate();
    void Repaint();
    void Refresh() { Repaint(); }
    void Update();
    void BringToFront();
    void SendToBack();

    virtual void Click();
    virtual void DblClick();
    // Whether a left click released over the control raises Click (widgets
    // with a click signal of their own say no and click from that signal).
    virtual bool ClickFromMouse() const { return controlStyle_.Contains(csClickEvents); }
    // Events as the user causes them; the widget's filter calls these.
    virtual void MouseDown(TMouseButton button, TShiftState shift, int x, int y);
    virtual void MouseMove(TShiftState shift, int x, int y);
    virtual void MouseUp(TMouseButton button, TShiftState shift, int x, int y);

    void SetName(const QString& newName) override;
    bool HasParent() const override { return true; }
    TComponent* GetParentComponent() const override;
    void SetParentComponent(TComponent* c) override;
    void Loaded() override;

    // Used by the parent when it lays out aligned and anchored children.
    void UpdateAnchorRules();
    QRect anchorBase;        // bounds and parent client size when the anchors were taken
    QSize anchorParentSize_;

protected:
    virtual QWidget* CreateWidget(QWidget* parent);
    virtual void InitWidget(QWidget* w);       // applies every property to a new widget
    virtual void ApplyText();
    virtual void ApplyFont();
    virtual void ApplyColor();
    virtual void ApplyEnabled();
    virtual QPalette::ColorRole ColorRole() const { return QPalette::Window; }
    virtual void ApplyGeometry();
    virtual void AdjustSize() {}             // AutoSize: fit the content
    virtual void Resize();
    virtual void RequestAlign();
    virtual void ParentFontChanged();
    virtual void ParentColorChanged();
    virtual void FontChanged();
    void ChangeBoundsQuietly(int l, int t, int w, int h);  // bounds set by layout

    QPointer<QWidget> widget_;
    TControlStyle controlStyle_{csCaptureMouse, csClickEvents, csSetCaption, csDoubleClicks};
    bool staysOnTop_ = false;
    bool autoSize_ = false;
    bool parentColor_ = true;

private:
    friend class TWinControl;
    friend class ControlEventFilter;
    int left_ = 0, top_ = 0, width_ = 0, height_ = 0;
    TWinControl* parent_ = nullptr;
    TAlign align_ = alNone;
    TAnchors anchors_{akLeft, akTop};
    QString text_;
    TColor color_ = clWindow;
    std::unique_ptr<TFont> font_;
    bool parentFont_ = true;
    bool enabled_ = true;
    bool visible_ = true;
    QString hint_;
    bool showHint_ = false;
    bool parentShowHint_ = true;
    TCursor cursor_ = crDefault;
    TPopupMenu* popupMenu_ = nullptr;
    std::unique_ptr<TSizeConstraints> constraints_;
    bool fontFromParent_ = false;
    bool controlGone_ = false;
    int boundsGuard_ = 0;
};

class TWinControl : public TControl {
    VCL_DECLARE_CLASS(TWinControl)
public:
    explicit TWinControl(TComponent* owner);
    ~TWinControl() override;
    void BeforeDestruction() override;

    // Children: non-windowed first, then windowed, each in insertion order.
    int ControlCount() const { return int(controls_.size() + winControls_.size()); }
    TControl* Controls(int index) const;
    bool ContainsControl(const TControl* c) const;
    TControl* ControlAtPos(const QPoint& p, bool allowDisabled = false) const;

    int TabOrder() const;
    void SetTabOrder(int order);
    bool TabStop() const { return tabStop_; }
    void SetTabStop(bool v);
    bool Focused() const;
    bool CanFocus() const;
    virtual void SetFocus();
    int BorderWidth() const { return borderWidth_; }
    void SetBorderWidth(int v);

    bool ctl3D = true;
    bool parentCtl3D = true;
    MethodRef OnEnter, OnExit, OnKeyDown, OnKeyPress, OnKeyUp;

    // Lays out aligned children, then anchored ones.
    void Realign();
    virtual void AlignControls(TControl* control, QRect& rect);
    virtual QRect AdjustClientRect() const;
    void DisableAlign() { ++alignDisabled_; }
    void EnableAlign() { if (alignDisabled_ > 0 && --alignDisabled_ == 0) Realign(); }

    // Where child widgets live (a scroll box puts them into its viewport).
    virtual QWidget* ClientWidget() { return Widget(); }

    void GetChildren(const std::function<void(TComponent*)>& proc, TComponent* root) override;
    void SetChildOrder(TComponent* child, int order) override;

    // Keys from the user: the form hears them first when it previews keys.
    void DispatchKeyDown(int& key, TShiftState shift);
    void DispatchKeyPress(QChar& key);
    void DispatchKeyUp(int& key, TShiftState shift);
    virtual bool WantsKeyPreview() const { return false; }
    virtual void KeyDown(int& key, TShiftState shift);
    virtual void KeyPress(QChar& key);
    virtual void KeyUp(int& key, TShiftState shift);
    virtual void DoEnter();
    virtual void DoExit();

protected:
    void FontChanged() override;
    void Resize() override;
    void InitWidget(QWidget* w) override;
    void NotifyChildren(void (TControl::*fn)());

private:
    friend class TControl;
    void InsertControl(TControl* c);
    void RemoveControl(TControl* c);
    void RestackChild(TControl* c);
    void RestackAll();
    void RaiseStaysOnTop();  // controls that stay on top go back above their siblings
    std::vector<TControl*> controls_;     // non-windowed
    std::vector<TControl*> winControls_;  // windowed, in tab order
    bool tabStop_ = false;
    int borderWidth_ = 0;
    int alignDisabled_ = 0;
    bool aligning_ = false;
};

// Controls without a window of their own on the original platform; they paint
// on their parent. Here they still get a light widget that paints through Paint().
class TGraphicControl : public TControl {
    VCL_DECLARE_CLASS(TGraphicControl)
public:
    explicit TGraphicControl(TComponent* owner);
    ~TGraphicControl() override;
    TCanvas* Canvas() const { return canvas_.get(); }
    virtual void Paint(QPainter& p);
    MethodRef OnPaint;

protected:
    QWidget* CreateWidget(QWidget* parent) override;
    std::unique_ptr<TCanvas> canvas_;
};

class TCustomControl : public TWinControl {
    VCL_DECLARE_CLASS(TCustomControl)
public:
    explicit TCustomControl(TComponent* owner);
    ~TCustomControl() override;
    TCanvas* Canvas() const { return canvas_.get(); }
    virtual void Paint(QPainter& p);

protected:
    QWidget* CreateWidget(QWidget* parent) override;
    std::unique_ptr<TCanvas> canvas_;
};

// Publishes a protected property of TControl/TWinControl in a descendant's
// list, the way a VCL class redeclares it as published. `def` overrides the
// ordinal default when given.
namespace controls {
const PropInfo& Prototype(const char* name);
// A "Custom" base declares the properties its descendants publish once, in a
// static ProtectedProperty(name); the nearest base that knows a name wins, then
// the control's own.
template <class C>
const PropInfo& PrototypeOf(const char* name)
{
    if constexpr (requires { C::ProtectedProperty(name); })
        if (const PropInfo* p = C::ProtectedProperty(name)) return *p;
    return Prototype(name);
}
template <class C>
void Publish(ClassBuilder<C>& b, std::initializer_list<const char*> names)
{
    for (const char* n : names) b.Add(PrototypeOf<C>(n));
}
template <class C>
PropInfo& Publish(ClassBuilder<C>& b, const char* name, int64_t def)
{
    return b.Add(PrototypeOf<C>(name)).Default(def);
}
// The common events every visible control publishes.
inline constexpr std::initializer_list<const char*> kMouseEvents = {"OnClick", "OnDblClick", "OnMouseDown",
                                                                    "OnMouseMove", "OnMouseUp"};
// Set by a run-time designer: whether a control is being designed now.
extern std::function<bool(const TControl*)> DesignOutlineRoutine;
} // namespace controls
