// Forms that are large or hostile: limits refused before anything is built,
// picture bombs held to the budget, references that name nothing reported,
// saving through a symbolic link, empty files.
#include "FormaRica.h"

#include "platform/streaming/FormFile.h"
#include "platform/streaming/ValueIO.h"
#include "velmora/scripting/FormMensagens.h"

#include <QApplication>
#include <QBuffer>
#include <QListWidget>

namespace {

using streaming::ValueWriter;

// A form file whose root is the surface, with the children `filhos` writes.
QByteArray FormaGerada(const std::function<void(ValueWriter&)>& filhos)
{
    QByteArray s;
    ValueWriter w(s);
    w.WriteSignature();
    w.WriteShortStr("TFormForma");
    w.WriteShortStr("FormForma");
    w.WriteListEnd();
    filhos(w);
    w.WriteListEnd();
    return streaming::WrapFormResource(QStringLiteral("FormForma"), s);
}

void Componente(ValueWriter& w, const QByteArray& classe, const QByteArray& nome,
                const std::function<void(ValueWriter&)>& propriedades = {},
                const std::function<void(ValueWriter&)>& filhos = {})
{
    w.WriteShortStr(classe);
    w.WriteShortStr(nome);
    if (propriedades) propriedades(w);
    w.WriteListEnd();
    if (filhos) filhos(w);
    w.WriteListEnd();
}

void Rotulos(ValueWriter& w, int n, const QByteArray& prefixo)
{
    for (int i = 0; i < n; ++i) Componente(w, "TLabel", prefixo + QByteArray::number(i));
}

// A PNG of `lado` x `lado` one-bit pixels: a few kilobytes that decode to a
// large image.
QByteArray Png(int lado)
{
    QImage img(lado, lado, QImage::Format_Mono);
    img.fill(0);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    img.save(&buffer, "PNG");
    return bytes;
}

void Imagem(ValueWriter& w, const QByteArray& nome, const QByteArray& png)
{
    Componente(w, "TImage", nome, [&](ValueWriter& v) {
        v.WriteShortStr("Picture.Data");
        v.WriteValue(StreamValue::Binary(QByteArray(1, char(9)) + "TPngImage" + png));
    });
}

class FormasGrandes : public ArquivosTeste {
protected:
    void SetUp() override
    {
        ArquivosTeste::SetUp();
        FormMensagens = new TFormMensagens();
    }
    void TearDown() override
    {
        delete FormMensagens;
        FormMensagens = nullptr;
        ArquivosTeste::TearDown();
    }
    QStringList Mensagens() const
    {
        QStringList linhas;
        for (int i = 0; i < FormMensagens->LMensagens->count(); ++i) linhas << FormMensagens->LMensagens->item(i)->text();
        return linhas;
    }
};

} // namespace

// Past the limits a form is refused with the count and the limit, before its
// first component exists: the current form stays and no widget is made.
TEST_F(FormasGrandes, AlemDosLimitesRecusadaAntesDeCriarWidgets)
{
    struct Caso {
        const char* nome;
        QByteArray arquivo;
        QStringList motivo;
    };
    const Caso casos[] = {
        {"irmaos.kvf",
         FormaGerada([](ValueWriter& w) { Rotulos(w, int(kMaxComponentesDentro) + 1, "L"); }),
         {QString::number(kMaxComponentesDentro + 1), QString::number(kMaxComponentesDentro), "\"FormForma\""}},
        {"total.kvf",
         FormaGerada([](ValueWriter& w) {
             for (int p = 0; p < 101; ++p)
                 Componente(w, "TPanel", "P" + QByteArray::number(p), {},
                            [p](ValueWriter& v) { Rotulos(v, 990, "L" + QByteArray::number(p) + "_"); });
         }),
         {"100092", QString::number(kMaxComponentesForma)}},
    };
    auto* rotulo = new TLabel(FormForma);
    rotulo->SetName(QStringLiteral("Atual"));
    rotulo->SetParent(FormForma);
    TFormForma* atual = FormForma;
    const QString titulo = FormProjeto->windowTitle();
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        Grava(Caminho(c.nome), c.arquivo);
        const qsizetype widgets = QApplication::allWidgets().size();
        erros.clear();
        EXPECT_FALSE(Arquivos().AbreArquivo(Caminho(c.nome)));
        EXPECT_EQ(QApplication::allWidgets().size(), widgets);
        ASSERT_EQ(erros.size(), 1);
        for (const QString& parte : c.motivo) EXPECT_TRUE(erros[0].contains(parte)) << erros[0].toStdString();
        EXPECT_EQ(FormForma, atual);
        EXPECT_EQ(FormForma->FindComponent("Atual"), rotulo);
        EXPECT_EQ(FormProjeto->windowTitle(), titulo);
    }
}

