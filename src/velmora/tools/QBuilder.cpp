/*
 * Runs the visual query builder: tables are dragged onto a work area, fields are ticked and
 * joined, and the SQL made from them is run, shown and saved. The model is the reference. A change
 * goes into modelo_ first, and the boxes, grid, join list and SQL text are then refreshed from it.
 * modelo_.tabelas, campos_ and Caixas run in parallel, so index i must mean the same table in all
 * three. The SQL box may be edited by hand, and what it holds is what gets run, saved and
 * returned. The dialog component drives the window: it checks the engine, has LeTabelas read the
 * table list, runs the window modally and takes the SQL on OK.
 */
#include "QBuilder.h"
#include "QBEZEOS.h"

#include "platform/data/DB.h"
#include "platform/i18n/Idiomas.h"
#include "velmora/app/Modal.h"
#include "velmora/dialogs/UErro.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QShowEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

// The choosers are held in variables, so the code that asks for a file can be replaced without
// touching the window. An empty result means the user cancelled, and the callers then do nothing.
std::function<QString(QWidget*, bool)> EscolheArquivoModeloRotina = [](QWidget* pai, bool salvar) {
    const QString filtro = QStringLiteral("Modelos de consulta (*.qbm);;Todos os arquivos (*)");
    return salvar ? QFileDialog::getSaveFileName(pai, QStringLiteral("Salvar Modelo"), QString(), filtro)
                  : QFileDialog::getOpenFileName(pai, QStringLiteral("Abrir Modelo"), QString(), filtro);
};

std::function<QString(QWidget*)> EscolheArquivoResultadoRotina = [](QWidget* pai) {
    return QFileDialog::getSaveFileName(pai, QStringLiteral("Salvar Resultado"), QString(),
                                        QStringLiteral("Arquivos CSV (*.csv);;Todos os arquivos (*)"));
};

namespace {
QPushButton* Botao(const QString& nome, const QString& texto, QWidget* pai)
{
    auto* b = new QPushButton(texto, pai);
    b->setObjectName(nome);
    // Buttons in a QDialog are auto-default unless told otherwise, and Enter pressed in another
    // control could then click one of them.
    b->setAutoDefault(false);
    return b;
}
} // namespace

TFormQBuilder::TFormQBuilder(TOQBEngine* engine, QWidget* pai) : QDialog(pai), engine_(engine)
{
    setObjectName(QStringLiteral("OQBForm"));
    setWindowTitle(QStringLiteral("Open QBuilder for Velmora"));
    CriaControles();
    resize(980, 700);
}

// Covers a window that goes away without passing through done(), as when LeTabelas fails and the
// window is never shown. An exception leaving a destructor would end the program, so it is
// swallowed.
TFormQBuilder::~TFormQBuilder()
{
    try {
        if (engine_) engine_->CloseResultQuery();
    } catch (...) {
    }
}

namespace {
bool Ingles() { return i18n::Idiomas().Atual() == 1033; }

// Any value but Crescente gives the descending text, so Nenhuma must not be passed; AtualizaGrade
// writes the blank entry for it itself.
QString TextoOrdem(OrdemColuna o)
{
    if (o == OrdemColuna::Crescente) return Ingles() ? QStringLiteral("Ascending") : QStringLiteral("Crescente");
    return Ingles() ? QStringLiteral("Descending") : QStringLiteral("Decrescente");
}
} // namespace

// The texts code sets follow the language of the moment the window shows.
void TFormQBuilder::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // A spontaneous show comes from the window system, such as a restore from minimized, and needs
    // no new texts.
    if (e->spontaneous()) return;
    GColunas->setHorizontalHeaderLabels(Ingles() ? QStringList{"Table", "Field", "Order", "Criterion"}
                                                 : QStringList{"Tabela", "Campo", "Ordem", "Critério"});
    // Renaming entries 1 and 2 in place keeps each combo's current index, so the order stored in
    // the model does not change with the language.
    for (int r = 0; r < GColunas->rowCount(); ++r)
        if (auto* ordem = qobject_cast<QComboBox*>(GColunas->cellWidget(r, 2)); ordem && ordem->count() == 3) {
            ordem->setItemText(1, TextoOrdem(OrdemColuna::Crescente));
            ordem->setItemText(2, TextoOrdem(OrdemColuna::Decrescente));
        }
}

