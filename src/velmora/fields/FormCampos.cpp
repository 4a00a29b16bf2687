#include "FormCampos.h"

TFormCampos* FormCampos = nullptr;

TFormCampos::TFormCampos(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("FormCampos"));
}
