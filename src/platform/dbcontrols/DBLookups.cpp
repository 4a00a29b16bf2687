// Lookup lists (the key of a row of another dataset, shown by one of its
// fields) and the picture control on a blob field.
#include "DBCtrls.h"
#include "Publishing.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QComboBox>
#include <QHeaderView>
#include <QListWidget>
#include <QStyledItemDelegate>
#include <QPainter>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTableView>

using dbcontrols::PublishWith;

namespace {
// Shared by LookupProps and TDBImage, so renaming a property here changes it on both lookup
// controls and on the picture control.
template <class C>
void DataProps(ClassBuilder<C>& b)
{
    b.template Str<&C::DataField, &C::SetDataField>("DataField");
    b.template Obj<&C::DataSource, &C::SetDataSource>("DataSource", VCL_CLASS_TYPE(TDataSource));
}

template <class C>
void LookupProps(ClassBuilder<C>& b)
{
    DataProps(b);
    b.template Str<&C::KeyField, &C::SetKeyField>("KeyField");
    b.template Str<&C::ListField, &C::SetListField>("ListField");
    b.template Obj<&C::ListSource, &C::SetListSource>("ListSource", VCL_CLASS_TYPE(TDataSource));
}

// Invalid and null variants count as the same empty key, so an empty field matches a list row
// whose key is null, and an empty key never matches a filled one. Filled keys are compared as
// text, so the number 5 in the field matches the string "5" in the list.
bool SameKey(const QVariant& a, const QVariant& b)
{
    const bool an = !a.isValid() || a.isNull(), bn = !b.isValid() || b.isNull();
    if (an || bn) return an && bn;
    return a.toString() == b.toString();
}

// The one path by which a user's change reaches the field. write stores the new value in the
// control, and show puts the control back to what the field holds. Without a data source there is
// nothing to edit, so the value simply stays in the control.
template <class Write, class Show>
void WritePick(dbcontrols::FieldLink& link, Write write, Show show)
{
    if (!link.DataSource()) {
        write();
        return;
    }
    // The edit has to start before write runs. A refused edit then leaves the control's value
    // untouched, and show only has to bring the display back.
    if (!link.BeginUserEdit()) {
        QApplication::beep();
        show();
        return;
    }
    link.SetModified();
    try {
        // write must come before Commit, because the update handlers (KeyUpdateData and
        // TDBImage::UpdateData) read the new value from the control's own member.
        write();
        link.Commit();
    } catch (...) {
        // The modified mark goes first, so that the control no longer counts as holding a change
        // when show reloads the field's value. The exception still reaches the caller.
        link.ClearModified();
        show();
        throw;
    }
}
} // namespace

// ----- the list behind a lookup control ---------------------------------------------------------

TDBLookupControl::~TDBLookupControl() = default;

// Linear search. With duplicate keys the first row wins, and -1 means that no row has the key.
int TDBLookupControl::IndexOfKey(const QVariant& key) const
{
    for (int i = 0; i < keys_.size(); ++i)
        if (SameKey(keys_[i], key)) return i;
    return -1;
}

