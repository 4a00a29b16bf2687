/*
 * Fills a grid with the properties of the component chosen in a combo box and keeps an in-place
 * editor on the grid's current row. A new choice, from the combo or through the installed
 * Ferramenta, passes through EComponentesChange, which refills the grid and then raises a click
 * that sets the row's editor up. The grid class translates between table rows and rows counted
 * from a header at 0, and the window uses only the latter. LinhaEditada ties mouse-down, click and
 * scroll together so one gesture doesn't set the editor up twice. Signal blockers and preenchendo_
 * keep programmatic changes from re-entering these handlers.
 */
#include "FormPropriedades.h"
#include "platform/controls/ApplicationEvents.h"
#include "AbaEventos.h"
#include "AbaCampos.h"
#include "PropriedadeTexto.h"

#include "platform/controls/Dialogs.h"
#include "platform/rtti/ClassInfo.h"
#include "platform/rtti/Colors.h"
#include "platform/rtti/PropAccess.h"
#include "velmora/app/AreaDeTrabalho.h"
#include "velmora/app/Ferramentas.h"

#include <QComboBox>
#include <QPainter>
#include <QPixmap>
#include <QScopedValueRollback>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QSpinBox>
#include <QShowEvent>
#include <QScrollBar>
#include <QSet>
#include <QStatusBar>
#include <QTabWidget>
#include <QVBoxLayout>

// The constructor does not assign this pointer, so it stays null until whoever creates the window
// sets it.
TFormPropriedades* FormPropriedades = nullptr;

namespace {
// Used both as the height given to the rows and as the divisor in VisibleRowCount, so the two must
// stay the same for the scroll arithmetic to hold.
constexpr int AlturaLinha = 19;

// Combo entries have the form "name: class", so "Edit1: TEdit" gives "Edit1". Text without a colon
// comes back whole.
QString ParteNome(const QString& entrada) { return entrada.section(QLatin1Char(':'), 0, 0); }
} // namespace

// ----- the grid ----------------------------------------------------------------------

TGradePropriedades::TGradePropriedades(QWidget* parent) : QTableWidget(parent)
{
    setColumnCount(2);
    setHorizontalHeaderLabels({QStringLiteral("Propriedade"), QStringLiteral("Valor")});
    horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setFixedHeight(AlturaLinha + 1);
    setColumnWidth(0, 102);
    setColumnWidth(1, 142);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(AlturaLinha);
    // The built-in bar is hidden but still holds the scroll position: TopRow and SetTopRow work
    // through it, while the user sees the window's separate ScrollBar1.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Scrolling by item makes the bar's value a row index. SetTopRow depends on this; with
    // scrolling by pixel the same value would be an offset in pixels.
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setShowGrid(true);
    setWordWrap(false);
    QPalette pal = palette();
    pal.setColor(QPalette::Base, pal.color(QPalette::Button));
    setPalette(pal);
    // Covers changes of cell made by the keyboard or by code. During a mouse press the signal is
    // held back, because mousePressEvent sends Click itself after MouseDown.
    connect(this, &QTableWidget::currentCellChanged, this, Guarded([this] {
        if (!pressionando_) emit Click();
    }));
}

// The base class moves the current cell first, so the handlers of all three signals already see
// the new row. MouseDown sets the editor up and records the row, Click then finds that row
// recorded and skips a second setup, and ClicadoComMouse comes last because it moves the focus
// into an editor that must already be there.
void TGradePropriedades::mousePressEvent(QMouseEvent* e)
{
    pressionando_ = true;
    QTableWidget::mousePressEvent(e);
    pressionando_ = false;
    emit MouseDown();
    emit Click();
    if (e->button() == Qt::LeftButton) emit ClicadoComMouse();
}

// Rows outside 1 to RowCount() - 1 are ignored, the header included. The current column is kept,
// or column 0 is used when there is none; SetRow(3) selects table row 2.
void TGradePropriedades::SetRow(int r)
{
    if (r >= 1 && r < RowCount()) setCurrentCell(r - 1, currentColumn() < 0 ? 0 : currentColumn());
}

// Table row 0 at the top edge gives 1. An empty table, where rowAt returns -1, also gives 1, so
// callers can always subtract one.
int TGradePropriedades::TopRow() const
{
    const int r = rowAt(0);
    return r < 0 ? 1 : r + 1;
}

void TGradePropriedades::SetTopRow(int r) { verticalScrollBar()->setValue(std::max(0, r - 1)); }

