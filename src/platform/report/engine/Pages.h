#pragma once
// The prepared pages of a report: each page a list of drawing primitives in
// page coordinates (pixels at 96 dots per inch from the page's top-left).
// Preview, printing and every export filter read only this. Pages beyond a
// small window in memory go to a temporary file, so a long report costs the
// same memory as a short one.
#include "platform/rtti/Exceptions.h"

#include <QByteArray>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QtGui/qrgb.h>
#include <memory>
#include <vector>

class QIODevice;
class QDataStream;
class QTemporaryFile;

VELMORA_EXCEPTION(EReportError, Exception);

namespace report {

constexpr double kPixelsPerMm = 96.0 / 25.4;

// Stands in a late-bound text for the number of the last page, which is only
// known once the whole report is laid out; reading a page fills it in.
constexpr char16_t kLastPageMark = u'\uE000';

struct TextFont {
    QString family = QStringLiteral("Arial");
    double size = 10;  // points
    bool bold = false, italic = false, underline = false, strikeOut = false;
    QRgb color = qRgb(0, 0, 0);
    bool operator==(const TextFont&) const = default;
};

enum class PrimitiveKind : quint8 { Text, Line, Rectangle, Ellipse, Polygon, Image };
// What a text stands for, so spreadsheets can write typed cells.
enum class ValueKind : quint8 { None, Number, Date };

struct Primitive {
    PrimitiveKind kind = PrimitiveKind::Text;
    QRectF rect;
    // Text.
    QString text;
    TextFont font;
    int alignment = 0x21;  // Qt::AlignLeft | Qt::AlignTop
    bool wordWrap = false;
    bool lateBound = false;  // holds kLastPageMark
    double angle = 0;        // degrees, counter-clockwise
    ValueKind valueKind = ValueKind::None;
    double value = 0;        // the number, or the date as days since 1899-12-30
    // Shapes: a pen (penWidth 0: none) and a brush.
    QRgb penColor = qRgb(0, 0, 0);
    double penWidth = 1;
    QRgb brushColor = qRgb(255, 255, 255);
    bool filled = false;
    std::vector<QPointF> points;  // a line's two ends, a polygon's corners
    QByteArray image;             // PNG
    QString source;               // the component that printed it

    bool operator==(const Primitive&) const = default;
};

struct Page {
    int index = 0;                 // 0-based position in the storage
    double widthMm = 210, heightMm = 297;
    std::vector<Primitive> items;
    double WidthPx() const { return widthMm * kPixelsPerMm; }
    double HeightPx() const { return heightMm * kPixelsPerMm; }
    bool operator==(const Page&) const = default;
};

class PageStorage {
public:
    // `window`: how many of the latest pages stay in memory while pages are added.
    explicit PageStorage(int window = 8);
    ~PageStorage();
    PageStorage(const PageStorage&) = delete;
    PageStorage& operator=(const PageStorage&) = delete;

    const QString& Title() const { return title_; }
    void SetTitle(const QString& t) { title_ = t; }
    int FirstPageNumber() const { return firstPageNumber_; }
    void SetFirstPageNumber(int n) { firstPageNumber_ = n; }
    int LastPageNumber() const { return firstPageNumber_ + PageCount() - 1; }
    int PageCount() const { return int(pages_.size()); }

    // Starts a page; the pages before it may leave memory.
    Page& NewPage(double widthMm, double heightMm);
    Page& CurrentPage();
    // A copy of page `i` with late-bound texts filled in.
    Page PageAt(int i) const;
    // The page as stored, marks unfilled.
    Page RawPageAt(int i) const;
    int ResidentPages() const;

    // Versioned stream of the whole storage; Read throws EReportError on a
    // foreign, newer or truncated stream.
    void Write(QIODevice& out) const;
    static std::unique_ptr<PageStorage> Read(QIODevice& in, int window = 8);

    static void WritePage(QDataStream& s, const Page& p);
    static Page ReadPage(QDataStream& s);

private:
    void Spill(size_t i);
    QString title_;
    int firstPageNumber_ = 1;
    int window_;
    std::vector<std::unique_ptr<Page>> pages_;  // null when the page is in the file
    std::vector<std::pair<qint64, qint64>> spilled_;  // offset, size in the file
    std::unique_ptr<QTemporaryFile> file_;
    size_t oldestResident_ = 0;
};

// Fills the late-bound marks of a text.
QString FillLateText(const QString& text, int lastPageNumber);

} // namespace report