// Rebuilds the list from the list source. keys_ and texts_ run parallel, one entry per row, while
// rows_ is filled only when several list fields are shown. A closed dataset or an unknown key
// field leaves all three empty, and the control is then shown empty too.
void TDBLookupControl::ListChanged()
{
    keys_.clear();
    texts_.clear();
    rows_.clear();
    TDataSet* ds = listLink_.DataSet();
    TField* kf = ds && ds->Active() ? ds->FindField(keyField_) : nullptr;
    if (kf) {
        std::vector<TField*> shown;
        // "Code; Name" gives two columns. Names are trimmed, and those the dataset does not know
        // are dropped without an error. If none is left, the key itself is shown.
        for (const QString& name : listField_.split(u';', Qt::SkipEmptyParts))
            if (TField* f = ds->FindField(name.trimmed())) shown.push_back(f);
        if (shown.empty()) shown.push_back(kf);
        // Read through the rows without moving the list's record.
        while (ds->FetchMoreRecords(4096) > 0) {}
        // Counted after the loop above has fetched everything, so the list covers the whole
        // dataset and not just the rows some view has scrolled to.
        const int n = ds->FetchedRecordCount();
        for (int i = 1; i <= n; ++i) {
            keys_ << ds->FieldValueAt(i, kf);
            if (shown.size() == 1) {
                texts_ << shown[0]->DisplayTextOf(ds->FieldValueAt(i, shown[0]));
                continue;
            }
            QStringList row;
            for (TField* f : shown) row << f->DisplayTextOf(ds->FieldValueAt(i, f));
            // The first field doubles as the row's plain text. The others are added by each
            // control's ShowColumns.
            texts_ << row.first();
            rows_ << row;
        }
    }
    // A counter and not a flag, because ShowKey raises it again inside this block. It goes 1, 2,
    // 1, 0.
    ++showing_;
    ShowTexts(texts_);
    // keyValue_ outlives the reload, so the same key is found again even if its row now has
    // another index.
    ShowKey();
    --showing_;
}

// A key that is not in the list gives index -1, but keyValue_ keeps it, so it shows again once a
// reload brings its row.
void TDBLookupControl::ShowKey()
{
    ++showing_;
    ShowIndex(IndexOfKey(keyValue_));
    --showing_;
}

// Changes only what the control holds and shows. The field is not edited; that happens through
// Picked.
void TDBLookupControl::SetKeyValue(const QVariant& v)
{
    keyValue_ = v;
    ShowKey();
}

void TDBLookupControl::KeyDataChanged()
{
    dbcontrols::FieldLink& link = KeyLink();
    // Starting an edit makes the dataset notify its links. Reloading at that moment would put the
    // old field value back over the user's pick.
    if (link.StartingEdit()) return;
    // With a data source but no field the key is emptied. With no data source at all it is kept,
    // so the control also works unbound.
    if (TField* f = link.Field()) keyValue_ = f->Value();
    else if (link.DataSource()) keyValue_ = QVariant();
    ShowKey();
}

// The reverse of KeyDataChanged. keyValue_ must already hold the new key, which WritePick ensures
// by calling write before Commit.
void TDBLookupControl::KeyUpdateData() { KeyLink().Field()->SetValue(keyValue_); }

// Takes a list index from the user's click. An index outside the list, such as -1 for no
// selection, is ignored, so a click can't clear the key.
void TDBLookupControl::Picked(int index)
{
    if (index < 0 || index >= keys_.size()) return;
    // Copied out of keys_, so the pick does not depend on the list staying unchanged while the
    // edit starts.
    const QVariant key = keys_[index];
    WritePick(KeyLink(), [this, key] { keyValue_ = key; }, [this] { KeyDataChanged(); });
}

// ----- TDBLookupComboBox ------------------------------------------------------------------------

VCL_DEFINE_CLASS(TDBLookupComboBox, TWinControl, [](ClassBuilder<TDBLookupComboBox>& b) {
    PublishWith<TDBLookupComboBox>(b, TComboBox::StaticClass(),
                                   {"Text", "ItemIndex", "Items", "Style", "Sorted", "CharCase", "MaxLength",
                                    "ItemHeight", "OnDrawItem", "OnMeasureItem"},
                                   [](ClassBuilder<TDBLookupComboBox>& o) { LookupProps(o); });
})

TDBLookupComboBox::TDBLookupComboBox(TComponent* owner) : TComboBox(owner)
{
    // A pure drop-down list: the user can only choose a row, so each pick has a key behind it.
    SetStyle(csDropDownList);
    link_.OnDataChange = [this] { KeyDataChanged(); };
    link_.OnUpdateData = [this] { KeyUpdateData(); };
}

