// Report pictures, drawings and barcodes.
#include "ReportControls.h"
#include "platform/controls/Canvas.h"

#include <QPainter>
#include <algorithm>
#include <zint.h>

// ----- pictures ---------------------------------------------------------------------------

VCL_DEFINE_CLASS(TRLImage, TRLCustomControl, [](ClassBuilder<TRLImage>& b) {
    b.Bool<&TRLImage::Center, &TRLImage::SetCenter>("Center", false);
    b.Obj<&TRLImage::Picture, &TRLImage::SetPicture>("Picture", VCL_CLASS_TYPE(TPicture));
    b.Bool<&TRLImage::Scaled, &TRLImage::SetScaled>("Scaled", true);
    b.Bool<&TRLImage::Stretch, &TRLImage::SetStretch>("Stretch", false);
})

TRLImage::TRLImage(TComponent* owner) : TRLCustomControl(owner), picture_(new TPicture)
{
    controlStyle_.Exclude(csSetCaption);
    SetBounds(0, 0, 40, 40);
    // The handler captures this, so it must not outlive the control; the destructor takes it off
    // again.
    picture_->OnChange = [this] { Invalidate(); };
}

// Clears the handler first, so that a change to the picture during teardown cannot call Invalidate
// on a control that is half gone.
TRLImage::~TRLImage() { picture_->OnChange = nullptr; }

// Has three outcomes: null for an empty picture, which gives no item and no error, an exception
// for a picture that holds something but yields no image, and otherwise an item with the image and
// its three placement flags.
std::unique_ptr<report::Item> TRLImage::MakeItem(const TRLBuildContext&)
{
    if (picture_->Empty()) return nullptr;
    // Empty was ruled out above, so a null image here means there is content that could not be
    // turned into a picture. The error names the control so that the user can find it in the
    // report.
    if (picture_->Image().isNull())
        throw EReportError(QStringLiteral("%1: the picture cannot be decoded").arg(Name()));
    auto item = std::make_unique<report::ImageItem>();
    item->image = picture_->Image();
    item->stretch = stretch_;
    item->center = center_;
    item->scaled = scaled_;
    return item;
}

void TRLImage::Paint(QPainter& p)
{
    const QRect r = ClientRect();
    if (!picture_->Empty() && !picture_->Image().isNull()) {
        // Stretched, the image fills the client area whatever its proportions; otherwise it is
        // drawn in its own size from the top left corner. center_ and scaled_ play no part here
        // and act through the item alone.
        if (stretch_) p.drawImage(r, picture_->Image());
        else p.drawImage(r.topLeft(), picture_->Image());
    }
    p.setPen(QPen(QColor(170, 170, 170), 1, Qt::DotLine));
    // drawRect with a one pixel pen covers one pixel more than the rectangle's width and height.
    // For a 40 by 40 control the rectangle is cut to 39 by 39, so the right and bottom lines fall
    // on pixel 39, inside the control.
    p.drawRect(r.adjusted(0, 0, -1, -1));
}

VCL_DEFINE_CLASS(TRLDBImage, TRLImage, [](ClassBuilder<TRLDBImage>& b) {
    b.Str<&TRLDBImage::DataField, &TRLDBImage::SetDataField>("DataField");
    b.Obj<&TRLDBImage::DataSource, &TRLDBImage::SetDataSource>("DataSource", VCL_CLASS_TYPE(TDataSource));
})

std::unique_ptr<report::Item> TRLDBImage::MakeItem(const TRLBuildContext& ctx)
{
    // Builds its own item instead of calling TRLImage::MakeItem, which would return null for the
    // empty picture_ of a data-bound control. The item gets a dataset and a field name in place of
    // an image.
    auto item = std::make_unique<report::ImageItem>();
    item->dataSet = DataSetFor(dataSource_, ctx);
    item->fieldName = dataField_;
    item->stretch = stretch_;
    item->center = center_;
    item->scaled = scaled_;
    // A missing field name stops the report with the control's name instead of leaving a blank
    // place in the output.
    if (dataField_.isEmpty()) throw EReportError(QStringLiteral("%1: no data field is set").arg(Name()));
    return item;
}

// ----- drawings ---------------------------------------------------------------------------

