// The data grid and the navigator worked by real input over SQLite: rows read
// as the grid scrolls, cells edited and posted, refused cell text kept in its
// editor, navigator buttons following the dataset's state.
#include "DbControlsTestUtil.h"

#include "platform/dbcontrols/DBGrids.h"
#include "platform/dbcontrols/DBNavigator.h"

#include <QHeaderView>
#include <QImage>
#include <QLineEdit>
#include <QTableView>
#include <QToolButton>

namespace {

// Rows passed to these helpers are model rows counted from 0, while the dataset's RecNo counts
// from 1, so record 2 is row 1.
struct GridWindow : DbWindow {
    // Tests call this before ShowForm and query->Open, so the grid is already attached when the
    // dataset opens. The height of 200 pixels keeps the visible rows few, which the test of lazy
    // reading depends on.
    TDBGrid* MakeGrid()
    {
        auto* g = new TDBGrid(form);
        g->SetParent(form);
        g->SetBounds(10, 10, 600, 200);
        g->SetDataSource(source);
        return g;
    }
    QTableView* View(TDBGrid* g) { return g->View(); }
    // visualRect answers in viewport coordinates, so the point has to be sent to the view's
    // viewport and not to the view itself, whose headers would shift it. The cell must be scrolled
    // into view for a click there to hit it.
    QPoint CellCenter(TDBGrid* g, int row, int col)
    {
        QTableView* v = View(g);
        return v->visualRect(v->model()->index(row, col)).center();
    }
    void ClickCell(TDBGrid* g, int row, int col) { realinput::Click(View(g)->viewport(), CellCenter(g, row, col)); }
    // Reads the display role, so the text comes with the field's display format applied: 99.5
    // under "0.00" reads as "99.50".
    QString Cell(TDBGrid* g, int row, int col) { return View(g)->model()->index(row, col).data().toString(); }
    // The vertical header carries the record mark: a triangle for the current row while browsing,
    // "I" while editing, "*" for a row being inserted.
    QString Indicator(TDBGrid* g, int row) { return View(g)->model()->headerData(row, Qt::Vertical).toString(); }
    // The point is in the header's own coordinates and allows for horizontal scrolling. A section
    // that starts at 150 and is 150 wide gives x = 225.
    QPoint TitleCenter(TDBGrid* g, int col)
    {
        QHeaderView* h = View(g)->horizontalHeader();
        return {h->sectionViewportPosition(col) + h->sectionSize(col) / 2, h->height() / 2};
    }
};

// What a widget shows, as drawn, in its own coordinates.
QImage Shot(QWidget* w)
{
    // A grab on a scaled display has more pixels than the widget has units: at ratio 2 a 600x200
    // widget gives 1200x400. Scaling back lets rectangles from visualRect and the header address
    // the picture directly.
    QImage img = w->grab().toImage().convertToFormat(QImage::Format_RGB32);
    return img.scaled(w->size());
}

// Each channel is compared on its own. With the default tolerance (255, 255, 0) matches (240, 255,
// 10), as the differences are 15, 0 and 10; a difference of 17 in one channel is enough to fail.
bool Near(QColor a, QColor b, int tolerance = 16)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

// The box around the pixels of a rectangle that are drawn in (about) one colour.
QRect Ink(const QImage& img, const QRect& area, QColor colour)
{
    // The box starts as a null rectangle, which a union ignores, so it stays invalid when no pixel
    // matches; callers test isValid() for "no such ink". Matches at (3, 4) and (7, 5) give a box 5
    // wide and 2 high. The wide tolerance of 60 also takes in part of the smoothed edges of
    // letters.
    QRect box;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (Near(img.pixelColor(x, y), colour, 60)) box |= QRect(x, y, 1, 1);
    return box;
}

TEST_F(GridWindow, ReadsRowsOnlyAsTheViewScrolls)
{
    // The series starts at 4 because the fixture's table already holds three clients. It adds 4997
    // rows, which makes 5000 with codigo equal to the record number at the end.
    Exec("WITH RECURSIVE n(i) AS (SELECT 4 UNION ALL SELECT i + 1 FROM n WHERE i < 5000) "
         "INSERT INTO clientes (codigo, nome) SELECT i, 'nome ' || i FROM n");
    auto* grid = MakeGrid();
    ShowForm();
    query->Open();
    EXPECT_LT(query->FetchedRecordCount(), 1000) << "opening reads only what the view needs";
    EXPECT_EQ(Cell(grid, 0, 1), "Ana");
    EXPECT_EQ(Indicator(grid, 0), QStringLiteral("\u25B6"));

    ClickCell(grid, 1, 1);
    EXPECT_EQ(query->RecNo(), 2) << "the current row is the record";
    // From record 2, five pages must get past record 20, so a page has to move about four rows or
    // more. The fetched count must still stay under the same limit as after opening.
    for (int i = 0; i < 5; ++i) realinput::KeyTo(View(grid), Qt::Key_PageDown);
    EXPECT_GT(query->RecNo(), 20);
    EXPECT_EQ(View(grid)->currentIndex().row(), query->RecNo() - 1);
    EXPECT_LT(query->FetchedRecordCount(), 1000);

    // Going to the last record forces the rest of the rows to be read, so only now does the
    // model's row count equal the full 5000.
    query->Last();
    EXPECT_EQ(View(grid)->model()->rowCount(), 5000);
    EXPECT_EQ(View(grid)->currentIndex().row(), 4999) << "the view follows the dataset";
    EXPECT_EQ(Cell(grid, 4999, 1), "nome 5000");
}

// An edit passes through two stages: Return moves the editor's text into the field and leaves the
// dataset in dsEdit, and only a move to another row writes the record to the table.
TEST_F(GridWindow, EditedCellsArePostedWhenTheRowChanges)
{
    auto* grid = MakeGrid();
    ShowForm();
    query->Open();
    query->FieldByName("SALDO")->SetDisplayFormat(QStringLiteral("0.00"));
    ClickCell(grid, 0, 1);
    realinput::TypeTo(View(grid), QStringLiteral("Zeca"));
    // The state, the indicator and the field are checked before the row is left, to show that
    // Return alone does not post.
    realinput::KeyTo(View(grid), Qt::Key_Return);
    EXPECT_EQ(query->State(), dsEdit);
    EXPECT_EQ(Indicator(grid, 0), "I");
    EXPECT_EQ(query->FieldByName("NOME")->AsString(), "Zeca");

    realinput::KeyTo(View(grid), Qt::Key_Right);
    realinput::TypeTo(View(grid), QStringLiteral("99.5"));
    realinput::KeyTo(View(grid), Qt::Key_Return);
    EXPECT_EQ(Cell(grid, 0, 2), "99.50") << "the display format";
    // The post has to succeed before the record can change, so dsBrowse together with RecNo 2
    // shows both halves of the move.
    realinput::KeyTo(View(grid), Qt::Key_Down);
    EXPECT_EQ(query->State(), dsBrowse) << "leaving the row posts it";
    EXPECT_EQ(query->RecNo(), 2);
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
    // Read by SQL from the table, not from the dataset's buffer. The value is 99.5 and not 99.50,
    // so the display format never reached the stored number.
    EXPECT_EQ(ReadBack("SELECT nome || '/' || saldo FROM clientes WHERE codigo = 1").toString(), "Zeca/99.5");
}

TEST_F(GridWindow, ARefusedCellTextStaysInItsEditor)
{
    auto* grid = MakeGrid();
    ShowForm();
    query->Open();
    // Column 2 is saldo, a number field, so letters are accepted by the editor but cannot be
    // converted when it hands its text over.
    ClickCell(grid, 1, 2);
    realinput::TypeTo(View(grid), QStringLiteral("abc"));
    realinput::KeyTo(View(grid), Qt::Key_Return);
    // Fatal, because the next line indexes the list.
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].contains("not a valid floating point value")) << errors[0].toStdString();
    // The cell editor is reached through the focus, so this finds it only while it is open and
    // still has the keyboard.
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_TRUE(editor) << "the editor is still open";
    EXPECT_EQ(editor->text(), "abc");
    EXPECT_TRUE(editor->alignment() & Qt::AlignRight) << "a number column's editor is right-justified";
    // The failed conversion must not touch the field, which keeps its old value while the bad text
    // lives only in the editor.
    EXPECT_EQ(query->FieldByName("SALDO")->AsFloat(), 0.0);

    realinput::KeyTo(View(grid), Qt::Key_Escape);  // the editor goes
    realinput::KeyTo(View(grid), Qt::Key_Escape);  // the edit goes
    EXPECT_EQ(query->State(), dsBrowse);
    EXPECT_DOUBLE_EQ(ReadBack("SELECT saldo FROM clientes WHERE codigo = 2").toDouble(), 0.0);
}

