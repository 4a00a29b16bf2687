/*
 * Edits the persistent fields of one dataset, which a watcher component holds so that freeing it
 * empties and hides the window. Showing the window rebuilds the list from the components of the
 * design surface. The menu commands find out which definitions have no field yet, then create or
 * free field components while the dataset is closed, keeping the list and the property editor in
 * step. A guard object reopens the dataset on success and on failure alike. The project is marked
 * as altered only when a field was really made or removed.
 */
#include "FormCampos.h"
#include "BoxCampoNovo.h"
#include "BoxCamposAdiciona.h"
#include "TiposCampo.h"

#include "platform/controls/ApplicationEvents.h"
#include "platform/dbcontrols/DBNavigator.h"
#include "velmora/app/Modal.h"

#include <QAction>
#include <QApplication>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QShowEvent>

TFormCampos* FormCampos = nullptr;

namespace {
constexpr int AlturaNavegador = 25;

// The hourglass for a whole command, the previous cursor back at its end.
struct Ampulheta {
    Ampulheta() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~Ampulheta() { QApplication::restoreOverrideCursor(); }
};

// Closes the dataset for the fields to change and opens it again at the end
// when it was open, whatever happened in between.
class Fechado {
public:
    // Remembers whether the dataset was open; one that was closed stays closed, and neither the
    // reopening nor the update of the definitions happens for it.
    explicit Fechado(TDataSet* ds, bool atualizaDefinicoes = false)
        : ds_(ds), ativo_(ds->Active()), atualiza_(atualizaDefinicoes)
    {
        if (ativo_) ds_->Close();
    }
    // The normal end: a failure to reopen is the command's failure.
    void Reabre()
    {
        if (!ativo_) return;
        // Cleared before the calls that can throw, so that when one fails the destructor does not
        // try to open the dataset a second time.
        ativo_ = false;
        if (atualiza_) ds_->FieldDefs()->Update();
        ds_->Open();
    }
    ~Fechado()
    {
        // Leaving on a failure: the dataset is put back as it was; the first
        // failure is the one the user hears about.
        if (!ativo_) return;
        // This can run while another exception is unwinding the stack, and one that escaped here
        // would end the program.
        try {
            ds_->Open();
        } catch (...) {
        }
    }

private:
    TDataSet* ds_;
    bool ativo_;
    bool atualiza_;
};

void MarcaAlterada() { Ferramentas().Projeto().Alterou(); }
} // namespace

// Keeps the edited dataset's reference, cleared when the dataset is freed
// (its surface closed) so no command reaches a freed dataset.
class TFormCampos::Vigia : public TComponent {
public:
    Vigia(TComponent* dono, TFormCampos* janela) : TComponent(dono), janela_(janela) {}
    void Define(TDataSet* ds) { SetReference(alvo, ds); }
    void Notification(TComponent* c, TOperation op) override
    {
        TComponent::Notification(c, op);
        // Notifications arrive for other components too, so only the removal of the watched
        // dataset empties the window.
        if (op == opRemove && c == alvo) {
            alvo = nullptr;
            janela_->LCampos->clear();
            janela_->hide();
        }
    }
    TDataSet* alvo = nullptr;

private:
    TFormCampos* janela_;
};

