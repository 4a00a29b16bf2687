#include "ImagemProduto.h"

#include "platform/controls/Svg.h"

#include <QFile>
#include <QIconEngine>
#include <QPainter>
#include <QPixmap>

QByteArray ImagemProdutoSvg()
{
    QFile f(QStringLiteral(":/velmora/app/produto.svg"));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

namespace {
// The picture as the build drew it, at the sizes start-up shows: the login's,
// the splash's and the window icon's, at 1x and 2x.
QImage Pronta(int lado, qreal razao)
{
    if (razao != 1 && razao != 2) return {};
    return controls::PrerenderedImage(QStringLiteral(":/velmora/app/produto/%1/produto@%2x.argb").arg(lado).arg(int(razao)),
                                      qRound(lado * razao), razao);
}

// The picture over `r` for a device of pixel ratio `razao`: a square from its
// image, any other shape drawn from the SVG.
void DesenhaProduto(QPainter& p, const QRect& r, qreal razao)
{
    if (r.width() == r.height()) {
        p.drawImage(r, ImagemProduto(r.width(), razao));
        return;
    }
    p.setRenderHint(QPainter::Antialiasing);
    controls::RenderSvg(ImagemProdutoSvg(), p, QRectF(r));
}

// Draws the picture only when some size of the icon is asked for, so start-up
// pays nothing where no window icon is shown.
class IconeSvg : public QIconEngine {
public:
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode, QIcon::State) override
    {
        DesenhaProduto(*painter, rect, painter->device() ? painter->device()->devicePixelRatioF() : 1);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        if (size.width() == size.height()) return QPixmap::fromImage(ImagemProduto(size.width(), 1));
        QPixmap pm(size);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        paint(&p, QRect(QPoint(), size), mode, state);
        return pm;
    }
    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override { return size; }
    QIconEngine* clone() const override { return new IconeSvg; }
    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override
    {
        return {QSize(16, 16), QSize(32, 32), QSize(48, 48), QSize(96, 96)};
    }
};
} // namespace

QImage ImagemProduto(int lado, qreal razao)
{
    QImage img = Pronta(lado, razao);
    if (!img.isNull()) return img;
    img = controls::SvgImage(ImagemProdutoSvg(), qRound(lado * razao));
    img.setDevicePixelRatio(razao);
    return img;
}

// QIcon takes ownership of the engine.
QIcon IconeProduto() { return QIcon(new IconeSvg); }

TImagemProduto::TImagemProduto(QWidget* parent) : QWidget(parent) {}

void TImagemProduto::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    DesenhaProduto(p, rect(), devicePixelRatioF());
}
