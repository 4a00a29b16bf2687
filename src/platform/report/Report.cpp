/*
 * Implements the report page and its bands as controls that are laid out and painted in a
 * designer. Margins and paper size are kept in millimetres in two helper objects, whose OnChange
 * makes the report realign, resize or repaint itself. Bands work from the other side: a change of
 * type, bounds or parent leads to a new alignment of the parent, and TRLReport::AlignControls then
 * stacks them. The class definitions publish properties and events by name.
 */
#include "Report.h"
#include "ReportControls.h"
#include "platform/controls/Canvas.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

// 96 pixels and 25.4 mm to the inch, rounded to the nearest pixel: an A4 sheet of 210 by 297 mm
// gives 794 by 1123.
int MillimetresToPixels(double mm) { return int(std::lround(mm * 96.0 / 25.4)); }

namespace {
// Built on the first call and then kept, so the report and the band publish BeforePrint with the
// same type object.
const TypeInfo* TypeBeforePrintEvent()
{
    static const TypeInfo* t = rtti::MakeEvent("TRLBeforePrintEvent", {{"Sender", "TObject"}, {"PrintIt", "Boolean", true}});
    return t;
}

const TypeInfo* TypeNeedDataEvent()
{
    static const TypeInfo* t = rtti::MakeEvent("TRLNeedDataEvent", {{"Sender", "TObject"}, {"MoreData", "Boolean", true}});
    return t;
}

void CheckMillimetres(double v, const char* what)
{
    // Written as !(v >= 0) so that NaN, for which any comparison is false, is refused along with
    // negative numbers. Both 0 and 10000 are accepted.
    if (!(v >= 0) || v > 10000)
        throw EInvalidOperation(QStringLiteral("%1 must be between 0 and 10000 mm (%2)").arg(QLatin1String(what)).arg(v));
}

struct PaperDims { TRLPaperSize size; double w, h; };
// Millimetres with the sheet upright, width before height; landscape is left to the orientation.
// fpCustom has no row, which SetPaperSize relies on.
constexpr PaperDims kPapers[] = {{fpA4, 210, 297}, {fpA3, 297, 420}, {fpA5, 148, 210},
                                 {fpLetter, 215.9, 279.4}, {fpLegal, 215.9, 355.6}, {fpExecutive, 184.2, 266.7}};
} // namespace

// ----- margins and page setup -------------------------------------------------------------

VCL_DEFINE_CLASS(TRLMargins, TPersistent, [](ClassBuilder<TRLMargins>& b) {
    b.Float<&TRLMargins::LeftMargin, &TRLMargins::SetLeftMargin>("LeftMargin");
    b.Float<&TRLMargins::TopMargin, &TRLMargins::SetTopMargin>("TopMargin");
    b.Float<&TRLMargins::RightMargin, &TRLMargins::SetRightMargin>("RightMargin");
    b.Float<&TRLMargins::BottomMargin, &TRLMargins::SetBottomMargin>("BottomMargin");
})

void TRLMargins::Set(int i, double v)
{
    // Must stand in the same order as the values in m_, or an error would name the wrong margin.
    // The index runs from 0 to 3.
    static const char* names[] = {"LeftMargin", "TopMargin", "RightMargin", "BottomMargin"};
    CheckMillimetres(v, names[i]);
    // An unchanged value ends here, which spares the report a needless realign.
    if (m_[i] == v) return;
    m_[i] = v;
    if (OnChange) OnChange();
}

void TRLMargins::Assign(TPersistent* source)
{
    if (auto* s = As<TRLMargins>(source)) {
        // The four values are copied at once, so OnChange fires once and not once per margin. The
        // source's values went through the same check when they were set.
        std::copy(std::begin(s->m_), std::end(s->m_), std::begin(m_));
        if (OnChange) OnChange();
        return;
    }
    TPersistent::Assign(source);
}

