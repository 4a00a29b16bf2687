// The text form holds exactly what the stream holds: byte strings stay bytes,
// what text cannot hold is refused with the stream offset, every stream the
// exact conversion accepts comes back byte for byte (over a mutation corpus,
// both ways), deep nesting does not blow the text up and the text can be had
// in pieces.
#include "StreamTestUtil.h"
#include "platform/streaming/TextForm.h"

#include "support/QtGTest.h"
#include <gtest/gtest.h>
#include <cmath>
#include <limits>
#include <random>

using namespace streaming;

namespace {

// One object "TThing Thing1" holding the given properties, as raw stream bytes.
struct StreamBuilder {
    QByteArray s;
    ValueWriter w{s};
    explicit StreamBuilder(const QByteArray& cls = "TThing", const QByteArray& name = "Thing1", uint8_t prefix = 0)
    {
        w.WriteSignature();
        if (prefix) w.WriteByte(prefix);
        w.WriteShortStr(cls);
        w.WriteShortStr(name);
    }
    StreamBuilder& Prop(const QByteArray& name, const StreamValue& v)
    {
        w.WriteShortStr(name);
        w.WriteValue(v);
        return *this;
    }
    // A value whose tag and payload are given as they are (no narrowing).
    StreamBuilder& Raw(const QByteArray& name, const QByteArray& tagAndPayload)
    {
        w.WriteShortStr(name);
        s.append(tagAndPayload);
        return *this;
    }
    QByteArray Done()
    {
        w.WriteListEnd();
        w.WriteListEnd();
        return s;
    }
};

StreamValue Bytes(ValueType t, const QByteArray& b)
{
    StreamValue v;
    v.type = t;
    v.bytes = b;
    return v;
}

StreamValue Real(ValueType t, long double r)
{
    StreamValue v;
    v.type = t;
    v.real = r;
    return v;
}

QByteArray ToText(const QByteArray& bin, TextFidelity f = TextFidelity::Exact)
{
    qsizetype pos = 0;
    QByteArray text;
    ObjectBinaryToText(bin, pos, text, f);
    return text;
}

QByteArray ToBinary(const QByteArray& text)
{
    qsizetype pos = 0;
    QByteArray bin;
    ObjectTextToBinary(text, pos, bin);
    return bin;
}

} // namespace

TEST(TextFidelity, ByteStringsReadBackAsTheSameBytes)
{
    const QByteArray cases[] = {
        "A\xC3\xA7\xC3\xA3o",         // UTF-8 "Ação"
        "caf\xE9 \x80\xFF",           // Windows-1252
        "tab\there\r\nquote ' end",   // control characters and a quote
        QByteArray(300, '\xE9'),      // a long string
    };
    for (const QByteArray& bytes : cases) {
        SCOPED_TRACE(bytes.toHex().toStdString());
        const ValueType t = bytes.size() > 255 ? ValueType::LString : ValueType::String;
        const QByteArray bin = StreamBuilder().Prop("Caption", Bytes(t, bytes)).Done();
        const QByteArray text = ToText(bin);
        EXPECT_EQ(ToBinary(text), bin) << text.toStdString();
    }
    // UTF-8 text stays readable in the text form.
    const QByteArray bin = StreamBuilder().Prop("Caption", Bytes(ValueType::String, "A\xC3\xA7\xC3\xA3o")).Done();
    EXPECT_EQ(ToText(bin), "object Thing1: TThing\n  Caption = 'A\xC3\xA7\xC3\xA3o'\nend\n");
    // Wide strings keep every UTF-16 unit, a surrogate pair included.
    const QString wide = QString::fromUtf8("Olá 😀 ✓");
    const QByteArray w = StreamBuilder().Prop("Title", StreamValue::Text(wide)).Done();
    EXPECT_EQ(ToBinary(ToText(w)), w);
}

