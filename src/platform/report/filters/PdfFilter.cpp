// PDF through Qt's PDF writer: real text with embedded, Unicode-mapped fonts.
#include "SaveFilters.h"
#include "platform/report/engine/PagePainter.h"

#include <QPainter>
#include <QPdfWriter>

namespace report {

// Paints the pages onto a QPdfWriter that sends its output to the given device. One painter stays
// active from the first page to the last, and PaintPage does the drawing in page units. The first
// page is fetched before the loop because its size must be set before the painter begins.
void PdfFilter::Write(const PageStorage& pages, int first, int last, QIODevice& out)
{
    QPdfWriter writer(&out);
    writer.setResolution(96);  // page units are 96 per inch
    writer.setTitle(pages.Title());
    writer.setCreator(QStringLiteral("Velmora"));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    const Page firstPage = pages.PageAt(first);
    writer.setPageSize(QPageSize(QSizeF(firstPage.widthMm, firstPage.heightMm), QPageSize::Millimeter));
    QPainter painter;
    if (!painter.begin(&writer)) Fail(QStringLiteral("the PDF writer does not start"));
    for (int i = first; i <= last; ++i) {
        const Page page = i == first ? firstPage : pages.PageAt(i);
        if (i > first) {
            // The size applies to the page that newPage starts, so it is set first.
            writer.setPageSize(QPageSize(QSizeF(page.widthMm, page.heightMm), QPageSize::Millimeter));
            if (!writer.newPage()) Fail(QStringLiteral("the PDF writer refused page %1").arg(i + 1));
        }
        PaintPage(painter, page);
    }
    if (!painter.end()) Fail(QStringLiteral("the PDF could not be finished"));
}

} // namespace report