// The handlers capture this. They are dropped before the members and the base go, so a late
// notification can't call into a half-destroyed control.
TDBLookupComboBox::~TDBLookupComboBox() { link_.OnDataChange = link_.OnUpdateData = nullptr; }

// The list may have been read before there was a widget, so the extra columns are put in once the
// base has set the widget up.
void TDBLookupComboBox::InitWidget(QWidget* w)
{
    TComboBox::InitWidget(w);
    ShowColumns();
}

// Column 0 is the combo's own item text. The other list fields are added as further columns of the
// same model, and a table view replaces the plain popup to show them.
void TDBLookupComboBox::ShowColumns()
{
    auto* combo = static_cast<QComboBox*>(widget_.data());
    auto* model = combo ? qobject_cast<QStandardItemModel*>(combo->model()) : nullptr;
    if (!model) return;
    const QList<QStringList>& rows = Rows();
    const int columns = rows.isEmpty() ? 1 : int(rows.first().size());
    // Also removes columns left from an earlier list when the new one needs fewer.
    model->setColumnCount(columns);
    auto* table = qobject_cast<QTableView*>(combo->view());
    if (columns == 1) {
        if (table) table->setMinimumWidth(0);
        return;
    }
    // Bounded by both counts, since the model may hold fewer items than there are rows. Column 0
    // is left alone.
    for (int r = 0; r < rows.size() && r < model->rowCount(); ++r)
        for (int c = 1; c < columns; ++c) {
            auto* item = new QStandardItem(rows[r].value(c));
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            model->setItem(r, c, item);
        }
    // Made once. Later calls find it through combo->view(), and the combo owns it after setView.
    if (!table) {
        table = new QTableView;
        table->horizontalHeader()->hide();
        table->verticalHeader()->hide();
        table->setSelectionBehavior(QAbstractItemView::SelectRows);
        table->setShowGrid(false);
        table->setWordWrap(false);
        table->setEditTriggers(QAbstractItemView::NoEditTriggers);
        table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        table->verticalHeader()->setDefaultSectionSize(QFontMetrics(combo->font()).height() + 4);
        combo->setView(table);
    }
    // Has to follow setView, because the table has no columns to measure until the combo gives it
    // the model.
    table->resizeColumnsToContents();
    // The horizontal scroll bar is off, so the popup must be wide enough for everything. With a
    // frame of 1, a scroll bar of 15 and columns of 60 and 120, the minimum is 2 + 15 + 180 = 197.
    int width = 2 * table->frameWidth() + table->verticalScrollBar()->sizeHint().width();
    for (int c = 0; c < columns; ++c) width += table->columnWidth(c);
    table->setMinimumWidth(width);
}

// A selection made by ShowKey or ListChanged is not a user's pick and must not edit the field. The
// base click runs last, so it comes after the new key is stored.
void TDBLookupComboBox::Click()
{
    if (!ShowingKey()) Picked(ItemIndex());
    TComboBox::Click();
}

// ----- TDBLookupListBox -------------------------------------------------------------------------

VCL_DEFINE_CLASS(TDBLookupListBox, TCustomListBox, [](ClassBuilder<TDBLookupListBox>& b) {
    PublishWith<TDBLookupListBox>(b, TListBox::StaticClass(),
                                  {"ItemIndex", "Items", "MultiSelect", "ExtendedSelect", "Sorted", "Style",
                                   "Columns", "OnDrawItem", "OnMeasureItem"},
                                  [](ClassBuilder<TDBLookupListBox>& o) { LookupProps(o); });
})

TDBLookupListBox::TDBLookupListBox(TComponent* owner) : TListBox(owner)
{
    link_.OnDataChange = [this] { KeyDataChanged(); };
    link_.OnUpdateData = [this] { KeyUpdateData(); };
}

TDBLookupListBox::~TDBLookupListBox() { link_.OnDataChange = link_.OnUpdateData = nullptr; }

