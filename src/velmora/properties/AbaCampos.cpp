/*
 * Fills a list with the fields of the surface's query, table and stored-procedure datasets, and
 * turns a click on a line into a field waiting to be placed. The line's text is the only link
 * between the two steps: TabSheet3Show writes "dataset.field" with an optional "*", and
 * LCamposDisponiveisClick takes it apart again, so both must keep the same format. The click needs
 * a data source on the surface that points at the dataset, and it may also link reports to that
 * source.
 */
#include "AbaCampos.h"
#include "FormPropriedades.h"

#include "platform/controls/ApplicationEvents.h"
#include "platform/data/DB.h"
#include "platform/rtti/PropAccess.h"
#include "velmora/app/Ferramentas.h"
#include "velmora/dialogs/UInformacao.h"

#include <QApplication>
#include <QListWidget>
#include <QVBoxLayout>

namespace {
// Longest field name taken from a clicked line; anything beyond 99 characters is cut off.
constexpr int TamanhoMaximoCampo = 99;

bool ConjuntoListado(const TComponent* c)
{
    // InheritsFrom accepts descendants of these classes too, so a derived query is listed as well.
    for (const char* classe : {"TZQuery", "TZReadOnlyQuery", "TZTable", "TZStoredProc"})
        if (c->InheritsFrom(QString::fromLatin1(classe))) return true;
    return false;
}

// Ties the wait cursor to a scope. Qt stacks override cursors, so each push needs its pop, and the
// destructor gives it on early returns and exceptions too.
struct Ampulheta {
    Ampulheta() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~Ampulheta() { QApplication::restoreOverrideCursor(); }
};
} // namespace

TAbaCampos::TAbaCampos(TFormPropriedades* inspetor, QWidget* parent) : QWidget(parent), inspetor_(inspetor)
{
    setObjectName(QStringLiteral("AbaCampos"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    LCamposDisponiveis = new QListWidget(this);
    LCamposDisponiveis->setObjectName(QStringLiteral("LCamposDisponiveis"));
    layout->addWidget(LCamposDisponiveis);
    connect(LCamposDisponiveis, &QListWidget::itemClicked, this, Guarded([this] { LCamposDisponiveisClick(); }));
}

void TAbaCampos::TabSheet3Show()
{
    Ampulheta ampulheta;
    LCamposDisponiveis->clear();
    TComponent* superficie = Ferramentas().Projeto().Superficie();
    if (!superficie) return;
    // A copy: selecting a component may not change the surface, but opening
    // a dataset runs its events.
    const std::vector<TComponent*> componentes = superficie->ComponentList();
    for (TComponent* c : componentes) {
        if (!ConjuntoListado(c)) continue;
        inspetor_->SelecionaComponente(c->Name(), false);
        auto* ds = As<TDataSet>(c);
        DataSetCampos = ds;
        if (!ds) continue;
        // A dataset that cannot open (no connection, a faulty query) lists nothing.
        try {
            // A dataset found closed is opened just to read its field definitions and closed again
            // afterwards.
            const bool ativo = ds->Active();
            if (!ativo) ds->Open();
            for (int i = 0; i < ds->FieldDefs()->Count(); ++i) {
                const TFieldDef* d = ds->FieldDefs()->Items(i);
                const bool marcado = d->DataType() == ftMemo || d->DataType() == ftBlob;
                LCamposDisponiveis->addItem((marcado ? QStringLiteral("*") : QString()) + ds->Name() + QLatin1Char('.')
                                            + d->Name());
            }
            if (!ativo) ds->Close();
        } catch (const std::exception&) {
        }
        // A dataset still active here is closed and reopened. The separate try keeps a failure
        // from ending the loop over the remaining datasets.
        try {
            if (ds->Active()) {
                ds->Close();
                ds->Open();
            }
        } catch (const std::exception&) {
        }
    }
    DataSetCampos = nullptr;
}

void TAbaCampos::LCamposDisponiveisClick()
{
    const QListWidgetItem* item = LCamposDisponiveis->currentItem();
    TComponent* superficie = Ferramentas().Projeto().Superficie();
    if (!item || !superficie) return;
    QString linha = item->text();
    // "*Query1.Obs" gives memo = true, conjunto = "Query1" and campo = "Obs". The second section
    // call takes everything after the first dot, so a field name with dots of its own stays whole.
    const bool memo = linha.startsWith(QLatin1Char('*'));
    if (memo) linha.remove(0, 1);
    const QString conjunto = linha.section(QLatin1Char('.'), 0, 0);
    const QString campo = linha.section(QLatin1Char('.'), 1).left(TamanhoMaximoCampo);

    TComponent* fonte = nullptr;
    // There is no break, so with several sources on the same dataset the last one in the list is
    // used.
    for (TComponent* c : superficie->ComponentList())
        if (auto* s = As<TDataSource>(c); s && s->DataSet() && s->DataSet()->Name() == conjunto) fonte = s;
    if (!fonte) {
        MensagemInformacaoRotina(QStringLiteral("!!!"), inspetor_->TextoConsultaTabela + conjunto + inspetor_->TextoSemDataSource,
                                 true);
        return;
    }
    bool alterou = false;
    for (TComponent* c : superficie->ComponentList()) {
        if (!c->InheritsFrom(QStringLiteral("TRLReport"))) continue;
        // p is null for a report without a DataSource property. A report that already has a source
        // keeps it.
        const PropInfo* p = rtti::GetPropInfo(c, QStringLiteral("DataSource"));
        if (p && !rtti::GetObjectProp(c, p)) {
            rtti::SetObjectProp(c, p, fonte);
            alterou = true;
        }
    }
    if (alterou) Ferramentas().Projeto().Alterou();
    Ferramentas().Projeto().PreparaCampoPendente(fonte, campo, memo);
}
