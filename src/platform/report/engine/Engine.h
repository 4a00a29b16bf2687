/*
 * Declares the engine that lays out one report definition. The constructor fixes margins and
 * width; Run then checks the sections, starts a page and passes records down through groups and
 * sub-details to the bands. The methods share the vertical position, the grid column and the page
 * flags, so their order matters. Definition, storage and options are held by reference and must
 * outlive the engine.
 */
#pragma once
// The layout run: walks the datasets and stacks bands onto pages.
#include "Model.h"

namespace report {

// Thrown when the progress callback returns false; Prepare turns it into a null result.
struct Cancelled {};

class Engine {
public:
    Engine(ReportDef& def, PageStorage& storage, const PrepareOptions& options);
    void Run();
    PrintContext& Context() { return ctx_; }

private:
    void CheckSection(Section& s);
    void CollectPageBands(Section& s);
    void ProcessRecords(Section& s, TDataSet* ds, const std::function<bool()>& inside);
    void ProcessGroup(Section& g, TDataSet* ds, const std::function<bool()>& outer);
    void ProcessSubDetail(Section& sd);
    void PrintDetailRow(Section& s, TDataSet* ds);
    void PrintBandsOf(Section& s, std::initializer_list<BandKind> kinds);
    void PrintBand(Band& b);
    void Draw(Band& b, const QPointF& at, double width, double height, bool texts = true);
    double HeightOf(Band& b);
    void NewPage();
    void ClosePage();
    void FlushGrid();
    void Next(TDataSet* ds);
    QVariantList GroupKey(Section& g, TDataSet* ds);
    void Accumulate(TDataSet* ds);

    ReportDef& def_;
    PageStorage& storage_;
    const PrepareOptions& options_;
    PrintContext ctx_;
    std::vector<Band*> headers_, titles_, columnHeaders_, columnFooters_, footers_, summaries_;
    std::vector<Item*> accumulating_;
    double left_ = 0, top_ = 0, width_ = 0, bottom_ = 0, y_ = 0;
    bool pageOpen_ = false, pageFresh_ = false, firstPage_ = true;
    Band* lastDetail_ = nullptr;  // the detail band printed last on this page
    int gridColumn_ = 0;
    double gridRowHeight_ = 0;
    int records_ = 0, greenBar_ = 0;
};

} // namespace report
