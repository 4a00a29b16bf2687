// The text form: objects in a row, our own value types, parse errors.
#include "StreamTestUtil.h"
#include "platform/streaming/TextForm.h"
#include "../../../fuzz/streaming/FuzzBodies.h"

#include "support/QtGTest.h"
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace streaming;

// Four components of the sample form go into one buffer one after another, are turned into text
// and back, and must match byte for byte. The letter after a number (s, c or d) keeps its value
// type through the text; a number without one reads back as Extended.
TEST(TextForm, ValueTypesTheReferenceLacksSurviveTheRoundTrip)
{
    RegisterSampleClasses();
    OwnedComponent form(MakeRichForm());
    QByteArray clip;
    TWriter w(clip);
    w.SetRoot(form.get());
    for (TComponent* c : form->ComponentList()) {
        // Each object in the row carries its own signature, which the text conversion has to put
        // back for the final comparison to hold.
        w.WriteSignature();
        w.WriteComponent(c);
    }
    // Ends the row of objects; it is separate from the list ends that close each component.
    w.WriteListEnd();
    const QByteArray text = ObjectsBinaryToText(clip);
    EXPECT_TRUE(text.contains("Scale =  1.25000000000000000000E+0000s\n"));
    // 12.34 has no exact binary form, so the last of the 21 digits is already off.
    EXPECT_TRUE(text.contains("Amount =  1.23400000000000000001E+0001c\n"));
    EXPECT_TRUE(text.contains("When =  4.50005000000000000000E+0004d\n"));
    // The first object has no line break before it, so four objects give three matches; an
    // indented child would not match.
    EXPECT_EQ(text.count("\nobject "), 3);  // four objects one after another
    EXPECT_EQ(ObjectsTextToBinary(text), clip);
    // A Double value (tag 21, which the other reader misreads) comes back as Extended.
    QByteArray d = QByteArray("TPF0") + "\x01T\x01X\x01" "D" "\x15" + QByteArray::fromHex("000000000000f83f") + '\0' + '\0';
    // The two zero bytes in d close the property list and the child list; the third ends the row.
    EXPECT_EQ(ObjectsBinaryToText(d + '\0'), "object X: T\n  D =  1.50000000000000000000E+0000\nend\n");
}

TEST(TextForm, ParseErrorsNameLineAndColumn)
{
    // Lines and columns count from 1, and CRLF is one line break. A bad value is reported where it
    // starts (column 7), an open string where its line stops (12), and an odd digit count just
    // past the closing brace (12).
    struct Case { const char* text; const char* message; } cases[] = {
        {"objekt A: T\nend", "'object' expected on line 1, column 1"},
        {"object A: T\n  P = ?\nend", "Invalid property value on line 2, column 7"},
        {"object A: T\r\n  P = 'open\r\nend", "Unterminated string on line 2, column 12"},
        {"object A: T\n  P = 1\n", "Identifier expected on line 3, column 1"},
        {"object A: T\n  S = [a b]\nend", "']' expected on line 2, column 10"},
        {"object A: T\n  B = {0F1}\nend", "Invalid binary data: odd number of digits on line 2, column 12"},
        {"object A: T\n  C = <itm end>\nend", "'item' expected on line 2, column 8"},
        {"object A: T\n  N = 99999999999999999999\nend", "Integer out of range on line 2, column 7"},
    };
    for (const Case& c : cases) {
        try {
            ObjectsTextToBinary(c.text);
            // Reached only when the parser accepts the text, which would otherwise pass unnoticed.
            ADD_FAILURE() << c.text;
        } catch (const EParserError& e) {
            EXPECT_EQ(e.Message(), QString::fromLatin1(c.message)) << c.text;
        }
    }
}

// Inputs that once made a fuzz target fail, replayed through the same code.
TEST(TextForm, FuzzRegressionInputs)
{
    RegisterSampleClasses();
    // One target serves all the reader inputs, so state left by one file is still there for the
    // next.
    TTestForm target(nullptr);
    int replayed = 0;
    for (const char* kind : {"reader", "text", "conversion"}) {
        QDir dir(QStringLiteral(VELMORA_SOURCE_DIR "/fuzz/streaming/regressions/") + kind);
        for (const QString& name : dir.entryList(QDir::Files)) {
            QFile f(dir.filePath(name));
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            QByteArray data = f.readAll();
            SCOPED_TRACE(name.toStdString());
            const auto* bytes = reinterpret_cast<const uint8_t*>(data.constData());
            if (QByteArray(kind) == "reader") FuzzBinaryReader(bytes, size_t(data.size()), &target);
            else if (QByteArray(kind) == "text") FuzzTextParser(bytes, size_t(data.size()));
            // Every input goes through the converter's round trip too.
            FuzzConversionRoundTrip(bytes, size_t(data.size()));
            ++replayed;
        }
    }
    // A missing or empty directory just yields no file names, so without this minimum the test
    // could pass having replayed nothing.
    EXPECT_GE(replayed, 13);
}
