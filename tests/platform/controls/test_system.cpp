// Page control and sheets, grids, notebooks, status bar, up-down, dialogs.
#include "platform/controls/ComCtrls.h"
#include "platform/controls/Dialogs.h"
#include "platform/controls/ExtCtrls.h"
#include "platform/controls/Forms.h"
#include "platform/controls/FileCtrl.h"
#include "platform/controls/Grids.h"
#include "platform/controls/MPlayer.h"
#include "platform/controls/Registration.h"
#include "platform/controls/Tabs.h"
#include "platform/streaming/FormFile.h"
#include "support/QtGTest.h"

#include <QApplication>
#include <QImage>
#include <QTabBar>
#include <QTest>
#include <gtest/gtest.h>

using namespace streaming;

namespace {
// Runs before each test, so both calls are repeated within one process. The class registration
// belongs here because several tests rebuild controls from a written form.
struct SystemControls : ::testing::Test {
    void SetUp() override
    {
        InitApplication();
        controls::RegisterClasses();
    }
};

// The form owns the sheet while the page control only shows it, which is why FindComponent on a
// form can reach it. SetPageControl adds the sheet at the end, so the order of calls fixes the
// page indexes: the second call for one control gives index 1.
TTabSheet* Sheet(TForm& form, TPageControl* pc, const QString& name)
{
    auto* s = new TTabSheet(&form);
    s->SetName(name);
    s->SetPageControl(pc);
    return s;
}
} // namespace

TEST_F(SystemControls, PageControlShowsOnlyItsActiveSheetAndRefusesForeignOnes)
{
    TForm form(nullptr);
    form.SetBounds(0, 0, 400, 300);
    auto* pc = new TPageControl(&form);
    pc->SetName("PageControl1");
    pc->SetParent(&form);
    TTabSheet* a = Sheet(form, pc, "TabSheet1");
    TTabSheet* b = Sheet(form, pc, "TabSheet2");
    auto* other = new TPageControl(&form);
    other->SetParent(&form);
    TTabSheet* foreign = Sheet(form, other, "TabSheet3");
    form.Show();

    // Only a and b count here; the third sheet was given to the other page control.
    EXPECT_EQ(pc->PageCount(), 2);
    EXPECT_EQ(pc->ActivePage(), nullptr);  // a new sheet is not made active by itself
    pc->SetActivePage(b);
    EXPECT_EQ(pc->ActivePageIndex(), 1);
    EXPECT_TRUE(b->Widget()->isVisible());
    EXPECT_FALSE(a->Widget()->isVisible());
    // The sheet is inset by 4 at the left, right and bottom and by 24 at the top, where the tabs
    // are: 289 - 8 = 281 wide and 193 - 24 - 4 = 165 high.
    EXPECT_EQ(b->BoundsRect(), QRect(4, 24, 281, 165));  // the display area of a 289 x 193 control

    // A sheet of another page control is ignored without an exception and the active page stays b.
    // An index out of range does raise: with two pages, 2 is already too high for Pages.
    pc->SetActivePage(foreign);
    EXPECT_EQ(pc->ActivePage(), b);
    EXPECT_THROW(pc->SetTabIndex(5), EListError);
    EXPECT_THROW(pc->Pages(2), EListError);

    // A user's tab click asks OnChanging, which may refuse.
    int changes = 0;
    // Both handlers capture their variables by reference, so changing this flag later changes the
    // answer without assigning OnChanging again.
    bool allow = false;
    // The handler gives its answer by writing args[1]; false keeps the present page.
    pc->OnChanging = MethodRef("Changing", [&](QVariantList& args) { args[1] = allow; });
    pc->OnChange = MethodRef("Change", [&](QVariantList&) { ++changes; });
    auto* bar = pc->Widget()->findChild<QTabBar*>();
    ASSERT_NE(bar, nullptr);
    // Page b is active, so a click on tab 0 is a real request to change. After the refusal the Qt
    // tab bar has to be back on index 1 too, or it would show a different tab from the page.
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(0).center());
    EXPECT_EQ(pc->ActivePage(), b);
    EXPECT_EQ(bar->currentIndex(), 1);
    allow = true;
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(0).center());
    EXPECT_EQ(pc->ActivePage(), a);
    // One change for two clicks: the refused click raised OnChanging but not OnChange.
    EXPECT_EQ(changes, 1);

    // Freeing the active sheet hands the page to the next one.
    a->Free();
    // The sheet a had index 0, so b now moves down to it. The pointer a must not be used from here
    // on.
    EXPECT_EQ(pc->ActivePage(), b);
    EXPECT_EQ(pc->PageCount(), 1);

    // With every tab hidden the sheet takes the whole control and no tab bar shows.
    b->SetTabVisible(false);
    EXPECT_FALSE(bar->isVisible());
    // Without the tab row the top inset shrinks from 24 to 4, and the height grows by the same 20,
    // from 165 to 185.
    EXPECT_EQ(b->BoundsRect(), QRect(4, 4, 281, 185));
    b->SetTabVisible(true);
    EXPECT_TRUE(bar->isVisible());
    EXPECT_EQ(b->BoundsRect(), QRect(4, 24, 281, 165));
}

