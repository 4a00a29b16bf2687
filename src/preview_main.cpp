// velmora-preview: shows and prints a self-printing report file. Run as such
// a file itself (the viewer with the pages appended) it shows its own pages;
// otherwise it shows the file named on the command line.
//   velmora-preview [ARQUIVO]             shows the pages (print from the window)
//   velmora-preview --print [ARQUIVO]     prints them on the default printer
//   velmora-preview --pdf SAIDA [ARQUIVO] prints them to a PDF file
//   velmora-preview --info [ARQUIVO]      says the title and the page count
#include "platform/report/preview/Preview.h"
#include "velmora/tools/AutoImprimivel.h"

#include <QApplication>
#include <QMessageBox>
#include <QPrinter>
#include <cstdio>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QStringList args = QApplication::arguments().mid(1);
    bool info = false, imprime = false;
    QString pdf;
    QString arquivo;
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == u"--info") info = true;
        else if (args[i] == u"--print") imprime = true;
        else if (args[i] == u"--pdf" && i + 1 < args.size()) pdf = args[++i];
        else arquivo = args[i];
    }
    if (arquivo.isEmpty()) arquivo = QApplication::applicationFilePath();
    std::shared_ptr<report::PageStorage> paginas;
    try {
        paginas = LeAutoImprimivel(arquivo);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        if (!info && pdf.isEmpty() && !imprime) QMessageBox::critical(nullptr, QStringLiteral("ERRO"), QString::fromUtf8(e.what()));
        return 1;
    }
    if (info) {
        std::printf("%s\n%d\n", paginas->Title().toUtf8().constData(), paginas->PageCount());
        return 0;
    }
    report::PreviewWindow janela(paginas);
    janela.setWindowTitle(paginas->Title());
    if (!pdf.isEmpty() || imprime) {
        QPrinter impressora(QPrinter::HighResolution);
        if (!pdf.isEmpty()) {
            impressora.setOutputFormat(QPrinter::PdfFormat);
            impressora.setOutputFileName(pdf);
        }
        try {
            report::PrintPagesTo(*paginas, impressora, 0, paginas->PageCount() - 1, 1);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "%s\n", e.what());
            return 1;
        }
        return 0;
    }
    janela.show();
    return QApplication::exec();
}