namespace {
constexpr int kColumnsRole = Qt::UserRole + 41;  // a row's texts, one per list field

// Draws a row of a lookup list as its fields side by side, each column as
// wide as its widest text.
class ColumnsDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Pixel width of each column including its padding, worked out by ShowColumns.
    std::vector<int> widths;

    // Draws in two passes: the style paints the item's background and selection without text, then
    // each field's text goes on top in its own column. Rows without column texts are drawn the
    // usual way.
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const QStringList texts = index.data(kColumnsRole).toStringList();
        if (texts.isEmpty()) {
            QStyledItemDelegate::paint(p, option, index);
            return;
        }
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        // initStyleOption has just filled in the item's text; left there, the style would draw it
        // under the columns.
        opt.text.clear();
        const QWidget* w = opt.widget;
        QStyle* style = w ? w->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &opt, p, w);
        const QPalette::ColorRole role = opt.state & QStyle::State_Selected ? QPalette::HighlightedText : QPalette::Text;
        p->save();
        p->setFont(opt.font);
        int x = opt.rect.left() + 3;
        for (int c = 0; c < texts.size(); ++c) {
            const int width = c < int(widths.size()) ? widths[size_t(c)] : 60;
            // A widest text of 50 pixels gives a column of 62 and a cell of 56, so it fits without
            // being elided and a gap of 6 stays before the next column.
            const QRect cell(x, opt.rect.top(), width - 6, opt.rect.height());
            style->drawItemText(p, cell, Qt::AlignLeft | Qt::AlignVCenter, opt.palette, true,
                                opt.fontMetrics.elidedText(texts[c], Qt::ElideRight, cell.width()), role);
            x += width;
        }
        p->restore();
    }
};
} // namespace

void TDBLookupListBox::InitWidget(QWidget* w)
{
    TListBox::InitWidget(w);
    ShowColumns();
}

void TDBLookupListBox::ShowColumns()
{
    auto* list = static_cast<QListWidget*>(widget_.data());
    if (!list) return;
    auto* delegate = dynamic_cast<ColumnsDelegate*>(list->itemDelegate());
    const QList<QStringList>& rows = Rows();
    if (rows.isEmpty()) {
        if (delegate) delegate->widths.clear();
        return;
    }
    if (!delegate) {
        // The list is its parent and deletes it, since setItemDelegate does not take ownership.
        delegate = new ColumnsDelegate(list);
        list->setItemDelegate(delegate);
    }
    const QFontMetrics fm(list->font());
    // Starts again from zero, so columns can also shrink after a reload.
    delegate->widths.assign(size_t(rows.first().size()), 0);
    for (int r = 0; r < rows.size() && r < list->count(); ++r) {
        list->item(r)->setData(kColumnsRole, rows[r]);
        for (int c = 0; c < rows[r].size() && c < int(delegate->widths.size()); ++c)
            delegate->widths[size_t(c)] = std::max(delegate->widths[size_t(c)], fm.horizontalAdvance(rows[r][c]) + 12);
    }
    // The widths live in the delegate and not in the model, so the view would not know by itself
    // that it must repaint.
    list->viewport()->update();
}

void TDBLookupListBox::Click()
{
    if (!ShowingKey()) Picked(ItemIndex());
    TListBox::Click();
}

// ----- TDBImage ---------------------------------------------------------------------------------

