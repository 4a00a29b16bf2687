/*
 * Declares visual controls, a timer and containers whose properties are held in private members
 * and reached through getters and setters. For the controls that paint themselves, a setter stores
 * the value and calls Invalidate, and Paint later reads the current state; where the frame size
 * changes, Realign comes first so that children move too. The radio group and scroll box instead
 * wrap real Qt widgets and keep their own state alongside them. Helper objects such as pictures,
 * pens and scroll bar settings are owned by their control and lent out as plain pointers.
 */
#pragma once
// Panels and other extra controls.
#include "Controls.h"

class TCustomPanel : public TCustomControl {
    VCL_DECLARE_CLASS(TCustomPanel)
public:
    explicit TCustomPanel(TComponent* owner);
    TAlignment Alignment() const { return alignment_; }
    // Alignment only moves the caption, so a repaint is enough and the children need no Realign.
    void SetAlignment(TAlignment a) { alignment_ = a; Invalidate(); }
    TBevelCut BevelInner() const { return bevelInner_; }
    // A bevel takes space from the client area, so the children must be laid out again before the
    // repaint.
    void SetBevelInner(TBevelCut b) { bevelInner_ = b; Realign(); Invalidate(); }
    TBevelCut BevelOuter() const { return bevelOuter_; }
    void SetBevelOuter(TBevelCut b) { bevelOuter_ = b; Realign(); Invalidate(); }
    int BevelWidth() const { return bevelWidth_; }
    void SetBevelWidth(int w);
    TBorderStyle BorderStyle() const { return borderStyle_; }
    void SetBorderStyle(TBorderStyle s) { borderStyle_ = s; Realign(); Invalidate(); }
    bool fullRepaint = true;
    bool locked = false;

    QRect AdjustClientRect() const override;
    void Paint(QPainter& p) override;

protected:
    void InitWidget(QWidget* w) override;
    // The caption is drawn by Paint, not by the widget, so new text shows only after a repaint.
    void ApplyText() override { Invalidate(); }
    void ApplyColor() override;

private:
    TAlignment alignment_ = taCenter;
    TBevelCut bevelInner_ = bvNone;
    TBevelCut bevelOuter_ = bvRaised;
    int bevelWidth_ = 1;
    TBorderStyle borderStyle_ = bsNone;
};

class TPanel : public TCustomPanel {
    VCL_DECLARE_CLASS(TPanel)
public:
    using TCustomPanel::TCustomPanel;
};

// Draws the classic raised or lowered 3-D frame and shrinks `r` inside it.
void Frame3D(QPainter& p, QRect& r, TColor topLeft, TColor bottomRight, int width);

// ----- pictures, shapes, bevels, paint boxes ---------------------------------------------

#include "StdCtrls.h"
#include "platform/rtti/Graphics.h"

class QTimer;
class QScrollArea;

class TImage : public TGraphicControl {
    VCL_DECLARE_CLASS(TImage)
public:
    explicit TImage(TComponent* owner);
    ~TImage() override;
    TPicture* Picture() const { return picture_.get(); }
    // Assigns into the picture the control owns, so the pointer from Picture() stays the same.
    // SetPen and SetBrush in TShape work the same way.
    void SetPicture(TPicture* p) { picture_->Assign(p); }
    bool Center() const { return center_; }
    void SetCenter(bool v) { center_ = v; Invalidate(); }
    bool Proportional() const { return proportional_; }
    void SetProportional(bool v) { proportional_ = v; Invalidate(); }
    bool Stretch() const { return stretch_; }
    void SetStretch(bool v) { stretch_ = v; Invalidate(); }
    bool Transparent() const { return transparent_; }
    void SetTransparent(bool v) { transparent_ = v; Invalidate(); }
    bool IncrementalDisplay() const { return incrementalDisplay_; }
    // The one flag here that asks for no repaint when it changes.
    void SetIncrementalDisplay(bool v) { incrementalDisplay_ = v; }
    MethodRef OnProgress;

    // Where the picture goes inside the control.
    QRect DestRect() const;
    void Paint(QPainter& p) override;

protected:
    void AdjustSize() override;

private:
    std::unique_ptr<TPicture> picture_;
    bool center_ = false, proportional_ = false, stretch_ = false, transparent_ = false;
    bool incrementalDisplay_ = false;
};

VCL_ENUM(TShapeType, stRectangle, stSquare, stRoundRect, stRoundSquare, stEllipse, stCircle)

