#pragma once
// The data grid: a table view over a data source's dataset. Rows are read
// from the dataset only as the view scrolls to them; the current row is the
// dataset's record; cells edit the record's fields through the same checks
// as the field controls.
#include "platform/controls/Controls.h"
#include "platform/data/DB.h"
#include "platform/rtti/Collection.h"
#include "platform/rtti/Font.h"

#include <QBrush>
#include <QFont>
#include <QPointer>

class QTableView;
class TDBGrid;

namespace dbcontrols {
class GridModel;
class GridView;
} // namespace dbcontrols

VCL_ENUM(TDBGridOption, dgEditing, dgAlwaysShowEditor, dgTitles, dgIndicator, dgColumnResize, dgColLines,
         dgRowLines, dgTabs, dgRowSelect, dgAlwaysShowSelection, dgConfirmDelete, dgCancelOnExit, dgMultiSelect)
VCL_SET(TDBGridOptions, TDBGridOption)

// A font of a column or its title that follows the grid's font until it is
// changed on its own.
class ColumnFont {
public:
    explicit ColumnFont(std::function<void()> changed);
    // The font to show: its own once set, else the grid's (kept in step so
    // the inspector shows what is drawn).
    TFont* Get(const TFont* gridFont) const;
    void Set(TFont* f) { font_->Assign(f); }
    bool Stored() const { return own_; }
    void CopyFrom(const ColumnFont& o);

private:
    std::unique_ptr<TFont> font_;
    bool own_ = false;
    mutable int following_ = 0;
};

class TColumnTitle : public TPersistent {
    VCL_DECLARE_CLASS(TColumnTitle)
public:
    explicit TColumnTitle(class TColumn* column = nullptr);
    ~TColumnTitle() override;
    QString Caption() const;  // the field's display label unless set
    void SetCaption(const QString& s);
    bool CaptionStored() const { return !caption_.isNull(); }
    TAlignment Alignment() const { return alignment_; }
    void SetAlignment(TAlignment a);
    TColor Color() const { return color_; }
    void SetColor(TColor c);
    TFont* Font() const;  // the grid's font unless set
    void SetFont(TFont* f) { font_.Set(f); }
    bool FontStored() const { return font_.Stored(); }
    void Assign(TPersistent* source) override;

private:
    TColumn* column_;
    QString caption_;
    TAlignment alignment_ = taLeftJustify;
    TColor color_ = clBtnFace;
    ColumnFont font_;
};

class TColumn : public TCollectionItem {
    VCL_DECLARE_CLASS(TColumn)
public:
    TColumn();
    ~TColumn() override;
    const QString& FieldName() const { return fieldName_; }
    void SetFieldName(const QString& s);
    TField* Field() const;
    TColumnTitle* Title() const { return title_.get(); }
    void SetTitle(TColumnTitle* t) { title_->Assign(t); }
    int Width() const;  // the field's display width unless set
    void SetWidth(int w);
    bool WidthStored() const { return width_ >= 0; }
    bool Visible() const { return visible_; }
    void SetVisible(bool v);
    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool v) { readOnly_ = v; }
    TAlignment Alignment() const;
    void SetAlignment(TAlignment a);
    bool AlignmentStored() const { return alignmentSet_; }
    TColor Color() const;  // the grid's colour unless set
    void SetColor(TColor c);
    bool ColorStored() const { return colorSet_; }
    TFont* Font() const;  // the grid's font unless set
    void SetFont(TFont* f) { font_.Set(f); }
    bool FontStored() const { return font_.Stored(); }
    void Assign(TPersistent* source) override;
    QString DisplayName() const override { return fieldName_.isEmpty() ? TCollectionItem::DisplayName() : fieldName_; }
    TDBGrid* Grid() const;
    void Changed() { TCollectionItem::Changed(false); }

private:
    QString fieldName_;
    std::unique_ptr<TColumnTitle> title_;
    int width_ = -1;
    bool visible_ = true;
    bool readOnly_ = false;
    TAlignment alignment_ = taLeftJustify;
    bool alignmentSet_ = false;
    TColor color_ = clWindow;
    bool colorSet_ = false;
    ColumnFont font_;
};

class TDBGridColumns : public TCollection {
    VCL_DECLARE_CLASS(TDBGridColumns)
public:
    explicit TDBGridColumns(TDBGrid* grid = nullptr);
    TDBGrid* Grid() const { return grid_; }
    TColumn* Items(int i) const { return ItemAs<TColumn>(i); }
    TColumn* Add() { return static_cast<TColumn*>(TCollection::Add()); }

private:
    TDBGrid* grid_;
};

class TDBGrid : public TWinControl {
    VCL_DECLARE_CLASS(TDBGrid)
public:
    explicit TDBGrid(TComponent* owner);
    ~TDBGrid() override;

