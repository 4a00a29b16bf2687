// Save filters over prepared pages, each file checked with a reader of its
// own: poppler's pdfinfo/pdffonts/pdftotext, the .xlsx's XML, iconv for the
// printer's code page, the structure of HTML and RTF, and LibreOffice reading
// the HTML and RTF back as text.
#include "ReportTestUtil.h"
#include "platform/report/filters/SaveFilters.h"
#include "support/QtGTest.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QUrl>
#include <QXmlStreamReader>
#include <gtest/gtest.h>

using namespace reporttest;

namespace {

// Feeds input to an outside program and returns its output decoded as UTF-8. A timeout or a
// nonzero exit code is recorded as a failure, but the caller still gets whatever was printed.
QString RunTool(const QString& program, const QStringList& args, const QByteArray& input = {})
{
    QProcess p;
    p.start(program, args);
    if (!input.isEmpty()) p.write(input);
    // Closing the channel signals the end of input; a program reading standard input would
    // otherwise wait until the timeout.
    p.closeWriteChannel();
    EXPECT_TRUE(p.waitForFinished(30000)) << program.toStdString();
    EXPECT_EQ(p.exitCode(), 0) << program.toStdString() << ": " << p.readAllStandardError().toStdString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Returns the output undecoded, as needed for XML and code page bytes. It checks neither the exit
// code nor the timeout, so callers have to test the result themselves.
QByteArray RunBytes(const QString& program, const QStringList& args, const QByteArray& input)
{
    QProcess p;
    p.start(program, args);
    p.write(input);
    p.closeWriteChannel();
    p.waitForFinished(30000);
    return p.readAllStandardOutput();
}

// LibreOffice converting a document headless, with a profile of its own;
// the path of what it wrote. soffice comes with the install script; without
// it the test fails rather than passing unchecked.
QString OfficeConvert(const QString& document, const QString& format, const QString& ext, const QString& workDir)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    const QString profile = QUrl::fromLocalFile(workDir + QStringLiteral("/lo-profile")).toString();
    p.start(QStringLiteral("soffice"), {QStringLiteral("-env:UserInstallation=") + profile, QStringLiteral("--headless"),
                                        QStringLiteral("--convert-to"), format, QStringLiteral("--outdir"),
                                        workDir + QStringLiteral("/office"), document});
    if (!p.waitForStarted(30000)) {
        ADD_FAILURE() << "soffice does not start (scripts/install-deps.sh installs LibreOffice Writer): "
                      << p.errorString().toStdString();
        return {};
    }
    EXPECT_TRUE(p.waitForFinished(180000)) << "soffice did not finish";
    EXPECT_EQ(p.exitCode(), 0) << p.readAll().toStdString();
    const QString made = workDir + QStringLiteral("/office/") + QFileInfo(document).completeBaseName() + ext;
    EXPECT_TRUE(QFile::exists(made)) << "soffice wrote nothing for " << document.toStdString() << ": " << p.readAll().toStdString();
    return made;
}

QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    // A failed open is recorded but does not stop the test; the caller then receives an empty
    // array.
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    return f.readAll();
}

// Prepares the same four pages before each test. Members are initialised in declaration order, so
// db must stay above q, which is created from it. The temporary directory and its files go away
// with the fixture.
struct ReportFilters : ::testing::Test {
    QTemporaryDir out;
    Db db{100};
    std::unique_ptr<TZReadOnlyQuery> q = db.Query("qryItens", "SELECT ID, NOME, VALOR, DATA FROM ITENS ORDER BY ID");
    std::unique_ptr<PageStorage> pages;

    // Landscape A4; detail: ID, NOME, VALOR (number) and DATA (date); "€" in the header.
    void SetUp() override
    {
        // The definition is local and gone when SetUp returns, so the filters work from the
        // prepared pages alone.
        ReportDef def;
        Simple(def, q.get());
        // The paper size must be set before Prepare, which decides how many lines fit on a page.
        def.pageWidthMm = 297;
        def.pageHeightMm = 210;
        def.title = "Itens € ação";
        Band& detail = *def.children[1].band;
        auto* valor = Add<FieldItem>(detail, "TextoValor", {380, 0, 100, 16});
        valor->dataSet = q.get();
        valor->fieldName = "VALOR";
        auto* data = Add<FieldItem>(detail, "TextoData", {500, 0, 100, 16});
        data->dataSet = q.get();
        data->fieldName = "DATA";
        pages = Prepare(def);
        ASSERT_TRUE(pages);
    }
    QString Path(const char* name) { return out.filePath(QString::fromLatin1(name)); }
};

} // namespace

