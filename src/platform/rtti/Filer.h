#pragma once
// What a persistent object may store beyond its published properties
// (Lines.Strings, Picture.Data). The stream reader and writer implement TFiler;
// values travel as StreamValue, a tree that mirrors the stream's own value
// types so nothing is lost between the binary and the text form.
#include <QByteArray>
#include <QList>
#include <QString>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

// The value-type tags of the binary component stream.
enum class ValueType : uint8_t {
    Null = 0, List = 1, Int8 = 2, Int16 = 3, Int32 = 4, Extended = 5, String = 6, Ident = 7,
    False = 8, True = 9, Binary = 10, Set = 11, LString = 12, Nil = 13, Collection = 14,
    Single = 15, Currency = 16, Date = 17, WString = 18, Int64 = 19, UTF8String = 20, Double = 21
};

struct StreamValue;

struct StreamProperty {
    QByteArray name;
    std::vector<StreamValue> value;  // exactly one element; a vector breaks the type cycle
    const StreamValue& Value() const { return value.front(); }
};

struct CollectionItem {
    bool hasIndex = false;
    int64_t index = 0;
    ValueType indexType = ValueType::Null;  // the integer tag the index was stored with
    std::vector<StreamProperty> properties;
};

struct StreamValue {
    ValueType type = ValueType::Null;
    int64_t integer = 0;               // Int8/16/32/64; Currency as the scaled integer (value * 10000)
    long double real = 0;              // Extended, Double, Single, Date
    QByteArray bytes;                  // String, LString, UTF8String, Ident, Binary (raw bytes as stored)
    QString wide;                      // WString
    std::vector<StreamValue> items;    // List
    QList<QByteArray> setNames;        // Set
    std::vector<CollectionItem> collection;  // Collection

    static StreamValue Int(int64_t v);
    static StreamValue Text(const QString& s);      // the narrowest string type that holds s
    static StreamValue Ident(const QByteArray& s);
    static StreamValue Bool(bool b) { StreamValue v; v.type = b ? ValueType::True : ValueType::False; return v; }
    static StreamValue Binary(const QByteArray& b) { StreamValue v; v.type = ValueType::Binary; v.bytes = b; return v; }
    static StreamValue NilValue() { StreamValue v; v.type = ValueType::Nil; return v; }
    static StreamValue ListOf(std::vector<StreamValue> items) { StreamValue v; v.type = ValueType::List; v.items = std::move(items); return v; }

    bool IsInteger() const;
    bool IsString() const;
    bool IsFloat() const;
    // The value as text: wide strings as they are, byte strings as UTF-8 when the
    // bytes are valid UTF-8, otherwise as Windows-1252.
    QString AsString() const;
    int64_t AsInteger() const;   // throws EReadError when not an integer
    long double AsFloat() const; // integers widen; throws otherwise
};

// Decodes bytes of a short or long string value.
QString DecodeStreamBytes(const QByteArray& bytes);

class TFiler {
public:
    virtual ~TFiler() = default;
    using ReadProc = std::function<void(const StreamValue&)>;
    using WriteProc = std::function<StreamValue()>;
    using ReadBinary = std::function<void(const QByteArray&)>;
    using WriteBinary = std::function<QByteArray()>;

    virtual void DefineProperty(const QString& name, ReadProc read, WriteProc write, bool hasData) = 0;
    virtual void DefineBinaryProperty(const QString& name, ReadBinary read, WriteBinary write, bool hasData) = 0;
};
