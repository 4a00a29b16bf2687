/*
 * Draws SVG bytes or files onto a painter or into a new square image, and turns raw pixel files
 * into images. All SVG drawing goes through RenderSvg, which gets the module's function from
 * Module, and an image is handed out only when that drawing succeeded. PrerenderedImage never
 * touches the module.
 */
#include "Svg.h"

#include "platform/rtti/Modules.h"

#include <QFile>
#include <QPainter>
#include <QtGlobal>
#include <cstring>

namespace controls {
namespace {
svgmodule::RenderFunction Module()
{
    // The lookup runs once; a failed load is kept as null, so the warning appears once.
    static svgmodule::RenderFunction render = [] {
        QString problem;
        auto f = reinterpret_cast<svgmodule::RenderFunction>(
            rtti::LoadModuleFunction(QStringLiteral("velmora_svg"), svgmodule::kRenderName, problem));
        if (!f) qWarning("%s", qPrintable(problem));
        return f;
    }();
    return render;
}

QByteArray ReadFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
} // namespace

bool RenderSvg(const QByteArray& svg, QPainter& painter, const QRectF& target)
{
    // ReadFile gives empty bytes for an unreadable file, so that case returns false without
    // loading the module.
    svgmodule::RenderFunction render = svg.isEmpty() ? nullptr : Module();
    return render && render(&svg, &painter, &target);
}

bool RenderSvgFile(const QString& path, QPainter& painter, const QRectF& target)
{
    return RenderSvg(ReadFile(path), painter, target);
}

QImage SvgImage(const QByteArray& svg, int pixels)
{
    if (pixels <= 0) return {};
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    const bool drawn = RenderSvg(svg, p, QRectF(0, 0, pixels, pixels));
    p.end();
    return drawn ? image : QImage();
}

QImage SvgFileImage(const QString& path, int pixels) { return SvgImage(ReadFile(path), pixels); }

QImage PrerenderedImage(const QString& path, int pixels, qreal ratio)
{
    if (pixels <= 0) return {};
    const QByteArray bytes = ReadFile(path);
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    // Guards the copy below: at 16 pixels the file must hold exactly 16 x 16 x 4 = 1024 bytes.
    if (image.isNull() || bytes.size() != image.sizeInBytes()) return {};
    std::memcpy(image.bits(), bytes.constData(), size_t(bytes.size()));
    image.setDevicePixelRatio(ratio);
    return image;
}
} // namespace controls
