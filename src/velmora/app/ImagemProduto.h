#pragma once
// The product picture: a form sheet over a database drum, drawn from SVG. The
// sizes start-up shows it at are drawn at build time.
#include <QByteArray>
#include <QIcon>
#include <QImage>
#include <QWidget>

QByteArray ImagemProdutoSvg();
QIcon IconeProduto();
// The picture at `lado` x `lado` device-independent pixels for a pixel ratio
// `razao`: the one drawn at build time when there is one, else drawn now.
QImage ImagemProduto(int lado, qreal razao);

// Paints the product picture scaled to its own size.
class TImagemProduto : public QWidget {
    Q_OBJECT
public:
    explicit TImagemProduto(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent*) override;
};
