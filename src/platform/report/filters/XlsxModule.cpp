// The spreadsheet writer: a module of its own, loaded by the spreadsheet
// filter on its first file, so that libxlsxwriter and the zip and crypto
// libraries it needs are not loaded when a program starts.
#include "XlsxCells.h"

#include <xlsxwriter.h>

using report::xlsx::Cell;
using report::xlsx::CellKind;
using report::xlsx::Outcome;

// Writes the given cells to one sheet of a new workbook and reports through outcome how far it
// got; on success outcome keeps its default, Written. The C linkage keeps the exported name equal
// to kWriteFunctionName, by which the filter looks it up. Once the book exists, each way out
// closes it, which also frees it.
extern "C" __attribute__((visibility("default"))) void velmora_xlsx_write(const char* path,
                                                                          const std::vector<Cell>* cells,
                                                                          Outcome* outcome)
{
    lxw_workbook_options options{};
    // In this mode a row is flushed when the next begins, so cells must come in row order.
    options.constant_memory = LXW_TRUE;
    lxw_workbook* book = workbook_new_opt(path, &options);
    if (!book) {
        outcome->step = Outcome::NotStarted;
        return;
    }
    lxw_worksheet* sheet = workbook_add_worksheet(book, nullptr);
    lxw_format* dateFormat = workbook_add_format(book);
    // A date is stored as a plain number; this format makes it show as a day.
    format_set_num_format(dateFormat, "dd/mm/yyyy");
    lxw_format* bold = workbook_add_format(book);
    format_set_bold(bold);
    if (!sheet || !dateFormat) {
        workbook_close(book);
        outcome->step = Outcome::NoSheet;
        return;
    }
    for (std::size_t i = 0; i < cells->size(); ++i) {
        const Cell& c = (*cells)[i];
        lxw_error err;
        if (c.kind == CellKind::Number)
            err = worksheet_write_number(sheet, c.row, c.column, c.value, c.bold ? bold : nullptr);
        else if (c.kind == CellKind::Date)
            err = worksheet_write_number(sheet, c.row, c.column, c.value, dateFormat);
        else
            err = worksheet_write_string(sheet, c.row, c.column, c.text.c_str(), c.bold ? bold : nullptr);
        // A cell outside the sheet's limits is passed over instead of ending the file.
        if (err != LXW_NO_ERROR && err != LXW_ERROR_WORKSHEET_INDEX_OUT_OF_RANGE) {
            workbook_close(book);
            outcome->step = Outcome::BadCell;
            outcome->cell = i;
            outcome->error = lxw_strerror(err);
            return;
        }
    }
    // The file is put together at closing, so a full disk or a bad path shows up here.
    const lxw_error err = workbook_close(book);
    if (err != LXW_NO_ERROR) {
        outcome->step = Outcome::NotClosed;
        outcome->error = lxw_strerror(err);
    }
}
