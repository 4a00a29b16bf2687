// Spreadsheet through libxlsxwriter: one row per distinct text top on a page,
// one column per distinct text left across the report; numbers and dates as
// typed cells.
#include "SaveFilters.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>
#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <xlsxwriter.h>

namespace report {

namespace {
// Lefts closer than this are one column (texts of one control that moved a little).
constexpr double kColumnTolerance = 4;

std::vector<double> Columns(const PageStorage& pages, int first, int last)
{
    std::set<int> lefts;
    for (int i = first; i <= last; ++i)
        for (const Primitive& x : pages.RawPageAt(i).items)
            if (x.kind == PrimitiveKind::Text && !x.text.isEmpty()) lefts.insert(int(std::lround(x.rect.left())));
    std::vector<double> cols;
    for (int l : lefts)
        if (cols.empty() || l - cols.back() > kColumnTolerance) cols.push_back(l);
    return cols;
}

int ColumnOf(const std::vector<double>& cols, double left)
{
    auto it = std::upper_bound(cols.begin(), cols.end(), left + kColumnTolerance);
    return std::max(0, int(it - cols.begin()) - 1);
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
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    lxw_workbook* book = workbook_new_opt(tempName.constData(), &options);
    if (!book) Fail(QStringLiteral("cannot write %1").arg(QDir::toNativeSeparators(path)));
    auto discard = [&](const QString& problem) {
        workbook_close(book);
        QFile::remove(temp);
        Fail(problem);
    };
    lxw_worksheet* sheet = workbook_add_worksheet(book, nullptr);
    lxw_format* dateFormat = workbook_add_format(book);
    format_set_num_format(dateFormat, "dd/mm/yyyy");
    lxw_format* bold = workbook_add_format(book);
    format_set_bold(bold);
    if (!sheet || !dateFormat) discard(QStringLiteral("the spreadsheet could not be started"));

    const std::vector<double> cols = Columns(pages, first, last);
    lxw_row_t row = 0;
    for (int i = first; i <= last; ++i) {
        const Page page = pages.PageAt(i);
        std::map<int, std::vector<const Primitive*>> lines;  // by top, in page order
        for (const Primitive& x : page.items)
            if (x.kind == PrimitiveKind::Text && !x.text.isEmpty()) lines[int(std::lround(x.rect.top()))].push_back(&x);
        for (const auto& [top, texts] : lines) {
            (void)top;
            if (row >= LXW_ROW_MAX) discard(QStringLiteral("the report has more lines than a spreadsheet holds"));
            for (const Primitive* x : texts) {
                const lxw_col_t col = lxw_col_t(std::min(ColumnOf(cols, x->rect.left()), int(LXW_COL_MAX) - 1));
                lxw_error err;
                if (x->valueKind == ValueKind::Number)
                    err = worksheet_write_number(sheet, row, col, x->value, x->font.bold ? bold : nullptr);
                else if (x->valueKind == ValueKind::Date)
                    err = worksheet_write_number(sheet, row, col, x->value, dateFormat);
                else
                    err = worksheet_write_string(sheet, row, col, x->text.toUtf8().constData(), x->font.bold ? bold : nullptr);
                if (err != LXW_NO_ERROR && err != LXW_ERROR_WORKSHEET_INDEX_OUT_OF_RANGE)
                    discard(QStringLiteral("cell %1,%2: %3").arg(row + 1).arg(col + 1).arg(QString::fromLatin1(lxw_strerror(err))));
            }
            ++row;
        }
    }
    const lxw_error err = workbook_close(book);
    if (err != LXW_NO_ERROR) {
        QFile::remove(temp);
        Fail(QStringLiteral("cannot write %1: %2").arg(QDir::toNativeSeparators(path), QString::fromLatin1(lxw_strerror(err))));
    }
    QFile::remove(path);
    if (!QFile::rename(temp, path)) {
        QFile::remove(temp);
        Fail(QStringLiteral("cannot write %1").arg(QDir::toNativeSeparators(path)));
    }
}

} // namespace report
