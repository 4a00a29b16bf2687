// Form files written today against files kept in the repository, byte for
// byte: a change anywhere between the palette and the writer (naming, icons,
// the property editor's bookkeeping, the stream itself) that alters what a
// user's file holds shows up here. A mismatch leaves what was written beside
// the build's test output, to compare by hand.
#include "FormaRica.h"

#include "platform/data/ZDataset.h"
#include "platform/streaming/TextForm.h"
#include "velmora/app/startup/Conversao.h"

namespace {

QString Referencia(const char* nome)
{
    return QStringLiteral(VELMORA_SOURCE_DIR "/tests/velmora/project/formfiles/referencia/") + QString::fromLatin1(nome);
}

// Compares `escrito` with the kept file `nome`; on a difference the new bytes
// go to the build folder and the two texts are shown.
void ComparaComReferencia(const char* nome, const QByteArray& escrito)
{
    const QByteArray esperado = Conteudo(Referencia(nome));
    if (escrito == esperado) return;
    const QString saida = QStringLiteral(VELMORA_BINARY_DIR "/referencia-nova/") + QString::fromLatin1(nome);
    QDir().mkpath(QFileInfo(saida).path());
    Grava(saida, escrito);
    ADD_FAILURE() << nome << " differs from the kept file (" << esperado.size() << " bytes kept, " << escrito.size()
                  << " written to " << saida.toStdString() << ")\n--- kept:\n"
                  << (esperado.isEmpty() ? QByteArray("(missing)") : TextoDaForma(esperado)).constData()
                  << "\n--- written:\n"
                  << TextoDaForma(escrito).constData();
}

} // namespace

// Components placed from the palette as a click would place them: visual
// controls on the surface and in a panel, a page control with its first page,
// the parameters list, non-visual components with their icons, one renamed.
TEST_F(ArquivosTeste, FormaDaPaletaGravaOsBytesGuardados)
{
    struct Soltura { const char* aba; const char* botao; QPoint onde; const char* dentro; };
    const Soltura solturas[] = {
        {"TelaComponentesPadrao", "BPadraoTLabel", {9, 13}, nullptr},
        {"TelaComponentesPadrao", "BPadraoTButton", {120, 13}, nullptr},
        {"TelaComponentesPadrao", "BPadraoTPanel", {8, 60}, nullptr},
        {"TelaComponentesPadrao", "BPadraoTEdit", {10, 10}, "Panel1"},
        {"TelaComponentesWin32", "BWin32TPageControl", {200, 60}, nullptr},
        {"TelaComponentesDadosAcesso", "BDadosAcessoTQuery", {300, 8}, nullptr},
        {"TelaComponentesDadosAcesso", "BDadosAcessoTDataSource", {340, 8}, nullptr},
        {"TelaComponentesDadosAcesso", "BDadosAcessoTParametros", {23, 200}, nullptr},
    };
    for (const Soltura& s : solturas) {
        SCOPED_TRACE(s.botao);
        FormProjeto->TelaComponentes->SetActivePage(FormProjeto->Aba(QString::fromLatin1(s.aba)));
        TSpeedButton* botao = FormProjeto->BotaoPaleta(QString::fromLatin1(s.botao));
        ASSERT_NE(botao, nullptr);
        botao->SetDown(true);
        auto* alvo = s.dentro ? As<TWinControl>(FormForma->FindComponent(QString::fromLatin1(s.dentro))) : nullptr;
        ASSERT_NE(FormProjeto->CriaComponente(s.onde.x(), s.onde.y(), alvo), nullptr);
    }
    auto* consulta = As<TZQuery>(FormForma->FindComponent(QStringLiteral("Query1")));
    ASSERT_NE(consulta, nullptr);
    consulta->SQL()->SetText(QStringLiteral("select * from CLIENTES"));
    consulta->SetName(QStringLiteral("Clientes"));
    ASSERT_TRUE(FormProjeto->RenomeiaIcone(QStringLiteral("Query1"), QStringLiteral("Clientes")));
    // The icons' pictures are the palette's drawings, rendered by the SVG
    // library of the day: kept out so the file holds only what this program decides.
    TBitmap semImagem;
    for (TComponent* c : FormForma->ComponentList())
        if (auto* b = As<TSpeedButton>(c)) b->SetGlyph(&semImagem);

    const QString caminho = Caminho("paleta.kvf");
    SalvaComo(caminho);
    ComparaComReferencia("paleta.kvf", Conteudo(caminho));
}

// A kept form opened and saved again as it is: datasets with persistent
// fields, a data-aware control, a script, icons and nested containers.
TEST_F(ArquivosTeste, FormaAbertaESalvaDeNovoGravaOsBytesGuardados)
{
    const QString caminho = Caminho("aberta.kvf");
    Grava(caminho, ArquivoDaForma(Conteudo(Referencia("aberta.txt"))));
    ASSERT_TRUE(Arquivos().AbreArquivo(caminho)) << erros.join(" / ").toStdString();
    FormForma->Alterada = true;
    ASSERT_TRUE(Arquivos().SalvaForma(false));
    ComparaComReferencia("aberta.kvf", Conteudo(caminho));
}
