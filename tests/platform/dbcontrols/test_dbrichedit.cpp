// Rich text in memo fields: RTF read into a document and written back, and
// the rich edit control over a SQLite text column worked by real keys.
#include "DbControlsTestUtil.h"

#include "platform/dbcontrols/Rtf.h"

#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>

namespace {

// A document as runs of text with their formatting: "[b,i,u,10pt,#ff0000]text".
QString Runs(const QTextDocument& doc)
{
    // Blocks are joined by "|" and each fragment gets its own brackets, so two documents compare
    // equal only if text, marks and paragraph breaks agree.
    QString out;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        if (b != doc.begin()) out += u'|';
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat f = it.fragment().charFormat();
            QStringList marks;
            if (f.fontWeight() >= QFont::DemiBold) marks << QStringLiteral("b");
            if (f.fontItalic()) marks << QStringLiteral("i");
            if (f.fontUnderline()) marks << QStringLiteral("u");
            // Size and colour are listed only when the format sets them itself. Text in the
            // default font therefore gives "[]" and the result does not depend on the machine's
            // font.
            if (f.hasProperty(QTextFormat::FontPointSize)) marks << QString::number(f.fontPointSize()) + QStringLiteral("pt");
            if (f.hasProperty(QTextFormat::ForegroundBrush)) marks << f.foreground().color().name();
            out += u'[' + marks.join(u',') + u']' + it.fragment().text();
        }
    }
    return out;
}

struct ReadCase {
    const char* name;
    const char* rtf;
    const char* runs;  // nullptr: refused
};

// Each ReadCase runs as a test of its own, named after its name field, so names must be unique and
// made of letters, digits or underscores.
class RtfRead : public ::testing::TestWithParam<ReadCase> {};

