// The data grid control: its columns, options, the dataset's record as the
// current row, and the user's moves, writes and keys.
#include "DBCtrls.h"
#include "DBGridModel.h"
#include "DBGrids.h"
#include "Publishing.h"

#include "platform/controls/ApplicationEvents.h"
#include "platform/controls/ControlWidgets.h"

#include <QFontMetrics>
#include <QHeaderView>

// ----- columns ---------------------------------------------------------------------------------

namespace {
// Shows a dataset as a table by holding it between column objects on one side and a Qt model, view
// and delegate on the other. LayoutChanged turns the defined columns, or the dataset's own fields
// if there are none, into shown_; UpdateLooks builds looks_ parallel to it, and the Qt side asks
// for both by visible column index. LayoutChanged and DataChanged bring the model in line with the
// dataset and end in SyncCurrent, which puts the view on the current record. User moves and writes
// go the other way, through UserMovedTo and UserWrote. While syncing_ is raised, a move of the
// view's current cell is the grid's own and must not move the dataset.
const TypeInfo* GridClickEventType()
{
    static const TypeInfo* t = rtti::MakeEvent("TDBGridClickEvent", {{"Column", "TColumn"}});
    return t;
}
} // namespace

// The font starts out following the grid's font and becomes the column's own at the first change
// made from outside. The callback holds this, so a ColumnFont has to stay at its address.
ColumnFont::ColumnFont(std::function<void()> changed) : font_(new TFont)
{
    font_->OnChange = [this, changed = std::move(changed)] {
        if (following_) return;
        own_ = true;
        if (changed) changed();
    };
}

// Refreshes the followed copy on demand, so a change of the grid's font needs no push to the
// columns. The caller gets the column's own object, not the grid's: editing it fires OnChange and
// from then on own_ stops the copying.
TFont* ColumnFont::Get(const TFont* gridFont) const
{
    if (!own_ && gridFont && !font_->Equals(*gridFont)) {
        // Without following_, a change raised by this Assign would set own_, and the column would
        // stop following the grid merely because it was read.
        ++following_;
        font_->Assign(const_cast<TFont*>(gridFont));
        --following_;
    }
    return font_.get();
}

// Copies own_ along with the font, so a copy of a following font goes on following its new grid.
// The changed callback stays silent; the callers report the change themselves.
void ColumnFont::CopyFrom(const ColumnFont& o)
{
    ++following_;
    font_->Assign(o.font_.get());
    --following_;
    own_ = o.own_;
}

VCL_DEFINE_CLASS(TColumnTitle, TPersistent, [](ClassBuilder<TColumnTitle>& b) {
    b.Enum<&TColumnTitle::Alignment, &TColumnTitle::SetAlignment>("Alignment", taLeftJustify);
    b.Str<&TColumnTitle::Caption, &TColumnTitle::SetCaption>("Caption").StoredIf([](const TObject* o) {
        return static_cast<const TColumnTitle*>(o)->CaptionStored();
    });
    b.Ord<&TColumnTitle::Color, &TColumnTitle::SetColor>("Color", rtti::TypeColor(), clBtnFace);
    b.Obj<&TColumnTitle::Font, &TColumnTitle::SetFont>("Font", rtti::TypeFontClass()).StoredIf([](const TObject* o) {
        return static_cast<const TColumnTitle*>(o)->FontStored();
    });
})

TColumnTitle::TColumnTitle(TColumn* column)
    : column_(column), font_([this] {
          if (column_) column_->Changed();
      })
{
}

TColumnTitle::~TColumnTitle() = default;

// Falls back in steps: the caption that was set, the field's display label, the column's field
// name. A caption set to blank counts as set and shows blank.
QString TColumnTitle::Caption() const
{
    if (!caption_.isNull()) return caption_;
    TField* f = column_ ? column_->Field() : nullptr;
    return f ? f->DisplayLabel() : column_ ? column_->FieldName() : QString();
}

void TColumnTitle::SetCaption(const QString& s)
{
    // A null string means "not set" to Caption(), so a null coming in is stored as an empty
    // non-null one; otherwise clearing a caption would bring the field's label back.
    caption_ = s.isNull() ? QStringLiteral("") : s;
    if (column_) column_->Changed();
}

