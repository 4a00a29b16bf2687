// The input boxes shown for real and answered by keys and clicks, the way a
// person would: what they accept, refuse, say and hand back.
#include "support/RealInput.h"
#include "velmora/app/Modal.h"
#include "velmora/dialogs/UAceitaData.h"
#include "velmora/dialogs/UAceitaNumero.h"
#include "velmora/dialogs/UAceitaTexto.h"
#include "velmora/dialogs/UInformacao.h"

#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

// One information message as the box asked for it, stored for the checks instead of being shown.
struct Mensagem {
    QString titulo, texto;
    bool beep;
};

// Answers the next box with `acao`, as a person at the screen would; keeps
// the information messages the box shows meanwhile.
struct Respondedor {
    // Runs while the box is on screen and has to close it, by accepting or cancelling.
    std::function<void(TBoxAceita&)> acao;
    std::vector<Mensagem> mensagens;
    QString classe, titulo, textoInicial;
    QSize cliente;
    // The routines in force before this object, put back by the destructor.
    std::function<int(QDialog&)> modalAnterior;
    RotinaMensagem informacaoAnterior;

    // Both hooks capture this object, so it must stay in place for as long as they are installed
    // and must not be copied. Create it before calling the routine that opens the box.
    explicit Respondedor(std::function<void(TBoxAceita&)> a) : acao(std::move(a))
    {
        modalAnterior = ExecutaModalRotina;
        informacaoAnterior = MensagemInformacaoRotina;
        MensagemInformacaoRotina = [this](const QString& t, const QString& m, bool b) { mensagens.push_back({t, m, b}); };
        // Stands in for the modal loop: it shows the box, notes its first state, lets the action
        // answer it and returns the dialog's result to the calling routine. A dialog of another
        // type makes the cast throw.
        ExecutaModalRotina = [this](QDialog& d) {
            auto& box = dynamic_cast<TBoxAceita&>(d);
            box.show();
            // Real keys and clicks need a window that is exposed and active, so both are awaited
            // before the action starts.
            EXPECT_TRUE(QTest::qWaitForWindowExposed(&box));
            EXPECT_TRUE(realinput::Activate(&box));
            classe = box.metaObject()->className();
            titulo = box.windowTitle();
            cliente = box.size();
            // Read before the action, so that this is the text the box opened with and not what
            // the test types.
            textoInicial = box.Entrada->text();
            acao(box);
            if (box.isVisible()) {  // the case left it open: end it the sure way
                ADD_FAILURE() << "box still open";
                box.BCancelaClick();
            }
            return box.result();
        };
    }
    // Runs on an early return from a failed ASSERT too, so a failing case does not leave its hooks
    // to the next test.
    ~Respondedor()
    {
        ExecutaModalRotina = modalAnterior;
        MensagemInformacaoRotina = informacaoAnterior;
    }
};

void Clica(QPushButton* b) { realinput::Click(b, b->rect().center()); }
void Digita(TBoxAceita& box, const QString& texto) { realinput::TypeTo(&box, texto); }

} // namespace

TEST(CaixaNumero, EntradasAceitasERecusadas)
{
    // A dollar sign starts a hexadecimal number in either letter case, a sign may stand before it,
    // and leading blanks are skipped. $80000000 is 2147483648, one more than a 32-bit signed
    // number holds, so it is refused like its decimal form.
    const struct {
        QString digitado;
        bool aceito;
        int32_t valor;
    } casos[] = {
        {"12", true, 12},           {"12A", false, 0},  {"2147483648", false, 0}, {"-5", true, -5},
        {"$1F", true, 31},          {"$1f", true, 31},  {"   7", true, 7},        {"2147483647", true, 2147483647},
        {"", false, 0},             {"-", false, 0},    {"$", false, 0},          {"1 2", false, 0},
        {"$80000000", false, 0},    {"+8", true, 8},    {"-$10", true, -16},      {"1.5", false, 0},
    };
    for (const auto& c : casos) {
        const std::string caso = c.digitado.toStdString();
        bool abertaAposOk = false, focoNaEntrada = false;
        QString selecionado;
        Respondedor r([&](TBoxAceita& box) {
            Digita(box, c.digitado);
            realinput::KeyTo(&box, Qt::Key_Return);
            abertaAposOk = box.isVisible();
            // An accepted number has closed the box. What follows looks at a refusal and must then
            // cancel, or the box would stay open.
            if (!abertaAposOk) return;
            focoNaEntrada = box.focusWidget() == box.Entrada;
            selecionado = box.Entrada->selectedText();
            Clica(box.BCancela);
        });
        // A value that no case expects, so that both the number read and the 0 after a cancel are
        // seen to be written.
        int32_t numero = 99;
        const uint16_t resultado = AceitaNumero(numero);
        EXPECT_EQ(r.classe, QStringLiteral("TBoxAceitaNumero")) << caso;
        if (c.aceito) {
            EXPECT_EQ(resultado, 1) << caso;
            EXPECT_EQ(numero, c.valor) << caso;
            EXPECT_TRUE(r.mensagens.empty()) << caso;
        } else {
            EXPECT_TRUE(abertaAposOk) << caso;
            ASSERT_EQ(r.mensagens.size(), 1u) << caso;
            EXPECT_EQ(r.mensagens[0].titulo, QStringLiteral("ERRO"));
            EXPECT_EQ(r.mensagens[0].texto, QStringLiteral("Número inválido!"));
            EXPECT_TRUE(r.mensagens[0].beep);
            // After a refusal the focus is back in the edit with the whole text selected, ready to
            // be typed over.
            EXPECT_TRUE(focoNaEntrada) << caso;
            EXPECT_EQ(selecionado, c.digitado.toUpper()) << caso;
            EXPECT_EQ(resultado, 2) << caso;
            EXPECT_EQ(numero, 0) << caso;
        }
    }
}

