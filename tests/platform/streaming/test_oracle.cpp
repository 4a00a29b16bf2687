// Conformance with an independent implementation: the Free Pascal reference
// converters, built from tests/oracles into this build tree.
#include "StreamTestUtil.h"
#include "platform/streaming/TextForm.h"

#include "support/QtGTest.h"
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace streaming;

namespace {

class Oracle : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        RegisterSampleClasses();
        tools_ = QStringLiteral(VELMORA_BINARY_DIR "/tests/platform/streaming/oracle-tools");
        if (QFile::exists(tools_ + "/tpf0tool")) return;
        QProcess p;
        p.start("sh", {QStringLiteral(VELMORA_ORACLE_DIR "/build.sh"), tools_});
        p.waitForFinished(600000);
        buildLog_ = p.readAllStandardError();
    }

    void SetUp() override
    {
        ASSERT_TRUE(QFile::exists(tools_ + "/tpf0tool")) << "reference tools did not build: " << buildLog_.toStdString();
        ASSERT_TRUE(tmp_.isValid());
    }

    // Runs tpf0tool MODE on `input`; returns the output file, fails the test on errors.
    QByteArray Tool(const QString& mode, const QByteArray& input = {})
    {
        QString in = tmp_.filePath("in"), out = tmp_.filePath("out");
        QFile::remove(out);
        QFile f(in);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(input);
        f.close();
        QProcess p;
        p.start(tools_ + "/tpf0tool", mode == "sample" ? QStringList{mode, out} : QStringList{mode, in, out});
        p.waitForFinished(60000);
        QByteArray err = p.readAllStandardError();
        EXPECT_EQ(p.exitCode(), 0) << mode.toStdString() << ": " << err.toStdString();
        EXPECT_FALSE(err.contains("warning")) << err.toStdString();
        QFile o(out);
        return o.open(QIODevice::ReadOnly) ? o.readAll() : QByteArray();
    }

    static QByteArray Ours(const QByteArray& binary)
    {
        qsizetype pos = 0;
        QByteArray text;
        ObjectBinaryToText(binary, pos, text);
        EXPECT_EQ(pos, binary.size());
        return text;
    }
    static QByteArray OursBin(const QByteArray& text)
    {
        qsizetype pos = 0;
        QByteArray bin;
        ObjectTextToBinary(text, pos, bin);
        return bin;
    }

    static inline QString tools_;
    static inline QByteArray buildLog_;
    QTemporaryDir tmp_;
};

// A stream with the layout corner cases the component writer does not reach.
QByteArray EdgeStream()
{
    QByteArray s;
    ValueWriter w(s);
    w.WriteSignature();
    w.WritePrefix(ffChildPos, 2);
    w.WriteShortStr("TThing");
    w.WriteShortStr("Edge1");
    auto prop = [&](const char* n, const StreamValue& v) { w.WriteShortStr(n); w.WriteValue(v); };
    auto real = [](long double r) { StreamValue v; v.type = ValueType::Extended; v.real = r; return v; };
    auto bytes = [](ValueType t, QByteArray b) { StreamValue v; v.type = t; v.bytes = std::move(b); return v; };
    prop("Text", StreamValue::Text("quote ' tab\t del\x7f end"));
    prop("Empty", bytes(ValueType::String, ""));
    prop("Raw", bytes(ValueType::String, "caf\xC3\xA9"));
    prop("Utf8", bytes(ValueType::UTF8String, "a\xE2\x9C\x93z"));
    prop("Wide", StreamValue::Text(QString::fromUtf8("€ 'x' ✓")));
    for (long double r : {0.0L, -0.1L, 1e300L, 1e-300L, 123456789.125L, 3.14159265358979323846L, 1e4000L, -2.5e-3L})
        prop("Real", real(r));
    prop("Min", StreamValue::Int(INT64_MIN));
    prop("List", StreamValue::ListOf({}));
    prop("Nested", StreamValue::ListOf({StreamValue::Int(1), StreamValue::ListOf({StreamValue::Text("x")}), StreamValue::NilValue()}));
    prop("NoBytes", StreamValue::Binary({}));
    QByteArray many;
    for (int i = 0; i < 70; ++i) many.append(char(i * 7));
    prop("Bytes", StreamValue::Binary(many));
    StreamValue coll;
    coll.type = ValueType::Collection;
    prop("NoItems", coll);
    prop("Flag", StreamValue::Bool(true));
    prop("Ref", StreamValue::Ident("Other.Thing"));
    w.WriteListEnd();
    for (uint8_t flags : {uint8_t(ffInherited), uint8_t(ffInline), uint8_t(0)}) {
        w.WritePrefix(flags, 0);
        w.WriteShortStr("TChild");
        w.WriteShortStr(flags ? "Kid" : "");
        w.WriteListEnd();
        w.WriteListEnd();
    }
    w.WriteListEnd();
    return s;
}

