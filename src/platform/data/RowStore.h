#pragma once
// The rows a dataset keeps, in a compact form: each value is a 16-byte cell
// with numbers, dates and times inline and texts in the store's own arena (one
// byte a character when the text allows), so a row costs its cells and its
// characters and no allocation of its own. Values leave as QVariants built when
// they are read; a type without a compact form is kept boxed in a QVariant.
#include <QVariant>

#include <cstdint>
#include <memory>
#include <vector>

namespace data {

struct Cell {
    enum Kind : uint8_t { Null, Int, LongLong, ULongLong, Double, Bool, Date, Time, Latin1, Utf8, Utf16, Boxed };
    uint32_t kind : 8;
    uint32_t chunk : 24;  // texts: the arena chunk that holds them
    uint32_t size;        // texts: length in code units (bytes, or UTF-16 units)
    union {
        qint64 i;
        double d;
        const char* bytes;  // texts: Latin-1, UTF-8 or UTF-16 as the kind says
        QVariant* boxed;
    };
};
static_assert(sizeof(Cell) == 16, "a cell is two machine words");

class RowStore {
public:
    RowStore() = default;
    ~RowStore();
    RowStore(const RowStore&) = delete;
    RowStore& operator=(const RowStore&) = delete;

    // The number of cells of a row; set while the store is empty.
    void SetWidth(int width);
    int Width() const { return width_; }
    // A row of Null cells, from a freed slot or the last block.
    Cell* NewRow();
    // The row's values go and its slot is taken by the next new row.
    void FreeRow(Cell* row);
    // Every row, block and text goes.
    void Clear();

    // Replaces a cell's value.
    void Store(Cell& c, const QVariant& v);
    void StoreRow(Cell* row, const QVariant* values);
    // Texts as a reader gets them from a database library, with no QString in between.
    void StoreUtf8(Cell& c, const char* text, size_t bytes);
    void StoreUtf16(Cell& c, const char16_t* text, size_t units);
    void StoreInt64(Cell& c, qint64 v);
    void StoreDouble(Cell& c, double v);
    // Back to Null, releasing a text or a boxed value.
    void Release(Cell& c);

    static QVariant Value(const Cell& c);
    static bool IsNull(const Cell& c) { return c.kind == Cell::Null || (c.kind == Cell::Boxed && c.boxed->isNull()); }
    std::vector<QVariant> Values(const Cell* row) const;
    // Bytes of the text chunks held.
    size_t ArenaBytes() const;
    void ValuesInto(const Cell* row, QVariant* out) const;

private:
    struct Chunk {
        std::unique_ptr<char[]> data;
        size_t live = 0;  // texts held
        size_t size = 0;
    };
    char* Allocate(size_t bytes, size_t align, uint32_t* chunk);
    // The cell released and set to a text of `units` code units over room in
    // the arena; nullptr when the arena cannot take it (the cell stays Null).
    char* TextRoom(Cell& c, size_t units, size_t unitBytes, Cell::Kind kind);
    void StoreLatin1(Cell& c, QStringView s);
    QVariant* Box(const QVariant& v);

    int width_ = 0;
    std::vector<std::unique_ptr<Cell[]>> blocks_;
    std::vector<size_t> blockSizes_;  // in rows
    size_t boxed_ = 0;                // boxed values held
    size_t blockUsed_ = 0;            // rows handed out of the last block
    std::vector<Cell*> freeRows_;
    std::vector<Chunk> chunks_;
    std::vector<uint32_t> freeChunkIds_;
    uint32_t fill_ = 0;  // the chunk texts are added to
    size_t fillUsed_ = 0, fillSize_ = 0;
};

} // namespace data
