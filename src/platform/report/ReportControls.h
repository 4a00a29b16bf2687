#pragma once
// The controls that go on report bands, the band containers (groups,
// sub-details, detail grids, panels) and the expression parser component.
// Each control turns itself into an engine item when a report is prepared.
#include "Report.h"
#include "platform/report/engine/Items.h"

#include <functional>

VCL_ENUM(TRLInfoType, itCarbonCopy, itDate, itDetailCount, itFullDate, itHour, itJunction, itLastPageNumber, itMend,
         itNow, itPageNumber, itPagePreview, itTitle, itRecNo, itCopyNo)
VCL_ENUM(TRLResultInfo, riAverage, riCount, riFirst, riLast, riMax, riMin, riSum, riFirstText, riLastText, riSimple)
VCL_ENUM(TRLDrawKind, dkRectangle, dkLine, dkTriangle, dkElipse, dkArrow, dkCustom)
VCL_ENUM(TRLBarcodeType, bcCode39, bcCode93, bcCode128, bcEAN8, bcEAN13, bcUPC_A, bcUPC_E, bcInterleaved2of5,
         bcCodaBar, bcCode11, bcMSI, bcPostNet, bcQRCode, bcPDF417, bcDataMatrix)

// What a control needs to know while a report is turned into engine items.
struct TRLBuildContext {
    TDataSet* nearest = nullptr;  // the data of the report or sub-detail around
    TRLReport* report = nullptr;
};

// Base of every control printed on a band.
class TRLCustomControl : public TGraphicControl {
    VCL_DECLARE_CLASS(TRLCustomControl)
public:
    explicit TRLCustomControl(TComponent* owner);
    TAlignment Alignment() const { return alignment_; }
    void SetAlignment(TAlignment a) { alignment_ = a; Invalidate(); }
    TTextLayout Layout() const { return layout_; }
    void SetLayout(TTextLayout l) { layout_ = l; Invalidate(); }
    bool Transparent() const { return transparent_; }
    void SetTransparent(bool v) { transparent_ = v; Invalidate(); }
    MethodRef BeforePrint, AfterPrint;

    // The engine item for this control; nullptr for nothing to print.
    virtual std::unique_ptr<report::Item> MakeItem(const TRLBuildContext& ctx);
    // The text shown while designing.
    virtual QString DesignText() const { return Caption(); }
    void Paint(QPainter& p) override;

protected:
    // Fills the settings every text item shares (font, alignment, colours).
    void SetUpText(report::TextItem& item) const;
    TDataSet* DataSetFor(TDataSource* own, const TRLBuildContext& ctx) const;
    void ApplyText() override { Invalidate(); }
    void ApplyFont() override { TGraphicControl::ApplyFont(); Invalidate(); }
    TAlignment alignment_ = taLeftJustify;
    TTextLayout layout_ = tlTop;
    bool transparent_ = true;
};

// Data-aware base: a data source (or the nearest one) and a field.
class TRLCustomDBControl : public TRLCustomControl {
    VCL_DECLARE_CLASS(TRLCustomDBControl)
public:
    using TRLCustomControl::TRLCustomControl;
    TDataSource* DataSource() const { return dataSource_; }
    void SetDataSource(TDataSource* s) { SetReference(dataSource_, s); }
    const QString& DataField() const { return dataField_; }
    void SetDataField(const QString& f) { dataField_ = f; Invalidate(); }
    const QString& DisplayMask() const { return displayMask_; }
    void SetDisplayMask(const QString& m) { displayMask_ = m; }
    QString DesignText() const override { return dataField_.isEmpty() ? Name() : dataField_; }

protected:
    TDataSource* dataSource_ = nullptr;
    QString dataField_, displayMask_;
};

class TRLLabel : public TRLCustomControl {
    VCL_DECLARE_CLASS(TRLLabel)
public:
    explicit TRLLabel(TComponent* owner);
    std::unique_ptr<report::Item> MakeItem(const TRLBuildContext& ctx) override;
};

