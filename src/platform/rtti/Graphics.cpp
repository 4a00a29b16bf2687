/*
 * Holds pens, brushes and pictures, and moves pictures between QImage and their stored bytes.
 * Stored data arrives in a DefineProperties callback and passes through the graphic's ReadData,
 * which strips a length prefix where the format has one, to LoadFromBytes. That decodes it or,
 * when the thread's current budget refuses it, leaves it undecoded and the callback keeps the
 * bytes. Writing goes back through WriteData and SaveToBytes, or returns the kept bytes. TPicture
 * owns one graphic and swaps it through Replace, which also forwards the graphic's changes to the
 * picture.
 */
#include "Graphics.h"
#include "Filer.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QtEndian>

VCL_DEFINE_ABSTRACT_CLASS(TGraphicsObject, TPersistent, NoProperties<TGraphicsObject>)

VCL_DEFINE_CLASS(TPen, TGraphicsObject, [](ClassBuilder<TPen>& b) {
    // The last arguments here equal the initial field values in TPen; change the two together.
    b.Ord<&TPen::Color, &TPen::SetColor>("Color", rtti::TypeColor(), clBlack);
    b.Enum<&TPen::Mode, &TPen::SetMode>("Mode", pmCopy);
    b.Enum<&TPen::Style, &TPen::SetStyle>("Style", psSolid);
    b.Int<&TPen::Width, &TPen::SetWidth>("Width", 1);
})

VCL_DEFINE_CLASS(TBrush, TGraphicsObject, [](ClassBuilder<TBrush>& b) {
    b.Ord<&TBrush::Color, &TBrush::SetColor>("Color", rtti::TypeColor(), clWhite);
    b.Enum<&TBrush::Style, &TBrush::SetStyle>("Style", bsSolid);
})

VCL_DEFINE_ABSTRACT_CLASS(TGraphic, TPersistent, NoProperties<TGraphic>)
VCL_DEFINE_CLASS(TBitmap, TGraphic, NoProperties<TBitmap>)
VCL_DEFINE_CLASS(TJPEGImage, TGraphic, NoProperties<TJPEGImage>)
VCL_DEFINE_CLASS(TPngImage, TGraphic, NoProperties<TPngImage>)
VCL_DEFINE_CLASS(TIcon, TGraphic, NoProperties<TIcon>)
VCL_DEFINE_CLASS(TPicture, TPersistent, NoProperties<TPicture>)

void TPen::Assign(TPersistent* source)
{
    if (auto* p = As<TPen>(source)) {
        // Setting the fields directly fires OnChange once for the whole copy, even when the values
        // were already equal.
        color_ = p->color_; mode_ = p->mode_; style_ = p->style_; width_ = p->width_;
        Changed();
        return;
    }
    TPersistent::Assign(source);
}

void TBrush::Assign(TPersistent* source)
{
    if (auto* p = As<TBrush>(source)) {
        color_ = p->color_; style_ = p->style_;
        Changed();
        return;
    }
    TPersistent::Assign(source);
}

// ----- TPictureBudget ---------------------------------------------------------------

namespace {
thread_local TPictureBudget* currentBudget = nullptr;
}

TPictureBudget::TPictureBudget(qint64 bytes) : previous_(currentBudget), left_(bytes) { currentBudget = this; }

// Budgets form a stack through previous_, so they must end in reverse order of creation and on the
// thread that made them, as local variables do.
TPictureBudget::~TPictureBudget() { currentBudget = previous_; }

TPictureBudget* TPictureBudget::Current() { return currentBudget; }

bool TPictureBudget::Take(qint64 bytes)
{
    // A refusal takes nothing: with 100 left, a request for 120 fails and a later one for 80 still
    // fits.
    if (bytes > left_) return false;
    left_ -= bytes;
    return true;
}

// ----- TGraphic ---------------------------------------------------------------------

void TGraphic::SetImage(const QImage& img)
{
    image_ = img;
    // Kept bytes belong to the former picture. If they stayed, the writer would store them in
    // place of the new image.
    kept_.clear();
    undecoded_ = false;
    Changed();
}

