// The SVG module: Qt SVG behind one function, loaded with the first picture
// drawn from an SVG.
#include "Svg.h"

#include <QPainter>
#include <QSvgRenderer>

extern "C" Q_DECL_EXPORT bool velmora_svg_render(const QByteArray* svg, QPainter* painter, const QRectF* target)
{
    if (!svg || !painter || !target) return false;
    QSvgRenderer renderer(*svg);
    if (!renderer.isValid()) return false;
    renderer.render(painter, *target);
    return true;
}
