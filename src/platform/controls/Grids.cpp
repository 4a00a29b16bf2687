/*
 * Keeps a grid's counts, sizes, options and current cell in its own fields and copies them to a
 * QTableWidget once that widget exists. Setters check a value, store it and then push it to the
 * table, so the grid can be set up before it has a widget. Two table signals bring user actions
 * back: a moved current cell ends in SelectCell, an edited cell in CellEdited. The counter
 * syncing_ tells the grid's own changes to the table from the user's. Painting runs from the
 * delegate to DrawCell, which gets its text from the virtual CellText; the string grid answers
 * that from its own rows.
 */
#include "Grids.h"
#include "ApplicationEvents.h"
#include "Canvas.h"
#include "ControlWidgets.h"
#include "platform/rtti/Filer.h"

#include <QHeaderView>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTableWidget>

static QVariant Sender(TObject* o) { return QVariant::fromValue<TObject*>(o); }

namespace {
const TypeInfo* TypeDrawCellEvent()
{
    // The function-local static builds the event type on the first call and hands out the same
    // pointer afterwards.
    static const TypeInfo* t = rtti::MakeEvent("TDrawCellEvent", {{"Sender", "TObject"}, {"ACol", "Integer"},
        {"ARow", "Integer"}, {"Rect", "TRect"}, {"State", "TGridDrawState"}});
    return t;
}
const TypeInfo* TypeSelectCellEvent()
{
    // CanSelect carries an extra true because it is an answer as well as an argument: SelectCell
    // reads it back after the handler has run.
    static const TypeInfo* t = rtti::MakeEvent("TSelectCellEvent", {{"Sender", "TObject"}, {"ACol", "Integer"},
        {"ARow", "Integer"}, {"CanSelect", "Boolean", true}});
    return t;
}

// Hands the painting of each cell back to the grid, so that fixed cells, selection and OnDrawCell
// are handled in one place, TDrawGrid::DrawCell. Nothing of the standard item painting runs.
class GridDelegate : public QStyledItemDelegate {
public:
    GridDelegate(TDrawGrid* grid, QObject* parent) : QStyledItemDelegate(parent), grid_(grid) {}
    void paint(QPainter* p, const QStyleOptionViewItem& opt, const QModelIndex& index) const override
    {
        TGridDrawState st;
        if (opt.state & QStyle::State_Selected) st.Include(gdSelected);
        if (opt.state & QStyle::State_HasFocus) st.Include(gdFocused);
        // Either index is enough to make a cell fixed: with one fixed column and one fixed row,
        // column 0 of row 3 and column 3 of row 0 both count.
        if (index.column() < grid_->FixedCols() || index.row() < grid_->FixedRows()) st.Include(gdFixed);
        // DrawCell changes pen and font, and an OnDrawCell handler may change more; save and
        // restore keep that from reaching the next cell.
        p->save();
        grid_->DrawCell(*p, index.column(), index.row(), opt.rect, st);
        p->restore();
    }

private:
    TDrawGrid* grid_;
};

// Throws when v is below min; v equal to min passes. The setters call it before they store
// anything, so a refused value leaves the grid as it was.
void CheckCount(int v, int min, const char* what)
{
    if (v < min) throw EInvalidOperation(QStringLiteral("%1 cannot be less than %2 (%3)").arg(QLatin1String(what)).arg(min).arg(v));
}
} // namespace

// ----- TDrawGrid -------------------------------------------------------------------------------

