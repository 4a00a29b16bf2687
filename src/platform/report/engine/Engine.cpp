// Band layout over the data: page header and footer on every page, title and
// summary once, groups breaking on fields or a formula, sub-details, results.
#include "Engine.h"
#include "Items.h"
#include "platform/data/DB.h"
#include "platform/data/DBClient.h"

#include <QBuffer>
#include <QScopeGuard>

namespace report {

Section::~Section() = default;

// The resolver captures this, so the context must outlive the returned environment. It reads the
// current record at the moment a name is asked for, not when the environment is made.
ExpressionEnv PrintContext::Env() const
{
    ExpressionEnv env;
    env.resolve = [this](const QString& n, QVariant& v) {
        // Searches from the innermost dataset outwards, so inside a sub-detail its own field hides
        // a field of the same name in the report's dataset. The extra names come last and cannot
        // hide a field.
        for (auto it = dataSets.rbegin(); it != dataSets.rend(); ++it)
            if (TField* f = (*it)->FindField(n)) {
                v = f->Value();
                return true;
            }
        return extraNames && extraNames(n, v);
    };
    return env;
}

Engine::Engine(ReportDef& def, PageStorage& storage, const PrepareOptions& options)
    : def_(def), storage_(storage), options_(options)
{
    ctx_.engine = this;
    ctx_.started = QDateTime::currentDateTime();
    ctx_.title = def.title;
    ctx_.extraNames = def.names;
    const double px = kPixelsPerMm;
    left_ = def.marginLeftMm * px;
    top_ = def.marginTopMm * px;
    // Millimetres become layout pixels here. A page 210 mm wide with side margins of 10 mm leaves
    // 190 mm for the bands; a width or height of zero or less is refused before anything is
    // printed.
    width_ = (def.pageWidthMm - def.marginLeftMm - def.marginRightMm) * px;
    if (width_ <= 0 || def.pageHeightMm - def.marginTopMm - def.marginBottomMm <= 0)
        throw EReportError(QStringLiteral("%1: the margins leave no room on the page").arg(def.name));
}

// Looks at the report's direct children and does not descend, since bands inside groups and
// sub-details are printed by those sections and not once per page.
void Engine::CollectPageBands(Section& s)
{
    for (Node& n : s.children) {
        if (!n.band) continue;
        switch (n.band->kind) {
        case BandKind::Header: headers_.push_back(n.band.get()); break;
        case BandKind::Title: titles_.push_back(n.band.get()); break;
        case BandKind::ColumnHeader: columnHeaders_.push_back(n.band.get()); break;
        case BandKind::ColumnFooter: columnFooters_.push_back(n.band.get()); break;
        case BandKind::Footer: footers_.push_back(n.band.get()); break;
        case BandKind::Summary: summaries_.push_back(n.band.get()); break;
        case BandKind::Detail: break;
        }
    }
}

// Walks the whole tree before the first page, so that a wrong field or name is reported up front.
// It also opens closed sub-detail datasets and gathers the items that Accumulate feeds later.
void Engine::CheckSection(Section& s)
{
    if (s.kind == Section::SubDetail) {
        if (!s.dataSet) throw EReportError(QStringLiteral("%1: the sub-detail has no data source").arg(s.name));
        if (!s.dataSet->Active()) s.dataSet->Open();
        // Stays on the stack while the children are checked, so names resolve as they will when
        // the section prints; the matching pop is at the end.
        ctx_.dataSets.push_back(s.dataSet);
    }
    TDataSet* ds = ctx_.dataSets.empty() ? nullptr : ctx_.dataSets.back();
    if (s.kind == Section::Group) {
        if (s.groupFields.isEmpty() && !s.groupFormula)
            throw EReportError(QStringLiteral("%1: the group has neither data fields nor a formula").arg(s.name));
        for (const QString& f : s.groupFields) FindReportField(s.name, ds, f);
        if (s.groupFormula)
            for (const QString& n : s.groupFormula->Names()) {
                QVariant v;
                if (!ctx_.Env().resolve(n, v))
                    throw EReportError(QStringLiteral("%1: unknown name \"%2\" in \"%3\"").arg(s.name, n, s.groupFormula->Text()));
            }
    }
    for (Node& n : s.children) {
        if (n.section) CheckSection(*n.section);
        if (!n.band) continue;
        for (auto& item : n.band->items) {
            item->Check(ctx_);
            if (item->AccumulatesOver()) accumulating_.push_back(item.get());
        }
    }
    if (s.kind == Section::SubDetail) ctx_.dataSets.pop_back();
}

namespace {
// Searches nested sections too, as a sub-detail deep inside a group may still go over the same
// dataset.
bool WalksAgain(const Section& s, const TDataSet* ds)
{
    if (s.kind == Section::SubDetail && s.dataSet == ds) return true;
    for (const Node& n : s.children)
        if (n.section && WalksAgain(*n.section, ds)) return true;
    return false;
}

// Whether nothing but this report's own walk reads `ds`: no sub-detail goes
// over it again and no lookup field of its owner's datasets searches it.
bool OnlyWalkedOnce(const ReportDef& def, TDataSet* ds)
{
    // Such a dataset must be able to go back to its start, which one-way reading would not allow.
    // Client datasets are left out whatever the report looks like.
    if (dynamic_cast<TClientDataSet*>(ds) || WalksAgain(def, ds)) return false;
    if (TComponent* owner = ds->Owner())
        for (TComponent* c : owner->ComponentList())
            if (auto* f = dynamic_cast<TField*>(c); f && f->LookupDataSet() == ds) return false;
    return true;
}
} // namespace

void Engine::Run()
{
    TDataSet* ds = def_.dataSet;
    // A dataset the report opens itself is read one way, keeping one row
    // behind for a group's footers, and closed again when the report is
    // done, as the report found it: memory stays flat however many rows.
    bool oneWay = false;
    // Runs on every way out of Run, early returns and exceptions included, and does nothing unless
    // this run switched the dataset to one-way reading. No exception may leave it, since it may
    // run while another one is under way.
    auto restore = qScopeGuard([&] {
        if (!oneWay) return;
        try {
            ds->Close();
            ds->SetUniDirectional(false);
            ds->SetRowsKeptBehind(0);
        } catch (const std::exception&) {
            // a close refused by the dataset's own handler leaves it as it is
        }
    });
    try {
        if (ds && !ds->Active()) {
            if (OnlyWalkedOnce(def_, ds)) {
                ds->SetUniDirectional(true);
                ds->SetRowsKeptBehind(1);
                // Set before Open, so that a failed open also puts the reading mode back.
                oneWay = true;
            }
            ds->Open();
        }
    } catch (const Exception& e) {
        throw EReportError(QStringLiteral("%1: the data set %2 does not open: %3").arg(def_.name, ds->Name(), e.Message()));
    }
    if (ds) ctx_.dataSets.push_back(ds);
    CheckSection(def_);
    CollectPageBands(def_);
    // Both early returns come before NewPage, so a report that is called off or empty adds no page
    // to the storage.
    if (def_.reportBeforePrint && !def_.reportBeforePrint()) return;
    if (ds && ds->IsEmpty() && !def_.printEmpty) return;

    double footerHeight = 0;
    for (Band* b : footers_) footerHeight += b->height;
    for (Band* b : columnFooters_) footerHeight += b->height;
    // The lowest point bands may reach. On a page 297 mm high with a 10 mm bottom margin and
    // footers of 30 pixels together, it is 287 * kPixelsPerMm - 30. Must be set before NewPage, as
    // the layout compares y_ with it.
    bottom_ = (def_.pageHeightMm - def_.marginBottomMm) * kPixelsPerMm - footerHeight;

    NewPage();
    if (ds) {
        int left = def_.rangeCount;
        std::function<bool()> inside = [] { return true; };
        // AllRecords rewinds first; the other ranges start at the record the dataset stands on.
        // CurrentOnly is NextN with a count of 1.
        switch (def_.range) {
        case RecordRange::AllRecords: ds->First(); break;
        case RecordRange::UntilEof: break;
        case RecordRange::CurrentOnly: left = 1; [[fallthrough]];
        // Uses up one of the count with each call, so it must be asked exactly once per record;
        // ProcessGroup takes care of that.
        case RecordRange::NextN: inside = [&left] { return left-- > 0; }; break;
        }
        ProcessRecords(def_, ds, inside);
    } else {
        ProcessRecords(def_, nullptr, [] { return true; });
    }
    // A last grid row that is not full has not moved y_ yet; the summaries would otherwise be
    // placed from its top.
    FlushGrid();
    for (Band* b : summaries_) PrintBand(*b);
    ClosePage();
}

// Moves on and counts rows of the report and its sub-details alike. Progress is asked at every
// 256th row, and a false answer ends the run through Cancelled, which Prepare catches.
void Engine::Next(TDataSet* ds)
{
    try {
        ds->Next();
    } catch (const Exception& e) {
        throw EReportError(QStringLiteral("%1: reading %2 failed after record %3: %4")
                               .arg(def_.name, ds->Name()).arg(ctx_.recordNumber).arg(e.Message()));
    }
    if (++records_ % 256 == 0 && options_.progress && !options_.progress(records_, storage_.PageCount())) throw Cancelled{};
}

// Prints records until Eof or until inside says no. Without a dataset, needData drives the rows
// until it returns false, and with neither there is one single row.
void Engine::ProcessRecords(Section& s, TDataSet* ds, const std::function<bool()>& inside)
{
    Section* group = nullptr;
    for (Node& n : s.children)
        if (n.section && n.section->kind == Section::Group) { group = n.section.get(); break; }
    if (!ds) {
        if (def_.needData) {
            while (def_.needData()) PrintDetailRow(s, nullptr);
        } else {
            PrintDetailRow(s, nullptr);
        }
        return;
    }
    while (!ds->Eof() && inside()) {
        // ProcessGroup moves the dataset past the whole group by calling back into this method, so
        // there is no Next on this branch. The first group among the children takes over all
        // records of the section.
        if (group) {
            ProcessGroup(*group, ds, inside);
        } else {
            // The record number follows the report's own dataset and stays put while sub-detail
            // rows are printed.
            if (ds == def_.dataSet) ctx_.recordNumber = ds->RecNo();
            PrintDetailRow(s, ds);
            Next(ds);
        }
    }
}

// The field values in order, then the formula's value. Grouped by country and city, a change of
// either one gives a different key and so a new group.
QVariantList Engine::GroupKey(Section& g, TDataSet* ds)
{
    QVariantList key;
    for (const QString& f : g.groupFields) key << ds->FieldByName(f)->Value();
    if (g.groupFormula) {
        try {
            key << g.groupFormula->Evaluate(ctx_.Env());
        } catch (const Exception& e) {
            throw EReportError(g.name + QStringLiteral(": ") + e.Message());
        }
    }
    return key;
}

void Engine::ProcessGroup(Section& g, TDataSet* ds, const std::function<bool()>& outer)
{
    const QVariantList key = GroupKey(g, ds);
    if (g.newPagePerGroup && !pageFresh_) NewPage();
    PrintBandsOf(g, {BandKind::Header, BandKind::Title, BandKind::ColumnHeader});
    bool first = true;
    // With a count of 3 and keys A, A, B: the caller's loop used one for the first A, so it is let
    // through unasked; the second A uses another. B fails the key test before outer is asked, and
    // the caller's loop then uses the last one for it.
    ProcessRecords(g, ds, [&] {
        // The outer condition is asked once per record, like a plain loop would.
        if (first) { first = false; return true; }
        return GroupKey(g, ds) == key && outer();
    });
    // The footers show the group's last record, not the next group's first.
    const bool stepBack = !ds->Eof();
    // Needs one row kept behind on a one-way dataset, which is what Run asks for. At Eof there is
    // no next group's record to step back from.
    if (stepBack) ds->Prior();
    PrintBandsOf(g, {BandKind::ColumnFooter, BandKind::Footer, BandKind::Summary});
    // Moves the dataset directly and not through Engine::Next, since this row would otherwise be
    // counted twice.
    if (stepBack) ds->Next();
}

// Goes over the detail dataset from its start for every master row. With no rows nothing is
// printed, headers and footers included.
void Engine::ProcessSubDetail(Section& sd)
{
    if (sd.beforePrint && !sd.beforePrint()) return;
    TDataSet* ds = sd.dataSet;
    ds->First();
    if (ds->Eof()) return;
    // Pushed for headers, rows and footers, so that their expressions find the detail's fields
    // first. Each push needs its pop, or later bands would read this dataset.
    ctx_.dataSets.push_back(ds);
    PrintBandsOf(sd, {BandKind::Header, BandKind::Title, BandKind::ColumnHeader});
    ProcessRecords(sd, ds, [] { return true; });
    // Puts the dataset on its last row for the footers.
    ds->Last();
    PrintBandsOf(sd, {BandKind::ColumnFooter, BandKind::Footer, BandKind::Summary});
    ctx_.dataSets.pop_back();
}

void Engine::Accumulate(TDataSet* ds)
{
    for (Item* item : accumulating_)
        if (item->AccumulatesOver() == ds) item->Accumulate(ctx_);
}

void Engine::PrintDetailRow(Section& s, TDataSet* ds)
{
    // Comes before the bands, so a running total printed in a row already includes that row.
    if (ds) Accumulate(ds);
    for (Node& n : s.children) {
        if (n.band && n.band->kind == BandKind::Detail) {
            // Raised before printing so that the band shows its own number; greenBar_ is raised
            // after it, so the shade changes from one band to the next.
            ++ctx_.detailCount;
            PrintBand(*n.band);
            ++greenBar_;
        } else if (n.section && n.section->kind == Section::SubDetail) {
            ProcessSubDetail(*n.section);
        }
    }
}

// Goes kind by kind, so the order given in kinds decides, and the order of the children counts
// only among bands of one kind.
void Engine::PrintBandsOf(Section& s, std::initializer_list<BandKind> kinds)
{
    for (BandKind k : kinds)
        for (Node& n : s.children)
            if (n.band && n.band->kind == k) PrintBand(*n.band);
}

double Engine::HeightOf(Band& b)
{
    // The set height is the minimum and bands do not shrink: at 20 with items needing 18 and 34
    // the result is 34, and 20 when the items need less.
    double h = b.height;
    if (b.autoExpand)
        for (auto& item : b.items) h = std::max(h, item->NeededBottom(ctx_));
    return h;
}

// Closes a row of side-by-side bands by moving y_ down by its tallest one. It does nothing at
// column 0, so it can be called before anything that starts a new line.
void Engine::FlushGrid()
{
    if (gridColumn_ == 0) return;
    y_ += gridRowHeight_;
    gridColumn_ = 0;
    gridRowHeight_ = 0;
}

void Engine::PrintBand(Band& b)
{
    // Asked before measuring, since the handler may change what the band shows and so its height.
    if (b.beforePrint && !b.beforePrint()) return;
    const double h = HeightOf(b);
    if (b.pageBreaking && !pageFresh_) NewPage();
    if (b.columns > 1) {
        const double w = width_ / b.columns;
        // The overflow test is made at the start of a grid row, so a row under way is not split by
        // it. With a width of 720 and 3 columns the bands stand at 0, 240 and 480 from left_;
        // heights of 20, 35 and 20 move y_ by 35 once the third is drawn.
        if (gridColumn_ == 0 && y_ + h > bottom_ && !pageFresh_) NewPage();
        Draw(b, QPointF(left_ + gridColumn_ * w, y_), w, h);
        gridRowHeight_ = std::max(gridRowHeight_, h);
        if (++gridColumn_ == b.columns) FlushGrid();
    } else {
        FlushGrid();
        // A band taller than the page is drawn on a fresh page anyway; without the pageFresh_ test
        // it would leave an empty page before it.
        if (y_ + h > bottom_ && !pageFresh_) NewPage();
        Draw(b, QPointF(left_, y_), width_, h);
        y_ += h;
    }
    pageFresh_ = false;
    if (b.kind == BandKind::Detail) lastDetail_ = &b;
    if (b.afterPrint) b.afterPrint();
}

void Engine::Draw(Band& b, const QPointF& at, double width, double height, bool texts)
{
    Page& page = storage_.CurrentPage();
    // A shaded row gets its background even when the band is transparent.
    const bool shade = b.greenBar && b.kind == BandKind::Detail && greenBar_ % 2 == 1;
    if (!b.transparent || shade) {
        Primitive back;
        back.kind = PrimitiveKind::Rectangle;
        back.rect = QRectF(at, QSizeF(width, height));
        back.penWidth = 0;
        back.filled = true;
        back.brushColor = shade ? qRgb(224, 240, 224) : b.color;
        back.source = b.name;
        page.items.push_back(std::move(back));
    }
    if (!texts) {
        // An empty copy: the band's lines and frames, nothing of the record.
        for (auto& item : b.items)
            if (dynamic_cast<ShapeItem*>(item.get())) item->Print(ctx_, at, height, page);
        return;
    }
    for (auto& item : b.items) item->Print(ctx_, at, height, page);
    // A second loop, so that what one item does after printing cannot change what another item of
    // the same band prints.
    for (auto& item : b.items) item->AfterPrint();
}

// Closes the open page, then lays out background, headers, titles and column headers in that
// order. It draws these bands directly, as PrintBand could itself ask for a new page.
void Engine::NewPage()
{
    if (pageOpen_) ClosePage();
    Page& page = storage_.NewPage(def_.pageWidthMm, def_.pageHeightMm);
    pageOpen_ = true;
    // Set before the headers are drawn, as they may print it: with a first number of 5, the page
    // at index 2 is page 7.
    ctx_.pageNumber = storage_.FirstPageNumber() + page.index;
    if (!def_.background.isNull()) {
        Primitive p;
        p.kind = PrimitiveKind::Image;
        p.rect = QRectF(0, 0, page.WidthPx(), page.HeightPx());
        p.source = def_.name;
        QBuffer buf(&p.image);
        buf.open(QIODevice::WriteOnly);
        def_.background.save(&buf, "PNG");
        page.items.push_back(std::move(p));
    }
    y_ = top_;
    for (Band* b : headers_) {
        if (b->beforePrint && !b->beforePrint()) continue;
        const double h = HeightOf(*b);
        Draw(*b, QPointF(left_, y_), width_, h);
        y_ += h;
    }
    // The flag belongs to the engine, so each report in a chain prints its own titles on its first
    // page.
    if (firstPage_)
        for (Band* b : titles_) {
            const double h = HeightOf(*b);
            Draw(*b, QPointF(left_, y_), width_, h);
            y_ += h;
        }
    firstPage_ = false;
    for (Band* b : columnHeaders_) {
        const double h = HeightOf(*b);
        Draw(*b, QPointF(left_, y_), width_, h);
        y_ += h;
    }
    // Set after the headers, so a page holding nothing but them still counts as fresh and is not
    // left behind by a page break.
    pageFresh_ = true;
    if (options_.progress && !options_.progress(records_, storage_.PageCount())) throw Cancelled{};
}

void Engine::ClosePage()
{
    FlushGrid();
    if (lastDetail_ && lastDetail_->completion && lastDetail_->columns == 1)
        while (y_ + lastDetail_->height <= bottom_ + 0.001) {
            Draw(*lastDetail_, QPointF(left_, y_), width_, lastDetail_->height, false);
            y_ += lastDetail_->height;
        }
    // Forgotten here so that a following page without detail bands is not filled with copies.
    lastDetail_ = nullptr;
    // Column footers follow the last band directly, while page footers are placed upwards from the
    // bottom margin. Run has taken the height of both off bottom_.
    for (Band* b : columnFooters_) {
        Draw(*b, QPointF(left_, y_), width_, b->height);
        y_ += b->height;
    }
    double footerHeight = 0;
    for (Band* b : footers_) footerHeight += b->height;
    double y = (def_.pageHeightMm - def_.marginBottomMm) * kPixelsPerMm - footerHeight;
    for (Band* b : footers_) {
        // A footer that declines keeps its space, so the ones below it stay where they are.
        if (b->beforePrint && !b->beforePrint()) { y += b->height; continue; }
        Draw(*b, QPointF(left_, y), width_, b->height);
        y += b->height;
    }
    pageOpen_ = false;
}

// Runs the chained reports one after another into one storage, so their pages form a single
// document. The title and first page number come from the first report.
std::unique_ptr<PageStorage> Prepare(ReportDef& def, const PrepareOptions& options)
{
    auto storage = std::make_unique<PageStorage>(options.memoryWindow);
    storage->SetTitle(def.title);
    storage->SetFirstPageNumber(def.firstPageNumber);
    try {
        for (ReportDef* r = &def; r; r = r->next) {
            Engine engine(*r, *storage, options);
            engine.Run();
        }
    } catch (const Cancelled&) {
        // Cancelling is not an error: the pages made so far are dropped and the caller gets null.
        return nullptr;
    } catch (const EReportError&) {
        // Passed on untouched, as these messages already name the part concerned; other exceptions
        // get the first report's name in front.
        throw;
    } catch (const Exception& e) {
        throw EReportError(def.name + QStringLiteral(": ") + e.Message());
    }
    return storage;
}

} // namespace report
