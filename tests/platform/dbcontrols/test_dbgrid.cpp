// The data grid and the navigator worked by real input over SQLite: rows read
// as the grid scrolls, cells edited and posted, refused cell text kept in its
// editor, navigator buttons following the dataset's state.
#include "DbControlsTestUtil.h"

#include "platform/dbcontrols/DBGrids.h"
#include "platform/dbcontrols/DBNavigator.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QTableView>
#include <QToolButton>

namespace {

// Adds a bound grid and helpers that address it by view row and column. Both count from 0, while
// RecNo counts from 1, so row 1 is record 2.
struct GridWindow : DbWindow {
    TDBGrid* MakeGrid()
    {
        auto* g = new TDBGrid(form);
        g->SetParent(form);
        g->SetBounds(10, 10, 600, 200);
        g->SetDataSource(source);
        return g;
    }
    QTableView* View(TDBGrid* g) { return g->View(); }
    // The point is in viewport coordinates, and a cell scrolled out of sight has no point there to
    // click.
    QPoint CellCenter(TDBGrid* g, int row, int col)
    {
        QTableView* v = View(g);
        return v->visualRect(v->model()->index(row, col)).center();
    }
    void ClickCell(TDBGrid* g, int row, int col) { realinput::Click(View(g)->viewport(), CellCenter(g, row, col)); }
    // Reads the display text, so a field's display format applies.
    QString Cell(TDBGrid* g, int row, int col) { return View(g)->model()->index(row, col).data().toString(); }
    QString Indicator(TDBGrid* g, int row) { return View(g)->model()->headerData(row, Qt::Vertical).toString(); }
};

TEST_F(GridWindow, ReadsRowsOnlyAsTheViewScrolls)
{
    // Adds codigo 4 to 5000 to the three rows already there, making 5000 in all, before the query
    // is opened.
    Exec("WITH RECURSIVE n(i) AS (SELECT 4 UNION ALL SELECT i + 1 FROM n WHERE i < 5000) "
         "INSERT INTO clientes (codigo, nome) SELECT i, 'nome ' || i FROM n");
    auto* grid = MakeGrid();
    ShowForm();
    query->Open();
    // The limit is loose on purpose: what matters is that far fewer than 5000 rows were read.
    EXPECT_LT(query->FetchedRecordCount(), 1000) << "opening reads only what the view needs";
    EXPECT_EQ(Cell(grid, 0, 1), "Ana");
    EXPECT_EQ(Indicator(grid, 0), QStringLiteral("\u25B6"));

    ClickCell(grid, 1, 1);
    EXPECT_EQ(query->RecNo(), 2) << "the current row is the record";
    for (int i = 0; i < 5; ++i) realinput::KeyTo(View(grid), Qt::Key_PageDown);
    EXPECT_GT(query->RecNo(), 20);
    // The view's row and the record number must stay one apart after each kind of move.
    EXPECT_EQ(View(grid)->currentIndex().row(), query->RecNo() - 1);
    EXPECT_LT(query->FetchedRecordCount(), 1000);

    // Going to the last record needs the remaining rows, so from here the row count is the full
    // one.
    query->Last();
    EXPECT_EQ(View(grid)->model()->rowCount(), 5000);
    EXPECT_EQ(View(grid)->currentIndex().row(), 4999) << "the view follows the dataset";
    EXPECT_EQ(Cell(grid, 4999, 1), "nome 5000");
}

TEST_F(GridWindow, EditedCellsArePostedWhenTheRowChanges)
{
    auto* grid = MakeGrid();
    ShowForm();
    query->Open();
    query->FieldByName("SALDO")->SetDisplayFormat(QStringLiteral("0.00"));
    ClickCell(grid, 0, 1);
    // Typing on a selected cell opens its editor and replaces the content: the result is Zeca, not
    // AnaZeca.
    realinput::TypeTo(View(grid), QStringLiteral("Zeca"));
    // Return writes the cell to the field but does not post the row, so the state stays dsEdit.
    realinput::KeyTo(View(grid), Qt::Key_Return);
    EXPECT_EQ(query->State(), dsEdit);
    EXPECT_EQ(Indicator(grid, 0), "I");
    EXPECT_EQ(query->FieldByName("NOME")->AsString(), "Zeca");

    realinput::KeyTo(View(grid), Qt::Key_Right);
    realinput::TypeTo(View(grid), QStringLiteral("99.5"));
    realinput::KeyTo(View(grid), Qt::Key_Return);
    EXPECT_EQ(Cell(grid, 0, 2), "99.50") << "the display format";
    // Moving to another row is what posts, and both changed cells are saved together.
    realinput::KeyTo(View(grid), Qt::Key_Down);
    EXPECT_EQ(query->State(), dsBrowse) << "leaving the row posts it";
    EXPECT_EQ(query->RecNo(), 2);
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
    EXPECT_EQ(ReadBack("SELECT nome || '/' || saldo FROM clientes WHERE codigo = 1").toString(), "Zeca/99.5");
}

TEST_F(GridWindow, ARefusedCellTextStaysInItsEditor)
{
    auto* grid = MakeGrid();
    ShowForm();
    query->Open();
    // Row 1, column 2 is Bruno's saldo, which is 0.
    ClickCell(grid, 1, 2);
    realinput::TypeTo(View(grid), QStringLiteral("abc"));
    realinput::KeyTo(View(grid), Qt::Key_Return);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].contains("not a valid floating point value")) << errors[0].toStdString();
    // The cast gives null if the focus went back to the grid, so it also checks that the editor
    // kept the focus.
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_TRUE(editor) << "the editor is still open";
    EXPECT_EQ(editor->text(), "abc");
    // The refused text reached neither the field nor, as checked at the end, the file.
    EXPECT_EQ(query->FieldByName("SALDO")->AsFloat(), 0.0);

    realinput::KeyTo(View(grid), Qt::Key_Escape);  // the editor goes
    realinput::KeyTo(View(grid), Qt::Key_Escape);  // the edit goes
    EXPECT_EQ(query->State(), dsBrowse);
    EXPECT_DOUBLE_EQ(ReadBack("SELECT saldo FROM clientes WHERE codigo = 2").toDouble(), 0.0);
}

