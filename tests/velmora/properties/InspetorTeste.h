#pragma once
// A design surface with a button, the property editor and the messages
// window, all real and shown offscreen.
#include "platform/controls/Forms.h"
#include "platform/controls/StdCtrls.h"
#include "platform/controls/Dialogs.h"
#include "velmora/app/AreaDeTrabalho.h"
#include "velmora/app/Modal.h"
#include "velmora/dialogs/UErro.h"
#include "velmora/properties/FormPropriedades.h"
#include "velmora/scripting/FormMensagens.h"
#include "ProjetoFalso.h"
#include "support/QtGTest.h"
#include "support/RealInput.h"

#include <QApplication>
#include <QComboBox>
#include <QToolButton>
#include <QListWidget>
#include <QTest>
#include <gtest/gtest.h>

struct InspetorTeste : ::testing::Test {
    TForm* forma = nullptr;
    TButton* botao = nullptr;
    QStringList renomeados;
    ProjetoFalso projeto;

    void SetUp() override
    {
        InitApplication();
        forma = new TForm(nullptr);
        forma->SetName(QStringLiteral("Form1"));
        botao = new TButton(forma);
        botao->SetName(QStringLiteral("Button1"));
        botao->SetParent(forma);
        botao->SetBounds(8, 8, 75, 25);
        projeto.superficie = forma;
        projeto.altura = 90;
        projeto.largura = 90;
        projeto.renomeiaIcone = [this](const QString& a, const QString& n) { renomeados << a + "->" + n; };
        Ferramentas().Instala(&projeto);
        FormMensagens = new TFormMensagens();
        FormPropriedades = new TFormPropriedades();
        FormPropriedades->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(FormPropriedades));
        ASSERT_TRUE(realinput::Activate(FormPropriedades));
    }

    void TearDown() override
    {
        delete FormPropriedades;
        FormPropriedades = nullptr;
        delete FormMensagens;
        FormMensagens = nullptr;
        Ferramentas().Retira(&projeto);
        TCommonDialog::ExecuteRoutine = nullptr;
        ExecutaModalRotina = [](QDialog& d) { return d.exec(); };
        delete forma;
    }

    TFormPropriedades& F() { return *FormPropriedades; }
    int Linha(const QString& caminho) { return int(F().ListaPropriedades.indexOf(caminho)) + 1; }
    QString Valor(const QString& caminho) { return F().GPropriedades->Cells(1, Linha(caminho)); }

    // A person's click on the value cell of the row of `caminho`.
    void ClicaLinha(const QString& caminho)
    {
        const int r = Linha(caminho);
        ASSERT_GT(r, 0) << caminho.toStdString();
        F().GPropriedades->SetTopRow(r);
        realinput::Click(F().GPropriedades->viewport(), F().GPropriedades->CellRect(1, r).center());
    }
    // Focus into an editor, then back to the grid: the editor commits on leaving.
    void Sai(QWidget* editor)
    {
        // On a real display the focus moves only inside the active window: make
        // it active and wait for each move, as a person's Tab would.
        realinput::Activate(editor->window());
        // A click on the row already gave the editor the keys; else it gets them now.
        const auto temFoco = [editor] {
            QWidget* f = QApplication::focusWidget();
            return f && (f == editor || editor->isAncestorOf(f));
        };
        if (!temFoco()) {
            F().GPropriedades->setFocus();
            editor->setFocus();
            QTest::qWaitFor(temFoco, 5000);
        }
        F().GPropriedades->setFocus();
        QTest::qWaitFor([&] { return !temFoco(); }, 5000);
        QApplication::processEvents();
    }
    QStringList Mensagens()
    {
        QStringList l;
        for (int i = 0; i < FormMensagens->LMensagens->count(); ++i) l << FormMensagens->LMensagens->item(i)->text();
        return l;
    }
    QStringList Entradas()
    {
        QStringList l;
        for (int i = 0; i < F().EComponentes->count(); ++i) l << F().EComponentes->itemText(i);
        return l;
    }
};
