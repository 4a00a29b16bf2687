/*
 * Drives the designer one random action at a time. Each call to Passo first deals with open
 * popups, then makes sure a form exists, then draws an action. The actions work on the global
 * windows set up by the SessaoDesigner fixture, and queue their message box and file dialog
 * answers there before triggering a command, because those are consumed while the command runs.
 * Problems found by saving and reopening are collected as text for the caller to check, and the
 * latest action's description is kept to tell where a run stopped.
 */
#pragma once
// A long, seeded, random sequence of what a user does in the designer, through
// the real windows and real input: palette clicks, clicks and drags on the
// surface and its controls, grab-handle drags, keys, menu commands, property
// edits with random text, save and reopen of temporary files. Every saved file
// must reopen to the same text; nothing may crash or leak.
#include "SessaoDesigner.h"

#include "platform/controls/ApplicationEvents.h"
#include "platform/controls/Buttons.h"
#include "platform/controls/ComCtrls.h"
#include "velmora/app/startup/Conversao.h"

#include <QFile>
#include <QTableWidget>
#include <random>

// Keeps references to the session and the folder, so both must outlive it. Every draw comes from
// one generator, so adding, removing or reordering a draw changes the rest of the sequence for a
// given seed.
class Macaco {
public:
    Macaco(SessaoDesigner& sessao, QTemporaryDir& pasta, uint32_t semente) : s_(sessao), pasta_(pasta), rng_(semente) {}

    int Salvas() const { return salvas_; }
    QStringList Divergencias() const { return divergencias_; }
    QString UltimaAcao() const { return ultima_; }

    void Passo()
    {
        // An open popup would take the input meant for the windows below. One time in three an
        // item is clicked and the loop looks again, since that click may open another popup;
        // otherwise, or when nothing in it can be clicked, the popup is closed.
        while (QWidget* p = QApplication::activePopupWidget()) {
            if (Sorte(3) == 0 && ClicaItemQualquer(qobject_cast<QMenu*>(p))) continue;
            p->close();
        }
        // The actions below dereference FormForma, so a step that finds none spends itself on
        // creating one.
        if (!FormForma) {
            ultima_ = QStringLiteral("nova forma (nenhuma)");
            FormProjeto->BFormaNovaClick();
            return;
        }
        // The repeated labels are weights: two chances in 14 for the palette, one in 14 for a
        // drag. The default label catches just 13.
        switch (Sorte(14)) {
        case 0: case 1: Paleta(); break;
        case 2: case 3: CliqueEmControle(); break;
        case 4: Arrasto(); break;
        case 5: Alca(); break;
        case 6: case 7: Tecla(); break;
        case 8: Menu(); break;
        case 9: case 10: Propriedade(); break;
        case 11: SalvaEReabre(); break;
        case 12: BotaoDireito(); break;
        default: ModoEdicao(); break;
        }
        QApplication::processEvents();
    }

private:
    // Gives 0 to n - 1. The distribution needs n of at least 1, so callers rule out empty lists
    // first and PontoNa raises a zero width or height to 1.
    int Sorte(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }
    QPoint PontoNa(QWidget* w) { return QPoint(Sorte(std::max(1, w->width())), Sorte(std::max(1, w->height()))); }
    QWidget* Superficie() { return FormForma->Widget(); }

    TControl* ControleQualquer()
    {
        // Controls that are not showing are left out because a click could not reach them. With
        // none left the result is null, and callers use the surface instead.
        std::vector<TControl*> controles;
        for (TComponent* c : FormForma->ComponentList())
            if (auto* ctl = As<TControl>(c); ctl && ctl->Showing()) controles.push_back(ctl);
        return controles.empty() ? nullptr : controles[size_t(Sorte(int(controles.size())))];
    }

    void ModoEdicao()
    {
        ultima_ = QStringLiteral("modo de edição");
        FormProjeto->ItemMenu(QStringLiteral("ModedeEdio1"))->Click();
        realinput::Activate(Superficie());
    }

    void Paleta()
    {
        TTabSheet* aba = FormProjeto->Abas[size_t(Sorte(int(FormProjeto->Abas.size())))];
        std::vector<TSpeedButton*> botoes;
        for (int i = 0; i < aba->ControlCount(); ++i)
            if (auto* b = As<TSpeedButton>(aba->Controls(i)); b && b->Enabled()) botoes.push_back(b);
        if (botoes.empty()) return;
        TSpeedButton* b = botoes[size_t(Sorte(int(botoes.size())))];
        ultima_ = QStringLiteral("paleta ") + b->Name();
        realinput::Activate(FormProjeto);
        FormProjeto->TelaComponentes->SetActivePage(aba);
        realinput::Click(b->Widget(), QPoint(14, 14));
        // Handlers ran during the click, so the form is checked again before its surface is used.
        if (!FormForma) return;
        realinput::Activate(Superficie());
        realinput::Click(Superficie(), PontoNa(Superficie()));
    }