TEST(CaixaNumero, CancelaZeraOValorEOIconeDeFecharEsperaPelaPermissao)
{
    bool abertaAposFechar = false;
    Respondedor r([&](TBoxAceita& box) {
        Digita(box, QStringLiteral("1234567890123"));  // at most 10 characters take
        EXPECT_EQ(box.Entrada->text(), QStringLiteral("1234567890"));
        box.close();  // the close icon
        // The close icon alone does not end this box. Esc does, and it counts as a cancel: result
        // 2 and the number set to 0.
        abertaAposFechar = box.isVisible();
        realinput::KeyTo(&box, Qt::Key_Escape);
    });
    int32_t numero = 5;
    EXPECT_EQ(AceitaNumero(numero), 2);
    EXPECT_EQ(numero, 0);
    EXPECT_TRUE(abertaAposFechar);
    EXPECT_EQ(r.titulo, QStringLiteral("Número"));
    EXPECT_EQ(r.cliente, QSize(168, 102));
    EXPECT_EQ(r.textoInicial, QString());
}

TEST(LeituraDeInteiro, ComoAConversaoDaPlataforma)
{
    // Calls the reader directly, which allows texts longer than the 10 characters the number box
    // takes, such as -2147483648 with 11. Leading blanks pass, even a tab, but a trailing one is
    // refused, and 0012 is decimal 12.
    const struct {
        const char* texto;
        std::optional<int32_t> valor;
    } casos[] = {{"-2147483648", INT32_MIN}, {"-2147483649", std::nullopt}, {"\t+0", 0}, {"3 ", std::nullopt},
                 {"$7FFFFFFF", INT32_MAX},   {"$FFFFFFFFF", std::nullopt},  {"0012", 12}, {"--1", std::nullopt},
                 {"99999999999999999999", std::nullopt}};
    for (const auto& c : casos) EXPECT_EQ(LeInteiro32(QString::fromLatin1(c.texto)), c.valor) << c.texto;
}