class TRLAngleLabel : public TRLLabel {
    VCL_DECLARE_CLASS(TRLAngleLabel)
public:
    using TRLLabel::TRLLabel;
    double Angle() const { return angle_; }
    void SetAngle(double a) { angle_ = a; Invalidate(); }
    std::unique_ptr<report::Item> MakeItem(const TRLBuildContext& ctx) override;
private:
    double angle_ = 0;
};

// `Text` is a template: '#' stands for the value ("Total: #").
class TRLDBText : public TRLCustomDBControl {
    VCL_DECLARE_CLASS(TRLDBText)
public:
    explicit TRLDBText(TComponent* owner);
    std::unique_ptr<report::Item> MakeItem(const TRLBuildContext& ctx) override;
};

class TRLMemo : public TRLCustomControl {
    VCL_DECLARE_CLASS(TRLMemo)
public:
    explicit TRLMemo(TComponent* owner);
    ~TRLMemo() override;
    TStrings* Lines() const { return lines_.get(); }
    void SetLines(TStrings* s) { lines_->Assign(s); }
    bool WordWrap() const { return wordWrap_; }
    void SetWordWrap(bool v) { wordWrap_ = v; }
    QString DesignText() const override { return lines_->Text(); }
    std::unique_ptr<report::Item> MakeItem(const TRLBuildContext& ctx) override;
protected:
    virtual QString PrintedText() const { return lines_->Text().chopped(lines_->Count() ? 2 : 0); }
    std::unique_ptr<TStringList> lines_;
    bool wordWrap_ = true;
};

// Rich text (HTML or RTF) printed as its plain text.
class TRLRichText : public TRLMemo {
    VCL_DECLARE_CLASS(TRLRichText)
public:
    using TRLMemo::TRLMemo;
protected:
    QString PrintedText() const override;
};

class TRLDBMemo : public TRLCustomDBControl {
    VCL_DECLARE_CLASS(TRLDBMemo)
public:
    explicit TRLDBMemo(TComponent* owner);
    bool WordWrap() const { return wordWrap_; }
    void SetWordWrap(bool v) { wordWrap_ = v; }
    std::unique_ptr<report::Item> MakeItem(const TRLBuildContext& ctx) override;
protected:
    bool wordWrap_ = true;
};

class TRLDBRichText : public TRLDBMemo {
    VCL_DECLARE_CLASS(TRLDBRichText)
public:
    using TRLDBMemo::TRLDBMemo;
    std::unique_ptr<report::Item> MakeItem(const TRLBuildContext& ctx) override;
};

// `Text` with '#' marks: the first takes the value, a second the last page number.
class TRLSystemInfo : public TRLCustomControl {
    VCL_DECLARE_CLASS(TRLSystemInfo)
public:
    explicit TRLSystemInfo(TComponent* owner);
    TRLInfoType Info() const { return info_; }
    void SetInfo(TRLInfoType i) { info_ = i; Invalidate(); }
    QString DesignText() const override;
    std::unique_ptr<report::Item> MakeItem(const TRLBuildContext& ctx) override;
private:
    TRLInfoType info_ = itDate;
};

// A value folded over the records printed: sum, count, average... of a field or a formula.
class TRLDBResult : public TRLCustomDBControl {
    VCL_DECLARE_CLASS(TRLDBResult)
public:
    explicit TRLDBResult(TComponent* owner);
    TRLResultInfo Info() const { return info_; }
    void SetInfo(TRLResultInfo i) { info_ = i; Invalidate(); }
    const QString& DataFormula() const { return dataFormula_; }
    void SetDataFormula(const QString& f) { dataFormula_ = f; }
    bool ResetAfterPrint() const { return resetAfterPrint_; }
    void SetResetAfterPrint(bool v) { resetAfterPrint_ = v; }
    // The expression the result evaluates ("sum([VALOR])").
    QString Formula() const;
    std::unique_ptr<report::Item> MakeItem(const TRLBuildContext& ctx) override;
private:
    TRLResultInfo info_ = riSimple;
    QString dataFormula_;
    bool resetAfterPrint_ = false;
};

