// Text for dot-matrix printers: characters on a grid, a form feed after each
// page, the printer's code page (CP850 by default) through the C library's iconv.
#include "SaveFilters.h"

#include <QIODevice>
#include <cmath>
#include <iconv.h>

namespace report {

namespace {
// Turns each page into rows of characters and writes them in the printer's encoding. Write takes
// the pages one by one: PageText lays a page's horizontal lines and texts on a grid of blanks in
// item order, so a later item overwrites an earlier one in shared cells, and returns the rows as
// CRLF lines. Encode then converts that text to bytes, and Write adds the page ending before
// sending them out. The grid stays in Unicode until then, so columns are counted in QChars, not
// bytes.
QByteArray Encode(const QString& text, const QByteArray& encoding)
{
    if (encoding.compare("UTF-8", Qt::CaseInsensitive) == 0) return text.toUtf8();
    iconv_t cd = iconv_open((encoding + "//TRANSLIT").constData(), "UTF-8");
    if (cd == iconv_t(-1)) throw EReportError(QStringLiteral("the code page %1 is not known").arg(QString::fromLatin1(encoding)));
    QByteArray in = text.toUtf8(), out(in.size() * 2 + 16, '\0');
    char* src = in.data();
    size_t srcLeft = size_t(in.size());
    char* dst = out.data();
    size_t dstLeft = size_t(out.size());
    while (srcLeft > 0) {
        if (iconv(cd, &src, &srcLeft, &dst, &dstLeft) != size_t(-1)) break;
        if (errno == E2BIG) {
            // Resizing may move the buffer, so the write position is kept as an offset and dst is
            // rebuilt from it.
            const ptrdiff_t used = dst - out.data();
            out.resize(out.size() * 2);
            dst = out.data() + used;
            dstLeft = size_t(out.size() - used);
            continue;
        }
        // A character the code page cannot show: a question mark, and on.
        if (dstLeft == 0) continue;
        *dst++ = '?';
        --dstLeft;
        // Skips one whole UTF-8 character, its lead byte and the 10xxxxxx bytes after it, so a
        // three-byte character yields one question mark, not three.
        do { ++src; --srcLeft; } while (srcLeft > 0 && (uchar(*src) & 0xc0) == 0x80);
    }
    out.truncate(dst - out.data());
    iconv_close(cd);
    return out;
}
} // namespace

QString DraftFilter::PageText(const Page& page) const
{
    const double colWidth = page.WidthPx() / columns;
    const double lineHeight = 96.0 / 6;  // six lines per inch
    const int lines = std::max(1, int(page.HeightPx() / lineHeight));
    std::vector<QString> grid(size_t(lines), QString(columns, QLatin1Char(' ')));
    auto put = [&](int line, int col, const QString& text) {
        if (line < 0 || line >= lines) return;
        for (int k = 0; k < text.size(); ++k)
            if (col + k >= 0 && col + k < columns) grid[size_t(line)][col + k] = text[k];
    };
    for (const Primitive& x : page.items) {
        if (x.kind == PrimitiveKind::Line && x.points.size() == 2 && std::abs(x.points[0].y() - x.points[1].y()) < 1) {
            const int line = int(std::lround(x.points[0].y() / lineHeight));
            // On a page 800 px wide with 80 columns, x from 100 to 300 gives columns 10 to 30 and
            // 20 dashes; the end column is left out.
            const int from = int(std::lround(std::min(x.points[0].x(), x.points[1].x()) / colWidth));
            const int to = int(std::lround(std::max(x.points[0].x(), x.points[1].x()) / colWidth));
            put(line, from, QString(std::max(0, to - from), QLatin1Char('-')));
            continue;
        }
        if (x.kind != PrimitiveKind::Text || x.text.isEmpty()) continue;
        const QStringList parts = x.text.split(QLatin1Char('\n'));
        const int width = std::max(1, int(std::lround(x.rect.width() / colWidth)));
        int line = int(std::lround(x.rect.top() / lineHeight));
        if ((x.alignment & 0xf0) == 0x80 && parts.size() == 1)  // vertically centred
            line = int(std::lround((x.rect.center().y() - lineHeight / 2) / lineHeight));
        for (const QString& part : parts) {
            const QString t = part.left(width);
            int col = int(std::lround(x.rect.left() / colWidth));
            // In a box of 10 columns, a text of 3 characters moves 7 to the right when
            // right-aligned and 3 when centred.
            if (x.alignment & 0x2) col += width - int(t.size());
            else if (x.alignment & 0x4) col += (width - int(t.size())) / 2;
            put(line++, col, t);
        }
    }
    while (!grid.empty() && grid.back().trimmed().isEmpty()) grid.pop_back();
    QString out;
    for (QString& l : grid) {
        while (l.endsWith(QLatin1Char(' '))) l.chop(1);
        out += l + QStringLiteral("\r\n");
    }
    return out;
}

void DraftFilter::Write(const PageStorage& pages, int first, int last, QIODevice& out)
{
    for (int i = first; i <= last; ++i) {
        const Page page = pages.PageAt(i);
        const QString text = PageText(page);
        QByteArray bytes = Encode(text, encoding);
        if (eject == Eject::FormFeed) {
            bytes += '\f';
        } else if (eject == Eject::FillLines) {
            // PageText drops blank rows at the foot of the page, so they are made up here: a page
            // of 66 lines with 60 rows of text gets 6 empty lines.
            const int lines = int(page.HeightPx() / (96.0 / 6));
            for (int k = int(text.count(QLatin1Char('\n'))); k < lines; ++k) bytes += "\r\n";
        }
        if (out.write(bytes) != bytes.size()) Fail(QStringLiteral("the text could not be written: %1").arg(out.errorString()));
    }
}

} // namespace report
