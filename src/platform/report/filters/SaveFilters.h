#pragma once
// Save filters: each writes prepared pages to a file of one format, and
// registers itself, while it lives, in the one list the preview's save command
// and the mail sending read (display name and default extension).
#include "platform/report/engine/Pages.h"

#include <QString>
#include <functional>
#include <memory>
#include <vector>

class QIODevice;

namespace report {

class SaveFilter {
public:
    SaveFilter(QString displayName, QString defaultExt);
    virtual ~SaveFilter();
    SaveFilter(const SaveFilter&) = delete;
    SaveFilter& operator=(const SaveFilter&) = delete;

    QString name;         // the component holding it, for messages
    std::function<QString()> nameOf;  // or, when set, the component's current name
    QString displayName;  // "Documento PDF"
    QString defaultExt;   // ".pdf"

    // Writes pages first..last (0-based, -1: to the end) to `path`. The file
    // appears whole or not at all. Throws EReportError naming the filter.
    void Save(const PageStorage& pages, const QString& path, int first = 0, int last = -1);

protected:
    // Writes the pages to `out`; throws EReportError on failure.
    virtual void Write(const PageStorage& pages, int first, int last, QIODevice& out) = 0;
    // Formats whose library writes by file name override this; `tempPath` is renamed after.
    virtual void WriteFile(const PageStorage& pages, int first, int last, const QString& tempPath);
    [[noreturn]] void Fail(const QString& problem) const;
    QString Who() const;
};

// A polygon as a transparent picture, for formats that cannot draw one
// themselves: the PNG (at `scale` picture pixels per page pixel) and the page
// rectangle it covers, pen included.
struct ShapePicture {
    QByteArray png;
    QRectF rect;
};
ShapePicture DrawShape(const Primitive& shape, double scale = 2);

// The registered filters, oldest first.
const std::vector<SaveFilter*>& SaveFilters();
// The first registered filter with this default extension (".pdf"), case ignored.
SaveFilter* FindSaveFilter(const QString& ext);

class PdfFilter : public SaveFilter {
public:
    PdfFilter() : SaveFilter(QStringLiteral("Documento PDF"), QStringLiteral(".pdf")) {}
protected:
    void Write(const PageStorage& pages, int first, int last, QIODevice& out) override;
};

class HtmlFilter : public SaveFilter {
public:
    HtmlFilter() : SaveFilter(QStringLiteral("Página da Web"), QStringLiteral(".htm")) {}
protected:
    void Write(const PageStorage& pages, int first, int last, QIODevice& out) override;
};

class RtfFilter : public SaveFilter {
public:
    RtfFilter() : SaveFilter(QStringLiteral("Formato RichText p/Word ou OpenOffice"), QStringLiteral(".rtf")) {}
protected:
    void Write(const PageStorage& pages, int first, int last, QIODevice& out) override;
};

class XlsxFilter : public SaveFilter {
public:
    XlsxFilter() : SaveFilter(QStringLiteral("Planilha OpenOffice/Excel"), QStringLiteral(".xlsx")) {}
protected:
    void Write(const PageStorage&, int, int, QIODevice&) override {}
    void WriteFile(const PageStorage& pages, int first, int last, const QString& tempPath) override;
};

// Text for dot-matrix printers: a grid of `columns` characters at 6 lines per
// inch, pages ended by a form feed, text in the printer's code page.
class DraftFilter : public SaveFilter {
public:
    DraftFilter() : SaveFilter(QStringLiteral("Impressora matricial"), QStringLiteral(".txt")) {}
    int columns = 80;
    QByteArray encoding = "CP850";
    // How a page ends: the form-feed code, blank lines to the page's length, or nothing.
    enum class Eject { FormFeed, FillLines, None } eject = Eject::FormFeed;
    // The text of one page, before encoding (tests and the preview's text view).
    QString PageText(const Page& page) const;
protected:
    void Write(const PageStorage& pages, int first, int last, QIODevice& out) override;
};

} // namespace report