// Counts the whole rows that fit, at least one, but no more than remain from the top row down.
// With a viewport of 200 pixels, 200 / 19 gives 10; with 8 table rows and TopRow at 3, only 8 - 2
// = 6 are counted.
int TGradePropriedades::VisibleRowCount() const
{
    const int cabem = std::max(1, viewport()->height() / AlturaLinha);
    return std::max(0, std::min(cabem, rowCount() - (TopRow() - 1)));
}

// Row 0 reads the header. A cell without an item reads as empty text rather than failing.
QString TGradePropriedades::Cells(int col, int row) const
{
    if (row == 0) return horizontalHeaderItem(col) ? horizontalHeaderItem(col)->text() : QString();
    const QTableWidgetItem* it = item(row - 1, col);
    return it ? it->text() : QString();
}

// An existing item is reused, so its font and icon survive a change of text; PreencheValores has
// to reset them itself. New items become the property of the table.
void TGradePropriedades::SetCells(int col, int row, const QString& text)
{
    if (row == 0) {
        setHorizontalHeaderItem(col, new QTableWidgetItem(text));
        return;
    }
    if (QTableWidgetItem* it = item(row - 1, col)) it->setText(text);
    else setItem(row - 1, col, new QTableWidgetItem(text));
}

// The header has no rectangle here: row 0 gives an empty one.
QRect TGradePropriedades::CellRect(int col, int row) const
{
    if (row < 1) return {};
    return visualRect(model()->index(row - 1, col));
}

// ----- the window --------------------------------------------------------------------

class TFormPropriedades::Ferramenta : public IPropriedades {
public:
    // The window owns this object through ferramenta_, so the reference stays valid for as long as
    // the object exists.
    explicit Ferramenta(TFormPropriedades& janela) : janela_(janela) {}
    void AtualizaListaComponentes() override { janela_.AtualizaListaComponentes(); }
    void AdicionaComponente(const QString& nome, const QString& classe) override { janela_.AdicionaComponente(nome, classe); }
    void RemoveComponente(const QString& nome, bool prefixo) override { janela_.RemoveComponente(nome, prefixo); }
    void SelecionaComponente(const QString& nome, bool force) override { janela_.SelecionaComponente(nome, force); }
    TComponent* ComponenteSelecionado() const override { return janela_.ComponenteSelecionado(); }
    void EditaItens() override { janela_.EditaItens(); }
    void Mostra() override { janela_.show(); }
    void Fecha() override { janela_.hide(); }

private:
    TFormPropriedades& janela_;
};

