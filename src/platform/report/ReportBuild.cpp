// Turning a designed report into the engine's model, preparing it, and the
// list of report classes.
#include "ReportControls.h"
#include "ReportFilterComponents.h"
#include "platform/report/preview/Preview.h"
#include "platform/controls/Canvas.h"

#include <QCoreApplication>
#include <QProgressDialog>

namespace report {
// Titles the preview with the report's Title; printing below passes its Name instead.
std::function<void(TRLReport*, std::shared_ptr<PageStorage>)> PreviewRoutine = [](TRLReport* r, std::shared_ptr<PageStorage> pages) {
    ShowPreview(std::move(pages), r->Title());
};
std::function<bool(TRLReport*, PageStorage&, bool)> PrintRoutine = [](TRLReport* r, PageStorage& pages, bool ask) {
    return PrintPages(nullptr, pages, r->Name(), ask);
};
}

namespace {

// Wraps an event whose second argument starts as true and may be changed by the handler; its final
// value is the result. An event without code gives an empty function, so test before calling. The
// event is captured by reference and the sender by pointer, so the component must outlive the
// function.
std::function<bool()> PrintItEvent(TComponent* sender, const MethodRef& event)
{
    if (!event.HasCode()) return nullptr;
    return [sender, &event] {
        QVariantList args{QVariant::fromValue<TObject*>(sender), true};
        event.Invoke(args);
        return args[1].toBool();
    };
}

// As PrintItEvent, with the same lifetime rule, but the handler gets only the sender and gives
// nothing back.
std::function<void()> NotifyEvent(TComponent* sender, const MethodRef& event)
{
    if (!event.HasCode()) return nullptr;
    return [sender, &event] { event.Call({QVariant::fromValue<TObject*>(sender)}); };
}

// Copies one report's design into a ReportDef. Fill takes the page and data settings, FillSection
// walks bands and containers recursively, and MakeBand and AddItems turn each band's controls into
// items. The data set that applies at each level is handed down as `nearest`.
class Builder {
public:
    explicit Builder(TRLReport* report) : report_(report) {}

    void Fill(report::ReportDef& def)
    {
        TRLReport* r = report_;
        def.kind = report::Section::Report;
        def.name = r->Name();
        def.dataSet = r->DataSource() ? r->DataSource()->DataSet() : nullptr;
        // Having no data source is allowed, and OnNeedData may then supply the records; a data
        // source without a data set is an error.
        if (r->DataSource() && !def.dataSet)
            throw EReportError(QStringLiteral("%1: the data source %2 has no data set").arg(r->Name(), r->DataSource()->Name()));
        def.pageWidthMm = r->PageSetup()->OrientedWidth();
        def.pageHeightMm = r->PageSetup()->OrientedHeight();
        def.marginLeftMm = r->Margins()->LeftMargin();
        def.marginTopMm = r->Margins()->TopMargin();
        def.marginRightMm = r->Margins()->RightMargin();
        def.marginBottomMm = r->Margins()->BottomMargin();
        def.title = r->Title();
        def.firstPageNumber = r->FirstPageNumber();
        def.printEmpty = r->PrintEmpty();
        // Cast by position: RecordRange must list its values in the order of TRLRecordRange.
        // BandKind and TRLBandType are tied the same way in MakeBand.
        def.range = report::RecordRange(int(r->RecordRange()));
        def.rangeCount = r->RangeCount();
        if (!r->Background()->Empty()) {
            def.background = r->Background()->Image();
            if (def.background.isNull()) throw EReportError(QStringLiteral("%1: the background picture cannot be decoded").arg(r->Name()));
        }
        if (!def.dataSet && r->OnNeedData.HasCode())
            def.needData = [r] {
                // The answer starts as false, so a handler that leaves it alone returns false.
                QVariantList args{QVariant::fromValue<TObject*>(r), false};
                r->OnNeedData.Invoke(args);
                return args[1].toBool();
            };
        def.reportBeforePrint = PrintItEvent(r, r->BeforePrint);
        TComponent* root = r->Owner();
        // Names in expressions are looked up from the report's owner, not from the report itself.
        def.names = [root](const QString& n, QVariant& v) { return report::ResolveComponentName(root, n, v); };
        FillSection(r, def, def.dataSet);
    }

private:
    // Adds the children in stacking order. A group hands its surrounding data set on to its bands,
    // while a sub-detail hands on its own. Detail grids take the band branch, being bands
    // themselves, and differ there by ColumnCount.
    void FillSection(TWinControl* site, report::Section& s, TDataSet* nearest)
    {
        for (TControl* c : report::StackOrder(site)) {
            report::Node node;
            if (auto* band = As<TRLBand>(c)) {
                node.band = MakeBand(band, nearest);
            } else if (auto* group = As<TRLGroup>(c)) {
                node.section = std::make_unique<report::Section>();
                node.section->kind = report::Section::Group;
                node.section->name = group->Name();
                // "CLIENTE; DATA; ;" gives CLIENTE and DATA: parts are trimmed and blank ones
                // dropped.
                for (const QString& f : group->DataFields().split(';', Qt::SkipEmptyParts))
                    if (!f.trimmed().isEmpty()) node.section->groupFields << f.trimmed();
                if (!group->DataFormula().trimmed().isEmpty()) {
                    try {
                        // Parsed while building, so a bad formula stops the report before layout;
                        // the catch adds the group's name to the message.
                        node.section->groupFormula = std::make_unique<report::Expression>(report::Expression::Parse(group->DataFormula()));
                    } catch (const EReportError& e) {
                        throw EReportError(group->Name() + QStringLiteral(": ") + e.Message());
                    }
                }
                node.section->newPagePerGroup = group->PageBreaking();
                node.section->beforePrint = PrintItEvent(group, group->BeforePrint);
                FillSection(group, *node.section, nearest);
            } else if (auto* sub = As<TRLSubDetail>(c)) {
                node.section = std::make_unique<report::Section>();
                node.section->kind = report::Section::SubDetail;
                node.section->name = sub->Name();
                node.section->dataSet = sub->DataSource() ? sub->DataSource()->DataSet() : nullptr;
                node.section->beforePrint = PrintItEvent(sub, sub->BeforePrint);
                FillSection(sub, *node.section, node.section->dataSet);
            } else {
                // Skips the push below as well, so no node is left without a band or section.
                continue;
            }
            s.children.push_back(std::move(node));
        }
    }