void TFormQBuilder::CriaControles()
{
    auto* raiz = new QVBoxLayout(this);
    auto* barra = new QHBoxLayout;
    BNovo = Botao(QStringLiteral("BNovo"), QStringLiteral("Novo"), this);
    BAbrirModelo = Botao(QStringLiteral("BAbrirModelo"), QStringLiteral("Abrir Modelo..."), this);
    BSalvarModelo = Botao(QStringLiteral("BSalvarModelo"), QStringLiteral("Salvar Modelo..."), this);
    BExecutar = Botao(QStringLiteral("BExecutar"), QStringLiteral("Executar"), this);
    BSalvarResultado = Botao(QStringLiteral("BSalvarResultado"), QStringLiteral("Salvar Resultado..."), this);
    // Saving a result stays disabled until Executa has filled the grid.
    BSalvarResultado->setEnabled(false);
    for (QPushButton* b : {BNovo, BAbrirModelo, BSalvarModelo, BExecutar, BSalvarResultado}) barra->addWidget(b);
    barra->addStretch(1);
    raiz->addLayout(barra);

    auto* divisor = new QSplitter(Qt::Vertical, this);
    auto* topo = new QSplitter(Qt::Horizontal, divisor);
    LTabelas = new QListWidget(topo);
    LTabelas->setObjectName(QStringLiteral("LTabelas"));
    LTabelas->setToolTip(QStringLiteral("Arraste uma tabela para a área de trabalho"));
    // An item view receives its mouse events on its viewport, so the filter goes there and not on
    // the list itself.
    LTabelas->viewport()->installEventFilter(this);
    Rolagem = new QScrollArea(topo);
    AreaTabelas = new QBAreaTabelas(Rolagem);
    // The area calls back here when it paints, because the joins' ends depend on boxes and model
    // that this window holds.
    AreaTabelas->Pinta = [this](QPainter& p) { PintaJuncoes(p); };
    Rolagem->setWidget(AreaTabelas);
    topo->setStretchFactor(1, 1);
    topo->setSizes({200, 760});

    Abas = new QTabWidget(divisor);
    GColunas = new QTableWidget(0, 4, Abas);
    GColunas->setObjectName(QStringLiteral("GColunas"));
    GColunas->setHorizontalHeaderLabels({QStringLiteral("Tabela"), QStringLiteral("Campo"), QStringLiteral("Ordem"),
                                         QStringLiteral("Critério")});
    GColunas->horizontalHeader()->setStretchLastSection(true);
    Abas->addTab(GColunas, QStringLiteral("Colunas"));
    auto* paginaJuncoes = new QWidget(Abas);
    paginaJuncoes->setObjectName(QStringLiteral("PaginaJuncoes"));
    auto* vj = new QVBoxLayout(paginaJuncoes);
    LJuncoes = new QListWidget(paginaJuncoes);
    LJuncoes->setObjectName(QStringLiteral("LJuncoes"));
    BRemoverJuncao = Botao(QStringLiteral("BRemoverJuncao"), QStringLiteral("Remover Junção"), paginaJuncoes);
    vj->addWidget(LJuncoes);
    vj->addWidget(BRemoverJuncao, 0, Qt::AlignLeft);
    Abas->addTab(paginaJuncoes, QStringLiteral("Junções"));
    MSQL = new QPlainTextEdit(Abas);
    MSQL->setObjectName(QStringLiteral("MSQL"));
    Abas->addTab(MSQL, QStringLiteral("SQL"));
    GResultado = new QTableWidget(Abas);
    GResultado->setObjectName(QStringLiteral("GResultado"));
    GResultado->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Abas->addTab(GResultado, QStringLiteral("Resultado"));
    divisor->setSizes({420, 240});
    raiz->addWidget(divisor, 1);

    auto* rodape = new QHBoxLayout;
    LSituacao = new QLabel(this);
    LSituacao->setObjectName(QStringLiteral("LSituacao"));
    BOk = Botao(QStringLiteral("BOk"), QStringLiteral("OK"), this);
    BCancelar = Botao(QStringLiteral("BCancelar"), QStringLiteral("Cancelar"), this);
    rodape->addWidget(LSituacao, 1);
    rodape->addWidget(BOk);
    rodape->addWidget(BCancelar);
    raiz->addLayout(rodape);

    // accept and reject both end in done(), which closes the result query before the window goes.
    connect(BOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(BCancelar, &QPushButton::clicked, this, &QDialog::reject);
    connect(BNovo, &QPushButton::clicked, this, [this] { Protege([this] { Novo(); }); });
    connect(BExecutar, &QPushButton::clicked, this, [this] { Protege([this] { Executa(); }); });
    connect(BAbrirModelo, &QPushButton::clicked, this, [this] {
        Protege([this] {
            const QString a = EscolheArquivoModeloRotina(this, false);
            if (!a.isEmpty()) AbreModelo(a);
        });
    });
    connect(BSalvarModelo, &QPushButton::clicked, this, [this] {
        Protege([this] {
            const QString a = EscolheArquivoModeloRotina(this, true);
            if (!a.isEmpty()) SalvaModelo(a);
        });
    });
    connect(BSalvarResultado, &QPushButton::clicked, this, [this] {
        Protege([this] {
            const QString a = EscolheArquivoResultadoRotina(this);
            if (!a.isEmpty()) SalvaResultado(a);
        });
    });
    connect(BRemoverJuncao, &QPushButton::clicked, this, [this] {
        // Row i of the list is modelo_.juncoes[i], as AtualizaJuncoes adds them in that order.
        // With nothing selected the row is -1 and the click is ignored.
        const int i = LJuncoes->currentRow();
        if (i < 0 || i >= int(modelo_.juncoes.size())) return;
        modelo_.juncoes.erase(modelo_.juncoes.begin() + i);
        AtualizaJuncoes();
        AtualizaSql();
        AreaTabelas->update();
    });
    connect(LTabelas, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* it) {
        // A double click places the table below the ones already there.
        int y = 8;
        // With three boxes, the lowest ending at y = 150, the new one goes to (8 + 24 * 3, 162) =
        // (80, 162). The modulo brings the ninth box back to x = 8, so the steps do not drift ever
        // further right.
        for (QBCaixaTabela* c : Caixas) y = std::max(y, c->geometry().bottom() + 12);
        Protege([&] { AdicionaTabela(it->text(), QPoint(8 + 24 * int(Caixas.size() % 8), y)); });
    });
    connect(GColunas, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* it) {
        // Only a criterion typed by the user may reach the model. Changes made while AtualizaGrade
        // fills the cells, and changes in other columns, are left out.
        if (preenchendo_ || it->column() != 3 || it->row() >= int(modelo_.colunas.size())) return;
        modelo_.colunas[size_t(it->row())].criterio = it->text();
        AtualizaSql();
    });
}

