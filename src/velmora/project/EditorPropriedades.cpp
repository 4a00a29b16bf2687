/*
 * Keeps one pointer to the current property editor, never null because installing null falls back
 * to the static minimal one.
 */
#include "EditorPropriedades.h"
#include "FormForma.h"

namespace {
EditorPropriedadesMinimo minimo;
IEditorPropriedades* atual = &minimo;
} // namespace

TComponent* EditorPropriedadesMinimo::ComponenteSelecionado() const
{
    if (!FormForma || selecionado_.isEmpty()) return nullptr;
    // FindComponent looks among what the surface owns, so the surface's own name is tested first.
    if (selecionado_.compare(FormForma->Name(), Qt::CaseInsensitive) == 0) return FormForma;
    return FormForma->FindComponent(selecionado_);
}

IEditorPropriedades& EditorPropriedades() { return *atual; }

void DefineEditorPropriedades(IEditorPropriedades* editor) { atual = editor ? editor : &minimo; }
