// Scripts calling the program's dialogs: every routine, with and without a
// uses clause, answered on the real windows by keys and clicks.
#include "platform/script/AnsiText.h"
#include "support/RealInput.h"
#include "platform/script/Scripter.h"
#include "velmora/app/Modal.h"
#include "velmora/dialogs/BoxAceita.h"
#include "velmora/dialogs/BoxMensagem.h"
#include "velmora/scripting/BibliotecasDialogos.h"

#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTextEdit>
#include <gtest/gtest.h>

#include <map>

namespace {

// A missing button ends only this helper. The dialog then stays open, and the fixture's modal
// routine reports and closes it.
void Clica(QDialog& d, const char* botao)
{
    auto* b = d.findChild<QPushButton*>(QString::fromLatin1(botao));
    ASSERT_TRUE(b) << botao;
    realinput::Click(b, b->rect().center());
}

// Each dialog a script opens is answered by the action given for its class;
// what the dialogs showed is kept in order.
class BibliotecasDialogos : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Brazilian Portuguese puts the day before the month, which the date typed as 01/02/2021
        // counts on. TearDown sets the C locale back.
        QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
        script::RegisterScriptClasses();
        RegistraBibliotecasDialogos();
        // A plain component is enough as owner here: the scripts use no controls, only dialogs and
        // variables.
        forma = new TComponent(nullptr);
        forma->SetName(QStringLiteral("FormForma"));
        scripter = new TatPascalFormScripter(forma);
        // Collects what WriteLn prints. The engine hands over ANSI bytes, so they are converted
        // before being appended, and saida keeps growing over several runs.
        scripter->ScriptEngine().Hooks().write = [this](const std::string& s) { saida += script::FromAnsi(s); };
        // The present routines are kept before being replaced, so TearDown can restore whatever
        // was installed.
        modalAnterior = ExecutaModalRotina;
        somAnterior = SomMensagemRotina;
        // Counts the sound instead of playing it.
        SomMensagemRotina = [this] { ++beeps; };
        // Stands in for exec(): shows the dialog, records it, lets the answer registered for its
        // class close it, and returns its result to the script routine.
        ExecutaModalRotina = [this](QDialog& d) {
            d.show();
            EXPECT_TRUE(QTest::qWaitForWindowExposed(&d));
            EXPECT_TRUE(realinput::Activate(&d));
            // The class name from Qt's meta-object is the key into respostas, so each dialog class
            // needs its own Q_OBJECT to be told apart from its base.
            const QString classe = QString::fromLatin1(d.metaObject()->className());
            QString texto;
            // Dialogs without a Memo1 are recorded with an empty last part, as in
            // "TBoxAceitaNumero|Número|".
            if (auto* memo = d.findChild<QTextEdit*>(QStringLiteral("Memo1"))) texto = memo->toPlainText();
            // Recorded before the answer runs, so the title and text are those the dialog opened
            // with.
            mostradas << classe + QLatin1Char('|') + d.windowTitle() + QLatin1Char('|') + texto;
            auto resposta = respostas.find(classe);
            if (resposta == respostas.end()) ADD_FAILURE() << "no answer for " << classe.toStdString();
            else resposta->second(d);
            // Reached when there was no answer or it did not close the dialog. The test is marked
            // failed and the dialog closed, so the script can go on to its end. The value 2 is
            // what the cancelled boxes return in these tests.
            if (d.isVisible()) {
                ADD_FAILURE() << classe.toStdString() << " still open";
                if (auto* box = dynamic_cast<TBoxAceita*>(&d)) box->BCancelaClick();
                else d.done(2);
            }
            return d.result();
        };
    }
    void TearDown() override
    {
        ExecutaModalRotina = modalAnterior;
        SomMensagemRotina = somAnterior;
        // The scripter was created with forma as owner, so it is not freed separately.
        forma->Free();
        QLocale::setDefault(QLocale::c());
    }
    // Each call replaces the whole source, so one test can run several scripts on the same
    // scripter.
    void Executa(const QString& fonte)
    {
        scripter->SourceCode()->SetText(fonte);
        scripter->Execute();
    }
    // The returned function keeps its own copy of the text, because it runs later, when the script
    // opens the dialog.
    static std::function<void(QDialog&)> DigitaEConfirma(const QString& texto)
    {
        return [texto](QDialog& d) {
            realinput::TypeTo(&d, texto);
            realinput::KeyTo(&d, Qt::Key_Return);
        };
    }

    TComponent* forma = nullptr;
    TatPascalFormScripter* scripter = nullptr;
    QString saida;
    QStringList mostradas;
    int beeps = 0;
    // A class left out of this map must not open: the modal routine counts it as a failure.
    std::map<QString, std::function<void(QDialog&)>> respostas;
    std::function<int(QDialog&)> modalAnterior;
    std::function<void()> somAnterior;
};

} // namespace

