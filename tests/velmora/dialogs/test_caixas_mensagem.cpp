// The message boxes shown for real, answered through the modal routine the
// way a person would: clicks, keys, the close icon.
#include "velmora/app/Modal.h"
#include "velmora/dialogs/UErro.h"
#include "velmora/dialogs/UInformacao.h"
#include "velmora/dialogs/UPergunta.h"

#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTextEdit>
#include <gtest/gtest.h>

namespace {
// Shows the box, lets `acao` act on it as a person would and returns the
// modal result; remembers what the box looked like while shown.
struct Respondedor {
    // Must be set before the box is shown: the routine calls it without a check, and calling an
    // empty std::function throws.
    std::function<void(QDialog&)> acao;
    // These are copied out while the box is on screen, so a test can still compare them after the
    // message function has returned.
    QString titulo, classe, texto;
    bool barraVisivel = false;
    int larguraCliente = 0, alturaCliente = 0;
    std::function<int(QDialog&)> anterior;

    // Puts a lambda that holds `this` into the global routine, so the object has to stay where it
    // was built while it is installed; a copy or a move would leave the routine pointing at the
    // first object.
    Respondedor()
    {
        anterior = ExecutaModalRotina;
        ExecutaModalRotina = [this](QDialog& d) {
            // show() returns at once, unlike exec(), so the click or key in `acao` runs inline and
            // no nested event loop waits for a person.
            d.show();
            // The sizes and the scroll bar are read only after the window is exposed, since Qt may
            // put off the layout until the window is shown.
            QTest::qWaitForWindowExposed(&d);
            titulo = d.windowTitle();
            classe = d.metaObject()->className();
            // The memo is found by object name and used directly, so a box answered here must
            // contain a QTextEdit named Memo1.
            auto* memo = d.findChild<QTextEdit*>(QStringLiteral("Memo1"));
            texto = memo->toPlainText();
            barraVisivel = memo->verticalScrollBar()->isVisible();
            larguraCliente = d.width();
            alturaCliente = d.height();
            // Has to come after the readings above: it normally closes the box, and the scroll bar
            // of a hidden window reports itself as not visible.
            acao(d);
            return d.result();
        };
    }
    // Puts back the routine found at construction, so nested or successive responders must end in
    // the reverse order of their creation.
    ~Respondedor() { ExecutaModalRotina = anterior; }
};

QPushButton* Botao(QDialog& d, const char* nome) { return d.findChild<QPushButton*>(QString::fromLatin1(nome)); }
} // namespace

TEST(CaixaPergunta, RespostasDoUsuario)
{
    struct Caso {
        const char* nome;
        std::function<void(QDialog&)> acao;
        // 6 is the answer of BSim and 7 that of BNao. Without a cancel button, Esc and the close
        // icon count as a no, and Enter counts as a yes.
        int esperado;
    };
    const Caso casos[] = {
        {"clique em Sim", [](QDialog& d) { QTest::mouseClick(Botao(d, "BSim"), Qt::LeftButton); }, 6},
        {"clique em Nao", [](QDialog& d) { QTest::mouseClick(Botao(d, "BNao"), Qt::LeftButton); }, 7},
        {"Esc", [](QDialog& d) { QTest::keyClick(&d, Qt::Key_Escape); }, 7},
        {"Enter", [](QDialog& d) { QTest::keyClick(d.focusWidget() ? d.focusWidget() : &d, Qt::Key_Return); }, 6},
        {"icone de fechar", [](QDialog& d) { d.close(); }, 7},
    };
    for (const Caso& c : casos) {
        // A new responder for each case: its destructor restores the routine before the next one
        // saves it, and no text from an earlier box is left over.
        Respondedor r;
        r.acao = c.acao;
        EXPECT_EQ(MsgPergunta(QStringLiteral("?"), QStringLiteral("Salvar?"), false), c.esperado) << c.nome;
        EXPECT_EQ(r.classe, QStringLiteral("TBoxPergunta"));
    }
}

// The save question with a way back: Esc and the close icon take it back too.
TEST(CaixaPergunta, ComCancelarAsRespostasSaoSimNaoOuCancela)
{
    struct Caso {
        const char* nome;
        std::function<void(QDialog&)> acao;
        // 2 is the answer of BCancela, and here Esc and the close icon give it too instead of the
        // 7 of the box with two buttons.
        int esperado;
    };
    const Caso casos[] = {
        {"clique em Sim", [](QDialog& d) { QTest::mouseClick(Botao(d, "BSim"), Qt::LeftButton); }, 6},
        {"clique em Nao", [](QDialog& d) { QTest::mouseClick(Botao(d, "BNao"), Qt::LeftButton); }, 7},
        {"clique em Cancelar", [](QDialog& d) { QTest::mouseClick(Botao(d, "BCancela"), Qt::LeftButton); }, 2},
        {"Esc", [](QDialog& d) { QTest::keyClick(&d, Qt::Key_Escape); }, 2},
        {"Enter", [](QDialog& d) { QTest::keyClick(d.focusWidget() ? d.focusWidget() : &d, Qt::Key_Return); }, 6},
        {"icone de fechar", [](QDialog& d) { d.close(); }, 2},
    };
    for (const Caso& c : casos) {
        Respondedor r;
        QStringList textos;
        // Wraps the case's action to read the button captions first, while the box still exists. A
        // missing button adds nothing, so the list comparison below fails on it.
        r.acao = [&](QDialog& d) {
            for (const char* b : {"BSim", "BNao", "BCancela"})
                if (QPushButton* p = Botao(d, b)) textos << p->text();
            c.acao(d);
        };
        EXPECT_EQ(MsgPerguntaCancela(QStringLiteral("?"), QStringLiteral("Salvar?"), false), c.esperado) << c.nome;
        EXPECT_EQ(textos, QStringList({"&Sim", "&Não", "&Cancelar"})) << c.nome;
    }
}