TEST(TextFidelity, WhatTextCannotHoldIsRefusedWithTheOffset)
{
    const long double nan = std::numeric_limits<long double>::quiet_NaN();
    const long double inf = std::numeric_limits<long double>::infinity();
    struct Case {
        const char* what;
        QByteArray bin;
        const char* message;
    } cases[] = {
        {"name with a space", StreamBuilder("TThing", "Thing 1").Done(), "Component name 'Thing 1'"},
        {"class with a dot", StreamBuilder("T.Thing", "A").Done(), "Class name 'T.Thing'"},
        {"empty class", StreamBuilder("", "A").Done(), "Class name ''"},
        {"property with a space", StreamBuilder().Prop("Cap tion", StreamValue::Int(1)).Done(), "Property name 'Cap tion'"},
        {"property named end", StreamBuilder().Prop("End", StreamValue::Int(1)).Done(), "Property name 'End'"},
        {"property ending in a dot", StreamBuilder().Prop("Font.", StreamValue::Int(1)).Done(), "Property name 'Font.'"},
        {"identifier nil", StreamBuilder().Prop("Link", StreamValue::Ident("nil")).Done(), "Identifier 'nil'"},
        {"identifier with a space", StreamBuilder().Prop("Link", StreamValue::Ident("a b")).Done(), "Identifier 'a b'"},
        {"set element with a dot", StreamBuilder().Raw("Edges", QByteArray("\x0b\x03" "a.b\x00", 6)).Done(), "Set element 'a.b'"},
        {"NaN", StreamBuilder().Prop("Ratio", Real(ValueType::Extended, nan)).Done(), "not a number"},
        {"+Inf", StreamBuilder().Prop("Ratio", Real(ValueType::Extended, inf)).Done(), "infinite"},
        {"-Inf single", StreamBuilder().Prop("Ratio", Real(ValueType::Single, -inf)).Done(), "infinite"},
        {"unknown flag", StreamBuilder("TThing", "A", 0xF8).Done(), "Unknown object flags 8"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (TextFidelity f : {TextFidelity::Equivalent, TextFidelity::Exact}) {
            try {
                const QByteArray text = ToText(c.bin, f);
                ADD_FAILURE() << "converted to: " << text.toStdString();
            } catch (const EReadError& e) {
                EXPECT_TRUE(e.Message().contains(QString::fromUtf8(c.message))) << e.Message().toStdString();
                EXPECT_TRUE(e.Message().contains("stream offset")) << e.Message().toStdString();
            }
        }
    }
}

// Values the text would give back in another encoding: an equivalent text is
// fine for the clipboard, the exact conversion refuses them.
TEST(TextFidelity, OtherEncodingsOnlyTheExactConversionRefuses)
{
    struct Case {
        const char* what;
        QByteArray bin;
    } cases[] = {
        {"wide integer", StreamBuilder().Raw("Count", QByteArray("\x04\x05\x00\x00\x00", 5)).Done()},
        {"short long string", StreamBuilder().Prop("Caption", Bytes(ValueType::LString, "abc")).Done()},
        {"ASCII wide string", StreamBuilder().Raw("Title", QByteArray("\x12\x01\x00\x00\x00" "a\x00", 7)).Done()},
        {"UTF-8 string", StreamBuilder().Prop("Title", Bytes(ValueType::UTF8String, "\xE2\x9C\x93")).Done()},
        {"double", StreamBuilder().Prop("Ratio", Real(ValueType::Double, 1.5)).Done()},
        {"empty flags byte", StreamBuilder("TThing", "A", 0xF0).Done()},
        {"inherited and inline", StreamBuilder("TThing", "A", 0xF5).Done()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QByteArray text = ToText(c.bin, TextFidelity::Equivalent);
        EXPECT_NE(ToBinary(text), c.bin);
        EXPECT_THROW(ToText(c.bin, TextFidelity::Exact), EReadError);
    }
}

// The property the converter promises: every stream it accepts gives a text
// that reads back to the very same bytes, and every text the parser accepts
// gives a stream that it accepts. Checked over single-byte mutations of a rich
// stream and of its text, and over random multi-byte ones.
TEST(TextFidelity, EveryAcceptedMutationReadsBackByteForByte)
{
    RegisterSampleClasses();
    OwnedComponent form(MakeRichForm());
    StreamBuilder extra;
    extra.Prop("Raw", Bytes(ValueType::String, "caf\xC3\xA9 \x93x\x94"))
        .Prop("Real", Real(ValueType::Extended, -0.1L))
        .Prop("Single", Real(ValueType::Single, 1.25))
        .Prop("Set", [] { StreamValue v; v.type = ValueType::Set; v.setNames = {"a", "b"}; return v; }())
        .Prop("List", StreamValue::ListOf({StreamValue::Int(-129), StreamValue::NilValue(), StreamValue::Ident("Other.X")}));
    const QByteArray seeds[] = {WriteRoot(form.get()), extra.Done()};
    int accepted = 0, checked = 0;
    const auto check = [&](const QByteArray& bin) {
        ++checked;
        QByteArray text;
        qsizetype pos = 0;
        try {
            ObjectBinaryToText(bin, pos, text, TextFidelity::Exact);
        } catch (const EReadError&) {
            return;
        }
        ++accepted;
        QByteArray back;
        qsizetype tpos = 0;
        try {
            ObjectTextToBinary(text, tpos, back);
        } catch (const Exception& e) {
            ADD_FAILURE() << "text does not read back: " << e.Message().toStdString() << "\n" << text.toStdString();
            return;
        }
        if (back != QByteArrayView(bin.constData(), pos))
            ADD_FAILURE() << "read back as " << back.toHex().toStdString() << "\nnot " << bin.left(pos).toHex().toStdString()
                          << "\n" << text.toStdString();
    };
    const auto checkText = [&](const QByteArray& text) {
        QByteArray bin;
        qsizetype pos = 0;
        try {
            ObjectTextToBinary(text, pos, bin);
        } catch (const Exception&) {
            return;
        }
        QByteArray again;
        qsizetype bpos = 0;
        try {
            ObjectBinaryToText(bin, bpos, again, TextFidelity::Exact);
        } catch (const EReadError& e) {
            ADD_FAILURE() << "parsed text refused: " << e.Message().toStdString() << "\n" << text.toStdString();
            return;
        }
        if (ToBinary(again) != bin) ADD_FAILURE() << "text does not come back: " << text.toStdString();
    };
    std::mt19937 random(13);
    for (const QByteArray& seed : seeds) {
        check(seed);
        for (qsizetype i = 4; i < seed.size(); ++i)
            for (uchar b : {uchar(seed[i] ^ (i % 2 ? 0xFF : 0x80)), uchar(seed[i] + 1)}) {
                QByteArray m = seed;
                m[i] = char(b);
                check(m);
            }
        for (int n = 0; n < 400; ++n) {
            QByteArray m = seed;
            const int edits = 1 + int(random() % 4);
            for (int e = 0; e < edits; ++e) m[4 + qsizetype(random() % (seed.size() - 4))] = char(random());
            check(m);
        }
        const QByteArray text = ToText(seed);
        checkText(text);
        for (qsizetype i = 0; i < text.size(); i += 2)
            for (char c : {i % 4 ? '#' : '\'', i % 3 ? '9' : '.'}) {
                QByteArray m = text;
                m[i] = c;
                checkText(m);
            }
    }
    // The corpus reaches far enough for the property to mean something.
    EXPECT_GT(accepted, checked / 20);
    std::printf("%d of %d mutated streams accepted\n", accepted, checked);
}

TEST(TextFidelity, DeepNestingKeepsTheTextSmallAndComesInPieces)
{
    // 150 objects one inside the other, each with a few small values and an
    // empty list: every text line would otherwise carry up to 300 spaces.
    QByteArray bin;
    ValueWriter w(bin);
    w.WriteSignature();
    const int depth = 150;
    for (int i = 0; i < depth; ++i) {
        w.WriteShortStr("TThing");
        w.WriteShortStr("N" + QByteArray::number(i));
        for (int p = 0; p < 20; ++p) {
            w.WriteShortStr("P");
            w.WriteValue(p % 2 ? StreamValue::Bool(true) : StreamValue::ListOf({}));
        }
        w.WriteListEnd();
    }
    for (int i = 0; i < depth; ++i) w.WriteListEnd();
    const QByteArray text = ToText(bin);
    for (const QByteArray& line : text.split('\n')) ASSERT_LE(line.size(), MaxIndentLevel * 4 + 20) << line.toStdString();
    EXPECT_LT(text.size(), bin.size() * (MaxIndentLevel * 2 + 20) / 3);
    EXPECT_EQ(ToBinary(text), bin);

    // The same text in pieces of bounded size.
    QByteArray joined;
    int pieces = 0;
    qsizetype largest = 0, pos = 0;
    ObjectBinaryToText(bin, pos, [&](const QByteArray& piece) {
        ++pieces;
        largest = std::max(largest, piece.size());
        joined += piece;
    }, TextFidelity::Exact);
    EXPECT_EQ(joined, text);
    EXPECT_EQ(pos, bin.size());
    EXPECT_GT(pieces, 1);
    EXPECT_LT(largest, 80 * 1024);
}

TEST(TextFidelity, ByteOrderMarkAndOutOfRangeFloats)
{
    const QByteArray plain = "object A: TThing\n  X = 1\nend\n";
    EXPECT_EQ(ObjectsTextToBinary("\xEF\xBB\xBF" + plain), ObjectsTextToBinary(plain));
    EXPECT_EQ(ToBinary("\xEF\xBB\xBF" + plain), ToBinary(plain));
    struct Case { const char* text; const char* message; } cases[] = {
        {"object A: T\n  X = 1e5000\nend", "Float out of range on line 2, column 7"},
        {"object A: T\n  X = 1e300s\nend", "Float out of range on line 2, column 7"},
        {"object A: T\n  X = -1e400d\nend", "Float out of range on line 2, column 7"},
    };
    for (const Case& c : cases) {
        try {
            ObjectsTextToBinary(c.text);
            ADD_FAILURE() << c.text;
        } catch (const EParserError& e) {
            EXPECT_EQ(e.Message(), QString::fromLatin1(c.message)) << c.text;
        }
    }
}