static void DescribeGrid(auto& b)
{
    using namespace controls;
    using G = TDrawGrid;
    Publish(b, {"Align", "Anchors", "BiDiMode"});
    b.template Enum<&G::BorderStyle, &G::SetBorderStyle>("BorderStyle", bsSingle);
    Publish(b, {"Color"});
    // The defaults given in this list repeat the initial values of the fields in the class, so a
    // change to one needs the same change in the other.
    b.template Int<&G::ColCount, &G::SetColCount>("ColCount", 5);
    Publish(b, {"Constraints", "Ctl3D"});
    b.template Int<&G::DefaultColWidth, &G::SetDefaultColWidth>("DefaultColWidth", 64);
    b.template Int<&G::DefaultRowHeight, &G::SetDefaultRowHeight>("DefaultRowHeight", 24);
    b.template Bool<&G::DefaultDrawing, &G::SetDefaultDrawing>("DefaultDrawing", true);
    Publish(b, {"DragCursor", "DragKind", "DragMode", "Enabled"});
    b.template Ord<&G::FixedColor, &G::SetFixedColor>("FixedColor", rtti::TypeColor(), clBtnFace);
    // Listed after ColCount, as FixedRows is after RowCount. The order matters to whoever sets
    // them in turn: FixedCols 6 is accepted only once ColCount is above 6, and the initial count
    // is 5.
    b.template Int<&G::FixedCols, &G::SetFixedCols>("FixedCols", 1);
    b.template Int<&G::RowCount, &G::SetRowCount>("RowCount", 5);
    b.template Int<&G::FixedRows, &G::SetFixedRows>("FixedRows", 1);
    Publish(b, {"Font"});
    b.template Int<&G::GridLineWidth, &G::SetGridLineWidth>("GridLineWidth", 1);
    b.template SetProp<&G::Options, &G::SetOptions>(
        "Options", TGridOptions{goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine, goRangeSelect}.Bits());
    Publish(b, {"ParentBiDiMode", "ParentColor", "ParentCtl3D", "ParentFont", "ParentShowHint", "PopupMenu"});
    b.template Enum<&G::ScrollBars, &G::SetScrollBars>("ScrollBars", ssBoth);
    Publish(b, {"ShowHint", "TabOrder"});
    Publish(b, "TabStop", true);
    Publish(b, {"Visible", "OnClick"});
    b.template Event<&G::OnColumnMoved>("OnColumnMoved");
    Publish(b, {"OnContextPopup", "OnDblClick", "OnDragDrop", "OnDragOver"});
    b.template Event<&G::OnDrawCell>("OnDrawCell", TypeDrawCellEvent());
    Publish(b, {"OnEndDrag", "OnEnter", "OnExit"});
    b.template Event<&G::OnGetEditText>("OnGetEditText");
    Publish(b, {"OnKeyDown", "OnKeyPress", "OnKeyUp", "OnMouseDown", "OnMouseMove", "OnMouseUp"});
    b.template Event<&G::OnRowMoved>("OnRowMoved");
    b.template Event<&G::OnSelectCell>("OnSelectCell", TypeSelectCellEvent());
    b.template Event<&G::OnSetEditText>("OnSetEditText");
    Publish(b, {"OnStartDrag"});
    b.template Event<&G::OnTopLeftChanged>("OnTopLeftChanged");
}

VCL_DEFINE_CLASS(TDrawGrid, TWinControl, [](ClassBuilder<TDrawGrid>& b) { DescribeGrid(b); })

TDrawGrid::TDrawGrid(TComponent* owner) : TWinControl(owner)
{
    controlStyle_ = {csCaptureMouse, csOpaque, csDoubleClicks, csClickEvents};
    SetTabStop(true);
    SetColor(clWindow);
    SetParentColor(false);
    SetBounds(0, 0, 320, 120);
    // From here on each vector has exactly one entry per column or row; CellRect and ApplyShape
    // index them without a further test.
    colWidths_.assign(size_t(colCount_), defaultColWidth_);
    rowHeights_.assign(size_t(rowCount_), defaultRowHeight_);
}

TDrawGrid::~TDrawGrid() = default;

// The cast relies on CreateWidget being the place where the widget is made. Before that the result
// is null, which is why callers test it.
QTableWidget* TDrawGrid::Table() const { return static_cast<QTableWidget*>(widget_.data()); }