    std::unique_ptr<report::Band> MakeBand(TRLBand* b, TDataSet* nearest)
    {
        auto band = std::make_unique<report::Band>();
        band->name = b->Name();
        band->kind = report::BandKind(int(b->BandType()));
        band->height = b->Height();
        band->pageBreaking = b->PageBreaking();
        band->autoExpand = b->AutoExpand();
        band->greenBar = b->GreenBarPrint();
        band->completion = b->Completion();
        band->transparent = b->Transparent();
        band->color = ToQColor(b->Color()).rgb();
        band->columns = b->ColumnCount();
        band->beforePrint = PrintItEvent(b, b->BeforePrint);
        band->afterPrint = NotifyEvent(b, b->AfterPrint);
        AddItems(b, QPointF(0, 0), *band, nearest);
        return band;
    }

    // Flattens nested panels into the band's single item list. `offset` is the container's corner
    // within the band: a label at 5,3 in a panel at 20,10 gets its rectangle at 25,13.
    void AddItems(TWinControl* container, QPointF offset, report::Band& band, TDataSet* nearest)
    {
        TRLBuildContext ctx;
        ctx.nearest = nearest;
        ctx.report = report_;
        for (int i = 0; i < container->ControlCount(); ++i) {
            TControl* c = container->Controls(i);
            // A hidden panel takes everything on it out of the print too.
            if (!c->Visible()) continue;
            const QRectF rect = QRectF(c->BoundsRect()).translated(offset);
            if (auto* panel = As<TRLPanel>(c)) {
                // The filled background goes into the list ahead of the panel's contents; a
                // transparent panel adds no item of its own.
                if (!panel->Transparent()) {
                    auto back = std::make_unique<report::ShapeItem>();
                    back->name = panel->Name();
                    back->rect = rect;
                    back->penWidth = 0;
                    back->filled = true;
                    back->brushColor = ToQColor(panel->Color()).rgb();
                    band.items.push_back(std::move(back));
                }
                AddItems(panel, rect.topLeft(), band, nearest);
                continue;
            }
            auto* control = As<TRLCustomControl>(c);
            if (!control) continue;
            std::unique_ptr<report::Item> item = control->MakeItem(ctx);
            if (!item) continue;
            // Name and rectangle are set here for every control, so MakeItem need not know about
            // panel offsets.
            item->name = control->Name();
            item->rect = rect;
            band.items.push_back(std::move(item));
        }
    }

