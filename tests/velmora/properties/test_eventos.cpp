// The Events tab on a real property editor: the list follows the selected
// component, and a double-click writes the handler into the form's script
// and opens the script editor, answered by clicks as a person would.
#include "platform/controls/Forms.h"
#include "platform/controls/StdCtrls.h"
#include "platform/script/Scripter.h"
#include "support/RealInput.h"
#include "velmora/app/Modal.h"
#include "velmora/properties/AbaEventos.h"
#include "velmora/properties/FormPropriedades.h"
#include "velmora/scripting/FormMensagens.h"
#include "velmora/scripting/FrmSource.h"
#include "ProjetoFalso.h"

#include <Qsci/qsciscintilla.h>

#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {
// The script editor's text area as the editing component it is.
template <class E>
QsciScintilla* Memo(const E& editor)
{
    // Works through operator-> alone, so a raw editor pointer is as good as a smart one. The cast
    // gives null if AdvMemo1 is not a QsciScintilla, and the callers use the result without
    // testing it.
    return qobject_cast<QsciScintilla*>(editor->AdvMemo1);
}
} // namespace

namespace {

// Fixture that runs the real property editor on a surface with one button. Dialogs opened along
// the way are answered by the routine SetUp installs, which leaves what it saw in the fields below
// for the tests to compare once the double-click has returned.
struct Eventos : ::testing::Test {
    TForm* superficie = nullptr;
    TButton* botao = nullptr;
    // Goes up each time the code under test tells the project that something changed; SetUp wires
    // it through projeto.alterou.
    int alteracoes = 0;
    // What the script editor showed when it opened; the messages shown.
    int editoresAbertos = 0;
    // These hold the state of the last editor opened, since each new opening overwrites them.
    QString textoEditor, selecaoEditor;
    // Zero-based, as QScintilla counts lines; -1 means no editor has opened yet.
    int linhaCursor = -1;
    QStringList mensagens;
    // Installed by address, so it must be taken out again in TearDown, before this member is
    // destroyed.
    ProjetoFalso projeto;

    void SetUp() override
    {
        script::RegisterScriptClasses();
        superficie = new TForm(nullptr);
        // Tests select the surface as FormForma, while the generated script calls it Form, as
        // FormShowDaSuperficie checks.
        superficie->SetName(QStringLiteral("FormForma"));
        // The surface is passed as owner, which lets FindComponent reach the button by name; the
        // fixture never deletes it itself.
        botao = new TButton(superficie);
        botao->SetName(QStringLiteral("Button1"));
        botao->SetParent(superficie);
        projeto.superficie = superficie;
        projeto.alterou = [this] { ++alteracoes; };
        // The project goes in before the property editor is built, so the editor starts with a
        // surface to work on.
        Ferramentas().Instala(&projeto);
        FormMensagens = new TFormMensagens();
        FormPropriedades = new TFormPropriedades();
        FormPropriedades->show();
        // Clicks need a window that is really on screen. A fatal failure here makes googletest
        // skip the test body, while TearDown still runs.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(FormPropriedades));
        ASSERT_TRUE(realinput::Activate(FormPropriedades));
        // Takes the place of exec(), which would block the test waiting for a person. The dialog
        // is shown, read, closed by a real click, and its result handed back to the caller as
        // exec() would do.
        ExecutaModalRotina = [this](QDialog& d) {
            d.show();
            EXPECT_TRUE(QTest::qWaitForWindowExposed(&d));
            EXPECT_TRUE(realinput::Activate(&d));
            if (auto* editor = dynamic_cast<TfrmSource*>(&d)) {
                ++editoresAbertos;
                // Text, selection and cursor are read before the click, while the editor is still
                // open.
                textoEditor = Memo(editor)->text();
                selecaoEditor = Memo(editor)->selectedText();
                int coluna;
                Memo(editor)->getCursorPosition(&linhaCursor, &coluna);
                realinput::Click(editor->SpeedButton5, editor->SpeedButton5->rect().center());
            } else if (auto* caixa = dynamic_cast<QMessageBox*>(&d)) {
                mensagens << caixa->text();
                // Takes the first button the box lists, so the box must have at least one; a box
                // with several choices would be answered by whichever comes first.
                QAbstractButton* ok = caixa->buttons().value(0);
                realinput::Click(ok, ok->rect().center());
            }
            // Also catches a dialog of some other class: neither branch clicks it, so it is still
            // visible and the test fails here instead of hanging.
            EXPECT_FALSE(d.isVisible());
            return d.result();
        };
    }
    void TearDown() override
    {
        // Both forms live in global pointers that outlast the fixture. They are reset to null so
        // that nothing run later finds the address of a deleted form.
        delete FormPropriedades;
        FormPropriedades = nullptr;
        delete FormMensagens;
        FormMensagens = nullptr;
        Ferramentas().Retira(&projeto);
        // The replaced routine captures this fixture, which is about to go, so plain exec() is put
        // back.
        ExecutaModalRotina = [](QDialog& d) { return d.exec(); };
        // Last, because the property editor and the project both refer to the surface. The button
        // and the scripters were created with it as owner.
        delete superficie;
    }