class TRLImage : public TRLCustomControl {
    VCL_DECLARE_CLASS(TRLImage)
public:
    explicit TRLImage(TComponent* owner);
    ~TRLImage() override;
    TPicture* Picture() const { return picture_.get(); }
    void SetPicture(TPicture* p) { picture_->Assign(p); }
    bool Stretch() const { return stretch_; }
    void SetStretch(bool v) { stretch_ = v; Invalidate(); }
    bool Center() const { return center_; }
    void SetCenter(bool v) { center_ = v; Invalidate(); }
    bool Scaled() const { return scaled_; }
    void SetScaled(bool v) { scaled_ = v; Invalidate(); }
    std::unique_ptr<report::Item> MakeItem(const TRLBuildContext& ctx) override;
    void Paint(QPainter& p) override;
protected:
    std::unique_ptr<TPicture> picture_;
    bool stretch_ = false, center_ = false, scaled_ = true;
};

class TRLDBImage : public TRLImage {
    VCL_DECLARE_CLASS(TRLDBImage)
public:
    using TRLImage::TRLImage;
    TDataSource* DataSource() const { return dataSource_; }
    void SetDataSource(TDataSource* s) { SetReference(dataSource_, s); }
    const QString& DataField() const { return dataField_; }
    void SetDataField(const QString& f) { dataField_ = f; }
    std::unique_ptr<report::Item> MakeItem(const TRLBuildContext& ctx) override;
private:
    TDataSource* dataSource_ = nullptr;
    QString dataField_;
};

class TRLDraw : public TRLCustomControl {
    VCL_DECLARE_CLASS(TRLDraw)
public:
    explicit TRLDraw(TComponent* owner);
    ~TRLDraw() override;
    TRLDrawKind DrawKind() const { return drawKind_; }
    void SetDrawKind(TRLDrawKind k) { drawKind_ = k; Invalidate(); }
    double Angle() const { return angle_; }
    void SetAngle(double a) { angle_ = a; Invalidate(); }
    TPen* Pen() const { return pen_.get(); }
    void SetPen(TPen* p) { pen_->Assign(p); }
    TBrush* Brush() const { return brush_.get(); }
    void SetBrush(TBrush* b) { brush_->Assign(b); }
    // The corners of a dkCustom drawing, one "x y" a line, stretched from
    // 0,0 and the largest x and y over the bounds; without any, the frame prints.
    TStrings* DrawData() const { return drawData_.get(); }
    void SetDrawData(TStrings* s) { drawData_->Assign(s); }
    std::unique_ptr<report::Item> MakeItem(const TRLBuildContext& ctx) override;
    void Paint(QPainter& p) override;
private:
    std::unique_ptr<TStringList> drawData_;
    TRLDrawKind drawKind_ = dkRectangle;
    double angle_ = 0;
    std::unique_ptr<TPen> pen_;
    std::unique_ptr<TBrush> brush_;
};

class TRLBarcode : public TRLCustomControl {
    VCL_DECLARE_CLASS(TRLBarcode)
public:
    explicit TRLBarcode(TComponent* owner);
    TRLBarcodeType BarcodeType() const { return barcodeType_; }
    void SetBarcodeType(TRLBarcodeType t) { barcodeType_ = t; Invalidate(); }
    bool ShowText() const { return showText_; }
    void SetShowText(bool v) { showText_ = v; Invalidate(); }
    std::unique_ptr<report::Item> MakeItem(const TRLBuildContext& ctx) override;
    void Paint(QPainter& p) override;
    static int ZintSymbology(TRLBarcodeType t);
protected:
    TRLBarcodeType barcodeType_ = bcCode128;
    bool showText_ = true;
};

class TRLDBBarcode : public TRLBarcode {
    VCL_DECLARE_CLASS(TRLDBBarcode)
public:
    using TRLBarcode::TRLBarcode;
    TDataSource* DataSource() const { return dataSource_; }
    void SetDataSource(TDataSource* s) { SetReference(dataSource_, s); }
    const QString& DataField() const { return dataField_; }
    void SetDataField(const QString& f) { dataField_ = f; }
    std::unique_ptr<report::Item> MakeItem(const TRLBuildContext& ctx) override;
private:
    TDataSource* dataSource_ = nullptr;
    QString dataField_;
};