TEST_F(ReportFilters, EachFilterRegistersWhileItLives)
{
    // Compared with a starting count rather than zero, so filters registered elsewhere do not
    // disturb the test.
    const size_t before = SaveFilters().size();
    {
        PdfFilter pdf;
        RtfFilter rtf;
        EXPECT_EQ(SaveFilters().size(), before + 2);
        // The extension is looked up without regard to case, and the result is the live object
        // itself, not a copy.
        EXPECT_EQ(FindSaveFilter(".PDF"), &pdf);
        EXPECT_EQ(FindSaveFilter(".rtf")->displayName, "Formato RichText p/Word ou OpenOffice");
    }
    // Leaving the block destroys both filters, and that must also remove them from the registry,
    // or it would keep dangling pointers.
    EXPECT_EQ(SaveFilters().size(), before);
    EXPECT_EQ(FindSaveFilter(".pdf"), nullptr);
}

TEST_F(ReportFilters, PdfHasSearchableTextEmbeddedFontsAndThePaperSize)
{
    ASSERT_EQ(pages->PageCount(), 4);  // 32 lines a landscape page
    PdfFilter pdf;
    pdf.Save(*pages, Path("itens.pdf"));
    const QString info = RunTool("pdfinfo", {Path("itens.pdf")});
    EXPECT_TRUE(info.contains(QRegularExpression("Pages:\\s+4\\n"))) << info.toStdString();
    // 297 by 210 mm is about 841.9 by 595.3 points, so the pattern accepts a width that is either
    // rounded or cut off.
    EXPECT_TRUE(info.contains(QRegularExpression("Page size:\\s+84[12](\\.\\d+)? x 595(\\.\\d+)? pts"))) << info.toStdString();
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Title:\\s+Itens € ação\\n")))) << info.toStdString();
    // Every font embedded, with a Unicode map.
    const QStringList fonts = RunTool("pdffonts", {Path("itens.pdf")}).split('\n', Qt::SkipEmptyParts).mid(2);
    ASSERT_FALSE(fonts.isEmpty());
    for (const QString& line : fonts) {
        const QStringList cols = line.split(' ', Qt::SkipEmptyParts);
        ASSERT_GE(cols.size(), 5);
        // Columns are counted from the end because a font type may contain spaces. The last two
        // are the object number and generation, preceded by the Unicode, subset and embedded
        // flags.
        EXPECT_EQ(cols[cols.size() - 5], "yes") << "not embedded: " << line.toStdString();
        EXPECT_EQ(cols[cols.size() - 3], "yes") << "no Unicode map: " << line.toStdString();
    }
    const QString text = RunTool("pdftotext", {"-layout", Path("itens.pdf"), "-"});
    EXPECT_TRUE(text.contains(QStringLiteral("Item ação 37"))) << text.left(2000).toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Itens € ação")));
    EXPECT_TRUE(text.contains(QStringLiteral("Página 4/4")));
    // pdftotext ends each page with a form feed, which is also why section 1 below is the second
    // page.
    EXPECT_EQ(text.count('\f'), 4);
    // Page 2 holds lines 33 to 64 only.
    const QString second = text.section('\f', 1, 1);
    EXPECT_TRUE(second.contains(QRegularExpression("\\b33\\s+Item ação 33\\b")));
    EXPECT_FALSE(second.contains(QRegularExpression("\\b32\\s+Item ação 32\\b")));
    // A page range writes just those pages.
    pdf.Save(*pages, Path("meio.pdf"), 1, 1);
    EXPECT_TRUE(RunTool("pdfinfo", {Path("meio.pdf")}).contains(QRegularExpression("Pages:\\s+1\\n")));
}

