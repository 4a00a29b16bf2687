// Rich text with every text in a frame placed on the page (posx/posy), which
// word processors keep where the report put it. Pictures go in frames too,
// and so do polygons (drawn as pictures); lines and boxes are left out.
#include "SaveFilters.h"

#include <QHash>
#include <QIODevice>

namespace report {

namespace {
// Builds the RTF in two parts, body first and head last, since the font and colour tables are
// known only once the texts have been written out. Write gives each text or picture a frame
// measured from the page's corner; fontIndex and colorIndex add a font or colour at its first use
// and return the number the body cites. Both tables are then listed in that same order, so the
// numbers agree. Twips converts the measures and Escaped the text.
int Twips(double px) { return int(std::lround(px * 15)); }  // 1440 per inch, 96 px per inch

QByteArray Escaped(const QString& text)
{
    QByteArray out;
    for (const QChar c : text) {
        const ushort u = c.unicode();
        if (u == '\\' || u == '{' || u == '}') { out += '\\'; out += char(u); }
        else if (u == '\n') out += "\\line ";
        else if (u == '\t') out += "\\tab ";
        else if (u == '\r') continue;
        else if (u < 0x80) out += char(u);
        else out += "\\u" + QByteArray::number(qint16(u)) + '?';
    }
    return out;
}
} // namespace

void RtfFilter::Write(const PageStorage& pages, int first, int last, QIODevice& out)
{
    // Fonts and colours are tables at the head; the body is written first.
    QHash<QString, int> fonts;
    QList<QString> fontOrder;
    QHash<QRgb, int> colors;
    QList<QRgb> colorOrder;
    auto fontIndex = [&](const QString& f) {
        auto it = fonts.find(f);
        if (it != fonts.end()) return *it;
        fontOrder << f;
        return *fonts.insert(f, int(fontOrder.size() - 1));
    };
    auto colorIndex = [&](QRgb c) {
        c &= 0xffffff;
        auto it = colors.find(c);
        if (it != colors.end()) return *it;
        colorOrder << c;
        // Numbers start at 1, as entry 0 of the table is the empty one before the first semicolon,
        // the default colour.
        return *colors.insert(c, int(colorOrder.size()));
    };
    QByteArray body;
    const Page firstPage = pages.PageAt(first);
    for (int i = first; i <= last; ++i) {
        const Page page = i == first ? firstPage : pages.PageAt(i);
        // The page break sits in a 1-point paragraph (\fs2 counts half points), so it takes little
        // room on the page.
        if (i > first) body += "\\pard\\plain\\fs2\\page\\par\n";
        for (const Primitive& shown : page.items) {
            Primitive drawn;
            if (shown.kind == PrimitiveKind::Polygon && shown.points.size() >= 2) {
                const ShapePicture pic = DrawShape(shown);
                drawn.kind = PrimitiveKind::Image;
                drawn.rect = pic.rect;
                drawn.image = pic.png;
            }
            const Primitive& x = drawn.kind == PrimitiveKind::Image ? drawn : shown;
            if (x.kind != PrimitiveKind::Text && x.kind != PrimitiveKind::Image) continue;
            // A negative \absh asks for exactly that height; a positive one would let the frame
            // grow.
            body += "{\\pard\\pvpg\\phpg\\posx" + QByteArray::number(Twips(x.rect.left())) + "\\posy" +
                    QByteArray::number(Twips(x.rect.top())) + "\\absw" + QByteArray::number(std::max(1, Twips(x.rect.width()))) +
                    "\\absh-" + QByteArray::number(std::max(1, Twips(x.rect.height()))) + "\\nowrap";
            if (x.kind == PrimitiveKind::Image) {
                body += "{\\pict\\pngblip\\picwgoal" + QByteArray::number(Twips(x.rect.width())) + "\\pichgoal" +
                        QByteArray::number(Twips(x.rect.height())) + "\n" + x.image.toHex() + "}\\par}\n";
                continue;
            }
            const int h = x.alignment & 0x0f;
            body += h & 0x2 ? "\\qr" : h & 0x4 ? "\\qc" : "\\ql";
            body += "\\plain\\f" + QByteArray::number(fontIndex(x.font.family)) + "\\fs" +
                    QByteArray::number(int(std::lround(x.font.size * 2))) + "\\cf" + QByteArray::number(colorIndex(x.font.color));
            if (x.font.bold) body += "\\b";
            if (x.font.italic) body += "\\i";
            if (x.font.underline) body += "\\ul";
            if (x.font.strikeOut) body += "\\strike";
            // The space ends the last control word; without it a text starting with 5 would turn
            // \cf1 into \cf15.
            body += ' ' + Escaped(x.text) + "\\par}\n";
        }
    }
    QByteArray head = "{\\rtf1\\ansi\\ansicpg1252\\uc1\\deff0\n{\\fonttbl";
    for (int f = 0; f < fontOrder.size(); ++f)
        head += "{\\f" + QByteArray::number(f) + "\\fnil " + Escaped(fontOrder[f]) + ";}";
    head += "}\n{\\colortbl;";
    for (QRgb c : colorOrder)
        head += "\\red" + QByteArray::number(qRed(c)) + "\\green" + QByteArray::number(qGreen(c)) + "\\blue" +
                QByteArray::number(qBlue(c)) + ';';
    head += "}\n{\\info{\\title " + Escaped(pages.Title()) + "}}\n";
    // The paper size holds for the whole document and comes from the first page written.
    head += "\\paperw" + QByteArray::number(Twips(firstPage.WidthPx())) + "\\paperh" +
            QByteArray::number(Twips(firstPage.HeightPx())) + "\\margl0\\margr0\\margt0\\margb0";
    if (firstPage.widthMm > firstPage.heightMm) head += "\\landscape";
    head += '\n';
    if (out.write(head) != head.size() || out.write(body) != body.size() || out.write("}\n") != 2)
        Fail(QStringLiteral("the document could not be written: %1").arg(out.errorString()));
}

} // namespace report
