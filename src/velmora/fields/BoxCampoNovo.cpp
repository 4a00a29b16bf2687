#include "BoxCampoNovo.h"

TBoxCampoNovo* BoxCampoNovo = nullptr;

TBoxCampoNovo::TBoxCampoNovo(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("BoxCampoNovo"));
}