// Lets the model build SQL without knowing the engine: each name is quoted by the engine's own
// rules. The functions call engine_ when they run, so it has to be set and alive then; LeTabelas
// refuses to go on without one.
QBAspas TFormQBuilder::Aspas() const
{
    return {[this](const QString& n) { return engine_->QuoteTable(n); },
            [this](const QString& n) { return engine_->QuoteField(n); }};
}

void TFormQBuilder::Erro(const QString& texto) { MensagemErroRotina(QStringLiteral("ERRO"), texto, true); }

// Runs a user action and turns its exception into a message, since Qt does not support exceptions
// passing through its event handling. Nothing is rolled back: what f did before the throw stays
// done, so an action that must be all or nothing has to order its steps accordingly.
template <class F> void TFormQBuilder::Protege(F&& f)
{
    try {
        f();
    } catch (const std::exception& e) {
        Erro(QString::fromUtf8(e.what()));
    }
}

// Has to succeed before the window is shown, because it is the step that checks for an engine and
// fills the list tables are dragged from.
bool TFormQBuilder::LeTabelas()
{
    try {
        if (!engine_) throw Exception(QStringLiteral("O construtor de consultas não tem um banco de dados."));
        engine_->ReadTableList();
    } catch (const std::exception& e) {
        Erro(QStringLiteral("Não foi possível ler as tabelas do banco de dados: %1").arg(QString::fromUtf8(e.what())));
        return false;
    }
    // Cleared after the read has succeeded, so a failure keeps the names already listed.
    LTabelas->clear();
    LTabelas->addItems(engine_->TableList()->ToStringList());
    setWindowTitle(QStringLiteral("Velmora - QBuilder ") + QStringLiteral(" [") + engine_->DatabaseText() + QStringLiteral("]"));
    return true;
}

// The text as it stands in the box, including edits by hand that the model knows nothing of.
QString TFormQBuilder::SqlTexto() const { return MSQL->toPlainText(); }

void TFormQBuilder::AdicionaTabela(const QString& nome, QPoint posicao)
{
    engine_->ReadFieldList(nome);  // a failure leaves the model as it was
    // A drop left of or above the area is pulled back to its edge: (-5, 30) is stored as (0, 30).
    modelo_.AdicionaTabela(nome, QPoint(std::max(0, posicao.x()), std::max(0, posicao.y())), engine_->UseTableAliases());
    // The engine has a single field list for whichever table was read last, so the names are
    // copied now. Pushing them at the end relies on the model having added the table last.
    campos_.push_back(engine_->FieldList()->ToStringList());
    Reconstroi();
}

