#include "FormMensagens.h"

TFormMensagens* FormMensagens = nullptr;

TFormMensagens::TFormMensagens(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("FormMensagens"));
}
