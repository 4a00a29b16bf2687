// Printing a report without the preview: a script's RLReport1.Print prepares
// the report and prints it through the print dialog (page range, copies) into
// a PDF file read back with poppler; without a printer, the message names the
// report and nothing is printed.
#include "platform/script/AnsiText.h"
#include "ReportTestUtil.h"
#include "platform/controls/Forms.h"
#include "platform/controls/Registration.h"
#include "platform/report/ReportControls.h"
#include "platform/report/preview/Preview.h"
#include "platform/script/Library.h"
#include "platform/script/Scripter.h"
#include "support/QtGTest.h"

#include <QFile>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace reporttest;

namespace {

// Prints one report of 120 rows through Pascal scripts and checks both what the script writes and
// what lands in the PDF. The fixture builds form, query, report and scripter anew for each test; a
// test then puts its own lambda in the global PrintDialogRoutine to answer the dialog, calls Run,
// and compares the text that the write hook gathered in written. PDF contents are read by the
// external programs pdfinfo and pdftotext, started through Tool, which waits up to 30 seconds and
// takes their output as UTF-8.
QString Tool(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    EXPECT_TRUE(p.waitForFinished(30000)) << program.toStdString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

struct ReportPrint : ::testing::Test {
    static void SetUpTestSuite()
    {
        // No print server: the machine's own printers never answer for the tests.
        qputenv("CUPS_SERVER", "/nonexistent/velmora-test-cups.sock");
        controls::RegisterClasses();
        data::RegisterDataClasses();
        report::RegisterReportClasses();
        script::RegisterScriptClasses();
        report::RegisterReportScriptLibraries(true);
    }
    QTemporaryDir dir;
    // Declared after dir, so it is destroyed first: the form and the connection it owns are gone
    // before the temporary folder with the database is removed.
    TForm form{nullptr};
    TRLReport* rl = nullptr;
    TatPascalFormScripter* scripter = nullptr;
    // Text of the WriteLn calls since the last clear; Run does not empty it, so a test that runs
    // twice must.
    QString written;
    // Taken when the fixture is constructed and put back in TearDown, because lambdas installed by
    // the tests capture locals by reference and must not outlive them.
    std::function<bool(QWidget*, QPrinter&, int)> savedDialog = PrintDialogRoutine;

    // A landscape listing of 120 items: 38 lines a page, "Página #/#" below.
    void SetUp() override
    {
        form.SetName("FormForma");
        auto* conn = new TZConnection(&form);
        conn->SetName("Conexao");
        conn->SetProtocol("sqlite");
        conn->SetDatabase(MakeDatabase(dir, 120));
        conn->Connect();
        auto* q = new TZQuery(&form);
        q->SetName("qryItens");
        q->SetConnection(conn);
        q->SQL()->SetText("SELECT ID, NOME FROM ITENS ORDER BY ID");
        auto* ds = new TDataSource(&form);
        ds->SetName("dsItens");
        ds->SetDataSet(q);
        rl = new TRLReport(&form);
        // The scripts call the report by this name, and the error messages begin with it.
        rl->SetName("RLReport1");
        rl->SetParent(&form);
        rl->SetDataSource(ds);
        rl->SetShowProgress(false);
        rl->SetTitle("Itens");
        rl->PageSetup()->SetOrientation(poLandscape);
        auto band = [&](const char* name, TRLBandType type, int height) {
            auto* b = new TRLBand(&form);
            b->SetName(name);
            b->SetBandType(type);
            b->SetHeight(height);
            b->SetParent(rl);
            return b;
        };
        TRLBand* detail = band("Detalhe", btDetail, 18);
        auto* nome = new TRLDBText(&form);
        nome->SetName("TextoNome");
        nome->SetParent(detail);
        nome->SetBounds(0, 0, 300, 16);
        nome->SetDataField("NOME");
        TRLBand* footer = band("Rodape", btFooter, 20);
        auto* page = new TRLSystemInfo(&form);
        page->SetName("Pagina");
        page->SetParent(footer);
        page->SetBounds(0, 0, 200, 16);
        page->SetInfo(itPageNumber);
        page->SetTextProp("Página #/#");
        scripter = new TatPascalFormScripter(&form);
        scripter->SetName("atPascalFormScripter1");
        // The engine hands over bytes in the Windows code page; converting them here lets the
        // tests compare with ordinary QString text.
        scripter->ScriptEngine().Hooks().write = [this](const std::string& s) { written += script::FromAnsi(s); };
    }
    void TearDown() override { PrintDialogRoutine = savedDialog; }
    void Run(const QString& src)
    {
        scripter->SourceCode()->SetText(src);
        scripter->Execute();
    }
};

} // namespace

TEST_F(ReportPrint, AScriptPrintsThePagesAndCopiesChosenInThePrintDialog)
{
    const QString file = dir.filePath("impresso.pdf");
    int offered = 0;
    // Stands in for the user: sends the output to a PDF file, asks for pages 2 to 3 twice, and
    // returns true as if accepted. The last argument is the number of pages in the report.
    PrintDialogRoutine = [&](QWidget*, QPrinter& printer, int count) {
        offered = count;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(file);
        printer.setPrintRange(QPrinter::PageRange);
        printer.setFromTo(2, 3);
        printer.setCopyCount(2);
        return true;
    };
    Run("uses RLReport;\nbegin\n  if RLReport1.Print then WriteLn('impresso') else WriteLn('cancelado');\nend.\n");
    EXPECT_EQ(written, "impresso\n");
    // 120 rows at 38 a page fill three pages (114 rows) and leave 6 for a fourth.
    EXPECT_EQ(offered, 4);
    const QString info = Tool("pdfinfo", {file});
    EXPECT_TRUE(info.contains(QRegularExpression("Pages:\\s+4\\n"))) << info.toStdString();  // two copies of two pages
    EXPECT_TRUE(info.contains(QRegularExpression("Page size:\\s+84[12](\\.\\d+)? x 595(\\.\\d+)? pts"))) << info.toStdString();
    // Pages 2 and 3, then 2 and 3 again; lines 39 to 114 on them.
    const QStringList sheets = Tool("pdftotext", {file, "-"}).split('\f', Qt::SkipEmptyParts);
    // pdftotext ends each page with a form feed, so the empty piece after the last one is skipped.
    // The count is asserted because the loop indexes four sheets.
    ASSERT_EQ(sheets.size(), 4);
    for (int i = 0; i < 4; ++i) {
        const int page = 2 + i % 2;
        EXPECT_TRUE(sheets[i].contains(QStringLiteral("Página %1/4").arg(page))) << i << sheets[i].toStdString();
        // For page 2 the first item is 38 * 1 + 1 = 39 and for page 3 it is 77; the line break in
        // the pattern keeps a number from matching the start of a longer one.
        EXPECT_TRUE(sheets[i].contains(QStringLiteral("Item ação %1\n").arg(38 * (page - 1) + 1))) << i;
        // Item 38 or 76 closes the page before, so finding it here would mean the page break had
        // shifted.
        EXPECT_FALSE(sheets[i].contains(QStringLiteral("Item ação %1\n").arg(38 * (page - 1)))) << i;
    }

    // Cancelling the dialog prints nothing and says so.
    QFile::remove(file);
    PrintDialogRoutine = [](QWidget*, QPrinter&, int) { return false; };
    written.clear();
    Run("uses RLReport;\nbegin\n  if RLReport1.Print then WriteLn('impresso') else WriteLn('cancelado');\nend.\n");
    EXPECT_EQ(written, "cancelado\n");
    EXPECT_FALSE(QFile::exists(file));
}

// Without a print server there is no printer; asked for a printer by name
// that does not exist, or for pages the report has not, the same: a message
// naming the report that a script can catch, and no crash.
TEST_F(ReportPrint, WithoutAPrinterTheMessageNamesTheReport)
{
    struct Case {
        const char* what;
        bool dialog;
        // May be null only where dialog is false: the routine installed below calls it unchecked,
        // and an empty std::function throws std::bad_function_call.
        std::function<void(QPrinter&)> answer;
        const char* message;
    };
    const std::vector<Case> cases = {
        {"default printer", false, nullptr, "RLReport1: there is no printer to print on (none is installed)"},
        {"PDF without a file", true, [](QPrinter& p) { p.setOutputFormat(QPrinter::PdfFormat); },
         "RLReport1: there is no printer to print on (none is installed)"},
        {"a printer by name", true,
         [](QPrinter& p) {
             p.setOutputFormat(QPrinter::NativeFormat);
             p.setPrinterName("Nenhuma");
         },
         "RLReport1: there is no printer to print on (none is installed)"},
        {"pages beyond the end", true,
         [this](QPrinter& p) {
             p.setOutputFormat(QPrinter::PdfFormat);
             p.setOutputFileName(dir.filePath("fora.pdf"));
             p.setPrintRange(QPrinter::PageRange);
             p.setFromTo(7, 9);
         },
         "RLReport1: pages 7 to 9 are not in the report (it has 4)"},
    };
    for (const Case& c : cases) {
        rl->SetPrintDialog(c.dialog);
        PrintDialogRoutine = [&](QWidget*, QPrinter& printer, int) {
            c.answer(printer);
            return true;
        };
        written.clear();
        Run("uses RLReport;\nbegin\n  try\n    RLReport1.Print;\n  except\n    on E: Exception do WriteLn(E.Message);\n  end;\nend.\n");
        EXPECT_EQ(written.trimmed(), QString::fromUtf8(c.message)) << c.what;
    }
    // The range must be refused before any output starts, so not even an empty PDF may be left
    // behind.
    EXPECT_FALSE(QFile::exists(dir.filePath("fora.pdf")));
}
