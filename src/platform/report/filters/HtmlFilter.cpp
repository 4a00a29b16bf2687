// HTML: the pages one after another, everything placed with CSS level 2
// absolute positions inside each page's box.
#include "SaveFilters.h"

#include <QIODevice>
#include <QTextStream>

namespace report {

namespace {
// Writes one self-contained HTML document: a head with the style sheet, then a box per page
// holding its items as absolutely placed elements. Write walks the pages and their items in order,
// so later items lie over earlier ones, as elements without a z-index stack by document order.
// Texts become divs; images, and polygons drawn by DrawShape, become inline PNG data; lines and
// the remaining shapes become coloured or bordered divs. Px, Css and Box turn page pixels and
// colours into style text.
QString Px(double v) { return QString::number(v, 'f', 1) + QStringLiteral("px"); }
// The mask drops alpha and the padding keeps six digits: 0xff0000ff becomes #0000ff.
QString Css(QRgb c) { return QStringLiteral("#%1").arg(c & 0xffffff, 6, 16, QLatin1Char('0')); }

QString Box(const QRectF& r)
{
    return QStringLiteral("left:%1;top:%2;width:%3;height:%4;").arg(Px(r.left()), Px(r.top()), Px(r.width()), Px(r.height()));
}
} // namespace

void HtmlFilter::Write(const PageStorage& pages, int first, int last, QIODevice& out)
{
    QTextStream s(&out);
    s.setEncoding(QStringConverter::Utf8);
    // The relative position on .page makes each page the origin for its absolute children. The .w
    // rule must follow .t: a wrapped text carries both classes, and of two equally specific rules
    // the later one decides white-space.
    s << "<!DOCTYPE html PUBLIC \"-//W3C//DTD HTML 4.01//EN\" \"http://www.w3.org/TR/html4/strict.dtd\">\n"
      << "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">\n"
      << "<title>" << pages.Title().toHtmlEscaped() << "</title>\n"
      << "<style type=\"text/css\">\n"
      << "body{background:#808080;margin:0;padding:8px}\n"
      << ".page{position:relative;background:#fff;margin:0 auto 8px auto;overflow:hidden;page-break-after:always}\n"
      << ".page div,.page img{position:absolute;margin:0;padding:0}\n"
      << ".t{overflow:hidden;white-space:pre}\n.w{white-space:pre-wrap}\n"
      << "</style></head><body>\n";
    for (int i = first; i <= last; ++i) {
        const Page page = pages.PageAt(i);
        s << "<div class=\"page\" id=\"page" << i + 1 << "\" style=\"width:" << Px(page.WidthPx()) << ";height:"
          << Px(page.HeightPx()) << "\">\n";
        for (const Primitive& x : page.items) {
            switch (x.kind) {
            case PrimitiveKind::Text: {
                // The low four bits hold the horizontal alignment, the high four the vertical one;
                // right is tested before centre.
                const int h = x.alignment & 0x0f, v = x.alignment & 0xf0;
                QString style = Box(x.rect);
                style += QStringLiteral("font-family:'%1';font-size:%2pt;color:%3;")
                             .arg(x.font.family).arg(x.font.size).arg(Css(x.font.color));
                if (x.font.bold) style += QStringLiteral("font-weight:bold;");
                if (x.font.italic) style += QStringLiteral("font-style:italic;");
                if (x.font.underline || x.font.strikeOut)
                    style += QStringLiteral("text-decoration:%1;").arg(x.font.underline ? "underline" : "line-through");
                if (h & 0x2) style += QStringLiteral("text-align:right;");
                else if (h & 0x4) style += QStringLiteral("text-align:center;");
                // Vertical placement: a line height of the box centres one line.
                if (v & 0x80) style += QStringLiteral("line-height:%1;").arg(Px(x.rect.height()));
                s << "<div class=\"t" << (x.wordWrap ? " w" : "") << "\" style=\"" << style << "\">"
                  << x.text.toHtmlEscaped() << "</div>\n";
                break;
            }
            case PrimitiveKind::Image:
                s << "<img style=\"" << Box(x.rect) << "\" alt=\"\" src=\"data:image/png;base64,"
                  << QString::fromLatin1(x.image.toBase64()) << "\">\n";
                break;
            case PrimitiveKind::Polygon: {
                // CSS 2 draws no polygons: they go as pictures.
                if (x.points.size() < 2) break;
                // The box comes from the picture, not from x.rect, because DrawShape widens it for
                // the pen. The PNG has two pixels per page pixel, and the CSS size scales it back.
                const ShapePicture pic = DrawShape(x);
                s << "<img style=\"" << Box(pic.rect) << "\" alt=\"\" src=\"data:image/png;base64,"
                  << QString::fromLatin1(pic.png.toBase64()) << "\">\n";
                break;
            }
            case PrimitiveKind::Line: {
                if (x.points.size() != 2) break;
                // Lines as thin boxes: CSS 2 has no slanted lines, so those keep their extent.
                const QRectF r = QRectF(x.points[0], x.points[1]).normalized();
                // A horizontal line has no height of its own, so the pen width, at least 1 px,
                // supplies it: (100,50) to (300,50) with a pen of 2 becomes a box 200 by 2.
                const double w = std::max(1.0, x.penWidth);
                s << "<div style=\"" << Box(QRectF(r.left(), r.top(), std::max(r.width(), w), std::max(r.height(), w)))
                  << "background:" << Css(x.penColor) << "\"></div>\n";
                break;
            }
            default: {
                QString style = Box(x.rect);
                if (x.filled) style += QStringLiteral("background:%1;").arg(Css(x.brushColor));
                if (x.penWidth > 0) style += QStringLiteral("border:%1 solid %2;").arg(Px(x.penWidth), Css(x.penColor));
                if (x.kind == PrimitiveKind::Ellipse) style += QStringLiteral("border-radius:50%;");
                s << "<div style=\"" << style << "\"></div>\n";
            }
            }
        }
        s << "</div>\n";
    }
    s << "</body></html>\n";
    // QTextStream buffers its output, so a failed write may show in the status only after this
    // flush.
    s.flush();
    if (s.status() != QTextStream::Ok) Fail(QStringLiteral("the page could not be written"));
}

} // namespace report