TEST_F(SystemControls, PageControlStreamsItsSheetsAndActivePage)
{
    TForm form(nullptr);
    form.SetName("Form1");
    auto* pc = new TPageControl(&form);
    pc->SetName("PageControl1");
    pc->SetParent(&form);
    Sheet(form, pc, "TabSheet1")->SetCaption("Um");
    TTabSheet* two = Sheet(form, pc, "TabSheet2");
    two->SetCaption("Dois");
    // The second sheet is made active so that a reader which merely picked the first page would
    // fail below.
    pc->SetActivePage(two);

    TForm copy(nullptr);
    // The form is written and read back into an empty one. Components are then looked up by name,
    // so each one that is checked needs its name set before this line.
    ReadFormFile(WriteFormFile(&form), &copy);
    auto* pc2 = As<TPageControl>(copy.FindComponent("PageControl1"));
    ASSERT_NE(pc2, nullptr);
    ASSERT_EQ(pc2->PageCount(), 2);
    EXPECT_EQ(pc2->Pages(1)->Caption(), "Dois");
    EXPECT_EQ(pc2->ActivePage(), pc2->Pages(1));
    // The inactive sheet must come back hidden, not just differ from ActivePage.
    EXPECT_FALSE(pc2->Pages(0)->Visible());
}

TEST_F(SystemControls, StringGridCellsAndSizes)
{
    TForm form(nullptr);
    auto* grid = new TStringGrid(&form);
    grid->SetName("Grid");
    grid->SetParent(&form);
    // The column comes first, then the row. A new grid has five of each, so valid indexes run from
    // 0 to 4.
    grid->SetCells(2, 3, "x");
    EXPECT_EQ(grid->Cells(2, 3), "x");
    struct Bad { int c, r; };
    // One case for each broken bound: a column past the end, a row past the end and a negative
    // column.
    for (Bad bad : {Bad{5, 0}, Bad{0, 5}, Bad{-1, 0}}) EXPECT_THROW(grid->Cells(bad.c, bad.r), EListError);
    EXPECT_THROW(grid->SetRowCount(1), EInvalidOperation);  // not above FixedRows
    // The refused row count must leave the old one in place.
    EXPECT_EQ(grid->RowCount(), 5);

    grid->SetRowCount(10);
    EXPECT_EQ(grid->Cells(2, 3), "x");  // growing keeps the cells
    grid->SetColWidths(1, 30);
    form.Show();
    // The pointer is set only if the grid's widget has at least one child widget, so the assertion
    // below checks that showing the form built the inner part of the grid.
    auto* table = grid->Widget()->findChild<QWidget*>() ? static_cast<QWidget*>(grid->Widget()) : nullptr;
    ASSERT_NE(table, nullptr);

    TForm copy(nullptr);
    form.SetName("Form1");
    ReadFormFile(WriteFormFile(&form), &copy);
    auto* g2 = As<TStringGrid>(copy.FindComponent("Grid"));
    ASSERT_NE(g2, nullptr);
    EXPECT_EQ(g2->RowCount(), 10);
    EXPECT_EQ(g2->ColWidths(1), 30);
    // Column 2 was never resized, so it has the default width; only column 1 carries its own.
    EXPECT_EQ(g2->ColWidths(2), 64);
    EXPECT_EQ(g2->Cells(2, 3), "");  // cells are not stored
}

