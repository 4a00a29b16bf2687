#pragma once
// The yes/no question box and its entry routines: 6 for yes, 7 for no, and,
// where the question can be taken back, 2 for "&Cancelar".
#include "BoxMensagem.h"

#include <cstdint>

class TBoxPergunta : public TBoxMensagem {
    Q_OBJECT
public:
    // With `cancelavel` a third button, "&Cancelar", takes the question back;
    // Esc and the close icon then mean Cancelar instead of Não.
    explicit TBoxPergunta(QWidget* parent = nullptr, bool cancelavel = false);
    QPushButton* BSim = nullptr;
    QPushButton* BNao = nullptr;
    QPushButton* BCancela = nullptr;
    // 0 while shown, 6 after "&Sim", 7 after "&Não", 2 after "&Cancelar".
    uint16_t Resposta = 0;

protected:
    void keyPressEvent(QKeyEvent* e) override;
};

uint16_t MsgPergunta(const QString& titulo, const QString& mensagem, bool beep);
// Sim, Não or Cancelar: 6, 7 or 2.
uint16_t MsgPerguntaCancela(const QString& titulo, const QString& mensagem, bool beep);

using RotinaPergunta = std::function<uint16_t(const QString& titulo, const QString& mensagem, bool beep)>;
extern RotinaPergunta MensagemPerguntaRotina;
// The question asked before work would be thrown away (save a changed form?):
// 6 saves, 7 goes on without saving, 2 leaves everything as it was.
extern RotinaPergunta MensagemPerguntaCancelaRotina;
