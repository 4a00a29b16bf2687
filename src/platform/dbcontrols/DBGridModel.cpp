// The data grid's model, view and cell editor.
#include "DBGridModel.h"
#include "DBGrids.h"

#include "platform/controls/ApplicationEvents.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QScrollBar>
#include <QTimer>

namespace dbcontrols {

namespace {
// Lets Qt's table work on the grid's dataset: the model caches the row and column counts but reads
// the values when a cell is painted, and it grows as more records are fetched. The view passes
// moves of the current cell to the grid, and the delegate opens the cell editors. Both ask the
// delegate's Accept before an editor is left, and gOpenEditor is how the view finds the editor the
// delegate made. Writes, fetches and moves go into the grid inside Guarded.
constexpr int kFetchRows = 256;  // rows read at a time as the view scrolls
// A QPointer turns null by itself when Qt deletes the editor, so nothing has to clear it. It is
// shared by the grids, hence the viewport test in currentChanged.
QPointer<QWidget> gOpenEditor;    // the one cell editor open, if any
} // namespace

QVariant GridModel::data(const QModelIndex& index, int role) const
{
    if (!grid_ || !index.isValid()) return {};
    TField* f = grid_->ColumnField(index.column());
    TDataSet* ds = grid_->DataSet();
    if (!f || !ds) return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole: {
        const int recNo = grid_->RecNoOfRow(index.row());
        // Row number 0 is the record being inserted, which is not among the fetched ones, so its
        // value comes from the field itself.
        const QVariant v = recNo == 0 ? f->Value() : ds->FieldValueAt(recNo, f);
        // Display and edit text differ: the editor starts from TextOf, the same form UserWrote
        // compares with to see whether anything changed.
        return role == Qt::DisplayRole ? f->DisplayTextOf(v) : f->TextOf(v);
    }
    default: break;
    }
    const TDBGrid::Look* k = grid_->ColumnLook(index.column());
    if (!k) return {};
    switch (role) {
    case Qt::TextAlignmentRole: return int(k->align);
    case Qt::FontRole: return k->font;
    case Qt::ForegroundRole: return k->foreground;
    case Qt::BackgroundRole: return k->background;
    default: return {};
    }
}

QVariant GridModel::headerData(int section, Qt::Orientation o, int role) const
{
    if (!grid_) return {};
    if (o == Qt::Horizontal) {
        const TDBGrid::Look* k = grid_->ColumnLook(section);
        if (!k) return {};
        switch (role) {
        case Qt::DisplayRole: return grid_->ColumnTitle(section);
        case Qt::TextAlignmentRole: return int(k->titleAlign);
        case Qt::FontRole: return k->titleFont;
        case Qt::ForegroundRole: return k->titleForeground;
        case Qt::BackgroundRole: return k->titleBackground;
        default: return {};
        }
    }
    if (role != Qt::DisplayRole) return {};
    // The indicator: the current record, and whether it is being edited or inserted.
    if (section != grid_->RowOfCurrent()) return QString();
    TDataSet* ds = grid_->DataSet();
    const TDataSetState s = ds ? ds->State() : dsInactive;
    return s == dsInsert ? QStringLiteral("*") : s == dsEdit ? QStringLiteral("I") : QStringLiteral("\u25B6");
}

// A cell can be edited when the grid, its column, the field and the dataset all permit it and the
// field is of kind fkData.
Qt::ItemFlags GridModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags fl = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (!grid_ || !index.isValid()) return fl;
    TField* f = grid_->ColumnField(index.column());
    TDataSet* ds = grid_->DataSet();
    if (f && ds && grid_->Options().Contains(dgEditing) && !grid_->ReadOnly() && !f->ReadOnly() && ds->CanModify() &&
        !grid_->ColumnReadOnly(index.column()) && f->FieldKind() == fkData)
        fl |= Qt::ItemIsEditable;
    return fl;
}

bool GridModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!grid_ || role != Qt::EditRole || !index.isValid()) return false;
    // Starts as false, so a write that throws inside Guarded counts as refused.
    bool ok = false;
    Guarded([&] { ok = grid_->UserWrote(index.row(), index.column(), value.toString()); })();
    return ok;
}

bool GridModel::canFetchMore(const QModelIndex& parent) const
{
    TDataSet* ds = grid_ ? grid_->DataSet() : nullptr;
    return !parent.isValid() && ds && ds->Active() && !ds->AllRecordsFetched();
}

// Syncs even when the fetch failed, so that rows which did arrive are shown.
void GridModel::fetchMore(const QModelIndex& parent)
{
    if (!canFetchMore(parent)) return;
    Guarded([&] { grid_->DataSet()->FetchMoreRecords(kFetchRows); })();
    Sync();
}

// The counts are stored instead of read live because Qt must see them change between the begin and
// end calls; the dataset may change at other times.
void GridModel::Reset()
{
    beginResetModel();
    rows_ = grid_ ? grid_->RowCount() : 0;
    cols_ = grid_ ? grid_->VisibleColumnCount() : 0;
    endResetModel();
}