TFormCampos::TFormCampos(QWidget* parent) : QWidget(parent, Qt::Tool)
{
    setObjectName(QStringLiteral("FormCampos"));
    resize(152, 272);

    Dono = new TComponent(nullptr);
    Dono->SetName(QStringLiteral("FormCampos"));
    // The watcher belongs to Dono, as do the data source and the navigator, so freeing Dono in the
    // destructor frees them together.
    vigia_ = new Vigia(Dono, this);
    dsObjetoCampos = new TDataSource(Dono);
    dsObjetoCampos->SetName(QStringLiteral("dsObjetoCampos"));
    NTabela = new TDBNavigator(Dono);
    NTabela->SetName(QStringLiteral("NTabela"));
    NTabela->SetVisibleButtons(TButtonSet{nbFirst, nbPrior, nbNext, nbLast});
    NTabela->SetDataSource(dsObjetoCampos);
    NTabela->Widget()->setParent(this);
    NTabela->Widget()->show();

    LCampos = new QListWidget(this);
    LCampos->setObjectName(QStringLiteral("LCampos"));
    LCampos->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Mouse presses on a list are delivered to its viewport, so a filter on the list itself would
    // not see them.
    LCampos->viewport()->installEventFilter(this);
    connect(LCampos, &QListWidget::itemClicked, this, Guarded([this] { LCamposClick(); }));

    MenuSuspenso = new QMenu(this);
    MenuSuspenso->setObjectName(QStringLiteral("MenuSuspenso"));
    // Makes one menu entry and ties it to a member function of this window; the object name is the
    // one the member variable has.
    const auto item = [this](const char* nome, const QString& texto, void (TFormCampos::*comando)()) {
        QAction* a = MenuSuspenso->addAction(texto);
        a->setObjectName(QString::fromLatin1(nome));
        connect(a, &QAction::triggered, this, Guarded([this, comando] { (this->*comando)(); }));
        return a;
    };
    MAdicionarCampos = item("MAdicionarCampos", QStringLiteral("Adicionar Campos..."), &TFormCampos::MAdicionarCamposClick);
    MNovoCampo = item("MNovoCampo", QStringLiteral("Novo Campo..."), &TFormCampos::MNovoCampoClick);
    MAdicionarTodososCampos = item("MAdicionarTodososCampos", QStringLiteral("Adicionar Todos os Campos"),
                                   &TFormCampos::MAdicionarTodososCamposClick);
    MenuSuspenso->addSeparator();
    MRemover = item("MRemover", QStringLiteral("Remover"), &TFormCampos::MRemoverClick);

    Ferramentas().Instala(static_cast<ICampos*>(this));
}

TFormCampos::~TFormCampos()
{
    Ferramentas().Retira(static_cast<ICampos*>(this));
    // The navigator's widget is a child of this window: the component goes first.
    Dono->Free();
}

TDataSet* TFormCampos::ObjetoCampos() const { return vigia_->alvo; }

void TFormCampos::DefineObjetoCampos(TDataSet* conjunto) { vigia_->Define(conjunto); }

void TFormCampos::Edita(TComponent* componente)
{
    auto* ds = As<TDataSet>(componente);
    if (!ds) return;
    DefineObjetoCampos(ds);
    // A window already visible gets no new show event from show(); hiding it first makes showEvent
    // run and fill the list for the new dataset.
    if (isVisible()) hide();
    show();
}

TComponent* TFormCampos::Superficie() const
{
    // The dataset's owner is the design surface it was dropped on.
    return ObjetoCampos() ? ObjetoCampos()->Owner() : nullptr;
}

// ----- the window ----------------------------------------------------------------------

void TFormCampos::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    if (e->spontaneous()) return;
    PreencheLista();
}

// Reads the components of the surface, not the dataset's own field list, and keeps the listed
// field classes whose dataset has the same name as the edited one. A dataset without an owner
// still gives the title but leaves the list empty.
void TFormCampos::PreencheLista()
{
    TDataSet* ds = ObjetoCampos();
    dsObjetoCampos->SetDataSet(ds);
    setWindowTitle(ds ? ds->Name() : QString());
    LCampos->clear();
    TComponent* superficie = Superficie();
    if (!ds || !superficie) return;
    for (TComponent* c : superficie->ComponentList()) {
        auto* f = As<TField>(c);
        if (f && CampoListado(f) && f->DataSet() && f->DataSet()->Name() == ds->Name()) LCampos->addItem(f->FieldName());
    }
}

void TFormCampos::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    NTabela->SetBounds(0, 0, width(), AlturaNavegador);
    LCampos->setGeometry(0, AlturaNavegador, width(), std::max(0, height() - AlturaNavegador));
}