QByteArray TGraphic::SaveToBytes() const
{
    QByteArray out;
    // A null image gives empty bytes, and LoadFromBytes turns empty bytes back into a null image.
    if (image_.isNull()) return out;
    QBuffer buf(&out);
    buf.open(QIODevice::WriteOnly);
    QImage salva = image_;
    if (salva.devicePixelRatio() != 1.0) {
        // A picture drawn for a dense screen is stored at the size it is laid out at.
        salva = salva.scaled(salva.deviceIndependentSize().toSize(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        // At ratio 2, a 64 x 64 image is now 32 x 32; with the ratio reset, each pixel counts as
        // one layout unit. Only the copy changes, not image_.
        salva.setDevicePixelRatio(1.0);
    }
    salva.save(&buf, Format());
    return out;
}

void TGraphic::LoadFromBytes(const QByteArray& data)
{
    QImage img;
    if (!data.isEmpty()) {
        QBuffer buffer;
        buffer.setData(data);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer);
        if (TPictureBudget* budget = TPictureBudget::Current()) {
            // The header gives the size before anything is decoded.
            // A picture past the image reader's own limit would not decode at
            // all and fail the whole read: it is left undecoded like one past
            // the budget.
            const QSize size = reader.size();
            // The first factor is widened so that the product is not formed in int. A 4000 x 3000
            // picture costs 48,000,000 bytes.
            const qint64 cost = size.isValid() ? qint64(size.width()) * size.height() * 4 : 0;
            // The limit is given in megabytes, so the shift turns 256 into 268,435,456 bytes. Zero
            // means no limit, hence the test for a value above zero.
            const qint64 readerLimit = qint64(QImageReader::allocationLimit()) << 20;
            // The reader's limit is tested first, so a picture that it would reject takes nothing
            // from the budget.
            if ((readerLimit > 0 && cost > readerLimit) || !budget->Take(cost)) {
                if (budget->Where) budget->Refused << budget->Where();
                image_ = QImage();
                // The bytes are not kept here because data may already have lost its length
                // prefix; the DefineProperties callbacks hold the full stored form and keep that.
                kept_.clear();
                undecoded_ = true;
                Changed();
                return;
            }
        }
        // Throwing before SetImage leaves the previous image in place when decoding fails.
        if (!reader.read(&img)) throw EInvalidGraphic(QStringLiteral("Bitmap image is not valid"));
    }
    SetImage(img);
}

void TGraphic::LoadFromFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) throw EInvalidGraphic(QStringLiteral("Cannot open file \"%1\"").arg(path));
    LoadFromBytes(f.readAll());
}

void TGraphic::SaveToFile(const QString& path) const
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(SaveToBytes()) < 0)
        throw EInvalidGraphic(QStringLiteral("Cannot create file \"%1\"").arg(path));
}

QByteArray TGraphic::WriteData() const { return SaveToBytes(); }
void TGraphic::ReadData(const QByteArray& data) { LoadFromBytes(data); }

void TGraphic::DefineProperties(TFiler& filer)
{
    filer.DefineBinaryProperty(
        QStringLiteral("Data"),
        [this](const QByteArray& d) {
            ReadData(d);
            // Must follow ReadData, which clears kept_. Here d still has any length prefix, so it
            // can be written back unchanged.
            if (undecoded_) kept_ = d;
        },
        [this] { return kept_.isEmpty() ? WriteData() : kept_; }, !Empty());
}

void TGraphic::Assign(TPersistent* source)
{
    if (auto* g = As<TGraphic>(source)) {
        // SetImage resets kept_ and undecoded_, so both are copied after it.
        SetImage(g->image_);
        kept_ = g->kept_;
        undecoded_ = g->undecoded_;
        return;
    }
    TPersistent::Assign(source);
}

// Sized formats keep a 32-bit length in front of the file image.
static QByteArray WithSize(const QByteArray& file)
{
    QByteArray out(4, '\0');
    // The byte order is fixed whatever the host: a 300-byte file gets the prefix 2C 01 00 00.
    qToLittleEndian<qint32>(qint32(file.size()), out.data());
    return out + file;
}

static QByteArray WithoutSize(const QByteArray& data)
{
    if (data.size() < 4) throw EInvalidGraphic(QStringLiteral("Bitmap image is not valid"));
    qint32 n = qFromLittleEndian<qint32>(data.constData());
    // Subtracting from the data size avoids overflow in n + 4. Bytes beyond the stated length are
    // accepted and dropped.
    if (n < 0 || n > data.size() - 4) throw EInvalidGraphic(QStringLiteral("Bitmap image is not valid"));
    return data.mid(4, n);
}

QByteArray TBitmap::WriteData() const { return WithSize(SaveToBytes()); }
void TBitmap::ReadData(const QByteArray& data) { LoadFromBytes(WithoutSize(data)); }
QByteArray TJPEGImage::WriteData() const { return WithSize(SaveToBytes()); }
void TJPEGImage::ReadData(const QByteArray& data) { LoadFromBytes(WithoutSize(data)); }

// ----- TPicture ---------------------------------------------------------------------

TPicture::~TPicture() { delete graphic_; }

void TPicture::Replace(TGraphic* g)
{
    // Takes ownership of g. The old graphic is deleted first, so g must not be the one already
    // held.
    delete graphic_;
    graphic_ = g;
    if (graphic_) graphic_->OnChange = [this] { Changed(); };
    Changed();
}