const char* const HandText = R"(object Hand1: THand
  Hex = $FF
  Big = $FFFFFFFF
  Neg = -129
  Huge = 9223372036854775807
  Exp = 1.5E+003
  Plain = 0.1
  Pi = 3.14159265358979323846
  Trail = 12.
  Joined = 'abc' +
    'def'#13#10 +   #9'tab'
  WideAt = 'x'#200'y'
  Low = #13#10
  Set = [a, b,c]
  L = (
    1 'two' (3) [x] nil True false Some.Ident)
  B = {00FF 7f
    80}
  C = <
    item
      X = 1
      D = <item end>
    end
    item end>
  inline I1: TX [3]
    Q = 1
  end
  inherited I2: TX end
  object TUnnamed end
end
)";

QByteArray DelphiLayout(const QByteArray& fpcText);

} // namespace

// (a) What our writer produces, the reference converter prints as we do,
// except byte strings with bytes from 128 up: the reference prints each such
// byte as #n, which its own parser and ours read back as a character code (so
// the string comes back wide); we keep the bytes inside the quotes, which both
// parsers read back as the same bytes.
TEST_F(Oracle, OurTextEqualsReferenceText)
{
    OwnedComponent form(MakeRichForm());
    for (const QByteArray& bin : {WriteRoot(form.get(), true), EdgeStream(), Tool("sample")}) {
        QByteArray theirs = Tool("bin2txt", bin);
        theirs.replace("  Raw = 'caf'#195#169\n", "  Raw = 'caf\xC3\xA9'\n");
        EXPECT_EQ(Ours(bin).toStdString(), theirs.toStdString());
        // Both parsers read our text back to the stream converted.
        const QByteArray ours = Ours(bin);
        if (bin == EdgeStream()) EXPECT_EQ(Tool("txt2bin", ours).toHex().toStdString(), OursBin(ours).toHex().toStdString());
    }
    const QByteArray raw = EdgeStream();
    EXPECT_TRUE(OursBin(Ours(raw)).contains(QByteArray("\x03Raw\x06\x05" "caf\xC3\xA9", 11)));
}

