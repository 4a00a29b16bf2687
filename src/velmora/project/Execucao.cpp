// Run mode: the surface's datasets open, the parameters are asked for, its
// scripts run and bind themselves to events, and a form with a report shows
// the report. Ending the run closes the datasets and gives the designer back
// the form as it was designed: whatever the scripts changed is undone.
#include "FormProjeto.h"
#include "velmora/app/Ferramentas.h"
#include "FormFiles.h"
#include "FormForma.h"
#include "Historico.h"

#include "platform/controls/ApplicationEvents.h"
#include "platform/controls/Buttons.h"
#include "platform/controls/ComCtrls.h"
#include "platform/controls/StdCtrls.h"
#include "platform/report/Report.h"
#include "platform/script/Scripter.h"
#include "velmora/designer/RTDesigner.h"
#include "velmora/dialogs/UErro.h"
#include "velmora/parameters/UParametrosAceita.h"

std::function<void(TComponent* relatorio)> MostraPreviewRotina = [](TComponent* relatorio) {
    // Prepared over the form's open datasets and shown in the preview window.
    if (auto* r = dynamic_cast<TRLReport*>(relatorio)) r->Preview();
};
std::function<bool(const QString& titulo, const QStringList& parametros)> AceitaParametrosRotina = AceitaParametros;

namespace {

std::vector<TatPascalFormScripter*> Scripters(TComponent* superficie)
{
    std::vector<TatPascalFormScripter*> lista;
    for (int i = 0; i < superficie->ComponentCount(); ++i)
        if (auto* s = dynamic_cast<TatPascalFormScripter*>(superficie->Components(i))) lista.push_back(s);
    return lista;
}

bool EhRelatorio(TComponent* c) { return dynamic_cast<TRLReport*>(c) != nullptr; }

// Scripts of the surface, in component order: the bindings of an earlier run
// go, new handlers run after existing ones, and the main block runs.
void RodaScripts(TComponent* superficie, bool tiraPausa)
{
    for (TatPascalFormScripter* s : Scripters(superficie)) {
        s->ReleaseEventBindings();
        s->SetEventSetMode(script::esAddEventOnBottom);
        if (tiraPausa) s->SetPaused(false);
        if (s->HasDefaultScript()) s->Execute();
    }
}

} // namespace

TComponent* TFormProjeto::PrimeiroRelatorio() const
{
    if (!FormForma) return nullptr;
    for (int i = 0; i < FormForma->ComponentCount(); ++i)
        if (EhRelatorio(FormForma->Components(i))) return FormForma->Components(i);
    return nullptr;
}

void TFormProjeto::MostraIcones(bool visivel)
{
    if (!FormForma) return;
    for (int i = FormForma->ComponentCount() - 1; i >= 0; --i) {
        TComponent* c = FormForma->Components(i);
        if (!EhIcone(c)) continue;
        auto* icone = static_cast<TControl*>(c);
        icone->SetVisible(visivel);
        icone->SetEnabled(visivel);
    }
}

void TFormProjeto::BFormaExecutaClick()
{
    if (!FormForma || emExecucao_ || !BFormaExecuta->Enabled()) return;
    // The form as designed, to give back after the run whatever the run did to it.
    try {
        RTDesigner->UnselectAll();
        formaAntes_ = EscreveSuperficie(FormForma);
    } catch (const std::exception& e) {
        MensagemErroRotina(QStringLiteral("ERRO"),
                           QStringLiteral("A forma não pode ser executada: não foi possível guardar o seu desenho.\r\n\"%1\"")
                               .arg(QString::fromUtf8(e.what())),
                           true);
        return;
    }
    alteradaAntes_ = FormForma->Alterada;
    if (Historico) Historico->Registra();  // a change not kept yet belongs to the design
    emExecucao_ = true;
    AtualizaDesfazer();
    try {
        for (int i = 0; i < FormForma->ComponentCount(); ++i)
            if (auto* r = dynamic_cast<TControl*>(FormForma->Components(i)); r && EhRelatorio(r) && r->Parent())
                RTDesigner->SetBaseControl(r->Parent());
        BFormaExecuta->SetEnabled(false);
        BFormaPara->SetEnabled(true);
        TelaComponentes->SetEnabled(false);
        Ferramentas().Propriedades().Fecha();
        MostraIcones(false);
        RTDesigner->SetEditMode(false);

        if (auto* lista = dynamic_cast<TListBox*>(FormForma->FindComponent(QStringLiteral("_Parametros")))) {
            const bool aceitou = AceitaParametrosRotina
                && AceitaParametrosRotina(FormForma->Caption(), lista->Items()->ToStringList());
            if (!aceitou) {
                BFormaParaClick();
                return;
            }
        }
        RelatorioExecutado = PrimeiroRelatorio();
        if (RelatorioExecutado) {
            if (!FormForma->AbreDados()) return;  // its message is shown; "Para" ends the run
            RodaScripts(FormForma, false);
            bool mostrou = false;
            for (int i = 0; i < FormForma->ComponentCount() && emExecucao_; ++i) {
                TComponent* r = FormForma->Components(i);
                if (!EhRelatorio(r)) continue;
                if (static_cast<TRLReport*>(r)->ForcePrepare()) {
                    if (!mostrou && MostraPreviewRotina) MostraPreviewRotina(RelatorioExecutado);
                    mostrou = true;
                } else {
                    FormForma->ShowModal();
                }
            }
            BFormaParaClick();
        } else {
            if (!FormForma->AbreDados()) return;
            FormForma->Show();
            RodaScripts(FormForma, true);
            FormForma->SetFocus();
        }
    } catch (const std::exception& e) {
        // A script that does not compile or raises, a dataset that fails: the
        // message, then the form goes back to design as it was.
        ReportException(e);
        BFormaParaClick();
    }
}

void TFormProjeto::BFormaParaClick()
{
    if (!emExecucao_ || terminando_) return;
    terminando_ = true;
    try {
        if (FormForma) {
            if (FormForma->Visible() && FormForma->Widget()->isModal()) FormForma->SetModalResult(mrCancel);
            FormForma->FechaDados();
        }
    } catch (const std::exception& e) {
        ReportException(e);
    }
    BFormaPara->SetEnabled(false);
    BFormaExecuta->SetEnabled(true);
    TelaComponentes->SetEnabled(true);
    emExecucao_ = false;
    AtualizaDesfazer();
    RelatorioExecutado = nullptr;
    if (FormForma) {
        // What the scripts did to the components is not part of the design.
        try {
            if (EscreveSuperficie(FormForma) != formaAntes_) {
                LeSuperficie(FormForma, formaAntes_);
                FormForma->ElevaIcones();
                Ferramentas().Propriedades().AtualizaListaComponentes();
            }
        } catch (const std::exception& e) {
            ReportException(e);
        }
        FormForma->Alterada = alteradaAntes_;
    }
    formaAntes_.clear();
    terminando_ = false;
    BEditorPropriedadesClick();
    MostraIcones(true);
    if (FormForma) FormForma->Show();
}