TEST_F(SystemControls, NotebookPagesFollowTheirCaptionsAndStream)
{
    TForm form(nullptr);
    form.SetName("Form1");
    auto* nb = new TNotebook(&form);
    nb->SetName("Notebook1");
    nb->SetParent(&form);
    // A new notebook starts with one page, and SetStrings replaces it instead of adding to it.
    EXPECT_EQ(nb->Pages()->ToStringList(), QStringList({"Default"}));
    nb->Pages()->SetStrings({"A", "B", "C"});
    ASSERT_EQ(nb->PageCount(), 3);
    auto* onB = new TStatusBar(&form);
    onB->SetName("Inner");
    // The owner is the form but the parent is the page at index 1, so the nesting can be checked
    // separately from ownership after reading. PageControl here returns the control of one page.
    onB->SetParent(nb->PageControl(1));
    nb->SetPageIndex(1);
    EXPECT_TRUE(nb->PageControl(1)->Visible());
    EXPECT_FALSE(nb->PageControl(0)->Visible());
    // Three pages allow 0 to 2. The failed call must leave index 1, which is what the copy is
    // checked for.
    EXPECT_THROW(nb->SetPageIndex(3), EListError);

    TForm copy(nullptr);
    ReadFormFile(WriteFormFile(&form), &copy);
    auto* nb2 = As<TNotebook>(copy.FindComponent("Notebook1"));
    ASSERT_NE(nb2, nullptr);
    EXPECT_EQ(nb2->Pages()->ToStringList(), QStringList({"A", "B", "C"}));
    EXPECT_EQ(nb2->PageIndex(), 1);
    auto* inner = As<TControl>(copy.FindComponent("Inner"));
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(inner->Parent(), nb2->PageControl(1));
}

TEST_F(SystemControls, StatusBarPanelsStreamAsACollection)
{
    TForm form(nullptr);
    form.SetName("Form1");
    auto* sb = new TStatusBar(&form);
    sb->SetName("StatusBar1");
    sb->SetParent(&form);
    EXPECT_EQ(sb->Align(), alBottom);
    // Add returns the collection's general item type, hence the cast before panel properties can
    // be set.
    auto* p = static_cast<TStatusPanel*>(sb->Panels()->Add());
    p->SetText("Pronto");
    p->SetWidth(120);
    // The rejected width must not replace 120, which is checked again after reading.
    EXPECT_THROW(p->SetWidth(-1), EInvalidOperation);
    static_cast<TStatusPanel*>(sb->Panels()->Add())->SetBevel(pbRaised);

    TForm copy(nullptr);
    ReadFormFile(WriteFormFile(&form), &copy);
    auto* sb2 = As<TStatusBar>(copy.FindComponent("StatusBar1"));
    ASSERT_NE(sb2, nullptr);
    ASSERT_EQ(sb2->Panels()->Count(), 2);
    EXPECT_EQ(sb2->Panel(0)->Text(), "Pronto");
    EXPECT_EQ(sb2->Panel(0)->Width(), 120);
    EXPECT_EQ(sb2->Panel(1)->Bevel(), pbRaised);
    // The second panel starts after the first one's 120 pixels and a gap of 2.
    EXPECT_EQ(sb2->PanelRect(1).left(), 122);
}

