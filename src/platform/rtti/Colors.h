/*
 * Fixes the number format that the colour constants and conversions share. Red sits in the low
 * byte, the reverse of the usual RRGGBB notation. A system colour is stored as an index and looked
 * up only in ColorToRGB, so a stored value can follow the palette.
 */
#pragma once
// Colours as 32-bit integers 0x00BBGGRR; values with the high byte 0xFF name a
// system colour by its index.
#include "TypeInfo.h"

#include <QColor>
#include <cstdint>

using TColor = int32_t;

inline constexpr TColor clSystemColor = TColor(0xFF000000);
// SysColor(15) is 0xFF00000F, which is negative as a TColor; cast to uint32_t before testing bits.
inline constexpr TColor SysColor(int index) { return TColor(0xFF000000u | uint32_t(index)); }

// The indexes must match the order of kClassicSystem and the cases in ColorToRGB. No name is given
// to 25, though the table has an entry for it.
inline constexpr TColor clScrollBar = SysColor(0), clBackground = SysColor(1), clActiveCaption = SysColor(2),
    clInactiveCaption = SysColor(3), clMenu = SysColor(4), clWindow = SysColor(5), clWindowFrame = SysColor(6),
    clMenuText = SysColor(7), clWindowText = SysColor(8), clCaptionText = SysColor(9), clActiveBorder = SysColor(10),
    clInactiveBorder = SysColor(11), clAppWorkSpace = SysColor(12), clHighlight = SysColor(13),
    clHighlightText = SysColor(14), clBtnFace = SysColor(15), clBtnShadow = SysColor(16), clGrayText = SysColor(17),
    clBtnText = SysColor(18), clInactiveCaptionText = SysColor(19), clBtnHighlight = SysColor(20),
    cl3DDkShadow = SysColor(21), cl3DLight = SysColor(22), clInfoText = SysColor(23), clInfoBk = SysColor(24),
    clHotLight = SysColor(26), clGradientActiveCaption = SysColor(27), clGradientInactiveCaption = SysColor(28),
    clMenuHighlight = SysColor(29), clMenuBar = SysColor(30);

// The digits read blue, green, red, so clRed is 0x0000FF. clNone and clDefault have high bytes
// 0x1F and 0x20, which keeps them apart from both plain and system colours.
inline constexpr TColor clBlack = 0x000000, clMaroon = 0x000080, clGreen = 0x008000, clOlive = 0x008080,
    clNavy = 0x800000, clPurple = 0x800080, clTeal = 0x808000, clGray = 0x808080, clSilver = 0xC0C0C0,
    clRed = 0x0000FF, clLime = 0x00FF00, clYellow = 0x00FFFF, clBlue = 0xFF0000, clFuchsia = 0xFF00FF,
    clAqua = 0xFFFF00, clLtGray = 0xC0C0C0, clDkGray = 0x808080, clWhite = 0xFFFFFF,
    clMoneyGreen = 0xC0DCC0, clSkyBlue = 0xF0CAA6, clCream = 0xF0FBFF, clMedGray = 0xA4A0A0,
    clNone = 0x1FFFFFFF, clDefault = 0x20000000;

namespace rtti {
const TypeInfo* TypeColor();
const IdentMap& ColorIdents();
}

// A system colour becomes its current RGB value; others keep theirs.
TColor ColorToRGB(TColor color);
QColor ToQColor(TColor color);
TColor FromQColor(const QColor& c);
// Components are masked, not clamped: 256 becomes 0. RGBColor(255, 128, 0) gives 0x0080FF.
inline constexpr TColor RGBColor(int r, int g, int b) { return TColor(uint32_t(r & 255) | uint32_t(g & 255) << 8 | uint32_t(b & 255) << 16); }
QString ColorToString(TColor color);           // "clBtnFace" or "$00FF8080"
bool StringToColor(const QString& text, TColor& out);
