// Painting page primitives.
#include "PagePainter.h"

#include <QFont>
#include <QImage>
#include <QPaintDevice>
#include <QPainter>
#include <QPainterPath>

namespace report {

// Replays a page's primitives in list order, so later ones cover earlier ones. Coordinates are
// used as stored and only font sizes are adapted to the device. The painter's state is saved first
// and restored at the end.
void PaintPage(QPainter& p, const Page& page)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    // Font sizes are points of a 96-per-inch page, whatever the device says.
    const double fontScale = 96.0 / std::max(1, p.device()->logicalDpiY());
    QFont font;
    TextFont lastFont;
    bool haveFont = false;
    for (const Primitive& x : page.items) {
        switch (x.kind) {
        case PrimitiveKind::Text: {
            if (!haveFont || !(lastFont == x.font)) {
                font = QFont(x.font.family);
                // Cancels the device resolution: at 192 dpi the scale is 0.5, so 12 points become
                // 6, which is 16 units, the same as 12 points at 96 dpi. The minimum keeps the
                // size above zero, as Qt requires.
                font.setPointSizeF(std::max(0.5, x.font.size * fontScale));
                font.setBold(x.font.bold);
                font.setItalic(x.font.italic);
                font.setUnderline(x.font.underline);
                font.setStrikeOut(x.font.strikeOut);
                p.setFont(font);
                lastFont = x.font;
                haveFont = true;
            }
            p.setPen(QColor::fromRgb(x.font.color));
            const int flags = x.alignment | (x.wordWrap ? Qt::TextWordWrap : 0);
            if (x.angle != 0) {
                p.save();
                p.translate(x.rect.center());
                // Qt turns clockwise for positive angles; the sign makes text turn the same way as
                // ShapeItem's lines.
                p.rotate(-x.angle);
                QRectF r(QPointF(0, 0), x.rect.size());
                r.moveCenter(QPointF(0, 0));
                p.drawText(r, flags | Qt::TextDontClip, x.text);
                p.restore();
            } else {
                p.drawText(x.rect, flags, x.text);
            }
            break;
        }
        case PrimitiveKind::Image: {
            QImage img;
            // An image that cannot be decoded is left out and the rest of the page is still
            // painted.
            if (img.loadFromData(x.image, "PNG")) p.drawImage(x.rect, img);
            break;
        }
        default: {
            // A Qt pen of width 0 still draws a thin line, so no outline needs NoPen.
            p.setPen(x.penWidth > 0 ? QPen(QColor::fromRgb(x.penColor), x.penWidth) : QPen(Qt::NoPen));
            p.setBrush(x.filled ? QBrush(QColor::fromRgb(x.brushColor)) : QBrush(Qt::NoBrush));
            if (x.kind == PrimitiveKind::Rectangle) {
                if (x.penWidth <= 0 && x.filled) p.fillRect(x.rect, QColor::fromRgb(x.brushColor));
                else p.drawRect(x.rect);
            } else if (x.kind == PrimitiveKind::Ellipse) {
                p.drawEllipse(x.rect);
            } else if (x.kind == PrimitiveKind::Line && x.points.size() == 2) {
                p.drawLine(x.points[0], x.points[1]);
            } else if (x.kind == PrimitiveKind::Polygon) {
                p.drawPolygon(x.points.data(), int(x.points.size()));
            }
        }
        }
    }
    p.restore();
}

} // namespace report