// Runs all nine routines in one script. Some dialogs are confirmed, others cancelled or simply
// closed, to show what each leaves in its variable.
TEST_F(BibliotecasDialogos, AsNoveRotinasSemUses)
{
    respostas = {
        {"TBoxErro", [](QDialog& d) { Clica(d, "BOk"); }},
        {"TBoxInformacao", [](QDialog& d) { Clica(d, "BOk"); }},
        {"TBoxPergunta", [](QDialog& d) { d.close(); }},  // the close icon: no
        {"TBoxAceitaNumero", DigitaEConfirma(QStringLiteral("42"))},
        {"TBoxAceitaNomeDescricao", DigitaEConfirma(QStringLiteral("abc.."))},
        {"TBoxAceitaDocumento", [](QDialog& d) { Clica(d, "BCancela"); }},
        {"TBoxAceitaData", [](QDialog& d) { Clica(d, "BCancela"); }},
        {"TBoxAceitaCodigo", DigitaEConfirma(QStringLiteral("c1"))},
        {"TBoxAceitaNumeroLote", [](QDialog& d) { Clica(d, "BOk"); }},
    };
    Executa(QStringLiteral(
        "var n: Integer; nome, doc, cod, lote: string; d: TDateTime;\n"
        "begin\n"
        "  MsgErro('Falha', 'linha 1'#13#10'linha 2', True);\n"
        "  MsgInformacao('Aviso', 'tudo certo', False);\n"
        "  WriteLn(MsgPergunta('Pergunta', 'Continua?', False));\n"
        "  n := 5;\n"
        "  WriteLn(AceitaNumero(n), ' ', n);\n"
        "  nome := 'antigo';\n"
        "  WriteLn(AceitaNomeDescricao(nome), ' ', nome);\n"
        "  doc := 'antigo';\n"
        "  WriteLn(AceitaDocumento(doc), ' [', doc, ']');\n"
        "  d := EncodeDate(2020, 12, 25);\n"
        "  WriteLn(AceitaData(d), ' ', Trunc(d));\n"
        "  WriteLn(AceitaCodigo(cod), ' ', cod);\n"
        "  WriteLn(AceitaNumeroLote(lote), ' [', lote, ']');\n"
        "end."));
    // In order: closing the question gives 7; 42 replaces 5; the name comes back in capitals;
    // cancelling the document returns 2 and empties its variable; cancelling the date returns 2
    // but keeps 25 December 2020, day 44190; the code also comes back in capitals; the lot
    // confirmed with nothing typed is empty.
    EXPECT_EQ(saida.toStdString(), std::string("7\n1 42\n1 ABC..\n2 []\n2 44190\n1 C1\n1 []\n"));
    // One entry per call, in script order. The #13#10 in the message shows as a single line break
    // in the memo.
    EXPECT_EQ(mostradas, QStringList({"TBoxErro|Falha|linha 1\nlinha 2", "TBoxInformacao|Aviso|tudo certo",
                                      "TBoxPergunta|Pergunta|Continua?", "TBoxAceitaNumero|Número|",
                                      "TBoxAceitaNomeDescricao|Nome/Descrição|", "TBoxAceitaDocumento|Documento|",
                                      "TBoxAceitaData|Data|", "TBoxAceitaCodigo|Código|",
                                      "TBoxAceitaNumeroLote|Número do Lote|"}));
    // Only MsgErro passes True as its last argument; the other two message calls pass False.
    EXPECT_EQ(beeps, 1);
}