// The model shifts later tables down, so campos_ must lose the same entry: with tables 0, 1 and 2,
// removing 1 makes the old 2 the new 1. Reconstroi then gives the boxes their new indexes.
void TFormQBuilder::RemoveTabela(int indice)
{
    if (indice < 0 || indice >= int(modelo_.tabelas.size())) return;
    modelo_.RemoveTabela(indice);
    campos_.erase(campos_.begin() + indice);
    Reconstroi();
}

// Changes one tick without rebuilding the boxes. The grid is refilled whole, because a ticked
// column goes to the end of the list and an unticked one moves the later rows up.
void TFormQBuilder::MarcaCampo(int tabela, const QString& campo, bool marcada)
{
    if (tabela < 0 || tabela >= int(Caixas.size())) return;
    modelo_.MarcaColuna(tabela, campo, marcada);
    if (QListWidgetItem* it = Caixas[size_t(tabela)]->Item(campo)) it->setCheckState(marcada ? Qt::Checked : Qt::Unchecked);
    AtualizaGrade();
    AtualizaSql();
}

void TFormQBuilder::Junta(int de, const QString& campoDe, int para, const QString& campoPara)
{
    // The "*" entry stands for all columns and cannot be one side of an equality.
    if (campoDe == u"*" || campoPara == u"*") return;
    // A join of a table to itself or one that repeats another is refused by the model, and nothing
    // needs redrawing.
    if (!modelo_.AdicionaJuncao(QBJuncao{de, campoDe, para, campoPara})) return;
    AtualizaJuncoes();
    AtualizaSql();
    AreaTabelas->update();
}

void TFormQBuilder::Novo()
{
    modelo_.Limpa();
    campos_.clear();
    Reconstroi();
    // clear() drops cells and headers but keeps the table's size, so both counts are set to zero
    // as well.
    GResultado->clear();
    GResultado->setRowCount(0);
    GResultado->setColumnCount(0);
    LSituacao->clear();
}

// Reads and checks everything in local variables and replaces the current model at the end, so a
// refused file leaves the work on screen untouched.
bool TFormQBuilder::AbreModelo(const QString& arquivo)
{
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadOnly)) {
        Erro(QStringLiteral("Não foi possível abrir o modelo \"%1\": %2").arg(arquivo, f.errorString()));
        return false;
    }
    QBModelo novo;
    std::vector<QStringList> campos;
    try {
        novo = QBModelo::Le(f.readAll());
        // Every table must still be there with the fields the model names.
        for (const QBTabela& t : novo.tabelas) {
            engine_->ReadFieldList(t.nome);
            campos.push_back(engine_->FieldList()->ToStringList());
        }
        // The comparison is exact, case included: "Nome" does not match a listed "nome". A "*"
        // column passes only if the engine lists "*" among the fields. Indexing by t relies on Le
        // having refused table indexes out of range.
        auto confere = [&](int t, const QString& c) {
            if (!campos[size_t(t)].contains(c))
                throw Exception(QStringLiteral("o campo \"%1\" não existe na tabela \"%2\"").arg(c, novo.tabelas[size_t(t)].nome));
        };
        for (const QBColuna& c : novo.colunas) confere(c.tabela, c.campo);
        for (const QBJuncao& j : novo.juncoes) {
            confere(j.de, j.campoDe);
            confere(j.para, j.campoPara);
        }
    } catch (const std::exception& e) {
        Erro(QStringLiteral("O modelo \"%1\" não foi aberto: %2").arg(arquivo, QString::fromUtf8(e.what())));
        return false;
    }
    modelo_ = novo;
    campos_ = campos;
    Reconstroi();
    // Must follow Reconstroi, which writes the generated SQL into the box. The saved text then
    // replaces it, which brings back edits made by hand; a model saved without text keeps the
    // generated one.
    if (!novo.sql.isEmpty()) MSQL->setPlainText(novo.sql);
    return true;
}

bool TFormQBuilder::SalvaModelo(const QString& arquivo)
{
    // The SQL box is stored in a copy, so saving does not alter the model being edited.
    QBModelo m = modelo_;
    m.sql = SqlTexto();
    QSaveFile f(arquivo);
    // QSaveFile writes to a temporary file and replaces the target on commit. If opening or
    // writing fails, commit is not reached and an existing file stays as it was.
    if (!f.open(QIODevice::WriteOnly) || f.write(m.Grava()) < 0 || !f.commit()) {
        Erro(QStringLiteral("Não foi possível salvar o modelo \"%1\": %2").arg(arquivo, f.errorString()));
        return false;
    }
    return true;
}