TEST_P(RtfRead, GivesTheFormattedTextOrRefuses)
{
    QTextDocument doc;
    // The old text lets a refusal prove that nothing was changed, and a success prove that it was
    // replaced.
    doc.setPlainText(QStringLiteral("antes"));
    const ReadCase& c = GetParam();
    const bool ok = rtf::Read(QString::fromUtf8(c.rtf), &doc);
    if (!c.runs) {
        EXPECT_FALSE(ok);
        EXPECT_EQ(doc.toPlainText(), "antes") << "a refused text leaves the document alone";
        return;
    }
    ASSERT_TRUE(ok);
    EXPECT_EQ(Runs(doc).toStdString(), c.runs);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RtfRead,
    ::testing::Values(
        ReadCase{"Typical",
                 R"({\rtf1\ansi\ansicpg1252\deff0{\fonttbl{\f0\fswiss Arial;}}{\colortbl ;\red255\green0\blue0;})"
                 "\r\n"
                 R"(\viewkind4\uc1\pard\f0\fs20 Ol\'e1 {\b negrito} \i it\'e1lico\i0  \cf1 vermelho\cf0\par)"
                 "\r\n"
                 R"(S\u227?o \ul Paulo\ulnone  \u8364?\par })",
                 "[10pt]Olá [b,10pt]negrito[10pt] [i,10pt]itálico[10pt] [10pt,#ff0000]vermelho|[10pt]São "
                 "[u,10pt]Paulo[10pt] €"},
        ReadCase{"EscapesAndSkippedGroups",
                 R"({\rtf1{\*\generator Gerador;}{\info{\title T\'edtulo}}a\{b\}c\\d\tab e\line f\uc2\u937\'3f\'3fg})",
                 "[]a{b}c\\d\te\u2028fΩg"},
        ReadCase{"PlainResetsFormatting", R"({\rtf1 \b\i x\plain y})", "[b,i]x[]y"},
        ReadCase{"Unclosed", R"({\rtf1 {\b aberto)", nullptr},
        ReadCase{"ClosedTooOften", R"({\rtf1 a}})", nullptr},
        ReadCase{"CutEscape", R"({\rtf1 a\'e)", nullptr},
        ReadCase{"NotRtf", "texto simples", nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RtfRead, ParagraphsKeepTheirAlignment)
{
    QTextDocument doc;
    // \pard resets the alignment, which is why the second paragraph is left-aligned after a
    // centred one. The last paragraph has no \par and still counts, making four.
    ASSERT_TRUE(rtf::Read(QStringLiteral(R"({\rtf1\pard\qc centro\par\pard esquerda\par\qr direita\par\qj justo})"), &doc));
    ASSERT_EQ(doc.blockCount(), 4);
    const Qt::Alignment expected[] = {Qt::AlignHCenter, Qt::AlignLeft, Qt::AlignRight, Qt::AlignJustify};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(doc.findBlockByNumber(i).blockFormat().alignment() & Qt::AlignHorizontal_Mask, expected[i])
            << doc.findBlockByNumber(i).text().toStdString();
    QTextDocument back;
    ASSERT_TRUE(rtf::Read(rtf::Write(&doc), &back));
    ASSERT_EQ(back.blockCount(), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(back.findBlockByNumber(i).blockFormat().alignment() & Qt::AlignHorizontal_Mask, expected[i]);
    // The source text sets no character formatting, only paragraph alignment, and that must count.
    EXPECT_TRUE(rtf::HasFormatting(&back));
}

TEST(RtfWrite, RoundTripsFormattingAndAccents)
{
    QTextDocument doc;
    QTextCursor c(&doc);
    QTextCharFormat bold, italicRed, big;
    bold.setFontWeight(QFont::Bold);
    italicRed.setFontItalic(true);
    italicRed.setForeground(QColor(200, 10, 20));
    big.setFontPointSize(14);
    big.setFontUnderline(true);
    // Each piece is inserted with an explicit format, because text inserted without one would take
    // on the format before the cursor. Braces and the backslash are RTF syntax, so the bold piece
    // also tests their escaping.
    c.insertText(QStringLiteral("Ação "), QTextCharFormat());
    c.insertText(QStringLiteral("negrito {chave} \\barra"), bold);
    c.insertText(QStringLiteral(" itálico €"), italicRed);
    c.insertBlock();
    c.insertText(QStringLiteral("Ωmega\u2028grande"), big);
    c.insertText(QStringLiteral(" fim\tdepois"), QTextCharFormat());

    const QString written = rtf::Write(&doc);
    for (const QChar ch : written) ASSERT_LT(ch.unicode(), 128) << "RTF is written in ASCII";
    // ç and ã are bytes e7 and e3 in Windows-1252. The euro sign is 80 there, although its Unicode
    // number is 20AC; Ω has no byte there and is written as its number, 937, with "?" as fallback.
    EXPECT_TRUE(written.contains(QStringLiteral("A\\'e7\\'e3o"))) << "Windows-1252 escapes";
    EXPECT_TRUE(written.contains(QStringLiteral("\\'80"))) << "the euro sign is in Windows-1252";
    EXPECT_TRUE(written.contains(QStringLiteral("\\u937?"))) << "others as \\u";
    QTextDocument back;
    ASSERT_TRUE(rtf::Read(written, &back)) << written.toStdString();
    EXPECT_EQ(Runs(back), Runs(doc));
    EXPECT_TRUE(rtf::HasFormatting(&back));
    QTextDocument plain;
    plain.setPlainText(QStringLiteral("só texto"));
    // An accent needs an escape in RTF but is not formatting.
    EXPECT_FALSE(rtf::HasFormatting(&plain));
}

// ----- the control ---------------------------------------------------------------------------

struct RichWindow : DbWindow {
    // The base set-up comes first, since it supplies the form, the query and the database. The
    // three records are RTF, plain text and RTF with unclosed groups; sorting by id lets Next and
    // Last reach the second and third.
    void SetUp() override
    {
        DbWindow::SetUp();
        Exec("CREATE TABLE notas (id INTEGER PRIMARY KEY, texto TEXT)");
        // The doubled quote is SQL's escape for one quote, so the stored text holds \'e1.
        Exec(R"(INSERT INTO notas VALUES (1, '{\rtf1\ansi\ansicpg1252{\fonttbl{\f0 Arial;}}\pard Ol\''e1 {\b mundo}\par }'))");
        Exec("INSERT INTO notas VALUES (2, 'linha simples')");
        Exec(R"(INSERT INTO notas VALUES (3, '{\rtf1 {\b quebrado'))");
        query->SQL()->SetText(QStringLiteral("SELECT id, texto FROM notas ORDER BY id"));
        rich = Make<TDBRichEdit>("TEXTO", 10, 10);
        rich->SetHeight(80);
        other = Make<TEdit>(nullptr, 10, 120);
        ShowForm();
        query->Open();
    }
    QTextEdit* Edit() { return static_cast<QTextEdit*>(rich->Widget()); }
    // The keys are pressed with nothing selected, so they set the format of the text typed next.
    // The final click moves the focus to the other edit, so the control has been left before the
    // caller posts.
    void TypeAtEnd(const QString& text, std::initializer_list<Qt::Key> ctrlKeys = {})
    {
        realinput::Click(Edit()->viewport(), QPoint(20, 10));
        realinput::KeyTo(Edit(), Qt::Key_End, Qt::ControlModifier);
        for (Qt::Key k : ctrlKeys) realinput::KeyTo(Edit(), k, Qt::ControlModifier);
        realinput::TypeTo(Edit(), text);
        realinput::Click(other->Widget(), QPoint(5, 5));
    }
    // Reads the table itself, so it shows an edit only after the post.
    QString Stored(int id) { return ReadBack(QStringLiteral("SELECT texto FROM notas WHERE id = %1").arg(id)).toString(); }
    TDBRichEdit* rich = nullptr;
    TEdit* other = nullptr;
};

TEST_F(RichWindow, RtfIsShownFormattedAndEditsGoBackAsRtf)
{
    ASSERT_TRUE(rich->ShowingRich());
    EXPECT_EQ(Runs(*Edit()->document()), "[]Olá [b]mundo");

    TypeAtEnd(QStringLiteral(" é"), {Qt::Key_B, Qt::Key_I});  // bold off, italic on
    EXPECT_EQ(query->State(), dsEdit);
    query->Post();
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
    const QString stored = Stored(1);
    ASSERT_TRUE(rtf::LooksLikeRtf(stored)) << stored.toStdString();
    EXPECT_TRUE(stored.contains(QStringLiteral("Ol\\'e1"))) << stored.toStdString();
    QTextDocument back;
    ASSERT_TRUE(rtf::Read(stored, &back));
    // The typed text starts with a space, which belongs to the italic run and not to the bold one.
    EXPECT_EQ(Runs(back), "[]Olá [b]mundo[i] é");
    EXPECT_EQ(Runs(*Edit()->document()), "[]Olá [b]mundo[i] é") << "shown again as read from the field";
}

TEST_F(RichWindow, PlainTextStaysPlainUnlessFormatted)
{
    query->Next();
    EXPECT_FALSE(rich->ShowingRich());
    EXPECT_EQ(Edit()->toPlainText(), "linha simples");
    TypeAtEnd(QStringLiteral(" mais"));
    query->Post();
    EXPECT_EQ(Stored(2), "linha simples mais");

    // A single underlined character is enough to turn the whole field from plain text into RTF at
    // this post.
    TypeAtEnd(QStringLiteral("!"), {Qt::Key_U});
    query->Post();
    QTextDocument back;
    ASSERT_TRUE(rtf::Read(Stored(2), &back)) << "formatting made it rich text";
    EXPECT_EQ(Runs(back), "[]linha simples mais[u]!");

    rich->SetPlainText(true);
    // The stored RTF breaks lines with CR LF while the edit reports LF alone, so the endings are
    // made equal before comparing.
    EXPECT_EQ(Edit()->toPlainText(), Stored(2).replace(QStringLiteral("\r\n"), QStringLiteral("\n")))
        << "PlainText shows the RTF itself";
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
}

TEST_F(RichWindow, DamagedRtfIsShownAsText)
{
    query->Last();
    EXPECT_FALSE(rich->ShowingRich());
    EXPECT_EQ(Edit()->toPlainText(), R"({\rtf1 {\b quebrado)");
    // One brace closes the bold group and one the document. They are typed while the field is
    // shown as plain text, so they are stored as they are, not escaped as \}.
    TypeAtEnd(QStringLiteral("}}"));
    query->Post();
    EXPECT_EQ(Stored(3), R"({\rtf1 {\b quebrado}})") << "kept as the text it was";
    // The record has not changed: posting alone makes the control read the field again and switch
    // to the formatted view.
    EXPECT_TRUE(rich->ShowingRich()) << "now it reads";
    EXPECT_EQ(Runs(*Edit()->document()), "[b]quebrado");
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
}

} // namespace