TFormPropriedades::TFormPropriedades(QWidget* parent) : QWidget(parent, Qt::Tool)
{
    setObjectName(QStringLiteral("FormPropriedades"));
    setWindowTitle(QStringLiteral("Editor de Propriedades"));
    resize(256, 420);

    auto* raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(0, 0, 0, 0);
    raiz->setSpacing(0);
    Tela = new QTabWidget(this);
    raiz->addWidget(Tela);
    BarraStatus = new QStatusBar(this);
    BarraStatus->setSizeGripEnabled(false);
    raiz->addWidget(BarraStatus);

    TabPropriedades = new QWidget;
    TabEventos = new QWidget;
    TabCampos = new QWidget;
    TabPropriedades->setObjectName(QStringLiteral("TabPropriedades"));
    TabEventos->setObjectName(QStringLiteral("TabEventos"));
    TabCampos->setObjectName(QStringLiteral("TabCampos"));
    Tela->addTab(TabPropriedades, QStringLiteral("Properties"));
    Tela->addTab(TabEventos, QStringLiteral("Events"));
    Tela->addTab(TabCampos, QStringLiteral("Campos"));

    auto* eventos = new QVBoxLayout(TabEventos);
    eventos->setContentsMargins(0, 0, 0, 0);
    AbaEventos = new TAbaEventos(this, TabEventos);
    eventos->addWidget(AbaEventos);
    auto* campos = new QVBoxLayout(TabCampos);
    campos->setContentsMargins(0, 0, 0, 0);
    AbaCampos = new TAbaCampos(this, TabCampos);
    campos->addWidget(AbaCampos);
    // The fields list is brought up to date when its tab comes to the front, not on each change of
    // component.
    connect(Tela, &QTabWidget::currentChanged, this, Guarded([this](int) {
        if (Tela->currentWidget() == TabCampos) AbaCampos->TabSheet3Show();
    }));

    auto* props = new QVBoxLayout(TabPropriedades);
    props->setContentsMargins(0, 0, 0, 0);
    props->setSpacing(0);
    auto* topo = new QFrame(TabPropriedades);
    auto* topoLayout = new QHBoxLayout(topo);
    topoLayout->setContentsMargins(4, 4, 4, 4);
    EComponentes = new QComboBox(topo);
    EComponentes->setObjectName(QStringLiteral("EComponentes"));
    EComponentes->setEditable(false);
    EComponentes->setFocusPolicy(Qt::ClickFocus);  // not a tab stop
    QPalette pal = EComponentes->palette();
    pal.setColor(QPalette::Base, QColor(0xF0, 0xFF, 0xFF));  // 16776176
    pal.setColor(QPalette::Button, QColor(0xF0, 0xFF, 0xFF));
    EComponentes->setPalette(pal);
    topoLayout->addWidget(EComponentes);
    topoLayout->addStretch();
    props->addWidget(topo);

    auto* meio = new QHBoxLayout;
    meio->setSpacing(0);
    GPropriedades = new TGradePropriedades(TabPropriedades);
    GPropriedades->setObjectName(QStringLiteral("GPropriedades"));
    ScrollBar1 = new QScrollBar(Qt::Vertical, TabPropriedades);
    ScrollBar1->setObjectName(QStringLiteral("ScrollBar1"));
    ScrollBar1->setFocusPolicy(Qt::NoFocus);
    ScrollBar1->setRange(0, 0);
    meio->addWidget(GPropriedades);
    meio->addWidget(ScrollBar1);
    props->addLayout(meio);

    dialogos_ = new TComponent(nullptr);
    DFont = new TFontDialog(dialogos_);
    DColor = new TColorDialog(dialogos_);
    cds = new TOpenDialog(dialogos_);
    cds->SetDefaultExt(QStringLiteral("*.cds"));
    cds->SetFilter(QStringLiteral("CDS Files|*.cds"));
    CriaEditores();

    // Connected only after the widgets are built, so nothing done to the combo or the grid during
    // construction reaches the handlers.
    connect(EComponentes, &QComboBox::currentIndexChanged, this, Guarded([this] { EComponentesChange(); }));
    connect(GPropriedades, &TGradePropriedades::MouseDown, this, Guarded([this] { GPropriedadesMouseDown(); }));
    connect(GPropriedades, &TGradePropriedades::Click, this, Guarded([this] { GPropriedadesClick(); }));
    // One click on a row and the value can be typed at once.
    connect(GPropriedades, &TGradePropriedades::ClicadoComMouse, this, Guarded([this] { FocaEditor(); }));
    // The scroll bar is an object of its own, so a signal blocker on the grid does not silence it.
    // The preenchendo_ flag does that while rows are being replaced.
    connect(GPropriedades->verticalScrollBar(), &QScrollBar::valueChanged, this, Guarded([this] {
        if (!preenchendo_) GPropriedadesTopLeftChanged();
    }));
    // actionTriggered answers only to actions on the bar, not to setValue. The handlers below can
    // therefore move ScrollBar1 to the current row without scrolling the grid in return.
    connect(ScrollBar1, &QScrollBar::actionTriggered, this, Guarded([this](int acao) { ScrollBar1Scroll(acao); }));
    LinhaEditada = -1;
    ferramenta_ = std::make_unique<Ferramenta>(*this);
    // Comes last, so other windows can reach this one through the hub only once its widgets and
    // editors exist.
    Ferramentas().Instala(ferramenta_.get());
}

TFormPropriedades::~TFormPropriedades()
{
    // Withdrawn first, while the object is still alive: ferramenta_ is freed only after this body
    // ends, and the hub must not keep a pointer to it.
    Ferramentas().Retira(ferramenta_.get());
    escondendo_ = true;  // no commit while the editors go
    delete dialogos_;
}

TComponent* TFormPropriedades::Superficie() const { return Ferramentas().Projeto().Superficie(); }

// Grid row 1 is entry 0 of ListaPropriedades. The header, -1 and rows past the end give an empty
// path.
QString TFormPropriedades::CaminhoLinha(int linha) const
{
    return linha >= 1 && linha - 1 < ListaPropriedades.size() ? ListaPropriedades[linha - 1] : QString();
}

// ----- component list ----------------------------------------------------------------

