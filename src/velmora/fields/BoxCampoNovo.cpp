/*
 * Asks for the properties of a new field and adds it to the dataset that FormCampos is working on.
 * Each showing refills the lists from that dataset and from the tables and queries beside it under
 * the same owner. "&Ok" first runs ProblemaNaEntrada, which changes nothing, and then
 * CriaNovoCampo, which has CriaCampo build the field while the dataset is closed and afterwards
 * updates the field list, the properties and the project. A failure on the way clears PodeFechar,
 * which done and closeEvent read to refuse one closing.
 */
#include "BoxCampoNovo.h"
#include "FormCampos.h"
#include "TiposCampo.h"

#include "platform/controls/ApplicationEvents.h"
#include "platform/data/ZDataset.h"
#include "velmora/app/Modal.h"
#include "velmora/app/Ferramentas.h"
#include "velmora/app/Idioma.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFocusEvent>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QShowEvent>
#include <QSpinBox>

TBoxCampoNovo* BoxCampoNovo = nullptr;

TBoxCampoNovo* CaixaCampoNovo() { return JanelaSobDemanda(BoxCampoNovo); }

namespace {
constexpr int TamanhoMaximoTexto = 8192;  // the widest string field the data library keeps

void Mensagem(const QString& texto)
{
    QMessageBox caixa(QMessageBox::NoIcon, QApplication::applicationName(), texto, QMessageBox::Ok);
    caixa.setObjectName(QStringLiteral("MensagemTexto"));
    ExecutaModal(caixa);
}

// Wait cursor for the length of a scope. Qt stacks override cursors, so each set needs exactly one
// restore; the destructor gives it on every way out of CriaCampo, early returns included.
struct Ampulheta {
    Ampulheta() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~Ampulheta() { QApplication::restoreOverrideCursor(); }
};

QLabel* Rotulo(QWidget* pai, const char* nome, const QString& texto, int x, int y)
{
    auto* r = new QLabel(texto, pai);
    r->setObjectName(QString::fromLatin1(nome));
    r->move(x, y);
    r->adjustSize();
    return r;
}

// Names and places an input, 21 pixels high, and returns it with its own type, so that creating,
// placing and storing it fit in one expression. The position is relative to the parent, here a
// group box.
template <class W> W* Coloca(W* w, const char* nome, int x, int y, int largura)
{
    w->setObjectName(QString::fromLatin1(nome));
    w->setGeometry(x, y, largura, 21);
    return w;
}

QComboBox* Combo(QWidget* pai, const char* nome, bool editavel, int x, int y, int largura)
{
    auto* c = Coloca(new QComboBox(pai), nome, x, y, largura);
    c->setEditable(editavel);
    return c;
}

// The data fields of a dataset, in field order (its persistent fields, or all
// of them while it is open).
QStringList CamposDeDados(const TDataSet* ds)
{
    QStringList nomes;
    if (ds)
        for (TField* f : ds->Fields())
            if (f->FieldKind() == fkData) nomes << f->FieldName();
    return nomes;
}

// A field of the dataset or, for a closed one without fields, a definition.
bool TemCampo(const TDataSet* ds, const QString& nome)
{
    return ds->FindField(nome) || ds->FieldDefs()->IndexOf(nome) >= 0;
}

// Splits a key list: "Codigo; Filial" gives "Codigo" and "Filial". Empty parts are kept, so
// "Codigo;" gives two names, the second empty, and an empty list gives one empty name.
QStringList Partes(const QString& lista)
{
    QStringList nomes;
    for (const QString& n : lista.split(QLatin1Char(';'))) nomes << n.trimmed();
    return nomes;
}
} // namespace

