#include "FormProjeto.h"
#include "FormForma.h"

#include <QEvent>

TFormProjeto* FormProjeto = nullptr;
TFormForma* FormForma = nullptr;

TFormProjeto::TFormProjeto(QWidget* parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("FormProjeto"));
    setWindowTitle(QStringLiteral("Velmora"));
}

bool TFormProjeto::event(QEvent* e)
{
    const bool handled = QMainWindow::event(e);
    if (e->type() == QEvent::WindowActivate) emit Ativada();
    return handled;
}