    TAbaEventos& Aba() { return *FormPropriedades->AbaEventos; }
    // The surface becomes the scripter's owner. Creation order matters when there are two, since
    // the events tab takes its text from the last one.
    TatPascalFormScripter* NovoScripter(const QString& nome, const QString& texto = {})
    {
        auto* s = new TatPascalFormScripter(superficie);
        s->SetName(nome);
        s->SourceCode()->SetText(texto);
        return s;
    }
    // Compares line by line, so the expected lists don't depend on which line break the source
    // text uses.
    QStringList Linhas(TatPascalFormScripter* s)
    {
        QStringList l;
        for (int i = 0; i < s->SourceCode()->Count(); ++i) l << s->SourceCode()->Get(i);
        return l;
    }
    // Picks the component in the list, the Events tab, and double-clicks the event.
    void DuploClique(const QString& componente, const QString& evento)
    {
        // Tests create their scripters after the form was shown, so the component list is
        // refreshed before selecting from it.
        FormPropriedades->AtualizaListaComponentes();
        FormPropriedades->SelecionaComponente(componente, true);
        QTabBar* abas = FormPropriedades->Tela->tabBar();
        // Tab 1 is reached by position; the check that follows confirms that it is the events
        // page, should the tabs be reordered.
        realinput::Click(abas, abas->tabRect(1).center());
        ASSERT_EQ(FormPropriedades->Tela->currentWidget(), FormPropriedades->TabEventos);
        const auto achados = Aba().ListBox1->findItems(evento, Qt::MatchExactly);
        // Exactly one match is required: zero means the component lacks the event, two would mean
        // the list repeats it.
        ASSERT_EQ(achados.size(), 1) << evento.toStdString();
        QListWidget* lista = Aba().ListBox1;
        // visualItemRect is in viewport coordinates, so an event further down the list would give
        // a point outside the visible area if it were not scrolled in first.
        lista->scrollToItem(achados[0]);
        const QPoint ponto = lista->visualItemRect(achados[0]).center();
        realinput::Click(lista->viewport(), ponto);
        realinput::DoubleClick(lista->viewport(), ponto);
    }
};

// The last four lines of the nine-line comment placed in an empty script. The five before them are
// checked one by one, because one of them carries text that varies.
const QStringList kComentario = {
    "***************************************************}", " ",
    "{**** aqui fica a referencia dos objetos com eventos ",
    "       devem sempre ficar no final do arquivo# no remove   ****}"};

} // namespace

