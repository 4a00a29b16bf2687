#include "UPergunta.h"
#include "platform/controls/ApplicationEvents.h"

#include <QKeyEvent>
#include <QPushButton>
#include <QStyle>

RotinaPergunta MensagemPerguntaRotina = MsgPergunta;

TBoxPergunta::TBoxPergunta(QWidget* parent)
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
    BSim = CriaBotao(QStringLiteral("BSim"), QStringLiteral("&Sim"), 184,
                     QStringLiteral("Responde\n'Sim' a este\nDiálogo"));
    BSim->setIcon(style()->standardIcon(QStyle::SP_DialogYesButton));
    BSim->setDefault(true);
    BNao = CriaBotao(QStringLiteral("BNao"), QStringLiteral("&Não"), 304,
                     QStringLiteral("Responde\n'Não' a este\nDiálogo"));
    BNao->setIcon(style()->standardIcon(QStyle::SP_DialogNoButton));
    connect(BSim, &QPushButton::clicked, this, Guarded([this] { Resposta = 6; done(6); }));
    connect(BNao, &QPushButton::clicked, this, Guarded([this] { Resposta = 7; done(7); }));
    BSim->setFocus();
}

void TBoxPergunta::keyPressEvent(QKeyEvent* e)
{
    // Esc is "&Não"'s key, not a plain rejection.
    if (e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier) {
        BNao->click();
        return;
    }
    TBoxMensagem::keyPressEvent(e);
}

uint16_t MsgPergunta(const QString& titulo, const QString& mensagem, bool beep)
{
    auto* box = new TBoxPergunta();
    box->DefineTexto(titulo, mensagem);
    uint16_t resposta = 0;
    QObject::connect(box, &QDialog::finished, box, Guarded([box, &resposta] {
        // Closed by its close icon: no.
        resposta = box->Resposta ? box->Resposta : 7;
    }));
    MostraBox(box, beep);
    return resposta ? resposta : 7;
}
