// The project window's SQL wizard: the query builder on the data module's
// connection, its SQL stored in the selected query.
#include "velmora/app/Ferramentas.h"
#include "FormForma.h"
#include "FormProjeto.h"

#include "platform/data/ZDataset.h"
#include "velmora/app/FormDados.h"
#include "velmora/tools/QBEZEOS.h"
#include "velmora/tools/QBuilder.h"

void TFormProjeto::WizardSql2Click()
{
    if (!WizardQ) {
        OQBEngineZEOS1 = new TOQBEngineZEOS(Dono);
        OQBEngineZEOS1->SetName(QStringLiteral("OQBEngineZEOS1"));
        OQBEngineZEOS1->SetUseTableAliases(false);
        WizardQ = new TOQBuilderDialog(Dono);
        WizardQ->SetName(QStringLiteral("WizardQ"));
        WizardQ->SetOQBEngine(OQBEngineZEOS1);
    }
    OQBEngineZEOS1->SetDatabaseName(FormDados ? FormDados->VConnection : nullptr);

    TComponent* c = Ferramentas().Propriedades().ComponenteSelecionado();
    const bool consulta = c && (c->InheritsFrom(QStringLiteral("TZQuery")) || c->InheritsFrom(QStringLiteral("TZReadOnlyQuery")));
    TStringList guardada;
    setCursor(Qt::WaitCursor);
    const bool confirmado = WizardQ->Execute();
    TZAbstractRODataset* alvo = nullptr;
    if (consulta && FormForma) alvo = dynamic_cast<TZAbstractRODataset*>(FormForma->FindComponent(c->Name()));
    if (confirmado && alvo) {
        guardada.Assign(alvo->SQL());
        alvo->SQL()->SetText(WizardQ->SQL()->Text());
    }
    unsetCursor();
    if (!alvo) return;
    if (alvo->SQL()->Text().isEmpty()) alvo->SQL()->Assign(&guardada);
    // A new SQL is a change of the form like any other: it asks to be saved.
    else if (confirmado && !alvo->SQL()->Equals(&guardada)) MarcaAlterada();
}
