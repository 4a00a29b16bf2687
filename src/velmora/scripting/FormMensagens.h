#pragma once
// The messages window (script and property write errors).
#include <QWidget>

class TFormMensagens : public QWidget {
    Q_OBJECT
public:
    explicit TFormMensagens(QWidget* parent = nullptr);
};

extern TFormMensagens* FormMensagens;