void TFormQBuilder::Executa()
{
    // The old result is taken off the screen first, so a query that fails leaves an empty grid and
    // saving disabled rather than rows of an earlier query.
    BSalvarResultado->setEnabled(false);
    GResultado->clear();
    GResultado->setRowCount(0);
    GResultado->setColumnCount(0);
    LSituacao->clear();
    engine_->CloseResultQuery();
    engine_->SetQuerySQL(SqlTexto());
    engine_->OpenResultQuery();
    TDataSet* ds = engine_->ResultQuery();
    if (!ds) return;
    QStringList titulos;
    for (int c = 0; c < ds->FieldCount(); ++c) titulos << ds->Fields().Fields(c)->FieldName();
    GResultado->setColumnCount(int(titulos.size()));
    GResultado->setHorizontalHeaderLabels(titulos);
    int linhas = 0;
    bool mais = false;
    for (ds->First(); !ds->Eof(); ds->Next()) {
        // The test runs while a further record is waiting. With a limit of 3, three records end
        // the loop by Eof and are reported as complete, while a fourth sets mais and is not shown.
        if (linhas == kMaximoLinhas) { mais = true; break; }
        GResultado->insertRow(linhas);
        for (int c = 0; c < ds->FieldCount(); ++c)
            GResultado->setItem(linhas, c, new QTableWidgetItem(ds->Fields().Fields(c)->DisplayText()));
        ++linhas;
    }
    LSituacao->setText(mais ? QStringLiteral("Mostrando as primeiras %1 linhas.").arg(kMaximoLinhas)
                            : QStringLiteral("%1 linha(s).").arg(linhas));
    Abas->setCurrentWidget(GResultado);
    BSalvarResultado->setEnabled(true);
}

namespace {
// Quotes a value only when it holds the separator, a quote or a line break, doubling the quotes
// inside: a;b becomes "a;b", and 5" tubo becomes "5"" tubo".
QString ValorCsv(const QString& v)
{
    if (!v.contains(u';') && !v.contains(u'"') && !v.contains(u'\n') && !v.contains(u'\r')) return v;
    return u'"' + QString(v).replace(QStringLiteral("\""), QStringLiteral("\"\"")) + u'"';
}
} // namespace

// Writes from the query and not from the grid, so records beyond kMaximoLinhas are saved too. The
// whole text is built in memory before the file is opened.
bool TFormQBuilder::SalvaResultado(const QString& arquivo)
{
    TDataSet* ds = engine_->ResultQuery();
    if (!ds || !ds->Active()) {
        Erro(QStringLiteral("Execute a consulta antes de salvar o resultado."));
        return false;
    }
    QStringList linha;
    for (int c = 0; c < ds->FieldCount(); ++c) linha << ValorCsv(ds->Fields().Fields(c)->FieldName());
    QByteArray texto = linha.join(u';').toUtf8() + "\r\n";
    // Executa left the query at its end or at the row limit, so it has to go back to the first
    // record.
    for (ds->First(); !ds->Eof(); ds->Next()) {
        linha.clear();
        for (int c = 0; c < ds->FieldCount(); ++c) linha << ValorCsv(ds->Fields().Fields(c)->DisplayText());
        texto += linha.join(u';').toUtf8() + "\r\n";
    }
    QSaveFile f(arquivo);
    if (!f.open(QIODevice::WriteOnly) || f.write(texto) < 0 || !f.commit()) {
        Erro(QStringLiteral("Não foi possível salvar o resultado em \"%1\": %2").arg(arquivo, f.errorString()));
        return false;
    }
    LSituacao->setText(QStringLiteral("Resultado salvo em \"%1\".").arg(arquivo));
    return true;
}

// Both OK and Cancel pass through here. A failure to close the query is reported, but the window
// still closes with the result asked for.
void TFormQBuilder::done(int r)
{
    try {
        if (engine_) engine_->CloseResultQuery();
    } catch (const std::exception& e) {
        Erro(QString::fromUtf8(e.what()));
    }
    QDialog::done(r);
}

// ---- the model shown