// Down on the last of the three records starts a new one, so the model shows a fourth row before
// anything is in the table. Moving up again posts it.
TEST_F(GridWindow, InsertKeyAddsARowThatIsPosted)
{
    auto* grid = MakeGrid();
    ShowForm();
    query->Open();
    ClickCell(grid, 2, 0);
    realinput::KeyTo(View(grid), Qt::Key_Down);  // past the last row
    EXPECT_EQ(query->State(), dsInsert);
    EXPECT_EQ(View(grid)->model()->rowCount(), 4);
    EXPECT_EQ(Indicator(grid, 3), "*");
    // Typing goes to codigo, since the click chose column 0 and the move down kept it. Tab then
    // takes the text and goes on to nome.
    realinput::TypeTo(View(grid), QStringLiteral("7"));
    realinput::KeyTo(View(grid), Qt::Key_Tab);
    realinput::TypeTo(View(grid), QStringLiteral("Dora"));
    realinput::KeyTo(View(grid), Qt::Key_Return);
    realinput::KeyTo(View(grid), Qt::Key_Up);
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
    EXPECT_EQ(query->State(), dsBrowse);
    EXPECT_EQ(ReadBack("SELECT nome FROM clientes WHERE codigo = 7").toString(), "Dora");
}

TEST_F(GridWindow, NavigatorButtonsFollowTheState)
{
    auto* nav = new TDBNavigator(form);
    nav->SetParent(form);
    nav->SetBounds(10, 250, 300, 25);
    nav->SetDataSource(source);
    auto* grid = MakeGrid();
    ShowForm();
    // Gives one digit per button in enum order, from nbFirst to nbRefresh. "0011111001" on the
    // first record means First and Prior off, Next, Last, Insert, Delete and Edit on, Post and
    // Cancel off, Refresh on.
    auto enabled = [&] {
        QString s;
        for (int b = nbFirst; b <= nbRefresh; ++b) s += nav->Button(TNavigateBtn(b))->isEnabled() ? u'1' : u'0';
        return s;
    };
    auto click = [&](TNavigateBtn b) {
        QToolButton* t = nav->Button(b);
        realinput::Click(t, QPoint(t->width() / 2, t->height() / 2));
    };
    EXPECT_EQ(enabled(), "0000000000") << "closed";
    EXPECT_EQ(nav->Button(nbFirst)->toolTip(), "Primeiro registro");
    EXPECT_EQ(nav->Button(nbPost)->toolTip(), "Gravar alterações");
    query->Open();
    //                    F P N L I D E P C R
    EXPECT_EQ(enabled(), "0011111001");
    click(nbNext);
    EXPECT_EQ(query->RecNo(), 2);
    EXPECT_EQ(View(grid)->currentIndex().row(), 1);
    // Record 2 of 3 has neighbours on both sides, so all four moving buttons are on.
    EXPECT_EQ(enabled(), "1111111001");
    click(nbLast);
    EXPECT_EQ(enabled(), "1100111001");
    click(nbEdit);
    EXPECT_EQ(query->State(), dsEdit);
    // Editing turns Edit and Refresh off and Post and Cancel on. Next and Last stay off because
    // the record is still the last one.
    EXPECT_EQ(enabled(), "1100110110");
    click(nbCancel);
    click(nbInsert);
    EXPECT_EQ(query->State(), dsInsert);
    click(nbCancel);
    EXPECT_EQ(query->State(), dsBrowse);

    // A server error on post: its message, and the record stays in edit state.
    query->First();
    click(nbEdit);
    // Record 1 takes the key of record 2, so the field accepts the value and the refusal comes
    // from the database at the post.
    query->FieldByName("CODIGO")->SetAsInteger(2);
    click(nbPost);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].contains("UNIQUE constraint failed")) << errors[0].toStdString();
    EXPECT_EQ(query->State(), dsEdit);
    // Drops the refused key, so the deletion below starts from browse state with the record as it
    // was.
    click(nbCancel);

    bool answer = false;
    QString asked;
    // The routine is global and the replacement captures locals by reference, so it must be put
    // back before this test returns. The checks in between are EXPECTs for that reason to hold: a
    // fatal ASSERT would leave early and skip the restore.
    const auto saved = dbcontrols::ConfirmRoutine;
    dbcontrols::ConfirmRoutine = [&](const QString& q) { asked = q; return answer; };
    click(nbDelete);
    EXPECT_EQ(asked, "Excluir registro?");
    EXPECT_EQ(ReadBack("SELECT count(*) FROM clientes").toInt(), 3);
    // The routine reads answer by reference, so changing the variable is enough: the first click
    // left 3 records, the second leaves 2.
    answer = true;
    click(nbDelete);
    EXPECT_EQ(ReadBack("SELECT count(*) FROM clientes").toInt(), 2);
    EXPECT_EQ(View(grid)->model()->rowCount(), 2);
    dbcontrols::ConfirmRoutine = saved;
}