void TColumnTitle::SetAlignment(TAlignment a)
{
    alignment_ = a;
    if (column_) column_->Changed();
}

void TColumnTitle::SetColor(TColor c)
{
    color_ = c;
    if (column_) column_->Changed();
}

TFont* TColumnTitle::Font() const
{
    TDBGrid* g = column_ ? column_->Grid() : nullptr;
    return font_.Get(g ? g->Font() : nullptr);
}

// column_ is left alone, so the title stays with its own column. The members are written directly
// instead of through the setters, which gives one Changed call at the end, with the whole title in
// place.
void TColumnTitle::Assign(TPersistent* source)
{
    if (auto* t = As<TColumnTitle>(source)) {
        caption_ = t->caption_;
        alignment_ = t->alignment_;
        color_ = t->color_;
        font_.CopyFrom(t->font_);
        if (column_) column_->Changed();
        return;
    }
    TPersistent::Assign(source);
}

VCL_DEFINE_CLASS(TColumn, TCollectionItem, [](ClassBuilder<TColumn>& b) {
    // NoDefault, since the value read here follows the field until one is set; AlignmentStored
    // decides on writing instead of a comparison with a constant. Color works the same way with
    // the grid's colour.
    b.Enum<&TColumn::Alignment, &TColumn::SetAlignment>("Alignment", NoDefault).StoredIf([](const TObject* o) {
        return static_cast<const TColumn*>(o)->AlignmentStored();
    });
    b.Ord<&TColumn::Color, &TColumn::SetColor>("Color", rtti::TypeColor(), NoDefault).StoredIf([](const TObject* o) {
        return static_cast<const TColumn*>(o)->ColorStored();
    });
    b.Str<&TColumn::FieldName, &TColumn::SetFieldName>("FieldName");
    b.Obj<&TColumn::Font, &TColumn::SetFont>("Font", rtti::TypeFontClass()).StoredIf([](const TObject* o) {
        return static_cast<const TColumn*>(o)->FontStored();
    });
    b.Bool<&TColumn::ReadOnly, &TColumn::SetReadOnly>("ReadOnly", false);
    b.Obj<&TColumn::Title, &TColumn::SetTitle>("Title", VCL_CLASS_TYPE(TColumnTitle));
    b.Int<&TColumn::Width, &TColumn::SetWidth>("Width").StoredIf([](const TObject* o) {
        return static_cast<const TColumn*>(o)->WidthStored();
    });
    b.Bool<&TColumn::Visible, &TColumn::SetVisible>("Visible", true);
})

TColumn::TColumn() : title_(new TColumnTitle(this)), font_([this] { Changed(); }) {}
TColumn::~TColumn() = default;

void TColumn::Assign(TPersistent* source)
{
    if (auto* c = As<TColumn>(source)) {
        fieldName_ = c->fieldName_;
        width_ = c->width_;
        visible_ = c->visible_;
        readOnly_ = c->readOnly_;
        // The value goes together with its flag, here and for the colour: copying the value alone
        // would lose whether the source was still following its field or grid.
        alignment_ = c->alignment_;
        alignmentSet_ = c->alignmentSet_;
        color_ = c->color_;
        colorSet_ = c->colorSet_;
        font_.CopyFrom(c->font_);
        // The title goes after the other members because its Assign calls Changed on this column,
        // and a layout run from there should find them already copied.
        title_->Assign(c->title_.get());
        Changed();
        return;
    }
    TCollectionItem::Assign(source);
}

TColor TColumn::Color() const
{
    if (colorSet_) return color_;
    TDBGrid* g = Grid();
    return g ? g->Color() : color_;
}

TFont* TColumn::Font() const
{
    TDBGrid* g = Grid();
    return font_.Get(g ? g->Font() : nullptr);
}

// Null when the column sits in some other kind of collection or in none; the getters then fall
// back to the column's own values.
TDBGrid* TColumn::Grid() const
{
    auto* cols = dynamic_cast<TDBGridColumns*>(Collection());
    return cols ? cols->Grid() : nullptr;
}

// Looked up by name at each call, so nothing here goes stale when the dataset's fields are
// replaced. Null without a grid, a dataset or a field name.
TField* TColumn::Field() const
{
    TDBGrid* g = Grid();
    TDataSet* ds = g ? g->DataSet() : nullptr;
    return ds && !fieldName_.isEmpty() ? ds->FindField(fieldName_) : nullptr;
}

