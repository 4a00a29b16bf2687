#pragma once
// The things bands print: texts (fixed, from a field, from an expression, a
// system value or an aggregate), shapes, pictures and barcodes.
#include "Model.h"

#include <QStringList>

class TField;

namespace report {

class TextItem : public Item {
public:
    TextFont font;
    int alignment = 0x21;  // Qt::AlignLeft | Qt::AlignTop
    bool wordWrap = false;
    bool autoExpand = false;  // a memo that grows its band
    bool transparent = true;
    QRgb color = qRgb(255, 255, 255);
    double angle = 0;

    double NeededBottom(PrintContext& ctx) override;
    void Print(PrintContext& ctx, const QPointF& origin, double bandHeight, Page& page) override;

protected:
    // The text for the current record; `late` when it holds kLastPageMark.
    virtual QString Text(PrintContext& ctx, bool& late) = 0;
    // The typed value behind the text, for spreadsheets.
    virtual ValueKind Typed(PrintContext&, double&) { return ValueKind::None; }
    // Set by Text when the text is not to print this time.
    bool skip_ = false;
};

class LabelItem : public TextItem {
public:
    QString caption;
protected:
    QString Text(PrintContext&, bool&) override { return caption; }
};

// A field of a dataset; `templ` ("Total: #") puts the value where '#' is.
class FieldItem : public TextItem {
public:
    TDataSet* dataSet = nullptr;
    QString fieldName, templ, mask;
    void Check(PrintContext& ctx) override;
protected:
    QString Text(PrintContext& ctx, bool& late) override;
    ValueKind Typed(PrintContext& ctx, double& value) override;
    TField* field_ = nullptr;
};

// An expression, aggregates folding over `dataSet` (a result or a formula).
class ExpressionItem : public TextItem {
public:
    ExpressionItem(Expression e) : expr(std::move(e)) {}
    Expression expr;
    TDataSet* dataSet = nullptr;
    QString mask;
    bool resetAfterPrint = false;
    QString templ;
    void Check(PrintContext& ctx) override;
    void Accumulate(PrintContext& ctx) override;
    TDataSet* AccumulatesOver() const override { return expr.HasAggregates() ? dataSet : nullptr; }
    void AfterPrint() override { if (resetAfterPrint) expr.Reset(); }
protected:
    QString Text(PrintContext& ctx, bool& late) override;
    ValueKind Typed(PrintContext& ctx, double& value) override;
};

enum class SystemInfo { CarbonCopy, Date, DetailCount, FullDate, Hour, Junction, LastPageNumber, Mend, Now,
                        PageNumber, PagePreview, Title, RecNo, CopyNo };

// A value of the run; the '#' marks of `templ` take, in order, the value and
// the last page number ("Página #/#").
class SystemInfoItem : public TextItem {
public:
    SystemInfo info = SystemInfo::Date;
    QString templ;
protected:
    QString Text(PrintContext& ctx, bool& late) override;
};

enum class ShapeKind { Rectangle, Line, Triangle, Ellipse, Arrow, Custom };

// The corners of a custom drawing, one a line as "x y" (a point for decimals,
// blanks between): "0 0", "100 0", "50 80". The drawing's own frame runs from
// 0,0 to its largest x and y, and is stretched over the component's bounds.
// Blank lines are skipped; throws EReportError naming `owner` for a line that
// is not two numbers, a negative coordinate, or fewer than two corners.
std::vector<QPointF> ParseDrawPoints(const QString& owner, const QStringList& lines);
// The corners fitted into `bounds` as that frame says.
std::vector<QPointF> FitDrawPoints(const std::vector<QPointF>& points, const QRectF& bounds);

class ShapeItem : public Item {
public:
    ShapeKind shape = ShapeKind::Rectangle;
    QRgb penColor = qRgb(0, 0, 0);
    double penWidth = 1;
    QRgb brushColor = qRgb(255, 255, 255);
    bool filled = false;
    double angle = 0;  // of a line or an arrow, degrees
    std::vector<QPointF> points;  // a custom drawing's corners, in its own frame
    void Print(PrintContext& ctx, const QPointF& origin, double bandHeight, Page& page) override;
};

// A fixed picture, or one read from a blob field.
class ImageItem : public Item {
public:
    QImage image;
    TDataSet* dataSet = nullptr;
    QString fieldName;
    bool stretch = false, center = false, scaled = true;
    void Check(PrintContext& ctx) override;
    void Print(PrintContext& ctx, const QPointF& origin, double bandHeight, Page& page) override;
private:
    TField* field_ = nullptr;
};

// A barcode drawn by zint as bars (rectangles) and its human-readable text.
class BarcodeItem : public Item {
public:
    int symbology = 20;  // zint's number (20: Code 128)
    QString caption;
    TDataSet* dataSet = nullptr;
    QString fieldName;
    bool showText = true;
    QRgb color = qRgb(0, 0, 0);
    void Check(PrintContext& ctx) override;
    void Print(PrintContext& ctx, const QPointF& origin, double bandHeight, Page& page) override;
private:
    TField* field_ = nullptr;
};

// Looks a field up for `item`; throws EReportError naming it when absent.
TField* FindReportField(const QString& item, TDataSet* ds, const QString& fieldName);

} // namespace report