VCL_DEFINE_CLASS(TRLPageSetup, TPersistent, [](ClassBuilder<TRLPageSetup>& b) {
    b.Enum<&TRLPageSetup::Orientation, &TRLPageSetup::SetOrientation>("Orientation", poPortrait);
    b.Float<&TRLPageSetup::PaperHeight, &TRLPageSetup::SetPaperHeight>("PaperHeight");
    b.Enum<&TRLPageSetup::PaperSize, &TRLPageSetup::SetPaperSize>("PaperSize", fpA4);
    b.Float<&TRLPageSetup::PaperWidth, &TRLPageSetup::SetPaperWidth>("PaperWidth");
})

void TRLPageSetup::SetPaperSize(TRLPaperSize s)
{
    paperSize_ = s;
    // With fpCustom no row matches, so width and height stay as they were and serve as the
    // starting point for a custom size.
    for (const PaperDims& d : kPapers)
        if (d.size == s) { width_ = d.w; height_ = d.h; }
    Changed();
}

void TRLPageSetup::SetOrientation(TRLPageOrientation o)
{
    if (o == orientation_) return;
    orientation_ = o;
    Changed();
}

// Custom sizes only count for fpCustom; the named sizes keep their own.
void TRLPageSetup::SetPaperWidth(double v)
{
    CheckMillimetres(v, "PaperWidth");
    // The check above lets 0 through, which suits a margin but not a sheet. Both checks come
    // before the test for fpCustom, so a value out of range throws even when a valid one would be
    // ignored.
    if (v < 1) throw EInvalidOperation(QStringLiteral("PaperWidth must be at least 1 mm (%1)").arg(v));
    if (paperSize_ != fpCustom) return;
    width_ = v;
    Changed();
}

void TRLPageSetup::SetPaperHeight(double v)
{
    CheckMillimetres(v, "PaperHeight");
    if (v < 1) throw EInvalidOperation(QStringLiteral("PaperHeight must be at least 1 mm (%1)").arg(v));
    if (paperSize_ != fpCustom) return;
    height_ = v;
    Changed();
}

void TRLPageSetup::Assign(TPersistent* source)
{
    if (auto* s = As<TRLPageSetup>(source)) {
        // The fields are copied directly. The width and height setters ignore values unless the
        // size is fpCustom, and setters would also send several change notices instead of one.
        paperSize_ = s->paperSize_; orientation_ = s->orientation_; width_ = s->width_; height_ = s->height_;
        Changed();
        return;
    }
    TPersistent::Assign(source);
}

// ----- the report -------------------------------------------------------------------------

VCL_DEFINE_CLASS(TRLReport, TCustomControl, [](ClassBuilder<TRLReport>& b) {
    using namespace controls;
    Publish(b, {"Align", "Anchors"});
    b.Obj<&TRLReport::Background, &TRLReport::SetBackground>("Background", VCL_CLASS_TYPE(TPicture));
    Publish(b, "Color", clWhite);
    b.Obj<&TRLReport::DataSource, &TRLReport::SetDataSource>("DataSource", VCL_CLASS_TYPE(TDataSource));
    b.Int<&TRLReport::FirstPageNumber, &TRLReport::SetFirstPageNumber>("FirstPageNumber", 1);
    Publish(b, {"Font"});
    b.Bool<&TRLReport::ForcePrepare, &TRLReport::SetForcePrepare>("ForcePrepare", true);
    b.Obj<&TRLReport::Margins, &TRLReport::SetMargins>("Margins", VCL_CLASS_TYPE(TRLMargins));
    b.Obj<&TRLReport::NextReport, &TRLReport::SetNextReport>("NextReport", VCL_CLASS_TYPE(TRLReport));
    b.Obj<&TRLReport::PageSetup, &TRLReport::SetPageSetup>("PageSetup", VCL_CLASS_TYPE(TRLPageSetup));
    Publish(b, {"ParentColor", "ParentFont"});
    b.Bool<&TRLReport::PrintDialog, &TRLReport::SetPrintDialog>("PrintDialog", true);
    b.Bool<&TRLReport::PrintEmpty, &TRLReport::SetPrintEmpty>("PrintEmpty", true);
    b.Int<&TRLReport::RangeCount, &TRLReport::SetRangeCount>("RangeCount", 0);
    b.Enum<&TRLReport::RecordRange, &TRLReport::SetRecordRange>("RecordRange", rrAllRecords);
    b.Bool<&TRLReport::ShowProgress, &TRLReport::SetShowProgress>("ShowProgress", true);
    b.Str<&TRLReport::Title, &TRLReport::SetTitle>("Title");
    Publish(b, {"Visible"});
    b.Event<&TRLReport::AfterPrint>("AfterPrint");
    b.Event<&TRLReport::BeforePrint>("BeforePrint", TypeBeforePrintEvent());
    b.Event<&TRLReport::OnDataCount>("OnDataCount");
    b.Event<&TRLReport::OnNeedData>("OnNeedData", TypeNeedDataEvent());
    b.Event<&TRLReport::OnPageEnding>("OnPageEnding");
    b.Event<&TRLReport::OnPageStarting>("OnPageStarting");
})

