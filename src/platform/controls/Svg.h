#pragma once
// SVG pictures, drawn through the SVG module (Qt SVG), loaded the first time a
// picture is drawn so that start-up, which shows only pictures drawn at build
// time, does not load Qt SVG; and those pictures drawn at build time.
#include <QByteArray>
#include <QImage>
#include <QRectF>
#include <QString>

class QPainter;

namespace controls {
// Draws the SVG picture `svg` over `target`; false when it is not a valid SVG
// or the module cannot be loaded.
bool RenderSvg(const QByteArray& svg, QPainter& painter, const QRectF& target);
// The same for a file (or a resource).
bool RenderSvgFile(const QString& path, QPainter& painter, const QRectF& target);
// The picture drawn at `pixels` x `pixels` (premultiplied ARGB32, transparent
// around it); a null image when it cannot be drawn.
QImage SvgImage(const QByteArray& svg, int pixels);
QImage SvgFileImage(const QString& path, int pixels);
// A picture the build drew from an SVG: `pixels` x `pixels` raw premultiplied
// ARGB32 pixels, row after row, at the pixel ratio `ratio`; a null image when
// there is no such file or it is not that size.
QImage PrerenderedImage(const QString& path, int pixels, qreal ratio);
} // namespace controls

namespace controls::svgmodule {
// The module's one entry point: draws `svg` (a picture's text) over `target`.
using RenderFunction = bool (*)(const QByteArray* svg, QPainter* painter, const QRectF* target);
inline constexpr char kRenderName[] = "velmora_svg_render";
} // namespace controls::svgmodule
