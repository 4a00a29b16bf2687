#pragma once
// Pens, brushes and pictures as forms store them. A TGraphic holds a QImage;
// its stored data is the file image of its own format (BMP, JPEG, PNG, ICO).
#include "Colors.h"
#include "Object.h"

#include <QImage>
#include <QStringList>
#include <functional>

VCL_ENUM(TPenStyle, psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear, psInsideFrame)
VCL_ENUM(TPenMode, pmBlack, pmWhite, pmNop, pmNot, pmCopy, pmNotCopy, pmMergePenNot, pmMaskPenNot,
         pmMergeNotPen, pmMaskNotPen, pmMerge, pmNotMerge, pmMask, pmNotMask, pmXor, pmNotXor)
VCL_ENUM(TBrushStyle, bsSolid, bsClear, bsHorizontal, bsVertical, bsFDiagonal, bsBDiagonal, bsCross, bsDiagCross)

class TGraphicsObject : public TPersistent {
    VCL_DECLARE_CLASS(TGraphicsObject)
public:
    std::function<void()> OnChange;
protected:
    void Changed() { if (OnChange) OnChange(); }
};

class TPen : public TGraphicsObject {
    VCL_DECLARE_CLASS(TPen)
public:
    TColor Color() const { return color_; }
    void SetColor(TColor v) { if (v != color_) { color_ = v; Changed(); } }
    TPenMode Mode() const { return mode_; }
    void SetMode(TPenMode v) { if (v != mode_) { mode_ = v; Changed(); } }
    TPenStyle Style() const { return style_; }
    void SetStyle(TPenStyle v) { if (v != style_) { style_ = v; Changed(); } }
    int Width() const { return width_; }
    void SetWidth(int v) { if (v != width_) { width_ = v; Changed(); } }
    void Assign(TPersistent* source) override;

private:
    TColor color_ = clBlack;
    TPenMode mode_ = pmCopy;
    TPenStyle style_ = psSolid;
    int width_ = 1;
};

class TBrush : public TGraphicsObject {
    VCL_DECLARE_CLASS(TBrush)
public:
    TColor Color() const { return color_; }
    void SetColor(TColor v) { if (v != color_) { color_ = v; Changed(); } }
    TBrushStyle Style() const { return style_; }
    void SetStyle(TBrushStyle v) { if (v != style_) { style_ = v; Changed(); } }
    void Assign(TPersistent* source) override;

private:
    TColor color_ = clWhite;
    TBrushStyle style_ = bsSolid;
};

// A bound on the memory that the pictures read while it is in force may take
// once decoded (width x height x 4 bytes each), so that a small file of
// highly compressed pictures cannot take the machine's memory. The innermost
// budget made on the thread is the one in force. A picture that does not fit
// what is left is not decoded: it keeps its stored bytes, which are written
// back unchanged, and is listed in Refused by the name Where gives. So is a
// picture larger than the image reader takes at all (QImageReader's
// allocation limit), which would otherwise fail the whole read.
class TPictureBudget {
public:
    explicit TPictureBudget(qint64 bytes);
    ~TPictureBudget();
    TPictureBudget(const TPictureBudget&) = delete;
    TPictureBudget& operator=(const TPictureBudget&) = delete;

    static TPictureBudget* Current();
    qint64 Left() const { return left_; }
    // Takes `bytes` from what is left when they fit.
    bool Take(qint64 bytes);

    std::function<QString()> Where;  // names the picture being read
    QStringList Refused;

private:
    TPictureBudget* previous_;
    qint64 left_;
};

class TGraphic : public TPersistent {
    VCL_DECLARE_CLASS(TGraphic)
public:
    const QImage& Image() const { return image_; }
    void SetImage(const QImage& img);
    // No image, and no stored bytes kept undecoded.
    bool Empty() const { return image_.isNull() && kept_.isEmpty(); }
    // The stored data of a picture the budget left undecoded, written back as it was.
    const QByteArray& Kept() const { return kept_; }
    bool Undecoded() const { return undecoded_; }
    void Keep(const QByteArray& stored) { kept_ = stored; }
    int Width() const { return image_.width(); }
    int Height() const { return image_.height(); }

    // The graphic's own file format ("BMP", "JPG", "PNG", "ICO").
    virtual const char* Format() const = 0;
    QByteArray SaveToBytes() const;
    void LoadFromBytes(const QByteArray& data);  // throws EInvalidGraphic
    void LoadFromFile(const QString& path);
    void SaveToFile(const QString& path) const;

    // The stored form inside a form file (TPicture.Data / Glyph.Data).
    virtual QByteArray WriteData() const;
    virtual void ReadData(const QByteArray& data);
    void DefineProperties(TFiler& filer) override;
    void Assign(TPersistent* source) override;

    std::function<void()> OnChange;

protected:
    void Changed() { if (OnChange) OnChange(); }
    QImage image_;
    QByteArray kept_;
    bool undecoded_ = false;
};

// BMP images; stored as a 32-bit size followed by the BMP file.
class TBitmap : public TGraphic {
    VCL_DECLARE_CLASS(TBitmap)
public:
    const char* Format() const override { return "BMP"; }
    QByteArray WriteData() const override;
    void ReadData(const QByteArray& data) override;
};

class TJPEGImage : public TGraphic {
    VCL_DECLARE_CLASS(TJPEGImage)
public:
    const char* Format() const override { return "JPG"; }
    QByteArray WriteData() const override;
    void ReadData(const QByteArray& data) override;
};

class TPngImage : public TGraphic {
    VCL_DECLARE_CLASS(TPngImage)
public:
    const char* Format() const override { return "PNG"; }
};

class TIcon : public TGraphic {
    VCL_DECLARE_CLASS(TIcon)
public:
    const char* Format() const override { return "ICO"; }
};

// A picture holds one graphic of any of the classes above.
class TPicture : public TPersistent {
    VCL_DECLARE_CLASS(TPicture)
public:
    TPicture() = default;
    ~TPicture() override;

    TGraphic* Graphic() const { return graphic_; }
    void SetGraphic(TGraphic* g);  // copies g
    TBitmap* Bitmap();              // makes the graphic a bitmap when it is not one
    const QImage& Image() const;
    void SetImage(const QImage& img, const char* className = "TBitmap");
    bool Empty() const { return !graphic_ || graphic_->Empty(); }
    int Width() const { return graphic_ ? graphic_->Width() : 0; }
    int Height() const { return graphic_ ? graphic_->Height() : 0; }
    void Clear();

    void LoadFromFile(const QString& path);  // class by extension: .bmp .jpg .jpeg .png .ico
    void SaveToFile(const QString& path) const;

    void Assign(TPersistent* source) override;
    void DefineProperties(TFiler& filer) override;

    std::function<void()> OnChange;

private:
    void Changed() { if (OnChange) OnChange(); }
    void Replace(TGraphic* g);
    TGraphic* graphic_ = nullptr;
};