// (b) The reference writer's component tree, read into mirror classes.
TEST_F(Oracle, SampleReadsIntoOurComponentsAndWritesBack)
{
    const QByteArray sample = Tool("sample");
    TReader reader(sample);
    OwnedComponent root(reader.ReadRootComponent());
    auto* r = As<TSampleRoot>(root.get());
    ASSERT_TRUE(r);
    EXPECT_EQ(r->Name(), "SampleForm");
    EXPECT_EQ(r->Tag(), 7);
    EXPECT_EQ(r->caption, "Sample");
    EXPECT_EQ(r->version, 3);
    auto* g1 = FindComponentAs<TGadget>(r, "Gadget1");
    auto* g2 = FindComponentAs<TGadget>(r, "Gadget2");
    auto* grid = FindComponentAs<TGadgetGrid>(r, "Grid1");
    ASSERT_TRUE(g1 && g2 && grid);
    EXPECT_EQ(g1->count, 100);
    EXPECT_EQ(g1->big, 5000000000LL);
    EXPECT_EQ(g1->caption, "Say \"hi\" & it's\r\ndone");
    EXPECT_EQ(g1->title, QString::fromUtf8("Ação ✓"));
    EXPECT_TRUE(g1->enabled);
    EXPECT_FALSE(g1->visible);
    EXPECT_EQ(g1->shade, shDark);
    EXPECT_EQ(g1->edges, (TEdges{edLeft, edBottom}));
    EXPECT_EQ(g1->ratio, 1.5);
    EXPECT_EQ(g1->price, 12.34);
    EXPECT_EQ(g1->lines.ToStringList(), QStringList({"first line", "it's \"quoted\"", ""}));
    EXPECT_EQ(g1->line.color, 0xFF8000);
    EXPECT_EQ(g1->line.width, 3);
    EXPECT_TRUE(g1->line.dashed);
    EXPECT_EQ(g1->buddy, g2);
    EXPECT_EQ(g1->onClick.Name(), "GadgetClick");
    ASSERT_EQ(g1->data.size(), 40);
    EXPECT_EQ(g1->data[39], char(39));
    EXPECT_EQ(g2->count, 100000);
    EXPECT_EQ(g2->big, -129);
    EXPECT_EQ(g2->caption.size(), 300);
    EXPECT_EQ(g2->title, QString::fromUtf8("Ω€"));
    EXPECT_EQ(g2->ratio, -0.1);
    EXPECT_EQ(grid->rows, 2);
    ASSERT_EQ(grid->columns.Count(), 2);
    EXPECT_EQ(grid->columns.ItemAs<TGadgetColumn>(0)->shade, shLight);
    EXPECT_EQ(grid->columns.ItemAs<TGadgetColumn>(1)->caption, "Name");
    auto* cell = FindComponentAs<TGadget>(grid, "Cell1");
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->count, -1);
    EXPECT_EQ(cell->title, QString::fromUtf8("é"));

    // Written back: the same text, except that Free Pascal also writes a zero
    // Currency, which we leave out like any zero float.
    QByteArray expected = Tool("bin2txt", sample);
    expected.replace("      Price =  0.00000000000000000000E+0000\n", "");
    expected.replace("    Price =  0.00000000000000000000E+0000\n", "");
    EXPECT_EQ(Tool("bin2txt", WriteRoot(r, true)).toStdString(), expected.toStdString());
}

// (c) Text to binary gives the reference converter's bytes.
TEST_F(Oracle, OurBinaryEqualsReferenceBinary)
{
    OwnedComponent form(MakeRichForm());
    const QByteArray texts[] = {Tool("bin2txt", Tool("sample")), HandText, Ours(WriteRoot(form.get(), true)),
                                Ours(EdgeStream())};
    for (const QByteArray& text : texts) EXPECT_EQ(OursBin(text), Tool("txt2bin", text)) << text.toStdString();
}

// (d) The other common layout: CRLF, split strings, closing brackets on the last line.
TEST_F(Oracle, DelphiLayoutReadsToTheSameStream)
{
    const QByteArray sampleText = Tool("bin2txt", Tool("sample"));
    const QByteArray delphi = DelphiLayout(sampleText);
    ASSERT_TRUE(delphi.contains("' +\r\n")) << delphi.toStdString();
    ASSERT_FALSE(delphi.contains("\r\n    )"));
    const QByteArray expected = Tool("txt2bin", sampleText);
    EXPECT_EQ(OursBin(delphi), expected);
    EXPECT_EQ(Tool("txt2bin", delphi), expected);
}

namespace {

// Rewrites the reference layout the way the other writer lays text out.
QByteArray DelphiLayout(const QByteArray& fpcText)
{
    QList<QByteArray> lines = fpcText.split('\n');
    QList<QByteArray> out;
    for (const QByteArray& line : lines) {
        QByteArray t = line.trimmed();
        if ((t == ")" || t == "}") && !out.isEmpty()) {
            out.last() += t;  // right after the last item or hex line
            continue;
        }
        qsizetype q = line.indexOf(" = '");
        if (q > 0 && line.size() - q > 70 && !line.contains('#')) {
            QByteArray indent(line.size() - line.trimmed().size(), ' ');
            QByteArray body = line.mid(q + 4, line.size() - q - 5);
            QByteArray head = line.left(q + 3);
            out << head;
            for (qsizetype i = 0; i < body.size(); i += 64)
                out << indent + "  '" + body.mid(i, 64) + (i + 64 < body.size() ? "' +" : "'");
            continue;
        }
        out << line;
    }
    return out.join("\r\n");
}

} // namespace