TEST_F(SystemControls, UpDownStepsWrapsAndWritesItsAssociate)
{
    TForm form(nullptr);
    auto* ud = new TUpDown(&form);
    ud->SetParent(&form);
    auto* buddy = new TPanel(&form);
    buddy->SetParent(&form);
    buddy->SetBounds(10, 10, 50, 21);
    ud->SetAssociate(buddy);
    // The control docks to the right edge of its associate, 10 + 50 = 60, and takes over its top
    // and height but keeps its own width of 17.
    EXPECT_EQ(ud->BoundsRect(), QRect(60, 10, 17, 21));
    ud->SetMax(3);
    ud->SetPosition(9);
    EXPECT_EQ(ud->Position(), 3);  // clamped
    EXPECT_EQ(buddy->Caption(), "3");
    QList<int> clicks;
    ud->OnClick = MethodRef("Click", [&](QVariantList& a) { clicks << a[1].toInt(); });
    // The position is already at Max and wrapping is off, so nothing moves, yet OnClick still
    // runs.
    ud->Step(btNext);
    EXPECT_EQ(ud->Position(), 3);
    ud->SetWrap(true);
    ud->Step(btNext);
    // With wrapping on, a step up from 3 goes round to 0.
    EXPECT_EQ(ud->Position(), 0);
    ud->OnChanging = MethodRef("Changing", [](QVariantList& a) { a[1] = false; });
    ud->Step(btPrev);
    // Wrapping is still on, so a permitted step down would have left 0. Staying there shows that
    // the handler's false was obeyed.
    EXPECT_EQ(ud->Position(), 0);
    // Two entries for three steps: the one stuck at Max counts, the one refused by OnChanging does
    // not.
    EXPECT_EQ(clicks, QList<int>({btNext, btNext}));
    buddy->Free();
    // Freeing the associate must clear the link, or the up-down would keep a dangling pointer.
    EXPECT_EQ(ud->Associate(), nullptr);
}

TEST_F(SystemControls, DateTimeValuesCountDaysFrom1899)
{
    EXPECT_EQ(DateTimeFromQt(QDateTime(QDate(1899, 12, 30), QTime(0, 0))), 0.0);
    // The whole part counts days and the fraction is the part of a day gone by: .5 is noon and .25
    // is 06:00.
    EXPECT_DOUBLE_EQ(DateTimeFromQt(QDateTime(QDate(2000, 1, 1), QTime(12, 0))), 36526.5);
    EXPECT_EQ(DateTimeToQt(36526.25), QDateTime(QDate(2000, 1, 1), QTime(6, 0)));
    TDateTimePicker picker(nullptr);
    picker.SetDateTime(36526.5);
    picker.SetDate(36527.0);
    EXPECT_DOUBLE_EQ(picker.DateTime(), 36527.5);  // the time of day stays
    // A value out of range raises before anything is stored, so the earlier date and time survive.
    EXPECT_THROW(picker.SetDateTime(1e9), EConvertError);
    EXPECT_DOUBLE_EQ(picker.DateTime(), 36527.5);
}

TEST_F(SystemControls, DialogsRunThroughTheReplaceableRoutine)
{
    TOpenDialog open(nullptr);
    open.SetFilter("Formas (*.KVF)|*.KVF|Todos|*.*");
    open.SetDefaultExt("KVF");
    // The filter alternates captions and patterns separated by bars. Each pair becomes one Qt
    // filter with the pattern in brackets, even where the caption already shows it, so it appears
    // twice in the first entry.
    EXPECT_EQ(TOpenDialog::QtNameFilters(open.Filter()), QStringList({"Formas (*.KVF) (*.KVF)", "Todos (*.*)"}));
    // The extension is added only to a name that has none.
    EXPECT_EQ(open.WithDefaultExt("/tmp/a"), "/tmp/a.KVF");
    EXPECT_EQ(open.WithDefaultExt("/tmp/a.txt"), "/tmp/a.txt");

    QStringList seen;
    // Execute hands the dialog to this routine and returns its result, so no window opens. It
    // answers false for the colour dialog alone, which covers both outcomes.
    TCommonDialog::ExecuteRoutine = [&](TCommonDialog& d) {
        seen << d.ClassName();
        if (auto* o = As<TOpenDialog>(&d)) o->SetFileName("/tmp/x.KVF");
        return As<TColorDialog>(&d) == nullptr;
    };
    EXPECT_TRUE(open.Execute());
    EXPECT_EQ(open.FileName(), "/tmp/x.KVF");
    TColorDialog color(nullptr);
    EXPECT_FALSE(color.Execute());
    // The routine is shared by all dialogs and refers to the local list, so it must be cleared
    // before the test ends.
    TCommonDialog::ExecuteRoutine = nullptr;
    EXPECT_EQ(seen, QStringList({"TOpenDialog", "TColorDialog"}));

    TReplaceDialog replace(nullptr);
    int finds = 0, replaces = 0;
    replace.OnFind = MethodRef("Find", [&](QVariantList&) { ++finds; });
    replace.OnReplace = MethodRef("Replace", [&](QVariantList&) { ++replaces; });
    replace.Find();
    replace.Replace(true);
    // Replace raises only its own event; the find count stays at 1.
    EXPECT_EQ(finds, 1);
    EXPECT_EQ(replaces, 1);
    EXPECT_TRUE(replace.Options().Contains(frReplaceAll));
    EXPECT_FALSE(replace.Options().Contains(frFindNext));
}

