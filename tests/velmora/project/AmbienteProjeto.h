/*
 * Lets tests drive the form designer with real mouse clicks and see what it asks of its
 * surroundings. SetUp puts the screen, the property editor and both question routines into global
 * hooks, then creates the project window, which also brings FormForma into being. Solta carries a
 * component from palette to surface by way of ClicaPaleta and ClicaEm, and the test then reads
 * editor.chamadas and perguntas. The hooks point into the fixture, so TearDown deletes the window
 * first and then withdraws them.
 */
#pragma once
// A project window shown offscreen on a known work area, with a property
// editor that notes what it is asked and a question box answered in place.
#include "platform/controls/Buttons.h"
#include "platform/controls/ComCtrls.h"
#include "platform/controls/ExtCtrls.h"
#include "platform/controls/Registration.h"
#include "platform/report/Report.h"
#include "velmora/app/AreaDeTrabalho.h"
#include "velmora/designer/RTDesigner.h"
#include "velmora/dialogs/UPergunta.h"
#include "velmora/app/Ferramentas.h"
#include "velmora/project/FormForma.h"
#include "velmora/project/FormProjeto.h"

#include "support/RealInput.h"

#include <QTest>
#include <gtest/gtest.h>

// Logs calls in order as short strings that a test can compare. A trailing * on Remove and a
// trailing ! on Seleciona mean that the flag was true, as in "Seleciona Button1!".
struct EditorAnotador : PropriedadesMinimo {
    QStringList chamadas;
    void AtualizaListaComponentes() override { chamadas << QStringLiteral("Atualiza"); }
    void AdicionaComponente(const QString& n, const QString& c) override { chamadas << "Adiciona " + n + ":" + c; }
    void RemoveComponente(const QString& n, bool p) override { chamadas << "Remove " + n + (p ? "*" : ""); }
    void SelecionaComponente(const QString& n, bool f) override
    {
        // The one override that also calls the base, so the base still handles the selection.
        PropriedadesMinimo::SelecionaComponente(n, f);
        chamadas << "Seleciona " + n + (f ? "!" : "");
    }
    void Mostra() override { chamadas << QStringLiteral("Mostra"); }
};

// Fixed numbers make window positions the same on every machine. The task bar starts at 770, which
// is also the full-screen height reported here.
struct TelaFixa : IAreaTela {
    int LarguraTela() const override { return 1280; }
    int AlturaTela() const override { return 800; }
    int LarguraTelaCheia() const override { return 1280; }
    int AlturaTelaCheia() const override { return 770; }
    int AlturaTitulo() const override { return 22; }
    std::optional<RetanguloJanela> BarraDeTarefas() const override { return RetanguloJanela{-2, 770, 1282, 802}; }
    std::optional<RetanguloJanela> BarraFormBA() const override { return std::nullopt; }
};

class AmbienteProjeto : public ::testing::Test {
protected:
    EditorAnotador editor;
    TelaFixa tela;
    // Taken from the front, and 7 once the list is empty: with {6} the first question gets 6 and
    // the second gets 7.
    QList<uint16_t> respostas;  // answers to the save question, in order
    int perguntas = 0;
    RotinaPergunta perguntaAnterior;
    RotinaPergunta perguntaCancelaAnterior;

    void SetUp() override
    {
        if (!Application) InitApplication();
        controls::RegisterClasses();
        report::RegisterReportClasses();
        DefineAreaTela(&tela);
        Ferramentas().Instala(&editor);
        perguntaAnterior = MensagemPerguntaRotina;
        MensagemPerguntaRotina = [this](const QString&, const QString&, bool) -> uint16_t {
            ++perguntas;
            return respostas.isEmpty() ? 7 : respostas.takeFirst();
        };
        perguntaCancelaAnterior = MensagemPerguntaCancelaRotina;
        // Both kinds of question share one lambda, and so one answer list and one counter.
        MensagemPerguntaCancelaRotina = MensagemPerguntaRotina;
        IdiomaInterface = 1046;
        FormProjeto = new TFormProjeto();
        FormProjeto->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(FormProjeto));
        ASSERT_NE(FormForma, nullptr);
        // Creating the window may already have called the editor. Clearing the log leaves only the
        // calls the test itself causes.
        editor.chamadas.clear();
    }
    void TearDown() override
    {
        // Deleted while the hooks are still installed, so anything the window asks as it goes is
        // answered by the fixture.
        delete FormProjeto;
        FormProjeto = nullptr;
        Ferramentas().Retira(&editor);
        DefineAreaTela(nullptr);
        MensagemPerguntaRotina = perguntaAnterior;
        MensagemPerguntaCancelaRotina = perguntaCancelaAnterior;
    }

    // "&Mode de Edição", then the user goes to the surface.
    void ModoEdicao()
    {
        FormProjeto->ItemMenu(QStringLiteral("ModedeEdio1"))->Click();
        // A failed ASSERT in this helper ends the helper only; the calling test carries on.
        ASSERT_TRUE(realinput::Activate(FormForma->Widget()));
        ASSERT_TRUE(FormProjeto->RTDesigner->EditMode());
    }
    // A click first activates the window it lands on, as the window system does.
    static void Ativa(QWidget* w) { ASSERT_TRUE(realinput::Activate(w)); }
    void ClicaPaleta(const char* aba, const char* botao)
    {
        Ativa(FormProjeto);
        // The tab must be in front before the click, or the button is not visible to receive it.
        FormProjeto->TelaComponentes->SetActivePage(FormProjeto->Aba(QString::fromLatin1(aba)));
        realinput::Click(FormProjeto->BotaoPaleta(QString::fromLatin1(botao))->Widget(), QPoint(14, 14));
    }
    void ClicaEm(TControl* c, QPoint p)
    {
        Ativa(c->Widget());
        realinput::Click(c->Widget(), p);
    }
    // Palette button, then a click on `onde` at `p` (its client coordinates).
    TComponent* Solta(const char* aba, const char* botao, TControl* onde, QPoint p)
    {
        // A new component goes to the end of the list, so the old count is its index: with 5
        // before and 6 after, the result is Components(5). If the click adds nothing, the result
        // is null.
        const int antes = FormForma->ComponentCount();
        ClicaPaleta(aba, botao);
        ClicaEm(onde, p);
        return FormForma->ComponentCount() > antes ? FormForma->Components(antes) : nullptr;
    }
};