void TFormQBuilder::Reconstroi()
{
    // Boxes go later: this may run inside one of their own event handlers.
    for (QBCaixaTabela* c : Caixas) {
        // deleteLater destroys the box once control is back in the event loop; hidden now, it does
        // not show beside its replacement.
        c->hide();
        c->deleteLater();
    }
    Caixas.clear();
    for (size_t i = 0; i < modelo_.tabelas.size(); ++i) {
        const QBTabela& t = modelo_.tabelas[i];
        const QString titulo = t.alias.isEmpty() ? t.nome : t.nome + u' ' + t.alias;
        auto* c = new QBCaixaTabela(int(i), titulo, campos_[i], AreaTabelas);
        c->move(t.posicao);
        for (const QBColuna& col : modelo_.colunas)
            if (col.tabela == int(i))
                if (QListWidgetItem* it = c->Item(col.campo)) it->setCheckState(Qt::Checked);
        c->LCampos->viewport()->installEventFilter(this);
        c->Titulo->installEventFilter(this);
        // Scrolling a list moves the fields the joins point at, so the lines have to be painted
        // again.
        connect(c->LCampos->verticalScrollBar(), &QScrollBar::valueChanged, AreaTabelas, qOverload<>(&QWidget::update));
        // RemoveTabela rebuilds the boxes while this button's click is still running, which is why
        // the old ones must outlive the call.
        connect(c->BFechar, &QPushButton::clicked, this, [this, c] { Protege([this, c] { RemoveTabela(c->indice); }); });
        // A child added to a parent that is already visible stays hidden until it is shown.
        c->show();
        Caixas.push_back(c);
    }
    AtualizaGrade();
    AtualizaJuncoes();
    AtualizaSql();
    AreaTabelas->update();
}

void TFormQBuilder::AtualizaGrade()
{
    // Keeps the grid's change handlers quiet while it is filled; otherwise filling cells could
    // write back to the model and rebuild the SQL along the way.
    preenchendo_ = true;
    GColunas->setRowCount(int(modelo_.colunas.size()));
    for (int r = 0; r < int(modelo_.colunas.size()); ++r) {
        const QBColuna& c = modelo_.colunas[size_t(r)];
        auto fixo = [](const QString& s) {
            auto* it = new QTableWidgetItem(s);
            it->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            return it;
        };
        GColunas->setItem(r, 0, fixo(modelo_.tabelas[size_t(c.tabela)].Referencia()));
        GColunas->setItem(r, 1, fixo(c.campo));
        auto* ordem = new QComboBox(GColunas);
        ordem->setObjectName(QStringLiteral("Ordem%1").arg(r));
        ordem->addItems({QString(), TextoOrdem(OrdemColuna::Crescente), TextoOrdem(OrdemColuna::Decrescente)});
        // The enum value serves as the combo index and is cast back in the handler below, so the
        // entries must stay in the order none, ascending, descending.
        ordem->setCurrentIndex(int(c.ordem));
        ordem->setEnabled(c.campo != u"*");
        // Connected after the index is set, so showing the stored order does not count as a
        // choice. The captured row stays right because the grid is filled again whenever the
        // columns change.
        connect(ordem, &QComboBox::currentIndexChanged, this, [this, r](int i) {
            if (preenchendo_ || r >= int(modelo_.colunas.size())) return;
            modelo_.colunas[size_t(r)].ordem = OrdemColuna(i);
            AtualizaSql();
        });
        // The table takes ownership of the combo and deletes the one it held in that cell.
        GColunas->setCellWidget(r, 2, ordem);
        auto* criterio = new QTableWidgetItem(c.criterio);
        // Without the editable flag no criterion can be typed for "*", which is not a single
        // column to compare.
        if (c.campo == u"*") criterio->setFlags(Qt::ItemIsEnabled);
        GColunas->setItem(r, 3, criterio);
    }
    preenchendo_ = false;
}

void TFormQBuilder::AtualizaJuncoes()
{
    // Refilled in model order, one row per join, such as "clientes.id = pedidos.cliente"; the
    // remove button depends on that match.
    LJuncoes->clear();
    for (const QBJuncao& j : modelo_.juncoes)
        LJuncoes->addItem(modelo_.tabelas[size_t(j.de)].Referencia() + u'.' + j.campoDe + QStringLiteral(" = ") +
                          modelo_.tabelas[size_t(j.para)].Referencia() + u'.' + j.campoPara);
}

// Replaces the whole box, so SQL typed by hand lasts until the next change to tables, columns or
// joins.
void TFormQBuilder::AtualizaSql() { MSQL->setPlainText(modelo_.MontaSql(Aspas())); }

