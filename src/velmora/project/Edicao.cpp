// Copy, paste and removal of the designer's selection: icons of non-visual
// components are never copied, and removing an icon frees its component.
#include "velmora/app/Ferramentas.h"
#include "FormForma.h"
#include "FormProjeto.h"

#include "platform/rtti/Exceptions.h"
#include "velmora/designer/RTDesigner.h"

// Leaves only visual components selected, then copies them. The icons stay unselected afterwards.
void TFormProjeto::CopiaComponentes()
{
    // Unselecting shortens the list being walked, so each hit ends the inner loop and the scan
    // starts again at index 0. With a button, an icon and a label selected, pass one drops the
    // icon and pass two finds none and stops.
    for (bool achou = true; achou;) {
        achou = false;
        for (int i = 0; i < RTDesigner->SelectedCount(); ++i) {
            TControl* c = RTDesigner->Selected(i);
            if (EhIcone(c)) {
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
    // A paste counts as a change only if the number of components differs, so an empty paste
    // leaves the form unmarked.
    if (FormForma->ComponentCount() != antes) MarcaAlterada();
    FormForma->ElevaIcones();
    Ferramentas().Propriedades().AtualizaListaComponentes();
}

void TFormProjeto::ApagaComponentes()
{
    // Copied up front because the steps below free components and empty the designer's own
    // selection.
    std::vector<TControl*> selecionados;
    for (int i = 0; i < RTDesigner->SelectedCount(); ++i) selecionados.push_back(RTDesigner->Selected(i));
    for (TControl* c : selecionados) Ferramentas().Propriedades().RemoveComponente(c->Name(), true);
    // An icon's Hint holds the name of its component, so this has to run while the icons still
    // exist, before DeleteSelected.
    if (FormForma)
        for (TControl* c : selecionados)
            if (EhIcone(c))
                if (TComponent* componente = FormForma->FindComponent(c->Hint()); componente && componente != c)
                    componente->Free();
    RTDesigner->DeleteSelected();
    if (!selecionados.empty()) MarcaAlterada();
    // Children of a removed container went with it: the list is read anew.
    Ferramentas().Propriedades().AtualizaListaComponentes();
    if (FormForma) Ferramentas().Propriedades().SelecionaComponente(FormForma->Name(), true);
}
