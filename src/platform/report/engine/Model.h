#pragma once
// What the engine lays out: a report as sections (the report, its groups and
// sub-details) holding bands, and bands holding items that print themselves
// for the current record. The design-time components build this; tests and
// batch runs may build it directly.
#include "Expression.h"
#include "Pages.h"

#include <QDateTime>
#include <QImage>
#include <functional>
#include <memory>
#include <vector>

class TDataSet;

namespace report {

enum class BandKind { Header, Title, ColumnHeader, Detail, ColumnFooter, Summary, Footer };

struct Section;
class Engine;

// What printing knows while it runs.
struct PrintContext {
    Engine* engine = nullptr;
    int pageNumber = 1;      // as printed (first page number + index)
    int recordNumber = 0;    // of the report's dataset
    int detailCount = 0;     // detail bands printed
    QDateTime started;       // one clock for the whole run
    QString title;
    int copyNumber = 1;
    std::vector<TDataSet*> dataSets;  // the nearest data source last
    // Resolves names in expressions: fields of the nearest dataset first, then `extraNames`.
    ExpressionEnv Env() const;
    std::function<bool(const QString&, QVariant&)> extraNames;
};

class Item {
public:
    virtual ~Item() = default;
    QString name;  // the component, for messages
    QRectF rect;   // inside its band
    // Checks references (fields, formulas) before any page is made; throws EReportError.
    virtual void Check(PrintContext&) {}
    // The band height this item needs for the current record (auto-expanding bands).
    virtual double NeededBottom(PrintContext&) { return rect.bottom(); }
    virtual void Print(PrintContext& ctx, const QPointF& origin, double bandHeight, Page& page) = 0;
    // Called for every record of the item's dataset printed in a detail band.
    virtual void Accumulate(PrintContext&) {}
    // Called for every record of any dataset (count of records whatever prints).
    virtual TDataSet* AccumulatesOver() const { return nullptr; }
    virtual void AfterPrint() {}
};

struct Band {
    QString name;
    BandKind kind = BandKind::Detail;
    double height = 16;
    bool pageBreaking = false;  // starts a new page
    bool autoExpand = false;    // grows to what its items need
    bool greenBar = false;      // alternate detail lines shaded
    bool completion = false;    // fills the rest of each page with empty copies (printed forms)
    bool transparent = true;
    QRgb color = qRgb(255, 255, 255);
    int columns = 1;            // detail grids print records side by side
    std::vector<std::unique_ptr<Item>> items;
    std::function<bool()> beforePrint;  // false: skip this time
    std::function<void()> afterPrint;
};

struct Node {
    std::unique_ptr<Band> band;
    std::unique_ptr<Section> section;
};

struct Section {
    enum Kind { Report, Group, SubDetail } kind = Report;
    QString name;
    TDataSet* dataSet = nullptr;       // report and sub-detail
    QStringList groupFields;           // group: breaks when these change
    std::unique_ptr<Expression> groupFormula;  // or when this changes
    bool newPagePerGroup = false;
    std::vector<Node> children;
    std::function<bool()> beforePrint;
    ~Section();
};

enum class RecordRange { AllRecords, CurrentOnly, UntilEof, NextN };

struct ReportDef : Section {
    double pageWidthMm = 210, pageHeightMm = 297;
    double marginLeftMm = 10, marginTopMm = 10, marginRightMm = 10, marginBottomMm = 10;
    QString title;
    int firstPageNumber = 1;
    bool printEmpty = true;
    RecordRange range = RecordRange::AllRecords;
    int rangeCount = 0;
    QImage background;
    // Without a dataset: called before each detail; false when there is no more data.
    std::function<bool()> needData;
    std::function<bool()> reportBeforePrint;  // false: nothing is prepared
    ReportDef* next = nullptr;  // a report whose pages follow
    // Names expressions may read besides fields ("RLLabel1.Caption").
    std::function<bool(const QString&, QVariant&)> names;
};

struct PrepareOptions {
    int memoryWindow = 8;
    // Called now and then; false cancels the run.
    std::function<bool(int records, int pages)> progress;
};

// Lays the report out. Throws EReportError with the component and the
// problem; returns nullptr when cancelled. Never returns a partial storage.
std::unique_ptr<PageStorage> Prepare(ReportDef& def, const PrepareOptions& options = {});

} // namespace report
