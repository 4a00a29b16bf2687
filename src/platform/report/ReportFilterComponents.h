/*
 * Wraps the report library's save filters in components, so that they can be owned by a form and
 * set up through published properties. Each concrete class creates its engine filter in its
 * constructor and hands it to the common base, which owns it until the component is destroyed. The
 * display name and the default extension live in the engine filter itself, and the base reads them
 * from there. The draft filter's setters keep a component-side value and pass its translation on
 * to the engine filter, so those settings have to be changed through the setters.
 */
#pragma once
// Save filters as components of a form or data module: while one lives, its
// filter is in the report library's list under the component's DisplayName.
#include "platform/report/filters/SaveFilters.h"
#include "platform/rtti/Component.h"

VCL_ENUM(TRLHTMLDocumentStyle, dsCSS2, dsOldStyle)
VCL_ENUM(TRLPDFFilterFontEncoding, feNoEncoding, feWinAnsiEncoding)
VCL_ENUM(TRLDraftEjectMethod, ejCompletePage, ejForceWithCode, ejLeavePage)
VCL_ENUM(TRLDraftFormSize, fs80Cols, fs132Cols)

class TRLCustomPrintFilter : public TComponent {
    VCL_DECLARE_CLASS(TRLCustomPrintFilter)
public:
    ~TRLCustomPrintFilter() override;
    QString DisplayName() const { return filter_->displayName; }
    // Writes straight into the filter, so there is no second copy in the component to keep in
    // step.
    void SetDisplayName(const QString& n) { filter_->displayName = n; }
    QString DefaultExt() const { return filter_->defaultExt; }
    // Lends the pointer. The component keeps ownership, so the pointer is good no longer than the
    // component.
    report::SaveFilter* Filter() const { return filter_.get(); }

protected:
    // Takes ownership of the filter, which must not be null. It is protected because only a
    // subclass knows which engine filter to create.
    TRLCustomPrintFilter(TComponent* owner, std::unique_ptr<report::SaveFilter> filter);
    std::unique_ptr<report::SaveFilter> filter_;
};

class TRLPDFFilterDocumentInfo : public TPersistent {
    VCL_DECLARE_CLASS(TRLPDFFilterDocumentInfo)
public:
    // Public so that Assign and other code can use the strings directly. The getters and setters
    // below exist for the property table, which takes them as member pointers.
    QString Title, Subject, Author, Keywords, Creator;
    const QString& GetTitle() const { return Title; }
    void SetTitle(const QString& s) { Title = s; }
    const QString& GetSubject() const { return Subject; }
    void SetSubject(const QString& s) { Subject = s; }
    const QString& GetAuthor() const { return Author; }
    void SetAuthor(const QString& s) { Author = s; }
    const QString& GetKeywords() const { return Keywords; }
    void SetKeywords(const QString& s) { Keywords = s; }
    const QString& GetCreator() const { return Creator; }
    void SetCreator(const QString& s) { Creator = s; }
    void Assign(TPersistent* source) override;
};

class TRLPDFFilter : public TRLCustomPrintFilter {
    VCL_DECLARE_CLASS(TRLPDFFilter)
public:
    explicit TRLPDFFilter(TComponent* owner);
    TRLPDFFilterDocumentInfo* DocumentInfo() const { return info_.get(); }
    // Copies the strings out of the argument and does not take ownership of it. A pointer obtained
    // earlier from DocumentInfo() therefore stays good.
    void SetDocumentInfo(TRLPDFFilterDocumentInfo* i) { info_->Assign(i); }
    TRLPDFFilterFontEncoding FontEncoding() const { return encoding_; }
    void SetFontEncoding(TRLPDFFilterFontEncoding e) { encoding_ = e; }
private:
    // Created in the constructor and kept for the component's life, so the accessors use it
    // without a null check.
    std::unique_ptr<TRLPDFFilterDocumentInfo> info_;
    // Fonts are always embedded with a Unicode map; the setting is kept for form files.
    TRLPDFFilterFontEncoding encoding_ = feNoEncoding;
};

class TRLHTMLFilter : public TRLCustomPrintFilter {
    VCL_DECLARE_CLASS(TRLHTMLFilter)
public:
    explicit TRLHTMLFilter(TComponent* owner);
    TRLHTMLDocumentStyle DocumentStyle() const { return style_; }
    void SetDocumentStyle(TRLHTMLDocumentStyle s) { style_ = s; }
private:
    TRLHTMLDocumentStyle style_ = dsCSS2;
};

class TRLRichFilter : public TRLCustomPrintFilter {
    VCL_DECLARE_CLASS(TRLRichFilter)
public:
    explicit TRLRichFilter(TComponent* owner);
};

// The engine filter behind this component is report::XlsxFilter.
class TRLXLSFilter : public TRLCustomPrintFilter {
    VCL_DECLARE_CLASS(TRLXLSFilter)
public:
    explicit TRLXLSFilter(TComponent* owner);
};

class TRLDraftFilter : public TRLCustomPrintFilter {
    VCL_DECLARE_CLASS(TRLDraftFilter)
public:
    explicit TRLDraftFilter(TComponent* owner);
    TRLDraftEjectMethod EjectMethod() const { return eject_; }
    // Use this instead of writing eject_, since it also updates the engine filter.
    void SetEjectMethod(TRLDraftEjectMethod m);
    TRLDraftFormSize FormSize() const { return formSize_; }
    void SetFormSize(TRLDraftFormSize s);
    // The cast is unchecked. It holds because the constructor gives the base a DraftFilter, so
    // filter_ must not be replaced by a filter of another kind.
    report::DraftFilter* Draft() const { return static_cast<report::DraftFilter*>(filter_.get()); }
private:
    // Holds the component's own enum value for the getter, as the engine keeps only the translated
    // one.
    TRLDraftEjectMethod eject_ = ejCompletePage;
    TRLDraftFormSize formSize_ = fs80Cols;
};
