#pragma once
// The yes/no question box and its entry routine: 6 for yes, 7 for no.
#include "BoxMensagem.h"

#include <cstdint>

class TBoxPergunta : public TBoxMensagem {
    Q_OBJECT
public:
    explicit TBoxPergunta(QWidget* parent = nullptr);
    QPushButton* BSim = nullptr;
    QPushButton* BNao = nullptr;
    // 0 while shown, 6 after "&Sim", 7 after "&Não".
    uint16_t Resposta = 0;

protected:
    void keyPressEvent(QKeyEvent* e) override;
};

uint16_t MsgPergunta(const QString& titulo, const QString& mensagem, bool beep);

using RotinaPergunta = std::function<uint16_t(const QString& titulo, const QString& mensagem, bool beep)>;
extern RotinaPergunta MensagemPerguntaRotina;