VCL_DEFINE_CLASS(TRLDraw, TRLCustomControl, [](ClassBuilder<TRLDraw>& b) {
    b.Float<&TRLDraw::Angle, &TRLDraw::SetAngle>("Angle");
    b.Obj<&TRLDraw::Brush, &TRLDraw::SetBrush>("Brush", VCL_CLASS_TYPE(TBrush));
    b.Obj<&TRLDraw::DrawData, &TRLDraw::SetDrawData>("DrawData", VCL_CLASS_TYPE(TStrings));
    b.Enum<&TRLDraw::DrawKind, &TRLDraw::SetDrawKind>("DrawKind", dkRectangle);
    b.Obj<&TRLDraw::Pen, &TRLDraw::SetPen>("Pen", VCL_CLASS_TYPE(TPen));
})

TRLDraw::TRLDraw(TComponent* owner) : TRLCustomControl(owner), drawData_(new TStringList), pen_(new TPen), brush_(new TBrush)
{
    // The point list, pen and brush are objects of their own that can be edited without a setter
    // of this class being called. Their handlers are what repaints the control then.
    drawData_->OnChange = [this] { Invalidate(); };
    controlStyle_.Exclude(csSetCaption);
    SetBounds(0, 0, 40, 40);
    pen_->OnChange = [this] { Invalidate(); };
    brush_->OnChange = [this] { Invalidate(); };
}

// All three handlers capture this and are cleared before the members go, for the same reason as in
// TRLImage.
TRLDraw::~TRLDraw()
{
    drawData_->OnChange = nullptr;
    pen_->OnChange = nullptr;
    brush_->OnChange = nullptr;
}

// Translates the design-time kind, pen and brush into a ShapeItem. The kinds are mapped one by
// one, so a new drawing kind needs a case here, and one in Paint unless its frame is enough.
std::unique_ptr<report::Item> TRLDraw::MakeItem(const TRLBuildContext&)
{
    auto item = std::make_unique<report::ShapeItem>();
    switch (drawKind_) {
    case dkLine: item->shape = report::ShapeKind::Line; break;
    case dkTriangle: item->shape = report::ShapeKind::Triangle; break;
    case dkElipse: item->shape = report::ShapeKind::Ellipse; break;
    case dkArrow: item->shape = report::ShapeKind::Arrow; break;
    case dkRectangle: item->shape = report::ShapeKind::Rectangle; break;
    case dkCustom: {
        const QStringList lines = drawData_->ToStringList();
        // Lines of nothing but spaces count as no drawing: the lines "" and "  " give the frame,
        // while a single line with text sends the whole list to the parser.
        const bool any = std::any_of(lines.begin(), lines.end(), [](const QString& l) { return !l.trimmed().isEmpty(); });
        if (any) {
            item->shape = report::ShapeKind::Custom;
            // An EReportError from the parser is not caught here, unlike in Paint, so points that
            // cannot be read stop the report.
            item->points = report::ParseDrawPoints(Name(), lines);
        } else {
            item->shape = report::ShapeKind::Rectangle;  // nothing drawn yet: the frame
        }
        break;
    }
    }
    item->penColor = ToQColor(pen_->Color()).rgb();
    // A clear pen is passed on as width 0, since the item has no pen style of its own here.
    item->penWidth = pen_->Style() == psClear ? 0 : pen_->Width();
    item->brushColor = ToQColor(brush_->Color()).rgb();
    // Solid is the one brush style that fills; with another style the brush colour is still set
    // but filled stays false.
    item->filled = brush_->Style() == bsSolid;
    item->angle = angle_;
    return item;
}

void TRLDraw::Paint(QPainter& p)
{
    const QRect r = ClientRect().adjusted(0, 0, -1, -1);
    p.setPen(pen_->Style() == psClear ? QPen(Qt::NoPen) : QPen(ToQColor(pen_->Color()), pen_->Width()));
    p.setBrush(brush_->Style() == bsSolid ? QBrush(ToQColor(brush_->Color())) : QBrush(Qt::NoBrush));
    switch (drawKind_) {
    case dkElipse: p.drawEllipse(r); break;
    case dkLine: p.drawLine(r.left(), r.center().y(), r.right(), r.center().y()); break;
    // Apex at the middle of the top edge, base along the bottom. A 40 by 40 control at the origin
    // gives r a right and bottom of 38, so the corners are (19, 0), (38, 38) and (0, 38).
    case dkTriangle: p.drawPolygon(QPolygon({QPoint(r.center().x(), r.top()), r.bottomRight(), r.bottomLeft()})); break;
    case dkCustom:
        // While designing, a drawing that does not read yet shows its frame.
        try {
            // Parses the same text as MakeItem, then fits the points into the control's rectangle.
            // Both steps are inside the try because the text may be half typed.
            const auto points = report::FitDrawPoints(report::ParseDrawPoints(Name(), drawData_->ToStringList()), QRectF(r));
            p.drawPolygon(points.data(), int(points.size()));
        } catch (const EReportError&) {
            p.drawRect(r);
        }
        break;
    // Kinds without a case above are shown by their frame.
    default: p.drawRect(r);
    }
}

