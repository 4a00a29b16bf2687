// Build step: draws SVG glyphs once, at the sizes start-up shows them, as raw
// premultiplied ARGB32 pixels (row after row) that the program reads back
// instead of parsing and rendering each SVG when its window first shows.
//   velmora_glyphs PASTA_SAIDA LADO RAZAO ARQUIVO.svg...
// writes PASTA_SAIDA/<name>@<RAZAO>x.argb, LADO x RAZAO pixels a side.
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <cstdio>

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() < 5) {
        std::fputs("uso: velmora_glyphs PASTA_SAIDA LADO RAZAO ARQUIVO.svg...\n", stderr);
        return 2;
    }
    const QString saida = args[1];
    const int lado = args[2].toInt();
    const int razao = args[3].toInt();
    for (qsizetype i = 4; i < args.size(); ++i) {
        QSvgRenderer svg(args[i]);
        if (!svg.isValid()) {
            std::fprintf(stderr, "velmora_glyphs: %s: not a valid SVG\n", qPrintable(args[i]));
            return 1;
        }
        const int pixels = lado * razao;
        QImage img(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::transparent);
        QPainter p(&img);
        svg.render(&p, QRectF(0, 0, pixels, pixels));
        p.end();
        QFile f(QStringLiteral("%1/%2@%3x.argb").arg(saida, QFileInfo(args[i]).completeBaseName()).arg(razao));
        if (!f.open(QIODevice::WriteOnly) ||
            f.write(reinterpret_cast<const char*>(img.constBits()), img.sizeInBytes()) != img.sizeInBytes()) {
            std::fprintf(stderr, "velmora_glyphs: %s: %s\n", qPrintable(f.fileName()), qPrintable(f.errorString()));
            return 1;
        }
    }
    return 0;
}
