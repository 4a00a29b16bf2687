#pragma once
// The project window: the program's main window. Closing it ends the program.
#include <QMainWindow>

class TFormProjeto : public QMainWindow {
    Q_OBJECT
public:
    explicit TFormProjeto(QWidget* parent = nullptr);

signals:
    // Every activation of the window; start-up listens for the first one to
    // drop the splash.
    void Ativada();

protected:
    bool event(QEvent* e) override;
};

extern TFormProjeto* FormProjeto;