int TFormPropriedades::IndiceComponente(const QString& nome) const
{
    for (int i = 0; i < EComponentes->count(); ++i)
        if (ParteNome(EComponentes->itemText(i)) == nome) return i;
    return -1;
}

// A name already listed is left alone, whatever its class. Otherwise the entry goes before the
// first one that sorts after it, which relies on the list already being in MenorTexto order.
void TFormPropriedades::AdicionaComponente(const QString& nome, const QString& classe)
{
    if (IndiceComponente(nome) >= 0) return;
    const QString entrada = nome + QStringLiteral(": ") + classe;
    int pos = 0;
    while (pos < EComponentes->count() && !inspetor::MenorTexto(entrada, EComponentes->itemText(pos))) ++pos;
    // Adding never changes the selection, even into an empty list.
    const QSignalBlocker bloqueio(EComponentes);
    const int atual = EComponentes->currentIndex();
    EComponentes->insertItem(pos, entrada);
    // An insertion at or above the selected entry pushes it down by one: with entry 3 selected,
    // inserting at 2 makes it 4, while inserting at 5 leaves it at 3.
    EComponentes->setCurrentIndex(atual < 0 ? -1 : (pos <= atual ? atual + 1 : atual));
}

void TFormPropriedades::RemoveComponente(const QString& nome, bool prefixo)
{
    const QSignalBlocker bloqueio(EComponentes);
    // The colon makes the match exact: "Edit1:" leaves "Edit10: TEdit" in place, while the bare
    // prefix "Edit1" removes both.
    const QString inicio = prefixo ? nome : nome + QLatin1Char(':');
    const QString selecionado = EComponentes->currentIndex() >= 0 ? EComponentes->currentText() : QString();
    bool removeuSelecionado = false;
    // Runs backwards so that a removal does not shift the entries still to be visited.
    for (int i = EComponentes->count() - 1; i >= 0; --i) {
        if (!EComponentes->itemText(i).startsWith(inicio)) continue;
        removeuSelecionado |= i == EComponentes->currentIndex();
        EComponentes->removeItem(i);
    }
    // The selection is found again by its text, since removals above it change its index. If the
    // selected entry itself went, none is selected and ComponenteSelecionado falls back to the
    // surface. Signals are blocked, so the grid is not refilled here.
    EComponentes->setCurrentIndex(removeuSelecionado || selecionado.isEmpty() ? -1
                                                                              : EComponentes->findText(selecionado));
}

// Without a selection, or when the selected name is no longer found, the surface itself is the
// answer. The result is null only when there is no surface.
TComponent* TFormPropriedades::ComponenteSelecionado() const
{
    TComponent* superficie = Superficie();
    if (!superficie || EComponentes->currentIndex() < 0) return superficie;
    TComponent* c = superficie->FindComponent(ParteNome(EComponentes->currentText()));
    return c ? c : superficie;
}

// Returns true only when the name was already selected and forcar is false. A fresh selection and
// an unknown name both return false, so the result does not tell whether the name was found.
bool TFormPropriedades::SelecionaComponente(const QString& nome, bool forcar)
{
    if (!forcar && EComponentes->currentIndex() >= 0 && ParteNome(EComponentes->currentText()) == nome) return true;
    const int i = IndiceComponente(nome);
    if (i < 0) return false;
    {
        // Setting the same index again would emit nothing and a new one would emit once. Blocking
        // the signal and calling the handler directly refills the grid exactly once in both cases,
        // which forcar needs.
        const QSignalBlocker bloqueio(EComponentes);
        EComponentes->setCurrentIndex(i);
    }
    EComponentesChange();
    return false;
}

// Rebuilds the list from the surface and selects the first entry in sorted order, which need not
// be the surface nor the component selected before.
void TFormPropriedades::AtualizaListaComponentes()
{
    {
        const QSignalBlocker bloqueio(EComponentes);
        EComponentes->clear();
        // Built whole and sorted once: adding entries one by one into a sorted
        // list costs the square of the components on a big form.
        QStringList entradas;
        if (TComponent* superficie = Superficie()) {
            QSet<QString> nomes;
            const auto junta = [&](TComponent* c) {
                // The first holder of a name wins, and the surface is added before its components.
                // Entries are looked up by name, so a second one with the same name could not be
                // told apart.
                if (nomes.contains(c->Name())) return;
                nomes.insert(c->Name());
                entradas << c->Name() + QStringLiteral(": ") + c->ClassName();
            };
            junta(superficie);
            for (TComponent* c : superficie->ComponentList()) {
                // Whatever carries the icons' Tag stays out, control or not.
                if (c->Tag() == TagIcone || c->Name() == QLatin1String("atScriptDebugger1")) continue;
                junta(c);
            }
        }
        // Must use the same order as AdicionaComponente, which searches for its insertion point in
        // this list.
        std::stable_sort(entradas.begin(), entradas.end(), inspetor::MenorTexto);
        EComponentes->addItems(entradas);
        EComponentes->setCurrentIndex(EComponentes->count() ? 0 : -1);
    }
    AtualizaGrade();
    ClickSemLista();
}

