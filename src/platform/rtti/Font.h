#pragma once
// TFont as forms store it: Charset, Color, Height, Name, Pitch, Size, Style.
// Size and Height describe the same thing (Height in pixels, negative for the
// character height; Size in points) and follow each other.
#include "Colors.h"
#include "Object.h"

#include <QFont>
#include <functional>

VCL_ENUM(TFontStyle, fsBold, fsItalic, fsUnderline, fsStrikeOut)
VCL_SET(TFontStyles, TFontStyle)
VCL_ENUM(TFontPitch, fpDefault, fpVariable, fpFixed)

inline constexpr int DEFAULT_CHARSET = 1;
inline constexpr int ANSI_CHARSET = 0;

namespace rtti {
const TypeInfo* TypeFontCharset();
const TypeInfo* TypeFontClass();
// The interface font at `points` points: what a window made for Windows'
// "MS Sans Serif" is drawn with here. Asking Qt for the missing family itself
// would give the same face, after a font-configuration search of its own.
QFont InterfaceFont(int points);
}

class TFont : public TPersistent {
    VCL_DECLARE_CLASS(TFont)
public:
    TFont() = default;
    static int PixelsPerInch() { return 96; }

    int Charset() const { return charset_; }
    void SetCharset(int v);
    TColor Color() const { return color_; }
    void SetColor(TColor v);
    int Height() const { return height_; }
    void SetHeight(int v);
    const QString& Name() const { return name_; }
    void SetName(const QString& v);
    TFontPitch Pitch() const { return pitch_; }
    void SetPitch(TFontPitch v);
    int Size() const;
    void SetSize(int points);
    TFontStyles Style() const { return style_; }
    void SetStyle(TFontStyles v);

    void Assign(TPersistent* source) override;
    bool Equals(const TFont& other) const;

    // The font to show: the old Windows dialog fonts become the platform's UI font.
    const QFont& ToQFont() const;

    std::function<void()> OnChange;

private:
    void Changed();
    int charset_ = DEFAULT_CHARSET;
    TColor color_ = clWindowText;
    int height_ = -11;
    QString name_ = QStringLiteral("MS Sans Serif");
    TFontPitch pitch_ = fpDefault;
    TFontStyles style_;
    mutable QFont shown_;  // ToQFont's result until the font changes
    mutable bool shownValid_ = false;
};
