#pragma once
// The Qt side of the data grid: a table model that asks the grid for rows as
// the view needs them, the view with the grid's keys, and the cell editor
// that does not let a refused text go.
#include <QAbstractTableModel>
#include <QStyledItemDelegate>
#include <QTableView>

class TDBGrid;

namespace dbcontrols {

class GridModel : public QAbstractTableModel {
public:
    explicit GridModel(TDBGrid* grid, QObject* parent) : QAbstractTableModel(parent), grid_(grid) {}
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : rows_; }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : cols_; }
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation o, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

    // Everything anew (open, close, other fields).
    void Reset();
    // The rows the dataset holds now; repaints what shows.
    void Sync();
    void Detach() { grid_ = nullptr; }

private:
    TDBGrid* grid_;
    int rows_ = 0, cols_ = 0;
};

class GridView : public QTableView {
public:
    GridView(TDBGrid* grid, QWidget* parent);
    bool Editing() const { return state() == QAbstractItemView::EditingState; }
    void Detach() { grid_ = nullptr; }

protected:
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;

private:
    TDBGrid* grid_;
    int restoring_ = 0;
};

class GridDelegate : public QStyledItemDelegate {
public:
    GridDelegate(TDBGrid* grid, QObject* parent) : QStyledItemDelegate(parent), grid_(grid) {}
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    // Whether the editor's text may be written to its cell; a refusal is reported.
    bool Accept(QWidget* editor) const;

protected:
    bool eventFilter(QObject* object, QEvent* event) override;

private:
    TDBGrid* grid_;
};

} // namespace dbcontrols