void TColumn::SetFieldName(const QString& s)
{
    fieldName_ = s;
    Changed();
}

// A negative width_ means not set, and the width is then worked out at 7 pixels a character plus
// 4, held to 24..400. No field counts as 10 characters: 74 pixels. A display width of 2 gives 18,
// raised to 24; one of 60 gives 424, cut to 400. A width that was set is returned without these
// limits.
int TColumn::Width() const
{
    if (width_ >= 0) return width_;
    TField* f = Field();
    return std::clamp((f ? f->DisplayWidth() : 10) * 7 + 4, 24, 400);
}

void TColumn::SetWidth(int w)
{
    // Raised to 0 because a negative value would read as "not set" in Width(): -5 becomes a column
    // of width 0, not one of automatic width.
    width_ = std::max(w, 0);
    Changed();
}

void TColumn::SetVisible(bool v)
{
    visible_ = v;
    Changed();
}

// Follows the field until SetAlignment is called, even if that call gives the same value the field
// has. Without a field the text goes to the left.
TAlignment TColumn::Alignment() const
{
    if (alignmentSet_) return alignment_;
    TField* f = Field();
    if (!f) return taLeftJustify;
    return f->Alignment() == faRightJustify ? taRightJustify : f->Alignment() == faCenter ? taCenter : taLeftJustify;
}

void TColumn::SetAlignment(TAlignment a)
{
    alignment_ = a;
    alignmentSet_ = true;
    Changed();
}

void TColumn::SetColor(TColor c)
{
    color_ = c;
    colorSet_ = true;
    Changed();
}

VCL_DEFINE_CLASS(TDBGridColumns, TCollection, NoProperties<TDBGridColumns>)

TDBGridColumns::TDBGridColumns(TDBGrid* grid) : TCollection(TColumn::StaticClass(), grid), grid_(grid)
{
    SetPropName(QStringLiteral("Columns"));
}

// ----- TDBGrid ---------------------------------------------------------------------------------

namespace {
// Both the constructor's start value and the published default, so that a new grid's Options equal
// the default. Keep the two on this one constant.
const TDBGridOptions kDefaultOptions{dgEditing, dgTitles, dgIndicator, dgColumnResize, dgColLines, dgRowLines,
                                     dgTabs, dgConfirmDelete, dgCancelOnExit};
}

VCL_DEFINE_CLASS(TDBGrid, TWinControl, [](ClassBuilder<TDBGrid>& b) {
    using namespace controls;
    Publish(b, {"Align", "Anchors", "BiDiMode"});
    b.Enum<&TDBGrid::BorderStyle, &TDBGrid::SetBorderStyle>("BorderStyle", bsSingle);
    Publish(b, {"Color"});
    b.Obj<&TDBGrid::Columns, &TDBGrid::SetColumns>("Columns", VCL_CLASS_TYPE(TDBGridColumns));
    Publish(b, {"Constraints", "Ctl3D"});
    b.Obj<&TDBGrid::DataSource, &TDBGrid::SetDataSource>("DataSource", VCL_CLASS_TYPE(TDataSource));
    Publish(b, {"DragCursor", "DragKind", "DragMode", "Enabled", "Font"});
    b.SetProp<&TDBGrid::Options, &TDBGrid::SetOptions>("Options", int64_t(kDefaultOptions.Bits()));
    Publish(b, {"ParentBiDiMode"});
    // The false here and the true for TabStop below have to agree with what the constructor sets.
    Publish(b, "ParentColor", false);
    Publish(b, {"ParentCtl3D", "ParentFont", "ParentShowHint", "PopupMenu"});
    b.Bool<&TDBGrid::ReadOnly, &TDBGrid::SetReadOnly>("ReadOnly", false);
    Publish(b, {"ShowHint", "TabOrder"});
    Publish(b, "TabStop", true);
    Publish(b, {"Visible"});
    b.Event<&TDBGrid::OnCellClick>("OnCellClick", GridClickEventType());
    b.Event<&TDBGrid::OnColEnter>("OnColEnter");
    b.Event<&TDBGrid::OnColExit>("OnColExit");
    Publish(b, {"OnDblClick", "OnDragDrop", "OnDragOver", "OnEndDrag", "OnEnter", "OnExit", "OnKeyDown",
                "OnKeyPress", "OnKeyUp", "OnStartDrag"});
    b.Event<&TDBGrid::OnTitleClick>("OnTitleClick", GridClickEventType());
})

