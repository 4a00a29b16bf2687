/*
 * Lays out a list of field names above OK and Cancel, and hands back the selected names; the
 * buttons only end the dialog with a result, so filling the list and acting on the choice is the
 * caller's work.
 */
#include "BoxCamposAdiciona.h"
#include "velmora/app/Idioma.h"

#include <QGuiApplication>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>

TBoxCamposAdiciona* BoxCamposAdiciona = nullptr;

TBoxCamposAdiciona* CaixaCamposAdiciona() { return JanelaSobDemanda(BoxCamposAdiciona); }

namespace {
constexpr int FaixaInferior = 37;
} // namespace

TBoxCamposAdiciona::TBoxCamposAdiciona(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("BoxCamposAdiciona"));
    setWindowTitle(QStringLiteral("Campos Disponiveis"));
    LCamposDisponiveis = new QListWidget(this);
    LCamposDisponiveis->setObjectName(QStringLiteral("LCamposDisponiveis"));
    LCamposDisponiveis->setSelectionMode(QAbstractItemView::ExtendedSelection);
    BOk = new QPushButton(QStringLiteral("&Ok"), this);
    BOk->setObjectName(QStringLiteral("BOk"));
    BOk->setDefault(true);
    BCancela = new QPushButton(QStringLiteral("&Cancela"), this);
    BCancela->setObjectName(QStringLiteral("BCancela"));
    for (QPushButton* b : {BOk, BCancela}) b->setFixedSize(75, 25);
    connect(BOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(BCancela, &QPushButton::clicked, this, &QDialog::reject);
    resize(254, 335);
}

// Goes through the rows instead of asking for the selected items, so the names follow the list
// from top to bottom whatever order they were clicked in.
QStringList TBoxCamposAdiciona::Selecionados() const
{
    QStringList nomes;
    for (int i = 0; i < LCamposDisponiveis->count(); ++i)
        if (LCamposDisponiveis->item(i)->isSelected()) nomes << LCamposDisponiveis->item(i)->text();
    return nomes;
}

void TBoxCamposAdiciona::resizeEvent(QResizeEvent* e)
{
    QDialog::resizeEvent(e);
    const int w = width(), h = height();
    LCamposDisponiveis->setGeometry(13, 13, std::max(10, w - 13 - 14), std::max(10, h - 13 - FaixaInferior));
    // Centres the 25 pixel buttons in the bottom strip: at height 335 this is 335 - 37 + 6 = 304.
    const int topo = h - FaixaInferior + (FaixaInferior - 25) / 2;
    BCancela->move(w - 14 - 75, topo);
    BOk->move(w - 14 - 75 - 8 - 75, topo);
}

void TBoxCamposAdiciona::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // A spontaneous show comes from the window system, such as a restore after minimising; the
    // dialog then stays where the user put it.
    if (e->spontaneous()) return;
    if (QScreen* tela = QGuiApplication::primaryScreen())
        move(tela->availableGeometry().center() - rect().center());
    LCamposDisponiveis->setFocus();
}