// Gives the end of a join in the area's coordinates: x is the left or right side of the box, y the
// middle of the field's row. In a list 120 high, a row centred at 210 gives 120 and one at -15
// gives 0. A field not in the list uses the top.
QPoint TFormQBuilder::PontoDoCampo(int tabela, const QString& campo, bool direita) const
{
    QBCaixaTabela* c = Caixas[size_t(tabela)];
    QListWidgetItem* it = c->Item(campo);
    QRect r = it ? c->LCampos->visualItemRect(it) : QRect();
    const QRect vista = c->LCampos->viewport()->rect();
    // A field scrolled out of sight is joined at the list's edge.
    int y = r.isValid() ? std::clamp(r.center().y(), 0, vista.height()) : 0;
    QPoint p = c->LCampos->viewport()->mapTo(AreaTabelas, QPoint(0, y));
    return QPoint(direita ? c->geometry().right() : c->geometry().left(), p.y());
}

void TFormQBuilder::PintaJuncoes(QPainter& p)
{
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(palette().color(QPalette::Highlight), 2));
    for (const QBJuncao& j : modelo_.juncoes) {
        if (j.de >= int(Caixas.size()) || j.para >= int(Caixas.size())) continue;
        // The line leaves the right side of the box further left and enters the left side of the
        // other, so it runs between them. With centres at x = 100 and 400, de uses its right side
        // and para its left; equal centres count de as the left one.
        const bool deEsquerda = Caixas[size_t(j.de)]->geometry().center().x() <= Caixas[size_t(j.para)]->geometry().center().x();
        const QPoint a = PontoDoCampo(j.de, j.campoDe, deEsquerda);
        const QPoint b = PontoDoCampo(j.para, j.campoPara, !deEsquerda);
        p.drawLine(a, b);
        p.drawEllipse(a, 3, 3);
        p.drawEllipse(b, 3, 3);
    }
}

// Works in global coordinates because Qt keeps sending the mouse events of a drag to the widget
// that was pressed, wherever the pointer is. When no field is there, tabela and campo keep their
// values.
bool TFormQBuilder::CampoEm(QPoint global, int& tabela, QString& campo) const
{
    for (QBCaixaTabela* c : Caixas) {
        const QPoint p = c->LCampos->viewport()->mapFromGlobal(global);
        if (!c->isVisible() || !c->LCampos->viewport()->rect().contains(p)) continue;
        if (QListWidgetItem* it = c->LCampos->itemAt(p)) {
            tabela = c->indice;
            campo = it->text();
            return true;
        }
    }
    return false;
}

// ---- drags: a table from the list onto the area, a field onto another table's field, a box by its title

