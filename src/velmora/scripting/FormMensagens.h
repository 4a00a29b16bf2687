#pragma once
// The messages window: the numbered list of the errors the property editor
// met while writing values. Hidden until the first message. The other
// windows reach it through the tool hub.
#include "velmora/app/Ferramentas.h"

#include <QWidget>

class QListWidget;

class TFormMensagens : public QWidget, public IMensagens {
    Q_OBJECT
public:
    explicit TFormMensagens(QWidget* parent = nullptr);
    ~TFormMensagens() override;

    // Shows the window and appends "n: text", the line breaks of text removed.
    void AdicionaMensagem(const QString& texto) override;
    void AjustaPosicao();
    void LMensagensDblClick();

    QListWidget* LMensagens = nullptr;

protected:
    void showEvent(QShowEvent* e) override;
};

extern TFormMensagens* FormMensagens;
