// The list of save filters and the write-then-rename every filter shares.
#include "SaveFilters.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryFile>
#include <algorithm>

namespace report {

namespace {
std::vector<SaveFilter*>& List()
{
    static std::vector<SaveFilter*> list;
    return list;
}
} // namespace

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
    const QString n = nameOf ? nameOf() : name;
    return n.isEmpty() ? displayName : n;
}

void SaveFilter::Fail(const QString& problem) const { throw EReportError(Who() + QStringLiteral(": ") + problem); }

void SaveFilter::Save(const PageStorage& pages, const QString& path, int first, int last)
{
    if (last < 0 || last >= pages.PageCount()) last = pages.PageCount() - 1;
    first = std::max(0, first);
    if (pages.PageCount() == 0 || first > last) Fail(QStringLiteral("there are no pages to write to %1").arg(path));
    try {
        WriteFile(pages, first, last, path);
    } catch (const EReportError& e) {
        const QString prefix = Who() + QStringLiteral(": ");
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