TEST_F(GridWindow, InsertKeyAddsARowThatIsPosted)
{
    auto* grid = MakeGrid();
    ShowForm();
    query->Open();
    // The last row, and column 0 so that the first typing goes into codigo.
    ClickCell(grid, 2, 0);
    realinput::KeyTo(View(grid), Qt::Key_Down);  // past the last row
    EXPECT_EQ(query->State(), dsInsert);
    // The new row counts in the view before it is posted: three stored rows and this one.
    EXPECT_EQ(View(grid)->model()->rowCount(), 4);
    EXPECT_EQ(Indicator(grid, 3), "*");
    realinput::TypeTo(View(grid), QStringLiteral("7"));
    // Tab keeps the 7 and moves on to the name within the same new row.
    realinput::KeyTo(View(grid), Qt::Key_Tab);
    realinput::TypeTo(View(grid), QStringLiteral("Dora"));
    realinput::KeyTo(View(grid), Qt::Key_Return);
    // Leaving the new row posts it, as it does for an edited one.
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
    // One character per button from nbFirst to nbRefresh, 1 for enabled, so a whole state is
    // compared at once. While editing the last record, 1100110110 has Edit and Refresh off and
    // Post and Cancel on.
    auto enabled = [&] {
        QString s;
        for (int b = nbFirst; b <= nbRefresh; ++b) s += nav->Button(TNavigateBtn(b))->isEnabled() ? u'1' : u'0';
        return s;
    };
    auto click = [&](TNavigateBtn b) {
        QToolButton* t = nav->Button(b);
        realinput::Click(t, QPoint(t->width() / 2, t->height() / 2));
    };
    // With no open dataset behind the source, every button is off.
    EXPECT_EQ(enabled(), "0000000000") << "closed";
    EXPECT_EQ(nav->Button(nbFirst)->toolTip(), "Primeiro registro");
    EXPECT_EQ(nav->Button(nbPost)->toolTip(), "Gravar alterações");
    // Opening stands on the first record, so the first two buttons are off, as are Post and Cancel
    // with no edit under way.
    query->Open();
    //                    F P N L I D E P C R
    EXPECT_EQ(enabled(), "0011111001");
    click(nbNext);
    EXPECT_EQ(query->RecNo(), 2);
    EXPECT_EQ(View(grid)->currentIndex().row(), 1);
    EXPECT_EQ(enabled(), "1111111001");
    click(nbLast);
    // On the last record the two forward buttons are off instead.
    EXPECT_EQ(enabled(), "1100111001");
    click(nbEdit);
    EXPECT_EQ(query->State(), dsEdit);
    EXPECT_EQ(enabled(), "1100110110");
    click(nbCancel);
    click(nbInsert);
    EXPECT_EQ(query->State(), dsInsert);
    click(nbCancel);
    EXPECT_EQ(query->State(), dsBrowse);

    // A server error on post: its message, and the record stays in edit state.
    query->First();
    click(nbEdit);
    // Set from code, since the navigator alone is under test here; key 2 is already Bruno's.
    query->FieldByName("CODIGO")->SetAsInteger(2);
    // Unlike a Post called from code, a failed click puts its message in errors.
    click(nbPost);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].contains("UNIQUE constraint failed")) << errors[0].toStdString();
    EXPECT_EQ(query->State(), dsEdit);
    click(nbCancel);

    // Captured by reference below, so changing it alters the reply to the next question without a
    // new routine.
    bool answer = false;
    QString asked;
    // The routine is global and its replacement refers to locals of this test, so the old one must
    // be back before the test ends.
    const auto saved = dbcontrols::ConfirmRoutine;
    dbcontrols::ConfirmRoutine = [&](const QString& q) { asked = q; return answer; };
    // The reply is no, so the question is asked but all three rows stay.
    click(nbDelete);
    EXPECT_EQ(asked, "Excluir registro?");
    EXPECT_EQ(ReadBack("SELECT count(*) FROM clientes").toInt(), 3);
    answer = true;
    click(nbDelete);
    EXPECT_EQ(ReadBack("SELECT count(*) FROM clientes").toInt(), 2);
    EXPECT_EQ(View(grid)->model()->rowCount(), 2);
    dbcontrols::ConfirmRoutine = saved;
}


