#include "Ferramentas.h"

#include "platform/controls/Controls.h"

#include <QtGlobal>

bool EhIcone(const TComponent* c) { return c && c->Tag() == TagIcone && c->Is<TControl>(); }

TComponent* PropriedadesMinimo::ComponenteSelecionado() const
{
    // The name is looked up at each call on the surface installed now, so no component pointer is
    // kept that could dangle.
    TComponent* superficie = Ferramentas().Projeto().Superficie();
    if (!superficie || selecionado_.isEmpty()) return nullptr;
    if (selecionado_.compare(superficie->Name(), Qt::CaseInsensitive) == 0) return superficie;
    return superficie->FindComponent(selecionado_);
}

void MensagensMinimo::AdicionaMensagem(const QString& texto) { qWarning("%s", qPrintable(texto)); }

void TFerramentas::RetiraTodas()
{
    propriedades_ = &propriedadesMinimo_;
    projeto_ = &projetoMinimo_;
    mensagens_ = &mensagensMinimo_;
    campos_ = &camposMinimo_;
}

TFerramentas& Ferramentas()
{
    static TFerramentas ferramentas;
    return ferramentas;
}