// Builds the table with both headers hidden, since fixed rows and columns are ordinary cells here.
// Sizes, options and current cell are not set yet; InitWidget does that.
QWidget* TDrawGrid::CreateWidget(QWidget* parent)
{
    auto* t = new QTableWidget(parent);
    t->horizontalHeader()->hide();
    t->verticalHeader()->hide();
    // A view does not own its delegate, so the parent t is what deletes it together with the
    // table.
    t->setItemDelegate(new GridDelegate(this, t));
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // An item view gets its mouse input on the viewport, not on the table itself, so the viewport
    // has to be attached as well.
    ControlEventFilter::AttachChild(t->viewport(), this);
    QObject::connect(t, &QTableWidget::currentCellChanged, t, Guarded([this, t](int r, int c, int oldR, int oldC) {
        // Negative indexes mean the table has no current cell. A raised syncing_ means the grid
        // moved the cell itself, and OnSelectCell must not be asked.
        if (syncing_ || r < 0 || c < 0) return;
        if (!SelectCell(c, r)) {
            // On refusal the table has already moved, so it is sent back. Without the raised
            // counter that move would come in here again and ask about the old cell.
            ++syncing_;
            t->setCurrentCell(oldR, oldC);
            --syncing_;
        }
    }));
    QObject::connect(t, &QTableWidget::cellChanged, t, Guarded([this, t](int r, int c) {
        // Setting the text or flags of an item also emits cellChanged; the counter lets only edits
        // made in the table through to CellEdited.
        if (syncing_) return;
        CellEdited(c, r, t->item(r, c) ? t->item(r, c)->text() : QString());
    }));
    return t;
}

// Brings a new table up to the stored state. The two setters at the end are given their own
// current values, because their stored fields were set while there was no table to receive them.
void TDrawGrid::InitWidget(QWidget* w)
{
    TWinControl::InitWidget(w);
    ApplyShape();
    ApplyOptions();
    SetBorderStyle(borderStyle_);
    SetScrollBars(scrollBars_);
}

// Copies counts, sizes, cell contents and current cell to the table. The size vectors must already
// match the counts, so SizeChanged resizes them before it calls this.
void TDrawGrid::ApplyShape()
{
    QTableWidget* t = Table();
    if (!t) return;
    // A count, not a flag: RefreshCell raises and lowers it again inside this section, and a flag
    // would be cleared after the first cell.
    ++syncing_;
    t->setColumnCount(colCount_);
    t->setRowCount(rowCount_);
    for (int c = 0; c < colCount_; ++c) t->setColumnWidth(c, colWidths_[size_t(c)]);
    for (int r = 0; r < rowCount_; ++r) t->setRowHeight(r, rowHeights_[size_t(r)]);
    for (int r = 0; r < rowCount_; ++r)
        for (int c = 0; c < colCount_; ++c) RefreshCell(c, r);
    // Comes after the counts are set, since the table can only make a cell current that it has.
    if (col_ < colCount_ && row_ < rowCount_) t->setCurrentCell(row_, col_);
    --syncing_;
}

// Rebuilds one table item from CellText and the options. Cells the table does not have are
// skipped, so callers need not know whether it exists. Negative indexes are not tested; callers
// pass checked or counted ones.
void TDrawGrid::RefreshCell(int col, int row)
{
    QTableWidget* t = Table();
    if (!t || col >= t->columnCount() || row >= t->rowCount()) return;
    ++syncing_;
    QTableWidgetItem* item = t->item(row, col);
    // Items are made on first use, and the table owns them once set.
    if (!item) t->setItem(row, col, item = new QTableWidgetItem);
    item->setText(CellText(col, row));
    Qt::ItemFlags flags = Qt::ItemIsEnabled;
    // Fixed cells stay enabled but can be neither selected nor edited, whatever the options say.
    const bool fixed = col < fixedCols_ || row < fixedRows_;
    if (!fixed) flags |= Qt::ItemIsSelectable;
    if (!fixed && options_.Contains(goEditing)) flags |= Qt::ItemIsEditable;
    item->setFlags(flags);
    --syncing_;
}

