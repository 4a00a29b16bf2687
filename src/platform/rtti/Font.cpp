/*
 * Holds a font in Windows terms and turns it into a QFont on demand. Setters and Assign report
 * real changes through Changed, which drops the cached QFont and calls OnChange; ToQFont rebuilds
 * it at the next request. Height is the stored measure, and Size is converted from and to it at 96
 * pixels per inch.
 */
#include "Font.h"

#include <QGuiApplication>
#include <QFontDatabase>
#include <cmath>

namespace rtti {
const TypeInfo* TypeFontCharset()
{
    // Static because the type info is given the map's address, which must outlive this call.
    static const IdentMap map{{
        {0, "ANSI_CHARSET"}, {1, "DEFAULT_CHARSET"}, {2, "SYMBOL_CHARSET"}, {77, "MAC_CHARSET"},
        {128, "SHIFTJIS_CHARSET"}, {129, "HANGEUL_CHARSET"}, {130, "JOHAB_CHARSET"}, {134, "GB2312_CHARSET"},
        {136, "CHINESEBIG5_CHARSET"}, {161, "GREEK_CHARSET"}, {162, "TURKISH_CHARSET"}, {163, "VIETNAMESE_CHARSET"},
        {177, "HEBREW_CHARSET"}, {178, "ARABIC_CHARSET"}, {186, "BALTIC_CHARSET"}, {204, "RUSSIAN_CHARSET"},
        {222, "THAI_CHARSET"}, {238, "EASTEUROPE_CHARSET"}, {255, "OEM_CHARSET"},
    }};
    static const TypeInfo* t = MakeIntRange("TFontCharset", 0, 255, &map);
    return t;
}
const TypeInfo* TypeFontClass() { return VCL_CLASS_TYPE(TFont); }
} // namespace rtti

VCL_DEFINE_CLASS(TFont, TPersistent, [](ClassBuilder<TFont>& b) {
    b.Ord<&TFont::Charset, &TFont::SetCharset>("Charset", rtti::TypeFontCharset());
    b.Ord<&TFont::Color, &TFont::SetColor>("Color", rtti::TypeColor());
    b.Int<&TFont::Height, &TFont::SetHeight>("Height");
    b.Str<&TFont::Name, &TFont::SetName>("Name");
    b.Enum<&TFont::Pitch, &TFont::SetPitch>("Pitch", fpDefault);
    // Size has no field of its own; Height carries the value.
    b.Int<&TFont::Size, &TFont::SetSize>("Size").NoStore();
    b.SetProp<&TFont::Style, &TFont::SetStyle>("Style", NoDefault);
})

void TFont::Changed()
{
    // Dropped before the callback, so a handler that calls ToQFont gets the new font.
    shownValid_ = false;
    if (OnChange) OnChange();
}

void TFont::SetCharset(int v) { if (v != charset_) { charset_ = v; Changed(); } }
void TFont::SetColor(TColor v) { if (v != color_) { color_ = v; Changed(); } }
void TFont::SetHeight(int v) { if (v != height_) { height_ = v; Changed(); } }
// An empty name is ignored and the old one stays.
void TFont::SetName(const QString& v) { if (v != name_ && !v.isEmpty()) { name_ = v; Changed(); } }
void TFont::SetPitch(TFontPitch v) { if (v != pitch_) { pitch_ = v; Changed(); } }
void TFont::SetStyle(TFontStyles v) { if (v != style_) { style_ = v; Changed(); } }

// Windows' MulDiv: rounds half away from zero.
static int MulDiv(int a, int b, int c)
{
    if (c == 0) return -1;
    // The product is taken in 64 bits so that it cannot overflow. Adding half the divisor rounds:
    // 8 * 96 / 72 becomes (768 + 36) / 72 = 11.
    long long p = (long long)a * b;
    long long q = (std::llabs(p) + std::llabs((long long)c) / 2) / std::llabs((long long)c);
    return int(((p < 0) != (c < 0)) ? -q : q);
}

// Several heights can share a size: -10 and -11 both read as 8. Setting Size to 8 gives -11, so
// writing back the size just read can change the height.
int TFont::Size() const { return -MulDiv(height_, 72, PixelsPerInch()); }
void TFont::SetSize(int points) { SetHeight(-MulDiv(points, PixelsPerInch(), 72)); }

void TFont::Assign(TPersistent* source)
{
    if (auto* f = As<TFont>(source)) {
        // Equal fonts raise no OnChange, and a differing one raises it once for all fields. The
        // target keeps its own OnChange handler.
        if (Equals(*f)) return;
        charset_ = f->charset_;
        color_ = f->color_;
        height_ = f->height_;
        name_ = f->name_;
        pitch_ = f->pitch_;
        style_ = f->style_;
        Changed();
        return;
    }
    TPersistent::Assign(source);
}

bool TFont::Equals(const TFont& o) const
{
    return charset_ == o.charset_ && color_ == o.color_ && height_ == o.height_ && name_ == o.name_ &&
           pitch_ == o.pitch_ && style_ == o.style_;
}

namespace rtti {
namespace {
// True for the names of Windows' interface fonts ("MS Sans Serif", "Tahoma",
// ...), which no Linux desktop has: they are drawn with the interface font.
bool IsWindowsInterfaceFont(const QString& name)
{
    static const QStringList windowsUiFonts = {QStringLiteral("MS Sans Serif"), QStringLiteral("MS Shell Dlg"),
                                               QStringLiteral("MS Shell Dlg 2"), QStringLiteral("Tahoma"),
                                               QStringLiteral("Segoe UI"), QStringLiteral("System")};
    for (const QString& n : windowsUiFonts)
        if (n.compare(name, Qt::CaseInsensitive) == 0) return true;
    return false;
}

QFont ApplicationFont()
{
    // Without a QGuiApplication, as in a console program, a default QFont serves instead.
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? QGuiApplication::font() : QFont();
}
} // namespace

QFont InterfaceFont(int points)
{
    QFont f = ApplicationFont();
    // Sized in points, whereas ToQFont sets pixels.
    f.setPointSize(points);
    return f;
}
} // namespace rtti

const QFont& TFont::ToQFont() const
{
    // The reference points at the cache, which the next rebuild overwrites; copy the font to keep
    // it. This const method writes members, so concurrent calls on one font need a lock.
    if (shownValid_) return shown_;
    QFont f = rtti::ApplicationFont();
    // For the Windows interface fonts the application's family stays in place. Color and charset
    // have no part in the QFont.
    if (!rtti::IsWindowsInterfaceFont(name_)) f.setFamilies({name_});
    if (pitch_ == fpFixed) f.setFixedPitch(true);
    // Height < 0 is the character height, > 0 the cell height; both in pixels at 96 dpi.
    int px = height_ < 0 ? -height_ : std::max(1, height_ * 3 / 4 + 1);
    // A height of -11 gives 11 pixels, and 16 gives 16 * 3 / 4 + 1 = 13. Qt does not accept a
    // pixel size of 0 or less.
    f.setPixelSize(std::max(1, px));
    // Set even when false, since the application font that was copied may itself be bold or
    // italic.
    f.setBold(style_.Contains(fsBold));
    f.setItalic(style_.Contains(fsItalic));
    f.setUnderline(style_.Contains(fsUnderline));
    f.setStrikeOut(style_.Contains(fsStrikeOut));
    shown_ = f;
    shownValid_ = true;
    return shown_;
}