// At the limit the form opens and its surface paints (Qt paints siblings
// recursively; the limit keeps that recursion within the stack).
TEST_F(FormasGrandes, NoLimiteAbreEPinta)
{
    Grava(Caminho("limite.kvf"), FormaGerada([](ValueWriter& w) { Rotulos(w, int(kMaxComponentesDentro), "L"); }));
    ASSERT_TRUE(Arquivos().AbreArquivo(Caminho("limite.kvf"))) << erros.join(" / ").toStdString();
    EXPECT_EQ(FormForma->ComponentCount(), kMaxComponentesDentro);
    EXPECT_FALSE(FormForma->Widget()->grab().isNull());
}

// Pictures that would pass the budget decoded stay undecoded, are named in
// the messages window, and are saved again exactly as they were stored.
TEST_F(FormasGrandes, FigurasAlemDoOrcamentoFicamComoEstao)
{
    // 5000 x 5000 counts 100 MB against the 256 MB budget: two fit, the third
    // does not; 9000 x 9000 is past what the image reader takes at all.
    const QByteArray grande = Png(5000), enorme = Png(9000);
    const QByteArray pequena = Png(8);
    ASSERT_LT(grande.size() + enorme.size(), 100000);
    Grava(Caminho("figuras.kvf"), FormaGerada([&](ValueWriter& w) {
        Imagem(w, "IEnorme", enorme);
        Imagem(w, "IGrande1", grande);
        Imagem(w, "IGrande2", grande);
        Imagem(w, "IGrande3", grande);
        Imagem(w, "IPequena", pequena);
    }));
    ASSERT_TRUE(Arquivos().AbreArquivo(Caminho("figuras.kvf"))) << erros.join(" / ").toStdString();
    const auto figura = [](const char* nome) { return As<TImage>(FormForma->FindComponent(nome))->Picture(); };
    EXPECT_EQ(figura("IGrande1")->Width(), 5000);
    EXPECT_EQ(figura("IGrande2")->Width(), 5000);
    EXPECT_EQ(figura("IPequena")->Width(), 8);
    for (const char* nome : {"IEnorme", "IGrande3"}) {
        EXPECT_TRUE(figura(nome)->Image().isNull()) << nome;
        EXPECT_FALSE(figura(nome)->Empty()) << nome;
    }
    const QStringList linhas = Mensagens();
    ASSERT_EQ(linhas.size(), 2) << linhas.join('\n').toStdString();
    EXPECT_TRUE(linhas[0].contains("IEnorme.Picture.Data")) << linhas[0].toStdString();
    EXPECT_TRUE(linhas[1].contains("IGrande3.Picture.Data")) << linhas[1].toStdString();
    EXPECT_TRUE(linhas[1].contains("256 MB")) << linhas[1].toStdString();
    EXPECT_TRUE(linhas[1].contains(Caminho("figuras.kvf"))) << linhas[1].toStdString();
    // Nothing of the undecoded pictures is lost by a save.
    const QByteArray salvo = EscreveSuperficie(FormForma);
    EXPECT_TRUE(salvo.contains("TPngImage" + grande));
    EXPECT_TRUE(salvo.contains("TPngImage" + enorme));
    // A second open has the whole budget again.
    ASSERT_TRUE(Arquivos().AbreArquivo(Caminho("figuras.kvf")));
    EXPECT_EQ(Mensagens().size(), 4);
}

