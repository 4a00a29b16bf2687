/*
 * Answers the other tool windows' questions about the project window and its surface by reading
 * the FormProjeto and FormForma globals at each call. Nothing is cached, so one object stays valid
 * while windows and surfaces come and go. Without a project window, sizes come back as 0 and
 * requests do nothing.
 */
#include "FerramentaProjeto.h"
#include "FormForma.h"
#include "FormProjeto.h"

#include "platform/controls/ExtCtrls.h"
#include "velmora/app/Ferramentas.h"
#include "velmora/app/Idioma.h"
#include "velmora/designer/RTDesigner.h"

namespace {

class ProjetoJanela : public IProjeto {
public:
    TComponent* Superficie() const override { return FormForma; }
    // Where the project window's frame ends: the property editor starts there.
    std::optional<int> AlturaProjeto() const override { return FormProjeto ? FormProjeto->BaseDaMoldura() : 0; }
    // A missing window or panel gives 0, not an empty optional, so callers find a value either
    // way.
    std::optional<int> LarguraSuporte() const override
    {
        return FormProjeto && FormProjeto->PSuporte ? FormProjeto->PSuporte->Width() : 0;
    }
    void RenomeiaIcone(const QString& antigo, const QString& novo) override
    {
        if (FormProjeto) FormProjeto->RenomeiaIcone(antigo, novo);
    }
    void RepositionGrabHandles() override
    {
        if (FormProjeto && FormProjeto->RTDesigner) FormProjeto->RTDesigner->RepositionGrabHandles();
    }
    // The property editor's field and table lists are not filled from here yet.
    QStringList NomesCampos(TComponent*) const override { return {}; }
    QStringList NomesTabelas() const override { return {}; }
    int Idioma() const override { return IdiomaInterface; }
    void Alterou() override
    {
        if (FormProjeto) FormProjeto->MarcaAlterada();
    }
    void PreparaCampoPendente(TComponent* fonte, const QString& campo, bool memo) override
    {
        if (FormProjeto) FormProjeto->PreparaCampoPendente(fonte, campo, memo);
    }
};

} // namespace

// The object is built on the first call and shared by later ones, so callers may keep the
// reference.
IProjeto& FerramentaProjeto()
{
    static ProjetoJanela projeto;
    return projeto;
}