VCL_DEFINE_CLASS(TDBImage, TCustomControl, [](ClassBuilder<TDBImage>& b) {
    using namespace controls;
    Publish(b, {"Align", "Anchors"});
    b.Enum<&TDBImage::BorderStyle, &TDBImage::SetBorderStyle>("BorderStyle", bsSingle);
    b.Bool<&TDBImage::Center, &TDBImage::SetCenter>("Center", true);
    Publish(b, {"Color", "Constraints", "Ctl3D"});
    DataProps(b);
    Publish(b, {"DragCursor", "DragKind", "DragMode", "Enabled", "Font"});
    Publish(b, "ParentColor", false);
    Publish(b, {"ParentCtl3D", "ParentFont", "ParentShowHint", "PopupMenu"});
    b.Bool<&TDBImage::ReadOnly, &TDBImage::SetReadOnly>("ReadOnly", false);
    Publish(b, {"ShowHint"});
    b.Bool<&TDBImage::Stretch, &TDBImage::SetStretch>("Stretch", false);
    Publish(b, {"TabOrder"});
    Publish(b, "TabStop", true);
    Publish(b, {"Visible"});
    Publish(b, {"OnClick", "OnDblClick", "OnDragDrop", "OnDragOver", "OnEndDrag", "OnEnter", "OnExit",
                "OnKeyDown", "OnKeyPress", "OnKeyUp", "OnMouseDown", "OnMouseMove", "OnMouseUp", "OnStartDrag"});
})

TDBImage::TDBImage(TComponent* owner) : TCustomControl(owner)
{
    SetBounds(0, 0, 105, 105);
    SetTabStop(true);
    SetColor(clWindow);
    parentColor_ = false;
    link_.OnDataChange = [this] { DataChanged(); };
    link_.OnUpdateData = [this] { UpdateData(); };
}

TDBImage::~TDBImage() { link_.OnDataChange = link_.OnUpdateData = nullptr; }

// The old picture is dropped first, so a null field or bytes that are not a readable image leave
// the control empty.
void TDBImage::DataChanged()
{
    if (link_.StartingEdit()) return;
    TField* f = link_.Field();
    image_ = QImage();
    if (f && !f->IsNull()) image_.loadFromData(f->Value().toByteArray());
    Invalidate();
}

// Shows the picture and writes it to the field, or only shows it when there is no data source. A
// null image clears the field.
void TDBImage::LoadPicture(const QImage& img)
{
    WritePick(link_, [this, img] { image_ = img; Invalidate(); }, [this] { DataChanged(); });
}

// A clipboard without an image is ignored; passing the null image on would erase the field.
void TDBImage::PasteFromClipboard()
{
    const QImage img = QApplication::clipboard()->image();
    if (!img.isNull()) LoadPicture(img);
}

void TDBImage::UpdateData()
{
    TField* f = link_.Field();
    // No picture is stored as a null field, not as an empty blob, which matches how DataChanged
    // reads it.
    if (image_.isNull()) {
        f->Clear();
        return;
    }
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    // Written as PNG whatever format the picture was loaded from.
    image_.save(&buf, "PNG");
    f->SetValue(bytes);
}

// The base runs first, so a key it sets to 0 is not acted on here. Keys used here are set to 0 in
// turn.
void TDBImage::KeyDown(int& key, TShiftState shift)
{
    TCustomControl::KeyDown(key, shift);
    if (ReadOnly()) return;
    if ((key == 'V' && shift.Contains(ssCtrl)) || (key == dbcontrols::kVkInsert && shift.Contains(ssShift))) {
        PasteFromClipboard();
        key = 0;
    } else if (key == dbcontrols::kVkDelete) {
        LoadPicture(QImage());
        key = 0;
    }
}

void TDBImage::Paint(QPainter& p)
{
    QRect r = ClientRect();
    p.fillRect(r, ToQColor(Color()));
    if (borderStyle_ == bsSingle) Frame3D(p, r, clBtnShadow, clBtnHighlight, 1);
    if (image_.isNull()) return;
    QRect target;
    if (stretch_) target = r;
    else {
        // Natural size, and it may be larger than the control. A 200x50 picture centred in a
        // 100x100 area starts at x = -50, y = 25, and the clip below cuts off what sticks out.
        target = QRect(r.topLeft(), image_.size());
        if (center_) target.moveCenter(r.center());
    }
    p.save();
    p.setClipRect(r);
    p.drawImage(target, image_);
    p.restore();
}