TDBGrid::TDBGrid(TComponent* owner)
    : TWinControl(owner), columns_(new TDBGridColumns(this)), fieldColumns_(new TDBGridColumns(this)),
      options_(kDefaultOptions)
{
    SetBounds(0, 0, 320, 120);
    SetTabStop(true);
    SetColor(clWindow);
    parentColor_ = false;
    // The hook is put on columns_ and not on fieldColumns_: LayoutChanged refills the latter
    // itself, and a hook there would send it back into LayoutChanged halfway through.
    columns_->OnUpdate = [this](TCollectionItem*) { LayoutChanged(); };
}

// The update hook goes first, so that the columns' own destruction does not start a layout on a
// half-destroyed grid. The model and the view hold a plain pointer to the grid; Detach nulls it,
// and their later calls from Qt then find no grid.
TDBGrid::~TDBGrid()
{
    columns_->OnUpdate = nullptr;
    if (auto* m = Model()) m->Detach();
    if (auto* v = View()) static_cast<dbcontrols::GridView*>(v)->Detach();
    link_.SetDataSource(nullptr);
}

QTableView* TDBGrid::View() const { return static_cast<QTableView*>(widget_.data()); }

QWidget* TDBGrid::CreateWidget(QWidget* parent)
{
    auto* view = new dbcontrols::GridView(this, parent);
    // The view must be the model's parent: GridModel::Sync finds the view to repaint through it,
    // and the model is deleted with the view.
    model_ = new dbcontrols::GridModel(this, view);
    modelAlive_ = model_;
    view->setItemDelegate(new dbcontrols::GridDelegate(this, view));
    view->setModel(model_);
    view->verticalHeader()->setDefaultSectionSize(QFontMetrics(view->font()).height() + 6);
    view->verticalHeader()->setFixedWidth(14);
    view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    ControlEventFilter::AttachChild(view->viewport(), this);
    // A title click is the title's event; it does not select the column's cells.
    QObject::disconnect(view->horizontalHeader(), &QHeaderView::sectionPressed, view, nullptr);
    QObject::disconnect(view->horizontalHeader(), &QHeaderView::sectionEntered, view, nullptr);
    QObject::connect(view->horizontalHeader(), &QHeaderView::sectionClicked, view,
                     Guarded([this](int col) { TitleClicked(col); }));
    QObject::connect(view, &QTableView::clicked, view,
                     Guarded([this](const QModelIndex& i) { CellClicked(i.column()); }));
    return view;
}

// Options and columns may be set before there is a widget; the setters then just keep the values,
// and the two calls here bring them to the new view.
void TDBGrid::InitWidget(QWidget* w)
{
    TWinControl::InitWidget(w);
    ApplyOptions();
    LayoutChanged();
}

void TDBGrid::SetOptions(TDBGridOptions o)
{
    // Selecting whole rows keeps the editor away, as the classic grid does.
    if (o.Contains(dgRowSelect)) o.Exclude(dgAlwaysShowEditor).Exclude(dgEditing);
    options_ = o;
    ApplyOptions();
}

void TDBGrid::SetBorderStyle(TBorderStyle s)
{
    borderStyle_ = s;
    ApplyOptions();
}

