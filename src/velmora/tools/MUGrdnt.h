#pragma once
// A windowless control that fills its client area with a linear colour
// gradient; message boxes put one behind their controls as background.
#include "platform/controls/Controls.h"

VCL_ENUM(TGradDirection, gdUpDown, gdLeftRight, gdChord1, gdChord2)

class TMUGradient : public TGraphicControl {
    VCL_DECLARE_CLASS(TMUGradient)
public:
    explicit TMUGradient(TComponent* owner);

    TColor ColorStart() const { return colorStart_; }
    void SetColorStart(TColor c);
    TColor ColorEnd() const { return colorEnd_; }
    void SetColorEnd(TColor c);
    TGradDirection Direction() const { return direction_; }
    void SetDirection(TGradDirection d);
    bool Swap() const { return swap_; }
    // Stores the value and exchanges the two colours, whatever the value.
    void SetSwap(bool v);

    void SetParent(TWinControl* parent) override;
    void Paint(QPainter& p) override;

    // The colour of step `i` of a span of `n` (n > 0): each channel moves from
    // start to end by i * (end - start) / n, the division truncating toward zero.
    static TColor StepColor(TColor start, TColor end, int i, int n);
    // The whole gradient of a w x h area as an image (null when the span is 0).
    static QImage Render(TColor start, TColor end, TGradDirection d, int w, int h);

protected:
    void InitWidget(QWidget* w) override;

private:
    TColor colorStart_ = clBlack;
    TColor colorEnd_ = clBlue;
    TGradDirection direction_ = gdUpDown;
    bool swap_ = false;
};