void TDrawGrid::ApplyOptions()
{
    QTableWidget* t = Table();
    if (!t) return;
    // The table has one switch for its lines in both directions, so either option turns on both.
    t->setShowGrid(options_.Contains(goVertLine) || options_.Contains(goHorzLine));
    t->setSelectionBehavior(options_.Contains(goRowSelect) ? QAbstractItemView::SelectRows : QAbstractItemView::SelectItems);
    t->setSelectionMode(options_.Contains(goRangeSelect) ? QAbstractItemView::ContiguousSelection
                                                         : QAbstractItemView::SingleSelection);
    t->setEditTriggers(options_.Contains(goEditing)
                           ? QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed
                           : QAbstractItemView::NoEditTriggers);
    t->horizontalHeader()->setSectionResizeMode(options_.Contains(goColSizing) ? QHeaderView::Interactive : QHeaderView::Fixed);
    t->verticalHeader()->setSectionResizeMode(options_.Contains(goRowSizing) ? QHeaderView::Interactive : QHeaderView::Fixed);
    t->setTabKeyNavigation(options_.Contains(goTabs));
    // goEditing is also part of each item's flags, so the items have to be renewed after the edit
    // triggers.
    for (int r = 0; r < rowCount_; ++r)
        for (int c = 0; c < colCount_; ++c) RefreshCell(c, r);
}

// Fits sizes and current cell to counts that are already stored, then updates the table. Columns
// that remain keep their widths and new ones get the default. The old counts are not needed here.
void TDrawGrid::SizeChanged(int, int)
{
    colWidths_.resize(size_t(colCount_), defaultColWidth_);
    rowHeights_.resize(size_t(rowCount_), defaultRowHeight_);
    // Moves the current cell out of the fixed area and inside the grid: with ColCount cut to 3 and
    // one fixed column, col_ 4 becomes 2; with FixedCols raised to 3 of 5, col_ 1 becomes 3. The
    // inner min keeps the lower bound from passing the upper one, which std::clamp requires.
    col_ = std::clamp(col_, std::min(fixedCols_, colCount_ - 1), colCount_ - 1);
    row_ = std::clamp(row_, std::min(fixedRows_, rowCount_ - 1), rowCount_ - 1);
    ApplyShape();
}

void TDrawGrid::SetColCount(int v)
{
    CheckCount(v, 1, "ColCount");
    // At least one column must stay free: with two fixed columns, 2 is refused and 3 accepted.
    if (v <= fixedCols_) throw EInvalidOperation(QStringLiteral("ColCount must be greater than FixedCols (%1)").arg(v));
    int old = colCount_;
    // The new count has to be stored before SizeChanged, which reads it. That call is virtual, so
    // a string grid resizes its cells at this point too.
    colCount_ = v;
    SizeChanged(old, rowCount_);
}

void TDrawGrid::SetRowCount(int v)
{
    CheckCount(v, 1, "RowCount");
    if (v <= fixedRows_) throw EInvalidOperation(QStringLiteral("RowCount must be greater than FixedRows (%1)").arg(v));
    int old = rowCount_;
    rowCount_ = v;
    SizeChanged(colCount_, old);
}

void TDrawGrid::SetFixedCols(int v)
{
    CheckCount(v, 0, "FixedCols");
    if (v >= colCount_) throw EInvalidOperation(QStringLiteral("Fixed column count must be less than column count"));
    fixedCols_ = v;
    // The counts have not changed, but the current cell may now lie in a fixed column and the item
    // flags depend on the fixed count; SizeChanged settles both.
    SizeChanged(colCount_, rowCount_);
}

void TDrawGrid::SetFixedRows(int v)
{
    CheckCount(v, 0, "FixedRows");
    if (v >= rowCount_) throw EInvalidOperation(QStringLiteral("Fixed row count must be less than row count"));
    fixedRows_ = v;
    SizeChanged(colCount_, rowCount_);
}