// Carries options_ and the border to the view as a whole, so it can be called again after a change
// to either. Without a widget it does nothing, and InitWidget calls it later.
void TDBGrid::ApplyOptions()
{
    QTableView* v = View();
    if (!v) return;
    v->horizontalHeader()->setVisible(options_.Contains(dgTitles));
    v->verticalHeader()->setVisible(options_.Contains(dgIndicator));
    v->horizontalHeader()->setSectionResizeMode(options_.Contains(dgColumnResize) ? QHeaderView::Interactive
                                                                                   : QHeaderView::Fixed);
    // Qt's table has one switch for its lines, so either option turns on both the column and the
    // row lines.
    v->setShowGrid(options_.Contains(dgColLines) || options_.Contains(dgRowLines));
    v->setSelectionBehavior(options_.Contains(dgRowSelect) ? QAbstractItemView::SelectRows
                                                           : QAbstractItemView::SelectItems);
    v->setSelectionMode(options_.Contains(dgMultiSelect) ? QAbstractItemView::ExtendedSelection
                                                         : QAbstractItemView::SingleSelection);
    v->setTabKeyNavigation(options_.Contains(dgTabs));
    QAbstractItemView::EditTriggers t = QAbstractItemView::NoEditTriggers;
    if (options_.Contains(dgEditing))
        t = QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed;
    // These triggers are added even without dgEditing, but GridModel::flags marks no cell editable
    // in that case, so no editor opens.
    if (options_.Contains(dgAlwaysShowEditor)) t |= QAbstractItemView::CurrentChanged | QAbstractItemView::SelectedClicked;
    v->setEditTriggers(t);
    v->setFrameShape(borderStyle_ == bsSingle ? QFrame::StyledPanel : QFrame::NoFrame);
}

// The index counts shown columns, not places in columns_. With A, a hidden B and C defined, index
// 1 is C.
TColumn* TDBGrid::ShownColumn(int col) const
{
    return col >= 0 && col < int(shown_.size()) ? shown_[size_t(col)].column : nullptr;
}

void TDBGrid::CellClicked(int col)
{
    if (TColumn* c = ShownColumn(col); c && OnCellClick) OnCellClick.Call({QVariant::fromValue<TObject*>(c)});
}

void TDBGrid::TitleClicked(int col)
{
    if (TColumn* c = ShownColumn(col); c && OnTitleClick) OnTitleClick.Call({QVariant::fromValue<TObject*>(c)});
}

// Runs after the view has moved. While OnColExit runs, exitingCol_ makes SelectedIndex and
// SelectedField answer for the column being left: on a move from 2 to 3 the exit handler sees 2
// and the enter handler sees 3. If the exit handler throws, OnColEnter is not called.
void TDBGrid::CurrentColumnChanged(int previous)
{
    const QVariantList sender{QVariant::fromValue<TObject*>(this)};
    if (OnColExit) {
        exitingCol_ = previous;
        try {
            OnColExit.Call(sender);
        } catch (...) {
            // Without this reset a throwing handler would leave SelectedIndex stuck on the old
            // column.
            exitingCol_ = -1;
            throw;
        }
        exitingCol_ = -1;
    }
    if (OnColEnter) OnColEnter.Call(sender);
}

void TDBGrid::FontChanged()
{
    TWinControl::FontChanged();
    UpdateLooks();
}

void TDBGrid::ApplyColor()
{
    TWinControl::ApplyColor();
    UpdateLooks();
}

namespace {
Qt::Alignment ToQtAlignment(TAlignment a)
{
    return a == taRightJustify ? Qt::AlignRight | Qt::AlignVCenter
           : a == taCenter     ? Qt::AlignHCenter | Qt::AlignVCenter
                               : Qt::AlignLeft | Qt::AlignVCenter;
}
} // namespace

// Keeps looks_ index for index with shown_, so it has to run after a change to shown_, the grid's
// font or its colour. Painting reads the result instead of asking the columns again for each cell.
void TDBGrid::UpdateLooks()
{
    // The view draws with the grid's own font and colour; a column only adds
    // what differs from them, so a plain grid costs nothing more per cell.
    looks_.clear();
    looks_.reserve(shown_.size());
    const QFont& gridFont = Font()->ToQFont();
    const TColor gridColor = Color();
    for (int i = 0; i < int(shown_.size()); ++i) {
        Look k;
        TColumn* c = shown_[size_t(i)].column;
        k.align = ToQtAlignment(ColumnAlignment(i));
        k.titleAlign = ToQtAlignment(c ? c->Title()->Alignment() : taLeftJustify);
        if (c) {
            const TFont* f = c->Font();
            // A font left unset stays an invalid QVariant, and Qt then draws with the view's own.
            // An own font that equals the grid's is left out as well.
            if (c->FontStored() && f->ToQFont() != gridFont) k.font = f->ToQFont();
            if (f->Color() != clWindowText) k.foreground = QBrush(ToQColor(f->Color()));
            if (c->Color() != gridColor) k.background = QBrush(ToQColor(c->Color()));
            const TFont* tf = c->Title()->Font();
            if (c->Title()->FontStored()) k.titleFont = tf->ToQFont();
            if (tf->Color() != clWindowText) k.titleForeground = QBrush(ToQColor(tf->Color()));
            if (c->Title()->Color() != clBtnFace) k.titleBackground = QBrush(ToQColor(c->Title()->Color()));
        }
        looks_.push_back(std::move(k));
    }
    if (QTableView* v = View()) {
        v->viewport()->update();
        v->horizontalHeader()->viewport()->update();
    }
}

