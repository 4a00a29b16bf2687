// Spreadsheet through libxlsxwriter: one row per distinct text top on a page,
// one column per distinct text left across the report; numbers and dates as
// typed cells. The cells are laid out here and written by a module loaded on
// the first spreadsheet (XlsxModule.cpp).
#include "SaveFilters.h"
#include "XlsxCells.h"
#include "platform/rtti/Modules.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>
#include <algorithm>
#include <cmath>
#include <map>
#include <set>

namespace report {

namespace {
// Lefts closer than this are one column (texts of one control that moved a little).
constexpr double kColumnTolerance = 4;

// Lays out the report's texts as spreadsheet cells and has a separately loaded module write them
// to a temporary file, which then takes the target's name. WriteFile first loads the writer, so a
// missing module fails before any file exists. Columns gathers the text lefts of the whole page
// range, so a column means the same on each page, and ColumnOf maps a text to one. Row numbers run
// on across pages. WriteFile is overridden rather than Write because the library takes a file
// name.
std::vector<double> Columns(const PageStorage& pages, int first, int last)
{
    std::set<int> lefts;
    for (int i = first; i <= last; ++i)
        for (const Primitive& x : pages.RawPageAt(i).items)
            if (x.kind == PrimitiveKind::Text && !x.text.isEmpty()) lefts.insert(int(std::lround(x.rect.left())));
    std::vector<double> cols;
    // Measures from the last column kept, not from the previous left: 10, 13 and 16 give columns
    // 10 and 16.
    for (int l : lefts)
        if (cols.empty() || l - cols.back() > kColumnTolerance) cols.push_back(l);
    return cols;
}

int ColumnOf(const std::vector<double>& cols, double left)
{
    // Finds the last column starting at or before left plus the tolerance: with columns 10 and
    // 100, a left of 103 looks up 107 and gets index 1. A left before the first column, or an
    // empty list, gives 0.
    auto it = std::upper_bound(cols.begin(), cols.end(), left + kColumnTolerance);
    return std::max(0, int(it - cols.begin()) - 1);
}

xlsx::WriteFunction LoadWriter(QString& problem)
{
    // Kept after the first success; a failed load leaves it null, so the next save tries again.
    static xlsx::WriteFunction write = nullptr;
    if (!write)
        write = reinterpret_cast<xlsx::WriteFunction>(
            rtti::LoadModuleFunction(QStringLiteral("velmora_xlsx"), xlsx::kWriteFunctionName, problem));
    if (!write) problem = QStringLiteral("the spreadsheet writer could not be loaded (%1)").arg(problem);
    return write;
}
} // namespace

void XlsxFilter::WriteFile(const PageStorage& pages, int first, int last, const QString& path)
{
    // The library writes by name: a temporary name beside the target, renamed when whole.
    const QFileInfo target(path);
    if (!target.absoluteDir().exists())
        Fail(QStringLiteral("cannot write %1: the folder does not exist").arg(QDir::toNativeSeparators(path)));
    const QString temp = target.absoluteDir().filePath(
        QStringLiteral(".%1.%2.tmp").arg(target.fileName(), QUuid::createUuid().toString(QUuid::Id128).left(8)));
    const QByteArray tempName = QFile::encodeName(temp);
    QString problem;
    const xlsx::WriteFunction write = LoadWriter(problem);
    if (!write) Fail(problem);

    const std::vector<double> cols = Columns(pages, first, last);
    std::vector<xlsx::Cell> cells;
    bool tooManyRows = false;
    std::uint32_t row = 0;
    for (int i = first; i <= last && !tooManyRows; ++i) {
        // The map below holds pointers into this page's items, so the page must outlive it.
        const Page page = pages.PageAt(i);
        // Tops that round to the same pixel share a row, 19.8 and 20.2 both under 20, and the map
        // yields the rows from top to bottom. The writer needs the cells in this row order.
        std::map<int, std::vector<const Primitive*>> lines;  // by top, in page order
        for (const Primitive& x : page.items)
            if (x.kind == PrimitiveKind::Text && !x.text.isEmpty()) lines[int(std::lround(x.rect.top()))].push_back(&x);
        for (const auto& [top, texts] : lines) {
            (void)top;
            if (row >= xlsx::kMaxRows) {
                tooManyRows = true;
                break;
            }
            for (const Primitive* x : texts) {
                xlsx::Cell c;
                c.row = row;
                c.column = std::uint16_t(std::min(ColumnOf(cols, x->rect.left()), xlsx::kMaxColumns - 1));
                c.bold = x->font.bold;
                // The stored value goes out, not the shown text, so the sheet can calculate with
                // it.
                if (x->valueKind == ValueKind::Number) {
                    c.kind = xlsx::CellKind::Number;
                    c.value = x->value;
                } else if (x->valueKind == ValueKind::Date) {
                    c.kind = xlsx::CellKind::Date;
                    c.value = x->value;
                } else
                    c.text = x->text.toStdString();
                cells.push_back(std::move(c));
            }
            ++row;
        }
    }
    xlsx::Outcome outcome;
    write(tempName.constData(), &cells, &outcome);
    if (outcome.step != xlsx::Outcome::Written && outcome.step != xlsx::Outcome::NotStarted) QFile::remove(temp);
    // Fail does not return, so no case falls into the next.
    switch (outcome.step) {
    case xlsx::Outcome::NotStarted: Fail(QStringLiteral("cannot write %1").arg(QDir::toNativeSeparators(path)));
    case xlsx::Outcome::NoSheet: Fail(QStringLiteral("the spreadsheet could not be started"));
    case xlsx::Outcome::BadCell:
        Fail(QStringLiteral("cell %1,%2: %3")
                 .arg(cells[outcome.cell].row + 1)
                 .arg(cells[outcome.cell].column + 1)
                 .arg(QString::fromLatin1(outcome.error)));
    case xlsx::Outcome::NotClosed:
        Fail(QStringLiteral("cannot write %1: %2").arg(QDir::toNativeSeparators(path), QString::fromLatin1(outcome.error)));
    case xlsx::Outcome::Written: break;
    }
    if (tooManyRows) {
        QFile::remove(temp);
        Fail(QStringLiteral("the report has more lines than a spreadsheet holds"));
    }
    // QFile::rename refuses an existing target, so the old file has to go first.
    QFile::remove(path);
    if (!QFile::rename(temp, path)) {
        QFile::remove(temp);
        Fail(QStringLiteral("cannot write %1").arg(QDir::toNativeSeparators(path)));
    }
}

} // namespace report