// Rebuilds the expected list from the class's own property table and compares it with what the tab
// shows, for the button and then for the surface.
TEST_F(Eventos, ListaSegueOComponenteEmOrdemUmaVezCada)
{
    NovoScripter(QStringLiteral("atPascalFormScripter1"));
    FormPropriedades->AtualizaListaComponentes();
    for (const QString nome : {"Button1", "FormForma"}) {
        FormPropriedades->SelecionaComponente(nome, true);
        QStringList listados;
        for (int i = 0; i < Aba().ListBox1->count(); ++i) listados << Aba().ListBox1->item(i)->text();
        // The surface is not among its own components, so its name is tested before FindComponent
        // is asked.
        TComponent* c = superficie->Name() == nome ? superficie : superficie->FindComponent(nome);
        QStringList esperados;
        // Only properties of method kind are events. A name that turns up again in the table is
        // taken once.
        for (const PropInfo* p : c->ClassType()->Properties())
            if (p->Kind() == TypeKind::Method && !esperados.contains(p->name)) esperados << p->name;
        // The order ignores letter case, which the list must match exactly.
        std::sort(esperados.begin(), esperados.end(),
                  [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
        EXPECT_EQ(listados, esperados) << nome.toStdString();
        EXPECT_EQ(QSet<QString>(listados.begin(), listados.end()).size(), listados.size());
        // Names one event each component must have, so that two lists that were both empty could
        // not pass.
        EXPECT_TRUE(listados.contains(nome == QLatin1String("Button1") ? "OnClick" : "OnShow"));
    }
}

// An empty script gets skeleton, comment and binding statement; a second double-click on the same
// event must find the handler and add nothing.
TEST_F(Eventos, OnClickNumScriptVazioEDepoisOutraVez)
{
    TatPascalFormScripter* s = NovoScripter(QStringLiteral("atPascalFormScripter1"));
    DuploClique(QStringLiteral("Button1"), QStringLiteral("OnClick"));
    const QStringList linhas = Linhas(s);
    // Five lines of skeleton at 0 to 4, nine of comment at 5 to 13 and the binding statement at 14
    // make fifteen.
    ASSERT_EQ(linhas.size(), 5 + 9 + 1) << linhas.join('\n').toStdString();
    EXPECT_EQ(linhas.mid(0, 5), QStringList({"Procedure Button1Click(Sender);", "begin", "", "end;", ""}));
    EXPECT_EQ(linhas[5], "{**************************************************");
    // What follows the label varies, so only the label is compared; the size check after it proves
    // that something was filled in.
    EXPECT_TRUE(linhas[6].startsWith(" Criado em / Created in .........:")) << linhas[6].toStdString();
    EXPECT_GT(linhas[6].size(), QString(" Criado em / Created in .........:").size());
    EXPECT_EQ(linhas.mid(7, 3), QStringList({" Gerado por / Generated for......: ", " Modificado por / Modified for...: ",
                                             " Alterado em / Modified in.......: "}));
    EXPECT_EQ(linhas.mid(10, 4), kComentario);
    EXPECT_EQ(linhas[14], "Button1.OnClick:='Button1Click';");
    EXPECT_EQ(editoresAbertos, 1);
    EXPECT_EQ(linhaCursor, 5);            // right after the skeleton
    EXPECT_EQ(selecaoEditor, QString());  // the search from there finds no later header
    EXPECT_EQ(alteracoes, 1);
    // What was written runs: the statement at the end binds the handler.
    s->Execute();
    EXPECT_EQ(s->EventBindingCount(), 1);
    // Undoes the binding before the button is used again.
    s->ReleaseEventBindings();

    DuploClique(QStringLiteral("Button1"), QStringLiteral("OnClick"));
    // Text unchanged, but the editor opens again, now with the existing header selected, and the
    // project is still told of a change.
    EXPECT_EQ(Linhas(s), linhas);
    EXPECT_EQ(editoresAbertos, 2);
    EXPECT_EQ(selecaoEditor, QStringLiteral("Procedure Button1Click(Sender);"));
    EXPECT_EQ(alteracoes, 2);
}

// The search for an existing handler ignores letter case but not blanks.
TEST_F(Eventos, CabecalhoEmMinusculasEOutroComBrancoAMais)
{
    const QString fonte = QStringLiteral("procedure button1click(sender);\nbegin\nend;\n\nButton1.OnClick:='Button1Click';");
    TatPascalFormScripter* s = NovoScripter(QStringLiteral("atPascalFormScripter1"), fonte);
    // The source already holds both the header and the binding statement, so not a single line may
    // change.
    const QStringList antes = Linhas(s);
    DuploClique(QStringLiteral("Button1"), QStringLiteral("OnClick"));
    EXPECT_EQ(Linhas(s), antes);
    EXPECT_EQ(selecaoEditor, QStringLiteral("procedure button1click(sender);"));

    // A header with another blank is not the same header: a second skeleton.
    s->SourceCode()->SetText(QStringLiteral("Procedure  Button1Click(Sender);\nbegin\nend;"));
    DuploClique(QStringLiteral("Button1"), QStringLiteral("OnClick"));
    // The skeleton goes in front and the statement at the end. The nine-line comment is absent
    // because the script was not empty.
    EXPECT_EQ(Linhas(s), QStringList({"Procedure Button1Click(Sender);", "begin", "", "end;", "",
                                      "Procedure  Button1Click(Sender);", "begin", "end;",
                                      "Button1.OnClick:='Button1Click';"}));
}

TEST_F(Eventos, FormShowDaSuperficie)
{
    TatPascalFormScripter* s = NovoScripter(QStringLiteral("atPascalFormScripter1"), QStringLiteral("begin\nend."));
    DuploClique(QStringLiteral("FormForma"), QStringLiteral("OnShow"));
    // FormForma is written as Form, both in the procedure name and in the statement. Existing text
    // stays between the skeleton and the statement.
    EXPECT_EQ(Linhas(s), QStringList({"Procedure FormShow(Sender);", "begin", "", "end;", "", "begin", "end.",
                                      "Form.OnShow:='FormShow';"}));
    // In a new script the statement runs and binds the surface's own event.
    s->SourceCode()->Clear();
    DuploClique(QStringLiteral("FormForma"), QStringLiteral("OnShow"));
    EXPECT_EQ(Linhas(s).last(), QStringLiteral("Form.OnShow:='FormShow';"));
    s->Execute();
    EXPECT_EQ(s->EventBindingCount(), 1);
    s->ReleaseEventBindings();
}

// With two scripters on the form, the second one's text is the base and the result reaches both,
// so the first one's own line is lost.
TEST_F(Eventos, DoisScriptersRecebemOTextoDoUltimo)
{
    TatPascalFormScripter* a = NovoScripter(QStringLiteral("atPascalFormScripter1"), QStringLiteral("// primeiro"));
    TatPascalFormScripter* b = NovoScripter(QStringLiteral("atPascalFormScripter2"), QStringLiteral("// segundo"));
    DuploClique(QStringLiteral("Button1"), QStringLiteral("OnEnter"));
    const QStringList esperado = {"Procedure Button1Enter(Sender);", "begin", "", "end;", "", "// segundo",
                                  "Button1.OnEnter:='Button1Enter';"};
    EXPECT_EQ(Linhas(b), esperado);
    EXPECT_EQ(Linhas(a), esperado);
    EXPECT_TRUE(textoEditor.contains(QStringLiteral("// segundo")));
    EXPECT_FALSE(textoEditor.contains(QStringLiteral("// primeiro")));
}

// No scripter means nowhere to write: a message appears and no editor opens, yet the change is
// still reported once.
TEST_F(Eventos, SemScripterAvisaEMarcaAlterada)
{
    DuploClique(QStringLiteral("Button1"), QStringLiteral("OnClick"));
    EXPECT_EQ(mensagens, QStringList({"Atenção o formulario deve ter um Scripter Studio"}));
    EXPECT_EQ(editoresAbertos, 0);
    EXPECT_EQ(alteracoes, 1);
}

TEST(NomesDeEventos, OnRemovidoEmQualquerLugar)
{
    // The component name followed by the event name without its "On": Button1 and OnClick give
    // Button1Click.
    EXPECT_EQ(TAbaEventos::NomeProcedimento("Button1", "OnClick"), "Button1Click");
    EXPECT_EQ(TAbaEventos::NomeProcedimento("Form", "OnShow"), "FormShow");
    // Every "On" goes, with its exact letter case.
    EXPECT_EQ(TAbaEventos::NomeProcedimento("Grid", "OnColumnOnMove"), "GridColumnMove");
    // Only the leading "On" matches here. What is left, "onClick", starts in lower case and stays.
    EXPECT_EQ(TAbaEventos::NomeProcedimento("Grid", "OnonClick"), "GridonClick");
}