TField* TDBGrid::ColumnField(int col) const
{
    return col >= 0 && col < int(shown_.size()) ? shown_[size_t(col)].field : nullptr;
}

QString TDBGrid::ColumnTitle(int col) const
{
    if (col < 0 || col >= int(shown_.size())) return {};
    return shown_[size_t(col)].column->Title()->Caption();
}

// Defined columns answer with their own Width(). For columns made from fields the grid's average
// character width counts: at 8 pixels a character, a display width of 20 gives 166, and a missing
// field counts as 10 characters and gives 86.
int TDBGrid::ColumnWidth(int col) const
{
    if (col < 0 || col >= int(shown_.size())) return 64;
    const Shown& s = shown_[size_t(col)];
    if (s.persistent) return s.column->Width();
    const int cw = QFontMetrics(Font()->ToQFont()).averageCharWidth();
    return std::clamp((s.field ? s.field->DisplayWidth() : 10) * cw + 6, 24, 400);
}

TAlignment TDBGrid::ColumnAlignment(int col) const
{
    if (col < 0 || col >= int(shown_.size())) return taLeftJustify;
    return shown_[size_t(col)].column->Alignment();
}

bool TDBGrid::ColumnReadOnly(int col) const
{
    return col >= 0 && col < int(shown_.size()) && shown_[size_t(col)].column->ReadOnly();
}

// Rebuilds shown_ from scratch. The entries are plain pointers to fields and columns, so whatever
// replaces either of those must lead back here before the entries are used again.
void TDBGrid::LayoutChanged()
{
    shown_.clear();
    TDataSet* ds = link_.Active() ? DataSet() : nullptr;
    // Cleared after shown_, so that no entry is left pointing at a column deleted here.
    fieldColumns_->Clear();
    // One defined column is enough to turn the automatic ones off, even if it is hidden: the grid
    // then shows no columns at all.
    if (columns_->Count() > 0) {
        for (int i = 0; i < columns_->Count(); ++i) {
            TColumn* c = columns_->Items(i);
            // A column whose name matches no field is still shown, with a null field; its cells
            // stay empty and cannot be edited.
            if (c->Visible()) shown_.push_back({c->Field(), c, true});
        }
    } else if (ds) {
        // Columns of the grid's own for the fields, so column events have one to pass.
        for (TField* f : ds->Fields())
            if (f->Visible()) {
                TColumn* c = fieldColumns_->Add();
                c->SetFieldName(f->FieldName());
                shown_.push_back({f, c, false});
            }
    }
    UpdateLooks();
    // Before the widget exists shown_ and looks_ are still kept up to date; just the Qt part is
    // left out.
    if (!Model()) return;
    // The order matters: Reset takes its counts from shown_, widths can be set once the sections
    // exist, and the reset drops the view's current cell, which SyncCurrent then puts back.
    Model()->Reset();
    if (QTableView* v = View())
        for (int i = 0; i < int(shown_.size()); ++i) v->setColumnWidth(i, ColumnWidth(i));
    SyncCurrent();
}

// The lighter way, for changed records under the same columns: it adjusts the row count and
// repaints, leaving the widths and the column set alone.
void TDBGrid::DataChanged()
{
    if (!Model()) return;
    Model()->Sync();
    SyncCurrent();
}

// Counts the records fetched so far, not the size of the whole result. A record being inserted is
// not among them and adds one: 256 fetched and one new make 257 rows.
int TDBGrid::RowCount() const
{
    TDataSet* ds = link_.Active() ? DataSet() : nullptr;
    if (!ds) return 0;
    return ds->FetchedRecordCount() + (ds->State() == dsInsert ? 1 : 0);
}

