#pragma once
// A project window offscreen with its dialogs answered in place, and a
// surface filled with one component of every registered class, fonts, string
// lists, a picture, nested panels, a page control with pages and icon buttons.
#include "platform/controls/Buttons.h"
#include "platform/controls/ComCtrls.h"
#include "platform/controls/Dialogs.h"
#include "platform/controls/ExtCtrls.h"
#include "platform/controls/StdCtrls.h"
#include "platform/rtti/Graphics.h"
#include "platform/rtti/Strings.h"
#include "velmora/app/AreaDeTrabalho.h"
#include "velmora/app/Ferramentas.h"
#include "velmora/app/LinhaComando.h"
#include "velmora/app/startup/Startup.h"
#include "velmora/dialogs/UErro.h"
#include "velmora/dialogs/UPergunta.h"
#include "velmora/project/FormFiles.h"
#include "velmora/project/FormForma.h"
#include "velmora/project/FormProjeto.h"

#include "support/QtGTest.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

inline QByteArray Conteudo(const QString& caminho)
{
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
inline void Grava(const QString& caminho, const QByteArray& dados)
{
    QFile f(caminho);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(dados);
}

// Fills `forma` (the surface) with the components of the test form. A menu
// item lives only inside a menu, so it gets none of its own. `semDatas` leaves
// out the classes whose dates stream as vaDate, which the reference reader
// does not know.
inline void EnchForma(TFormForma* forma, bool semDatas = false)
{
    int n = 0;
    for (const ClassInfo* cls : rtti::RegisteredClasses()) {
        // Menu items live in their menu and fields in their dataset: neither is
        // written on its own (the data tests stream fields with their datasets).
        if (!cls->IsComponentClass() || !cls->CanCreate() || cls->InheritsFrom(QStringLiteral("TCustomForm")) ||
            cls->Name() == QLatin1String("TMenuItem") || cls->InheritsFrom(QStringLiteral("TField")))
            continue;
        if (semDatas && (cls->Name() == QLatin1String("TDateTimePicker") || cls->Name() == QLatin1String("TMonthCalendar")))
            continue;
        auto* c = static_cast<TComponent*>(cls->Create(forma));
        c->SetName(QStringLiteral("C%1%2").arg(cls->Name().mid(1)).arg(++n));
        if (auto* ctl = As<TControl>(c)) {
            ctl->SetParentComponent(forma);
            ctl->SetBounds(8 + (n % 20) * 30, 200 + (n / 20) * 30, 25, 25);
        }
    }
    auto* externo = new TPanel(forma);
    externo->SetName(QStringLiteral("PExterno"));
    externo->SetParent(forma);
    externo->SetBounds(10, 10, 300, 150);
    auto* interno = new TPanel(forma);
    interno->SetName(QStringLiteral("PInterno"));
    interno->SetParent(externo);
    interno->SetBounds(5, 5, 200, 100);
    auto* rotulo = new TLabel(forma);
    rotulo->SetName(QStringLiteral("LNome"));
    rotulo->SetParent(interno);
    rotulo->SetCaption(QStringLiteral("Ação \"já\" — ok"));
    rotulo->SetParentFont(false);
    rotulo->Font()->SetName(QStringLiteral("Arial"));
    rotulo->Font()->SetSize(14);
    rotulo->Font()->SetStyle(TFontStyles{fsBold, fsItalic});
    rotulo->Font()->SetColor(clRed);
    auto* memo = new TMemo(forma);
    memo->SetName(QStringLiteral("MTexto"));
    memo->SetParent(interno);
    memo->Lines()->SetText(QStringLiteral("primeira\nsegunda linha\n\núltima"));
    auto* lista = new TListBox(forma);
    lista->SetName(QStringLiteral("LItens"));
    lista->SetParent(externo);
    lista->Items()->Add(QStringLiteral("um"));
    lista->Items()->Add(QStringLiteral("dois"));
    auto* imagem = new TImage(forma);
    imagem->SetName(QStringLiteral("IFoto"));
    imagem->SetParent(forma);
    QImage img(9, 7, QImage::Format_RGB32);
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 9; ++x) img.setPixel(x, y, qRgb(x * 28, y * 36, 99));
    imagem->Picture()->SetImage(img);
    auto* paginas = new TPageControl(forma);
    paginas->SetName(QStringLiteral("TelaPaginas"));
    paginas->SetParent(forma);
    paginas->SetBounds(320, 10, 300, 150);
    for (int i = 1; i <= 2; ++i) {
        auto* folha = new TTabSheet(forma);
        folha->SetName(QStringLiteral("Folha%1").arg(i));
        folha->SetPageControl(paginas);
        folha->SetCaption(QStringLiteral("Página %1").arg(i));
        auto* botao = new TButton(forma);
        botao->SetName(QStringLiteral("BFolha%1").arg(i));
        botao->SetParent(folha);
        botao->SetCaption(QStringLiteral("Botão %1").arg(i));
    }
    // Icon buttons of two non-visual components.
    int topo = 4;
    for (const char* dica : {"Timer1", "DataSource1"}) {
        auto* icone = new TSpeedButton(forma);
        icone->SetName(QStringLiteral("IIconeInvisibel%1").arg(topo));
        icone->SetTag(65000);
        icone->SetParent(forma);
        icone->SetBounds(600, topo, 28, 28);
        icone->SetHint(QString::fromLatin1(dica));
        icone->SetShowHint(true);
        topo += 32;
    }
}