    TDataSource* DataSource() const { return link_.DataSource(); }
    void SetDataSource(TDataSource* s) { link_.SetDataSource(s); }
    TDataSet* DataSet() const { return link_.DataSet(); }
    // The persistent columns; empty means one column per visible field.
    TDBGridColumns* Columns() const { return columns_.get(); }
    void SetColumns(TDBGridColumns* c) { columns_->Assign(c); }
    TDBGridOptions Options() const { return options_; }
    void SetOptions(TDBGridOptions o);
    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool v) { readOnly_ = v; }
    TBorderStyle BorderStyle() const { return borderStyle_; }
    void SetBorderStyle(TBorderStyle s);
    // OnCellClick and OnTitleClick get the column; OnColEnter and OnColExit
    // the grid, Exit before Enter, whenever the current column changes.
    MethodRef OnCellClick, OnColEnter, OnColExit, OnTitleClick;

    // The columns shown now (persistent or made from the fields).
    int VisibleColumnCount() const { return int(shown_.size()); }
    TField* ColumnField(int col) const;
    // The column object of a shown column: a persistent one, or one the grid
    // made for a field (not streamed).
    TColumn* ShownColumn(int col) const;
    QString ColumnTitle(int col) const;
    int ColumnWidth(int col) const;
    TAlignment ColumnAlignment(int col) const;
    bool ColumnReadOnly(int col) const;
    TField* SelectedField() const;
    int SelectedIndex() const;
    void SetSelectedIndex(int col);
    // The records (1-based) of the selected rows (dgMultiSelect), in order.
    std::vector<int> SelectedRecNos() const;
    QTableView* View() const;

    // Rows the model knows (read so far, plus a row being inserted).
    int RowCount() const;
    // The record a view row shows (1-based), or 0 for the row being inserted.
    int RecNoOfRow(int row) const;
    int RowOfCurrent() const;
    // The user's acts on the view: move to a row, write a cell, keys.
    void UserMovedTo(int row);
    bool UserWrote(int row, int col, const QString& text);
    // Checks a cell's text before the editor lets it go; reports a refusal.
    bool AcceptCellText(int row, int col, const QString& text);
    void KeyDown(int& key, TShiftState shift) override;
    void LayoutChanged();
    void DataChanged();
    // How a shown column's cells and title are drawn, worked out once per layout.
    struct Look {
        Qt::Alignment align, titleAlign;
        QVariant font, titleFont;  // QFont, or none for the view's own
        QVariant foreground, background, titleForeground, titleBackground;  // QBrush or none
    };
    const Look* ColumnLook(int col) const { return col >= 0 && col < int(looks_.size()) ? &looks_[size_t(col)] : nullptr; }
    // The current column changed (keys, mouse or code): exit, then enter;
    // during the exit the selected column is still the one being left.
    void CurrentColumnChanged(int previous);
    void CellClicked(int col);
    void TitleClicked(int col);

protected:
    QWidget* CreateWidget(QWidget* parent) override;
    void InitWidget(QWidget* w) override;
    QPalette::ColorRole ColorRole() const override { return QPalette::Base; }
    void FontChanged() override;
    void ApplyColor() override;

private:
    class Link : public TDataLink {
    public:
        explicit Link(TDBGrid* g) : grid_(g) {}
    protected:
        void ActiveChanged() override { grid_->LayoutChanged(); }
        void EditingChanged() override { grid_->DataChanged(); }
        void DataSetChanged() override { grid_->DataChanged(); }
        void DataSetScrolled(int) override { grid_->DataChanged(); }
        void LayoutChanged() override { grid_->LayoutChanged(); }
        void RecordChanged(TField*) override { grid_->DataChanged(); }
        void UpdateData() override;
    private:
        TDBGrid* grid_;
    };
    struct Shown {
        TField* field;
        TColumn* column;
        bool persistent;  // false for a column the grid made for a field
    };
    void ApplyOptions();
    void SyncCurrent();
    void UpdateLooks();
    Link link_{this};
    std::unique_ptr<TDBGridColumns> columns_;
    std::unique_ptr<TDBGridColumns> fieldColumns_;  // made for the fields when there are no persistent ones
    std::vector<Shown> shown_;
    std::vector<Look> looks_;
    TDBGridOptions options_;
    bool readOnly_ = false;
    TBorderStyle borderStyle_ = bsSingle;
    // The model lives with the widget, which may go first.
    dbcontrols::GridModel* Model() const { return modelAlive_ ? model_ : nullptr; }
    dbcontrols::GridModel* model_ = nullptr;
    QPointer<QObject> modelAlive_;
    int syncing_ = 0;
    int exitingCol_ = -1;
};