TEST(CaixasMensagem, BarraDeRolagemASeisLinhasExibidas)
{
    // Joins n numbered lines with no break at the end: linhas(2) is "linha 1\r\nlinha 2".
    const auto linhas = [](int n) {
        QStringList l;
        for (int i = 1; i <= n; ++i) l << QStringLiteral("linha %1").arg(i);
        return l.join(QStringLiteral("\r\n"));
    };
    // A line far wider than the memo wraps into several lines as shown.
    const QString longa = QStringList(QList<QString>(40, QStringLiteral("palavra"))).join(QLatin1Char(' '));
    // The bar appears from six displayed lines on, counted after wrapping. A break after the fifth
    // line does not count as a sixth, while three short lines and the long one pass the limit.
    const struct { QString mensagem; bool barra; const char* caso; } casos[] = {
        {linhas(1), false, "uma linha"},
        {linhas(5), false, "cinco linhas"},
        {linhas(6), true, "seis linhas"},
        {linhas(9), true, "nove linhas"},
        {linhas(5) + QStringLiteral("\r\n"), false, "cinco linhas e uma quebra no fim"},
        {longa, true, "uma linha longa que quebra"},
        {linhas(3) + QStringLiteral("\r\n") + longa, true, "tres linhas e uma longa"},
    };
    for (const auto& c : casos) {
        Respondedor r;
        r.acao = [](QDialog& d) { QTest::mouseClick(Botao(d, "BOk"), Qt::LeftButton); };
        MsgErro(QStringLiteral("ERRO"), c.mensagem, false);
        EXPECT_EQ(r.barraVisivel, c.barra) << c.caso;
        // Works on a copy because QString::replace changes the string in place and `c` is const.
        // The memo gives back its line breaks as a single \n.
        QString esperado = c.mensagem;
        EXPECT_EQ(r.texto, esperado.replace(QStringLiteral("\r\n"), QStringLiteral("\n"))) << c.caso;
    }
}

TEST(CaixasMensagem, TituloCortadoTamanhoEBeep)
{
    int beeps = 0;
    auto somAnterior = SomMensagemRotina;
    // The counter is captured by reference, so the former routine has to be put back before this
    // test returns.
    SomMensagemRotina = [&] { ++beeps; };
    const QString longo(300, QLatin1Char('x'));
    {
        Respondedor r;
        r.acao = [](QDialog& d) { QTest::keyClick(&d, Qt::Key_Return); };
        MensagemInformacaoRotina(longo, QStringLiteral("aviso"), false);
        // Of the 300 characters given, the first 255 remain in the title.
        EXPECT_EQ(r.titulo, longo.left(255));
        EXPECT_EQ(r.classe, QStringLiteral("TBoxInformacao"));
        EXPECT_EQ(r.larguraCliente, 540);
        EXPECT_EQ(r.alturaCliente, 145);
    }
    // The last argument of the message routines asks for the sound: false above leaves the count
    // at 0, true below raises it to 1.
    EXPECT_EQ(beeps, 0);
    {
        Respondedor r;
        r.acao = [](QDialog& d) { QTest::mouseClick(Botao(d, "BOk"), Qt::LeftButton); };
        MensagemErroRotina(QStringLiteral("ERRO"), QStringLiteral("falhou"), true);
        EXPECT_EQ(r.classe, QStringLiteral("TBoxErro"));
        EXPECT_EQ(r.larguraCliente, 541);
    }
    EXPECT_EQ(beeps, 1);
    SomMensagemRotina = somAnterior;
}

TEST(CaixasMensagem, FundoEmDegradeDoPretoACorDaCaixa)
{
    TBoxErro box;
    box.DefineTexto(QStringLiteral("ERRO"), QStringLiteral("x"));
    // grab() renders the widget without showing it, so neither the modal routine nor a responder
    // is needed here.
    const QImage img = box.grab().toImage();
    // Left edge is pure background: black at the top, the box's red at the bottom.
    EXPECT_EQ(img.pixelColor(2, 0), QColor(Qt::black));
    // Row 144 is the last of 145 and is step 144, so it stops just short of full red; only step
    // 145 of 145, checked next, reaches it.
    EXPECT_EQ(img.pixelColor(2, 144), CorGradiente(Qt::black, QColor(255, 0, 0), 144, 145));
    EXPECT_EQ(CorGradiente(Qt::black, QColor(255, 0, 0), 145, 145), QColor(255, 0, 0));
    // One step of three from 200 to 0 is a drop of 66.67; cut to 66 it leaves 134, where rounding
    // to nearest would give 133. Equal channels stay at 10.
    EXPECT_EQ(CorGradiente(QColor(200, 10, 10), QColor(0, 10, 10), 1, 3), QColor(134, 10, 10));
    // The message area keeps its dark red.
    EXPECT_EQ(img.pixelColor(90, 95), QColor(187, 0, 0));
}