void TFormPropriedades::EComponentesChange()
{
    AtualizaGrade();
    ClickSemLista();
}

// ----- the grid ----------------------------------------------------------------------

void TFormPropriedades::AtualizaGrade() { PreencheGrade(ComponenteSelecionado()); }

// Listeners hear of the component before the grid changes. The property paths are replaced next,
// then names and values are written with signals off, and last the row that was current is looked
// for again.
void TFormPropriedades::PreencheGrade(TComponent* componente)
{
    emit ComponenteMostrado(componente);
    // Remembered by its shown name, not its number, since the same property can stand on another
    // row for the next component. It has to be read before the names are overwritten.
    const QString lembrada = GPropriedades->Row() > 0 ? GPropriedades->Cells(0, GPropriedades->Row()) : QString();
    ListaPropriedades = inspetor::ListaDePropriedades(componente);
    {
        preenchendo_ = true;
        const QSignalBlocker bloqueio(GPropriedades);
        // The count includes the header: 12 properties ask for 13 rows, which SetRowCount turns
        // into 12 table rows.
        GPropriedades->SetRowCount(1 + int(ListaPropriedades.size()));
        for (int i = 0; i < ListaPropriedades.size(); ++i)
            GPropriedades->SetCells(0, i + 1, inspetor::NomeExibido(ListaPropriedades[i]));
        GPropriedades->SetCells(0, 0, TextoPropriedade);
        GPropriedades->SetCells(1, 0, TextoValor);
        PreencheValores(componente);
        // A grid always has a current row below its header.
        if (GPropriedades->Row() == 0 && GPropriedades->RowCount() > 1) GPropriedades->setCurrentCell(0, 0);
        preenchendo_ = false;
    }
    // If the property moved, say from row 5 to row 8, row 8 becomes current. The blocker is gone
    // by now, so this change raises Click and brings the editor along. If no row has the name, the
    // current row stays as it is.
    if (!lembrada.isEmpty()) {
        for (int r = 1; r < GPropriedades->RowCount(); ++r)
            if (GPropriedades->Cells(0, r) == lembrada) {
                if (r != GPropriedades->Row()) GPropriedades->SetRow(r);
                break;
            }
    }
    // The scroll bar's range depends on the number of rows, which has just changed.
    FormCanResize();
}

namespace {
// A small square of the colour, framed, to show beside a colour's number.
QIcon AmostraDeCor(const QColor& cor, int lado)
{
    QPixmap amostra(lado, lado);
    amostra.fill(Qt::transparent);
    QPainter p(&amostra);
    p.setPen(QColor(0x60, 0x60, 0x60));
    p.setBrush(cor);
    // A one-pixel outline extends the rectangle by one pixel to the right and below, so a side of
    // 13 needs a rectangle of 12 to stay inside the pixmap.
    p.drawRect(0, 0, lado - 1, lado - 1);
    return QIcon(amostra);
}
} // namespace