// RecNo counts from 1 and rows from 0. The result is -1 without an active dataset and also when
// RecNo is 0, so callers have to expect a negative row.
int TDBGrid::RowOfCurrent() const
{
    TDataSet* ds = link_.Active() ? DataSet() : nullptr;
    return ds ? ds->RecNo() - 1 : -1;
}

// While a record is inserted its row has no record number and gives 0, and the rows below it are
// one further down than their records. Inserting at RecNo 3 (row 2), rows 0 and 1 are records 1
// and 2, row 2 gives 0, and row 3 is record 3. Otherwise it is row + 1.
int TDBGrid::RecNoOfRow(int row) const
{
    TDataSet* ds = DataSet();
    if (ds && ds->State() == dsInsert) {
        const int inserted = ds->RecNo() - 1;
        if (row == inserted) return 0;
        return row > inserted ? row : row + 1;
    }
    return row + 1;
}

void TDBGrid::SyncCurrent()
{
    QTableView* v = View();
    const int row = RowOfCurrent();
    // The model's row count may lag behind the dataset's until Sync runs; a row it does not have
    // yet is left for the next call.
    if (!v || !Model() || row < 0 || row >= Model()->rowCount()) return;
    const QModelIndex cur = v->currentIndex();
    // Already on the right row: leaving now keeps the user's selection, which ClearAndSelect below
    // would drop.
    if (cur.isValid() && cur.row() == row) return;
    ++syncing_;
    const int col = cur.isValid() ? cur.column() : 0;
    v->selectionModel()->setCurrentIndex(Model()->index(row, std::max(col, 0)),
                                         QItemSelectionModel::ClearAndSelect |
                                             (options_.Contains(dgRowSelect) ? QItemSelectionModel::Rows
                                                                             : QItemSelectionModel::NoUpdate));
    v->scrollTo(Model()->index(row, std::max(col, 0)));
    --syncing_;
}

// Takes the dataset to the row the view has already gone to. Leaving a record in edit or insert
// posts it first, and that may fail or change the row numbering, so the target is corrected before
// SetRecNo.
void TDBGrid::UserMovedTo(int row)
{
    TDataSet* ds = DataSet();
    if (syncing_ || !ds || !link_.Active() || row == RowOfCurrent()) return;
    try {
        const bool inserting = ds->State() == dsInsert;
        // Both are measured before CheckBrowseMode, since afterwards the inserted row may be gone.
        // With a new row 2 among 5 rows and a move to row 4, dropping the untouched row makes the
        // target row 3, so record 4 is chosen.
        const int inserted = RowOfCurrent(), before = RowCount();
        if (ds->State() == dsEdit || inserting) {
            ds->CheckBrowseMode();  // posts what was typed; a refusal keeps the row
            // An untouched new row went away: the rows below it moved up.
            if (inserting && RowCount() < before && row > inserted) --row;
        }
        ds->SetRecNo(row + 1);
    } catch (...) {
        // The view stands on the new row while the dataset stayed behind; this brings the view
        // back to the dataset's record before the error goes on to the caller.
        DataChanged();
        SyncCurrent();
        throw;
    }
}

// A trial run: converts the text and throws the value away, so the dataset is not touched. The
// error is reported here and the delegate just gets false, which tells it to keep the editor open.
// A column without a field accepts everything.
bool TDBGrid::AcceptCellText(int row, int col, const QString& text)
{
    (void)row;
    TField* f = ColumnField(col);
    if (!f) return true;
    try {
        dbcontrols::CheckedValue(f, text);
    } catch (const std::exception& e) {
        ReportException(e);
        return false;
    }
    return true;
}

// Writes one cell in a fixed order: go to its record, put the dataset into edit, set the value. An
// error in one step leaves the later ones undone and passes to the caller.
bool TDBGrid::UserWrote(int row, int col, const QString& text)
{
    TDataSet* ds = DataSet();
    TField* f = ColumnField(col);
    if (!ds || !f) return false;
    if (row != RowOfCurrent()) UserMovedTo(row);
    if (ds->State() != dsEdit && ds->State() != dsInsert) {
        // With AutoEdit off, typing does not start an edit, but a dataset already in edit or
        // insert still takes the text.
        if (!DataSource()->AutoEdit()) return false;
        ds->Edit();
    }
    // Unchanged text is not written again. A null field is left out of this shortcut because its
    // text can match what was typed although it holds no value yet.
    if (f->TextOf(f->Value()) == text && !f->IsNull()) return true;
    f->SetValue(dbcontrols::CheckedValue(f, text));
    return true;
}

