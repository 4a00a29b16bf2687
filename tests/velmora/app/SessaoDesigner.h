#pragma once
// The program's real windows, made as start-up makes them and connected as
// start-up connects them (project window, surface, property editor, messages
// window), driven with real input; the message boxes and file dialogs are
// answered in place.
#include "platform/controls/Buttons.h"
#include "platform/controls/ComCtrls.h"
#include "platform/controls/Dialogs.h"
#include "platform/controls/Forms.h"
#include "velmora/app/Modal.h"
#include "velmora/app/startup/Startup.h"
#include "velmora/designer/RTDesigner.h"
#include "velmora/dialogs/UErro.h"
#include "velmora/dialogs/UPergunta.h"
#include "velmora/project/FormFiles.h"
#include "velmora/project/FormForma.h"
#include "velmora/project/FormProjeto.h"
#include "velmora/properties/FormPropriedades.h"

#include "support/RealInput.h"

#include <QComboBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

class SessaoDesigner : public ::testing::Test {
public:
    QTemporaryDir pasta;
    QStringList erros;                   // texts of the error boxes
    QList<uint16_t> respostas;           // answers to the save question (Sim 6, Não 7)
    int perguntas = 0;
    QList<QString> escolhas;             // file chosen in each file dialog; empty = cancel
    std::function<int(QDialog&)> modal;  // answers a modal dialog; default: cancel

    RotinaMensagem erroAnterior;
    RotinaPergunta perguntaAnterior;
    RotinaPergunta perguntaCancelaAnterior;
    std::function<bool(TCommonDialog&)> execAnterior;
    std::function<int(QDialog&)> modalAnterior;

    void SetUp() override
    {
        ASSERT_TRUE(pasta.isValid());
        RegistraClasses();
        IniciaAplicacao();
        erroAnterior = MensagemErroRotina;
        MensagemErroRotina = [this](const QString&, const QString& m, bool) { erros << m; };
        perguntaAnterior = MensagemPerguntaRotina;
        MensagemPerguntaRotina = [this](const QString&, const QString&, bool) -> uint16_t {
            ++perguntas;
            return respostas.isEmpty() ? 7 : respostas.takeFirst();
        };
        perguntaCancelaAnterior = MensagemPerguntaCancelaRotina;
        MensagemPerguntaCancelaRotina = MensagemPerguntaRotina;
        execAnterior = TCommonDialog::ExecuteRoutine;
        TCommonDialog::ExecuteRoutine = [this](TCommonDialog& d) {
            auto* arquivo = dynamic_cast<TOpenDialog*>(&d);
            if (!arquivo) return false;
            const QString escolha = escolhas.isEmpty() ? QString() : escolhas.takeFirst();
            if (escolha.isEmpty()) return false;
            arquivo->SetFileName(escolha);
            return true;
        };
        modalAnterior = ExecutaModalRotina;
        ExecutaModalRotina = [this](QDialog& d) { return modal ? modal(d) : int(QDialog::Rejected); };
        CriaJanelas();
        FormProjeto->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(FormProjeto));
        ASSERT_TRUE(QTest::qWaitFor([] { return FormForma && FormForma->Widget()->isVisible(); }));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(FormForma->Widget()));
    }

    void TearDown() override
    {
        while (QWidget* p = QApplication::activePopupWidget()) p->close();
        realinput::Held() = {};
        if (FormForma) FormForma->Alterada = false;
        LiberaJanelas();
        MensagemErroRotina = erroAnterior;
        MensagemPerguntaRotina = perguntaAnterior;
        MensagemPerguntaCancelaRotina = perguntaCancelaAnterior;
        TCommonDialog::ExecuteRoutine = execAnterior;
        ExecutaModalRotina = modalAnterior;
    }

    QWidget* Superficie() const { return FormForma->Widget(); }
    TRTDesigner* Designer() const { return FormProjeto->RTDesigner; }

    // "Rodar > Mode de Edição", then the pointer goes over the surface.
    void ModoEdicao()
    {
        FormProjeto->ItemMenu(QStringLiteral("ModedeEdio1"))->Click();
        ASSERT_TRUE(realinput::Activate(Superficie()));
        realinput::PointerTo(Superficie(), QPoint(300, 10));
        ASSERT_TRUE(Designer()->EditMode());
    }

    // A palette button, then a click on the surface at `p` (client coordinates).
    TComponent* Solta(const char* aba, const char* botao, QPoint p, TControl* onde = nullptr)
    {
        QWidget* alvo = onde ? onde->Widget() : Superficie();
        const int antes = FormForma->ComponentCount();
        EXPECT_TRUE(realinput::Activate(FormProjeto));
        FormProjeto->TelaComponentes->SetActivePage(FormProjeto->Aba(QString::fromLatin1(aba)));
        realinput::Click(FormProjeto->BotaoPaleta(QString::fromLatin1(botao))->Widget(), QPoint(14, 14));
        EXPECT_TRUE(realinput::Activate(alvo));
        realinput::Click(alvo, p);
        QApplication::processEvents();
        for (int i = antes; i < FormForma->ComponentCount(); ++i)
            if (FormForma->Components(i)->Tag() != 65000) return FormForma->Components(i);
        return nullptr;
    }

    // Entries of the property editor's component list, by name.
    QStringList NomesNaLista() const
    {
        QStringList nomes;
        for (int i = 0; i < FormPropriedades->EComponentes->count(); ++i)
            nomes << FormPropriedades->EComponentes->itemText(i).section(QLatin1Char(':'), 0, 0);
        return nomes;
    }

    // Types `texto` into the value cell of the row of `caminho` and leaves it
    // with Enter, as a person would in the property editor.
    void Escreve(const QString& caminho, const QString& texto)
    {
        TFormPropriedades& f = *FormPropriedades;
        const int r = int(f.ListaPropriedades.indexOf(caminho)) + 1;
        ASSERT_GT(r, 0) << caminho.toStdString();
        // A window manager may keep the focus where the person last typed;
        // the keys go to the property editor's window all the same.
        for (int tentativa = 0; tentativa < 3 && !realinput::Activate(&f); ++tentativa) {
        }
        f.GPropriedades->SetTopRow(r);
        realinput::Click(f.GPropriedades->viewport(), f.GPropriedades->CellRect(1, r).center());
        // Then into the editor the row shows over its cell.
        QWidget* editor = nullptr;
        for (QWidget* w : {static_cast<QWidget*>(f.EPropriedadeString), static_cast<QWidget*>(f.CPropriedadeCombo),
                           static_cast<QWidget*>(f.EPropriedadeInteger)})
            if (w->isVisible() && w->isEnabled()) editor = w;
        ASSERT_NE(editor, nullptr) << caminho.toStdString();
        realinput::Click(editor, editor->rect().center());
        realinput::KeyTo(&f, Qt::Key_A, Qt::ControlModifier);
        realinput::TypeTo(&f, texto);
        realinput::KeyTo(&f, Qt::Key_Return);
        QApplication::processEvents();
    }

    // The menu open now, and a click on its item with `texto`.
    static QMenu* MenuAberto() { return qobject_cast<QMenu*>(QApplication::activePopupWidget()); }
    static bool ClicaItem(QMenu* menu, const QString& texto)
    {
        for (QAction* a : menu->actions())
            if (a->text().remove(QLatin1Char('&')) == texto) {
                realinput::Click(menu, menu->actionGeometry(a).center());
                QApplication::processEvents();
                return true;
            }
        return false;
    }
};
