// The preview window driven by real input: paging, zoom, search, printing a
// page range to a PDF printer, saving through a filter, the send command.
#include "ReportTestUtil.h"
#include "platform/report/filters/SaveFilters.h"
#include "platform/report/preview/Preview.h"
#include "support/QtGTest.h"
#include "support/RealInput.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QProcess>
#include <QScrollArea>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace reporttest;

namespace {

// Returns what the program printed, decoded as UTF-8. The exit code and standard error are not
// looked at, so a missing program, or one still running after 30 seconds, shows up as missing or
// partial text. A check that some text is absent would pass on that, so pair it with one that
// needs text, as the page range test does with its count of 2.
QString Tool(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Builds a new database, report and preview window for each test. Declaration order matters: q is
// initialised from db, so db has to stand before it, and members are destroyed in reverse, so the
// query goes before its database.
struct ReportPreview : ::testing::Test {
    QTemporaryDir out;
    Db db{120};
    std::unique_ptr<TZReadOnlyQuery> q = db.Query("qryItens", "SELECT ID, NOME FROM ITENS ORDER BY ID");
    std::shared_ptr<PageStorage> pages;
    std::unique_ptr<PreviewWindow> window;
    QStringList errors;
    PdfFilter pdf;

    void SetUp() override
    {
        ReportDef def;
        Simple(def, q.get());
        pages = Prepare(def);
        ASSERT_TRUE(pages);
        // At the 48 lines a page that the search test counts on, 120 detail lines split into 48,
        // 48 and 24. The page numbers, labels and print range used in the tests all rest on this
        // total of three.
        ASSERT_EQ(pages->PageCount(), 3);
        // Messages land in a list, so a test can check that there were none as well as what one of
        // them said.
        PreviewErrorRoutine = [this](QWidget*, const QString& m) { errors << m; };
        window = std::make_unique<PreviewWindow>(pages);
        window->show();
        // The helpers click and type as a user would, so the window has to be on screen and active
        // before a test body starts.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        realinput::Activate(window.get());
    }
    void TearDown() override
    {
        window.reset();
        // The hook is reached through Preview(), not through the fixture, so it would outlast the
        // test. Left set, it would refer to locals of a finished test and break the next check
        // that the send button is hidden.
        Preview().send = nullptr;
    }
    template <class W> W* Find(const char* name) { return window->findChild<W*>(QLatin1String(name)); }
    void ClickButton(const char* name)
    {
        auto* b = Find<QToolButton>(name);
        // A failed ASSERT leaves this helper, not the test that called it, so the test body
        // carries on and later expectations may fail as well.
        ASSERT_NE(b, nullptr) << name;
        realinput::Click(b, b->rect().center());
        QApplication::processEvents();
    }
    // Picks a zoom entry the way a person does: open the list, walk with the keys, Enter.
    void ChooseZoom(int index)
    {
        auto* box = Find<QComboBox>("CZoom");
        realinput::Click(box, box->rect().center());
        QTest::qWait(50);
        QWidget* popup = QApplication::activePopupWidget();
        ASSERT_NE(popup, nullptr);
        // The list opens on the current entry, which depends on earlier choices. As many Up
        // presses as there are entries reach the top from anywhere, and from there index presses
        // of Down land on the wanted one: for index 6, six.
        for (int i = 0; i < box->count(); ++i) realinput::KeyTo(popup, Qt::Key_Up);
        for (int i = 0; i < index; ++i) realinput::KeyTo(popup, Qt::Key_Down);
        realinput::KeyTo(popup, Qt::Key_Return);
        QApplication::processEvents();
        ASSERT_EQ(box->currentIndex(), index);
    }
};

} // namespace

TEST_F(ReportPreview, ButtonsAndKeysTurnThePages)
{
    auto* label = Find<QLabel>("LPagina");
    EXPECT_EQ(label->text(), "Página 1 de 3");
    ClickButton("BProxima");
    // CurrentPage counts from 0 while the label counts from 1, so page index 1 reads "Página 2 de
    // 3".
    EXPECT_EQ(window->CurrentPage(), 1);
    EXPECT_EQ(label->text(), "Página 2 de 3");
    ClickButton("BUltima");
    EXPECT_EQ(window->CurrentPage(), 2);
    ClickButton("BProxima");  // stays on the last page
    EXPECT_EQ(window->CurrentPage(), 2);
    realinput::KeyTo(Find<QScrollArea>("Rolagem"), Qt::Key_PageUp);
    EXPECT_EQ(window->CurrentPage(), 1);
    ClickButton("BPrimeira");
    EXPECT_EQ(label->text(), "Página 1 de 3");
}

TEST_F(ReportPreview, ZoomShowsTheWholePageThePageWidthOrAPercentage)
{
    auto* view = Find<QWidget>("PageView");
    auto* scroll = Find<QScrollArea>("Rolagem");
    ChooseZoom(0);  // whole page
    EXPECT_LE(view->height(), scroll->viewport()->height());
    ChooseZoom(1);  // page width
    EXPECT_LE(view->width(), scroll->viewport()->width());
    // With the check above, this holds the view between 40 pixels short of the viewport and its
    // full width, so a page that merely fits, but is much too small, fails.
    EXPECT_GT(view->width(), scroll->viewport()->width() - 40);
    ChooseZoom(6);  // 200%
    EXPECT_NEAR(window->Scale(), 2.0, 1e-9);
    EXPECT_EQ(view->width(), int(std::ceil(pages->PageAt(0).WidthPx() * 2)));
    // Text shows where the page has it: the first detail line's number, in ink.
    const QImage shot = view->grab().toImage();
    const Page first = pages->PageAt(0);
    const Primitive& id = first.items[1];
    bool ink = false;
    // Item rectangles are in page pixels and the view is at scale 2, so both coordinates are
    // doubled. The scan covers a strip 30 pixels wide over the height of the item, and one pixel
    // darker than mid grey is enough, which keeps the test independent of the exact glyph shapes.
    for (int x = int(id.rect.left() * 2); x < int(id.rect.left() * 2) + 30; ++x)
        for (int y = int(id.rect.top() * 2); y < int(id.rect.bottom() * 2); ++y)
            ink = ink || qGray(shot.pixel(x, y)) < 128;
    EXPECT_TRUE(ink);
}

TEST_F(ReportPreview, SearchGoesToThePageHoldingTheTextAndOnFromThere)
{
    auto* edit = Find<QLineEdit>("EProcurar");
    // Type and Key name no target widget, so the click has to put the focus in the edit first.
    // Clearing the text later does not move the focus, and the second search can be typed straight
    // away.
    realinput::Click(edit, edit->rect().center());
    realinput::Type(QStringLiteral("item ação 70"));
    realinput::Key(Qt::Key_Return);
    EXPECT_EQ(window->CurrentPage(), 1);  // 48 lines a page: line 70 is on page 2
    EXPECT_FALSE(window->FoundRect().isNull());
    EXPECT_TRUE(window->isVisible());  // Enter searches, it does not close
    edit->clear();
    realinput::Type(QStringLiteral("não existe"));
    realinput::Key(Qt::Key_Return);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].contains("não existe"));
}

