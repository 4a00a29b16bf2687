/*
 * Keeps dataset rows as arrays of compact cells and turns them back into QVariants on demand.
 * Numbers, dates and times sit in the cell, text goes to packed chunks that count their live
 * texts, and other values are boxed on the heap. Store picks the form for a QVariant and Value
 * reverses it. Storing releases the cell's old content first, which keeps the chunk counts and
 * boxed_ right, so cells must change through these methods. SetWidth has to come before the first
 * NewRow, and Clear invalidates the rows handed out.
 */
#include "RowStore.h"

#include <QDate>
#include <QString>
#include <QTime>

#include <algorithm>
#include <cstring>

namespace data {

namespace {
constexpr size_t LargestChunk = 65536;  // texts are packed in chunks up to this size
constexpr size_t OwnChunk = 8192;       // a longer text takes a chunk of its own
// Ids stay below this limit, so newChunk can return the limit itself to say that no id is left.
constexpr uint32_t ChunkIds = 1u << 24;
const char EmptyText[1] = {0};
} // namespace

RowStore::~RowStore() { Clear(); }

// The width is also the stride of the blocks, so it may change only while none exist; otherwise
// Clear would walk them with the wrong length.
void RowStore::SetWidth(int width) { width_ = std::max(width, 0); }

Cell* RowStore::NewRow()
{
    if (!freeRows_.empty()) {
        // FreeRow left these cells Null, so a reused row looks like a fresh one.
        Cell* row = freeRows_.back();
        freeRows_.pop_back();
        return row;
    }
    const size_t width = size_t(std::max(width_, 1));
    if (blocks_.empty() || blockUsed_ == blockSizes_.back()) {
        // Blocks grow from a few rows to about 64 KB, so small datasets stay small.
        const size_t largest = std::max<size_t>(8, 65536 / (width * sizeof(Cell)));
        // Sizes double from 8 rows up to the limit: with 10 columns and, say, 16-byte cells the
        // limit is 65536 / 160 = 409, giving 8, 16, 32, 64, 128, 256, 409.
        const size_t count = blocks_.empty() ? 8 : std::min(blockSizes_.back() * 2, largest);
        blocks_.emplace_back(new Cell[count * width]);
        blockSizes_.push_back(count);
        Cell* b = blocks_.back().get();
        std::memset(static_cast<void*>(b), 0, count * width * sizeof(Cell));  // every cell Null
        blockUsed_ = 0;
    }
    return blocks_.back().get() + width * blockUsed_++;
}

// The row keeps its memory until Clear. Freeing it twice would make NewRow hand it to two owners.
void RowStore::FreeRow(Cell* row)
{
    for (int i = 0; i < width_; ++i) Release(row[i]);
    freeRows_.push_back(row);
}

void RowStore::Clear()
{
    // Texts go with their chunks; only boxed values need a look at each cell.
    const size_t width = size_t(std::max(width_, 1));
    for (size_t b = 0; boxed_ > 0 && b < blocks_.size(); ++b) {
        Cell* cells = blocks_[b].get();
        for (size_t i = 0, n = blockSizes_[b] * width; i < n; ++i)
            if (cells[i].kind == Cell::Boxed) {
                delete cells[i].boxed;
                cells[i].kind = Cell::Null;
                --boxed_;
            }
    }
    boxed_ = 0;
    blocks_.clear();
    blocks_.shrink_to_fit();
    blockSizes_.clear();
    blockSizes_.shrink_to_fit();
    freeRows_.clear();
    freeRows_.shrink_to_fit();
    chunks_.clear();
    chunks_.shrink_to_fit();
    freeChunkIds_.clear();
    blockUsed_ = 0;
    fill_ = 0;
    fillUsed_ = fillSize_ = 0;
}

size_t RowStore::ArenaBytes() const
{
    size_t n = 0;
    for (const Chunk& c : chunks_)
        if (c.data) n += c.size;
    return n;
}

QVariant* RowStore::Box(const QVariant& v)
{
    ++boxed_;
    return new QVariant(v);
}

// Returns room for one text and its chunk id, or nullptr when ids run out. Fill chunks start at
// 1024 bytes and double up to LargestChunk; a 5000-byte text arriving after the 1024 chunk gets
// one of exactly 5000, and the next is 10000. Growing chunks_ moves only the Chunk records, so
// text pointers held by cells stay valid.
char* RowStore::Allocate(size_t bytes, size_t align, uint32_t* chunk)
{
    auto newChunk = [this](size_t size) -> uint32_t {
        uint32_t id;
        if (!freeChunkIds_.empty()) {
            id = freeChunkIds_.back();
            freeChunkIds_.pop_back();
        } else {
            if (chunks_.size() >= ChunkIds) return ChunkIds;
            id = uint32_t(chunks_.size());
            chunks_.emplace_back();
        }
        chunks_[id].data.reset(new char[size]);
        chunks_[id].live = 0;
        chunks_[id].size = size;
        return id;
    };
    if (bytes > OwnChunk) {
        const uint32_t id = newChunk(bytes);
        if (id == ChunkIds) return nullptr;
        ++chunks_[id].live;
        *chunk = id;
        return chunks_[id].data.get();
    }
    // Rounds up to the alignment, which must be a power of two: 5 used bytes become 6 for UTF-16.
    size_t at = (fillUsed_ + align - 1) & ~(align - 1);
    if (fillSize_ == 0 || at + bytes > fillSize_) {
        const size_t size = fillSize_ ? std::min(fillSize_ * 2, LargestChunk) : 1024;
        const uint32_t id = newChunk(std::max(size, bytes));
        if (id == ChunkIds) return nullptr;
        // Release only rewinds the fill chunk when its last text goes, so one left behind empty
        // has to be freed here; no later Release would reach it.
        if (fillSize_ && chunks_[fill_].live == 0) {
            chunks_[fill_].data.reset();
            freeChunkIds_.push_back(fill_);
        }
        fill_ = id;
        fillSize_ = std::max(size, bytes);
        fillUsed_ = 0;
        at = 0;
    }
    fillUsed_ = at + bytes;
    ++chunks_[fill_].live;
    *chunk = fill_;
    return chunks_[fill_].data.get() + at;
}

void RowStore::Release(Cell& c)
{
    switch (c.kind) {
    case Cell::Latin1:
    case Cell::Utf8:
    case Cell::Utf16:
        // Empty texts point at EmptyText and were never counted in a chunk.
        if (c.size > 0) {
            Chunk& k = chunks_[c.chunk];
            if (--k.live == 0) {
                if (fillSize_ && c.chunk == fill_) fillUsed_ = 0;  // the chunk being filled starts over
                else {
                    k.data.reset();
                    freeChunkIds_.push_back(c.chunk);
                }
            }
        }
        break;
    case Cell::Boxed:
        delete c.boxed;
        --boxed_;
        break;
    default:
        break;
    }
    c.kind = Cell::Null;
    c.size = 0;
    c.i = 0;
}

char* RowStore::TextRoom(Cell& c, size_t units, size_t unitBytes, Cell::Kind kind)
{
    Release(c);
    uint32_t chunk = 0;
    // A nullptr means failure and makes the caller box the value, so an empty text needs a real
    // address.
    char* p = units > UINT32_MAX ? nullptr
            : units             ? Allocate(units * unitBytes, unitBytes, &chunk)
                                : const_cast<char*>(EmptyText);
    if (!p) return nullptr;
    c.kind = units ? kind : Cell::Latin1;  // an empty text reads the same whatever it came as
    c.chunk = chunk;
    c.size = uint32_t(units);
    c.bytes = p;
    return p;
}

// Keeps the low byte of each character, so the caller must be sure none is above U+00FF. U+00E9
// becomes the single byte E9.
void RowStore::StoreLatin1(Cell& c, QStringView s)
{
    char* p = TextRoom(c, size_t(s.size()), 1, Cell::Latin1);
    if (!p) {
        c.kind = Cell::Boxed;
        c.boxed = Box(QVariant(s.toString()));
        return;
    }
    const char16_t* src = reinterpret_cast<const char16_t*>(s.utf16());
    for (size_t i = 0, n = size_t(s.size()); i < n; ++i) p[i] = char(src[i]);
}

void RowStore::StoreUtf16(Cell& c, const char16_t* text, size_t units)
{
    char* p = TextRoom(c, units, sizeof(char16_t), Cell::Utf16);
    if (!p) {
        c.kind = Cell::Boxed;
        c.boxed = Box(QVariant(QString(reinterpret_cast<const QChar*>(text), qsizetype(units))));
        return;
    }
    if (units) std::memcpy(p, text, units * sizeof(char16_t));
}

// The bytes are kept as given and decoded at each read; size counts bytes here, but 16-bit units
// for Utf16.
void RowStore::StoreUtf8(Cell& c, const char* text, size_t bytes)
{
    char* p = TextRoom(c, bytes, 1, Cell::Utf8);
    if (!p) {
        c.kind = Cell::Boxed;
        c.boxed = Box(QVariant(QString::fromUtf8(text, qsizetype(bytes))));
        return;
    }
    if (bytes) std::memcpy(p, text, bytes);
}

void RowStore::StoreInt64(Cell& c, qint64 v)
{
    Release(c);
    c.kind = Cell::LongLong;
    c.i = v;
}

void RowStore::StoreDouble(Cell& c, double v)
{
    Release(c);
    c.kind = Cell::Double;
    c.d = v;
}

void RowStore::Store(Cell& c, const QVariant& v)
{
    // An invalid QVariant leaves the cell Null. The value passed must not be the cell's own boxed
    // one, which this call deletes.
    Release(c);
    const int type = v.typeId();
    if (type == QMetaType::UnknownType) return;
    if (v.data_ptr().is_null) {
        // A typed null keeps its type, as it was given.
        c.kind = Cell::Boxed;
        c.boxed = Box(QVariant(v));
        return;
    }
    switch (type) {
    case QMetaType::Int:
        c.kind = Cell::Int;
        c.i = *static_cast<const int*>(v.constData());
        return;
    case QMetaType::LongLong:
        c.kind = Cell::LongLong;
        c.i = *static_cast<const qlonglong*>(v.constData());
        return;
    case QMetaType::ULongLong:
        c.kind = Cell::ULongLong;
        // Only the bits matter: 18446744073709551615 is held as -1 and Value casts it back.
        c.i = qint64(*static_cast<const qulonglong*>(v.constData()));
        return;
    case QMetaType::Double:
        c.kind = Cell::Double;
        c.d = *static_cast<const double*>(v.constData());
        return;
    case QMetaType::Bool:
        c.kind = Cell::Bool;
        c.i = *static_cast<const bool*>(v.constData()) ? 1 : 0;
        return;
    case QMetaType::QDate: {
        const QDate& d = *static_cast<const QDate*>(v.constData());
        // An invalid date is boxed so that it comes back as a QDate, not as a Null cell.
        if (!d.isValid()) break;
        c.kind = Cell::Date;
        c.i = d.toJulianDay();
        return;
    }
    case QMetaType::QTime: {
        const QTime& t = *static_cast<const QTime*>(v.constData());
        if (!t.isValid()) break;
        c.kind = Cell::Time;
        c.i = t.msecsSinceStartOfDay();
        return;
    }
    case QMetaType::QString: {
        const QString& s = *static_cast<const QString*>(v.constData());
        // A null string is boxed to stay distinct from an empty one, which takes the Latin1 path
        // with size 0.
        if (s.isNull()) break;
        if (QtPrivate::isLatin1(QStringView(s))) StoreLatin1(c, s);
        else StoreUtf16(c, reinterpret_cast<const char16_t*>(s.utf16()), size_t(s.size()));
        return;
    }
    default:
        break;
    }
    c.kind = Cell::Boxed;
    c.boxed = Box(QVariant(v));
}

void RowStore::StoreRow(Cell* row, const QVariant* values)
{
    for (int i = 0; i < width_; ++i) Store(row[i], values[i]);
}

// Text is copied out of its chunk, so the result outlives the cell's next change.
QVariant RowStore::Value(const Cell& c)
{
    switch (c.kind) {
    case Cell::Null: return {};
    case Cell::Int: return QVariant(int(c.i));
    case Cell::LongLong: return QVariant(qlonglong(c.i));
    case Cell::ULongLong: return QVariant(qulonglong(c.i));
    case Cell::Double: return QVariant(c.d);
    case Cell::Bool: return QVariant(c.i != 0);
    case Cell::Date: return QVariant(QDate::fromJulianDay(c.i));
    case Cell::Time: return QVariant(QTime::fromMSecsSinceStartOfDay(int(c.i)));
    case Cell::Latin1: return QVariant(QString::fromLatin1(c.bytes, qsizetype(c.size)));
    case Cell::Utf8: return QVariant(QString::fromUtf8(c.bytes, qsizetype(c.size)));
    case Cell::Utf16: return QVariant(QString(reinterpret_cast<const QChar*>(c.bytes), qsizetype(c.size)));
    case Cell::Boxed: return *c.boxed;
    }
    return {};
}

std::vector<QVariant> RowStore::Values(const Cell* row) const
{
    std::vector<QVariant> out(size_t(std::max(width_, 0)));
    ValuesInto(row, out.data());
    return out;
}

// The caller provides room for width_ values, which are overwritten.
void RowStore::ValuesInto(const Cell* row, QVariant* out) const
{
    for (int i = 0; i < width_; ++i) out[i] = Value(row[i]);
}

} // namespace data