// Writes the value column for the paths in ListaPropriedades, which must already match the
// component and the number of rows. Each row has its own try block, so a property that cannot be
// read does not stop the rows after it.
void TFormPropriedades::PreencheValores(TComponent* componente)
{
    QFont normal = GPropriedades->font();
    normal.setBold(false);
    QFont negrito = normal;
    negrito.setBold(true);
    // Leaves a margin inside the row: a height of 19 gives a swatch of 13, and never less than 6.
    const int lado = std::max(6, GPropriedades->verticalHeader()->defaultSectionSize() - 6);
    for (int i = 0; i < ListaPropriedades.size(); ++i) {
        QString texto;
        // What a save would write shows in bold (an owned object such as a
        // font only through its own rows); a colour shows its swatch too.
        bool guardado = false;
        QColor cor;
        try {
            const inspetor::Caminho c = inspetor::ResolveCaminho(componente, ListaPropriedades[i]);
            texto = inspetor::PropriedadeComoTexto(c.objeto, c.propriedade);
            if (const PropInfo* p = c.objeto ? c.objeto->ClassType()->FindProperty(c.propriedade) : nullptr) {
                const ClassInfo* declarada = p->Kind() == TypeKind::Class ? p->type->ClassType() : nullptr;
                // A class-typed property counts as an owned object unless its declared class is a
                // component class. A reference to another component can therefore show in bold,
                // and an owned object cannot.
                const bool objetoProprio = p->Kind() == TypeKind::Class && !(declarada && declarada->IsComponentClass());
                guardado = !objetoProprio && p->IsStored(c.objeto) && !rtti::IsDefaultValue(c.objeto, p);
                if (p->Kind() == TypeKind::Integer && p->type->name == QLatin1String("TColor") && p->getOrd)
                    cor = ToQColor(TColor(p->getOrd(c.objeto)));
            }
        } catch (const std::exception&) {
        }
        GPropriedades->SetCells(1, i + 1, texto);
        if (QTableWidgetItem* item = GPropriedades->item(i, 1)) {
            if (item->font().bold() != guardado) item->setFont(guardado ? negrito : normal);
            // The icon is set on each pass, empty when there is no colour, because items are
            // reused and a swatch from the previous component would otherwise remain.
            item->setIcon(cor.isValid() ? AmostraDeCor(cor, lado) : QIcon());
        }
    }
}

// Recording the row tells the Click that follows in the same press that the editor is already set
// up.
void TFormPropriedades::GPropriedadesMouseDown()
{
    ScrollBar1->setValue(GPropriedades->Row());
    MostraEditor(GPropriedades->Row());
    LinhaEditada = GPropriedades->Row();
}

void TFormPropriedades::ClickSemLista()
{
    // A fresh selection leaves a set's check list closed until its row is
    // clicked: dropped open at once it would hide the rows below it.
    const QScopedValueRollback<bool> soNoClique(listaSoNoClique_, true);
    GPropriedadesClick();
}

// After a mouse-down the row equals LinhaEditada and the setup is skipped. After a keyboard move
// it normally differs, so the editor is set up here. The reset to -1 makes the next click without
// a mouse-down count as new.
void TFormPropriedades::GPropriedadesClick()
{
    ScrollBar1->setValue(GPropriedades->Row());
    if (GPropriedades->Row() != LinhaEditada) MostraEditor(GPropriedades->Row() > 0 ? GPropriedades->Row() : -1);
    LinhaEditada = -1;
}

// Scrolling moves the cells under the editor, so the editor is set up again for the current row at
// its new place. -1 stands for no current row.
void TFormPropriedades::GPropriedadesTopLeftChanged()
{
    MostraEditor(GPropriedades->Row() > 0 ? GPropriedades->Row() : -1);
    LinhaEditada = GPropriedades->Row();
}

void TFormPropriedades::ScrollBar1Scroll(int acao)
{
    TGradePropriedades* g = GPropriedades;
    const int topo = g->TopRow();
    switch (acao) {
    case QAbstractSlider::SliderSingleStepSub:
        if (topo > 2) g->SetTopRow(topo - 1);
        break;
    case QAbstractSlider::SliderSingleStepAdd:
        // Stops once the last row is in view: with RowCount 13 and 10 rows visible, top row 2
        // gives 12 and still moves, while top row 3 gives 13 and stays, showing rows 3 to 12.
        if (g->VisibleRowCount() + topo < g->RowCount()) g->SetTopRow(topo + 1);
        break;
    case QAbstractSlider::SliderPageStepSub: {
        const int d = topo - ScrollBar1->pageStep();
        if (d > 2) g->SetTopRow(d);
        else ScrollBar1->setSliderPosition(ScrollBar1->minimum());
        break;
    }
    case QAbstractSlider::SliderPageStepAdd: {
        const int d = topo + ScrollBar1->pageStep();
        if (d < g->RowCount() - 2) g->SetTopRow(d);
        else ScrollBar1->setSliderPosition(ScrollBar1->maximum());
        break;
    }
    default:
        return;
    }
    // SetTopRow has by now changed the grid's own bar, whose handler sets the editor up again for
    // the current row. If that row has left the view, the editor is hidden afterwards, so this
    // check must follow the scrolling.
    if (g->Row() < g->TopRow() || g->Row() >= g->TopRow() + g->VisibleRowCount()) EscondeEditores();
}