static TGraphic* NewGraphic(const QString& className)
{
    // The lookup by name comes first, and the built-in classes are tried only when it finds
    // nothing. The caller owns the graphic returned.
    const ClassInfo* c = rtti::FindClass(className);
    if (!c) {
        // Graphic classes need not be registered for forms to carry them.
        for (const ClassInfo* known : {TBitmap::StaticClass(), TJPEGImage::StaticClass(), TPngImage::StaticClass(),
                                       TIcon::StaticClass()})
            if (known->Name().compare(className, Qt::CaseInsensitive) == 0) c = known;
    }
    // The static_cast below relies on this check that the class derives from TGraphic.
    if (!c || !c->InheritsFrom(TGraphic::StaticClass()) || !c->CanCreate())
        throw EInvalidGraphic(QStringLiteral("Unknown picture file extension or graphic class (%1)").arg(className));
    return static_cast<TGraphic*>(c->Create(nullptr));
}

void TPicture::SetGraphic(TGraphic* g)
{
    if (!g) { Replace(nullptr); return; }
    // The copy is complete before Replace deletes the old graphic, so a picture's own graphic may
    // be passed in.
    TGraphic* copy = NewGraphic(g->ClassName());
    copy->Assign(g);
    Replace(copy);
}

TBitmap* TPicture::Bitmap()
{
    if (!As<TBitmap>(graphic_)) {
        auto* b = new TBitmap;
        // The image must be taken over before Replace deletes the graphic that holds it.
        if (graphic_) b->SetImage(graphic_->Image());
        Replace(b);
    }
    return static_cast<TBitmap*>(graphic_);
}

const QImage& TPicture::Image() const
{
    // A static null image gives the returned reference something to refer to when there is no
    // graphic.
    static const QImage none;
    return graphic_ ? graphic_->Image() : none;
}

void TPicture::SetImage(const QImage& img, const char* className)
{
    if (img.isNull()) { Replace(nullptr); return; }
    TGraphic* g = NewGraphic(QString::fromLatin1(className));
    g->SetImage(img);
    Replace(g);
}

void TPicture::Clear() { if (graphic_) Replace(nullptr); }

static QString ClassForExtension(const QString& path)
{
    const QString ext = QFileInfo(path).suffix().toLower();
    if (ext == u"bmp" || ext == u"dib") return QStringLiteral("TBitmap");
    if (ext == u"jpg" || ext == u"jpeg" || ext == u"jpe") return QStringLiteral("TJPEGImage");
    if (ext == u"png") return QStringLiteral("TPngImage");
    if (ext == u"ico") return QStringLiteral("TIcon");
    throw EInvalidGraphic(QStringLiteral("Unknown picture file extension (.%1)").arg(ext));
}

void TPicture::LoadFromFile(const QString& path)
{
    TGraphic* g = NewGraphic(ClassForExtension(path));
    // Loading goes into a new graphic, so a failure frees that one and leaves the current picture
    // as it was.
    try {
        g->LoadFromFile(path);
    } catch (...) {
        delete g;
        throw;
    }
    Replace(g);
}

void TPicture::SaveToFile(const QString& path) const
{
    if (graphic_) graphic_->SaveToFile(path);
}

void TPicture::Assign(TPersistent* source)
{
    if (!source) { Clear(); return; }
    if (auto* p = As<TPicture>(source)) { SetGraphic(p->graphic_); return; }
    if (auto* g = As<TGraphic>(source)) { SetGraphic(g); return; }
    TPersistent::Assign(source);
}

void TPicture::DefineProperties(TFiler& filer)
{
    // The class name as a short string, then the graphic's own stored data.
    filer.DefineBinaryProperty(
        QStringLiteral("Data"),
        [this](const QByteArray& data) {
            if (data.isEmpty()) { Clear(); return; }
            // The first byte is the length of the class name: for TBitmap it is 7, the name fills
            // bytes 1 to 7 and the graphic's data starts at byte 8.
            int n = uchar(data[0]);
            if (data.size() < 1 + n) throw EInvalidGraphic(QStringLiteral("Bitmap image is not valid"));
            TGraphic* g = NewGraphic(QString::fromLatin1(data.mid(1, n)));
            try {
                g->ReadData(data.mid(1 + n));
                // ReadData is called directly here, not through the graphic's own callback, so the
                // bytes must be kept here too, without the class name that the writer puts in
                // front again.
                if (g->Undecoded()) g->Keep(data.mid(1 + n));
            } catch (...) {
                delete g;
                throw;
            }
            Replace(g);
        },
        [this] {
            // Uses graphic_ without a test, so it may run only when the !Empty() passed below is
            // true.
            QByteArray name = graphic_->ClassName().toLatin1();
            return QByteArray(1, char(name.size())) + name + (graphic_->Kept().isEmpty() ? graphic_->WriteData() : graphic_->Kept());
        },
        !Empty());
}
