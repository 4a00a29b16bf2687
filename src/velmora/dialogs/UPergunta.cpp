/*
 * Asks a yes/no question, optionally with a cancel button, and turns the way the box was closed
 * into a number. Both public routines go through Pergunta, which builds the box, waits in
 * MostraBox and returns the answer. A button stores its number in Resposta and then ends the
 * dialog; the finished handler copies it out, or uses the close value when no button was pressed.
 */
#include "UPergunta.h"
#include "platform/controls/ApplicationEvents.h"

#include <QKeyEvent>
#include <QPushButton>
#include <QStyle>

RotinaPergunta MensagemPerguntaRotina = MsgPergunta;
RotinaPergunta MensagemPerguntaCancelaRotina = MsgPerguntaCancela;

TBoxPergunta::TBoxPergunta(QWidget* parent, bool cancelavel)
    : TBoxMensagem({.Cor = QColor(0, 128, 0),
                    .Selo = QRect(0, 8, 73, 73),
                    .Simbolo = QStringLiteral("S/N"),
                    .FonteSimbolo = QStringLiteral("Times New Roman"),
                    .TamanhoSimbolo = 37,
                    .CorSimbolo = Qt::white,
                    .FundoMensagem = QColor(0, 128, 0),
                    .TextoMensagem = Qt::white,
                    .Largura = 541},
                   parent)
{
    setObjectName(QStringLiteral("boxPergunta"));
    // Three buttons share the row the two stand in, centred on the same spot.
    const int esquerda = cancelavel ? 124 : 184;
    // Two buttons start at 184 and 304, three at 124, 244 and 364; in both rows 244 is the middle
    // of the starts.
    BSim = CriaBotao(QStringLiteral("BSim"), QStringLiteral("&Sim"), esquerda,
                     QStringLiteral("Responde\n'Sim' a este\nDiálogo"));
    BSim->setIcon(style()->standardIcon(QStyle::SP_DialogYesButton));
    BSim->setDefault(true);
    BNao = CriaBotao(QStringLiteral("BNao"), QStringLiteral("&Não"), esquerda + 120,
                     QStringLiteral("Responde\n'Não' a este\nDiálogo"));
    BNao->setIcon(style()->standardIcon(QStyle::SP_DialogNoButton));
    // Resposta is set before done, because done emits finished and the handler in Pergunta reads
    // Resposta at that moment.
    connect(BSim, &QPushButton::clicked, this, Guarded([this] { Resposta = 6; done(6); }));
    connect(BNao, &QPushButton::clicked, this, Guarded([this] { Resposta = 7; done(7); }));
    if (cancelavel) {
        // BCancela stays null without this branch, and keyPressEvent uses that to choose the
        // button for Esc.
        BCancela = CriaBotao(QStringLiteral("BCancela"), QStringLiteral("&Cancelar"), esquerda + 240,
                             QStringLiteral("Desiste, deixando\ntudo como\nestava"));
        BCancela->setIcon(style()->standardIcon(QStyle::SP_DialogCancelButton));
        connect(BCancela, &QPushButton::clicked, this, Guarded([this] { Resposta = 2; done(2); }));
    }
    BSim->setFocus();
}

void TBoxPergunta::keyPressEvent(QKeyEvent* e)
{
    // Esc is "&Não"'s key (or "&Cancelar"'s), not a plain rejection.
    if (e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier) {
        (BCancela ? BCancela : BNao)->click();
        // Stops the base class from handling the same key press after the click.
        return;
    }
    TBoxMensagem::keyPressEvent(e);
}

namespace {
uint16_t Pergunta(const QString& titulo, const QString& mensagem, bool beep, bool cancelavel)
{
    auto* box = new TBoxPergunta(nullptr, cancelavel);
    box->DefineTexto(titulo, mensagem);
    // Closed by its close icon: no, or cancel where there is a Cancelar.
    const uint16_t fechado = cancelavel ? 2 : 7;
    uint16_t resposta = 0;
    // The handler writes into a local of this call, so it relies on the box finishing before
    // Pergunta returns.
    QObject::connect(box, &QDialog::finished, box, Guarded([box, &resposta, fechado] {
        resposta = box->Resposta ? box->Resposta : fechado;
    }));
    MostraBox(box, beep);
    // A remaining 0 means the handler stored nothing; the close value replaces it, so callers get
    // 6, 7 or 2.
    return resposta ? resposta : fechado;
}
} // namespace

uint16_t MsgPergunta(const QString& titulo, const QString& mensagem, bool beep)
{
    return Pergunta(titulo, mensagem, beep, false);
}

uint16_t MsgPerguntaCancela(const QString& titulo, const QString& mensagem, bool beep)
{
    return Pergunta(titulo, mensagem, beep, true);
}