TBoxCampoNovo::TBoxCampoNovo(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("BoxCampoNovo"));
    setWindowTitle(QStringLiteral("Novo Campo"));
    setFixedSize(596, 313);

    auto* propriedades = new QGroupBox(QStringLiteral("Propriedades do Campo"), this);
    propriedades->setObjectName(QStringLiteral("GPropriedadesCampo"));
    propriedades->setGeometry(8, 8, 289, 164);
    Rotulo(propriedades, "LNomeCampo", QStringLiteral("Nome do Campo"), 16, 20);
    ENomeCampo = Coloca(new QLineEdit(propriedades), "ENomeCampo", 16, 36, 257);
    Rotulo(propriedades, "LNomeComponente", QStringLiteral("Nome do Componente"), 16, 62);
    ENomeComponente = Coloca(new QLineEdit(propriedades), "ENomeComponente", 16, 78, 257);
    Rotulo(propriedades, "LFormato", QStringLiteral("Formato"), 16, 106);
    EFomato = Combo(propriedades, "EFomato", false, 16, 122, 153);
    EFomato->addItems(FormatosCampoNovo());
    EFomato->setCurrentIndex(-1);
    Rotulo(propriedades, "LTamanho", QStringLiteral("Tamanho"), 180, 106);
    ETamanho = Coloca(new QSpinBox(propriedades), "ETamanho", 180, 122, 93);
    // Wide on purpose: the limits depend on the format, and ProblemaNaEntrada checks them for
    // ftString.
    ETamanho->setRange(-999999999, 999999999);
    ETamanho->setButtonSymbols(QAbstractSpinBox::NoButtons);
    ETamanho->setAlignment(Qt::AlignRight);

    auto* tipo = new QGroupBox(QStringLiteral("Tipo do Campo"), this);
    tipo->setObjectName(QStringLiteral("GTipoCampo"));
    tipo->setGeometry(8, 180, 289, 49);
    RDado = Coloca(new QRadioButton(QStringLiteral("Dado"), tipo), "RDado", 16, 20, 80);
    RCalculado = Coloca(new QRadioButton(QStringLiteral("Calculado"), tipo), "RCalculado", 100, 20, 90);
    RAssociado = Coloca(new QRadioButton(QStringLiteral("Associado"), tipo), "RAssociado", 194, 20, 90);
    // Checked before the signals are connected, because TipoClick uses GDefinicoesCampo, which is
    // created further down.
    RDado->setChecked(true);
    // A change of choice toggles two buttons, the one left and the one taken, so TipoClick runs
    // twice; it only applies the current state, so the repeat does no harm.
    for (QRadioButton* r : {RDado, RCalculado, RAssociado})
        connect(r, &QRadioButton::toggled, this, Guarded([this] { TipoClick(); }));

    GDefinicoesCampo = new QGroupBox(QStringLiteral("Definições para Campo Associado"), this);
    GDefinicoesCampo->setObjectName(QStringLiteral("GDefinicoesCampo"));
    GDefinicoesCampo->setGeometry(304, 8, 284, 221);
    Rotulo(GDefinicoesCampo, "LCamposUsadosProcura", QStringLiteral("Campo(s) Usado(s) para Procura"), 8, 20);
    ECamposUsadosProcura = Combo(GDefinicoesCampo, "ECamposUsadosProcura", true, 8, 36, 268);
    Rotulo(GDefinicoesCampo, "LTabelaConsulta", QStringLiteral("Tabela/Consulta Associada"), 8, 66);
    ETabelaConsulta = Combo(GDefinicoesCampo, "ETabelaConsulta", false, 8, 82, 268);
    Rotulo(GDefinicoesCampo, "LCamposChavesAssociado", QStringLiteral("Campo(s) Chave(s) da Tabela/Consulta Associada"), 8, 112);
    ECamposChavesAssociado = Combo(GDefinicoesCampo, "ECamposChavesAssociado", true, 8, 128, 268);
    Rotulo(GDefinicoesCampo, "LCampoResultado", QStringLiteral("Campo com Resultado da Tabela/Consulta Associada"), 8, 158);
    ECampoResultado = Combo(GDefinicoesCampo, "ECampoResultado", false, 8, 174, 268);
    GDefinicoesCampo->hide();
    GDefinicoesCampo->setEnabled(false);
    // The combo box has no signal for losing the focus, so the filter catches that; activated
    // covers a choice made by the user while the focus stays.
    ETabelaConsulta->installEventFilter(this);
    connect(ETabelaConsulta, &QComboBox::activated, this, Guarded([this] { ETabelaConsultaExit(); }));

    BOk = new QPushButton(QStringLiteral("&Ok"), this);
    BOk->setObjectName(QStringLiteral("BOk"));
    BOk->setGeometry(420, 272, 80, 27);
    BOk->setDefault(true);
    BCancela = new QPushButton(QStringLiteral("&Cancela"), this);
    BCancela->setObjectName(QStringLiteral("BCancela"));
    BCancela->setGeometry(508, 272, 80, 27);
    // accept is called even after a failed OK. It ends in done, which finds PodeFechar false,
    // keeps the box open and grants the permission again for the next try.
    connect(BOk, &QPushButton::clicked, this, Guarded([this] {
        BOkClick();
        accept();  // refused when the OK failed
    }));
    connect(BCancela, &QPushButton::clicked, this, &QDialog::reject);

    // Proposes the component name as dataset name plus field name: "Nome" in a dataset called
    // Clientes gives "ClientesNome". Each change of the field name overwrites a component name
    // typed by hand, so that one has to be edited last.
    connect(ENomeCampo, &QLineEdit::textChanged, this, Guarded([this](const QString& texto) {
        const TDataSet* ds = Conjunto();
        ENomeComponente->setText((ds ? ds->Name() : QString()) + texto);
    }));
}