bool TFormQBuilder::eventFilter(QObject* o, QEvent* e)
{
    const auto tipo = e->type();
    if (tipo != QEvent::MouseButtonPress && tipo != QEvent::MouseMove && tipo != QEvent::MouseButtonRelease)
        return QDialog::eventFilter(o, e);
    auto* m = static_cast<QMouseEvent*>(e);
    const QPoint global = m->globalPosition().toPoint();
    // A box's title has the box as parent; its field list's viewport, the list.
    QBCaixaTabela* caixa = nullptr;
    if (o != LTabelas->viewport())
        for (QWidget* w = static_cast<QWidget*>(o)->parentWidget(); w && !caixa; w = w->parentWidget())
            caixa = qobject_cast<QBCaixaTabela*>(w);

    if (tipo == QEvent::MouseButtonPress) {
        if (m->button() != Qt::LeftButton) return false;
        // The press records where the gesture began; moves and the release are handled only for
        // the same widget, which origem_ identifies.
        origem_ = o;
        inicio_ = global;
        arrastando_ = false;
        tabelaOrigem_ = -1;
        campoOrigem_.clear();
        if (caixa && o == caixa->Titulo) {
            tabelaOrigem_ = caixa->indice;
            // For a title, inicio_ holds the grab offset instead of the point pressed. Pressed at
            // (500, 300) with the box at (40, 20) it is (460, 280), so a move to (530, 310) puts
            // the box at (70, 30).
            inicio_ = global - caixa->pos();
            return true;
        }
        // A press on the empty part of a field list leaves tabelaOrigem_ at -1, and the release
        // then does nothing.
        if (caixa) CampoEm(global, tabelaOrigem_, campoOrigem_);
        // Field lists do not see the press, or they could toggle the check mark themselves, apart
        // from the model.
        return o != LTabelas->viewport();  // the list still selects its row
    }
    if (origem_ != o) return false;
    if (tipo == QEvent::MouseMove) {
        if (caixa && o == caixa->Titulo) {
            const QPoint alvo = global - inicio_;
            caixa->move(std::max(0, alvo.x()), std::max(0, alvo.y()));
            // The position goes straight into the model, so the next Reconstroi and a saved model
            // keep the box where it was left.
            if (caixa->indice < int(modelo_.tabelas.size())) modelo_.tabelas[size_t(caixa->indice)].posicao = caixa->pos();
            AreaTabelas->update();
            return true;
        }
        // Below the system's drag distance the gesture remains a click. With a distance of 10,
        // moving 6 across and 4 down is enough to start a drag.
        if (!arrastando_ && (global - inicio_).manhattanLength() >= QApplication::startDragDistance()) {
            arrastando_ = true;
            static_cast<QWidget*>(o)->setCursor(Qt::DragLinkCursor);
        }
        return o != LTabelas->viewport();
    }
    // Release.
    origem_ = nullptr;
    static_cast<QWidget*>(o)->unsetCursor();
    if (caixa && o == caixa->Titulo) return true;
    if (o == LTabelas->viewport()) {
        // The table is the one under the press, since by now the pointer is over the area.
        QListWidgetItem* it = LTabelas->itemAt(LTabelas->viewport()->mapFromGlobal(inicio_));
        // The drop must fall in the visible part of the scroll area, while the position is taken
        // in the area's own coordinates and so includes any scrolling.
        const QPoint naVista = Rolagem->viewport()->mapFromGlobal(global);
        if (arrastando_ && it && Rolagem->viewport()->rect().contains(naVista)) {
            const QString nome = it->text();
            const QPoint ponto = AreaTabelas->mapFromGlobal(global);
            Protege([&] { AdicionaTabela(nome, ponto); });
        }
        return false;
    }
    if (!caixa || tabelaOrigem_ < 0) return true;
    int tabela = -1;
    QString campo;
    const bool sobreCampo = CampoEm(global, tabela, campo);
    if (!arrastando_) {
        // A click: the field under the press is ticked or unticked.
        if (sobreCampo && tabela == tabelaOrigem_ && campo == campoOrigem_) {
            // The model decides the current state, not the check mark; press and release must be
            // on the same field for this to count as a click.
            const bool marcada = modelo_.IndiceColuna(tabela, campo) >= 0;
            Protege([&] { MarcaCampo(tabela, campo, !marcada); });
        }
    } else if (sobreCampo && tabela != tabelaOrigem_) {
        // The join runs from the field pressed to the field dropped on; a drop within the same box
        // makes none.
        const int de = tabelaOrigem_;
        const QString campoDe = campoOrigem_;
        Protege([&] { Junta(de, campoDe, tabela, campo); });
    }
    return true;
}

// ---- the dialog component

TOQBuilderDialog::TOQBuilderDialog(TComponent* owner) : TComponent(owner), sql_(std::make_unique<TStringList>()) {}

TOQBuilderDialog::~TOQBuilderDialog() = default;

void TOQBuilderDialog::SetOQBEngine(TOQBEngine* e) { SetReference(engine_, e); }

// When the engine is removed its pointer is dropped, so a later Execute reports that there is no
// engine instead of using a destroyed one.
void TOQBuilderDialog::Notification(TComponent* c, TOperation op)
{
    TComponent::Notification(c, op);
    if (op == opRemove && c == engine_) engine_ = nullptr;
}

// Returns true only when the user confirms with OK. The SQL is cleared first, so after a cancel or
// a failure the list is empty and holds nothing from an earlier run.
bool TOQBuilderDialog::Execute()
{
    sql_->Clear();
    try {
        if (!engine_) throw Exception(QStringLiteral("O construtor de consultas não tem um mecanismo de banco de dados."));
        if (!engine_->SelectDatabase()) return false;
    } catch (const std::exception& e) {
        MensagemErroRotina(QStringLiteral("ERRO"), QString::fromUtf8(e.what()), true);
        return false;
    }
    TFormQBuilder form(engine_, QApplication::activeWindow());
    // LeTabelas has already shown its own error, so none is added here.
    if (!form.LeTabelas()) return false;
    if (ExecutaModal(form) != QDialog::Accepted) return false;
    // The window is closed by now but still exists, so its text can be read until the function
    // returns.
    sql_->SetText(form.SqlTexto());
    return true;
}

// Publishes the engine under the property name OQBEngine through its accessors, so that setting it
// by name also goes through SetReference.
VCL_DEFINE_CLASS(TOQBuilderDialog, TComponent, [](ClassBuilder<TOQBuilderDialog>& b) {
    b.Obj<&TOQBuilderDialog::OQBEngine, &TOQBuilderDialog::SetOQBEngine>("OQBEngine", VCL_CLASS_TYPE(TOQBEngine));
})
