/*
 * Converts colour numbers to RGB, to QColor and to text, and back again. ColorToRGB is the one
 * place where a system index becomes a real colour, and ToQColor builds on it after setting two
 * special values aside. Both text directions try the shared name table first and fall back to
 * numbers for values without a name.
 */
#include "Colors.h"

#include <QGuiApplication>
#include <QPalette>

namespace rtti {

const IdentMap& ColorIdents()
{
    // Built on the first call and shared afterwards. Names may share a value: clLtGray equals
    // clSilver and clDkGray equals clGray.
    static const IdentMap map{{
        {clBlack, "clBlack"}, {clMaroon, "clMaroon"}, {clGreen, "clGreen"}, {clOlive, "clOlive"},
        {clNavy, "clNavy"}, {clPurple, "clPurple"}, {clTeal, "clTeal"}, {clGray, "clGray"},
        {clSilver, "clSilver"}, {clRed, "clRed"}, {clLime, "clLime"}, {clYellow, "clYellow"},
        {clBlue, "clBlue"}, {clFuchsia, "clFuchsia"}, {clAqua, "clAqua"}, {clWhite, "clWhite"},
        {clMoneyGreen, "clMoneyGreen"}, {clSkyBlue, "clSkyBlue"}, {clCream, "clCream"}, {clMedGray, "clMedGray"},
        {clActiveBorder, "clActiveBorder"}, {clActiveCaption, "clActiveCaption"}, {clAppWorkSpace, "clAppWorkSpace"},
        {clBackground, "clBackground"}, {clBtnFace, "clBtnFace"}, {clBtnHighlight, "clBtnHighlight"},
        {clBtnShadow, "clBtnShadow"}, {clBtnText, "clBtnText"}, {clCaptionText, "clCaptionText"},
        {clDefault, "clDefault"}, {clGradientActiveCaption, "clGradientActiveCaption"},
        {clGradientInactiveCaption, "clGradientInactiveCaption"}, {clGrayText, "clGrayText"},
        {clHighlight, "clHighlight"}, {clHighlightText, "clHighlightText"}, {clHotLight, "clHotLight"},
        {clInactiveBorder, "clInactiveBorder"}, {clInactiveCaption, "clInactiveCaption"},
        {clInactiveCaptionText, "clInactiveCaptionText"}, {clInfoBk, "clInfoBk"}, {clInfoText, "clInfoText"},
        {clMenu, "clMenu"}, {clMenuBar, "clMenuBar"}, {clMenuHighlight, "clMenuHighlight"}, {clMenuText, "clMenuText"},
        {clNone, "clNone"}, {clScrollBar, "clScrollBar"}, {cl3DDkShadow, "cl3DDkShadow"}, {cl3DLight, "cl3DLight"},
        {clWindow, "clWindow"}, {clWindowFrame, "clWindowFrame"}, {clWindowText, "clWindowText"},
        {clLtGray, "clLtGray"}, {clDkGray, "clDkGray"},
    }};
    return map;
}

const TypeInfo* TypeColor()
{
    static const TypeInfo* t = MakeIntType("TColor", &ColorIdents());
    return t;
}

} // namespace rtti

namespace {
// The classic Windows scheme, used when no application palette is there.
constexpr uint32_t kClassicSystem[31] = {
    0xC8C8C8, 0x000000, 0xD1B499, 0xDBCDBF, 0xF0F0F0, 0xFFFFFF, 0x646464, 0x000000, 0x000000, 0x000000,
    0xB4B4B4, 0xFCF7F4, 0xABABAB, 0xFF9933, 0xFFFFFF, 0xF0F0F0, 0xA0A0A0, 0x6D6D6D, 0x000000, 0x000000,
    0xFFFFFF, 0x696969, 0xE3E3E3, 0x000000, 0xE1FFFF, 0xB5B5B5, 0xCC6600, 0xEAD1B9, 0xF2E4D7, 0xFF9933, 0xF0F0F0};
}

TColor ColorToRGB(TColor color)
{
    // Only a high byte of exactly 0xFF marks a system colour, so clNone (0x1FFFFFFF) and clDefault
    // (0x20000000) come back unchanged.
    if ((uint32_t(color) & 0xFF000000u) != 0xFF000000u) return color;
    int index = int(uint32_t(color) & 0xFF);
    // The table has 31 entries; this keeps the lookup at the end inside it.
    if (index < 0 || index > 30) return clBlack;
    // The palette needs a GUI application, and the cast gives null when there is none or only a
    // console one. It is read on each call, so a changed palette shows at the next conversion.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        const QPalette pal = QGuiApplication::palette();
        auto rgb = [](const QColor& c) { return RGBColor(c.red(), c.green(), c.blue()); };
        switch (index) {
        case 5: return rgb(pal.color(QPalette::Base));
        case 8: return rgb(pal.color(QPalette::Text));
        case 13: return rgb(pal.color(QPalette::Highlight));
        case 14: return rgb(pal.color(QPalette::HighlightedText));
        case 15: return rgb(pal.color(QPalette::Button));
        case 18: return rgb(pal.color(QPalette::ButtonText));
        case 23: return rgb(pal.color(QPalette::ToolTipText));
        case 24: return rgb(pal.color(QPalette::ToolTipBase));
        default: break;
        }
    }
    // Reached by indexes without a palette case, and by all valid ones when there is no GUI
    // application. Entries keep red in the low byte: index 24 is 0xE1FFFF, which is red 255, green
    // 255, blue 225.
    return TColor(kClassicSystem[index]);
}

QColor ToQColor(TColor color)
{
    // These two have no RGB value, so callers get an invalid QColor and must test isValid().
    if (color == clNone || color == clDefault) return QColor();
    uint32_t c = uint32_t(ColorToRGB(color));
    // Red comes from the low byte: clMaroon, 0x000080, gives QColor(128, 0, 0).
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

TColor FromQColor(const QColor& c) { return RGBColor(c.red(), c.green(), c.blue()); }

QString ColorToString(TColor color)
{
    QString s;
    if (rtti::ColorIdents().ToIdent(color, s)) return s;
    // The unsigned cast keeps negative values at eight digits, and short ones are padded: 0x123456
    // becomes "$00123456".
    return QStringLiteral("$%1").arg(uint32_t(color), 8, 16, QLatin1Char('0')).toUpper();
}

bool StringToColor(const QString& text, TColor& out)
{
    QString t = text.trimmed();
    int64_t v;
    if (rtti::ColorIdents().ToInt(t, v)) { out = TColor(v); return true; }
    bool ok = false;
    qint64 n = t.startsWith(u'$') ? t.mid(1).toLongLong(&ok, 16) : t.toLongLong(&ok, 10);
    // Both signed and unsigned spellings of 32 bits are accepted, so "-1" and "$FFFFFFFF" give the
    // same colour. On failure out is left untouched.
    if (!ok || n < INT32_MIN || n > qint64(UINT32_MAX)) return false;
    out = TColor(uint32_t(n));
    return true;
}