    void CliqueEmControle()
    {
        TControl* c = ControleQualquer();
        QWidget* w = c ? c->Widget() : Superficie();
        ultima_ = QStringLiteral("clique em ") + (c ? c->Name() : QStringLiteral("superfície"));
        realinput::Activate(w);
        realinput::Click(w, PontoNa(w), Qt::LeftButton, Sorte(4) == 0 ? Qt::ShiftModifier : Qt::NoModifier);
    }

    void Arrasto()
    {
        ultima_ = QStringLiteral("arrasto");
        realinput::Activate(Superficie());
        realinput::Drag(Superficie(), PontoNa(Superficie()), PontoNa(Superficie()),
                        Sorte(3) == 0 ? Qt::ControlModifier : Qt::NoModifier);
    }

    void Alca()
    {
        TRTDesigner* d = FormProjeto->RTDesigner;
        // Without grab handles, or when the drawn one is hidden, the step becomes a plain drag.
        if (!d->GrabHandlesExist()) return Arrasto();
        TGrabHandle* h = d->GrabHandle(Sorte(8));
        if (!h->Showing()) return Arrasto();
        ultima_ = QStringLiteral("alça");
        QWidget* w = Superficie();
        // Drag takes both ends in the surface's coordinates, so the handle's centre is mapped
        // there; mapTo requires the surface to be an ancestor of the handle. Each offset runs from
        // -40 to 40.
        const QPoint de = h->Widget()->mapTo(w, h->Widget()->rect().center());
        realinput::Drag(w, de, de + QPoint(Sorte(81) - 40, Sorte(81) - 40));
    }

    void Tecla()
    {
        static const std::pair<Qt::Key, Qt::KeyboardModifiers> teclas[] = {
            {Qt::Key_Delete, Qt::NoModifier}, {Qt::Key_C, Qt::ControlModifier}, {Qt::Key_V, Qt::ControlModifier},
            {Qt::Key_Left, Qt::ControlModifier}, {Qt::Key_Down, Qt::ShiftModifier}, {Qt::Key_Escape, Qt::NoModifier},
            {Qt::Key_Right, Qt::ShiftModifier}, {Qt::Key_Up, Qt::ControlModifier}, {Qt::Key_A, Qt::ControlModifier},
            {Qt::Key_Tab, Qt::NoModifier}, {Qt::Key_Z, Qt::ControlModifier}, {Qt::Key_Y, Qt::ControlModifier},
        };
        const auto& [k, m] = teclas[Sorte(int(std::size(teclas)))];
        // The key is logged as its decimal Qt code, without modifiers: Ctrl+C gives "tecla 67".
        ultima_ = QStringLiteral("tecla %1").arg(int(k));
        realinput::Activate(Superficie());
        // Code that handles a key may ask where the pointer is, so it is placed over the surface
        // first.
        realinput::PointerTo(Superficie(), PontoNa(Superficie()));
        realinput::Key(k, m);
    }

    void Menu()
    {
        static const char* const itens[] = {"MCopiar", "MColar", "MRemover", "MNovaForma", "MDesfazer", "MRefazer"};
        const char* nome = itens[Sorte(int(std::size(itens)))];
        ultima_ = QStringLiteral("menu ") + QLatin1String(nome);
        // Queues one answer, 6 (Sim) or 7 (Não). Further questions get the fixture's default of 7,
        // and further file dialogs are cancelled.
        s_.respostas << (Sorte(2) ? 6 : 7);
        s_.escolhas << pasta_.filePath(QStringLiteral("nova%1.kvf").arg(salvas_));
        try {
            FormProjeto->ItemMenu(QLatin1String(nome))->Click();
        } catch (const std::exception& e) {
            ReportException(e);  // as the menu's own event would
        }
        // Answers the command did not use must not reach a dialog of a later step.
        s_.respostas.clear();
        s_.escolhas.clear();
    }

