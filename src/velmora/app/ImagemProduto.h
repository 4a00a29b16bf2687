#pragma once
// The product picture: a form sheet over a database drum, drawn from SVG.
#include <QByteArray>
#include <QIcon>
#include <QWidget>

class QSvgRenderer;

QByteArray ImagemProdutoSvg();
QIcon IconeProduto();

// Paints the product picture scaled to its own size.
class TImagemProduto : public QWidget {
    Q_OBJECT
public:
    explicit TImagemProduto(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QSvgRenderer* svg_ = nullptr;
};
