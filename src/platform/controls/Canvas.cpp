/*
 * Draws shapes, text and images through a borrowed QPainter, using the canvas's own pen, brush and
 * font. Begin sets the painter and End clears it; outside that span the drawing calls leave no
 * mark, while text can still be measured. Shape methods convert the pen and brush anew on each
 * call through Prepare, so a changed colour or style counts from the next figure. The pen position
 * is kept here rather than in the painter, and links MoveTo, LineTo and TextOut.
 */
#include "Canvas.h"

#include <QFontMetrics>

VCL_DEFINE_CLASS(TCanvas, TPersistent, NoProperties<TCanvas>)

TCanvas::TCanvas() : pen_(new TPen), brush_(new TBrush), font_(new TFont) {}
TCanvas::~TCanvas() = default;

void TCanvas::Begin(QPainter* p) { painter_ = p; }
void TCanvas::End() { painter_ = nullptr; }

QPen ToQPen(const TPen& pen)
{
    if (pen.Style() == psClear) return QPen(Qt::NoPen);
    QPen p(ToQColor(pen.Color()));
    // Qt takes width 0 as a cosmetic pen that ignores scaling, so smaller values are raised to 1.
    p.setWidth(std::max(1, pen.Width()));
    switch (pen.Style()) {
    case psDash: p.setStyle(Qt::DashLine); break;
    case psDot: p.setStyle(Qt::DotLine); break;
    case psDashDot: p.setStyle(Qt::DashDotLine); break;
    case psDashDotDot: p.setStyle(Qt::DashDotDotLine); break;
    default: p.setStyle(Qt::SolidLine); break;
    }
    // Qt's default bevel join would cut off the corners of figures drawn with a wide pen.
    p.setJoinStyle(Qt::MiterJoin);
    return p;
}

QBrush ToQBrush(const TBrush& brush)
{
    QColor c = ToQColor(brush.Color());
    switch (brush.Style()) {
    case bsClear: return QBrush(Qt::NoBrush);
    case bsHorizontal: return QBrush(c, Qt::HorPattern);
    case bsVertical: return QBrush(c, Qt::VerPattern);
    case bsFDiagonal: return QBrush(c, Qt::FDiagPattern);
    case bsBDiagonal: return QBrush(c, Qt::BDiagPattern);
    case bsCross: return QBrush(c, Qt::CrossPattern);
    case bsDiagCross: return QBrush(c, Qt::DiagCrossPattern);
    default: return QBrush(c);
    }
}

// Needs a painter; callers test painter_ first.
void TCanvas::Prepare(bool fill)
{
    painter_->setPen(ToQPen(*pen_));
    painter_->setBrush(fill ? ToQBrush(*brush_) : QBrush(Qt::NoBrush));
}

void TCanvas::LineTo(int x, int y)
{
    if (painter_) {
        Prepare(false);
        painter_->drawLine(penPos_, QPoint(x, y));
    }
    // The position moves even without a painter.
    penPos_ = {x, y};
}

// Windows rectangles exclude the right and bottom edges.
// The figure's outline stays inside x1..x2-1, y1..y2-1 as on the original
// platform; Qt strokes a QRect one pixel beyond its right and bottom.
QRect TCanvas::OutlineRect(int x1, int y1, int x2, int y2) const
{
    // With a one-pixel pen, x1=0 and x2=10 give a QRect of 0..8, whose outline ends on pixel 9.
    // Without an outline the fill itself must reach 9, hence the smaller inset.
    const int inset = pen_->Style() == psClear ? 1 : 2;
    return QRect(QPoint(x1, y1), QPoint(x2 - inset, y2 - inset));
}

void TCanvas::Rectangle(int x1, int y1, int x2, int y2)
{
    if (!painter_) return;
    Prepare(true);
    painter_->drawRect(OutlineRect(x1, y1, x2, y2));
}

void TCanvas::RoundRect(int x1, int y1, int x2, int y2, int rx, int ry)
{
    if (!painter_) return;
    Prepare(true);
    // rx and ry are whole corner diameters, while Qt wants radii: 10 becomes 5.0.
    painter_->drawRoundedRect(OutlineRect(x1, y1, x2, y2), rx / 2.0, ry / 2.0);
}

void TCanvas::Ellipse(int x1, int y1, int x2, int y2)
{
    if (!painter_) return;
    Prepare(true);
    painter_->drawEllipse(OutlineRect(x1, y1, x2, y2));
}

void TCanvas::FillRect(const QRect& r)
{
    if (painter_ && brush_->Style() != bsClear) painter_->fillRect(r, ToQBrush(*brush_));
}

void TCanvas::FrameRect(const QRect& r)
{
    if (!painter_) return;
    // The frame takes its colour from the brush, not from the pen.
    painter_->setPen(ToQColor(brush_->Color()));
    painter_->setBrush(Qt::NoBrush);
    painter_->drawRect(r.adjusted(0, 0, -1, -1));
}

void TCanvas::TextOut(int x, int y, const QString& text)
{
    if (!painter_) return;
    painter_->setFont(font_->ToQFont());
    QFontMetrics fm(painter_->font());
    QRect r(x, y, fm.horizontalAdvance(text), fm.height());
    if (brush_->Style() != bsClear) painter_->fillRect(r, ToQColor(brush_->Color()));
    painter_->setPen(ToQColor(font_->Color()));
    // y is the top of the text, but drawText expects the baseline.
    painter_->drawText(x, y + fm.ascent(), text);
    penPos_ = {x + r.width(), y};
}

void TCanvas::TextRect(const QRect& r, int x, int y, const QString& text)
{
    if (!painter_) return;
    // Saving and restoring limits the clip to this call; the advanced pen position stays.
    painter_->save();
    painter_->setClipRect(r);
    TextOut(x, y, text);
    painter_->restore();
}

int TCanvas::TextWidth(const QString& text) const { return QFontMetrics(font_->ToQFont()).horizontalAdvance(text); }
int TCanvas::TextHeight(const QString&) const { return QFontMetrics(font_->ToQFont()).height(); }

void TCanvas::Draw(int x, int y, const QImage& img)
{
    if (painter_ && !img.isNull()) painter_->drawImage(QPoint(x, y), img);
}

void TCanvas::StretchDraw(const QRect& r, const QImage& img)
{
    if (painter_ && !img.isNull()) painter_->drawImage(r, img);
}
