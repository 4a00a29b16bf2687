#pragma once
// The value layer of the binary component stream: tags, little-endian numbers,
// short strings and whole values as StreamValue trees. The component reader
// and writer and the text converter all sit on top of it.
#include "platform/rtti/Filer.h"

#include <QByteArray>
#include <QString>
#include <cstdint>

namespace streaming {

inline constexpr char Signature[4] = {'T', 'P', 'F', '0'};

// Object prefix flags: written as one byte 0xF0 | flags in front of the class name.
enum FilerFlag : uint8_t { ffInherited = 1, ffChildPos = 2, ffInline = 4 };

// Nested lists and objects deeper than this are taken for damage (and would
// otherwise exhaust the stack on hostile input).
inline constexpr int MaxNesting = 200;

class ValueReader {
public:
    explicit ValueReader(const QByteArray& data, qsizetype pos = 0);

    qsizetype Position() const { return pos_; }
    void SetPosition(qsizetype pos) { pos_ = pos; }
    qsizetype Size() const { return data_.size(); }
    qsizetype Remaining() const { return data_.size() - pos_; }
    const QByteArray& Data() const { return data_; }

    uint8_t ReadByte();
    ValueType ReadValueType();        // a known tag, else an error
    ValueType PeekValueType() const;  // the next tag without consuming it
    bool EndOfList() const;           // the next byte is the end marker
    void ReadListEnd();
    void ReadSignature();
    QByteArray ReadShortStr();        // length byte + bytes
    int64_t ReadIntN(int bytes);      // signed little-endian
    long double ReadExtended();
    // Object prefix: flags (0 when absent) and the child position when flagged.
    void ReadPrefix(uint8_t& flags, int64_t& childPos);

    StreamValue ReadValue();              // tag + payload, lists and collections included
    StreamValue ReadValueOf(ValueType t); // payload of a tag already read
    QByteArray ReadBytes(qsizetype n);

    [[noreturn]] void Error(const QString& message, qsizetype at = -1) const;

private:
    void Need(qsizetype n) const;
    QByteArray data_;
    qsizetype pos_ = 0;
    int depth_ = 0;
};

class ValueWriter {
public:
    explicit ValueWriter(QByteArray& out) : out_(out) {}

    QByteArray& Buffer() { return out_; }
    void WriteByte(uint8_t b) { out_.append(char(b)); }
    void WriteValueType(ValueType t) { WriteByte(uint8_t(t)); }
    void WriteListEnd() { WriteByte(0); }
    void WriteSignature() { out_.append(Signature, 4); }
    void WriteShortStr(const QByteArray& s);  // throws EWriteError beyond 255 bytes
    // A class name right after the object's start: a length byte of 0xF0 or more
    // would read as the flags prefix, so longer names are refused.
    void WriteClassName(const QByteArray& s);
    void WriteIntN(int64_t v, int bytes);
    void WriteExtended(long double v);
    void WritePrefix(uint8_t flags, int64_t childPos);

    void WriteInteger(int64_t v);          // the smallest integer tag
    void WriteString(const QString& s);    // String, LString or WString, see StreamValue::Text
    void WriteValue(const StreamValue& v);

private:
    QByteArray& out_;
};

// Currency travels as value * 10000 in 64 bits; out-of-range values saturate.
int64_t CurrencyFromDouble(long double v);

} // namespace streaming
