// The in-place value editors of the property grid: which one a row gets, how
// it is filled and placed, and how it hands its value back.
#include "BoxImage.h"
#include "platform/controls/ApplicationEvents.h"
#include "BoxStrings.h"
#include "FormPropriedades.h"
#include "PropriedadeTexto.h"
#include "RegistroEditores.h"

#include "platform/controls/Dialogs.h"
#include "platform/controls/Forms.h"
#include "platform/rtti/Graphics.h"
#include "platform/rtti/PropAccess.h"
#include "platform/rtti/Strings.h"
#include "velmora/app/Ferramentas.h"

#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QSpinBox>
#include <QStatusBar>
#include <QToolButton>

namespace {

// A spin editor that takes whatever is typed: the verified write decides
// what a text is worth, so "007" and letters reach it as typed.
class EditorInteiro : public QSpinBox {
public:
    using QSpinBox::QSpinBox;
    // lineEdit() is protected in QSpinBox; the grid needs it to read and set the raw text.
    QLineEdit* Linha() const { return lineEdit(); }

protected:
    // Accepting everything keeps Qt from blocking keystrokes or correcting the text when the focus
    // leaves.
    QValidator::State validate(QString&, int&) const override { return QValidator::Acceptable; }
    int valueFromText(const QString& text) const override
    {
        // "007" gives 7; "abc", or a number too large for an int, keeps the current value. That
        // affects the spin box's own value, while the commit reads the line's text.
        bool ok = false;
        const int v = text.trimmed().toInt(&ok);
        return ok ? v : value();
    }
};

// The destructor restores the cursor on every way out of a commit, early returns included. Qt
// stacks override cursors, so nested uses stay balanced.
struct CursorEspera {
    CursorEspera() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~CursorEspera() { QApplication::restoreOverrideCursor(); }
};

bool MesmoNome(const QString& a, const char* b) { return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0; }

QString NomeClasseDeclarada(const PropInfo* p)
{
    // Falls back to the type's own name when the type yields no class information, so a reference
    // can still be matched by name.
    const ClassInfo* c = p->type->ClassType();
    return c ? c->Name() : p->type->name;
}

void RelataErro(const std::exception& e)
{
    if (Application) Application->HandleException(e);
    else qWarning("%s", e.what());
}

} // namespace