TEST_F(GridWindow, OptionsShapeTheViewAndMultiSelectPicksRecords)
{
    auto* grid = MakeGrid();
    // A column can join the grid by SetCollection or by Columns()->Add(); both ways are used here.
    // Once such columns exist the grid shows these two and not one for each field.
    auto* nome = new TColumn;
    nome->SetCollection(grid->Columns());
    nome->SetFieldName(QStringLiteral("NOME"));
    nome->Title()->SetCaption(QStringLiteral("Cliente"));
    nome->SetWidth(150);
    TColumn* saldo = grid->Columns()->Add();
    saldo->SetFieldName(QStringLiteral("SALDO"));
    saldo->SetReadOnly(true);
    ShowForm();
    query->Open();
    QTableView* v = View(grid);
    ASSERT_EQ(v->model()->columnCount(), 2) << "persistent columns only";
    EXPECT_EQ(v->model()->headerData(0, Qt::Horizontal).toString(), "Cliente");
    // The column was given "SALDO" but has no caption of its own, so its title comes from the
    // field, in the lower case of the table's column.
    EXPECT_EQ(v->model()->headerData(1, Qt::Horizontal).toString(), "saldo") << "the field's label";
    EXPECT_EQ(v->columnWidth(0), 150);
    EXPECT_FALSE(v->model()->flags(v->model()->index(0, 1)) & Qt::ItemIsEditable) << "a read-only column";
    EXPECT_TRUE(v->model()->flags(v->model()->index(0, 0)) & Qt::ItemIsEditable);

    TDBGridOptions o = grid->Options();
    // dgEditing is not excluded here; it goes off as a result of including dgRowSelect.
    grid->SetOptions(o.Exclude(dgTitles).Exclude(dgIndicator).Include(dgRowSelect).Include(dgMultiSelect));
    EXPECT_FALSE(v->horizontalHeader()->isVisible());
    EXPECT_FALSE(v->verticalHeader()->isVisible());
    EXPECT_FALSE(grid->Options().Contains(dgEditing)) << "whole-row selection leaves editing off";
    ClickCell(grid, 0, 0);
    // The plain click picks row 0 and the Ctrl click adds row 2 to it. The selection is reported
    // as record numbers, hence 1 and 3, and the last click also sets the current record.
    realinput::Click(v->viewport(), CellCenter(grid, 2, 0), Qt::LeftButton, Qt::ControlModifier);
    EXPECT_EQ(grid->SelectedRecNos(), std::vector<int>({1, 3}));
    EXPECT_EQ(query->RecNo(), 3);
}

} // namespace

