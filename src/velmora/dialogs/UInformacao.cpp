/*
 * Shows a notice in a yellow box with a single OK button: MsgInformacao builds the box, gives it
 * its title and text and passes it to MostraBox, while MensagemInformacaoRotina holds that routine
 * so that calls can go through a replaceable function.
 */
#include "UInformacao.h"

#include <QPushButton>
#include <QStyle>

RotinaMensagem MensagemInformacaoRotina = MsgInformacao;

TBoxInformacao::TBoxInformacao(QWidget* parent)
    : TBoxMensagem({.Cor = QColor(255, 255, 0),
                    .Selo = QRect(8, 8, 65, 73),
                    .Simbolo = QStringLiteral("!!"),
                    .FonteSimbolo = QStringLiteral("Times New Roman"),
                    .TamanhoSimbolo = 48,
                    .CorSimbolo = Qt::black,
                    .FundoMensagem = QColor(255, 255, 0),
                    .TextoMensagem = Qt::black,
                    .Largura = 540},
                   parent)
{
    setObjectName(QStringLiteral("boxInformacao"));
    BOk = CriaBotao(QStringLiteral("BOk"), QStringLiteral("OK"), 256, QStringLiteral("Fecha\nDiálogo"));
    BOk->setIcon(style()->standardIcon(QStyle::SP_DialogOkButton));
    BOk->setDefault(true);
    // No answer has to be recorded, so the click goes straight to accept.
    connect(BOk, &QPushButton::clicked, this, &QDialog::accept);
    BOk->setFocus();
}

void MsgInformacao(const QString& titulo, const QString& mensagem, bool beep)
{
    auto* box = new TBoxInformacao();
    box->DefineTexto(titulo, mensagem);
    MostraBox(box, beep);
}