class TShape : public TGraphicControl {
    VCL_DECLARE_CLASS(TShape)
public:
    explicit TShape(TComponent* owner);
    ~TShape() override;
    TShapeType Shape() const { return shape_; }
    void SetShape(TShapeType s) { shape_ = s; Invalidate(); }
    TPen* Pen() const { return pen_.get(); }
    void SetPen(TPen* p) { pen_->Assign(p); }
    TBrush* Brush() const { return brush_.get(); }
    void SetBrush(TBrush* b) { brush_->Assign(b); }
    void Paint(QPainter& p) override;

private:
    std::unique_ptr<TPen> pen_;
    std::unique_ptr<TBrush> brush_;
    TShapeType shape_ = stRectangle;
};

// These names share a scope with bsNone and bsSingle of TBorderStyle, so a new value must not
// reuse either of them.
VCL_ENUM(TBevelShape, bsBox, bsFrame, bsTopLine, bsBottomLine, bsLeftLine, bsRightLine, bsSpacer)
VCL_ENUM(TBevelStyle, bsLowered, bsRaised)

class TBevel : public TGraphicControl {
    VCL_DECLARE_CLASS(TBevel)
public:
    explicit TBevel(TComponent* owner);
    TBevelShape Shape() const { return shape_; }
    void SetShape(TBevelShape s) { shape_ = s; Invalidate(); }
    TBevelStyle Style() const { return style_; }
    void SetStyle(TBevelStyle s) { style_ = s; Invalidate(); }
    void Paint(QPainter& p) override;

private:
    TBevelShape shape_ = bsBox;
    TBevelStyle style_ = bsLowered;
};

class TPaintBox : public TGraphicControl {
    VCL_DECLARE_CLASS(TPaintBox)
public:
    explicit TPaintBox(TComponent* owner);
    void Paint(QPainter& p) override;
protected:
    // The box has to be painted again for a new colour to show, so the change ends in a repaint
    // request.
    void ApplyColor() override { Invalidate(); }
};

// ----- timer ----------------------------------------------------------------------------

class TTimer : public TComponent {
    VCL_DECLARE_CLASS(TTimer)
public:
    explicit TTimer(TComponent* owner);
    ~TTimer() override;
    // Tells what was asked for, not whether the timer is ticking; Running() is the question about
    // the actual state.
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool v);
    uint32_t Interval() const { return interval_; }
    void SetInterval(uint32_t v);
    MethodRef OnTimer;
    void Loaded() override;
    bool Running() const;

private:
    void UpdateTimer();
    std::unique_ptr<QTimer> timer_;
    bool enabled_ = true;
    uint32_t interval_ = 1000;
};

// ----- radio group ----------------------------------------------------------------------

class QRadioButton;

class TCustomRadioGroup : public TCustomGroupBox {
    VCL_DECLARE_CLASS(TCustomRadioGroup)
public:
    explicit TCustomRadioGroup(TComponent* owner);
    ~TCustomRadioGroup() override;
    TStrings* Items() const;
    void SetItems(TStrings* s);
    int ItemIndex() const { return itemIndex_; }
    void SetItemIndex(int i);  // -1 or an item, else EListError; a change raises OnClick
    int Columns() const { return columns_; }
    void SetColumns(int n);
    void Loaded() override;
    // The radio buttons made from Items (widgets only, not controls of the form).
    int ButtonCount() const { return int(buttons_.size()); }
    // Does no range check: i must be from 0 to ButtonCount() - 1. The -1 that ItemIndex() gives
    // when nothing is chosen would turn into a huge size_t here.
    QRadioButton* Button(int i) const { return buttons_[size_t(i)]; }

protected:
    void InitWidget(QWidget* w) override;
    void Resize() override;
    void ApplyFont() override;
    void ApplyEnabled() override;

private:
    void ItemsChanged();
    void RebuildButtons();
    void ArrangeButtons();
    void ButtonClicked(int i);
    std::unique_ptr<TStringList> items_;
    // Holds plain pointers, so clearing the vector destroys no button. Positions are item indexes,
    // so the order has to follow items_.
    std::vector<QRadioButton*> buttons_;
    int itemIndex_ = -1;
    // SetItemIndex accepts -1 or an item, so the starting value -2 can never be confused with an
    // index someone asked for.
    int pendingIndex_ = -2;
    int columns_ = 1;
    // A counter, not a bool, so that nested updates can each add and remove their own step.
    int updating_ = 0;
};

