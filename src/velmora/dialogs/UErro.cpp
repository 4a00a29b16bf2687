/*
 * Shows an error message in a red box with a single OK button. MsgErro creates the box, sets its
 * text and hands it to MostraBox, which runs and frees it; MensagemErroRotina starts out pointing
 * to MsgErro.
 */
#include "UErro.h"

#include <QPushButton>
#include <QStyle>

RotinaMensagem MensagemErroRotina = MsgErro;

TBoxErro::TBoxErro(QWidget* parent)
    : TBoxMensagem({.Cor = QColor(255, 0, 0),
                    .Selo = QRect(8, 8, 65, 65),
                    .Simbolo = QStringLiteral("e"),
                    .FonteSimbolo = QStringLiteral("Geometr231 Hv BT"),
                    .TamanhoSimbolo = 48,
                    .CorSimbolo = Qt::black,
                    .FundoMensagem = QColor(187, 0, 0),
                    .TextoMensagem = Qt::white,
                    .Largura = 541},
                   parent)
{
    setObjectName(QStringLiteral("boxErro"));
    BOk = CriaBotao(QStringLiteral("BOk"), QStringLiteral("OK"), 256, QStringLiteral("Fecha\nDiálogo"));
    BOk->setIcon(style()->standardIcon(QStyle::SP_DialogOkButton));
    BOk->setDefault(true);
    connect(BOk, &QPushButton::clicked, this, &QDialog::accept);
    // Gives the button the focus from the start, so the keyboard can close the box at once.
    BOk->setFocus();
}

void MsgErro(const QString& titulo, const QString& mensagem, bool beep)
{
    auto* box = new TBoxErro();
    // Has to come before MostraBox, which destroys the box before it returns.
    box->DefineTexto(titulo, mensagem);
    MostraBox(box, beep);
}
