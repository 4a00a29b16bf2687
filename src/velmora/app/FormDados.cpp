#include "FormDados.h"

TFormDados* FormDados = nullptr;

VCL_DEFINE_CLASS(TFormDados, TComponent, NoProperties<TFormDados>)

TFormDados::TFormDados(TComponent* owner) : TComponent(owner)
{
    SetName(QStringLiteral("FormDados"));
}