// Rows are added or removed at the end, wherever the record really was: going from 5 rows to 6
// announces row 5, and back to 5 removes row 5. That works because cells hold no values of their
// own, and the repaint below shows the shifted records.
void GridModel::Sync()
{
    if (!grid_) return;
    const int n = grid_->RowCount();
    if (n > rows_) {
        beginInsertRows({}, rows_, n - 1);
        rows_ = n;
        endInsertRows();
    } else if (n < rows_) {
        beginRemoveRows({}, n, rows_ - 1);
        rows_ = n;
        endRemoveRows();
    }
    // Cells are read as they paint: showing them again is enough.
    if (auto* view = qobject_cast<QTableView*>(QObject::parent())) {
        view->viewport()->update();
        view->verticalHeader()->viewport()->update();
    }
}

// ----- the view --------------------------------------------------------------------------------

GridView::GridView(TDBGrid* grid, QWidget* parent) : QTableView(parent), grid_(grid) {}

// The open editor is asked first, before the dataset moves. With refused text in cell (2,1) and a
// click on (3,1), the current cell goes back to (2,1) and UserMovedTo is not called. On an
// accepted move the row change goes to the grid before the column change.
void GridView::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    // Setting the current cell back below calls this method again; without this return the way
    // back would count as another move.
    if (restoring_) return;
    // A cell editor whose text is refused stays open on its cell.
    auto* delegate = static_cast<GridDelegate*>(itemDelegate());
    if (gOpenEditor && gOpenEditor->parentWidget() == viewport() && previous.isValid() && current != previous &&
        !delegate->Accept(gOpenEditor)) {
        ++restoring_;
        selectionModel()->setCurrentIndex(previous, QItemSelectionModel::ClearAndSelect);
        --restoring_;
        if (QWidget* e = gOpenEditor) e->setFocus();
        return;
    }
    QTableView::currentChanged(current, previous);
    if (grid_ && current.isValid() && (!previous.isValid() || current.row() != previous.row()))
        Guarded([&] { grid_->UserMovedTo(current.row()); })();
    if (grid_ && current.isValid() && previous.isValid() && current.column() != previous.column())
        Guarded([&] { grid_->CurrentColumnChanged(previous.column()); })();
}

// ----- the cell editor -------------------------------------------------------------------------

QWidget* GridDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QWidget* e = QStyledItemDelegate::createEditor(parent, option, index);
    // The editor writes in its column's font and alignment.
    if (auto* line = qobject_cast<QLineEdit*>(e); line && grid_)
        if (const TDBGrid::Look* k = grid_->ColumnLook(index.column())) {
            line->setAlignment(k->align);
            if (k->font.isValid()) line->setFont(k->font.value<QFont>());
        }
    if (e) {
        // The cell is noted on the editor because Accept gets just the widget and has to tell the
        // grid which column to check against.
        e->setProperty("gridRow", index.row());
        e->setProperty("gridCol", index.column());
        gOpenEditor = e;
    }
    return e;
}

// Checks line edits; another kind of editor is let through without a check.
bool GridDelegate::Accept(QWidget* editor) const
{
    auto* line = qobject_cast<QLineEdit*>(editor);
    if (!line || !grid_) return true;
    bool ok = true;
    Guarded([&] {
        ok = grid_->AcceptCellText(editor->property("gridRow").toInt(), editor->property("gridCol").toInt(),
                                   line->text());
    })();
    return ok;
}

// Guards the two other ways out of an editor, keys and loss of focus. Returning true keeps the
// event from the base class, which would otherwise commit the text and close the editor.
bool GridDelegate::eventFilter(QObject* object, QEvent* event)
{
    auto* editor = qobject_cast<QWidget*>(object);
    if (editor && event->type() == QEvent::KeyPress) {
        const int k = static_cast<QKeyEvent*>(event)->key();
        // Escape is not in this list, so refused text can still be given up.
        if ((k == Qt::Key_Tab || k == Qt::Key_Backtab || k == Qt::Key_Return || k == Qt::Key_Enter) && !Accept(editor))
            return true;
    } else if (editor && event->type() == QEvent::FocusOut) {
        QWidget* now = QApplication::focusWidget();
        const bool sibling = now && now != editor && now->window() == editor->window();
        // Checked when the focus goes to another widget of the same window. The editor's
        // ancestors, such as the view, are left out: a click on another cell is handled in
        // currentChanged.
        if (sibling && !now->isAncestorOf(editor) && !Accept(editor)) {
            QPointer<QWidget> keep = editor;
            // The focus is still changing hands at this point, so taking it back waits for the
            // next turn of the event loop; keep covers an editor deleted by then.
            QTimer::singleShot(0, editor, [keep] {
                if (keep) keep->setFocus();
            });
            return true;
        }
    }
    return QStyledItemDelegate::eventFilter(object, event);
}

} // namespace dbcontrols