TDataSet* TBoxCampoNovo::Conjunto() const { return FormCampos ? FormCampos->ObjetoCampos() : nullptr; }

// The owner of the dataset, which also owns the tables and queries offered for a lookup; null
// without a dataset.
TComponent* TBoxCampoNovo::Superficie() const
{
    const TDataSet* ds = Conjunto();
    return ds ? ds->Owner() : nullptr;
}

// Finds a table or query by its exact name, case included; null without a surface or a match. The
// type test comes before the cast, which is what makes static_cast to TDataSet valid here.
TDataSet* TBoxCampoNovo::ProcuraTabela(TComponent* superficie, const QString& nome)
{
    if (!superficie) return nullptr;
    for (TComponent* c : superficie->ComponentList())
        if ((c->Is<TZTable>() || c->Is<TZQuery>()) && c->Name() == nome) return static_cast<TDataSet*>(c);
    return nullptr;
}

// ----- showing -------------------------------------------------------------------------

void TBoxCampoNovo::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // A spontaneous show event comes from the window system, for example when a minimised window
    // is restored; resetting then would throw away what the user has entered.
    if (e->spontaneous()) return;
    if (QScreen* tela = QGuiApplication::primaryScreen())
        move(tela->availableGeometry().center() - rect().center());
    const TDataSet* ds = Conjunto();
    ECamposUsadosProcura->clear();
    ECamposUsadosProcura->addItems(CamposDeDados(ds));
    // Filling an empty combo box selects its first item. Index -1 undoes that, so a list the user
    // never touched counts as no choice.
    ECamposUsadosProcura->setCurrentIndex(-1);
    ECamposUsadosProcura->setEditText(QString());
    ETabelaConsulta->clear();
    // A surface implies a dataset, since Superficie gets it from Conjunto, so ds is not null in
    // the loop. The dataset itself is left out, as it is not offered as its own lookup table.
    if (TComponent* superficie = Superficie())
        for (TComponent* c : superficie->ComponentList())
            if ((c->Is<TZTable>() || c->Is<TZQuery>()) && c->Name() != ds->Name()) ETabelaConsulta->addItem(c->Name());
    ETabelaConsulta->setCurrentIndex(-1);
    // These two stay empty until a lookup table is chosen; ETabelaConsultaExit fills them.
    for (QComboBox* c : {ECamposChavesAssociado, ECampoResultado}) {
        c->clear();
        c->setEditText(QString());
    }
    RDado->setChecked(true);
    // Called directly because setChecked emits nothing when the button was already checked, and
    // the group must match the choice either way.
    TipoClick();
    PodeFechar = true;
    ENomeCampo->setFocus();
}

void TBoxCampoNovo::TipoClick()
{
    const bool associado = RAssociado->isChecked();
    GDefinicoesCampo->setVisible(associado);
    GDefinicoesCampo->setEnabled(associado);
}

bool TBoxCampoNovo::eventFilter(QObject* alvo, QEvent* e)
{
    // Leaving the lookup table's list fills the two lists of its fields; the
    // list's own popup taking the focus is not leaving it.
    if (alvo == ETabelaConsulta && e->type() == QEvent::FocusOut
        && static_cast<QFocusEvent*>(e)->reason() != Qt::PopupFocusReason)
        Guarded([this] { ETabelaConsultaExit(); })();
    // The event is passed on, so the combo box still handles its own loss of focus.
    return QDialog::eventFilter(alvo, e);
}

void TBoxCampoNovo::ETabelaConsultaExit()
{
    // Without a chosen table the two lists stay as they are. With one, each run refills both and
    // drops what was selected or typed in them, even if the table is the same as before.
    if (ETabelaConsulta->currentIndex() < 0) return;
    const TDataSet* tabela = ProcuraTabela(Superficie(), ETabelaConsulta->currentText());
    if (!tabela) return;
    const QStringList campos = CamposDeDados(tabela);
    for (QComboBox* c : {ECamposChavesAssociado, ECampoResultado}) {
        c->clear();
        c->addItems(campos);
        c->setCurrentIndex(-1);
        c->setEditText(QString());
    }
}

// ----- closing -------------------------------------------------------------------------