TEST_F(GridWindow, OptionsShapeTheViewAndMultiSelectPicksRecords)
{
    auto* grid = MakeGrid();
    // The two columns are made in the two possible ways: built alone and then given its
    // collection, or added by the collection itself.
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
    // The query has seven fields; once columns are declared, only those are shown.
    ASSERT_EQ(v->model()->columnCount(), 2) << "persistent columns only";
    EXPECT_EQ(v->model()->headerData(0, Qt::Horizontal).toString(), "Cliente");
    EXPECT_EQ(v->model()->headerData(1, Qt::Horizontal).toString(), "saldo") << "the field's label";
    EXPECT_EQ(v->columnWidth(0), 150);
    EXPECT_FALSE(v->model()->flags(v->model()->index(0, 1)) & Qt::ItemIsEditable) << "a read-only column";
    EXPECT_TRUE(v->model()->flags(v->model()->index(0, 0)) & Qt::ItemIsEditable);

    TDBGridOptions o = grid->Options();
    // dgEditing is not removed by this call, so its absence below comes from dgRowSelect.
    grid->SetOptions(o.Exclude(dgTitles).Exclude(dgIndicator).Include(dgRowSelect).Include(dgMultiSelect));
    EXPECT_FALSE(v->horizontalHeader()->isVisible());
    EXPECT_FALSE(v->verticalHeader()->isVisible());
    EXPECT_FALSE(grid->Options().Contains(dgEditing)) << "whole-row selection leaves editing off";
    ClickCell(grid, 0, 0);
    // With Ctrl the row joins the selection instead of replacing it, and it becomes the current
    // record: rows 0 and 2 are records 1 and 3.
    realinput::Click(v->viewport(), CellCenter(grid, 2, 0), Qt::LeftButton, Qt::ControlModifier);
    EXPECT_EQ(grid->SelectedRecNos(), std::vector<int>({1, 3}));
    EXPECT_EQ(query->RecNo(), 3);
}

} // namespace