    TRLReport* report_;
};

} // namespace

std::unique_ptr<report::PageStorage> TRLReport::Prepare(const report::PrepareOptions& options)
{
    // Held by pointer because `next` refers to the definitions themselves: growing the vector
    // moves the pointers, not what they point to. They must live until report::Prepare returns.
    std::vector<std::unique_ptr<report::ReportDef>> defs;
    // The whole chain is built before layout starts, so an error in a later report stops the first
    // one too.
    for (TRLReport* r = this; r; r = r->NextReport()) {
        defs.push_back(std::make_unique<report::ReportDef>());
        Builder(r).Fill(*defs.back());
        if (defs.size() > 1) defs[defs.size() - 2]->next = defs.back().get();
    }
    auto pages = report::Prepare(*defs.front(), options);
    // Only the report Prepare was called on gets AfterPrint, and not after a cancel.
    if (pages && AfterPrint.HasCode()) AfterPrint.Call({QVariant::fromValue<TObject*>(this)});
    return pages;
}

bool TRLReport::PrepareShown()
{
    report::PrepareOptions options;
    std::unique_ptr<QProgressDialog> progress;
    if (ShowProgress()) {
        // The range 0 to 0 shows a busy bar, as the total is not known.
        progress = std::make_unique<QProgressDialog>(QStringLiteral("Preparando o relatório..."), QStringLiteral("Cancelar"), 0, 0);
        progress->setWindowTitle(Title().isEmpty() ? Name() : Title());
        progress->setMinimumDuration(500);
        options.progress = [&progress](int records, int pages) {
            progress->setLabelText(QStringLiteral("Preparando o relatório: %1 registros, %2 páginas").arg(records).arg(pages));
            // Without this the dialog would neither repaint nor notice a click on its cancel
            // button during the layout.
            QCoreApplication::processEvents();
            return !progress->wasCanceled();
        };
    }
    auto pages = Prepare(options);
    // Closes the progress window before a preview or print dialog opens.
    progress.reset();
    // After a cancel, prepared_ still holds the pages of the run before.
    if (!pages) return false;
    prepared_ = std::move(pages);
    return true;
}

void TRLReport::Preview()
{
    if (!PrepareShown()) return;
    // The pages are shared, so a preview that keeps its pointer is not disturbed when a later run
    // replaces prepared_.
    if (report::PreviewRoutine) report::PreviewRoutine(this, prepared_);
}

bool TRLReport::Print()
{
    if (!PrepareShown()) return false;
    if (!report::PrintRoutine) throw EReportError(QStringLiteral("%1: printing is not available").arg(Name()));
    // A second owner for the duration of the call: preparing this report again meanwhile replaces
    // prepared_, but not the pages being printed.
    std::shared_ptr<report::PageStorage> keep = prepared_;
    return report::PrintRoutine(this, *keep, PrintDialog());
}

void report::RegisterReportClasses()
{
    // Lists the components a form can hold. The shared bases TRLCustomControl and
    // TRLCustomDBControl are left out, as are margins and page setup, which the report owns. A new
    // report component has to be added here.
    rtti::RegisterClasses({TRLReport::StaticClass(), TRLBand::StaticClass(), TRLDetailGrid::StaticClass(),
                           TRLGroup::StaticClass(), TRLSubDetail::StaticClass(), TRLLabel::StaticClass(),
                           TRLAngleLabel::StaticClass(), TRLDBText::StaticClass(), TRLMemo::StaticClass(),
                           TRLDBMemo::StaticClass(), TRLRichText::StaticClass(), TRLDBRichText::StaticClass(),
                           TRLImage::StaticClass(), TRLDBImage::StaticClass(), TRLSystemInfo::StaticClass(),
                           TRLDraw::StaticClass(), TRLPanel::StaticClass(), TRLDBResult::StaticClass(),
                           TRLBarcode::StaticClass(), TRLDBBarcode::StaticClass(), TRLExpressionParser::StaticClass(),
                           TRLPDFFilter::StaticClass(), TRLHTMLFilter::StaticClass(), TRLRichFilter::StaticClass(),
                           TRLXLSFilter::StaticClass(), TRLDraftFilter::StaticClass()});
}
