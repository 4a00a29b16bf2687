/*
 * Ties the property editor to the project window and the design surface in both directions. Calls
 * towards the editor go through one IEditorPropriedades object registered with
 * DefineEditorPropriedades; calls from it go through the functions stored in LigacoesPropriedades.
 * Both sides look up the global window pointers at the moment of each call, so the windows may be
 * created or destroyed after the connection is made.
 */
#include "Ligacoes.h"

#include "platform/controls/ExtCtrls.h"
#include "velmora/designer/RTDesigner.h"
#include "velmora/properties/FormPropriedades.h"
#include "velmora/project/EditorPropriedades.h"
#include "velmora/project/FormForma.h"
#include "velmora/project/FormProjeto.h"

namespace {

// The property editor as the project window and the surface see it.
class EditorJanela : public IEditorPropriedades {
public:
    void AtualizaListaComponentes() override { if (FormPropriedades) FormPropriedades->AtualizaListaComponentes(); }
    void AdicionaComponente(const QString& nome, const QString& classe) override
    {
        if (FormPropriedades) FormPropriedades->AdicionaComponente(nome, classe);
    }
    void RemoveComponente(const QString& nome, bool prefixo) override
    {
        if (FormPropriedades) FormPropriedades->RemoveComponente(nome, prefixo);
    }
    void SelecionaComponente(const QString& nome, bool force) override
    {
        if (FormPropriedades) FormPropriedades->SelecionaComponente(nome, force);
    }
    TComponent* ComponenteSelecionado() const override
    {
        // Null means either that nothing is selected or that the property window does not exist;
        // callers cannot tell the two apart.
        return FormPropriedades ? FormPropriedades->ComponenteSelecionado() : nullptr;
    }
    void EditaItens() override { if (FormPropriedades) FormPropriedades->EditaItens(); }
    void Mostra() override { if (FormPropriedades) FormPropriedades->show(); }
    void Fecha() override { if (FormPropriedades) FormPropriedades->hide(); }
};

// Registered by address, so it has static storage: the pointer stays good from LigaJanelas until
// DesligaJanelas withdraws it.
EditorJanela editorJanela;

} // namespace

void LigaJanelas()
{
    LigacoesPropriedades.Superficie = []() -> TComponent* { return FormForma; };
    LigacoesPropriedades.AlturaProjeto = [] { return FormProjeto ? FormProjeto->BaseDaMoldura() : 0; };
    LigacoesPropriedades.LarguraSuporte = [] {
        return FormProjeto && FormProjeto->PSuporte ? FormProjeto->PSuporte->Width() : 0;
    };
    LigacoesPropriedades.RenomeiaIcone = [](const QString& antigo, const QString& novo) {
        if (FormProjeto) FormProjeto->RenomeiaIcone(antigo, novo);
    };
    LigacoesPropriedades.RepositionGrabHandles = [] {
        if (FormProjeto && FormProjeto->RTDesigner) FormProjeto->RTDesigner->RepositionGrabHandles();
    };
    // Read on each call rather than captured, so a later change of IdiomaInterface is seen.
    LigacoesPropriedades.Idioma = [] { return IdiomaInterface; };
    LigacoesPropriedades.Alterou = [] { if (FormProjeto) FormProjeto->MarcaAlterada(); };
    LigacoesPropriedades.PreparaCampoPendente = [](TComponent* fonte, const QString& campo, bool memo) {
        if (FormProjeto) FormProjeto->PreparaCampoPendente(fonte, campo, memo);
    };
    DefineEditorPropriedades(&editorJanela);
}

void DesligaJanelas()
{
    // Undone in the reverse order of LigaJanelas: the editor is withdrawn before the functions are
    // reset.
    DefineEditorPropriedades(nullptr);
    LigacoesPropriedades = {};
}