void TDrawGrid::SetDefaultColWidth(int v)
{
    CheckCount(v, 0, "DefaultColWidth");
    defaultColWidth_ = v;
    // Replaces every width, including those set singly through SetColWidths.
    colWidths_.assign(size_t(colCount_), v);
    ApplyShape();
}

void TDrawGrid::SetDefaultRowHeight(int v)
{
    CheckCount(v, 0, "DefaultRowHeight");
    defaultRowHeight_ = v;
    // As with the columns, heights set row by row are lost here.
    rowHeights_.assign(size_t(rowCount_), v);
    ApplyShape();
}

void TDrawGrid::SetOptions(TGridOptions o) { options_ = o; ApplyOptions(); }
// The cells are painted on the viewport, a widget of its own, so it is updated beside the control.
void TDrawGrid::SetFixedColor(TColor c) { fixedColor_ = c; Invalidate(); if (Table()) Table()->viewport()->update(); }
void TDrawGrid::SetDefaultDrawing(bool v) { defaultDrawing_ = v; if (Table()) Table()->viewport()->update(); }

void TDrawGrid::SetGridLineWidth(int v)
{
    CheckCount(v, 0, "GridLineWidth");
    // CellRect adds this width after each column and row it passes.
    gridLineWidth_ = v;
}