// ----- barcodes ---------------------------------------------------------------------------

VCL_DEFINE_CLASS(TRLBarcode, TRLCustomControl, [](ClassBuilder<TRLBarcode>& b) {
    b.Enum<&TRLBarcode::BarcodeType, &TRLBarcode::SetBarcodeType>("BarcodeType", bcCode128);
    controls::Publish(b, {"Caption"});
    b.Bool<&TRLBarcode::ShowText, &TRLBarcode::SetShowText>("ShowText", true);
})

TRLBarcode::TRLBarcode(TComponent* owner) : TRLCustomControl(owner) { SetBounds(0, 0, 120, 40); }

// Shared by the plain and the data-bound barcode, so both give the same zint symbology for a type.
int TRLBarcode::ZintSymbology(TRLBarcodeType t)
{
    switch (t) {
    case bcCode39: return BARCODE_CODE39;
    case bcCode93: return BARCODE_CODE93;
    case bcCode128: return BARCODE_CODE128;
    // zint has one symbology for both EAN lengths and tells them apart by the number of digits in
    // the data.
    case bcEAN8: case bcEAN13: return BARCODE_EANX;
    case bcUPC_A: return BARCODE_UPCA;
    case bcUPC_E: return BARCODE_UPCE;
    case bcInterleaved2of5: return BARCODE_C25INTER;
    case bcCodaBar: return BARCODE_CODABAR;
    case bcCode11: return BARCODE_CODE11;
    case bcMSI: return BARCODE_MSI_PLESSEY;
    case bcPostNet: return BARCODE_POSTNET;
    case bcQRCode: return BARCODE_QRCODE;
    case bcPDF417: return BARCODE_PDF417;
    case bcDataMatrix: return BARCODE_DATAMATRIX;
    }
    // Reached for a value outside the enumeration; Code 128 is also the published default.
    return BARCODE_CODE128;
}

std::unique_ptr<report::Item> TRLBarcode::MakeItem(const TRLBuildContext&)
{
    auto item = std::make_unique<report::BarcodeItem>();
    item->symbology = ZintSymbology(barcodeType_);
    item->caption = Caption();
    item->showText = showText_;
    // The bars have no colour property of their own and take the font's colour.
    item->color = ToQColor(Font()->Color()).rgb();
    return item;
}

void TRLBarcode::Paint(QPainter& p)
{
    // Stripes standing in for the bars while designing.
    const QRect r = ClientRect();
    // Steps 4 pixels at a time and makes each third stripe wider: from a left edge of 0, the
    // stripes at 4 and 8 are 1 pixel wide and the one at 12 is 2. In a control 40 high they are 26
    // high from row 2, which leaves 12 rows below for the text.
    for (int x = r.left() + 4; x < r.right() - 4; x += 4) p.fillRect(QRect(x, r.top() + 2, (x / 4) % 3 == 0 ? 2 : 1, r.height() - 14), Qt::black);
    p.setFont(Font()->ToQFont());
    p.drawText(r, Qt::AlignHCenter | Qt::AlignBottom, DesignText());
}

VCL_DEFINE_CLASS(TRLDBBarcode, TRLBarcode, [](ClassBuilder<TRLDBBarcode>& b) {
    b.Str<&TRLDBBarcode::DataField, &TRLDBBarcode::SetDataField>("DataField");
    b.Obj<&TRLDBBarcode::DataSource, &TRLDBBarcode::SetDataSource>("DataSource", VCL_CLASS_TYPE(TDataSource));
})

std::unique_ptr<report::Item> TRLDBBarcode::MakeItem(const TRLBuildContext& ctx)
{
    // Carries a dataset and field where TRLBarcode::MakeItem sets a caption; symbology, text flag
    // and colour are taken over in the same way.
    auto item = std::make_unique<report::BarcodeItem>();
    item->symbology = ZintSymbology(barcodeType_);
    item->dataSet = DataSetFor(dataSource_, ctx);
    item->fieldName = dataField_;
    item->showText = showText_;
    item->color = ToQColor(Font()->Color()).rgb();
    if (dataField_.isEmpty()) throw EReportError(QStringLiteral("%1: no data field is set").arg(Name()));
    return item;
}
