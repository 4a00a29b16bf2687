/*
 * An empty dialog that sets its object name; the global starts null.
 */
#include "BoxImage.h"

TBoxImage* BoxImage = nullptr;

TBoxImage::TBoxImage(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("BoxImage"));
}
