#include "MUGrdnt.h"

#include <QPainter>

VCL_DEFINE_CLASS(TMUGradient, TGraphicControl, [](ClassBuilder<TMUGradient>& b) {
    b.Ord<&TMUGradient::ColorStart, &TMUGradient::SetColorStart>("ColorStart", rtti::TypeColor(), clBlack);
    b.Ord<&TMUGradient::ColorEnd, &TMUGradient::SetColorEnd>("ColorEnd", rtti::TypeColor(), clBlue);
    b.Enum<&TMUGradient::Direction, &TMUGradient::SetDirection>("Direction", gdUpDown);
    b.Bool<&TMUGradient::Swap, &TMUGradient::SetSwap>("Swap", false);
})

TMUGradient::TMUGradient(TComponent* owner) : TGraphicControl(owner)
{
    SetAlign(alClient);
    controlStyle_.Include(csOpaque);
}

void TMUGradient::InitWidget(QWidget* w)
{
    TGraphicControl::InitWidget(w);
    // Every pixel is painted: nothing needs erasing underneath.
    w->setAttribute(Qt::WA_OpaquePaintEvent);
}

void TMUGradient::SetParent(TWinControl* parent)
{
    TGraphicControl::SetParent(parent);
    // The parent need not erase what the gradient covers.
    if (parent) parent->SetControlStyle(parent->ControlStyle() + TControlStyle{csOpaque});
}

void TMUGradient::SetColorStart(TColor c) { colorStart_ = c; Repaint(); }
void TMUGradient::SetColorEnd(TColor c) { colorEnd_ = c; Repaint(); }
void TMUGradient::SetDirection(TGradDirection d) { direction_ = d; Repaint(); }

void TMUGradient::SetSwap(bool v)
{
    swap_ = v;
    std::swap(colorStart_, colorEnd_);
    Repaint();
}

TColor TMUGradient::StepColor(TColor start, TColor end, int i, int n)
{
    // System colours are taken by their current value.
    const uint32_t s = uint32_t(ColorToRGB(start)), e = uint32_t(ColorToRGB(end));
    auto channel = [&](int shift) {
        const int a = int((s >> shift) & 0xFF), b = int((e >> shift) & 0xFF);
        return uint32_t(a + i * (b - a) / n) & 0xFF;
    };
    return TColor(channel(0) | channel(8) << 8 | channel(16) << 16);
}

QImage TMUGradient::Render(TColor start, TColor end, TGradDirection d, int w, int h)
{
    const int n = d == gdUpDown ? h : d == gdLeftRight ? w : w + h;
    if (n <= 0 || w <= 0 || h <= 0) return {};
    QImage img(w, h, QImage::Format_RGB32);
    std::vector<QRgb> steps(size_t(n) + 1);
    for (int i = 0; i <= n; ++i) {
        const uint32_t c = uint32_t(StepColor(start, end, i, n));
        steps[size_t(i)] = qRgb(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
    }
    // Row i, column i or diagonal i gets step i; diagonals are the lines from
    // (i, 0) to (0, i) (x + y = i) or from (0, h - i) to (i, h) (i = x + h - y).
    for (int y = 0; y < h; ++y) {
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < w; ++x) {
            int i = 0;
            switch (d) {
            case gdUpDown: i = y; break;
            case gdLeftRight: i = x; break;
            case gdChord1: i = x + y; break;
            case gdChord2: i = x + h - y; break;
            }
            line[x] = steps[size_t(i)];
        }
    }
    return img;
}

void TMUGradient::Paint(QPainter& p)
{
    const QImage img = Render(colorStart_, colorEnd_, direction_, Width(), Height());
    if (!img.isNull()) p.drawImage(0, 0, img);
}
