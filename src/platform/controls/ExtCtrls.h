#pragma once
// Panels and other extra controls.
#include "Controls.h"

class TCustomPanel : public TCustomControl {
    VCL_DECLARE_CLASS(TCustomPanel)
public:
    explicit TCustomPanel(TComponent* owner);
    TAlignment Alignment() const { return alignment_; }
    void SetAlignment(TAlignment a) { alignment_ = a; Invalidate(); }
    TBevelCut BevelInner() const { return bevelInner_; }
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