class ArquivosTeste : public ::testing::Test {
protected:
    QTemporaryDir pasta;
    QList<uint16_t> respostas;            // answers to the save question
    QStringList simples, erros;           // texts of the plain and error boxes
    QStringList dialogos;                 // file name each save/open dialog proposed
    QList<QString> escolhas;              // the user's choice per dialog; empty = cancel
    std::function<bool(TCommonDialog&)> execAnterior;
    RotinaPergunta perguntaAnterior;
    RotinaPergunta perguntaCancelaAnterior;
    RotinaMensagem erroAnterior;
    int atualizacoes = 0;

    struct Editor : PropriedadesMinimo {
        int* contador = nullptr;
        void AtualizaListaComponentes() override { ++*contador; }
    } editorContando;

    void SetUp() override
    {
        ASSERT_TRUE(pasta.isValid());
        if (!Application) IniciaAplicacao();
        RegistraClasses();
        editorContando.contador = &atualizacoes;
        Ferramentas().Instala(&editorContando);
        perguntaAnterior = MensagemPerguntaRotina;
        MensagemPerguntaRotina = [this](const QString&, const QString&, bool) -> uint16_t {
            return respostas.isEmpty() ? 7 : respostas.takeFirst();
        };
        perguntaCancelaAnterior = MensagemPerguntaCancelaRotina;
        MensagemPerguntaCancelaRotina = MensagemPerguntaRotina;
        erroAnterior = MensagemErroRotina;
        MensagemErroRotina = [this](const QString&, const QString& m, bool) { erros << m; };
        MensagemSimplesRotina = [this](const QString& t) { simples << t; };
        execAnterior = TCommonDialog::ExecuteRoutine;
        TCommonDialog::ExecuteRoutine = [this](TCommonDialog& d) {
            auto& arquivo = static_cast<TOpenDialog&>(d);
            dialogos << arquivo.FileName();
            const QString escolha = escolhas.isEmpty() ? QString() : escolhas.takeFirst();
            if (escolha.isEmpty()) return false;
            arquivo.SetFileName(escolha);
            return true;
        };
        FormProjeto = new TFormProjeto();
        FormProjeto->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(FormProjeto));
        ASSERT_NE(FormForma, nullptr);
        atualizacoes = 0;  // counted from here: the start-up's new form refreshed the list too
    }
    void TearDown() override
    {
        delete FormProjeto;
        FormProjeto = nullptr;
        Ferramentas().Retira(&editorContando);
        MensagemPerguntaRotina = perguntaAnterior;
        MensagemPerguntaCancelaRotina = perguntaCancelaAnterior;
        MensagemErroRotina = erroAnterior;
        TCommonDialog::ExecuteRoutine = execAnterior;
    }

    TArquivosForma& Arquivos() { return ArquivosForma(*FormProjeto); }
    QString Caminho(const QString& nome) const { return pasta.filePath(nome); }
    QStringList NaPasta() const { return QDir(pasta.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name); }
    // Saves the current surface under `caminho` (as "Salvar Forma Como").
    void SalvaComo(const QString& caminho)
    {
        escolhas = {caminho};
        ASSERT_TRUE(Arquivos().SalvaForma(true));
    }
};
