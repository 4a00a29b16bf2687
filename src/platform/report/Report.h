#pragma once
// Design-time report components: the page-sized report panel and its bands.
// They show and stream like any control; the report engine gives them their
// run-time behaviour.
#include "platform/controls/Controls.h"
#include "platform/data/DB.h"
#include "platform/report/engine/Model.h"
#include "platform/rtti/Graphics.h"

VCL_ENUM(TRLBandType, btHeader, btTitle, btColumnHeader, btDetail, btColumnFooter, btSummary, btFooter)
VCL_ENUM(TRLPaperSize, fpA4, fpA3, fpA5, fpLetter, fpLegal, fpExecutive, fpCustom)
VCL_ENUM(TRLPageOrientation, poPortrait, poLandscape)
VCL_ENUM(TRLRecordRange, rrAllRecords, rrCurrentOnly, rrUntilEof, rrNextN)

// Page margins in millimetres.
class TRLMargins : public TPersistent {
    VCL_DECLARE_CLASS(TRLMargins)
public:
    double LeftMargin() const { return m_[0]; }
    void SetLeftMargin(double v) { Set(0, v); }
    double TopMargin() const { return m_[1]; }
    void SetTopMargin(double v) { Set(1, v); }
    double RightMargin() const { return m_[2]; }
    void SetRightMargin(double v) { Set(2, v); }
    double BottomMargin() const { return m_[3]; }
    void SetBottomMargin(double v) { Set(3, v); }
    void Assign(TPersistent* source) override;
    std::function<void()> OnChange;

private:
    void Set(int i, double v);
    double m_[4] = {10, 10, 10, 10};
};

class TRLPageSetup : public TPersistent {
    VCL_DECLARE_CLASS(TRLPageSetup)
public:
    TRLPaperSize PaperSize() const { return paperSize_; }
    void SetPaperSize(TRLPaperSize s);
    TRLPageOrientation Orientation() const { return orientation_; }
    void SetOrientation(TRLPageOrientation o);
    double PaperWidth() const { return width_; }    // millimetres, portrait
    void SetPaperWidth(double v);
    double PaperHeight() const { return height_; }
    void SetPaperHeight(double v);
    double OrientedWidth() const { return orientation_ == poPortrait ? width_ : height_; }
    double OrientedHeight() const { return orientation_ == poPortrait ? height_ : width_; }
    void Assign(TPersistent* source) override;
    std::function<void()> OnChange;

private:
    void Changed() { if (OnChange) OnChange(); }
    TRLPaperSize paperSize_ = fpA4;
    TRLPageOrientation orientation_ = poPortrait;
    double width_ = 210, height_ = 297;
};

int MillimetresToPixels(double mm);  // at 96 dots per inch

class TRLBand;

class TRLReport : public TCustomControl {
    VCL_DECLARE_CLASS(TRLReport)
public:
    explicit TRLReport(TComponent* owner);
    ~TRLReport() override;

    TRLMargins* Margins() const { return margins_.get(); }
    void SetMargins(TRLMargins* m) { margins_->Assign(m); }
    TRLPageSetup* PageSetup() const { return pageSetup_.get(); }
    void SetPageSetup(TRLPageSetup* p) { pageSetup_->Assign(p); }
    TPicture* Background() const { return background_.get(); }
    void SetBackground(TPicture* p) { background_->Assign(p); }
    // The data source the report walks.
    TDataSource* DataSource() const { return dataSource_; }
    void SetDataSource(TDataSource* c) { SetReference(dataSource_, c); }
    TRLRecordRange RecordRange() const { return recordRange_; }
    void SetRecordRange(TRLRecordRange r) { recordRange_ = r; }
    int RangeCount() const { return rangeCount_; }
    void SetRangeCount(int n) { rangeCount_ = std::max(0, n); }
    int FirstPageNumber() const { return firstPageNumber_; }
    void SetFirstPageNumber(int n) { firstPageNumber_ = n; }
    bool PrintEmpty() const { return printEmpty_; }
    void SetPrintEmpty(bool v) { printEmpty_ = v; }
    // A report whose pages follow this one's.
    TRLReport* NextReport() const { return nextReport_; }
    void SetNextReport(TRLReport* r);
    bool ForcePrepare() const { return forcePrepare_; }
    void SetForcePrepare(bool v) { forcePrepare_ = v; }
    const QString& Title() const { return title_; }
    void SetTitle(const QString& t) { title_ = t; }
    bool ShowProgress() const { return showProgress_; }
    void SetShowProgress(bool v) { showProgress_ = v; }
    bool PrintDialog() const { return printDialog_; }
    void SetPrintDialog(bool v) { printDialog_ = v; }