namespace {

TEST_F(GridWindow, ColumnsDrawTheirColoursFontsAndAlignments)
{
    auto* grid = MakeGrid();
    // Both columns show the same field at the same width, so differences in the picture come from
    // the styling and not from the text.
    TColumn* styled = grid->Columns()->Add();
    styled->SetFieldName(QStringLiteral("NOME"));
    styled->SetWidth(150);
    styled->SetColor(clYellow);
    styled->SetAlignment(taRightJustify);
    styled->Font()->SetColor(clRed);
    styled->Font()->SetStyle(TFontStyles{fsBold});
    styled->Title()->SetCaption(QStringLiteral("Cliente"));
    styled->Title()->SetAlignment(taCenter);
    styled->Title()->SetColor(clAqua);
    styled->Title()->Font()->SetColor(clBlue);
    TColumn* plain = grid->Columns()->Add();
    plain->SetFieldName(QStringLiteral("NOME"));
    plain->SetWidth(150);
    ShowForm();
    query->Open();
    Settle();
    QTableView* v = View(grid);

    const QImage cells = Shot(v->viewport());
    // Row 1 is used because the dataset stands on record 1, row 0, which may be drawn as current.
    // The inset keeps the grid lines out of the colour search.
    const QRect styledCell = v->visualRect(v->model()->index(1, 0)).adjusted(1, 1, -2, -2);
    const QRect plainCell = v->visualRect(v->model()->index(1, 1)).adjusted(1, 1, -2, -2);
    EXPECT_TRUE(Near(cells.pixelColor(styledCell.topLeft() + QPoint(2, 2)), Qt::yellow)) << "the column's colour";
    EXPECT_TRUE(Near(cells.pixelColor(plainCell.topLeft() + QPoint(2, 2)), v->palette().color(QPalette::Base)))
        << "a column without one has the grid's";
    const QRect red = Ink(cells, styledCell, Qt::red);
    ASSERT_TRUE(red.isValid()) << "the text is in the column font's colour";
    // The column is 150 wide and the name is short, so the ink of justified text lies wholly in
    // one half of the cell.
    EXPECT_GT(red.left(), styledCell.center().x()) << "right-justified";
    const QRect black = Ink(cells, plainCell, Qt::black);
    ASSERT_TRUE(black.isValid());
    EXPECT_LT(black.right(), plainCell.center().x()) << "a text field's column is left-justified";
    EXPECT_GT(red.width(), black.width()) << "the same name in bold is wider";

    QHeaderView* header = v->horizontalHeader();
    const QImage titles = Shot(header);
    const QRect styledTitle(header->sectionViewportPosition(0), 0, header->sectionSize(0), header->height());
    const QRect plainTitle(header->sectionViewportPosition(1), 0, header->sectionSize(1), header->height());
    // The style shades a title's colour a little.
    const QColor titleBack = titles.pixelColor(styledTitle.left() + 4, styledTitle.center().y());
    // Cyan has hue 180, so hues from 171 to 189 pass. The saturation limit rules out greys. The
    // sample is near the left edge, clear of the centred caption.
    EXPECT_TRUE(std::abs(titleBack.hue() - QColor(Qt::cyan).hue()) < 10 && titleBack.saturation() > 160)
        << "the title's colour, not " << titleBack.name().toStdString();
    const QRect blue = Ink(titles, styledTitle.adjusted(2, 2, -3, -3), Qt::blue);
    ASSERT_TRUE(blue.isValid()) << "the title's font colour";
    EXPECT_LT(std::abs(blue.center().x() - styledTitle.center().x()), 6) << "a centred title";
    const QRect plainInk = Ink(titles, plainTitle.adjusted(2, 2, -3, -3), Qt::black);
    ASSERT_TRUE(plainInk.isValid());
    EXPECT_LT(plainInk.left(), plainTitle.left() + 12) << "titles are left-justified by default";
    // The counterpart of the blue check above: the first title's font must not spread to its
    // neighbour.
    EXPECT_FALSE(Ink(titles, plainTitle.adjusted(2, 2, -3, -3), Qt::blue).isValid());

    // The grid's font and colour reach the columns that do not set their own.
    grid->Font()->SetColor(clGreen);
    // Only colours change, so the cell rectangles measured earlier are still right for the new
    // picture.
    grid->SetColor(clSilver);
    Settle();
    const QImage again = Shot(v->viewport());
    EXPECT_TRUE(Near(again.pixelColor(plainCell.topLeft() + QPoint(2, 2)), ToQColor(clSilver)));
    EXPECT_TRUE(Ink(again, plainCell, ToQColor(clGreen)).isValid());
    EXPECT_TRUE(Ink(again, styledCell, Qt::red).isValid()) << "a column's own font stays";
}

TEST_F(GridWindow, ColumnEventsFollowTheUsersMoves)
{
    auto* grid = MakeGrid();
    QStringList log;
    // Names the field selected at the moment of the event. The handlers rely on this: at exit it
    // is still the old column, at enter already the new one.
    auto field = [grid] { return grid->SelectedField() ? grid->SelectedField()->FieldName() : QStringLiteral("-"); };
    grid->OnColExit.Assign(QStringLiteral("GridColExit"), [&](QVariantList& a) {
        EXPECT_EQ(a.value(0).value<TObject*>(), grid);
        log << QStringLiteral("exit ") + field();
    });
    grid->OnColEnter.Assign(QStringLiteral("GridColEnter"), [&](QVariantList&) { log << QStringLiteral("enter ") + field(); });
    // The returned handler runs after this call has ended, so it keeps its own copy of what and
    // refers only to the test's log.
    auto columnArg = [&](const char* what) {
        return [&log, what](QVariantList& a) {
            auto* c = As<TColumn>(a.value(0).value<TObject*>());
            log << QString::fromLatin1(what) + u' ' + (c ? c->FieldName() : QStringLiteral("(none)"));
        };
    };
    grid->OnCellClick.Assign(QStringLiteral("GridCellClick"), columnArg("cell"));
    grid->OnTitleClick.Assign(QStringLiteral("GridTitleClick"), columnArg("title"));
    ShowForm();
    query->Open();
    Settle();

    struct Step {
        const char* what;
        std::function<void()> act;
        QStringList expected;
    };
    // The steps depend on their order, each starting where the last one ended. As (row, column)
    // the path is (0,0), (0,1), (0,2), (0,1), (2,1), (1,1), and the title click leaves it there.
    // Moves within a column therefore log no exit or enter.
    const std::vector<Step> steps = {
        {"click another column", [&] { ClickCell(grid, 0, 1); }, {"exit codigo", "enter nome", "cell nome"}},
        {"tab", [&] { realinput::KeyTo(View(grid), Qt::Key_Tab); }, {"exit nome", "enter saldo"}},
        {"left arrow", [&] { realinput::KeyTo(View(grid), Qt::Key_Left); }, {"exit saldo", "enter nome"}},
        {"same column, other row", [&] { ClickCell(grid, 2, 1); }, {"cell nome"}},
        {"up arrow", [&] { realinput::KeyTo(View(grid), Qt::Key_Up); }, {}},
        {"title", [&] { realinput::Click(View(grid)->horizontalHeader(), TitleCenter(grid, 3)); }, {"title nasc"}},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        // Cleared before each act, so events from opening the form or from the step before cannot
        // count for this one.
        log.clear();
        s.act();
        EXPECT_EQ(log.join(u", ").toStdString(), s.expected.join(u", ").toStdString());
    }
    EXPECT_EQ(grid->SelectedIndex(), 1) << "a title click leaves the current column";
    EXPECT_EQ(query->RecNo(), 2);
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
}

} // namespace
