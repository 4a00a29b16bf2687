#pragma once
// What the spreadsheet filter hands to the module that writes the file with
// libxlsxwriter: typed cells, in order. Plain C++: the module links no Qt.
#include <cstdint>
#include <string>
#include <vector>

namespace report::xlsx {

enum class CellKind { Text, Number, Date };

struct Cell {
    std::uint32_t row = 0;
    std::uint16_t column = 0;
    CellKind kind = CellKind::Text;
    double value = 0;     // numbers and dates (a date as the spreadsheet's day number)
    std::string text;     // UTF-8, for text cells
    bool bold = false;    // numbers and texts
};

// A sheet's limits.
inline constexpr std::uint32_t kMaxRows = 1048576;
inline constexpr int kMaxColumns = 16384;

struct Outcome {
    enum Step { Written, NotStarted, NoSheet, BadCell, NotClosed };
    Step step = Written;
    std::size_t cell = 0;     // the cell refused, for BadCell
    const char* error = "";   // the library's own words
};

// The module's one entry point: writes the cells to a new file at `path`
// (closed whatever happens); `outcome` says how far it went.
using WriteFunction = void (*)(const char* path, const std::vector<Cell>* cells, Outcome* outcome);
inline constexpr char kWriteFunctionName[] = "velmora_xlsx_write";

} // namespace report::xlsx
