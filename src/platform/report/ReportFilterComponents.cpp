// Save filter components.
#include "ReportFilterComponents.h"

VCL_DEFINE_ABSTRACT_CLASS(TRLCustomPrintFilter, TComponent, [](ClassBuilder<TRLCustomPrintFilter>& b) {
    b.Str<&TRLCustomPrintFilter::DisplayName, &TRLCustomPrintFilter::SetDisplayName>("DisplayName");
})

TRLCustomPrintFilter::TRLCustomPrintFilter(TComponent* owner, std::unique_ptr<report::SaveFilter> filter)
    : TComponent(owner), filter_(std::move(filter))
{
    // The filter asks for the component's name through this callback each time, so a later change
    // of Name is followed without copying it. The lambda holds a bare this, which works because
    // filter_ belongs to the component. The constructor dereferences the filter at once, so a
    // subclass must not pass null.
    filter_->nameOf = [this] { return Name(); };
}

// filter_ is destroyed before the TComponent base, so the nameOf callback does not outlive the
// component it points to.
TRLCustomPrintFilter::~TRLCustomPrintFilter() = default;

VCL_DEFINE_CLASS(TRLPDFFilterDocumentInfo, TPersistent, [](ClassBuilder<TRLPDFFilterDocumentInfo>& b) {
    b.Str<&TRLPDFFilterDocumentInfo::GetAuthor, &TRLPDFFilterDocumentInfo::SetAuthor>("Author");
    b.Str<&TRLPDFFilterDocumentInfo::GetCreator, &TRLPDFFilterDocumentInfo::SetCreator>("Creator");
    b.Str<&TRLPDFFilterDocumentInfo::GetKeywords, &TRLPDFFilterDocumentInfo::SetKeywords>("Keywords");
    b.Str<&TRLPDFFilterDocumentInfo::GetSubject, &TRLPDFFilterDocumentInfo::SetSubject>("Subject");
    b.Str<&TRLPDFFilterDocumentInfo::GetTitle, &TRLPDFFilterDocumentInfo::SetTitle>("Title");
})

void TRLPDFFilterDocumentInfo::Assign(TPersistent* source)
{
    // Copies the strings between two document infos and returns, so that the base is not asked as
    // well. A source of another class goes on to TPersistent::Assign.
    if (auto* s = As<TRLPDFFilterDocumentInfo>(source)) {
        Title = s->Title; Subject = s->Subject; Author = s->Author; Keywords = s->Keywords; Creator = s->Creator;
        return;
    }
    TPersistent::Assign(source);
}

VCL_DEFINE_CLASS(TRLPDFFilter, TRLCustomPrintFilter, [](ClassBuilder<TRLPDFFilter>& b) {
    // The setter copies into the info object the filter already owns, so assigning this property
    // does not replace that object.
    b.Obj<&TRLPDFFilter::DocumentInfo, &TRLPDFFilter::SetDocumentInfo>("DocumentInfo", VCL_CLASS_TYPE(TRLPDFFilterDocumentInfo));
    // The last argument is the value encoding_ starts with in the class, so the two have to change
    // together.
    b.Enum<&TRLPDFFilter::FontEncoding, &TRLPDFFilter::SetFontEncoding>("FontEncoding", feNoEncoding);
})

TRLPDFFilter::TRLPDFFilter(TComponent* owner)
    : TRLCustomPrintFilter(owner, std::make_unique<report::PdfFilter>()), info_(new TRLPDFFilterDocumentInfo)
{
}

VCL_DEFINE_CLASS(TRLHTMLFilter, TRLCustomPrintFilter, [](ClassBuilder<TRLHTMLFilter>& b) {
    // Keep this value equal to the initial value of style_.
    b.Enum<&TRLHTMLFilter::DocumentStyle, &TRLHTMLFilter::SetDocumentStyle>("DocumentStyle", dsCSS2);
})

TRLHTMLFilter::TRLHTMLFilter(TComponent* owner) : TRLCustomPrintFilter(owner, std::make_unique<report::HtmlFilter>()) {}

VCL_DEFINE_CLASS(TRLRichFilter, TRLCustomPrintFilter, NoProperties<TRLRichFilter>)

TRLRichFilter::TRLRichFilter(TComponent* owner) : TRLCustomPrintFilter(owner, std::make_unique<report::RtfFilter>()) {}

VCL_DEFINE_CLASS(TRLXLSFilter, TRLCustomPrintFilter, NoProperties<TRLXLSFilter>)

TRLXLSFilter::TRLXLSFilter(TComponent* owner) : TRLCustomPrintFilter(owner, std::make_unique<report::XlsxFilter>()) {}

VCL_DEFINE_CLASS(TRLDraftFilter, TRLCustomPrintFilter, [](ClassBuilder<TRLDraftFilter>& b) {
    // Both values here match the initial values of eject_ and formSize_.
    b.Enum<&TRLDraftFilter::EjectMethod, &TRLDraftFilter::SetEjectMethod>("EjectMethod", ejCompletePage);
    b.Enum<&TRLDraftFilter::FormSize, &TRLDraftFilter::SetFormSize>("FormSize", fs80Cols);
})

TRLDraftFilter::TRLDraftFilter(TComponent* owner) : TRLCustomPrintFilter(owner, std::make_unique<report::DraftFilter>())
{
    // The member initialiser sets eject_ alone. Passing it through the setter hands the same
    // choice to the engine's filter, so the default ejCompletePage becomes FillLines there.
    SetEjectMethod(eject_);
}

void TRLDraftFilter::SetEjectMethod(TRLDraftEjectMethod m)
{
    eject_ = m;
    using E = report::DraftFilter::Eject;
    // The component's enum is translated by name and not by number, so the two enums may be
    // ordered differently. ejLeavePage takes the last branch and becomes None.
    Draft()->eject = m == ejForceWithCode ? E::FormFeed : m == ejCompletePage ? E::FillLines : E::None;
}

void TRLDraftFilter::SetFormSize(TRLDraftFormSize s)
{
    formSize_ = s;
    // The engine wants a count of columns: fs132Cols gives 132, and any other value gives 80.
    Draft()->columns = s == fs132Cols ? 132 : 80;
}
