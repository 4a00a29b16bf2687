// Page storage: pages in memory up to a window, the rest in a temporary file;
// the versioned stream of prepared pages.
#include "Pages.h"

#include <QBuffer>
#include <QDataStream>
#include <QDir>
#include <QTemporaryFile>

namespace report {

namespace {
// Keeps prepared pages in memory up to a window and moves the oldest to a temporary file, reading
// them back on demand. NewPage appends a page and triggers Spill; RawPageAt fetches a page from
// either place, and PageAt also fills in the last page number. The temporary file and the stream
// made by Write and Read share one page format, WritePage and ReadPage, which must match field by
// field.
constexpr quint32 kMagic = 0x56525047;  // "VRPG"
// Read accepts this version and lower ones, and refuses higher ones.
constexpr quint16 kVersion = 1;

void WriteFont(QDataStream& s, const TextFont& f)
{
    // One bit per style: bold with underline is 1 + 4 = 5. ReadFont tests the same bits.
    const quint8 flags = quint8(f.bold) | quint8(f.italic) << 1 | quint8(f.underline) << 2 | quint8(f.strikeOut) << 3;
    s << f.family << f.size << flags << quint32(f.color);
}

TextFont ReadFont(QDataStream& s)
{
    TextFont f;
    quint8 flags = 0;
    quint32 color = 0;
    s >> f.family >> f.size >> flags >> color;
    f.bold = flags & 1; f.italic = flags & 2; f.underline = flags & 4; f.strikeOut = flags & 8;
    f.color = color;
    return f;
}
} // namespace

QString FillLateText(const QString& text, int lastPageNumber)
{
    QString out = text;
    // Replaces every mark in the text, so a template may show the last page number more than once.
    out.replace(QChar(kLastPageMark), QString::number(lastPageNumber));
    return out;
}

void PageStorage::WritePage(QDataStream& s, const Page& p)
{
    s << qint32(p.index) << p.widthMm << p.heightMm << quint32(p.items.size());
    for (const Primitive& x : p.items) {
        // The kind goes first because it tells ReadPage which fields follow. Only the fields of
        // that kind are stored; others set on the primitive are lost when its page is spilled or
        // streamed.
        s << quint8(x.kind) << x.rect << x.source;
        switch (x.kind) {
        case PrimitiveKind::Text:
            s << x.text;
            WriteFont(s, x.font);
            s << qint32(x.alignment) << x.wordWrap << x.lateBound << x.angle << quint8(x.valueKind) << x.value;
            break;
        case PrimitiveKind::Image:
            s << x.image;
            break;
        default:
            s << quint32(x.penColor) << x.penWidth << quint32(x.brushColor) << x.filled << quint32(x.points.size());
            for (const QPointF& pt : x.points) s << pt;
        }
    }
}

Page PageStorage::ReadPage(QDataStream& s)
{
    Page p;
    qint32 index = 0;
    quint32 count = 0;
    s >> index >> p.widthMm >> p.heightMm >> count;
    p.index = index;
    // Checked before the reserve, so that a damaged count does not ask for a huge amount of
    // memory.
    if (s.status() != QDataStream::Ok || count > 10'000'000) throw EReportError(QStringLiteral("The page stream is damaged."));
    p.items.reserve(count);
    for (quint32 i = 0; i < count && s.status() == QDataStream::Ok; ++i) {
        Primitive x;
        quint8 kind = 0;
        s >> kind >> x.rect >> x.source;
        // Relies on Image having the highest value in PrimitiveKind; a kind added after it would
        // be refused here.
        if (kind > quint8(PrimitiveKind::Image)) throw EReportError(QStringLiteral("The page stream is damaged."));
        x.kind = PrimitiveKind(kind);
        switch (x.kind) {
        case PrimitiveKind::Text: {
            s >> x.text;
            x.font = ReadFont(s);
            qint32 align = 0;
            quint8 vk = 0;
            s >> align >> x.wordWrap >> x.lateBound >> x.angle >> vk >> x.value;
            x.alignment = align;
            // An unknown value kind is reduced to 2 instead of rejecting the page.
            x.valueKind = ValueKind(std::min<quint8>(vk, 2));
            break;
        }
        case PrimitiveKind::Image:
            s >> x.image;
            break;
        default: {
            quint32 pen = 0, brush = 0, n = 0;
            s >> pen >> x.penWidth >> brush >> x.filled >> n;
            x.penColor = pen;
            x.brushColor = brush;
            if (n > 100000) throw EReportError(QStringLiteral("The page stream is damaged."));
            x.points.resize(n);
            for (QPointF& pt : x.points) s >> pt;
        }
        }
        p.items.push_back(std::move(x));
    }
    // Reads past the end only set the status, so a page cut short is noticed here, before it is
    // returned.
    if (s.status() != QDataStream::Ok) throw EReportError(QStringLiteral("The page stream ends before its last page."));
    return p;
}

// A window of at least 1 keeps the newest page in memory, which NewPage and CurrentPage depend on.
PageStorage::PageStorage(int window) : window_(std::max(1, window)) {}
PageStorage::~PageStorage() = default;

Page& PageStorage::NewPage(double widthMm, double heightMm)
{
    auto page = std::make_unique<Page>();
    page->index = PageCount();
    page->widthMm = widthMm;
    page->heightMm = heightMm;
    pages_.push_back(std::move(page));
    // Runs parallel to pages_; -1 means not yet in the file. With a window of 3, adding the fourth
    // page then spills page 0. The returned reference holds only until later pages push this one
    // out, so a page must be complete by then.
    spilled_.emplace_back(-1, 0);
    while (pages_.size() - oldestResident_ > size_t(window_)) Spill(oldestResident_++);
    return *pages_.back();
}

Page& PageStorage::CurrentPage()
{
    if (pages_.empty() || !pages_.back()) throw EReportError(QStringLiteral("No page is being written."));
    return *pages_.back();
}

void PageStorage::Spill(size_t i)
{
    if (!pages_[i]) return;
    // The file is created at the first spill, so a report that fits the window needs none.
    if (!file_) {
        file_ = std::make_unique<QTemporaryFile>(QDir::tempPath() + QStringLiteral("/velmora-pages-XXXXXX"));
        if (!file_->open()) throw EReportError(QStringLiteral("Cannot create a temporary file for the pages: %1").arg(file_->errorString()));
    }
    QByteArray bytes;
    {
        QDataStream s(&bytes, QIODevice::WriteOnly);
        s.setVersion(QDataStream::Qt_6_0);
        WritePage(s, *pages_[i]);
    }
    const qint64 at = file_->size();
    // RawPageAt moves the position when it reads, so each write has to seek to the end again.
    file_->seek(at);
    if (file_->write(bytes) != bytes.size())
        throw EReportError(QStringLiteral("Cannot write the pages' temporary file: %1").arg(file_->errorString()));
    spilled_[i] = {at, bytes.size()};
    // The page is released only after the write has succeeded and its place is recorded.
    pages_[i].reset();
}

// Returns a copy, with the last page marks still in the text.
Page PageStorage::RawPageAt(int i) const
{
    if (i < 0 || i >= PageCount()) throw EReportError(QStringLiteral("There is no page %1.").arg(i + 1));
    if (pages_[size_t(i)]) return *pages_[size_t(i)];
    const auto [at, size] = spilled_[size_t(i)];
    file_->seek(at);
    const QByteArray bytes = file_->read(size);
    if (bytes.size() != size) throw EReportError(QStringLiteral("Cannot read page %1 back from its temporary file.").arg(i + 1));
    QDataStream s(bytes);
    s.setVersion(QDataStream::Qt_6_0);
    return ReadPage(s);
}

Page PageStorage::PageAt(int i) const
{
    Page p = RawPageAt(i);
    // Taken at the time of the call, and only the copy is changed, so a page fetched while the
    // report is still growing can be fetched again later with the right number.
    const int last = LastPageNumber();
    for (Primitive& x : p.items)
        if (x.lateBound) {
            x.text = FillLateText(x.text, last);
            x.lateBound = false;
        }
    return p;
}

int PageStorage::ResidentPages() const
{
    return int(std::count_if(pages_.begin(), pages_.end(), [](const auto& p) { return bool(p); }));
}

void PageStorage::Write(QIODevice& out) const
{
    QDataStream s(&out);
    s.setVersion(QDataStream::Qt_6_0);
    s << kMagic << kVersion << title_ << qint32(firstPageNumber_) << qint32(PageCount());
    // Raw pages keep their marks and lateBound flags in the stream, so PageAt can fill them after
    // reading. Spilled pages are loaded one at a time.
    for (int i = 0; i < PageCount(); ++i) WritePage(s, RawPageAt(i));
    if (s.status() != QDataStream::Ok) throw EReportError(QStringLiteral("Cannot write the pages."));
}

std::unique_ptr<PageStorage> PageStorage::Read(QIODevice& in, int window)
{
    QDataStream s(&in);
    s.setVersion(QDataStream::Qt_6_0);
    quint32 magic = 0;
    quint16 version = 0;
    s >> magic >> version;
    if (magic != kMagic) throw EReportError(QStringLiteral("This is not a stream of report pages."));
    if (version > kVersion)
        throw EReportError(QStringLiteral("The report pages were written by a newer version (format %1).").arg(version));
    auto storage = std::make_unique<PageStorage>(window);
    qint32 first = 1, count = 0;
    s >> storage->title_ >> first >> count;
    if (s.status() != QDataStream::Ok || count < 0) throw EReportError(QStringLiteral("The page stream is damaged."));
    storage->firstPageNumber_ = first;
    for (qint32 i = 0; i < count; ++i) {
        Page p = ReadPage(s);
        // NewPage numbers the pages in stream order, without using the stored index, and applies
        // the window, so a long stream spills while it is read. The items are moved in before the
        // next call can spill this page.
        Page& slot = storage->NewPage(p.widthMm, p.heightMm);
        slot.items = std::move(p.items);
    }
    return storage;
}

} // namespace report
