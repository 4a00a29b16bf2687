#pragma once
// Buttons with glyphs: the bitmap button (a push button) and the speed button
// (a graphic control that can stay down, alone or in a group).
#include "StdCtrls.h"
#include "platform/rtti/Graphics.h"

VCL_ENUM(TButtonLayout, blGlyphLeft, blGlyphRight, blGlyphTop, blGlyphBottom)
VCL_ENUM(TBitBtnKind, bkCustom, bkOK, bkCancel, bkHelp, bkYes, bkNo, bkClose, bkAbort, bkRetry, bkIgnore, bkAll)
VCL_ENUM(TButtonStyle, bsAutoDetect, bsWin31, bsNew)

namespace rtti {
const TypeInfo* TypeNumGlyphs();
}

// Glyph and caption of a button, laid out the classic way: the glyph beside
// (or above, below) the caption, Margin from the edge (-1 centres the pair) and
// Spacing between them (-1 spreads them evenly).
struct ButtonFace {
    QImage glyph;  // all NumGlyphs images side by side
    int numGlyphs = 1;
    QString caption;
    QFont font;
    QColor textColor;
    TButtonLayout layout = blGlyphLeft;
    int margin = -1;
    int spacing = 4;
    enum State { Up, Disabled, Down, Exclusive } state = Up;
    // The image of `state`: the bitmap's bottom-left pixel colour is transparent.
    QImage GlyphFor(State s) const;
    void Paint(QPainter& p, const QRect& client, QPoint offset = {}) const;
};

class TBitBtn : public TButton {
    VCL_DECLARE_CLASS(TBitBtn)
public:
    explicit TBitBtn(TComponent* owner);
    ~TBitBtn() override;

    TBitmap* Glyph() const { return glyph_.get(); }
    void SetGlyph(TBitmap* b) { glyph_->Assign(b); }
    // bkCustom once any of the kind's settings has been changed.
    TBitBtnKind Kind() const;
    void SetKind(TBitBtnKind k);
    TButtonLayout Layout() const { return layout_; }
    void SetLayout(TButtonLayout l) { layout_ = l; Invalidate(); }
    int Margin() const { return margin_; }
    void SetMargin(int m);
    int Spacing() const { return spacing_; }
    void SetSpacing(int s) { spacing_ = s; Invalidate(); }
    int NumGlyphs() const { return numGlyphs_; }
    void SetNumGlyphs(int n);
    TButtonStyle Style() const { return style_; }
    void SetStyle(TButtonStyle s) { style_ = s; Invalidate(); }
    void Click() override;

    ButtonFace Face(bool down) const;

protected:
    QWidget* CreateWidget(QWidget* parent) override;

private:
    static bool CaptionStored(const TObject* o);
    static bool CustomStored(const TObject* o);
    friend void DescribeBitBtn(ClassBuilder<TBitBtn>&);
    std::unique_ptr<TBitmap> glyph_;
    TBitBtnKind kind_ = bkCustom;
    bool modifiedGlyph_ = false;
    TButtonLayout layout_ = blGlyphLeft;
    int margin_ = -1;
    int spacing_ = 4;
    int numGlyphs_ = 1;
    TButtonStyle style_ = bsAutoDetect;
};

class TSpeedButton : public TGraphicControl {
    VCL_DECLARE_CLASS(TSpeedButton)
public:
    explicit TSpeedButton(TComponent* owner);
    ~TSpeedButton() override;

    bool AllowAllUp() const { return allowAllUp_; }
    void SetAllowAllUp(bool v);
    int GroupIndex() const { return groupIndex_; }
    void SetGroupIndex(int v);
    bool Down() const { return down_; }
    // A button out of any group never stays down; a down one goes up only when AllowAllUp.
    void SetDown(bool v);
    bool Flat() const { return flat_; }
    void SetFlat(bool v) { flat_ = v; Invalidate(); }
    TBitmap* Glyph() const { return glyph_.get(); }
    void SetGlyph(TBitmap* b) { glyph_->Assign(b); }
    // A picture shown while Glyph is empty; never stored with the button.
    const QImage& ShownGlyph() const { return shownGlyph_; }
    void SetShownGlyph(const QImage& img) { shownGlyph_ = img; Invalidate(); }
    TButtonLayout Layout() const { return layout_; }
    void SetLayout(TButtonLayout l) { layout_ = l; Invalidate(); }
    int Margin() const { return margin_; }
    void SetMargin(int m);
    int Spacing() const { return spacing_; }
    void SetSpacing(int s) { spacing_ = s; Invalidate(); }
    int NumGlyphs() const { return numGlyphs_; }
    void SetNumGlyphs(int n);
    bool Transparent() const { return transparent_; }
    void SetTransparent(bool v) { transparent_ = v; Invalidate(); }
    MethodRef OnMouseEnter, OnMouseLeave;

    void Paint(QPainter& p) override;
    bool ClickFromMouse() const override { return false; }
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseMove(TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
    void Loaded() override;

protected:
    void ApplyText() override { Invalidate(); }
    void ApplyFont() override { TGraphicControl::ApplyFont(); Invalidate(); }
    void ApplyEnabled() override { TGraphicControl::ApplyEnabled(); Invalidate(); }

private:
    void UpdateExclusive();  // the others of the group follow this one
    std::unique_ptr<TBitmap> glyph_;
    QImage shownGlyph_;
    bool allowAllUp_ = false;
    int groupIndex_ = 0;
    bool down_ = false;
    bool flat_ = false;
    TButtonLayout layout_ = blGlyphLeft;
    int margin_ = -1;
    int spacing_ = 4;
    int numGlyphs_ = 1;
    bool transparent_ = true;
    bool pressed_ = false;   // held down by the mouse
    bool dragging_ = false;
    bool mouseInside_ = false;
};
