// The designer popup's "Scripter Studio": the script editor on the last form
// scripter's source, written back into every form scripter when it closes.
#include "AmbienteProjeto.h"

#include "platform/script/Scripter.h"
#include "velmora/app/Modal.h"
#include "velmora/scripting/FrmSource.h"

#include <Qsci/qsciscintilla.h>

#include <QMessageBox>
#include <QToolButton>

namespace {
// The script editor's text area as the editing component it is.
template <class E>
QsciScintilla* Memo(const E& editor)
{
    // The result is null when AdvMemo1 is some other kind of widget.
    return qobject_cast<QsciScintilla*>(editor->AdvMemo1);
}
} // namespace

namespace {
// Stands in for the person at the screen: each modal dialog the command opens is shown, recorded
// in abertos and answered at once, so MWizardSql1Click runs through without waiting.
struct ScripterStudio : AmbienteProjeto {
    QStringList abertos;  // what each editor or message showed
    void SetUp() override
    {
        AmbienteProjeto::SetUp();
        script::RegisterScriptClasses();
        ExecutaModalRotina = [this](QDialog& d) {
            d.show();
            EXPECT_TRUE(QTest::qWaitForWindowExposed(&d));
            EXPECT_TRUE(realinput::Activate(&d));
            // The editor has its text changed and then SpeedButton5 clicked; a message box is read
            // and accepted. Another dialog would only be shown, and its current result returned.
            if (auto* e = dynamic_cast<TfrmSource*>(&d)) {
                // The bar parts the text from the selection, so "// b|" means the text "// b" with
                // nothing selected.
                abertos << Memo(e)->text() + "|" + Memo(e)->selectedText();
                // Ctrl+End puts the caret after the last character, so the typing is appended: "//
                // b" becomes "// b // visto".
                realinput::KeyTo(e->AdvMemo1, Qt::Key_End, Qt::ControlModifier);
                realinput::TypeTo(e->AdvMemo1, QStringLiteral(" // visto"));
                realinput::Click(e->SpeedButton5, e->SpeedButton5->rect().center());
            } else if (auto* m = dynamic_cast<QMessageBox*>(&d)) {
                abertos << m->text();
                m->accept();
            }
            return d.result();
        };
    }
    void TearDown() override
    {
        // The routine set in SetUp captures this fixture, so it has to be replaced before the
        // fixture goes away.
        ExecutaModalRotina = [](QDialog& d) { return d.exec(); };
        AmbienteProjeto::TearDown();
    }
    template <class S> S* Scripter(const QString& nome, const QString& texto)
    {
        // FormForma is the owner, so the tests never delete the scripters they make.
        auto* s = new S(FormForma);
        s->SetName(nome);
        s->SourceCode()->SetText(texto);
        return s;
    }
};
} // namespace

TEST_F(ScripterStudio, EditaOUltimoEEscreveEmTodos)
{
    auto* a = Scripter<TatPascalFormScripter>(QStringLiteral("atPascalFormScripter1"), QStringLiteral("// a"));
    auto* b = Scripter<TatPascalFormScripter>(QStringLiteral("atPascalFormScripter2"), QStringLiteral("// b"));
    // The first scripter is selected, yet the editor must open on the second one's source: the
    // selection does not choose the text.
    editor.SelecionaComponente(a->Name(), true);
    FormForma->Alterada = false;
    FormProjeto->MWizardSql1Click();
    EXPECT_EQ(abertos, QStringList({"// b|"}));
    // The first scripter loses its own "// a" to the edited text, and both sources end in a line
    // break that nobody typed.
    EXPECT_EQ(a->SourceCode()->Text(), QStringLiteral("// b // visto\r\n"));
    EXPECT_EQ(b->SourceCode()->Text(), QStringLiteral("// b // visto\r\n"));
    EXPECT_TRUE(FormForma->Alterada);
}

TEST_F(ScripterStudio, SemScripterDeFormaAvisaEOutroComponenteNadaFaz)
{
    // This scripter is not a form scripter, so selecting it brings the message instead of the
    // editor.
    auto* solto = Scripter<TatPascalScripter>(QStringLiteral("atPascalScripter1"), QStringLiteral("// solto"));
    editor.SelecionaComponente(solto->Name(), true);
    FormForma->Alterada = false;
    FormProjeto->MWizardSql1Click();
    EXPECT_EQ(abertos, QStringList({"Atenção o formulario deve ter um Scripter Studio"}));
    // The form counts as changed even though only a message was shown.
    EXPECT_TRUE(FormForma->Alterada);

    // Emptied so that the check below sees only what the second command opens. With the form
    // itself selected nothing opens, yet Alterada is still set.
    abertos.clear();
    editor.SelecionaComponente(FormForma->Name(), true);
    FormForma->Alterada = false;
    FormProjeto->MWizardSql1Click();
    EXPECT_TRUE(abertos.isEmpty());
    EXPECT_TRUE(FormForma->Alterada);
}