    MethodRef BeforePrint, AfterPrint, OnNeedData, OnDataCount, OnPageEnding, OnPageStarting;

    // The printable area inside the margins, in the report's coordinates.
    QRect PrintableRect() const;
    QRect AdjustClientRect() const override { return PrintableRect(); }
    void AlignControls(TControl* control, QRect& rect) override;
    void Paint(QPainter& p) override;
    void Loaded() override;

    // Lays the report out over its data. Throws EReportError naming the
    // component and the problem; nullptr when the user cancels.
    std::unique_ptr<report::PageStorage> Prepare(const report::PrepareOptions& options = {});
    // Prepares and shows the pages in the preview window.
    void Preview();
    // Prepares and prints without the preview: through the print dialog when
    // PrintDialog is on (page range, copies), else on the default printer.
    // False when the user cancels; EReportError naming the report when
    // preparing fails or no printer can take the pages.
    bool Print();
    // The last pages prepared (what the preview shows); nullptr before.
    report::PageStorage* PreparedPages() const { return prepared_.get(); }

private:
    void PageSizeChanged();
    // Prepares with the progress window when ShowProgress asks for it; false when cancelled.
    bool PrepareShown();
    std::shared_ptr<report::PageStorage> prepared_;
    std::unique_ptr<TRLMargins> margins_;
    std::unique_ptr<TRLPageSetup> pageSetup_;
    std::unique_ptr<TPicture> background_;
    TDataSource* dataSource_ = nullptr;
    TRLReport* nextReport_ = nullptr;
    TRLRecordRange recordRange_ = rrAllRecords;
    int rangeCount_ = 0;
    int firstPageNumber_ = 1;
    bool printEmpty_ = true;
    bool forcePrepare_ = true;
    QString title_;
    bool showProgress_ = true;
    bool printDialog_ = true;
};

class TRLBand : public TCustomControl {
    VCL_DECLARE_CLASS(TRLBand)
public:
    explicit TRLBand(TComponent* owner);
    TRLBandType BandType() const { return bandType_; }
    void SetBandType(TRLBandType t);
    bool PageBreaking() const { return pageBreaking_; }
    void SetPageBreaking(bool v) { pageBreaking_ = v; }
    bool Completion() const { return completion_; }
    void SetCompletion(bool v) { completion_ = v; }
    bool AutoExpand() const { return autoExpand_; }
    void SetAutoExpand(bool v) { autoExpand_ = v; }
    bool GreenBarPrint() const { return greenBarPrint_; }
    void SetGreenBarPrint(bool v) { greenBarPrint_ = v; }
    bool Transparent() const { return transparent_; }
    void SetTransparent(bool v) { transparent_ = v; Invalidate(); }
    // Records printed side by side (detail grids); 1 for a plain band.
    virtual int ColumnCount() const { return 1; }

    MethodRef BeforePrint, AfterPrint;

    void SetBounds(int left, int top, int width, int height) override;
    void SetParent(TWinControl* parent) override;
    void BeforeDestruction() override;
    void Paint(QPainter& p) override;
    // The report stacks its bands; this moves the band without asking it again.
    void PlaceInReport(const QRect& r) { ChangeBoundsQuietly(r.x(), r.y(), r.width(), r.height()); }
    static QString BandTypeName(TRLBandType t);

private:
    TRLBandType bandType_ = btDetail;
    bool pageBreaking_ = false;
    bool completion_ = false;
    bool autoExpand_ = true;
    bool greenBarPrint_ = false;
    bool transparent_ = true;
};

namespace report {
// Registers the report classes for form files; twice is harmless.
void RegisterReportClasses();
// Shows prepared pages; set by the preview library (tests may replace it).
extern std::function<void(TRLReport* report, std::shared_ptr<PageStorage> pages)> PreviewRoutine;
// Registers the "RLReport" script library (Preview and Print on reports).
// loadOnUses as for the other platform libraries.
void RegisterReportScriptLibraries(bool loadOnUses);
// Prints prepared pages (`ask`: through the print dialog); set by the preview library.
extern std::function<bool(TRLReport* report, PageStorage& pages, bool ask)> PrintRoutine;
} // namespace report
