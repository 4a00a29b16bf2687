/*
 * Converts between the tagged bytes of a component stream and StreamValue trees. The reader keeps
 * a cursor into its data and checks the remaining length before consuming anything; failures throw
 * an EReadError carrying the stream offset. A value is read as a tag and then its payload, with
 * lists and collections recursing until a zero byte, under a shared depth limit. The writer
 * mirrors this layout by appending to the caller's buffer, but picks integer tags afresh, so
 * rewriting a value need not reproduce its original bytes.
 */
#include "ValueIO.h"
#include "platform/rtti/Exceptions.h"

#include <QtEndian>
#include <cfloat>
#include <cmath>
#include <cstring>

// ReadExtended and WriteExtended copy ten raw bytes of a long double, which has meaning only with
// this layout.
static_assert(LDBL_MANT_DIG == 64, "the stream's Extended is the x87 80-bit format");

namespace streaming {

namespace {
// Counts one nesting level for as long as the enclosing scope lasts, also when an exception
// unwinds it.
struct DepthGuard {
    DepthGuard(int& d, const ValueReader& r) : depth(d)
    {
        // A constructor that throws gets no destructor call, so the count is taken back by hand:
        // at 200 it rises to 201, returns to 200 and the error is raised.
        if (++depth > MaxNesting) { --depth; r.Error(QStringLiteral("Values nested too deeply")); }
    }
    ~DepthGuard() { --depth; }
    int& depth;
};

// Relies on Double having the highest tag number; a type numbered above it would be rejected until
// this bound moves.
bool KnownTag(uint8_t t) { return t <= uint8_t(ValueType::Double); }
} // namespace

// The member is a QByteArray of its own, sharing the data, so the bytes stay alive even if the
// caller's array goes away. pos is not checked here but at the first read.
ValueReader::ValueReader(const QByteArray& data, qsizetype pos) : data_(data), pos_(pos) {}

void ValueReader::Error(const QString& message, qsizetype at) const
{
    // A negative offset, the default, means the current position.
    throw EReadError(QStringLiteral("%1 (stream offset %2)").arg(message).arg(at < 0 ? pos_ : at));
}

void ValueReader::Need(qsizetype n) const
{
    // Compares with the bytes left instead of adding n to pos_, which could overflow. The position
    // needs its own test because SetPosition accepts any value.
    if (n < 0 || pos_ > data_.size() || n > data_.size() - pos_) Error(QStringLiteral("Stream read error: unexpected end of data"));
}

uint8_t ValueReader::ReadByte()
{
    Need(1);
    return uint8_t(data_[pos_++]);
}

QByteArray ValueReader::ReadBytes(qsizetype n)
{
    Need(n);
    QByteArray b = data_.mid(pos_, n);
    pos_ += n;
    return b;
}

ValueType ValueReader::ReadValueType()
{
    uint8_t t = ReadByte();
    // The tag has already been consumed, so its offset is one back.
    if (!KnownTag(t)) Error(QStringLiteral("Invalid property value type %1").arg(t), pos_ - 1);
    return ValueType(t);
}

ValueType ValueReader::PeekValueType() const
{
    Need(1);
    // The byte is not checked against the known tags, because EndOfList also uses this where a
    // name length or an object prefix may come next.
    return ValueType(uint8_t(data_[pos_]));
}

// Running out of data is an error here and not an end of list, so loops over a truncated stream
// stop with an exception.
bool ValueReader::EndOfList() const { return PeekValueType() == ValueType::Null; }

void ValueReader::ReadListEnd()
{
    if (ReadByte() != 0) Error(QStringLiteral("Invalid stream format: end of list expected"), pos_ - 1);
}

void ValueReader::ReadSignature()
{
    Need(4);
    if (std::memcmp(data_.constData() + pos_, Signature, 4) != 0) Error(QStringLiteral("Invalid stream format"));
    pos_ += 4;
}

QByteArray ValueReader::ReadShortStr()
{
    int n = ReadByte();
    return ReadBytes(n);
}

int64_t ValueReader::ReadIntN(int bytes)
{
    // Callers pass 1, 2, 4 or 8. The result is sign-extended, so a single byte 0xFF gives -1; a
    // caller wanting an unsigned number must cast it.
    Need(bytes);
    const auto* p = reinterpret_cast<const uchar*>(data_.constData() + pos_);
    pos_ += bytes;
    switch (bytes) {
    case 1: return int8_t(p[0]);
    case 2: return qFromLittleEndian<qint16>(p);
    case 4: return qFromLittleEndian<qint32>(p);
    default: return qFromLittleEndian<qint64>(p);
    }
}

long double ValueReader::ReadExtended()
{
    Need(10);
    long double v = 0;
    std::memcpy(&v, data_.constData() + pos_, 10);
    pos_ += 10;
    return v;
}

void ValueReader::ReadPrefix(uint8_t& flags, int64_t& childPos)
{
    flags = 0;
    childPos = -1;
    Need(1);
    auto b = uint8_t(data_[pos_]);
    // Without 0xF in the high half the byte is the length of the class name and must stay unread.
    // 0xF2 yields flags 2 and is followed by a child position; 0x07 is left for ReadShortStr.
    if ((b & 0xF0) != 0xF0) return;
    ++pos_;
    flags = b & 0x0F;
    if (flags & ffChildPos) {
        StreamValue v = ReadValue();
        if (!v.IsInteger()) Error(QStringLiteral("Invalid stream format: child position expected"));
        childPos = v.integer;
    }
}

StreamValue ValueReader::ReadValue() { return ReadValueOf(ReadValueType()); }

// Fills only the field that belongs to the type and leaves the others at their defaults. The tag
// must already have been consumed.
StreamValue ValueReader::ReadValueOf(ValueType t)
{
    StreamValue v;
    v.type = t;
    switch (t) {
    case ValueType::Null:
    case ValueType::False:
    case ValueType::True:
    case ValueType::Nil: break;
    case ValueType::Int8: v.integer = ReadIntN(1); break;
    case ValueType::Int16: v.integer = ReadIntN(2); break;
    case ValueType::Int32: v.integer = ReadIntN(4); break;
    case ValueType::Int64: v.integer = ReadIntN(8); break;
    case ValueType::Currency: v.integer = ReadIntN(8); break;
    case ValueType::Extended: v.real = ReadExtended(); break;
    case ValueType::Single: {
        float f;
        QByteArray b = ReadBytes(4);
        // Copied in host byte order, unlike the integers, which are converted from little-endian.
        // Widening to long double is exact, so no bits are lost.
        std::memcpy(&f, b.constData(), 4);
        v.real = f;
        break;
    }
    case ValueType::Date:
    case ValueType::Double: {
        double d;
        QByteArray b = ReadBytes(8);
        std::memcpy(&d, b.constData(), 8);
        v.real = d;
        break;
    }
    case ValueType::String:
    case ValueType::Ident: v.bytes = ReadShortStr(); break;
    case ValueType::LString:
    case ValueType::UTF8String:
    case ValueType::Binary: {
        // The length is unsigned: the cast turns a sign-extended -1 back into 4294967295, which
        // the next line compares with what is left.
        int64_t n = uint32_t(ReadIntN(4));
        if (n > Remaining()) Error(QStringLiteral("Stream read error: length %1 beyond the end of data").arg(n));
        v.bytes = ReadBytes(qsizetype(n));
        break;
    }
    case ValueType::WString: {
        int64_t n = uint32_t(ReadIntN(4));
        // The count is in 16-bit units. Halving the remainder avoids doubling n, and checking
        // before the resize keeps a damaged length from causing a huge allocation. With 7 bytes
        // left, at most 3 units are accepted.
        if (n > Remaining() / 2) Error(QStringLiteral("Stream read error: length %1 beyond the end of data").arg(n));
        QByteArray b = ReadBytes(qsizetype(n) * 2);
        v.wide.resize(qsizetype(n));
        for (qsizetype i = 0; i < n; ++i)
            v.wide[i] = QChar(qFromLittleEndian<quint16>(b.constData() + 2 * i));
        break;
    }
    case ValueType::List: {
        DepthGuard g(depth_, *this);
        while (!EndOfList()) v.items.push_back(ReadValue());
        ReadListEnd();
        break;
    }
    case ValueType::Set:
        // A set has no end tag; an empty name, that is a zero length byte, closes it.
        for (;;) {
            QByteArray name = ReadShortStr();
            if (name.isEmpty()) break;
            v.setNames << name;
        }
        break;
    case ValueType::Collection: {
        DepthGuard g(depth_, *this);
        while (!EndOfList()) {
            CollectionItem item;
            ValueType tag = ReadValueType();
            // An item is an optional index, a List tag, its properties and a zero byte. An Int64
            // index is not accepted and ends in the error below.
            if (tag == ValueType::Int8 || tag == ValueType::Int16 || tag == ValueType::Int32) {
                item.hasIndex = true;
                item.indexType = tag;
                item.index = ReadValueOf(tag).integer;
                tag = ReadValueType();
            }
            if (tag != ValueType::List) Error(QStringLiteral("Invalid stream format: collection item expected"), pos_ - 1);
            // A property starts with its name length, so a zero here can only be the end of the
            // item.
            while (!EndOfList()) {
                StreamProperty p;
                p.name = ReadShortStr();
                p.value.push_back(ReadValue());
                item.properties.push_back(std::move(p));
            }
            ReadListEnd();
            v.collection.push_back(std::move(item));
        }
        ReadListEnd();
        break;
    }
    }
    return v;
}

// ----- writing -----------------------------------------------------------------------

void ValueWriter::WriteShortStr(const QByteArray& s)
{
    // Checked before anything is appended: a length of 256 would be cut to 0 and read as an end
    // marker.
    if (s.size() > 255) throw EWriteError(QStringLiteral("Name too long for the stream: %1").arg(QString::fromLatin1(s.left(40))));
    WriteByte(uint8_t(s.size()));
    out_.append(s);
}

void ValueWriter::WriteClassName(const QByteArray& s)
{
    if (s.size() >= 0xF0) throw EWriteError(QStringLiteral("Class name too long for the stream: %1").arg(QString::fromLatin1(s.left(40))));
    WriteShortStr(s);
}

void ValueWriter::WriteIntN(int64_t v, int bytes)
{
    char b[8];
    // All eight bytes are laid out with the lowest first, so taking the first few truncates
    // correctly for values that fit: -2 in two bytes is FE FF.
    qToLittleEndian<qint64>(v, b);
    out_.append(b, bytes);
}

void ValueWriter::WriteExtended(long double v)
{
    char b[16] = {};
    // Copying ten bytes keeps the padding of the long double, whose content is unspecified, out of
    // the stream.
    std::memcpy(b, &v, 10);
    out_.append(b, 10);
}

void ValueWriter::WritePrefix(uint8_t flags, int64_t childPos)
{
    // An object without flags gets no prefix byte at all, which is why exact text conversion
    // refuses a bare 0xF0.
    if (!flags) return;
    WriteByte(0xF0 | flags);
    if (flags & ffChildPos) WriteInteger(childPos);
}

void ValueWriter::WriteInteger(int64_t v)
{
    // Tag and width both follow from the value: 200 does not fit a signed byte, so it goes out as
    // Int16 with the bytes C8 00.
    StreamValue s = StreamValue::Int(v);
    WriteValueType(s.type);
    WriteIntN(v, s.type == ValueType::Int8 ? 1 : s.type == ValueType::Int16 ? 2 : s.type == ValueType::Int32 ? 4 : 8);
}

void ValueWriter::WriteString(const QString& s) { WriteValue(StreamValue::Text(s)); }

void ValueWriter::WriteValue(const StreamValue& v)
{
    // Integers leave here, before the tag is written, because WriteInteger writes its own. The
    // type stored in v is ignored, so an Int32 holding 5 is written as Int8.
    switch (v.type) {
    case ValueType::Int8:
    case ValueType::Int16:
    case ValueType::Int32:
    case ValueType::Int64: WriteInteger(v.integer); return;
    default: break;
    }
    WriteValueType(v.type);
    switch (v.type) {
    case ValueType::Null:
    case ValueType::False:
    case ValueType::True:
    case ValueType::Nil:
    case ValueType::Int8:
    case ValueType::Int16:
    case ValueType::Int32:
    case ValueType::Int64: break;
    case ValueType::Currency: WriteIntN(v.integer, 8); break;
    case ValueType::Extended: WriteExtended(v.real); break;
    case ValueType::Single: {
        float f = float(v.real);
        out_.append(reinterpret_cast<const char*>(&f), 4);
        break;
    }
    case ValueType::Date:
    case ValueType::Double: {
        double d = double(v.real);
        out_.append(reinterpret_cast<const char*>(&d), 8);
        break;
    }
    case ValueType::String:
    case ValueType::Ident: WriteShortStr(v.bytes); break;
    case ValueType::LString:
    case ValueType::UTF8String:
    case ValueType::Binary:
        WriteIntN(v.bytes.size(), 4);
        out_.append(v.bytes);
        break;
    case ValueType::WString:
        WriteIntN(v.wide.size(), 4);
        for (QChar c : v.wide) WriteIntN(c.unicode(), 2);
        break;
    case ValueType::List:
        // An item of type Null would write a zero byte and end the list early for the reader, so
        // lists must not contain one.
        for (const StreamValue& item : v.items) WriteValue(item);
        WriteListEnd();
        break;
    case ValueType::Set:
        // Names must not be empty, as an empty one is the terminator.
        for (const QByteArray& n : v.setNames) WriteShortStr(n);
        WriteByte(0);
        break;
    case ValueType::Collection:
        for (const CollectionItem& item : v.collection) {
            // The index has to fit 32 bits, since the reader takes only Int8, Int16 and Int32 in
            // this place.
            if (item.hasIndex) WriteInteger(item.index);
            WriteValueType(ValueType::List);
            for (const StreamProperty& p : item.properties) {
                WriteShortStr(p.name);
                WriteValue(p.Value());
            }
            WriteListEnd();
        }
        WriteListEnd();
        break;
    }
}

int64_t CurrencyFromDouble(long double v)
{
    // 1.2345 becomes 12345. The range is tested before rounding because llround has no defined
    // result outside 64 bits. NaN gives 0, and halves round away from zero, so a scaled 2.5
    // becomes 3 and -2.5 becomes -3.
    long double scaled = v * 10000.0L;
    if (std::isnan(scaled)) return 0;
    if (scaled >= 9.2233720368547758e18L) return INT64_MAX;
    if (scaled <= -9.2233720368547758e18L) return INT64_MIN;
    return std::llround(scaled);
}

} // namespace streaming
