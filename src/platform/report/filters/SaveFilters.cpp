// The list of save filters and the write-then-rename every filter shares.
#include "SaveFilters.h"
#include "platform/report/engine/PagePainter.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QPolygonF>
#include <QSaveFile>
#include <QTemporaryFile>
#include <algorithm>
#include <cmath>

namespace report {

namespace {
// Keeps the registry of living filters and runs the common steps of saving. A filter adds its
// pointer on construction and takes it out on destruction; the list owns nothing. Save clamps the
// page range and calls WriteFile, which by default opens a QSaveFile and hands it to the format's
// Write; report errors leave Save with the filter's name in front. DrawShape serves formats that
// need a polygon as a picture.
std::vector<SaveFilter*>& List()
{
    // Built on the first call, so a filter constructed during static initialisation finds it
    // ready.
    static std::vector<SaveFilter*> list;
    return list;
}
} // namespace

ShapePicture DrawShape(const Primitive& shape, double scale)
{
    const QPolygonF corners(QList<QPointF>(shape.points.begin(), shape.points.end()));
    // Half the pen lies outside the corners; with 1 px to spare, a pen of 2 widens each side by 2.
    const double edge = std::max(0.0, shape.penWidth) / 2 + 1;
    ShapePicture out;
    out.rect = corners.boundingRect().adjusted(-edge, -edge, edge, edge);
    QImage img(std::max(1, int(std::ceil(out.rect.width() * scale))), std::max(1, int(std::ceil(out.rect.height() * scale))),
               QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    {
        // The painter must end before the image is saved, hence the block.
        QPainter p(&img);
        p.scale(scale, scale);
        p.translate(-out.rect.topLeft());
        Page page;
        page.items.push_back(shape);
        PaintPage(p, page);
    }
    QBuffer buffer(&out.png);
    buffer.open(QIODevice::WriteOnly);
    img.save(&buffer, "PNG");
    return out;
}

SaveFilter::SaveFilter(QString display, QString ext) : displayName(std::move(display)), defaultExt(std::move(ext))
{
    List().push_back(this);
}

SaveFilter::~SaveFilter()
{
    auto& l = List();
    l.erase(std::remove(l.begin(), l.end(), this), l.end());
}

const std::vector<SaveFilter*>& SaveFilters() { return List(); }

SaveFilter* FindSaveFilter(const QString& ext)
{
    for (SaveFilter* f : List())
        if (f->defaultExt.compare(ext, Qt::CaseInsensitive) == 0) return f;
    return nullptr;
}

QString SaveFilter::Who() const
{
    // A set nameOf decides alone: if it returns an empty string, displayName is used, not name.
    const QString n = nameOf ? nameOf() : name;
    return n.isEmpty() ? displayName : n;
}

void SaveFilter::Fail(const QString& problem) const { throw EReportError(Who() + QStringLiteral(": ") + problem); }

void SaveFilter::Save(const PageStorage& pages, const QString& path, int first, int last)
{
    // With 5 pages, -1 and 9 both become 4; with none, last is -1 and the check below fails the
    // call.
    if (last < 0 || last >= pages.PageCount()) last = pages.PageCount() - 1;
    first = std::max(0, first);
    if (pages.PageCount() == 0 || first > last) Fail(QStringLiteral("there are no pages to write to %1").arg(path));
    try {
        WriteFile(pages, first, last, path);
    } catch (const EReportError& e) {
        const QString prefix = Who() + QStringLiteral(": ");
        // Errors raised through Fail already carry the prefix; others, such as Encode's, gain it
        // here.
        if (e.Message().startsWith(prefix)) throw;
        Fail(e.Message());
    }
}

// QSaveFile writes beside the target and renames on commit, so a failure
// leaves the old file (or none) in place.
void SaveFilter::WriteFile(const PageStorage& pages, int first, int last, const QString& path)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        Fail(QStringLiteral("cannot write %1: %2").arg(QDir::toNativeSeparators(path), file.errorString()));
    try {
        Write(pages, first, last, file);
    } catch (...) {
        file.cancelWriting();
        throw;
    }
    if (!file.commit()) Fail(QStringLiteral("cannot write %1: %2").arg(QDir::toNativeSeparators(path), file.errorString()));
}

} // namespace report
