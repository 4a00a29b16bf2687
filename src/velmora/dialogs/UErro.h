#pragma once
// The error box and its entry routine.
#include "BoxMensagem.h"

class TBoxErro : public TBoxMensagem {
    Q_OBJECT
public:
    explicit TBoxErro(QWidget* parent = nullptr);
    QPushButton* BOk = nullptr;
};

void MsgErro(const QString& titulo, const QString& mensagem, bool beep);

// MsgErro unless a test or another caller put something else here.
using RotinaMensagem = std::function<void(const QString& titulo, const QString& mensagem, bool beep)>;
extern RotinaMensagem MensagemErroRotina;
