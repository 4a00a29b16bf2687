// Copy, paste and removal of the designer's selection: icons of non-visual
// components are never copied, and removing an icon frees its component.
#include "EditorPropriedades.h"
#include "FormForma.h"
#include "FormProjeto.h"

#include "platform/rtti/Exceptions.h"
#include "velmora/designer/RTDesigner.h"

namespace {
constexpr int kIcone = 65000;
}

void TFormProjeto::CopiaComponentes()
{
    for (bool achou = true; achou;) {
        achou = false;
        for (int i = 0; i < RTDesigner->SelectedCount(); ++i) {
            TControl* c = RTDesigner->Selected(i);
            if (c->Tag() == kIcone) {
                RTDesigner->UnselectControl(c);
                c->Repaint();
                achou = true;
                break;
            }
        }
    }
    RTDesigner->CopyToClipboard();
}

void TFormProjeto::ColaComponentes()
{
    if (!FormForma) return;
    const int antes = FormForma->ComponentCount();
    try {
        RTDesigner->PasteFromClipboard();
    } catch (const EParserError& e) {
        throw Exception(QStringLiteral("A área de transferência não contém componentes.\r\n") + e.Message());
    }
    if (FormForma->ComponentCount() != antes) MarcaAlterada();
    FormForma->ElevaIcones();
    EditorPropriedades().AtualizaListaComponentes();
}

void TFormProjeto::ApagaComponentes()
{
    std::vector<TControl*> selecionados;
    for (int i = 0; i < RTDesigner->SelectedCount(); ++i) selecionados.push_back(RTDesigner->Selected(i));
    for (TControl* c : selecionados) EditorPropriedades().RemoveComponente(c->Name(), true);
    if (FormForma)
        for (TControl* c : selecionados)
            if (c->Tag() == kIcone)
                if (TComponent* componente = FormForma->FindComponent(c->Hint()); componente && componente != c)
                    componente->Free();
    RTDesigner->DeleteSelected();
    if (!selecionados.empty()) MarcaAlterada();
    // Children of a removed container went with it: the list is read anew.
    EditorPropriedades().AtualizaListaComponentes();
    if (FormForma) EditorPropriedades().SelecionaComponente(FormForma->Name(), true);
}