TEST_F(SystemControls, ScreenshotOfTheSystemControls)
{
    TForm form(nullptr);
    form.SetBounds(0, 0, 720, 470);
    auto place = [&](TControl* c, int l, int t, int w, int h) {
        c->SetParent(&form);
        c->SetBounds(l, t, w, h);
        return c;
    };
    auto* pc = new TPageControl(&form);
    place(pc, 8, 8, 240, 150);
    Sheet(form, pc, "TabSheet1")->SetCaption("Geral");
    // Only the first sheet exists at this point, and adding the second must not take the active
    // page away.
    pc->SetActivePageIndex(0);
    Sheet(form, pc, "TabSheet2")->SetCaption("Dados");
    auto* grid = new TStringGrid(&form);
    place(grid, 256, 8, 250, 110);
    grid->SetCells(1, 1, "célula");
    place(new TDateTimePicker(&form), 8, 170, 186, 24);
    auto* edit = new TPanel(&form);
    place(edit, 8, 200, 60, 24);
    auto* ud = new TUpDown(&form);
    place(ud, 0, 0, 17, 24);
    // This overrides the bounds given just above: the up-down moves beside the panel, to x = 8 +
    // 60 = 68. SetPosition then writes the caption checked at the end.
    ud->SetAssociate(edit);
    ud->SetPosition(7);
    place(new TMonthCalendar(&form), 256, 126, 250, 180);
    auto* tabs = new TTabSet(&form);
    place(tabs, 8, 232, 240, 22);
    tabs->Tabs()->SetStrings({"Um", "Dois", "Três"});
    tabs->SetTabIndex(1);
    auto* outline = new TOutline(&form);
    place(outline, 8, 260, 120, 90);
    outline->Lines()->SetStrings({"Raiz", " Filho", "  Neto", "Outra"});
    auto* header = new THeader(&form);
    place(header, 136, 260, 112, 22);
    header->Sections()->SetStrings({"Nome", "Valor"});
    auto* player = new TMediaPlayer(&form);
    place(player, 256, 314, 253, 30);
    auto* files = new TFileListBox(&form);
    place(files, 514, 8, 190, 110);
    files->SetDirectory(QStringLiteral(VELMORA_SOURCE_DIR "/src/platform/controls"));
    auto* filter = new TFilterComboBox(&form);
    place(filter, 514, 126, 190, 24);
    filter->SetFilter("Cabeçalhos|*.h|Tudo|*.*");
    // Linking the list applies the current filter entry, the first one, which is why only headers
    // are expected below.
    filter->SetFileList(files);
    auto* sb = new TStatusBar(&form);
    sb->SetParent(&form);
    static_cast<TStatusPanel*>(sb->Panels()->Add())->SetText("Pronto");
    static_cast<TStatusPanel*>(sb->Panels()->Add())->SetText("Linha 1");
    form.Show();
    // Lets pending layout and paint events run before the picture is taken. The image is only
    // saved, not compared with another.
    QApplication::processEvents();
    QImage shot = form.Widget()->grab().toImage();
    EXPECT_TRUE(shot.save(QStringLiteral(VELMORA_BINARY_DIR "/system_controls.png")));
    EXPECT_EQ(edit->Caption(), "7");
    // Guards the loop below, which would pass on an empty list without checking anything.
    EXPECT_GT(files->Items().size(), 3);
    for (const QString& f : files->Items()) EXPECT_TRUE(f.endsWith(".h")) << f.toStdString();
    // The status bar was given no bounds; its default alignment has to place it against the bottom
    // edge.
    EXPECT_EQ(sb->Top(), form.ClientHeight() - sb->Height());
}