    void Propriedade()
    {
        if (!FormPropriedades->isVisible()) FormPropriedades->show();
        QComboBox* lista = FormPropriedades->EComponentes;
        if (lista->count() == 0) return;
        lista->setCurrentIndex(Sorte(lista->count()));
        // Row 0 is not a property, so r starts at 1 and matches entry r - 1 of ListaPropriedades.
        const int linhas = FormPropriedades->GPropriedades->RowCount() - 1;
        if (linhas < 1) return;
        const int r = 1 + Sorte(linhas);
        static const QString letras = QStringLiteral("aZ09 -_'\"[],.çã#");
        QString texto;
        for (int i = Sorte(8); i > 0; --i) texto += letras[Sorte(int(letras.size()))];
        // Half the time the random text, 0 to 7 characters long, gives way to an integer from -20
        // to 379, so numeric properties also get values they can parse.
        if (Sorte(2)) texto = QString::number(Sorte(400) - 20);
        ultima_ = QStringLiteral("propriedade %1 = %2").arg(FormPropriedades->ListaPropriedades.value(r - 1), texto);
        TFormPropriedades& f = *FormPropriedades;
        realinput::Activate(&f);
        // The row is scrolled into view before its cell rectangle is asked for; an invalid
        // rectangle ends the step.
        f.GPropriedades->SetTopRow(r);
        f.GPropriedades->SetRow(r);
        const QRect celula = f.GPropriedades->CellRect(1, r);
        if (!celula.isValid()) return;
        realinput::Click(f.GPropriedades->viewport(), celula.center());
        realinput::KeyTo(&f, Qt::Key_A, Qt::ControlModifier);
        realinput::TypeTo(&f, texto);
        realinput::KeyTo(&f, Qt::Key_Return);
    }

    void BotaoDireito()
    {
        TControl* c = ControleQualquer();
        QWidget* w = c ? c->Widget() : Superficie();
        ultima_ = QStringLiteral("botão direito");
        realinput::Activate(w);
        // A menu still open after this is handled by the popup loop of the next step.
        realinput::Click(w, PontoNa(w), Qt::RightButton);
    }

    bool ClicaItemQualquer(QMenu* menu)
    {
        if (!menu) return false;
        std::vector<QAction*> acoes;
        // Entries that open a submenu are skipped along with disabled ones and separators, so the
        // click lands on a command.
        for (QAction* a : menu->actions())
            if (a->isEnabled() && !a->isSeparator() && !a->menu()) acoes.push_back(a);
        if (acoes.empty()) return false;
        QAction* a = acoes[size_t(Sorte(int(acoes.size())))];
        // The text is read before the click, which may free the menu and its actions.
        ultima_ = QStringLiteral("item ") + a->text();
        realinput::Click(menu, menu->actionGeometry(a).center());
        return true;
    }

    static QByteArray Texto(const QString& arquivo)
    {
        QFile f(arquivo);
        if (!f.open(QIODevice::ReadOnly)) return {};
        return TextoDaForma(f.readAll());
    }

    void SalvaEReabre()
    {
        // The number advances after a successful save, so a failed or declined one leaves its name
        // to be used again.
        const QString arquivo = pasta_.filePath(QStringLiteral("passo%1.kvf").arg(salvas_));
        ultima_ = QStringLiteral("salva e reabre ") + arquivo;
        s_.escolhas << arquivo;
        try {
            if (!ArquivosForma(*FormProjeto).SalvaForma(true)) return;
        } catch (const std::exception& e) {
            divergencias_ << QStringLiteral("falha ao salvar: ") + QString::fromUtf8(e.what());
            return;
        }
        ++salvas_;
        // Read before reopening, because the second save writes over the same file.
        const QByteArray antes = Texto(arquivo);
        if (!ArquivosForma(*FormProjeto).AbreArquivo(arquivo)) {
            divergencias_ << QStringLiteral("não reabriu: ") + arquivo;
            return;
        }
        ArquivosForma(*FormProjeto).SalvaForma(false);
        const QByteArray depois = Texto(arquivo);
        if (antes != depois) {
            // The first line that differs tells what the reopen changed.
            const QList<QByteArray> a = antes.split('\n'), b = depois.split('\n');
            qsizetype i = 0;
            while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
            if (qEnvironmentVariableIsSet("VELMORA_VERBOSO")) {
                QFile fa(QStringLiteral("/tmp/velmora-antes.txt")), fb(QStringLiteral("/tmp/velmora-depois.txt"));
                if (fa.open(QIODevice::WriteOnly)) fa.write(antes);
                if (fb.open(QIODevice::WriteOnly)) fb.write(depois);
            }
            divergencias_ << QStringLiteral("texto mudou ao reabrir %1, linha %2: \"%3\" -> \"%4\"")
                                 .arg(arquivo)
                                 .arg(i + 1)
                                 .arg(QString::fromUtf8(a.value(i)), QString::fromUtf8(b.value(i)));
        }
    }

    SessaoDesigner& s_;
    QTemporaryDir& pasta_;
    std::mt19937 rng_;
    // Counts first saves that succeeded, not the second save after reopening, and also numbers the
    // file names.
    int salvas_ = 0;
    QStringList divergencias_;
    QString ultima_;
};