// ----- containers -------------------------------------------------------------------------

// A frame on a band holding other report controls.
class TRLPanel : public TCustomControl {
    VCL_DECLARE_CLASS(TRLPanel)
public:
    explicit TRLPanel(TComponent* owner);
    bool Transparent() const { return transparent_; }
    void SetTransparent(bool v) { transparent_ = v; Invalidate(); }
    MethodRef BeforePrint, AfterPrint;
    void Paint(QPainter& p) override;
private:
    bool transparent_ = true;
};

// Bands printed once per value of DataFields (names separated by ';') or DataFormula.
class TRLGroup : public TCustomControl {
    VCL_DECLARE_CLASS(TRLGroup)
public:
    explicit TRLGroup(TComponent* owner);
    const QString& DataFields() const { return dataFields_; }
    void SetDataFields(const QString& f) { dataFields_ = f; }
    const QString& DataFormula() const { return dataFormula_; }
    void SetDataFormula(const QString& f) { dataFormula_ = f; }
    bool PageBreaking() const { return pageBreaking_; }
    void SetPageBreaking(bool v) { pageBreaking_ = v; }
    MethodRef BeforePrint, AfterPrint;
    void BeforeDestruction() override;
    void AlignControls(TControl* control, QRect& rect) override;
    void Paint(QPainter& p) override;
    void PlaceInSite(const QRect& r) { ChangeBoundsQuietly(r.x(), r.y(), r.width(), r.height()); Realign(); }
private:
    QString dataFields_, dataFormula_;
    bool pageBreaking_ = false;
};

// Bands over a second data source, printed for each record of the master.
class TRLSubDetail : public TCustomControl {
    VCL_DECLARE_CLASS(TRLSubDetail)
public:
    explicit TRLSubDetail(TComponent* owner);
    TDataSource* DataSource() const { return dataSource_; }
    void SetDataSource(TDataSource* s) { SetReference(dataSource_, s); }
    MethodRef BeforePrint, AfterPrint;
    void BeforeDestruction() override;
    void AlignControls(TControl* control, QRect& rect) override;
    void Paint(QPainter& p) override;
    void PlaceInSite(const QRect& r) { ChangeBoundsQuietly(r.x(), r.y(), r.width(), r.height()); Realign(); }
private:
    TDataSource* dataSource_ = nullptr;
};

// A detail band printing ColCount records side by side.
class TRLDetailGrid : public TRLBand {
    VCL_DECLARE_CLASS(TRLDetailGrid)
public:
    using TRLBand::TRLBand;
    int ColCount() const { return colCount_; }
    void SetColCount(int n);
    int ColumnCount() const override { return colCount_; }
private:
    int colCount_ = 2;
};

// An expression over the nearest data source, for scripts and other components.
class TRLExpressionParser : public TComponent {
    VCL_DECLARE_CLASS(TRLExpressionParser)
public:
    explicit TRLExpressionParser(TComponent* owner);
    const QString& Expression() const { return expression_; }
    void SetExpression(const QString& e) { expression_ = e; }
    TDataSource* DataSource() const { return dataSource_; }
    void SetDataSource(TDataSource* s) { SetReference(dataSource_, s); }
    // Evaluates Expression on the current record; throws EReportError naming this component.
    QVariant Value() const;
private:
    QString expression_;
    TDataSource* dataSource_ = nullptr;
};

namespace report {
// Stacks the bands and band containers of a report, group or sub-detail.
void StackBands(TWinControl* site, QRect& rect);
// The bands and containers of a site in the order they stack (and print).
std::vector<TControl*> StackOrder(TWinControl* site);
bool IsBandSite(const TWinControl* c);
// A band or container leaving its site: once it is out, the others close the gap.
void LeaveBandSite(TControl* c, const std::function<void()>& destroy);
// Looks up a component property for an expression ("RLLabel1.Caption").
bool ResolveComponentName(TComponent* root, const QString& name, QVariant& value);
} // namespace report
