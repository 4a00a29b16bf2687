#pragma once
// A drawing surface for OnPaint handlers and scripts: pen, brush and font over
// a QPainter that exists only while the control paints (or over an image).
#include "platform/rtti/Font.h"
#include "platform/rtti/Graphics.h"

#include <QPainter>
#include <QRect>

class TCanvas : public TPersistent {
    VCL_DECLARE_CLASS(TCanvas)
public:
    TCanvas();
    ~TCanvas() override;

    TPen* Pen() const { return pen_.get(); }
    TBrush* Brush() const { return brush_.get(); }
    TFont* Font() const { return font_.get(); }
    QPainter* Painter() const { return painter_; }
    bool HandleAllocated() const { return painter_ != nullptr; }

    // Drawing goes to `p` until End(); without a painter the calls do nothing.
    void Begin(QPainter* p);
    void End();

    QPoint PenPos() const { return penPos_; }
    void MoveTo(int x, int y) { penPos_ = {x, y}; }
    void LineTo(int x, int y);
    void Rectangle(int x1, int y1, int x2, int y2);
    void RoundRect(int x1, int y1, int x2, int y2, int rx, int ry);
    void Ellipse(int x1, int y1, int x2, int y2);
    void FillRect(const QRect& r);
    void FrameRect(const QRect& r);
    void TextOut(int x, int y, const QString& text);
    void TextRect(const QRect& r, int x, int y, const QString& text);
    int TextWidth(const QString& text) const;
    int TextHeight(const QString& text) const;
    void Draw(int x, int y, const QImage& img);
    void StretchDraw(const QRect& r, const QImage& img);

private:
    void Prepare(bool fill);
    QRect OutlineRect(int x1, int y1, int x2, int y2) const;
    std::unique_ptr<TPen> pen_;
    std::unique_ptr<TBrush> brush_;
    std::unique_ptr<TFont> font_;
    QPainter* painter_ = nullptr;
    QPoint penPos_;
};

QPen ToQPen(const TPen& pen);
QBrush ToQBrush(const TBrush& brush);