bool TFormCampos::eventFilter(QObject* alvo, QEvent* e)
{
    // A right-button press pops the menu up where it happened and leaves the
    // selection as it was, so the command acts on the fields chosen before.
    if (alvo == LCampos->viewport() && e->type() == QEvent::MouseButtonPress) {
        auto* m = static_cast<QMouseEvent*>(e);
        if (m->button() == Qt::RightButton) {
            MenuSuspenso->popup(LCampos->viewport()->mapToGlobal(m->position().toPoint()));
            return true;
        }
    }
    return QWidget::eventFilter(alvo, e);
}

// The list holds field names while the property editor selects by component name, so the clicked
// text is first looked up among the dataset's fields.
void TFormCampos::LCamposClick()
{
    TDataSet* ds = ObjetoCampos();
    QListWidgetItem* atual = LCampos->currentItem();
    if (!ds || !atual) return;
    for (TField* f : ds->Fields())
        if (f->FieldName() == atual->text()) Ferramentas().Propriedades().SelecionaComponente(f->Name(), true);
}

// ----- creating fields -----------------------------------------------------------------

TField* TFormCampos::AdicionaCampo(int indice)
{
    TDataSet* ds = ObjetoCampos();
    TComponent* superficie = Superficie();
    if (!ds || !superficie || indice < 0 || indice >= ds->FieldDefs()->Count()) return nullptr;
    const TFieldDef* def = ds->FieldDefs()->Items(indice);
    const ClasseCampo classe = ClasseParaTipo(def->DataType());
    if (!classe.Classe) return nullptr;

    auto* campo = static_cast<TField*>(classe.Classe->Create(superficie));
    try {
        // The component name joins both names: dataset "Clientes" with definition "Nome" gives
        // "ClientesNome".
        campo->SetName(ds->Name() + def->Name());
        campo->SetFieldName(def->Name());
        campo->SetDataSet(ds);
        // Fixed-size classes have no size of their own to take.
        if (!campo->IsFixedSize()) campo->SetSize(def->Size());
        // The cast relies on FixaTipo being set only for blob classes in ClasseParaTipo.
        if (classe.FixaTipo) static_cast<TBlobField*>(campo)->SetBlobType(def->DataType());
    } catch (...) {
        // The list and the property editor have not been told of the field yet, so freeing it is
        // all there is to undo.
        campo->Free();
        throw;
    }
    LCampos->addItem(def->Name());
    Ferramentas().Propriedades().AdicionaComponente(campo->Name(), classe.NomeClasse);
    return campo;
}

// Works through the names in the given order and takes the first definition that matches each
// under `caso`. A name without a match, or whose type has no field class, is passed over and does
// not count as a failure.
void TFormCampos::CriaCampos(const QStringList& nomes, Qt::CaseSensitivity caso, bool atualizaDefinicoes)
{
    TDataSet* ds = ObjetoCampos();
    Fechado fechado(ds, atualizaDefinicoes);
    std::vector<TField*> criados;
    try {
        for (const QString& nome : nomes) {
            for (int i = 0; i < ds->FieldDefs()->Count(); ++i)
                if (ds->FieldDefs()->Items(i)->Name().compare(nome, caso) == 0) {
                    if (TField* f = AdicionaCampo(i)) criados.push_back(f);
                    break;
                }
        }
    } catch (...) {
        // One field that cannot be made leaves the dataset as it was: the
        // fields made before it in this command go too.
        for (auto it = criados.rbegin(); it != criados.rend(); ++it) {
            TField* f = *it;
            Ferramentas().Propriedades().RemoveComponente(f->Name(), false);
            const auto achados = LCampos->findItems(f->FieldName(), Qt::MatchExactly);
            // AdicionaCampo appends its entry at the end of the list, so the last match is the one
            // this command added.
            if (!achados.isEmpty()) delete achados.last();
            f->Free();
        }
        throw;
    }
    // Marked before reopening: the fields exist by now, and a dataset that fails to open must not
    // hide that change from the project.
    if (!criados.empty()) MarcaAlterada();
    fechado.Reabre();
}

