/*
 * Keeps a numbered list of messages in a tool window that appears with the first of them. Other
 * windows reach it as an IMensagens in the tool hub, where it stays from the end of its
 * constructor until its destructor. A new message shows the window, which places itself along the
 * bottom of the work area, and a double click opens the message in an error box.
 */
#include "FormMensagens.h"
#include "platform/controls/ApplicationEvents.h"

#include "velmora/app/AreaDeTrabalho.h"
#include "velmora/dialogs/UErro.h"

#include <QApplication>
#include <QListWidget>
#include <QShowEvent>
#include <QVBoxLayout>

TFormMensagens* FormMensagens = nullptr;

TFormMensagens::TFormMensagens(QWidget* parent) : QWidget(parent, Qt::Tool)
{
    setObjectName(QStringLiteral("FormMensagens"));
    setWindowTitle(QStringLiteral("Mensagens"));
    resize(705, 44);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    LMensagens = new QListWidget(this);
    LMensagens->setObjectName(QStringLiteral("LMensagens"));
    QPalette pal = LMensagens->palette();
    pal.setColor(QPalette::Text, Qt::black);
    LMensagens->setPalette(pal);
    LMensagens->setToolTip(QStringLiteral("Execute um Duplo Click,\r\nsobre a Mensagem,\r\npara mais Detalhes."));
    layout->addWidget(LMensagens);
    connect(LMensagens, &QListWidget::itemDoubleClicked, this, Guarded([this] { LMensagensDblClick(); }));
    // Done last, when LMensagens exists and a message can be taken. The destructor withdraws the
    // same interface pointer.
    Ferramentas().Instala(static_cast<IMensagens*>(this));
}

TFormMensagens::~TFormMensagens() { Ferramentas().Retira(static_cast<IMensagens*>(this)); }

void TFormMensagens::AdicionaMensagem(const QString& texto)
{
    QString linha = texto;
    linha.remove(QLatin1Char('\r'));
    linha.remove(QLatin1Char('\n'));
    show();
    // The number comes from the count before the insertion, so the first message reads "1: ...".
    LMensagens->addItem(QString::number(LMensagens->count() + 1) + QStringLiteral(": ") + linha);
    LMensagens->setCurrentRow(LMensagens->count() - 1);
}

void TFormMensagens::AjustaPosicao()
{
    int esquerda = 0, topo = 0, direita = 0, fundo = 0;
    AreaDeTrabalho(esquerda, topo, direita, fundo);
    // The property editor is reached by its name: it is made before this
    // window and knows nothing of it.
    int x = esquerda;
    // With no property editor open, x stays at the left edge of the work area. With one at x 0 and
    // 300 wide, this window starts at 300 and fills the rest of the width.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("FormPropriedades")) x = w->x() + w->frameGeometry().width();
    const QRect moldura = frameGeometry();
    // resize() takes the size without the frame, so the frame's share has to come off the
    // available width.
    const int extraLargura = moldura.width() - width();
    move(x, fundo - moldura.height());
    resize(std::max(1, direita - x - extraLargura), height());
}

void TFormMensagens::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    // A spontaneous event comes from the window system, as on restoring a minimised window; the
    // window then stays where the user put it.
    if (!e->spontaneous()) AjustaPosicao();
}

void TFormMensagens::LMensagensDblClick()
{
    const QListWidgetItem* item = LMensagens->currentItem();
    // A list can have a current item that is not selected, so both are checked.
    if (!item || !item->isSelected()) return;
    MensagemErroRotina(QStringLiteral("ERRO"), item->text(), true);
}
