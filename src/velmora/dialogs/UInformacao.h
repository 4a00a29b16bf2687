#pragma once
// The information box and its entry routine.
#include "UErro.h"

class TBoxInformacao : public TBoxMensagem {
    Q_OBJECT
public:
    explicit TBoxInformacao(QWidget* parent = nullptr);
    QPushButton* BOk = nullptr;
};

void MsgInformacao(const QString& titulo, const QString& mensagem, bool beep);

extern RotinaMensagem MensagemInformacaoRotina;
