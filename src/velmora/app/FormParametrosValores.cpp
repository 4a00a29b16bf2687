#include "FormParametrosValores.h"

TFormParametrosValores* FormParametrosValores = nullptr;

TFormParametrosValores::TFormParametrosValores(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("FormParametrosValores"));
}