void TFormCampos::ColetaDefinicoes(Qt::CaseSensitivity caso)
{
    TBoxCamposAdiciona* dialogo = CaixaCamposAdiciona();
    TDataSet* ds = ObjetoCampos();
    dialogo->LCamposDisponiveis->clear();
    try {
        const bool ativo = ds->Active();
        // A closed dataset is opened only to collect its definitions and is closed again after the
        // loop.
        if (!ativo) ds->Open();
        for (int i = 0; i < ds->FieldDefs()->Count(); ++i) {
            const QString nome = ds->FieldDefs()->Items(i)->Name();
            bool listado = false;
            // The comparison follows `caso`: with "NOME" listed, a definition "Nome" counts as
            // present when case is ignored and is offered when it is not.
            for (int k = 0; k < LCampos->count() && !listado; ++k)
                listado = LCampos->item(k)->text().compare(nome, caso) == 0;
            if (!listado) dialogo->LCamposDisponiveis->addItem(nome);
        }
        if (!ativo) ds->Close();
    } catch (const std::exception&) {
        // A dataset that cannot open offers what was collected: often nothing.
    }
}

void TFormCampos::MAdicionarCamposClick()
{
    if (!ObjetoCampos()) return;
    Ampulheta ampulheta;
    ColetaDefinicoes(Qt::CaseInsensitive);
    if (ExecutaModal(*CaixaCamposAdiciona()) != QDialog::Accepted) return;
    const QStringList escolhidos = CaixaCamposAdiciona()->Selecionados();
    // Leaving here with nothing chosen spares the dataset a needless close and reopen.
    if (escolhidos.isEmpty()) return;
    CriaCampos(escolhidos, Qt::CaseInsensitive, true);
}

// Uses the add dialog's list as a work area without showing the dialog, and takes every name
// collected there. When nothing is missing, an open dataset is still closed and reopened, but the
// project is not marked.
void TFormCampos::MAdicionarTodososCamposClick()
{
    if (!ObjetoCampos()) return;
    Ampulheta ampulheta;
    ColetaDefinicoes(Qt::CaseSensitive);
    QStringList todos;
    TBoxCamposAdiciona* dialogo = CaixaCamposAdiciona();
    for (int i = 0; i < dialogo->LCamposDisponiveis->count(); ++i) todos << dialogo->LCamposDisponiveis->item(i)->text();
    CriaCampos(todos, Qt::CaseSensitive, false);
}

void TFormCampos::MNovoCampoClick()
{
    if (!ObjetoCampos()) return;
    // The result is not needed: the dialog makes the field itself before it closes.
    ExecutaModal(*CaixaCampoNovo());
}

void TFormCampos::MRemoverClick()
{
    TDataSet* ds = ObjetoCampos();
    if (!ds || LCampos->selectedItems().isEmpty()) return;
    Ampulheta ampulheta;
    Fechado fechado(ds);
    bool removeu = false;
    // The field count is read again on each pass, because the loop frees fields as it goes.
    for (int i = 0; i < ds->FieldCount(); ++i) {
        TField* f = ds->Fields()[i];
        for (QListWidgetItem* item : LCampos->selectedItems()) {
            // The comparison is exact, and the first selected entry with the field's name is used
            // up by it.
            if (item->text() != f->FieldName()) continue;
            // Only this field's own entry: another whose name begins with it stays.
            Ferramentas().Propriedades().RemoveComponente(f->Name(), false);
            // The component name was passed on in the line before, since the field cannot be read
            // after this.
            f->Free();
            delete item;
            removeu = true;
            // The freed field leaves the dataset's list and the next one moves into its place:
            // after removing index 1 of three, the old index 2 is now 1 and must be visited too.
            --i;
            // The inner loop runs over a copy of the selection that still holds the deleted entry,
            // so it must stop here.
            break;
        }
    }
    if (removeu) MarcaAlterada();
    fechado.Reabre();
}
