/*
 * An empty top-level window with an object name; the global starts null.
 */
#include "FormPropriedades.h"

TFormPropriedades* FormPropriedades = nullptr;

TFormPropriedades::TFormPropriedades(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("FormPropriedades"));
}