void TDrawGrid::SetScrollBars(TScrollStyle s)
{
    scrollBars_ = s;
    if (QTableWidget* t = Table()) {
        // The style decides which bars may appear; a permitted bar still shows only when the cells
        // do not fit.
        t->setHorizontalScrollBarPolicy(s == ssHorizontal || s == ssBoth ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
        t->setVerticalScrollBarPolicy(s == ssVertical || s == ssBoth ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    }
}

void TDrawGrid::SetBorderStyle(TBorderStyle s)
{
    borderStyle_ = s;
    if (QTableWidget* t = Table()) t->setFrameShape(s == bsSingle ? QFrame::StyledPanel : QFrame::NoFrame);
}

int TDrawGrid::ColWidths(int col) const
{
    // Row 0 stands in for the row here, as column 0 does in RowHeights: both counts are at least
    // 1, so only the index asked for can fail.
    CheckCell(col, 0);
    return colWidths_[size_t(col)];
}

void TDrawGrid::SetColWidths(int col, int width)
{
    CheckCell(col, 0);
    CheckCount(width, 0, "ColWidths");
    colWidths_[size_t(col)] = width;
    if (QTableWidget* t = Table()) t->setColumnWidth(col, width);
}

int TDrawGrid::RowHeights(int row) const
{
    CheckCell(0, row);
    return rowHeights_[size_t(row)];
}

void TDrawGrid::SetRowHeights(int row, int height)
{
    CheckCell(0, row);
    CheckCount(height, 0, "RowHeights");
    rowHeights_[size_t(row)] = height;
    if (QTableWidget* t = Table()) t->setRowHeight(row, height);
}

// Throws EListError for a cell outside the grid. Fixed cells pass; SetCol and SetRow refuse those
// themselves.
void TDrawGrid::CheckCell(int col, int row) const
{
    if (col < 0 || col >= colCount_ || row < 0 || row >= rowCount_)
        throw EListError(QStringLiteral("Grid index out of range (column %1, row %2)").arg(col).arg(row));
}

// Moves the current cell from code. Unlike a move by the user this does not ask OnSelectCell,
// because syncing_ is raised while the table follows.
void TDrawGrid::SetCol(int c)
{
    CheckCell(c, row_);
    if (c < fixedCols_) throw EInvalidOperation(QStringLiteral("Cannot select a fixed column (%1)").arg(c));
    col_ = c;
    if (QTableWidget* t = Table()) { ++syncing_; t->setCurrentCell(row_, col_); --syncing_; }
}

void TDrawGrid::SetRow(int r)
{
    CheckCell(col_, r);
    if (r < fixedRows_) throw EInvalidOperation(QStringLiteral("Cannot select a fixed row (%1)").arg(r));
    row_ = r;
    if (QTableWidget* t = Table()) { ++syncing_; t->setCurrentCell(row_, col_); --syncing_; }
}

// Adds up the sizes before the cell, each with one line width. With the defaults, column 2 of row
// 1 gives x = 2 * (64 + 1) = 130 and y = 24 + 1 = 25, size 64 by 24. The origin is the corner of
// cell 0, 0, without scrolling.
QRect TDrawGrid::CellRect(int col, int row) const
{
    CheckCell(col, row);
    int x = 0, y = 0;
    for (int c = 0; c < col; ++c) x += colWidths_[size_t(c)] + gridLineWidth_;
    for (int r = 0; r < row; ++r) y += rowHeights_[size_t(r)] + gridLineWidth_;
    return QRect(x, y, colWidths_[size_t(col)], rowHeights_[size_t(row)]);
}

bool TDrawGrid::SelectCell(int col, int row)
{
    if (OnSelectCell) {
        // The last argument starts as true, so a handler that leaves it alone allows the move.
        QVariantList args{Sender(this), col, row, true};
        OnSelectCell.Invoke(args);
        if (!args[3].toBool()) return false;
    }
    // Reached only when the move is allowed; after a refusal the old cell is still stored,
    // matching the one the table is sent back to.
    col_ = col;
    row_ = row;
    return true;
}

// Paints in layers: background, then bevel and text if DefaultDrawing is on, then OnDrawCell on
// top. With DefaultDrawing off the handler still finds the background filled.
void TDrawGrid::DrawCell(QPainter& p, int col, int row, const QRect& r, TGridDrawState state)
{
    const bool fixed = state.Contains(gdFixed);
    // Fixed wins over selected, so a fixed cell keeps its colour even when the table reports it as
    // selected.
    const bool selected = state.Contains(gdSelected) && !fixed;
    QColor back = ToQColor(fixed ? fixedColor_ : Color());
    if (selected && widget_) back = widget_->palette().color(QPalette::Highlight);
    p.fillRect(r, back);
    if (defaultDrawing_) {
        if (fixed) {
            QRect fr = r.adjusted(0, 0, -1, -1);
            p.setPen(ToQColor(clBtnHighlight));
            p.drawLine(fr.topLeft(), fr.topRight());
            p.drawLine(fr.topLeft(), fr.bottomLeft());
            p.setPen(ToQColor(clBtnShadow));
            p.drawLine(fr.bottomLeft(), fr.bottomRight());
            p.drawLine(fr.topRight(), fr.bottomRight());
        }
        p.setFont(Font()->ToQFont());
        p.setPen(selected && widget_ ? widget_->palette().color(QPalette::HighlightedText) : ToQColor(Font()->Color()));
        p.drawText(r.adjusted(2, 2, -2, -2), Qt::AlignLeft | Qt::AlignTop, CellText(col, row));
    }
    if (OnDrawCell) {
        // The canvas borrows the delegate's painter between Begin and End, so the handler draws
        // straight into the cell. It starts out with the grid's font.
        TCanvas canvas;
        canvas.Font()->Assign(Font());
        canvas.Begin(&p);
        // The state travels as its bit value, since the arguments are variants.
        OnDrawCell.Call({Sender(this), col, row, r, qint64(state.Bits())});
        canvas.End();
    }
}

void TDrawGrid::DefineProperties(TFiler& filer)
{
    TWinControl::DefineProperties(filer);
    // Sizes are stored only when some differ from the default, as integer lists.
    auto define = [&](const char* name, std::vector<int>& sizes, const int& def, auto apply) {
        // One odd size is enough to store the whole list: five columns with one set to 80 give 64,
        // 80, 64, 64, 64.
        bool differs = std::any_of(sizes.begin(), sizes.end(), [&](int v) { return v != def; });
        filer.DefineProperty(
            QString::fromLatin1(name),
            [this, &sizes, apply](const StreamValue& v) {
                if (v.type != ValueType::List) throw EReadError(QStringLiteral("Invalid property value: sizes need a list"));
                // The shorter of the two lengths counts. Extra values are ignored, and columns
                // without a value keep their width.
                for (size_t i = 0; i < v.items.size() && i < sizes.size(); ++i) sizes[i] = int(v.items[i].AsInteger());
                apply();
            },
            [&sizes] {
                std::vector<StreamValue> items;
                for (int s : sizes) items.push_back(StreamValue::Int(s));
                return StreamValue::ListOf(std::move(items));
            },
            differs);
    };
    define("ColWidths", colWidths_, defaultColWidth_, [this] { ApplyShape(); });
    define("RowHeights", rowHeights_, defaultRowHeight_, [this] { ApplyShape(); });
}

// ----- TStringGrid -----------------------------------------------------------------------------

VCL_DEFINE_CLASS(TStringGrid, TDrawGrid, NoProperties<TStringGrid>)

TStringGrid::TStringGrid(TComponent* owner) : TDrawGrid(owner)
{
    // While the base constructor runs, calls cannot reach this class's override, so the cells get
    // their first size here.
    SizeChanged(ColCount(), RowCount());
}

// Resizes text and objects to the new counts. Cells cut off lose their contents; growing again
// brings empty text and null objects.
void TStringGrid::SizeChanged(int oldCols, int oldRows)
{
    cells_.resize(size_t(RowCount()));
    objects_.resize(size_t(RowCount()));
    for (auto& row : cells_) row.resize(size_t(ColCount()));
    for (auto& row : objects_) row.resize(size_t(ColCount()), nullptr);
    // Comes last because it refreshes the table through CellText, which reads the cells resized
    // above.
    TDrawGrid::SizeChanged(oldCols, oldRows);
}

QString TStringGrid::Cells(int col, int row) const
{
    CheckCell(col, row);
    return cells_[size_t(row)][size_t(col)];
}

void TStringGrid::SetCells(int col, int row, const QString& s)
{
    CheckCell(col, row);
    cells_[size_t(row)][size_t(col)] = s;
    // Shows the new text without raising OnSetEditText, as RefreshCell holds syncing_ while it
    // writes.
    RefreshCell(col, row);
}

TObject* TStringGrid::Objects(int col, int row) const
{
    CheckCell(col, row);
    return objects_[size_t(row)][size_t(col)];
}

void TStringGrid::SetObjects(int col, int row, TObject* o)
{
    CheckCell(col, row);
    // Only the pointer is kept; replacing it or shrinking the grid does not delete the object.
    objects_[size_t(row)][size_t(col)] = o;
}

QStringList TStringGrid::Cols(int col) const
{
    CheckCell(col, 0);
    QStringList out;
    // The result is a copy with one string per row, fixed rows included; changing it does not
    // change the grid.
    for (const auto& row : cells_) out << row[size_t(col)];
    return out;
}

QStringList TStringGrid::Rows(int row) const
{
    CheckCell(0, row);
    return QStringList(cells_[size_t(row)].begin(), cells_[size_t(row)].end());
}

// Returns empty text for a cell outside the stored rows, where Cells would throw, since refreshing
// and painting come through here.
QString TStringGrid::CellText(int col, int row) const
{
    if (row < 0 || row >= int(cells_.size()) || col < 0 || col >= int(cells_[size_t(row)].size())) return {};
    return cells_[size_t(row)][size_t(col)];
}

void TStringGrid::CellEdited(int col, int row, const QString& s)
{
    if (row < 0 || row >= RowCount() || col < 0 || col >= ColCount()) return;
    // Stored directly, not through SetCells, because the table already shows this text. It is
    // stored before the event, so a handler reading Cells finds the new value.
    cells_[size_t(row)][size_t(col)] = s;
    if (OnSetEditText) OnSetEditText.Call({Sender(this), col, row, s});
}