void TBoxCampoNovo::done(int resultado)
{
    // The refusal works once: it uses up the false set by BOkClick and restores true. Without the
    // reset, "&Cancela" after a failed OK would be refused too.
    if (!PodeFechar) {
        PodeFechar = true;
        return;
    }
    QDialog::done(resultado);
}

void TBoxCampoNovo::closeEvent(QCloseEvent* e)
{
    // Same one-time refusal for a close event, which must also be ignored or the window would
    // close regardless.
    if (!PodeFechar) {
        PodeFechar = true;
        e->ignore();
        return;
    }
    QDialog::closeEvent(e);
}

// ----- OK ------------------------------------------------------------------------------

QString TBoxCampoNovo::ProblemaNaEntrada() const
{
    // Returns the first problem found, or an empty text when the field can be created. Missing
    // entries come first, in the order of the inputs; the later checks rely on them, since by then
    // the name, the format and, for a lookup, the table are known to be given.
    const bool associado = RAssociado->isChecked();
    if (ENomeCampo->text().isEmpty()) return QStringLiteral("ERRO: Informe o Nome do Campo!");
    if (ENomeComponente->text().isEmpty()) return QStringLiteral("ERRO: Informe o Nome do Componente!");
    if (EFomato->currentIndex() < 0) return QStringLiteral("ERRO: Informe o Formato!");
    if (associado && ECamposUsadosProcura->currentText().isEmpty())
        return QStringLiteral("ERRO: Informe o(s) Campo(s) Usado(s) para Procura!");
    if (associado && ETabelaConsulta->currentIndex() < 0)
        return QStringLiteral("ERRO: Informe a Tabela/Consulta Associada!");
    if (associado && ECamposChavesAssociado->currentText().isEmpty())
        return QStringLiteral("ERRO: Informe o(s) Campo(s) Chave(s) da Tabela/Consulta Associada!");
    if (associado && ECampoResultado->currentIndex() < 0)
        return QStringLiteral("ERRO: Informe o Campo com Resultado da Tabela/Consulta Associada!");

    // What the field could not be made from, said before anything changes.
    const QString nome = ENomeCampo->text();
    const TDataSet* ds = Conjunto();
    if (!TComponent::IsValidIdent(nome))
        return QStringLiteral("ERRO: O Nome do Campo \"%1\" não é válido: use letras, dígitos e '_', "
                              "começando por letra ou '_'!").arg(nome);
    // Only a persistent field counts as a duplicate; those owned by the dataset itself vanish when
    // it closes. CriaCampo would return the existing field as its result, and CriaNovoCampo would
    // then list it a second time.
    if (ds)
        if (const TField* existente = ds->FindField(nome); existente && existente->Owner() != ds)
            return QStringLiteral("ERRO: O Campo \"%1\" já existe em %2!").arg(existente->FieldName(), ds->Name());
    if (EFomato->currentText() == u"ftString" && (ETamanho->value() < 1 || ETamanho->value() > TamanhoMaximoTexto))
        return QStringLiteral("ERRO: O Tamanho de um Campo ftString deve estar entre 1 e %1!").arg(TamanhoMaximoTexto);
    if (associado && ds) {
        const QStringList chaves = Partes(ECamposUsadosProcura->currentText());
        const QStringList chavesAssociadas = Partes(ECamposChavesAssociado->currentText());
        const TDataSet* tabela = ProcuraTabela(Superficie(), ETabelaConsulta->currentText());
        // Keys pair up by position, so both lists need the same length: "Codigo;Filial" against
        // "Codigo" is 2 to 1 and is refused. Starting from false when the table is missing also
        // keeps TemCampo, which dereferences its dataset, from being called with null.
        bool corresponde = tabela && chaves.size() == chavesAssociadas.size();
        for (const QString& c : chaves) corresponde = corresponde && TemCampo(ds, c);
        for (const QString& c : chavesAssociadas) corresponde = corresponde && TemCampo(tabela, c);
        if (!corresponde)
            return QStringLiteral("ERRO: Os Campos Usados para Procura (%1) não correspondem aos Campos Chaves "
                                  "da Tabela/Consulta Associada (%2)!")
                .arg(ECamposUsadosProcura->currentText(), ECamposChavesAssociado->currentText());
    }
    return {};
}

// Does not close the box itself; it only withdraws the permission on failure, and the accept that
// follows in the click handler acts on it.
void TBoxCampoNovo::BOkClick()
{
    const QString problema = ProblemaNaEntrada();
    if (!problema.isEmpty()) {
        Mensagem(problema);
        PodeFechar = false;
        return;
    }
    if (!CriaNovoCampo()) {
        Mensagem(QStringLiteral("ERRO: Na Cração do Campo!"));
        PodeFechar = false;
    }
}