void TFormPropriedades::CriaEditores()
{
    // The editors are children of the tab, not of the grid, so MostraEditor has to translate cell
    // positions into the tab's coordinates.
    CPropriedadeCombo = new QComboBox(TabPropriedades);
    CPropriedadeCombo->setObjectName(QStringLiteral("CPropriedadeCombo"));
    // Made editable when a row first asks for it: an editable combo box makes
    // its text line and completer at once.
    auto* inteiro = new EditorInteiro(TabPropriedades);
    // The default range of a QSpinBox is 0 to 99 and would clamp the values set later.
    inteiro->setRange(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
    inteiro->setObjectName(QStringLiteral("EPropriedadeInteger"));
    EPropriedadeInteger = inteiro;
    EPropriedadeLista = new QListWidget(TabPropriedades);
    EPropriedadeLista->setObjectName(QStringLiteral("EPropriedadeLista"));
    EPropriedadeLista->setUniformItemSizes(true);
    EPropriedadeString = new QLineEdit(TabPropriedades);
    EPropriedadeString->setObjectName(QStringLiteral("EPropriedadeString"));
    PPropriedade = new QFrame(TabPropriedades);
    PPropriedade->setObjectName(QStringLiteral("PPropriedade"));
    BBotaoDialogo = new QToolButton(PPropriedade);
    BBotaoDialogo->setObjectName(QStringLiteral("BBotaoDialogo"));
    BBotaoDialogo->setText(QStringLiteral("..."));
    BBotaoDialogo->setAutoRaise(false);  // drawn as a button, so it is seen as one
    // Clicking the button must not take the focus from the text editor, since that would commit
    // the text before the button's action runs.
    BBotaoDialogo->setFocusPolicy(Qt::NoFocus);
    connect(BBotaoDialogo, &QToolButton::clicked, this, Guarded([this] {
        if (acaoDialogo_) acaoDialogo_();
    }));
    // The combo's text line is missing here because it does not exist yet; EditorCombo installs
    // the filter on it when it makes the combo editable.
    for (QObject* o : std::initializer_list<QObject*>{CPropriedadeCombo, EPropriedadeInteger, inteiro->Linha(),
                                                      EPropriedadeLista, EPropriedadeString})
        o->installEventFilter(this);
    EscondeEditores();
}

void TFormPropriedades::EscondeEditores()
{
    // Hiding a focused widget sends it a FocusOut. The flag makes eventFilter ignore that one,
    // otherwise merely hiding an editor would write its text to the property.
    escondendo_ = true;
    for (QWidget* w : {static_cast<QWidget*>(CPropriedadeCombo), static_cast<QWidget*>(EPropriedadeInteger),
                       static_cast<QWidget*>(EPropriedadeLista), static_cast<QWidget*>(EPropriedadeString),
                       static_cast<QWidget*>(PPropriedade)}) {
        w->hide();
        w->setEnabled(false);
    }
    // The action and the colour flag belong to the row being left. Whatever sets up the next row
    // must therefore run after this method.
    acaoDialogo_ = nullptr;
    corNoDuploClique_ = false;
    escondendo_ = false;
}

namespace {
// The editor widget a focus event belongs to (a combo's or spin's line edit
// stands for its owner).
QWidget* Raiz(QObject* o, const QList<QWidget*>& editores)
{
    // Null means the object belongs to none of the editors; eventFilter then leaves the event
    // alone.
    for (QWidget* e : editores)
        if (o == e || (o && e->isAncestorOf(qobject_cast<QWidget*>(o)))) return e;
    return nullptr;
}
} // namespace

bool TFormPropriedades::eventFilter(QObject* alvo, QEvent* e)
{
    // Turns focus and key events into commits. The dynamic property "editorAtivo" remembers which
    // editor has been entered, so moves between an editor and its inner text line count neither as
    // a new entry nor as an exit.
    const QList<QWidget*> editores{CPropriedadeCombo, EPropriedadeInteger, EPropriedadeLista, EPropriedadeString};
    QWidget* raiz = Raiz(alvo, editores);
    if (!raiz) return QWidget::eventFilter(alvo, e);
    switch (e->type()) {
    case QEvent::FocusIn:
        // Runs on the first entry alone; a focus that comes back to the same editor must not
        // replace text already typed.
        if (raiz == EPropriedadeString && property("editorAtivo").value<QObject*>() != raiz) EPropriedadeStringEnter();
        setProperty("editorAtivo", QVariant::fromValue<QObject*>(raiz));
        break;
    case QEvent::FocusOut: {
        const auto motivo = static_cast<QFocusEvent*>(e)->reason();
        // Opening a popup, such as the combo's list or a context menu, takes the focus for a
        // moment without ending the edit.
        if (motivo == Qt::PopupFocusReason || escondendo_) break;
        // The focus may have gone to another part of the same editor, for example from the combo
        // to its text line.
        if (QApplication::focusWidget() && Raiz(QApplication::focusWidget(), editores) == raiz) break;
        // An editor that was not recorded as entered, or whose exit has already been handled, has
        // nothing to commit.
        if (property("editorAtivo").value<QObject*>() != raiz) break;
        // Cleared before the exit handler runs, so that a further FocusOut set off by the commit
        // fails the test above instead of committing twice.
        setProperty("editorAtivo", QVariant());
        // The set list builds its value from check marks, the others from a line of text.
        if (raiz == EPropriedadeLista) EPropriedadeListaExit();
        else EPropriedadeStringExit(raiz);
        break;
    }
    case QEvent::MouseButtonDblClick:
        if (raiz == EPropriedadeInteger) EPropriedadeIntegerDblClick();
        break;
    case QEvent::KeyPress: {
        const int tecla = static_cast<QKeyEvent*>(e)->key();
        // The set list is excluded: Return there goes on to the widget's normal handling.
        if ((tecla == Qt::Key_Return || tecla == Qt::Key_Enter) && raiz != EPropriedadeLista) {
            GPropriedades->setFocus(Qt::OtherFocusReason);  // leaving the editor commits it
            return true;
        }
        // Up and down leave a text editor for the row above or below, whose
        // editor takes the keys in turn, as clicking that row would.
        if ((tecla == Qt::Key_Up || tecla == Qt::Key_Down) &&
            (raiz == EPropriedadeString || raiz == EPropriedadeInteger)) {
            // Worked out before the focus moves, because the move commits the value and the commit
            // can refill the grid. Row 0 is the header: from row 1, Up gives 0, the range test
            // below refuses it, and FocaEditor puts the caret back in an editor of the same row.
            const int destino = GPropriedades->Row() + (tecla == Qt::Key_Up ? -1 : 1);
            GPropriedades->setFocus(Qt::OtherFocusReason);
            if (destino >= 1 && destino < GPropriedades->RowCount()) GPropriedades->SetRow(destino);
            FocaEditor();
            return true;
        }
        break;
    }
    default:
        break;
    }
    return QWidget::eventFilter(alvo, e);
}

// ----- setting up a row --------------------------------------------------------------

void TFormPropriedades::MostraEditor(int linha)
{
    // The order matters: the old row's file name, editors and active mark go first, because
    // choosing the new editor may set them again. The early returns below thus leave the row with
    // no editor instead of the previous row's.
    ArquivoCds.clear();
    EscondeEditores();
    setProperty("editorAtivo", QVariant());
    if (linha < 1 || linha >= GPropriedades->RowCount()) return;
    TComponent* componente = ComponenteSelecionado();
    if (!componente) return;
    inspetor::Caminho c;
    try {
        // A path can fail to resolve, for instance when an object along it is missing; such a row
        // is shown without an editor.
        c = inspetor::ResolveCaminho(componente, CaminhoLinha(linha));
    } catch (const std::exception&) {
        return;
    }
    const PropInfo* p = c.objeto ? c.objeto->ClassType()->FindProperty(c.propriedade) : nullptr;
    if (!p) return;
    const QString tipo = inspetor::NomeDoTipo(p);
    if (!tipo.isEmpty()) BarraStatus->showMessage(tipo);
    // Must precede the placing below, which looks at which widgets are now visible and whether
    // acaoDialogo_ was set.
    EscolheEditor(componente, c.objeto, p, GPropriedades->Cells(1, linha));

    const QRect celula = GPropriedades->CellRect(1, linha);
    const QPoint canto = GPropriedades->viewport()->mapTo(TabPropriedades, celula.topLeft());
    // Grid rows are counted from 1 here, with the header as row 0, while the Qt table counts its
    // rows from 0; hence linha - 1.
    const int largura = GPropriedades->columnWidth(1), altura = GPropriedades->rowHeight(linha - 1);
    if (acaoDialogo_) {
        // A real button the row's full height, wide enough for its three dots.
        const int botao = std::max(20, altura + 2);
        // The button's right edge lies at canto.x() + largura + 2, the same as that of a
        // full-width editor. For a cell at x 100, 150 wide, with a button of 20, the button covers
        // 232 to 252 and the text editor, 131 wide from 101, ends at 232, so they meet without
        // overlapping.
        PPropriedade->setGeometry(canto.x() + largura + 2 - botao, canto.y() + 1, botao, altura + 2);
        BBotaoDialogo->setGeometry(0, 0, botao, altura + 2);
        PPropriedade->show();
        PPropriedade->setEnabled(true);
        PPropriedade->raise();
    }
    // Qt's combo and spin boxes draw nothing legible at the classic heights
    // (row - 3, row - 7); they take the text editor's height instead.
    CPropriedadeCombo->setGeometry(canto.x() + 1, canto.y() + 1, largura + 1, altura + 2);
    EPropriedadeInteger->setGeometry(canto.x() + 1, canto.y() + 1, largura + 1, altura + 2);
    // 13 pixels per item, matching the size hint set in EditorConjunto, plus 4 for the frame: five
    // items give 69.
    EPropriedadeLista->setGeometry(canto.x() + 1, canto.y() + 1, largura + 1, 13 * EPropriedadeLista->count() + 4);
    if (EPropriedadeString->isVisible()) {
        EPropriedadeString->setGeometry(canto.x() + 1, canto.y() + 1,
                                        acaoDialogo_ ? largura + 1 - PPropriedade->width() : largura + 1, altura + 2);
        // Overwrites the text with the cell's. A file just chosen in EscolheArquivoCds therefore
        // appears later, when EPropriedadeStringEnter runs on focus.
        EPropriedadeString->setText(GPropriedades->Cells(1, linha));
    }
    // The editors are siblings of the grid, so they have to be raised to be seen above it. The
    // button comes last, to lie over the text editor.
    for (QWidget* w : {static_cast<QWidget*>(CPropriedadeCombo), static_cast<QWidget*>(EPropriedadeInteger),
                       static_cast<QWidget*>(EPropriedadeLista), static_cast<QWidget*>(EPropriedadeString)})
        if (w->isVisible()) w->raise();
    if (PPropriedade->isVisible()) PPropriedade->raise();
    // A row scrolled out of sight gets no editor over some other row.
    if (!GPropriedades->viewport()->rect().contains(celula)) EscondeEditores();
}

// The cast relies on CriaEditores having made this spin box as an EditorInteiro.
QLineEdit* TFormPropriedades::LinhaNumero() const { return static_cast<EditorInteiro*>(EPropriedadeInteger)->Linha(); }

void TFormPropriedades::FocaEditor()
{
    QLineEdit* linha = nullptr;
    // A disabled text editor marks a property changed through its dialog, so it is passed over.
    // The set list is not considered at all: with just a list visible, the focus stays where it
    // is.
    if (EPropriedadeString->isVisible() && EPropriedadeString->isEnabled() && !EPropriedadeString->isReadOnly())
        linha = EPropriedadeString;
    else if (EPropriedadeInteger->isVisible() && EPropriedadeInteger->isEnabled())
        linha = LinhaNumero();
    else if (CPropriedadeCombo->isVisible() && CPropriedadeCombo->isEnabled() && CPropriedadeCombo->isEditable())
        linha = CPropriedadeCombo->lineEdit();
    if (!linha) return;
    linha->setFocus(Qt::MouseFocusReason);
    // Selecting the text lets the first key typed replace the old value.
    linha->selectAll();
}

void TFormPropriedades::EscolheEditor(TComponent* componente, TObject* objeto, const PropInfo* p,
                                      const QString& textoCelula)
{
    // The lookup below needs the standard entries; the call does its work once and returns at once
    // afterwards.
    RegistraEditoresPadrao();
    inspetor::PedidoEditor pedido{*this, componente, objeto, p, textoCelula};
    // A property that no entry matches gets the plain text editor, enabled, so its value can still
    // be typed.
    if (const inspetor::FabricaEditor* fabrica = inspetor::EscolheFabrica(objeto, p)) (*fabrica)(pedido);
    else EditorTexto(true);
}

// ---- what an editor entry may set up

void TFormPropriedades::EditorCombo(const QStringList& itens, const QString& texto)
{
    if (!CPropriedadeCombo->isEditable()) {
        // lineEdit() is null until the combo is editable. Making it editable once is enough, since
        // the text line stays with the combo from row to row.
        CPropriedadeCombo->setEditable(true);
        // Otherwise Return would add the typed text to the list of choices.
        CPropriedadeCombo->setInsertPolicy(QComboBox::NoInsert);
        CPropriedadeCombo->lineEdit()->installEventFilter(this);
    }
    CPropriedadeCombo->clear();
    CPropriedadeCombo->addItems(itens);
    // Has to follow addItems: filling an empty combo selects its first item and puts that item's
    // name in the text line, which would then be committed in place of the property's value.
    CPropriedadeCombo->setEditText(texto);
    CPropriedadeCombo->setEnabled(true);
    CPropriedadeCombo->show();
}

void TFormPropriedades::EditorNumero(const QString& texto, bool cor)
{
    auto* spin = static_cast<EditorInteiro*>(EPropriedadeInteger);
    // setValue rewrites the line, so the raw text goes in after it. A cell with "007" gives the
    // value 7 but still shows "007"; text that is no number gives the value 0 and is shown as it
    // stands.
    spin->setValue(texto.toInt());
    spin->Linha()->setText(texto);
    corNoDuploClique_ = cor;
    spin->setEnabled(true);
    spin->show();
}

void TFormPropriedades::EditorConjunto(const PropInfo* p, const QString& texto)
{
    EPropriedadeLista->clear();
    const TypeInfo* elemento = p->type->compType;
    // At most 16 elements are offered, and an element type that is missing gives an empty list.
    for (int i = 0; elemento && i < std::min(16, elemento->EnumCount()); ++i) {
        const QString nome = elemento->EnumName(i);
        const bool soLetras = std::all_of(nome.begin(), nome.end(), [](QChar ch) {
            return (ch >= QLatin1Char('A') && ch <= QLatin1Char('Z')) || (ch >= QLatin1Char('a') && ch <= QLatin1Char('z'));
        });
        // The first name shorter than three characters, or with anything but the letters A to Z,
        // ends the list. Later elements are left out too, even if their names would pass.
        if (nome.size() < 3 || !soLetras) break;
        auto* item = new QListWidgetItem(nome, EPropriedadeLista);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
        item->setCheckState(texto.contains(nome) ? Qt::Checked : Qt::Unchecked);
        // MostraEditor multiplies this height by the number of items; change both together.
        item->setSizeHint(QSize(0, 13));
    }
    EPropriedadeLista->setEnabled(true);
    // With listaSoNoClique_ set, the list is filled and enabled but stays hidden here.
    if (!listaSoNoClique_) EPropriedadeLista->show();
}

void TFormPropriedades::EditorTexto(bool habilitado)
{
    // A disabled editor still shows the value, for properties that are changed through a dialog.
    EPropriedadeString->setEnabled(habilitado);
    EPropriedadeString->show();
}

void TFormPropriedades::DefineAcaoDialogo(std::function<void()> acao) { acaoDialogo_ = std::move(acao); }

// ---- the editors of the platform's types, in their order of choice

void TFormPropriedades::RegistraEditoresPadrao()
{
    // Static, so the entries are registered once for the whole program and not again for each
    // window. The handlers therefore take the window from the request and hold none of their own.
    static bool feito = false;
    if (feito) return;
    feito = true;
    using namespace inspetor;
    using K = TypeKind;
    // The kinds whose value is edited as text; the database and formula entries below share them.
    const QList<TypeKind> textos = {K::String, K::LString, K::WString, K::Char, K::WChar, K::Variant};

    // Within a kind the general entry comes first and the narrower ones after it, as with integers
    // and then "Color". Keep to that order when adding an entry.
    RegistraEditor({{K::Enumeration}}, [](PedidoEditor& e) { e.janela.EditorCombo(e.propriedade->type->enumNames, e.textoCelula); });
    RegistraEditor({{K::Integer}}, [](PedidoEditor& e) { e.janela.EditorNumero(e.textoCelula, false); });
    // Colours stay numbers; a double-click on the number opens the colour dialog.
    RegistraEditor({{K::Integer}, {}, false, QStringLiteral("Color")},
                   [](PedidoEditor& e) { e.janela.EditorNumero(e.textoCelula, true); });
    RegistraEditor({{K::Set}}, [](PedidoEditor& e) { e.janela.EditorConjunto(e.propriedade, e.textoCelula); });

    // Owned objects are edited by their dialog only; references pick a component.
    RegistraEditor({{}, {}, false, {}, {}, Referencia::Nao}, [](PedidoEditor& e) { e.janela.EditorTexto(false); });
    // Makes a handler from a method of the window: it sets that method as the button's action and
    // shows the value in a disabled text editor.
    const auto dialogo = [](void (TFormPropriedades::*acao)()) {
        return [acao](PedidoEditor& e) {
            // The request is a local of EscolheEditor and is gone by the time the button is
            // clicked, so the action keeps the window's address and not a reference to e.
            TFormPropriedades* f = &e.janela;
            f->DefineAcaoDialogo([f, acao] { (f->*acao)(); });
            f->EditorTexto(false);
        };
    };
    RegistraEditor({{}, {}, false, {}, {QStringLiteral("TFont")}, Referencia::Nao}, dialogo(&TFormPropriedades::EditaFonte));
    RegistraEditor({{}, {}, false, {}, {QStringLiteral("TStrings"), QStringLiteral("TIB_StringList")}, Referencia::Nao},
                   dialogo(&TFormPropriedades::BBotaoDialogoStringsClick));
    RegistraEditor({{}, {}, false, {}, {QStringLiteral("TPicture"), QStringLiteral("TBitmap")}, Referencia::Nao},
                   dialogo(&TFormPropriedades::EditaImagem));
    // The choices are the components on the form whose class fits the declared type of the
    // reference.
    RegistraEditor({{}, {}, false, {}, {}, Referencia::Sim}, [](PedidoEditor& e) {
        e.janela.EditorCombo(e.janela.ListaCompativeis(NomeClasseDeclarada(e.propriedade), e.componente), e.textoCelula);
    });

    // Database names, tables, client-dataset files and data fields.
    const auto conexoes = [](PedidoEditor& e) {
        // ListaCompativeis gives no names for "TZConnection", so the combo holds the current text
        // and a name can be typed.
        e.janela.EditorCombo(e.janela.ListaCompativeis(QStringLiteral("TZConnection"), e.componente), e.textoCelula);
    };
    RegistraEditor({textos, QStringLiteral("TZConnection"), false, QStringLiteral("AliasName")}, conexoes);
    RegistraEditor({textos, QStringLiteral("TZTable"), false, QStringLiteral("DataBaseName")}, conexoes);
    RegistraEditor({textos, QStringLiteral("TZQuery"), false, QStringLiteral("DataBaseName")}, conexoes);
    RegistraEditor({textos, QStringLiteral("TZTable"), false, QStringLiteral("TableName")}, [](PedidoEditor& e) {
        e.janela.EditorCombo(e.janela.ListaCompativeis(QStringLiteral("TZTable"), e.componente), e.textoCelula);
    });
    // Showing the editor for this row opens the file dialog straight away, with no button in
    // between.
    RegistraEditor({textos, QStringLiteral("TClientDataSet"), false, QStringLiteral("FileName")},
                   [](PedidoEditor& e) { e.janela.EscolheArquivoCds(); });
    RegistraEditor({textos, {}, false, QStringLiteral("DataField")}, [](PedidoEditor& e) {
        // For a nested property the owner can be an object that is no component; the selected
        // component is then asked for its dataset.
        auto* dono = dynamic_cast<TComponent*>(e.objeto);
        e.janela.EditorCombo(e.janela.ListaCompativeis(QStringLiteral("TDataField"), dono ? dono : e.componente),
                             e.textoCelula);
    });
    RegistraEditor({textos, QStringLiteral("TRLExpressionParser"), true, QStringLiteral("DataFormula")}, [](PedidoEditor& e) {
        TFormPropriedades* f = &e.janela;
        // Here the text stays editable, and the button commits what has been typed without the
        // editor being left.
        f->DefineAcaoDialogo([f] { f->AplicaFormula(); });
        f->EditorTexto(true);
    });
}

void TFormPropriedades::EscolheArquivoCds()
{
    cds->Execute();
    // A non-empty name also tells EPropriedadeStringEnter to put the file in the editor.
    // MostraEditor clears it when the next row is set up.
    ArquivoCds = cds->FileName();
    EditorTexto(true);
}

QStringList TFormPropriedades::ListaCompativeis(const QString& nomeClasse, TComponent* componente)
{
    QStringList lista;
    TComponent* superficie = Superficie();
    // Some class names are requests of their own, answered with table or field names; the others
    // fall through to the search over the form's components at the end.
    QString classes = nomeClasse;
    auto camposDe = [&](TComponent* conjunto) {
        if (conjunto) lista = Ferramentas().Projeto().NomesCampos(conjunto);
    };
    // Components are matched by the name of their class, not by inheritance, so the concrete
    // dataset classes have to be spelled out. That is how a TZQuery is offered for a TDataSet
    // reference.
    if (MesmoNome(nomeClasse, "TDataSet")) classes += QStringLiteral(";TZTable;TZQuery;TZReadOnlyQuery;TClientDataSet");
    else if (MesmoNome(nomeClasse, "TZConnection")) return lista;
    else if (MesmoNome(nomeClasse, "TZTable")) {
        try {
            lista = Ferramentas().Projeto().NomesTabelas();
        } catch (const std::exception& e) {
            RelataErro(e);  // a connection failure goes to the application's error report
        }
        return lista;
    } else if (MesmoNome(nomeClasse, "TClientDataSet")) {
        cds->Execute();
        return lista;
    } else if (MesmoNome(nomeClasse, "TDataField")) {
        if (!superficie || !componente) return lista;
        // A DataSet named directly on the component wins. Failing that, the way leads through its
        // DataSource: with DataSource "DS1", and DS1's DataSet pointing at Query1, the result is
        // the fields of Query1.
        const QString conjunto = inspetor::PropriedadeComoTexto(componente, QStringLiteral("DataSet"));
        if (!conjunto.isEmpty()) {
            camposDe(superficie->FindComponent(conjunto));
            return lista;
        }
        const QString fonte = inspetor::PropriedadeComoTexto(componente, QStringLiteral("DataSource"));
        if (TComponent* ds = fonte.isEmpty() ? nullptr : superficie->FindComponent(fonte)) {
            // The source is looked up by name and may lack a DataSet property or have none
            // assigned; either way the list stays empty.
            const PropInfo* p = ds->ClassType()->FindProperty(QStringLiteral("DataSet"));
            if (p && p->Kind() == TypeKind::Class)
                camposDe(dynamic_cast<TComponent*>(rtti::GetObjectProp(ds, p)));
        }
        return lista;
    }
    if (!superficie) return lista;
    // Both sides are upper-cased, because class names are compared without regard to case.
    const QString maiusculas = classes.toUpper();
    for (TComponent* c : superficie->ComponentList())
        if (maiusculas.contains(c->ClassName().toUpper())) lista << c->Name();
    return lista;
}

// ----- commits -----------------------------------------------------------------------

void TFormPropriedades::DepoisDeEscrever()
{
    // Common end of a successful change: the grid is refilled, since one property can alter
    // others, then the handles follow a component that may have moved or grown, and the project is
    // told of the change. The design surface itself skips the handles step.
    TComponent* componente = ComponenteSelecionado();
    PreencheValores(componente);
    if (componente != Superficie()) Ferramentas().Projeto().RepositionGrabHandles();
    Ferramentas().Projeto().Alterou();
}

void TFormPropriedades::MostraMensagem(const QString& texto) { Ferramentas().Mensagens().AdicionaMensagem(texto); }

void TFormPropriedades::EPropriedadeStringExit(QObject* sender)
{
    CursorEspera espera;
    QString texto;
    if (sender == EPropriedadeString) texto = EPropriedadeString->text();
    else if (sender == CPropriedadeCombo) texto = CPropriedadeCombo->currentText();
    else if (sender == EPropriedadeInteger) texto = LinhaNumero()->text().trimmed();
    else return;
    Comita(sender, texto);
}

void TFormPropriedades::Comita(QObject* origem, const QString& texto)
{
    // Writes the text to the current row's property and reads it back. What the grid then shows,
    // and whether the project counts as changed, depends on the value read and not on the text
    // typed. A refused text that leaves the property as it was thus changes nothing but the
    // editor.
    TComponent* componente = ComponenteSelecionado();
    const int linha = GPropriedades->Row();
    const QString caminho = CaminhoLinha(linha);
    if (!componente || caminho.isEmpty()) return;
    // Kept before the write: if the property is the component's name, Name() gives the new one
    // afterwards, and the old one is still needed to find its list entry and icon.
    const QString nomeAntigo = componente->Name();
    try {
        const inspetor::Caminho c = inspetor::ResolveCaminho(componente, caminho);
        // Compared with the value read after the write, so leaving an editor without a change does
        // not mark the project as altered.
        const QString antes = inspetor::PropriedadeComoTexto(c.objeto, c.propriedade);
        inspetor::AtribuiVerificado(c.objeto, c.propriedade, texto, {Superficie(), nomeAntigo});
        const QString lido = inspetor::PropriedadeComoTexto(c.objeto, c.propriedade);
        const bool mudou = lido != antes;
        GPropriedades->SetCells(1, linha, lido);
        // PPropriedade as the origin means the button was used; the text editor is still open and
        // has to show the stored value.
        if (origem == PPropriedade) EPropriedadeString->setText(lido);
        // A refused number leaves the stored one in the editor, not the spin
        // box's own reading of the text ("007" read as 7), which a later
        // visit would write.
        if (origem == EPropriedadeInteger) LinhaNumero()->setText(lido);
        // The rename step, only for a name that was taken.
        if (origem != EPropriedadeLista && GPropriedades->Cells(0, linha) == QLatin1String("Name")
            && EComponentes->currentIndex() >= 0 && lido == texto && texto != nomeAntigo) {
            // Renaming Button1 to Salvar reads back "Salvar", equal to the text typed, so the
            // entry Button1 is replaced by Salvar, the icon renamed and the component selected
            // under its new name. Had the name been refused, the value read would differ from the
            // text and this step would be skipped.
            RemoveComponente(nomeAntigo, false);
            AdicionaComponente(texto, c.objeto->ClassName());
            Ferramentas().Projeto().RenomeiaIcone(nomeAntigo, texto);
            SelecionaComponente(texto, true);
        }
        // Comes after the rename, so the values are refilled for the component under its new name.
        if (mudou) DepoisDeEscrever();
    } catch (const Exception& e) {
        // A failed write is reported in the message list and does not leave this method, which
        // also runs from inside the event filter. When the write throws, the cell keeps its old
        // text.
        MostraMensagem(e.Message());
    } catch (const std::exception& e) {
        MostraMensagem(QString::fromUtf8(e.what()));
    }
}

void TFormPropriedades::EPropriedadeListaExit()
{
    CursorEspera espera;
    // Builds the set's text from the marks: akLeft and akTop checked give "[akLeft,akTop]", none
    // checked gives "[]".
    QStringList marcados;
    for (int i = 0; i < EPropriedadeLista->count(); ++i)
        if (EPropriedadeLista->item(i)->checkState() == Qt::Checked) marcados << EPropriedadeLista->item(i)->text();
    Comita(EPropriedadeLista, QLatin1Char('[') + marcados.join(QLatin1Char(',')) + QLatin1Char(']'));
    if (GPropriedades->hasFocus() && GPropriedades->currentRow() >= 0)
        GPropriedades->setCurrentCell(GPropriedades->currentRow(), 0);
}

void TFormPropriedades::EPropriedadeIntegerDblClick()
{
    // Set by EditorNumero for colour rows; on other integers a double-click does nothing here.
    if (!corNoDuploClique_) return;
    if (!DColor->Execute()) return;
    EPropriedadeInteger->setValue(DColor->Color());
    // Committed at once instead of when the editor is left, as a decimal number, the form in which
    // colours are edited here.
    Comita(EPropriedadeInteger, QString::number(DColor->Color()));
}

void TFormPropriedades::EPropriedadeStringEnter()
{
    // ArquivoCds is filled just for a client dataset's file row, so other text rows keep the
    // cell's text.
    if (!ArquivoCds.isEmpty()) EPropriedadeString->setText(cds->FileName());
}

// PPropriedade as the origin makes Comita put the stored value back into the text editor.
void TFormPropriedades::AplicaFormula() { Comita(PPropriedade, EPropriedadeString->text()); }

// ----- the "..." dialogs -------------------------------------------------------------

namespace {
// What a dialog works on: the object that holds the property, the property, and the object it
// refers to. With p null there is nothing to edit; valor stays null for a property that is not of
// a class kind.
struct PropriedadeLinha {
    TObject* objeto = nullptr;
    const PropInfo* p = nullptr;
    TObject* valor = nullptr;
};
} // namespace

static PropriedadeLinha LinhaAtual(TFormPropriedades* f)
{
    PropriedadeLinha r;
    TComponent* componente = f->ComponenteSelecionado();
    const int linha = f->GPropriedades->Row();
    // Row 1 is the first property, at index 0 of the list, so the last valid row equals the list's
    // size.
    if (!componente || linha < 1 || linha > f->ListaPropriedades.size()) return r;
    // Resolving can throw, which is why the dialog methods call this inside their try blocks.
    const inspetor::Caminho c = inspetor::ResolveCaminho(componente, f->ListaPropriedades[linha - 1]);
    r.objeto = c.objeto;
    r.p = c.objeto ? c.objeto->ClassType()->FindProperty(c.propriedade) : nullptr;
    if (r.p && r.p->Kind() == TypeKind::Class) r.valor = rtti::GetObjectProp(r.objeto, r.p);
    return r;
}

void TFormPropriedades::EditaFonte()
{
    try {
        const PropriedadeLinha l = LinhaAtual(this);
        if (!l.p) return;
        // The dialog starts from the property's present font, and the property is written only
        // after the dialog was accepted.
        if (auto* fonte = As<TFont>(l.valor)) DFont->SetFont(fonte);
        if (!DFont->Execute()) return;
        rtti::SetObjectProp(l.objeto, l.p, DFont->Font());
        DepoisDeEscrever();
    } catch (const Exception& e) {
        MostraMensagem(e.Message());
    }
}

void TFormPropriedades::BBotaoDialogoStringsClick()
{
    try {
        const PropriedadeLinha l = LinhaAtual(this);
        // EditaStrings changes the list in place, so no property write follows. It returns true
        // for a confirmed dialog even with the text unchanged, and that counts as a change.
        if (auto* lista = As<TStrings>(l.valor); lista && EditaStrings(lista)) DepoisDeEscrever();
    } catch (const Exception& e) {
        MostraMensagem(e.Message());
    }
}

void TFormPropriedades::EditaItens()
{
    // Opens the string dialog for "Items" without a click on its row. setCurrentCell counts from 0
    // like the list, so index 4 selects the row that LinhaAtual sees as 5 and maps back to index
    // 4.
    const int i = int(ListaPropriedades.indexOf(QStringLiteral("Items")));
    if (i < 0) return;
    GPropriedades->setCurrentCell(i, 1);
    BBotaoDialogoStringsClick();
}

void TFormPropriedades::EditaImagem()
{
    // Goes by the class of the selected component, not by the current row: the table names the
    // property to edit. A component that matches no entry gets no dialog.
    TComponent* c = ComponenteSelecionado();
    if (!c) return;
    TBoxImage* caixa = CaixaImagem();
    // Which picture each kind of component shows, tested in this order.
    static const struct { const char* classe; const char* caminho; bool glifo; } tabela[] = {
        {"TImage", "Picture", false},       {"TRLImage", "Picture", false},
        {"TRLReport", "Background.Picture", false}, {"TRLDBImage", "Picture", false},
        {"TBitBtn", "Glyph", true},         {"TSpeedButton", "Glyph", true},
    };
    try {
        for (const auto& t : tabela) {
            // Descendants match too, and the first match ends the loop, so a more specific class
            // would have to stand before its ancestor.
            if (!c->InheritsFrom(QLatin1String(t.classe))) continue;
            // A path with a dot leads to the inner object: "Background.Picture" gives the
            // Background object and its Picture property.
            const rtti::PropPath alvo = rtti::ResolvePath(c, QLatin1String(t.caminho));
            TObject* atual = rtti::GetObjectProp(alvo.object, alvo.prop);
            // A glyph property holds a graphic and not a TPicture, so its image is copied into the
            // dialog's picture here and turned back into a bitmap after Ok. An empty glyph starts
            // the dialog with an empty image.
            if (t.glifo) {
                auto* glifo = As<TGraphic>(atual);
                caixa->Figura->SetImage(glifo ? glifo->Image() : QImage());
            } else if (auto* figura = As<TPicture>(atual)) {
                caixa->Figura->Assign(figura);
            }
            // The dialog has worked on its own Figura up to here, so cancelling leaves the
            // component as it was.
            if (caixa->Executa() != QDialog::Accepted) return;
            if (t.glifo) {
                TBitmap novo;
                if (caixa->ImagemAtual) novo.SetImage(caixa->Figura->Image());
                rtti::SetObjectProp(alvo.object, alvo.prop, &novo);
            } else {
                rtti::SetObjectProp(alvo.object, alvo.prop, caixa->Figura);
            }
            DepoisDeEscrever();
            return;
        }
    } catch (const Exception& e) {
        MostraMensagem(e.Message());
    }
}
