/*
 * Declares a grid that draws its cells through a virtual text hook, and a descendant that fills
 * the hook from stored strings. Public setters keep the fields consistent and pass them to the
 * table, if there is one. Descendants take part through CellText, CellEdited and SizeChanged: the
 * first supplies what is shown, the second receives what the user typed, and the third reports new
 * counts.
 */
#pragma once
// Grids over a QTableWidget: fixed rows and columns are its first rows and
// columns, painted as buttons; the string grid keeps its cells itself.
#include "Controls.h"

#include <vector>

class QTableWidget;

VCL_ENUM(TGridOption, goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine, goRangeSelect,
         goDrawFocusSelected, goRowSizing, goColSizing, goRowMoving, goColMoving, goEditing, goTabs, goRowSelect,
         goAlwaysShowEditor, goThumbTracking)
VCL_SET(TGridOptions, TGridOption)
VCL_ENUM(TGridDrawStateItem, gdSelected, gdFocused, gdFixed)
VCL_SET(TGridDrawState, TGridDrawStateItem)

class TDrawGrid : public TWinControl {
    VCL_DECLARE_CLASS(TDrawGrid)
public:
    explicit TDrawGrid(TComponent* owner);
    ~TDrawGrid() override;

    int ColCount() const { return colCount_; }
    void SetColCount(int v);
    int RowCount() const { return rowCount_; }
    void SetRowCount(int v);
    int FixedCols() const { return fixedCols_; }
    void SetFixedCols(int v);
    int FixedRows() const { return fixedRows_; }
    void SetFixedRows(int v);
    int DefaultColWidth() const { return defaultColWidth_; }
    void SetDefaultColWidth(int v);
    int DefaultRowHeight() const { return defaultRowHeight_; }
    void SetDefaultRowHeight(int v);
    TGridOptions Options() const { return options_; }
    void SetOptions(TGridOptions o);
    TColor FixedColor() const { return fixedColor_; }
    void SetFixedColor(TColor c);
    int GridLineWidth() const { return gridLineWidth_; }
    void SetGridLineWidth(int v);
    TScrollStyle ScrollBars() const { return scrollBars_; }
    void SetScrollBars(TScrollStyle s);
    TBorderStyle BorderStyle() const { return borderStyle_; }
    void SetBorderStyle(TBorderStyle s);
    bool DefaultDrawing() const { return defaultDrawing_; }
    void SetDefaultDrawing(bool v);
    int ColWidths(int col) const;
    void SetColWidths(int col, int width);
    int RowHeights(int row) const;
    void SetRowHeights(int row, int height);
    int Col() const { return col_; }
    void SetCol(int c);
    int Row() const { return row_; }
    void SetRow(int r);
    QRect CellRect(int col, int row) const;
    int visibleColCount = 0;
    MethodRef OnDrawCell, OnSelectCell, OnColumnMoved, OnRowMoved, OnGetEditText, OnSetEditText, OnTopLeftChanged;

    void DefineProperties(TFiler& filer) override;
    // What the grid does when the user moves to a cell: asks OnSelectCell.
    bool SelectCell(int col, int row);
    // Paints one cell the way the grid does (used by the widget's delegate).
    void DrawCell(QPainter& p, int col, int row, const QRect& r, TGridDrawState state);

protected:
    QWidget* CreateWidget(QWidget* parent) override;
    void InitWidget(QWidget* w) override;
    // Qt item views fill their background from the Base role, not from Window.
    QPalette::ColorRole ColorRole() const override { return QPalette::Base; }
    // Asked when a table item is refreshed and when a cell is painted with DefaultDrawing on, so
    // it should be quick and free of side effects.
    virtual QString CellText(int, int) const { return {}; }
    // Called for edits made in the table, not for text the grid writes there itself.
    virtual void CellEdited(int, int, const QString&) {}
    // Runs after the new counts are stored and gets the old ones. The fixed-count setters call it
    // too, with unchanged counts. An override must call the base, which resizes the size vectors
    // and updates the table, and should have its own data ready first.
    virtual void SizeChanged(int oldCols, int oldRows);
    void CheckCell(int col, int row) const;
    QTableWidget* Table() const;
    // Needed after a change to what CellText returns for the cell; does nothing while there is no
    // table.
    void RefreshCell(int col, int row);

private:
    void ApplyShape();
    void ApplyOptions();
    // The setters keep both counts at 1 or more and each fixed count from 0 to one below its
    // count, so at least one cell is free.
    int colCount_ = 5, rowCount_ = 5, fixedCols_ = 1, fixedRows_ = 1;
    int defaultColWidth_ = 64, defaultRowHeight_ = 24;
    TGridOptions options_{goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine, goRangeSelect};
    TColor fixedColor_ = clBtnFace;
    int gridLineWidth_ = 1;
    TScrollStyle scrollBars_ = ssBoth;
    TBorderStyle borderStyle_ = bsSingle;
    bool defaultDrawing_ = true;
    // One entry per column and per row. Whoever changes a count must resize these before
    // ApplyShape runs.
    std::vector<int> colWidths_, rowHeights_;
    // Starts at the first free cell, given one fixed column and one fixed row.
    int col_ = 1, row_ = 1;
    // Above zero while the grid itself changes the table; the signal handlers then return at once.
    // Raise and lower it in pairs, as the sections nest.
    int syncing_ = 0;
};

// Adds text and an object pointer for each cell. Both tables follow ColCount and RowCount through
// SizeChanged, so an index that passes CheckCell is valid in either.
class TStringGrid : public TDrawGrid {
    VCL_DECLARE_CLASS(TStringGrid)
public:
    explicit TStringGrid(TComponent* owner);
    // Cells[col][row]; out of range raises EListError.
    QString Cells(int col, int row) const;
    void SetCells(int col, int row, const QString& s);
    TObject* Objects(int col, int row) const;
    void SetObjects(int col, int row, TObject* o);
    QStringList Cols(int col) const;
    QStringList Rows(int row) const;

protected:
    QString CellText(int col, int row) const override;
    void CellEdited(int col, int row, const QString& s) override;
    void SizeChanged(int oldCols, int oldRows) override;

private:
    std::vector<std::vector<QString>> cells_;   // [row][col]
    // Same shape as cells_; the objects are not owned, and an unset entry is null.
    std::vector<std::vector<TObject*>> objects_;
};