// commitData is a delegate signal the view answers by calling the model's setData, so the text
// takes the usual way through UserWrote. If the focus is on the view itself there is no editor
// widget to commit.
void TDBGrid::Link::UpdateData()
{
    // A cell editor still open writes its text before the record is posted.
    if (auto* v = static_cast<dbcontrols::GridView*>(grid_->View()); v && v->Editing())
        if (QWidget* e = v->focusWidget(); e && e != v)
            static_cast<dbcontrols::GridDelegate*>(v->itemDelegate())->commitData(e);
}

TField* TDBGrid::SelectedField() const
{
    return ColumnField(SelectedIndex());
}

int TDBGrid::SelectedIndex() const
{
    if (exitingCol_ >= 0) return exitingCol_;
    QTableView* v = View();
    return v && v->currentIndex().isValid() ? v->currentIndex().column() : 0;
}

// Changes the column and keeps the row. syncing_ holds back just the dataset move; OnColExit and
// OnColEnter still follow when another column's cell was current before. An index out of range is
// ignored.
void TDBGrid::SetSelectedIndex(int col)
{
    QTableView* v = View();
    if (!v || col < 0 || col >= int(shown_.size())) return;
    const int row = std::max(RowOfCurrent(), 0);
    ++syncing_;
    v->selectionModel()->setCurrentIndex(Model()->index(row, col), QItemSelectionModel::ClearAndSelect);
    --syncing_;
}

std::vector<int> TDBGrid::SelectedRecNos() const
{
    std::vector<int> out;
    QTableView* v = View();
    if (!v) return out;
    // selectedRows lists a row when its cells are selected across the full width, so a single
    // selected cell in a grid of several columns gives nothing.
    for (const QModelIndex& i : v->selectionModel()->selectedRows()) {
        const int r = RecNoOfRow(i.row());
        // The row being inserted gives 0 and is left out, having no record number yet.
        if (r > 0) out.push_back(r);
    }
    std::sort(out.begin(), out.end());
    return out;
}

// The inherited KeyDown comes first and may set key to 0, which ends the matter here. The grid's
// own keys set it to 0 in turn to mark it as used. While a cell editor is open they are left to
// the editor.
void TDBGrid::KeyDown(int& key, TShiftState shift)
{
    TWinControl::KeyDown(key, shift);
    auto* v = static_cast<dbcontrols::GridView*>(View());
    TDataSet* ds = DataSet();
    if (!key || !v || v->Editing() || !ds || !link_.Active()) return;
    const bool canEdit = options_.Contains(dgEditing) && !readOnly_ && ds->CanModify();
    using namespace dbcontrols;
    if (key == kVkInsert && shift.Empty() && canEdit) {
        ds->Insert();
        key = 0;
    } else if (key == kVkDelete && shift.Contains(ssCtrl) && canEdit) {
        const QString q = English() ? QStringLiteral("Delete record?") : QStringLiteral("Excluir registro?");
        if (!options_.Contains(dgConfirmDelete) || ConfirmRoutine(q)) ds->Delete();
        // The key is used up even when the user declines, so Ctrl+Delete goes no further.
        key = 0;
    } else if (key == kVkEscape && (ds->State() == dsEdit || ds->State() == dsInsert)) {
        // Not tied to canEdit: an edit or insert under way can be given up even in a read-only
        // grid.
        ds->Cancel();
        key = 0;
    } else if (key == kVkDown && shift.Empty() && canEdit && ds->State() == dsBrowse &&
               RowOfCurrent() == RowCount() - 1 && ds->AllRecordsFetched()) {
        // Past the last row a new one starts.
        ds->Append();
        // The test above asks for AllRecordsFetched because RowCount covers just the fetched rows:
        // the last one shown need not be the last record. It asks for dsBrowse so that Down on a
        // row still being typed does not add another.
        key = 0;
    }
}
