// "cmake --install" into a private prefix: the program, its language file,
// the demo, the menu entry, icon, file type and manual page land where a
// desktop looks for them, and the installed program runs the installed demo
// with its database copied into the person's data folder, the shared copy
// left untouched.
#include "LoteTeste.h"

#include <QSvgRenderer>
#include <QXmlStreamReader>

using namespace lote;

namespace {

TEST(Instalacao, PoeCadaArquivoNoLugarERodaADemonstracaoInstalada)
{
    QTemporaryDir raiz;
    ASSERT_TRUE(raiz.isValid());
    const QString prefixo = raiz.filePath("usr");
    const Resultado inst = Roda(QStringLiteral(VELMORA_CMAKE), {"--install", QStringLiteral(VELMORA_BINARY_DIR), "--prefix", prefixo});
    ASSERT_EQ(inst.codigo, 0) << inst.saida.toStdString() << inst.erro.toStdString();
    auto em = [&](const QString& s) { return prefixo + u'/' + s; };
    for (const char* f : {"bin/velmora", "share/velmora/English.lng", "share/velmora/demo/velmora-demo.db",
                          "share/velmora/demo/Pedidos.kvf", "share/velmora/demo/Fatura.kvf", "share/velmora/demo/VendasPorMes.kvf",
                          "share/velmora/demo/VendasPeriodo.kvf", "share/velmora/demo/Validacao.kvf",
                          "share/applications/velmora.desktop", "share/icons/hicolor/scalable/apps/velmora.svg",
                          "share/mime/packages/velmora.xml", "share/man/man1/velmora.1"})
        EXPECT_TRUE(QFileInfo(em(QString::fromLatin1(f))).isFile()) << f;
    // The modules loaded on first use (SMTP, spreadsheets, charts, the script editor's text area,
    // barcodes, SVG pictures), in the program's library folder.
    for (const char* modulo : {"velmora_smtp.so", "velmora_xlsx.so", "velmora_charts.so", "velmora_codigo.so",
                               "velmora_barcode.so", "velmora_svg.so"})
        EXPECT_TRUE(QFileInfo(em(QStringLiteral(VELMORA_LIBDIR "/velmora/") + QLatin1String(modulo))).isFile()) << modulo;

    const QString desktop = QString::fromUtf8(Le(em("share/applications/velmora.desktop")));
    for (const char* linha : {"[Desktop Entry]", "Type=Application", "Exec=velmora %f", "Icon=velmora", "MimeType=application/x-velmora-form;"})
        EXPECT_TRUE(desktop.split('\n').contains(QString::fromLatin1(linha))) << linha;
    QStringList globs;
    QString tipo;
    for (QXmlStreamReader x(Le(em("share/mime/packages/velmora.xml"))); !x.atEnd();) {
        if (x.readNext() != QXmlStreamReader::StartElement) continue;
        if (x.name() == QLatin1String("mime-type")) tipo = x.attributes().value("type").toString();
        if (x.name() == QLatin1String("glob")) globs << x.attributes().value("pattern").toString();
        ASSERT_FALSE(x.hasError());
    }
    EXPECT_EQ(tipo, "application/x-velmora-form");
    EXPECT_TRUE(globs.contains("*.kvf"));
    QSvgRenderer icone(em("share/icons/hicolor/scalable/apps/velmora.svg"));
    EXPECT_TRUE(icone.isValid());
    EXPECT_TRUE(Le(em("share/man/man1/velmora.1")).startsWith(".TH VELMORA 1"));

    // The installed program, run by someone whose data folder is still empty.
    const QString casa = raiz.filePath("casa");
    QDir().mkpath(casa);
    const QByteArray original = Le(em("share/velmora/demo/velmora-demo.db"));
    const Resultado r = Roda(em("bin/velmora"),
                             {"run", em("share/velmora/demo/Fatura.kvf"), "--export", "pdf", "--output", raiz.filePath("f.pdf"), "--quiet"},
                             raiz.path(), {{"HOME", casa}, {"XDG_DATA_HOME", casa + "/.local/share"}});
    EXPECT_EQ(r.codigo, 0) << r.erro.toStdString();
    EXPECT_TRUE(QFileInfo(raiz.filePath("f.pdf")).size() > 1000);
    EXPECT_TRUE(QFileInfo(casa + "/.local/share/Velmora/velmora-demo.db").isFile());
    EXPECT_EQ(Le(em("share/velmora/demo/velmora-demo.db")), original);

    // The installed program finds the spreadsheet writer in its library folder.
    const Resultado planilha = Roda(em("bin/velmora"),
                                    {"run", em("share/velmora/demo/Fatura.kvf"), "--export", "xlsx", "--output", raiz.filePath("f.xlsx"), "--quiet"},
                                    raiz.path(), {{"HOME", casa}, {"XDG_DATA_HOME", casa + "/.local/share"}});
    EXPECT_EQ(planilha.codigo, 0) << planilha.erro.toStdString();
    EXPECT_TRUE(Le(raiz.filePath("f.xlsx")).startsWith("PK"));
}

} // namespace