// With a uses clause the routines are still found, whatever the letter case of the unit name, as
// uaceitanumero shows.
TEST_F(BibliotecasDialogos, ComUsesCancelaZeraONumeroEADataVolta)
{
    respostas = {
        {"TBoxErro", [](QDialog& d) { Clica(d, "BOk"); }},
        {"TBoxAceitaNumero", [](QDialog& d) { Clica(d, "BCancela"); }},
        {"TBoxAceitaData", DigitaEConfirma(QStringLiteral("01/02/2021"))},
        {"TBoxPergunta", [](QDialog& d) { Clica(d, "BSim"); }},
    };
    Executa(QStringLiteral(
        "uses UErro, uaceitanumero, UAceitaData, UPergunta;\n"
        "var n, r: Integer; d: TDateTime;\n"
        "begin\n"
        "  MsgErro('T', 'm', False);\n"
        "  n := 5;\n"
        "  r := AceitaNumero(n);\n"
        "  WriteLn(r, ' ', n);\n"
        "  d := 7.5;\n"
        "  WriteLn(AceitaData(d), ' ', Trunc(d), ' ', Frac(d) = 0);\n"
        "  WriteLn(MsgPergunta('T', 'm', False));\n"
        "end."));
    // Cancelling the number returns 2 and turns 5 into 0. The typed date is 1 February 2021, day
    // 44228, and replaces 7.5 whole, so no fraction is left. Answering yes gives 6.
    EXPECT_EQ(saida.toStdString(), std::string("2 0\n1 44228 TRUE\n6\n"));
    EXPECT_EQ(mostradas.size(), 4);
}

// A literal or an expression has nowhere to receive the answer. The error comes only when the
// value is written back, after the person has already answered.
TEST_F(BibliotecasDialogos, ValorNoLugarDeVariavelFalhaDepoisDoDialogo)
{
    respostas = {{"TBoxAceitaNumero", DigitaEConfirma(QStringLiteral("3"))},
                 {"TBoxAceitaCodigo", DigitaEConfirma(QStringLiteral("x"))}};
    const struct { const char* fonte; const char* classe; } casos[] = {
        {"begin AceitaNumero(5); end.", "TBoxAceitaNumero"},
        {"var s: string; begin s := 'a'; AceitaCodigo(s + 'b'); end.", "TBoxAceitaCodigo"},
    };
    for (const auto& c : casos) {
        // Cleared for each case, so the count below belongs to this script alone.
        mostradas.clear();
        try {
            Executa(QString::fromLatin1(c.fonte));
            ADD_FAILURE() << c.fonte;
        } catch (const EScriptError& e) {
            // Only the end of the message is compared, leaving room for any text in front of it.
            EXPECT_TRUE(e.Message().endsWith(QStringLiteral("Method expects argument 0 as variable reference")))
                << e.Message().toStdString();
        }
        // One recorded dialog proves that it opened before the script failed.
        ASSERT_EQ(mostradas.size(), 1) << c.fonte;
        EXPECT_TRUE(mostradas[0].startsWith(QLatin1String(c.classe)));
    }
}

// Arguments are converted before the dialog is created, so text that is no number, Boolean or date
// stops the call with nothing on screen. The answers map stays empty: a dialog that did open would
// count as a failure as well.
TEST_F(BibliotecasDialogos, ConversaoImpossivelParaAntesDoDialogo)
{
    const char* fontes[] = {
        "var s: string; begin s := 'abc'; AceitaNumero(s); end.",
        "var s: string; begin s := 'talvez'; MsgErro('t', 'm', s); end.",
        "var s: string; begin s := 'ontem'; AceitaData(s); end.",
    };
    for (const char* fonte : fontes) {
        mostradas.clear();
        EXPECT_THROW(Executa(QString::fromLatin1(fonte)), EScriptError) << fonte;
        EXPECT_TRUE(mostradas.isEmpty()) << fonte;
    }
}