// References that name no component, or one of the wrong class, are listed in
// the messages window with component, property and name when the form opens.
TEST_F(FormasGrandes, ReferenciasPerdidasNaJanelaDeMensagens)
{
    Grava(Caminho("refs.kvf"), FormaGerada([](ValueWriter& w) {
        Componente(w, "TEdit", "EBom");
        Componente(w, "TLabel", "LNome", [](ValueWriter& v) {
            v.WriteShortStr("FocusControl");
            v.WriteValue(StreamValue::Ident("EQueFalta"));
        });
        Componente(w, "TLabel", "LBom", [](ValueWriter& v) {
            v.WriteShortStr("FocusControl");
            v.WriteValue(StreamValue::Ident("EBom"));
        });
        Componente(w, "TEdit", "ECampo", [](ValueWriter& v) {
            v.WriteShortStr("PopupMenu");
            v.WriteValue(StreamValue::Ident("LNome"));
        });
    }));
    ASSERT_TRUE(Arquivos().AbreArquivo(Caminho("refs.kvf"))) << erros.join(" / ").toStdString();
    const QStringList linhas = Mensagens();
    ASSERT_EQ(linhas.size(), 2) << linhas.join('\n').toStdString();
    EXPECT_TRUE(linhas[0].contains("LNome.FocusControl: \"EQueFalta\"")) << linhas[0].toStdString();
    EXPECT_TRUE(linhas[1].contains("ECampo.PopupMenu: \"LNome\"")) << linhas[1].toStdString();
    EXPECT_TRUE(FormMensagens->isVisible());
    EXPECT_EQ(As<TLabel>(FormForma->FindComponent("LBom"))->FocusControl(), FormForma->FindComponent("EBom"));
}

// Saving over a form file that is a symbolic link: the file it points to is
// replaced, the link stays, and the backup holds the previous bytes.
TEST_F(FormasGrandes, SalvarPorLinkSimbolicoGuardaABackupCerta)
{
    ASSERT_TRUE(QDir(pasta.path()).mkdir("real"));
    const QString alvo = Caminho("real/alvo.kvf"), link = Caminho("atalho.kvf");
    Grava(alvo, "versao anterior");
    ASSERT_TRUE(QFile::link(alvo, link));
    FormProjeto->AtualizaTitulo(link);
    FormForma->Alterada = true;
    ASSERT_TRUE(Arquivos().SalvaForma(false));
    const QByteArray nova = Conteudo(alvo);
    EXPECT_EQ(uchar(nova[0]), 0xFF);
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(QFileInfo(link).symLinkTarget(), alvo);
    EXPECT_FALSE(QFileInfo(Caminho("atalho.BAK")).isSymLink());
    EXPECT_EQ(Conteudo(Caminho("atalho.BAK")), "versao anterior");
    // The next save keeps the version it replaces.
    auto* rotulo = new TLabel(FormForma);
    rotulo->SetName(QStringLiteral("Novo"));
    rotulo->SetParent(FormForma);
    ASSERT_TRUE(Arquivos().SalvaForma(false));
    EXPECT_EQ(Conteudo(Caminho("atalho.BAK")), nova);
    EXPECT_NE(Conteudo(alvo), nova);
}

TEST_F(FormasGrandes, ArquivoVazioDizQueEstaVazio)
{
    const QByteArray cabecalho = streaming::WrapFormResource(QStringLiteral("X"), QByteArray());
    struct Caso { const char* nome; QByteArray dados; const char* motivo; };
    const Caso casos[] = {
        {"vazio.kvf", QByteArray(), "O arquivo está vazio"},
        {"sem dados.kvf", cabecalho, "O arquivo de forma está vazio"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        Grava(Caminho(c.nome), c.dados);
        erros.clear();
        EXPECT_FALSE(Arquivos().AbreArquivo(Caminho(c.nome)));
        ASSERT_EQ(erros.size(), 1);
        EXPECT_TRUE(erros[0].contains(QString::fromUtf8(c.motivo))) << erros[0].toStdString();
    }
}