TEST(CaixasDeTexto, VazioRecusadoBrancosAceitosMaiusculasETamanhos)
{
    using Rotina = uint16_t (*)(QString&, int);
    // Two different limits shorten the text. The edit stops the typing, at 50 letters for a name
    // and 16 for a code, while the length passed to the routine cuts the result, so abcdef with 3
    // gives abc. Blanks alone are not taken as empty.
    const struct {
        const char* caso;
        Rotina rotina;
        const char* classe;
        const char* titulo;
        QSize cliente;
        const char* mensagemVazio;  // nullptr: empty accepted
        QString digitado, esperado;
        int tamanhoMaximo;
    } casos[] = {
        {"nome com pontos", AceitaNomeDescricao, "TBoxAceitaNomeDescricao", "Nome/Descrição", {663, 134},
         "Informe o nome/descrição!", "abc..", "ABC..", 255},
        {"nome de 60 letras", AceitaNomeDescricao, "TBoxAceitaNomeDescricao", "Nome/Descrição", {663, 134},
         "Informe o nome/descrição!", QString(60, 'n'), QString(50, 'N'), 255},
        {"documento sem mudar a caixa", AceitaDocumento, "TBoxAceitaDocumento", "Documento", {182, 102},
         "Informe o Documento!", "Rg 12.345-x", "Rg 12.345-x", 255},
        {"documento cortado ao tamanho da variavel", AceitaDocumento, "TBoxAceitaDocumento", "Documento", {182, 102},
         "Informe o Documento!", "abcdef", "abc", 3},
        {"codigo de 20 letras", AceitaCodigo, "TBoxAceitaCodigo", "Código", {168, 102}, "Informe o código!",
         "cod-12345678901234567", "COD-123456789012", 255},
        {"codigo so de brancos", AceitaCodigo, "TBoxAceitaCodigo", "Código", {168, 102}, "Informe o código!", "   ",
         "   ", 255},
        {"lote", AceitaNumeroLote, "TBoxAceitaNumeroLote", "Número do Lote", {236, 103}, nullptr, "l-7a", "L-7A", 255},
    };
    for (const auto& c : casos) {
        bool abertaVazia = false;
        Respondedor r([&](TBoxAceita& box) {
            // Boxes that refuse empty text get an OK with nothing typed first. That must leave
            // them open with one message, and the same box then takes the real text.
            if (c.mensagemVazio) {
                Clica(box.BOk);
                abertaVazia = box.isVisible();
            }
            Digita(box, c.digitado);
            Clica(box.BOk);
        });
        // The old value must be replaced, and it is not offered as a starting text: the first OK
        // finds the edit empty.
        QString valor = QStringLiteral("antigo");
        EXPECT_EQ(c.rotina(valor, c.tamanhoMaximo), 1) << c.caso;
        EXPECT_EQ(valor, c.esperado) << c.caso;
        EXPECT_EQ(r.classe, QLatin1String(c.classe)) << c.caso;
        // The titles carry accents, so they are read as UTF-8. The class names are plain ASCII and
        // need no conversion.
        EXPECT_EQ(r.titulo, QString::fromUtf8(c.titulo)) << c.caso;
        EXPECT_EQ(r.cliente, c.cliente) << c.caso;
        if (c.mensagemVazio) {
            EXPECT_TRUE(abertaVazia) << c.caso;
            ASSERT_EQ(r.mensagens.size(), 1u) << c.caso;
            EXPECT_EQ(r.mensagens[0].texto, QString::fromUtf8(c.mensagemVazio)) << c.caso;
            EXPECT_EQ(r.mensagens[0].titulo, QStringLiteral("ERRO"));
            EXPECT_TRUE(r.mensagens[0].beep);
        } else {
            EXPECT_TRUE(r.mensagens.empty()) << c.caso;
        }
    }
}

TEST(CaixasDeTexto, CancelaDeixaVazio)
{
    Respondedor r([](TBoxAceita& box) {
        Digita(box, QStringLiteral("x"));
        Clica(box.BCancela);
    });
    QString valor = QStringLiteral("antigo");
    EXPECT_EQ(AceitaNomeDescricao(valor), 2);
    // Cancel discards the typed text and clears the caller's old value as well.
    EXPECT_EQ(valor, QString());
}

TEST(CaixaLote, AceitaTextoVazioEFechaPeloIcone)
{
    {
        Respondedor r([](TBoxAceita& box) { Clica(box.BOk); });
        QString valor = QStringLiteral("antigo");
        EXPECT_EQ(AceitaNumeroLote(valor), 1);
        // Accepting an empty lot number is a real answer: the result is 1 and the old value is
        // cleared.
        EXPECT_EQ(valor, QString());
        EXPECT_TRUE(r.mensagens.empty());
    }
    {
        Respondedor r([](TBoxAceita& box) {
            Digita(box, QStringLiteral("123"));
            // Here the close icon works at once, unlike in the number box, and it counts as a
            // cancel: the typed 123 is not handed back.
            box.close();
        });
        QString valor;
        EXPECT_EQ(AceitaNumeroLote(valor), 2);
        EXPECT_EQ(valor, QString());
    }
}