// ----- placement ---------------------------------------------------------------------

void TFormPropriedades::AjustaPosicao()
{
    int esquerda = 0, topo = 0, direita = 0, fundo = 0;
    AreaDeTrabalho(esquerda, topo, direita, fundo);
    const IProjeto& projeto = Ferramentas().Projeto();
    const int alturaProjeto = projeto.AlturaProjeto().value_or(topo);
    const std::optional<int> suporte = projeto.LarguraSuporte();
    const int largura = suporte ? 3 * *suporte + 4 : width();
    PoeMolduraEm(this, QPoint(esquerda, alturaProjeto));
    resize(largura, std::max(minimumSizeHint().height(), fundo - alturaProjeto));
}

void TFormPropriedades::FormCanResize()
{
    const int c0 = GPropriedades->columnWidth(0), c1 = GPropriedades->columnWidth(1);
    // A row with a dialog action gives up part of the value column to the button's panel: with a
    // column of 142 and a panel of 20, the text editor is 122 wide instead of 143.
    EPropriedadeString->resize(acaoDialogo_ ? c1 - PPropriedade->width() : c1 + 1, EPropriedadeString->height());
    for (QWidget* w : {static_cast<QWidget*>(CPropriedadeCombo), static_cast<QWidget*>(EPropriedadeInteger),
                       static_cast<QWidget*>(EPropriedadeLista)})
        w->resize(c1 + 1, w->height());
    PPropriedade->move(c0 + c1 + 1 - PPropriedade->width(), PPropriedade->y());
    EComponentes->setFixedWidth(std::max(60, width() - 18));
    // With RowCount 41 and 10 visible rows the maximum is 29 and the page step 9, so a page keeps
    // one row of the previous one in view. When all rows fit, m is negative and the bar gets an
    // empty range.
    const int m = GPropriedades->RowCount() - GPropriedades->VisibleRowCount() - 2;
    if (m < 0) {
        ScrollBar1->setMaximum(0);
        ScrollBar1->setPageStep(1);
    } else {
        ScrollBar1->setMaximum(m);
        ScrollBar1->setPageStep(std::max(1, GPropriedades->VisibleRowCount() - 1));
    }
}

void TFormPropriedades::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    FormCanResize();
}

void TFormPropriedades::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    // Spontaneous show events come from the window system, as when a minimised window is restored.
    // They must not move the window or reset the selection.
    if (e->spontaneous()) return;
    Tela->setCurrentWidget(TabPropriedades);
    AjustaPosicao();
    AtualizaListaComponentes();
    EComponentes->setFocus();
    const int idioma = Ferramentas().Projeto().Idioma();
    // 1033 selects the English texts and any other value the Portuguese ones. The titles are kept
    // in members because PreencheGrade writes the header again on each fill.
    TextoPropriedade = idioma == 1033 ? QStringLiteral("Property") : QStringLiteral("Propriedade");
    TextoValor = idioma == 1033 ? QStringLiteral("Value") : QStringLiteral("Valor");
    GPropriedades->setHorizontalHeaderLabels({TextoPropriedade, TextoValor});
    if (GPropriedades->RowCount() > 0) {
        // The list was filled above with the titles of the previous show, so the header is written
        // again here in the current language.
        const QSignalBlocker bloqueio(GPropriedades);
        GPropriedades->SetCells(0, 0, TextoPropriedade);
        GPropriedades->SetCells(1, 0, TextoValor);
    }
    if (idioma == 1033) {
        TextoSemScripter = QStringLiteral("Attention form must have a Script Studio");
        TextoConsultaTabela = QStringLiteral("The Query or Table ");
        TextoSemDataSource = QStringLiteral("dosen\"t have DataSource link");
    } else {
        TextoSemScripter = QStringLiteral("Atenção o formulario deve ter um Scripter Studio");
        TextoConsultaTabela = QStringLiteral("A consulta ou Tabela ");
        TextoSemDataSource = QStringLiteral("não tem um DataSource Associado");
    }
}

// The base class accepts the event, and this class does not set WA_DeleteOnClose, so the object
// and its registration with the hub outlast a close.
void TFormPropriedades::closeEvent(QCloseEvent* e)
{
    // Closing only hides: the window lives as long as the program.
    QWidget::closeEvent(e);
}