bool TBoxCampoNovo::CriaNovoCampo()
{
    TDataSet* ds = Conjunto();
    TField* campo = nullptr;
    const ClasseCampo classe = ClasseParaFormato(EFomato->currentText());
    if (ds) {
        // Whatever is neither associated nor calculated is a data field.
        const TFieldKind tipo = RAssociado->isChecked() ? fkLookup : RCalculado->isChecked() ? fkCalculated : fkData;
        // A table chosen before the user switched to another field type may still be passed here;
        // CriaCampo uses the lookup arguments only for fkLookup.
        TDataSet* associada =
            ETabelaConsulta->currentIndex() >= 0 ? ProcuraTabela(Superficie(), ETabelaConsulta->currentText()) : nullptr;
        campo = CriaCampo(ds->Owner(), ds, ENomeCampo->text(), ENomeComponente->text(), classe.Classe,
                          ETamanho->value(), tipo, associada, ECamposUsadosProcura->currentText(),
                          ECamposChavesAssociado->currentText(),
                          ECampoResultado->currentIndex() >= 0 ? ECampoResultado->currentText() : QString());
    }
    // Reached without a dataset, without a class for the format, or after CriaCampo gave up.
    // Returning here leaves the list, the properties and the project untouched.
    if (!campo) {
        Mensagem(QStringLiteral("ERRO: Na Criação do Campo!"));
        return false;
    }
    if (FormCampos) FormCampos->LCampos->addItem(ENomeCampo->text());
    Ferramentas().Propriedades().AdicionaComponente(ENomeComponente->text(), classe.NomeClasse);
    Ferramentas().Projeto().Alterou();
    return true;
}

// Creates the field under the given owner and attaches it to the dataset, which must not be null.
// Returns null on failure, after showing the message of any exception caught; a null class gives
// null without a message.
TField* TBoxCampoNovo::CriaCampo(TComponent* owner, TDataSet* dataSet, const QString& fieldName,
                                 const QString& componentName, const ::ClassInfo* fieldClass, int size, TFieldKind kind,
                                 TDataSet* lookupDataSet, const QString& keyFields, const QString& lookupKeyFields,
                                 const QString& lookupResultField)
{
    // A persistent field of that name is the result; the fields the dataset
    // made for itself while open go when it closes, so they do not count.
    if (TField* existente = dataSet->FindField(fieldName); existente && existente->Owner() != dataSet)
        return existente;
    Ampulheta ampulheta;
    // Remembered so that the dataset ends up open again only if it was open before. If closing
    // fails, nothing has been created yet and there is nothing to undo.
    const bool ativo = dataSet->Active();
    try {
        if (ativo) dataSet->Close();
    } catch (const std::exception& e) {
        Mensagem(QString::fromUtf8(e.what()));
        return nullptr;
    }
    TField* campo = nullptr;
    if (fieldClass) {
        campo = static_cast<TField*>(fieldClass->Create(owner));
        try {
            campo->SetName(componentName);
            campo->SetFieldName(fieldName);
            campo->SetSize(size);
            campo->SetCalculated(true);
            campo->SetDataSet(dataSet);
            campo->SetFieldKind(kind);
            // Only a lookup gets these: the table to search, the keys on both sides and the field
            // whose value is shown.
            if (kind == fkLookup) {
                campo->SetLookupDataSet(lookupDataSet);
                campo->SetKeyFields(keyFields);
                campo->SetLookupKeyFields(lookupKeyFields);
                campo->SetLookupResultField(lookupResultField);
            }
        } catch (const std::exception& e) {
            Mensagem(QString::fromUtf8(e.what()));
            // A field that failed halfway is freed and the pointer cleared, so the reopening below
            // neither frees it again nor returns it. The dataset is still reopened.
            campo->Free();
            campo = nullptr;
        }
    }
    if (ativo) {
        try {
            dataSet->Open();
        } catch (const std::exception& e) {
            Mensagem(QString::fromUtf8(e.what()));
            // The new field may be what stops the dataset from opening, so it is given up and the
            // opening tried once more. If there was no field to remove, a retry would change
            // nothing.
            if (campo) {
                campo->Free();
                campo = nullptr;
                // Without the field that kept it closed, the dataset opens as it was.
                try {
                    // A second failure is swallowed, as the first one has already been shown; the
                    // dataset then stays closed and the result is null.
                    dataSet->Open();
                } catch (const std::exception&) {
                }
            }
        }
    }
    return campo;
}