class TRadioGroup : public TCustomRadioGroup {
    VCL_DECLARE_CLASS(TRadioGroup)
public:
    using TCustomRadioGroup::TCustomRadioGroup;
};

// ----- scroll box -----------------------------------------------------------------------

VCL_ENUM(TScrollBarStyle, ssRegular, ssFlat, ssHotTrack)

// The scroll bar settings of a scrolling container; kept and streamed.
class TControlScrollBar : public TPersistent {
    // The settings are public fields, so writing one runs no code and does not call OnChange. Code
    // that changes a field directly must see to any refresh itself.
    VCL_DECLARE_CLASS(TControlScrollBar)
public:
    int increment = 8;
    int margin = 0;
    int range = 0;
    int position = 0;
    bool smooth = false;
    int size = 0;
    TScrollBarStyle style = ssRegular;
    int thumbSize = 0;
    bool tracking = false;
    bool visible = true;
    TColor color = clBtnHighlight;
    bool parentColor = true;
    int buttonSize = 0;
    void Assign(TPersistent* source) override;
    // Empty until someone sets it, and calling an empty std::function throws, so test it before
    // the call.
    std::function<void()> OnChange;
};

class TScrollBox : public TWinControl {
    VCL_DECLARE_CLASS(TScrollBox)
public:
    explicit TScrollBox(TComponent* owner);
    ~TScrollBox() override;
    bool AutoScroll() const { return autoScroll_; }
    void SetAutoScroll(bool v);
    TBorderStyle BorderStyle() const { return borderStyle_; }
    void SetBorderStyle(TBorderStyle s);
    TControlScrollBar* HorzScrollBar() const { return horz_.get(); }
    // Assigns into the existing settings object, so the pointer from HorzScrollBar() stays valid;
    // the vertical one behaves alike.
    void SetHorzScrollBar(TControlScrollBar* s) { horz_->Assign(s); }
    TControlScrollBar* VertScrollBar() const { return vert_.get(); }
    void SetVertScrollBar(TControlScrollBar* s) { vert_->Assign(s); }

    QWidget* ClientWidget() override;
    // The rectangle is passed by reference, so an override can hand a changed area back to the
    // caller.
    void AlignControls(TControl* control, QRect& rect) override;
    int ClientWidth() const override;
    int ClientHeight() const override;
    // Makes the scrolled area as large as the children need.
    void UpdateScrollRange();

protected:
    QWidget* CreateWidget(QWidget* parent) override;
    void InitWidget(QWidget* w) override;
    void ApplyColor() override;

private:
    QScrollArea* Area() const;
    std::unique_ptr<TControlScrollBar> horz_, vert_;
    // A QScrollArea scrolls a single widget and deletes it along with itself. QPointer turns null
    // when that happens, so test it before use, above all during teardown.
    QPointer<QWidget> content_;
    bool autoScroll_ = true;
    TBorderStyle borderStyle_ = bsSingle;
};

// ----- check list box -------------------------------------------------------------------

class TCheckListBox : public TCustomListBox {
    VCL_DECLARE_CLASS(TCheckListBox)
public:
    explicit TCheckListBox(TComponent* owner);
    bool AllowGrayed() const { return allowGrayed_; }
    // Leaves the items alone: one that is already grayed stays so when this is switched off.
    void SetAllowGrayed(bool v) { allowGrayed_ = v; }
    bool Flat() const { return flat_; }
    void SetFlat(bool v) { flat_ = v; }
    // False for a grayed item as well as an unchecked one; use State to tell them apart. Passing
    // the result back through SetChecked would therefore turn cbGrayed into cbUnchecked.
    bool Checked(int index) const { return State(index) == cbChecked; }
    void SetChecked(int index, bool v) { SetState(index, v ? cbChecked : cbUnchecked); }
    TCheckBoxState State(int index) const;
    void SetState(int index, TCheckBoxState s);
    bool ItemEnabled(int index) const;
    void SetItemEnabled(int index, bool v);
    MethodRef OnClickCheck;

    // The user toggled an item's box.
    void ToggleItem(int index);

protected:
    QWidget* CreateWidget(QWidget* parent) override;
    void SetupItem(int index) override;

private:
    bool allowGrayed_ = false;
    bool flat_ = true;
};