TRLReport::TRLReport(TComponent* owner)
    : TCustomControl(owner), margins_(new TRLMargins), pageSetup_(new TRLPageSetup), background_(new TPicture)
{
    controlStyle_ = {csAcceptsControls, csCaptureMouse, csClickEvents, csOpaque, csDoubleClicks};
    SetColor(clWhite);
    Font()->SetName(QStringLiteral("Arial"));
    Font()->SetSize(10);
    Font()->SetColor(clBlack);
    // New margins move the area in which the bands are stacked, so a repaint alone would not do.
    // The handlers capture this report and must not be called after it is gone.
    margins_->OnChange = [this] { Realign(); Invalidate(); };
    pageSetup_->OnChange = [this] { PageSizeChanged(); };
    background_->OnChange = [this] { Invalidate(); };
    // The page setup was built before its handler was attached, so the first size has to be taken
    // from it here.
    PageSizeChanged();
}

TRLReport::~TRLReport() { TWinControl::BeforeDestruction(); }

// Follows the chain from `r` and refuses it if it reaches this report. With A leading to B, giving
// B the next report A visits A, then B, and throws. Because links are checked before being set,
// the chains walked here have an end. Null passes and ends the chain.
void TRLReport::SetNextReport(TRLReport* r)
{
    // A chain that comes back to this report would never end.
    for (TRLReport* x = r; x; x = x->NextReport())
        if (x == this) throw EInvalidOperation(QStringLiteral("%1: NextReport would make a circle").arg(Name()));
    SetReference(nextReport_, r);
}

void TRLReport::PageSizeChanged()
{
    if (IsLoading()) return;  // the stored Width and Height stand while reading
    // The position is kept; only the size follows the paper, with the orientation already applied.
    SetBounds(Left(), Top(), MillimetresToPixels(pageSetup_->OrientedWidth()),
              MillimetresToPixels(pageSetup_->OrientedHeight()));
    Invalidate();
}

void TRLReport::Loaded()
{
    TCustomControl::Loaded();
    // Aligns once more when reading is over, since margins and bands may have arrived in any
    // order.
    Realign();
}

// In pixels, relative to the report. A width of 794 with margins of 10 mm, 38 pixels each, leaves
// 718. Margins wider than the page give a size of 0 rather than a negative one.
QRect TRLReport::PrintableRect() const
{
    const int l = MillimetresToPixels(margins_->LeftMargin()), t = MillimetresToPixels(margins_->TopMargin());
    const int r = MillimetresToPixels(margins_->RightMargin()), b = MillimetresToPixels(margins_->BottomMargin());
    return QRect(l, t, std::max(0, Width() - l - r), std::max(0, Height() - t - b));
}

void TRLReport::AlignControls(TControl* control, QRect& rect)
{
    // Bands stack from the top margin in band-type order; within one type they
    // keep the order the user gave them.
    report::StackBands(this, rect);
    TCustomControl::AlignControls(control, rect);
}

void TRLReport::Paint(QPainter& p)
{
    p.fillRect(ClientRect(), ToQColor(Color()));
    // Drawn over the colour and stretched to the whole page, margins included.
    if (!background_->Empty()) p.drawImage(ClientRect(), background_->Image());
    // The margins, as a faint guide for the designer.
    p.setPen(QPen(QColor(190, 190, 190), 1, Qt::DotLine));
    // A one-pixel pen draws the right and bottom edges one pixel beyond the rectangle's size, so
    // it is shrunk by one to stay inside.
    p.drawRect(PrintableRect().adjusted(0, 0, -1, -1));
}

