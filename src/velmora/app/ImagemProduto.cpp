#include "ImagemProduto.h"

#include <QIconEngine>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

QByteArray ImagemProdutoSvg()
{
    return QByteArrayLiteral(R"SVG(<svg xmlns="http://www.w3.org/2000/svg" width="96" height="96" viewBox="0 0 96 96">
  <defs>
    <linearGradient id="fundo" x1="0" y1="0" x2="0" y2="1">
      <stop offset="0" stop-color="#2f5fb3"/>
      <stop offset="1" stop-color="#10245a"/>
    </linearGradient>
    <linearGradient id="tambor" x1="0" y1="0" x2="1" y2="0">
      <stop offset="0" stop-color="#d99a1e"/>
      <stop offset="0.5" stop-color="#ffd36b"/>
      <stop offset="1" stop-color="#c7861a"/>
    </linearGradient>
  </defs>
  <rect x="2" y="2" width="92" height="92" rx="14" fill="url(#fundo)"/>
  <rect x="12" y="12" width="52" height="62" rx="3" fill="#ffffff" stroke="#0b1a44" stroke-width="1.5"/>
  <rect x="12" y="12" width="52" height="10" rx="3" fill="#9db7e6"/>
  <rect x="18" y="28" width="14" height="5" fill="#10245a"/>
  <rect x="35" y="27" width="23" height="7" fill="#ffffff" stroke="#5a6b8c"/>
  <rect x="18" y="40" width="14" height="5" fill="#10245a"/>
  <rect x="35" y="39" width="23" height="7" fill="#ffffff" stroke="#5a6b8c"/>
  <rect x="18" y="52" width="14" height="5" fill="#10245a"/>
  <rect x="35" y="51" width="23" height="7" fill="#ffffff" stroke="#5a6b8c"/>
  <rect x="36" y="63" width="22" height="7" rx="2" fill="#d6dbe6" stroke="#5a6b8c"/>
  <path d="M54 54 v26 a18 6 0 0 0 36 0 v-26" fill="url(#tambor)" stroke="#7a4f08" stroke-width="1.5"/>
  <path d="M54 63 a18 6 0 0 0 36 0 M54 72 a18 6 0 0 0 36 0" fill="none" stroke="#7a4f08" stroke-width="1.2"/>
  <ellipse cx="72" cy="54" rx="18" ry="6" fill="#ffe39a" stroke="#7a4f08" stroke-width="1.5"/>
</svg>
)SVG");
}

namespace {
// Draws the picture only when some size of the icon is asked for, so start-up
// pays nothing where no window icon is shown.
class IconeSvg : public QIconEngine {
public:
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode, QIcon::State) override
    {
        QSvgRenderer(ImagemProdutoSvg()).render(painter, QRectF(rect));
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        QPixmap pm(size);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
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

QIcon IconeProduto() { return QIcon(new IconeSvg); }

TImagemProduto::TImagemProduto(QWidget* parent) : QWidget(parent) {}

void TImagemProduto::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Read when first painted: a window made and never shown pays nothing.
    if (!svg_) svg_ = new QSvgRenderer(ImagemProdutoSvg(), this);
    svg_->render(&p, QRectF(rect()));
}
