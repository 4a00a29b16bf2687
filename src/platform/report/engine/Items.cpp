// Report items: each turns the current record into page primitives.
#include "Items.h"
#include "BarcodeSymbol.h"
#include "platform/data/DB.h"
#include "platform/rtti/Modules.h"

#include <QBuffer>
#include <QFont>
#include <QFontMetricsF>
#include <QLocale>
#include <cmath>

namespace report {

namespace {
// QFont has no colour, so f.color is not carried over here and has to travel with the TextFont
// itself.
QFont ToQFont(const TextFont& f)
{
    QFont q(f.family);
    q.setPointSizeF(f.size);
    q.setBold(f.bold);
    q.setItalic(f.italic);
    q.setUnderline(f.underline);
    q.setStrikeOut(f.strikeOut);
    return q;
}

// Days since 1899-12-30, the serial number spreadsheets use.
double DateSerial(const QDateTime& dt)
{
    // Whole calendar days and clock time are taken apart, so a daylight saving change cannot shift
    // the result. 1900-01-01 12:00 gives 2 days plus 43200000 / 86400000, that is 2.5.
    static const QDateTime epoch(QDate(1899, 12, 30), QTime(0, 0));
    return double(epoch.date().daysTo(dt.date())) + dt.time().msecsSinceStartOfDay() / 86400000.0;
}

// Classifies by the variant's stored type, not by its content: a string holding "12" stays None.
// The caller's out is written only when Number or Date is returned.
ValueKind TypedOf(const QVariant& v, double& out)
{
    if (!v.isValid() || v.isNull()) return ValueKind::None;
    switch (v.typeId()) {
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
    case QMetaType::Double: case QMetaType::Float: case QMetaType::Short:
        out = v.toDouble();
        return ValueKind::Number;
    case QMetaType::QDate: case QMetaType::QDateTime:
        // A plain QDate becomes midnight of that day, so its serial is a whole number.
        out = DateSerial(v.toDateTime());
        return ValueKind::Date;
    default:
        return ValueKind::None;
    }
}

// "Total: #" with "5" gives "Total: 5"; without a mark the template is a prefix, so "Total: "
// gives the same. Only the first '#' is replaced, and a '#' inside the value is left alone.
QString ApplyTemplate(const QString& templ, const QString& value)
{
    if (templ.isEmpty()) return value;
    if (!templ.contains('#')) return templ + value;
    QString out = templ;
    out.replace(out.indexOf('#'), 1, value);
    return out;
}

// Turns any Exception into an EReportError that starts with the item's name. A message that
// already starts with "name:", as those of FindReportField do, is passed on unchanged so the name
// is not doubled.
[[noreturn]] void Rethrow(const QString& item, const Exception& e)
{
    if (e.Message().startsWith(item + QLatin1Char(':'))) throw EReportError(e.Message());
    throw EReportError(item + QStringLiteral(": ") + e.Message());
}
} // namespace

// Never returns null, which lets the items keep the pointer from Check and use it while printing
// without testing it again.
TField* FindReportField(const QString& item, TDataSet* ds, const QString& fieldName)
{
    if (!ds) throw EReportError(QStringLiteral("%1: no data source for field \"%2\"").arg(item, fieldName));
    TField* f = ds->FindField(fieldName);
    if (!f)
        throw EReportError(QStringLiteral("%1: field \"%2\" not found in %3").arg(item, fieldName, ds->Name()));
    return f;
}

// ----- texts ---------------------------------------------------------------------------

double TextItem::NeededBottom(PrintContext& ctx)
{
    // Without autoExpand the text is not evaluated at all, and the item asks for just its designed
    // bottom.
    if (!autoExpand) return rect.bottom();
    bool late = false;
    const QString text = Text(ctx, late);
    const QFontMetricsF fm(ToQFont(font));
    // The height of 1e6 leaves the text unbounded downwards, so only the item's width makes it
    // wrap. A last page mark is measured as the mark itself, since the number is not known yet.
    const QRectF needed = fm.boundingRect(QRectF(0, 0, rect.width(), 1e6), alignment | (wordWrap ? Qt::TextWordWrap : 0), text);
    // The item grows but never shrinks. With top 10 and height 16, a text needing 30.2 gives 10 +
    // 31 = 41, while one needing 12 gives 26.
    return rect.top() + std::max(rect.height(), std::ceil(needed.height()));
}

// Evaluates the text, settles the final rectangle, then adds an optional background and the text
// to the page. Errors raised on the way, such as a division by zero in an expression, leave with
// the item's name in front.
void TextItem::Print(PrintContext& ctx, const QPointF& origin, double bandHeight, Page& page)
{
    try {
        Primitive p;
        p.kind = PrimitiveKind::Text;
        skip_ = false;
        p.text = Text(ctx, p.lateBound);
        if (skip_) return;
        p.rect = rect.translated(origin);
        // NeededBottom is measured from the band's top and already includes rect.top(), so only
        // origin.y() is added to reach page coordinates.
        if (autoExpand) p.rect.setBottom(origin.y() + std::max(rect.bottom(), NeededBottom(ctx)));
        (void)bandHeight;
        // The background goes into the page before the text so that it lies beneath it, and it
        // takes p.rect after any growth so that it covers the whole expanded text.
        if (!transparent) {
            Primitive back;
            back.kind = PrimitiveKind::Rectangle;
            back.rect = p.rect;
            back.penWidth = 0;
            back.filled = true;
            back.brushColor = color;
            back.source = name;
            page.items.push_back(std::move(back));
        }
        p.font = font;
        p.alignment = alignment;
        p.wordWrap = wordWrap;
        p.angle = angle;
        // The typed value is read separately from the printed text, so a spreadsheet gets the
        // number itself and not its masked form.
        p.valueKind = Typed(ctx, p.value);
        p.source = name;
        page.items.push_back(std::move(p));
    } catch (const Exception& e) {
        Rethrow(name, e);
    }
}

// Must run before Text or Typed, which use field_ without testing it for null.
void FieldItem::Check(PrintContext&) { field_ = FindReportField(name, dataSet, fieldName); }

QString FieldItem::Text(PrintContext&, bool&)
{
    QString value;
    // A mask of the item's own formats the raw value; without one the field's own display text is
    // used.
    if (!mask.isEmpty()) value = FormatValue(field_->Value(), mask);
    else value = field_->DisplayText();
    return ApplyTemplate(templ, value);
}

ValueKind FieldItem::Typed(PrintContext&, double& value)
{
    // With a template the printed text is more than the value, so it is exported as text and not
    // as a number or date.
    if (!templ.isEmpty()) return ValueKind::None;
    return TypedOf(field_->Value(), value);
}

void ExpressionItem::Check(PrintContext& ctx)
{
    // Names must resolve now, while nothing is printed; aggregates are empty, so
    // a division by an aggregate is not evaluated here.
    for (const QString& n : expr.Names()) {
        QVariant v;
        // A field of the item's own dataset is accepted by its presence alone, without reading its
        // value. Other names must be known to the environment.
        if (dataSet && dataSet->FindField(n)) continue;
        if (!ctx.Env().resolve(n, v))
            throw EReportError(QStringLiteral("%1: unknown name \"%2\" in \"%3\"").arg(name, n, expr.Text()));
    }
}

// Folds one record into the aggregates that later Text and Typed calls read. Calling it twice for
// the same record would count that record twice.
void ExpressionItem::Accumulate(PrintContext& ctx)
{
    try {
        expr.Accumulate(ctx.Env());
    } catch (const Exception& e) {
        Rethrow(name, e);
    }
}

QString ExpressionItem::Text(PrintContext& ctx, bool&) { return ApplyTemplate(templ, FormatValue(expr.Evaluate(ctx.Env()), mask)); }

ValueKind ExpressionItem::Typed(PrintContext& ctx, double& value)
{
    if (!templ.isEmpty()) return ValueKind::None;
    // Evaluates the expression again, after Text has done so. Evaluate is const and leaves the
    // aggregates alone, so both calls see the same totals.
    return TypedOf(expr.Evaluate(ctx.Env()), value);
}

// Builds the value, sets it into the template and reports through late whether the result still
// waits for the last page number. All dates and times come from ctx.started, so they are the same
// on every page of a run.
QString SystemInfoItem::Text(PrintContext& ctx, bool& late)
{
    const QLocale br(QLocale::Portuguese, QLocale::Brazil);
    const QString lastMark = QString(QChar(kLastPageMark));
    QString value;
    switch (info) {
    case SystemInfo::CarbonCopy: case SystemInfo::CopyNo: value = QString::number(ctx.copyNumber); break;
    case SystemInfo::Date: value = ctx.started.toString(QStringLiteral("dd/MM/yyyy")); break;
    case SystemInfo::DetailCount: value = QString::number(ctx.detailCount); break;
    // The long date is written in Brazilian Portuguese whatever the system's locale is.
    case SystemInfo::FullDate: value = br.toString(ctx.started.date(), QLocale::LongFormat); break;
    case SystemInfo::Hour: value = ctx.started.toString(QStringLiteral("HH:mm:ss")); break;
    case SystemInfo::Junction: case SystemInfo::Mend: value = QString(); break;
    case SystemInfo::LastPageNumber: value = lastMark; break;
    case SystemInfo::Now: value = ctx.started.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")); break;
    case SystemInfo::PageNumber: value = QString::number(ctx.pageNumber); break;
    // On page 3 this is "3/" followed by the mark, which is filled in when the page is read.
    case SystemInfo::PagePreview: value = QString::number(ctx.pageNumber) + '/' + lastMark; break;
    case SystemInfo::Title: value = ctx.title; break;
    case SystemInfo::RecNo: value = QString::number(ctx.recordNumber); break;
    }
    QString out;
    if (templ.isEmpty()) out = value;
    else if (!templ.contains('#')) out = templ + value;
    else {
        out = templ;
        const qsizetype first = out.indexOf('#');
        out.replace(first, 1, value);
        // The search starts behind the inserted value, so a '#' within a title is not taken for
        // the second mark. "#/#" on page 3 becomes "3/#" and then "3/" with the last page mark.
        const qsizetype second = out.indexOf('#', first + value.size());
        if (second >= 0) out.replace(second, 1, lastMark);
    }
    // Looking at the finished text covers both ways the mark gets in: as the value itself or
    // through the template's second '#'.
    late = out.contains(lastMark);
    return out;
}

// ----- shapes ---------------------------------------------------------------------------

std::vector<QPointF> ParseDrawPoints(const QString& owner, const QStringList& lines)
{
    std::vector<QPointF> points;
    for (int i = 0; i < lines.size(); ++i) {
        const QString line = lines[i].trimmed();
        if (line.isEmpty()) continue;
        // Only spaces separate the numbers, and runs of them count as one; a tab between them
        // makes the line fail.
        const QStringList parts = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        bool okX = false, okY = false;
        const double x = parts.size() == 2 ? parts[0].toDouble(&okX) : 0;
        const double y = parts.size() == 2 ? parts[1].toDouble(&okY) : 0;
        if (!okX || !okY || !std::isfinite(x) || !std::isfinite(y))
            throw EReportError(QStringLiteral("%1: DrawData line %2 is not a point \"x y\" (%3)").arg(owner).arg(i + 1).arg(line));
        if (x < 0 || y < 0)
            throw EReportError(QStringLiteral("%1: DrawData line %2 has a negative coordinate (%3)").arg(owner).arg(i + 1).arg(line));
        points.emplace_back(x, y);
    }
    if (points.size() < 2)
        throw EReportError(QStringLiteral("%1: DrawData needs at least two points, it has %2").arg(owner).arg(points.size()));
    return points;
}

// Scales x and y independently from the origin, not from the smallest coordinate, so space left of
// or above the drawing is kept. Points 0 0, 100 0 and 50 80 in a 200 by 40 frame get scales 2 and
// 0.5 and land at 0 0, 200 0 and 100 40 from its top-left.
std::vector<QPointF> FitDrawPoints(const std::vector<QPointF>& points, const QRectF& bounds)
{
    double maxX = 0, maxY = 0;
    for (const QPointF& p : points) {
        maxX = std::max(maxX, p.x());
        maxY = std::max(maxY, p.y());
    }
    // A frame with no width (or height) keeps the points on the left (top) edge.
    const double sx = maxX > 0 ? bounds.width() / maxX : 0, sy = maxY > 0 ? bounds.height() / maxY : 0;
    std::vector<QPointF> out;
    out.reserve(points.size());
    for (const QPointF& p : points) out.emplace_back(bounds.left() + p.x() * sx, bounds.top() + p.y() * sy);
    return out;
}

void ShapeItem::Print(PrintContext&, const QPointF& origin, double, Page& page)
{
    Primitive p;
    p.rect = rect.translated(origin);
    p.penColor = penColor;
    p.penWidth = penWidth;
    p.brushColor = brushColor;
    p.filled = filled;
    p.source = name;
    const QRectF r = p.rect;
    switch (shape) {
    case ShapeKind::Rectangle: p.kind = PrimitiveKind::Rectangle; break;
    case ShapeKind::Ellipse: p.kind = PrimitiveKind::Ellipse; break;
    case ShapeKind::Line: {
        p.kind = PrimitiveKind::Line;
        // A horizontal line through the middle, turned by the angle.
        const double a = angle * M_PI / 180, half = r.width() / 2;
        // Page y grows downwards, hence the minus sign that makes positive angles turn
        // counter-clockwise. The length stays the item's width: at width 100 and 90 degrees, d is
        // (0, -50) and the line reaches 50 above and below the centre, whatever the item's height.
        const QPointF c = r.center(), d(half * std::cos(a), -half * std::sin(a));
        p.points = {c - d, c + d};
        break;
    }
    case ShapeKind::Triangle:
        p.kind = PrimitiveKind::Polygon;
        p.points = {QPointF(r.center().x(), r.top()), r.bottomRight(), r.bottomLeft()};
        break;
    case ShapeKind::Arrow: {
        p.kind = PrimitiveKind::Polygon;
        // The head takes at most half the height and a third of the width. In a 90 by 40 frame it
        // is min(20, 30) = 20, so it starts 20 before the right edge and spans the full height.
        const double y = r.center().y(), head = std::min(r.height() / 2, r.width() / 3);
        // The path runs along the shaft, around the head and back to the shaft's end; closing the
        // polygon retraces the shaft, which is therefore a single line without thickness.
        p.points = {QPointF(r.left(), y), QPointF(r.right() - head, y), QPointF(r.right() - head, y - head),
                    QPointF(r.right(), y), QPointF(r.right() - head, y + head), QPointF(r.right() - head, y)};
        break;
    }
    case ShapeKind::Custom:
        p.kind = PrimitiveKind::Polygon;
        p.points = FitDrawPoints(points, r);
        break;
    }
    page.items.push_back(std::move(p));
}

// ----- pictures -------------------------------------------------------------------------

void ImageItem::Check(PrintContext&)
{
    if (!fieldName.isEmpty()) field_ = FindReportField(name, dataSet, fieldName);
}

void ImageItem::Print(PrintContext&, const QPointF& origin, double, Page& page)
{
    // Works on a local copy, so a picture loaded from the field never replaces the item's fixed
    // image.
    QImage img = image;
    if (field_) {
        // A null field prints nothing and does not fall back to the fixed image. Bytes that are
        // present but cannot be decoded stop the report instead.
        if (field_->IsNull()) return;
        const QByteArray bytes = field_->Value().toByteArray();
        if (!img.loadFromData(bytes))
            throw EReportError(QStringLiteral("%1: the picture in field \"%2\" cannot be decoded (%3 bytes)")
                                   .arg(name, fieldName).arg(bytes.size()));
    }
    if (img.isNull()) return;
    QRectF r = rect.translated(origin);
    // With stretch the picture fills the frame and ignores its proportions. Otherwise one image
    // pixel takes one page pixel, and scaled only shrinks: 400 by 100 in a 100 by 50 frame becomes
    // 100 by 25, while a smaller picture keeps its size. Without scaled a large picture runs past
    // the frame.
    if (!stretch) {
        QSizeF s = img.size();
        if (scaled && (s.width() > r.width() || s.height() > r.height())) s.scale(r.size(), Qt::KeepAspectRatio);
        QRectF placed(r.topLeft(), s);
        if (center) placed.moveCenter(r.center());
        r = placed;
    }
    Primitive p;
    p.kind = PrimitiveKind::Image;
    p.rect = r;
    p.source = name;
    QBuffer buf(&p.image);
    buf.open(QIODevice::WriteOnly);
    // The picture is stored at its full resolution; only p.rect carries the printed size.
    img.save(&buf, "PNG");
    page.items.push_back(std::move(p));
}

// ----- barcodes -------------------------------------------------------------------------

namespace {
// Barcodes sets both pointers together, so testing encode alone tells whether the module is ready.
struct BarcodeFunctions {
    barcode::ValidFunction valid = nullptr;
    barcode::EncodeFunction encode = nullptr;
};

// The encoder's functions, its module loaded the first time; throws when it cannot be had.
const BarcodeFunctions& Barcodes(const QString& item)
{
    static BarcodeFunctions functions;
    static QString problem;
    // A failed load is remembered in problem and not tried again; later calls throw the same
    // reason under their own item's name.
    if (!functions.encode && problem.isEmpty()) {
        QString why;
        const QString module = QString::fromLatin1(barcode::kModuleName);
        auto valid = reinterpret_cast<barcode::ValidFunction>(rtti::LoadModuleFunction(module, barcode::kValidFunctionName, why));
        // The second lookup is skipped when the first fails, so why still describes the first
        // failure.
        auto encode = valid ? reinterpret_cast<barcode::EncodeFunction>(
                                  rtti::LoadModuleFunction(module, barcode::kEncodeFunctionName, why))
                            : nullptr;
        if (valid && encode) functions = {valid, encode};
        else problem = QStringLiteral("the barcode encoder could not be loaded (%1)").arg(why);
    }
    if (!functions.encode) throw EReportError(QStringLiteral("%1: %2").arg(item, problem));
    return functions;
}
} // namespace

void BarcodeItem::Check(PrintContext&)
{
    if (!fieldName.isEmpty()) field_ = FindReportField(name, dataSet, fieldName);
    // Asking for the encoder here makes a missing module or an unknown type fail during the check,
    // not halfway through the printing.
    if (!Barcodes(name).valid(symbology))
        throw EReportError(QStringLiteral("%1: unknown barcode type %2").arg(name).arg(symbology));
}

void BarcodeItem::Print(PrintContext&, const QPointF& origin, double, Page& page)
{
    // With a field the caption is not used, even when the field is empty; empty data simply prints
    // no barcode.
    const QByteArray data = (field_ ? field_->AsString() : caption).toUtf8();
    if (data.isEmpty()) return;
    barcode::Symbol v;
    Barcodes(name).encode(symbology, showText, data.constData(), int(data.size()), &v);
    // Tested before anything is added, so a value that cannot be encoded leaves no partial bars on
    // the page.
    if (v.failed)
        throw EReportError(QStringLiteral("%1: \"%2\" cannot be drawn as this barcode: %3")
                               .arg(name, QString::fromUtf8(data), QString::fromLatin1(v.error.c_str())));
    const QRectF r = rect.translated(origin);
    // Turns symbol units into page pixels, each direction on its own so the symbol fills the
    // frame. The lower limit of 1 prevents a division by zero for a symbol without size.
    const double sx = r.width() / std::max(1.0f, v.width), sy = r.height() / std::max(1.0f, v.height);
    for (const barcode::Bar& b : v.bars) {
        Primitive p;
        p.kind = PrimitiveKind::Rectangle;
        p.rect = QRectF(r.left() + b.x * sx, r.top() + b.y * sy, b.width * sx, b.height * sy);
        p.penWidth = 0;
        p.filled = true;
        p.brushColor = color;
        p.source = name;
        page.items.push_back(std::move(p));
    }
    // The human-readable texts sit where the symbology puts them: EAN and
    // UPC split their digits between the guard bars, each part aligned on
    // its own point. Their size follows the smaller of the two scales, so a
    // stretched symbol never spills its digits over the bars.
    const double st = std::min(sx, sy);
    for (const barcode::Text& s : v.texts) {
        Primitive p;
        p.kind = PrimitiveKind::Text;
        // The box is 1.2 times the scaled font size and, below, starts 0.8 of its height above
        // s.y. Font size 10 with scales 2 and 1 gives st = 1, a box 12 high and a top 9.6 above
        // that point.
        const double h = s.fontSize * st * 1.2;
        const double x = r.left() + s.x * sx;
        // A text without a width of its own gets the whole frame's width.
        const double w = s.width > 0 ? s.width * sx : r.width();
        double left = x - w / 2;
        Qt::Alignment across = Qt::AlignHCenter;
        // s.x is the left edge for 1, the right edge for 2 and the middle otherwise, so the box is
        // moved to match the alignment.
        if (s.halign == 1) {
            left = x;
            across = Qt::AlignLeft;
        } else if (s.halign == 2) {
            left = x - w;
            across = Qt::AlignRight;
        }
        p.rect = QRectF(left, r.top() + s.y * sy - h * 0.8, w, h);
        p.text = QString::fromUtf8(s.utf8.data(), qsizetype(s.utf8.size()));
        p.font.family = QStringLiteral("DejaVu Sans Mono");
        // Converts pixels at 96 per inch to points, so 10 pixels become 7.5. The minimum of 4
        // points applies to the font only; the box keeps its computed height.
        p.font.size = std::max(4.0, s.fontSize * st * 72 / 96);
        p.font.color = color;
        p.alignment = across | Qt::AlignTop;
        p.source = name;
        page.items.push_back(std::move(p));
    }
}

} // namespace report