// ----- bands ------------------------------------------------------------------------------

VCL_DEFINE_CLASS(TRLBand, TCustomControl, [](ClassBuilder<TRLBand>& b) {
    using namespace controls;
    Publish(b, {"Align", "Anchors"});
    b.Bool<&TRLBand::AutoExpand, &TRLBand::SetAutoExpand>("AutoExpand", true);
    Publish(b, {"AutoSize"});
    b.Enum<&TRLBand::BandType, &TRLBand::SetBandType>("BandType", btDetail);
    Publish(b, "Color", clWhite);
    b.Bool<&TRLBand::Completion, &TRLBand::SetCompletion>("Completion", false);
    Publish(b, {"Font"});
    b.Bool<&TRLBand::GreenBarPrint, &TRLBand::SetGreenBarPrint>("GreenBarPrint", false);
    b.Bool<&TRLBand::PageBreaking, &TRLBand::SetPageBreaking>("PageBreaking", false);
    Publish(b, {"ParentColor", "ParentFont"});
    b.Bool<&TRLBand::Transparent, &TRLBand::SetTransparent>("Transparent", true);
    Publish(b, {"Visible"});
    b.Event<&TRLBand::AfterPrint>("AfterPrint");
    b.Event<&TRLBand::BeforePrint>("BeforePrint", TypeBeforePrintEvent());
})

TRLBand::TRLBand(TComponent* owner) : TCustomControl(owner)
{
    controlStyle_ = {csAcceptsControls, csCaptureMouse, csClickEvents, csOpaque, csDoubleClicks};
    // Calls the base version by name: a band under construction has no parent to realign yet.
    TCustomControl::SetBounds(0, 0, 185, 16);
}

void TRLBand::SetBandType(TRLBandType t)
{
    if (t == bandType_) return;
    bandType_ = t;
    // The type decides the place in the stack, so a new one can move this band past its
    // neighbours.
    RequestAlign();
    Invalidate();
}

void TRLBand::SetBounds(int left, int top, int width, int height)
{
    TCustomControl::SetBounds(left, top, width, height);
    // A band that grows or moves shifts the ones below it, so the whole site is aligned again.
    if (report::IsBandSite(Parent())) Parent()->Realign();
}

void TRLBand::SetParent(TWinControl* parent)
{
    // Read before the base call replaces it. The old site needs aligning to close the gap, the new
    // one to make room; setting the same parent again aligns it once.
    TWinControl* old = Parent();
    TCustomControl::SetParent(parent);
    if (old && old != parent && report::IsBandSite(old)) old->Realign();
    if (report::IsBandSite(parent)) parent->Realign();
}

void TRLBand::BeforeDestruction()
{
    // The base step is passed as a function, so that LeaveBandSite can run it at the point it
    // needs while the band leaves its site.
    report::LeaveBandSite(this, [this] { TCustomControl::BeforeDestruction(); });
}

QString TRLBand::BandTypeName(TRLBandType t)
{
    // The name comes from the enum's type information, so there is no second list of names to keep
    // in step.
    return rtti::TypeOf<TRLBandType>()->EnumName(int(t));
}

void TRLBand::Paint(QPainter& p)
{
    const QRect r = ClientRect();
    // A band that takes its colour from its parent is not filled; one without a parent has nothing
    // behind it and fills itself.
    if (!ParentColor() || !Parent()) p.fillRect(r, ToQColor(Color()));
    // Design aid: a light dashed outline with the band type in a corner.
    p.setPen(QPen(QColor(160, 160, 160), 1, Qt::DashLine));
    p.drawRect(r.adjusted(0, 0, -1, -1));
    QFont f = p.font();
    f.setPointSize(7);
    p.setFont(f);
    p.setPen(QColor(150, 150, 150));
    // Inset by 3 pixels at the sides and 1 above and below, to keep the text off the outline.
    p.drawText(r.adjusted(3, 1, -3, -1), Qt::AlignLeft | Qt::AlignBottom, BandTypeName(bandType_));
}