TEST_F(ReportPreview, PrintsThePageRangeAskedFor)
{
    const QString file = out.filePath("impresso.pdf");
    // Stands in for the print dialog: it sets up the printer as a user would and returns true to
    // go ahead. The count it receives is that of the whole report, 3, not of the range chosen
    // here.
    PrintDialogRoutine = [&](QWidget*, QPrinter& printer, int count) {
        EXPECT_EQ(count, 3);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(file);
        printer.setPrintRange(QPrinter::PageRange);
        printer.setFromTo(2, 3);
        printer.setCopyCount(2);
        return true;
    };
    ClickButton("BImprimir");
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
    EXPECT_TRUE(Tool("pdfinfo", {file}).contains(QRegularExpression("Pages:\\s+4\\n")));  // two copies of two pages
    const QString text = Tool("pdftotext", {file, "-"});
    // Page 2 is found once in each of the two copies. Its footer still says 2/3, so printing a
    // range does not renumber the pages.
    EXPECT_EQ(text.count(QStringLiteral("Página 2/3")), 2);
    EXPECT_FALSE(text.contains(QStringLiteral("Página 1/3")));
}

TEST_F(ReportPreview, SavesThroughTheChosenFilterAndSaysWhyItCannot)
{
    const QString file = out.filePath("salvo.pdf");
    SaveDialogRoutine = [&](QWidget*, const QString&) { return SaveChoice{file, &pdf}; };
    ClickButton("BSalvar");
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
    EXPECT_TRUE(Tool("pdfinfo", {file}).contains(QRegularExpression("Pages:\\s+3\\n")));
    // The directory "falta" is not created, so the file cannot be opened. The message has to start
    // with the name of the filter, which tells the user which format failed.
    SaveDialogRoutine = [&](QWidget*, const QString&) { return SaveChoice{out.filePath("falta/x.pdf"), &pdf}; };
    ClickButton("BSalvar");
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].startsWith("Documento PDF: cannot write")) << errors[0].toStdString();
}

TEST_F(ReportPreview, SendCallsTheHookWithThePages)
{
    EXPECT_FALSE(Find<QToolButton>("BEnviar")->isVisible());
    PageStorage* sent = nullptr;
    Preview().send = [&](QWidget*, PageStorage& p) { sent = &p; };
    // The window from SetUp was made without a hook and hides its send button. A new one is built
    // after the hook is set, so that the button is there to be clicked.
    window = std::make_unique<PreviewWindow>(pages);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    ClickButton("BEnviar");
    // Comparing addresses shows that the hook receives the stored pages themselves and not a copy.
    EXPECT_EQ(sent, pages.get());
    // A failing send handler ends in a message, not in the event loop.
    Preview().send = [](QWidget*, PageStorage&) { throw EReportError("sem cliente de e-mail"); };
    ClickButton("BEnviar");
    EXPECT_EQ(errors, QStringList{"sem cliente de e-mail"});
}