TEST_F(ReportFilters, SpreadsheetHasARowPerLineWithTypedNumbersAndDates)
{
    XlsxFilter xlsx;
    xlsx.Save(*pages, Path("itens.xlsx"));
    const QByteArray sheet = RunBytes("unzip", {"-p", Path("itens.xlsx"), "xl/worksheets/sheet1.xml"}, {});
    // The workbook may store its texts inline and have no such part. RunBytes then returns nothing
    // without failing the test, and shared stays empty.
    const QByteArray strings = RunBytes("unzip", {"-p", Path("itens.xlsx"), "xl/sharedStrings.xml"}, {});
    ASSERT_FALSE(sheet.isEmpty());
    QStringList shared;
    for (QXmlStreamReader r(strings); !r.atEnd();)
        if (r.readNext() == QXmlStreamReader::StartElement && r.name() == QLatin1String("t")) shared << r.readElementText();
    // Rows: cell values by row, typed as the file says.
    struct Cell { QString ref, type, style, value; };
    std::vector<std::vector<Cell>> rows;
    QXmlStreamReader r(sheet);
    while (!r.atEnd()) {
        r.readNext();
        if (!r.isStartElement()) continue;
        if (r.name() == QLatin1String("row")) rows.emplace_back();
        if (r.name() == QLatin1String("c")) {
            Cell c{r.attributes().value("r").toString(), r.attributes().value("t").toString(),
                   r.attributes().value("s").toString(), {}};
            // Reads on to the end tag of this cell, so a value can never be taken from its
            // neighbour; the atEnd test stops the loop on broken XML.
            while (!(r.isEndElement() && r.name() == QLatin1String("c")) && !r.atEnd()) {
                r.readNext();
                if (r.isStartElement() && (r.name() == QLatin1String("v") || r.name() == QLatin1String("t")))
                    c.value = r.readElementText();
            }
            rows.back().push_back(c);
        }
    }
    ASSERT_FALSE(r.hasError()) << r.errorString().toStdString();
    // 100 detail lines and, on each of 4 pages, a header and a footer line.
    ASSERT_EQ(rows.size(), 108u);
    // Row 0 is the page header, so the first record is in row 1.
    const std::vector<Cell>& line = rows[1];  // the first detail line
    ASSERT_EQ(line.size(), 4u);
    EXPECT_EQ(line[0].type, "");  // a number cell
    EXPECT_EQ(line[0].value, "1");
    // Texts, inline or shared.
    EXPECT_EQ(line[1].type == "s" ? shared.value(line[1].value.toInt()) : line[1].value, QStringLiteral("Item ação 1"));
    EXPECT_EQ(line[2].value, "1.5");
    EXPECT_FALSE(line[3].style.isEmpty());  // a date, formatted
    // Dates are stored as day serials, where 45292 is 2024-01-01.
    EXPECT_EQ(line[3].value.toInt(), 45293);  // 2024-01-02
    // The same control stays in one column on every page.
    EXPECT_TRUE(rows[104].front().ref.startsWith('A'));
}

TEST_F(ReportFilters, HtmlAndRtfPlaceEveryPageAndText)
{
    HtmlFilter html;
    html.Save(*pages, Path("itens.htm"));
    const QString h = QString::fromUtf8(ReadAll(Path("itens.htm")));
    EXPECT_EQ(h.count(QStringLiteral("class=\"page\"")), 4);
    EXPECT_EQ(h.count(QStringLiteral("<div")), h.count(QStringLiteral("</div>")));
    EXPECT_TRUE(h.contains(QStringLiteral(">Item ação 100</div>")));
    EXPECT_TRUE(h.contains(QStringLiteral("<title>Itens € ação</title>")));
    EXPECT_TRUE(h.contains(QRegularExpression("style=\"left:\\d+\\.\\dpx;top:\\d+\\.\\dpx;")));

    RtfFilter rtf;
    rtf.Save(*pages, Path("itens.rtf"));
    const QByteArray t = ReadAll(Path("itens.rtf"));
    int depth = 0, lowest = 0;
    for (int i = 0; i < t.size(); ++i) {
        // Skips the character after a backslash, so the escaped braces \{ and \} do not count as
        // groups.
        if (t[i] == '\\') { ++i; continue; }
        if (t[i] == '{') ++depth;
        if (t[i] == '}') lowest = std::min(lowest, --depth);
    }
    EXPECT_EQ(depth, 0);
    // A negative value would mean a group closed before it was opened, which a final depth of 0
    // alone would not reveal.
    EXPECT_EQ(lowest, 0);
    EXPECT_TRUE(t.startsWith("{\\rtf1"));
    // Breaks stand between pages, so four pages have three. The count matches a prefix, and any
    // control word that starts with \page would raise it.
    EXPECT_EQ(t.count("\\page"), 3);
    // Non-ASCII letters are written as decimal Unicode values, 231 for ç and 227 for ã, each
    // followed by a ? for readers that cannot show them.
    EXPECT_TRUE(t.contains("Item a\\u231?\\u227?o 100\\par}"));
    EXPECT_TRUE(t.contains("\\landscape"));
    EXPECT_TRUE(t.contains("\\posx"));
}