TEST(CaixaData, RegraDe1910ConfirmaECancela)
{
    // Holds the default locale of this moment, restored at the end of the test. The Brazilian one
    // makes the dates read day/month/year.
    const QLocale anterior;
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    // Dates are day counts with the time of day as the fraction, so 44190.75 is 18:00 on
    // 25/12/2020.
    const double dia_1_1_1910 = 3654, dia_2_1_1910 = 3655, natal2020 = 44190;
    {
        // What the edit starts with, by the value handed in.
        const struct { double valor; const char* texto; } casos[] = {
            {0, ""}, {dia_1_1_1910, ""}, {-700, ""}, {dia_2_1_1910, "02/01/1910"}, {natal2020 + 0.75, "25/12/2020"}};
        for (const auto& c : casos) {
            Respondedor r([](TBoxAceita& box) { Clica(box.BCancela); });
            TDateTime data = c.valor;
            EXPECT_EQ(AceitaData(data), 2);
            EXPECT_EQ(r.textoInicial, QLatin1String(c.texto)) << c.valor;
            // Unlike the number and text boxes, this one hands the value back untouched on a
            // cancel, time of day included.
            EXPECT_EQ(data, c.valor) << "Cancel leaves the date";
            EXPECT_EQ(r.classe, QStringLiteral("TBoxAceitaData"));
            EXPECT_EQ(r.cliente, QSize(167, 102));
        }
    }
    {
        // A text that is no date is refused; a date comes back with time 0.
        QString selecionado;
        Respondedor r([&](TBoxAceita& box) {
            selecionado = box.Entrada->selectedText();
            // The starting text is selected when the box opens, so the typing replaces it.
            // February has no 31st day, so OK must refuse it.
            Digita(box, QStringLiteral("31/02/2020"));
            Clica(box.BOk);
            EXPECT_TRUE(box.isVisible());
            // Selects the refused text so that the next date replaces it and is not added to it.
            realinput::KeyTo(&box, Qt::Key_A, Qt::ControlModifier);
            Digita(box, QStringLiteral("25/12/2020"));
            realinput::KeyTo(&box, Qt::Key_Return);
        });
        TDateTime data = dia_2_1_1910 + 0.5;
        EXPECT_EQ(AceitaData(data), 1);
        // The value went in with half a day as its time and comes back as a whole number.
        EXPECT_EQ(data, natal2020);
        EXPECT_EQ(selecionado, QStringLiteral("02/01/1910"));
        ASSERT_EQ(r.mensagens.size(), 1u);
        EXPECT_EQ(r.mensagens[0].texto, QStringLiteral("Data Inválida!"));
    }
    QLocale::setDefault(anterior);
}

TEST(CaixasDeEntrada, Disposicao)
{
    // Places of the edit and the buttons, as each box lays them out.
    const struct {
        // The routines take different parameter types, so each case wraps its own call.
        std::function<void()> mostra;
        QRect entrada, cancela, ok;
    } casos[] = {
        {[] { int32_t n; AceitaNumero(n); }, {28, 32, 113, 21}, {8, 72, 75, 25}, {88, 72, 75, 25}},
        {[] { QString s; AceitaNomeDescricao(s); }, {24, 32, 625, 21}, {501, 104, 75, 25}, {584, 104, 75, 25}},
        {[] { QString s; AceitaDocumento(s); }, {20, 32, 149, 21}, {24, 72, 75, 25}, {104, 72, 75, 25}},
        {[] { TDateTime d = 0; AceitaData(d); }, {24, 32, 113, 21}, {8, 72, 75, 25}, {88, 72, 75, 25}},
        {[] { QString s; AceitaCodigo(s); }, {28, 32, 113, 21}, {8, 72, 75, 25}, {88, 72, 75, 25}},
        {[] { QString s; AceitaNumeroLote(s); }, {32, 32, 161, 21}, {64, 72, 75, 25}, {152, 72, 75, 25}},
    };
    for (const auto& c : casos) {
        QRect entrada, cancela, ok;
        QString dicaOk, dicaCancela;
        Respondedor r([&](TBoxAceita& box) {
            // Places and hints are read while the box is open, because the click below closes it.
            entrada = box.Entrada->geometry();
            cancela = box.BCancela->geometry();
            ok = box.BOk->geometry();
            dicaOk = box.BOk->toolTip();
            dicaCancela = box.BCancela->toolTip();
            Clica(box.BCancela);
        });
        // Returns once the action has cancelled the box, so the copies are filled in by then. What
        // the routine hands back is of no interest here.
        c.mostra();
        // The class name tells which box failed, since the cases carry no name of their own.
        EXPECT_EQ(entrada, c.entrada) << r.classe.toStdString();
        EXPECT_EQ(cancela, c.cancela) << r.classe.toStdString();
        EXPECT_EQ(ok, c.ok) << r.classe.toStdString();
        EXPECT_EQ(dicaOk, QStringLiteral("Confirma\nesta Operação"));
        EXPECT_EQ(dicaCancela, QStringLiteral("Cancela\nesta Operação"));
    }
}
