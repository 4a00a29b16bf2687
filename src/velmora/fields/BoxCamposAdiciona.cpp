#include "BoxCamposAdiciona.h"

TBoxCamposAdiciona* BoxCamposAdiciona = nullptr;

TBoxCamposAdiciona::TBoxCamposAdiciona(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("BoxCamposAdiciona"));
}