// An independent reader: LibreOffice Writer opens both files and its text has
// the accents, the euro sign and the lines in the report's order.
TEST_F(ReportFilters, LibreOfficeReadsTheRtfAndHtmlTextsInOrder)
{
    HtmlFilter html;
    html.Save(*pages, Path("itens.htm"));
    RtfFilter rtf;
    rtf.Save(*pages, Path("itens.rtf"));
    // Each page: the title, its detail lines, its page number.
    QStringList expected;
    for (int page = 1; page <= 4; ++page) {
        expected << QStringLiteral("Itens € ação");
        for (int id = 32 * (page - 1) + 1; id <= std::min(100, 32 * page); ++id) expected << QStringLiteral("Item ação %1").arg(id);
        expected << QStringLiteral("Página %1/4").arg(page);
    }
    const QRegularExpression wanted(QStringLiteral("Itens € ação|Item ação \\d+|Página \\d+/\\d+"));
    auto inOrder = [&](const QString& text) {
        QStringList found;
        for (auto it = wanted.globalMatch(text); it.hasNext();) found << it.next().captured();
        return found;
    };
    // Writer's plain-text export leaves out what sits in frames, so the RTF
    // (a frame per text) goes to PDF: laid out by Writer, read by poppler,
    // which also counts the pages Writer made.
    const QString rtfPdf = OfficeConvert(Path("itens.rtf"), QStringLiteral("pdf:writer_pdf_Export"), QStringLiteral(".pdf"), out.path());
    EXPECT_TRUE(RunTool("pdfinfo", {rtfPdf}).contains(QRegularExpression("Pages:\\s+4\\n")));
    const QString rtfText = RunTool("pdftotext", {"-layout", rtfPdf, "-"});
    EXPECT_EQ(inOrder(rtfText), expected) << rtfText.left(3000).toStdString();
    const QString htmlTxt = OfficeConvert(Path("itens.htm"), QStringLiteral("txt:Text (encoded):UTF8"), QStringLiteral(".txt"), out.path());
    const QString htmlText = QString::fromUtf8(ReadAll(htmlTxt));
    EXPECT_EQ(inOrder(htmlText), expected) << htmlText.left(3000).toStdString();
}

TEST_F(ReportFilters, DotMatrixTextUsesTheGridTheFormFeedAndThePrinterCodePage)
{
    DraftFilter draft;
    draft.Save(*pages, Path("itens.txt"));
    const QByteArray bytes = ReadAll(Path("itens.txt"));
    // Unlike the RTF breaks, there is one form feed for each page, the last included.
    EXPECT_EQ(bytes.count('\f'), 4);
    // Accents in the printer's code page, as iconv writes them.
    const QByteArray expected = RunBytes("iconv", {"-f", "UTF-8", "-t", "CP850"}, QStringLiteral("Item ação 37").toUtf8());
    // Must come before the search: if iconv failed, expected would be empty, and an empty array is
    // contained in any other.
    ASSERT_EQ(expected, QByteArray("Item a\x87\xc6o 37"));
    EXPECT_TRUE(bytes.contains(expected));
    const QStringList lines = QString(draft.PageText(pages->PageAt(0))).split("\r\n");
    // Landscape A4 in 80 columns of 14 px: the name, 108 px from the edge, starts at column 8.
    const int at = int(lines.indexOf(QRegularExpression("^\\s*1 .*")));
    ASSERT_GE(at, 0);
    // 108 / 14 is about 7.7, so the position is rounded to the nearest column, not cut down to 7.
    EXPECT_EQ(lines[at].indexOf(QStringLiteral("Item ação 1")), 8) << lines[at].toStdString();
    for (const QString& l : lines) EXPECT_LE(l.size(), 80);
}

TEST_F(ReportFilters, AFailedWriteNamesTheFilterAndLeavesNoFile)
{
    const QString missing = Path("nao/existe/itens.pdf");
    for (SaveFilter* f : std::initializer_list<SaveFilter*>{new PdfFilter, new XlsxFilter, new HtmlFilter}) {
        f->name = "RLFiltro1";
        try {
            // The folder does not exist, and Save must report that instead of creating it, as the
            // check on "nao" after the loop confirms.
            f->Save(*pages, missing);
            ADD_FAILURE() << f->displayName.toStdString() << " wrote";
        } catch (const EReportError& e) {
            EXPECT_TRUE(e.Message().startsWith("RLFiltro1: cannot write")) << e.Message().toStdString();
            EXPECT_TRUE(e.Message().contains(missing)) << e.Message().toStdString();
        }
        // Filters stay registered while they live, so one left undeleted would remain in the
        // registry for later tests.
        delete f;
    }
    EXPECT_FALSE(QDir(Path("nao")).exists());
    // A failure half-way keeps the old file and leaves no temporary beside it.
    QFile old(Path("antigo.txt"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("anterior");
    old.close();
    DraftFilter draft;
    // No codec has this name, so the save fails on the encoding rather than on the path, which is
    // writable.
    draft.encoding = "NENHUMA-PAGINA-DE-CODIGO";
    EXPECT_THROW(draft.Save(*pages, Path("antigo.txt")), EReportError);
    EXPECT_EQ(ReadAll(Path("antigo.txt")), "anterior");
    // Hidden files are listed too, so a leftover temporary with a leading dot would be noticed.
    // The one entry allowed is antigo.txt.
    EXPECT_EQ(QDir(out.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
}
