/*
 * Builds and runs the parameters dialog in two modes: a definitions page for listing, adding and
 * changing parameters, and a values page with one data-aware input per parameter. Controls are
 * created in code by Monta, bound through DSNomes and DSDados to the two tables held in Tabelas.
 * AdicionaLinha turns a stored definition into a row of Linhas, which Mostrou then shows. The
 * tables must be open before rows are added, because each row is read from the current definition.
 * After the modal loop, Encerra frees the rows before it finishes with the tables.
 */
#include "UParametrosAceita.h"

#include "platform/controls/Buttons.h"
#include "platform/controls/ComCtrls.h"
#include "platform/controls/ExtCtrls.h"
#include "platform/controls/StdCtrls.h"
#include "platform/dbcontrols/DBCtrls.h"
#include "platform/dbcontrols/DBGrids.h"
#include "platform/dbcontrols/DBNavigator.h"
#include "platform/i18n/ControladorIdioma.h"
#include "platform/rtti/Exceptions.h"
#include "velmora/dialogs/UAceitaData.h"

#include <QApplication>
#include <QLineEdit>

namespace {
// The definitions page's title, in the language of the moment.
QString TituloDefinicoes() { return dbcontrols::English() ? QStringLiteral("Parameters") : QStringLiteral("Parâmetros"); }


// The owner frees the control, so callers keep the returned pointer without deleting it. T needs a
// constructor taking only the owner.
template <class T> T* Cria(TComponent* dono, TWinControl* pai, const char* nome, int l, int t, int w, int h)
{
    auto* c = new T(dono);
    c->SetName(QString::fromLatin1(nome));
    c->SetParent(pai);
    c->SetBounds(l, t, w, h);
    return c;
}

// Sets only the position, unlike Cria, so the width is left to the label itself.
TLabel* Rotulo(TComponent* dono, TWinControl* pai, const char* nome, const QString& texto, int l, int t)
{
    auto* r = new TLabel(dono);
    r->SetName(QString::fromLatin1(nome));
    r->SetParent(pai);
    r->SetLeft(l);
    r->SetTop(t);
    r->SetCaption(texto);
    r->Font()->SetColor(clBlack);
    r->SetTransparent(true);
    return r;
}

// Adapts a function without arguments to an event handler and drops the event's arguments. The
// handlers here capture the box, so they must not be called after it is gone.
MethodRef Acao(const char* nome, std::function<void()> f)
{
    return MethodRef(QString::fromLatin1(nome), [f = std::move(f)](QVariantList&) { f(); });
}

// The order is also the order of the items in ETipo: RecarregaEdicao uses an index found here as
// the combo's index, and the last entry is its fallback. LarguraEntrada and ConstroiLinha compare
// the same spellings, so a renamed type has to change there too.
const QStringList kTipos = {"String", "Inteiro", "Valor", "Data", "Hora", "Data e Hora", "(Indefinido)"};

} // namespace

// Tabelas is a member and is built before this body runs, so Monta can already link the data
// sources to its tables. They are not opened here; the callers do that.
TBoxParametros::TBoxParametros(TComponent* owner, TModo modo) : TForm(owner), Modo(modo)
{
    SetName(QStringLiteral("BoxParametros"));
    Monta();
}

TBoxParametros::~TBoxParametros()
{
    // The rows' data links go before the tables they read.
    LiberaLinhas();
}

// Creates the controls once for both modes; what depends on the mode or language is left to
// Mostrou. The data sources come first because the navigator, the grid and the hidden memo are
// bound to DSNomes as they are created.
void TBoxParametros::Monta()
{
    SetCaption(QStringLiteral("Parâmetros (Configuração)"));
    SetBorderStyle(fbsSingle);
    SetBorderIcons(TBorderIcons{biSystemMenu});
    SetPosition(poScreenCenter);
    SetClientWidth(673);
    SetClientHeight(371);
    SetShowHint(true);

    DSNomes = new TDataSource(this);
    DSNomes->SetName(QStringLiteral("DSNomes"));
    DSNomes->SetDataSet(Tabelas.P_ParametrosNomes);
    DSDados = new TDataSource(this);
    DSDados->SetName(QStringLiteral("DSDados"));
    DSDados->SetDataSet(Tabelas.P_ParametrosDados);
    // Each move in the definitions refreshes the edit fields, except while BIncluirClick has
    // ligado_ off.
    Tabelas.P_ParametrosNomes->AfterScroll = Acao("P_ParametrosNomesAfterScroll", [this] {
        if (ligado_) RecarregaEdicao();
    });

    Tela = Cria<TPageControl>(this, this, "Tela", 4, 8, 665, 305);
    TelaManutencao = new TTabSheet(this);
    TelaManutencao->SetName(QStringLiteral("TelaManutencao"));
    TelaManutencao->SetCaption(QStringLiteral("Manutenção"));
    TelaManutencao->SetPageControl(Tela);
    // Both tabs are hidden, so the page changes only through SetActivePage: from the Valores and
    // Manutenção buttons and from Mostrou.
    TelaManutencao->SetTabVisible(false);
    TelaComponentes = new TTabSheet(this);
    TelaComponentes->SetName(QStringLiteral("TelaComponentes"));
    TelaComponentes->SetCaption(QStringLiteral("Componentes"));
    TelaComponentes->SetPageControl(Tela);
    TelaComponentes->SetTabVisible(false);

    BCancela = Cria<TBitBtn>(this, this, "BCancela", 496, 320, 87, 41);
    BCancela->SetCaption(QStringLiteral("&Cancela"));
    BCancela->SetCancel(true);
    BCancela->SetHint(QStringLiteral("Cancela\nesta Operação"));
    BCancela->SetTabStop(false);
    BCancela->OnClick = Acao("BCancelaClick", [this] { BCancelaClick(); });
    BOk = Cria<TBitBtn>(this, this, "BOk", 592, 320, 79, 41);
    BOk->SetCaption(QStringLiteral("&Ok"));
    BOk->SetDefault(true);
    BOk->SetHint(QStringLiteral("Confirma\nesta Operação"));
    BOk->SetTabStop(false);
    BOk->OnClick = Acao("BOkClick", [this] { BOkClick(); });

    // Definitions page.
    NNomes = Cria<TDBNavigator>(this, TelaManutencao, "NNomes", 220, 4, 222, 25);
    NNomes->SetDataSource(DSNomes);
    NNomes->SetVisibleButtons(TButtonSet{nbFirst, nbPrior, nbNext, nbLast, nbPost, nbRefresh});
    NNomes->SetShowHint(true);
    EGrade = Cria<TDBGrid>(this, TelaManutencao, "EGrade", 4, 36, 649, 129);
    EGrade->SetDataSource(DSNomes);
    // The column order must match the title lists in Mostrou, which are applied by index. A width
    // of -1 leaves the column's default width.
    for (auto [campo, largura] : std::initializer_list<std::pair<const char*, int>>{
             {"Nome", 156}, {"Descricao", 281}, {"Tipo", -1}, {"Tamanho", 51}}) {
        TColumn* c = EGrade->Columns()->Add();
        c->SetFieldName(QString::fromLatin1(campo));
        if (largura > 0) c->SetWidth(largura);
    }
    // dgEditing is left out, so definitions are not typed into the grid; changes go through the
    // edit fields and buttons below it.
    EGrade->SetOptions(TDBGridOptions{dgTitles, dgIndicator, dgColLines, dgRowLines, dgRowSelect, dgConfirmDelete,
                                      dgCancelOnExit});
    EGrade->SetHint(QStringLiteral("Lista dos\nCampos de\nParâmetros"));
    Rotulo(this, TelaManutencao, "LNome", QStringLiteral("Nome"), 4, 176);
    Rotulo(this, TelaManutencao, "LDescricao", QStringLiteral("Descrição"), 164, 176);
    Rotulo(this, TelaManutencao, "LTipo", QStringLiteral("Tipo"), 476, 176);
    Rotulo(this, TelaManutencao, "LTamanho", QStringLiteral("Tamanho"), 600, 176);
    Rotulo(this, TelaManutencao, "LItens", QStringLiteral("Itens"), 4, 224);
    ENome = Cria<TEdit>(this, TelaManutencao, "ENome", 4, 192, 153, 21);
    ENome->SetHint(QStringLiteral("Informe o Nome o Campo\nATENÇÃO: O Nome do Parâmetro\n    não pode ter Espaço (' ')\n"
                                  "    e nem Letras com Acentuação"));
    EDescricao = Cria<TEdit>(this, TelaManutencao, "EDescricao", 164, 192, 305, 21);
    EDescricao->SetHint(QStringLiteral("Informe uma\nDescrição do\nParâmetro\npara o Usuário"));
    ETipo = Cria<TComboBox>(this, TelaManutencao, "ETipo", 476, 192, 121, 21);
    ETipo->SetStyle(csDropDownList);
    ETipo->Items()->SetText(kTipos.join(QLatin1Char('\n')));
    ETipo->SetHint(QStringLiteral("Selecione\num Tipo"));
    ETamanho = Cria<TEdit>(this, TelaManutencao, "ETamanho", 604, 192, 45, 21);
    MItens = Cria<TMemo>(this, TelaManutencao, "MItens", 36, 224, 185, 61);
    MItens->SetWordWrap(false);
    MItens->SetHint(QStringLiteral("Digite 2 (Dois) ou Mais\nItens para Lista de\nOpções deste Parâmetro"));
    // Never shown: it follows the current definition's Itens field, and AdicionaLinha reads the
    // option lines from it.
    EItens = Cria<TDBMemo>(this, TelaManutencao, "EItens", 0, 0, 10, 10);
    EItens->SetDataSource(DSNomes);
    EItens->SetDataField(QStringLiteral("Itens"));
    EItens->SetVisible(false);
    BIncluir = Cria<TButton>(this, TelaManutencao, "BIncluir", 224, 224, 105, 33);
    BIncluir->SetCaption(QStringLiteral("Inclui Parâmetro"));
    BIncluir->SetHint(QStringLiteral("Adciona\nParâmetro\nInformado"));
    BIncluir->OnClick = Acao("BIncluirClick", [this] { BIncluirClick(); });
    BSalvaAlteracao = Cria<TButton>(this, TelaManutencao, "BSalvaAlteracao", 332, 224, 237, 33);
    BSalvaAlteracao->SetCaption(QStringLiteral("Salva Alteração da Descrição e/ou Itens"));
    BSalvaAlteracao->SetHint(QStringLiteral("Atualiza\nDados do\nParâmetro\nSelecionado"));
    BSalvaAlteracao->OnClick = Acao("BSalvaAlteracaoClick", [this] { BSalvaAlteracaoClick(); });
    BAdcionaEmValores = Cria<TButton>(this, TelaManutencao, "BAdcionaEmValores", 332, 260, 237, 29);
    BAdcionaEmValores->SetCaption(QStringLiteral("Adciona Parâmetro em Valores"));
    BAdcionaEmValores->SetHint(QStringLiteral("Adiciona Campo\nà Janela de Valores\npara ser Editado"));
    // Takes the name in the edit field, which may have been typed over since the grid last moved;
    // AdicionaLinha ignores a name that is not defined.
    BAdcionaEmValores->OnClick = Acao("BAdcionaEmValoresClick", [this] { AdicionaLinha(ENome->Text()); });
    BValores = Cria<TButton>(this, TelaManutencao, "BValores", 576, 260, 79, 29);
    BValores->SetCaption(QStringLiteral("Valores"));
    BValores->SetHint(QStringLiteral("Mostra e/ou\nEdita Valores\ndos Campos"));
    BValores->SetTabStop(false);
    BValores->OnClick = Acao("BValoresClick", [this] { Tela->SetActivePage(TelaComponentes); });
    BAtualiza = Cria<TButton>(this, TelaManutencao, "BAtualiza", 576, 224, 79, 33);
    BAtualiza->SetCaption(QStringLiteral("Atualiza"));
    BAtualiza->SetTabStop(false);

    // Values page.
    GroupBox1 = Cria<TGroupBox>(this, TelaComponentes, "GroupBox1", 0, 0, 10, 10);
    GroupBox1->SetAlign(alClient);
    GroupBox1->SetCaption(QStringLiteral("Opções"));
    GroupBox1->Font()->SetStyle(TFontStyles{fsBold});
    SComponentes = Cria<TScrollBox>(this, GroupBox1, "SComponentes", 0, 0, 10, 10);
    SComponentes->SetAlign(alClient);
    SComponentes->SetBorderStyle(bsNone);
    BManutencao = Cria<TButton>(this, SComponentes, "BManutencao", 560, 232, 75, 25);
    BManutencao->SetCaption(QStringLiteral("Manutenção"));
    BManutencao->SetHint(QStringLiteral("Mostra e/ou\nEdita Campos"));
    BManutencao->SetTabStop(false);
    BManutencao->Font()->SetStyle(TFontStyles{});
    BManutencao->OnClick = Acao("BManutencaoClick", [this] {
        Tela->SetActivePage(TelaManutencao);
        SetCaption(TituloDefinicoes());
    });

    OnShow = Acao("FormShow", [this] { Mostrou(); });
    OnClose = Acao("FormClose", [this] { Fechando(); });
    i18n::AnexaControlador(Widget(), Name(), this);
}

// Runs at each show, after AceitaParametros has already set the title and built its rows. It sets
// the texts, reopens the tables, fills the edit fields and then picks the page and focus for the
// mode.
void TBoxParametros::Mostrou()
{
    // Texts set here follow the language of the moment the box shows.
    const bool ingles = dbcontrols::English();
    NNomes->Hints()->SetText(ingles ? QStringLiteral("First\nPrior\nNext\nLast\n\n\n\nSave\n\nRefresh")
                                    : QStringLiteral("Primeiro\nAnterior\nPrôximo\nÚltimo\n\n\n\nSalva\n\nAtualiza"));
    const QStringList titulos = ingles ? QStringList{"Name", "Description", "Type", "Size"}
                                       : QStringList{"Nome", "Descricao", "Tipo", "Tamanho"};
    for (int i = 0; i < EGrade->Columns()->Count() && i < titulos.size(); ++i)
        EGrade->Columns()->Items(i)->Title()->SetCaption(titulos[i]);
    // The caller's title is read before the tables are opened and set again after, so values mode
    // keeps it.
    const QString titulo = Caption();
    Tabelas.Abre();
    if (Modo == mdValores) SetCaption(titulo);
    RecarregaEdicao();
    // Values mode takes away the way to the definitions page, so the user can only fill in values.
    if (Modo == mdValores) {
        BManutencao->SetEnabled(false);
        BManutencao->SetVisible(false);
        Tela->SetActivePage(TelaComponentes);
        // Focus goes to the first row whose input can take it. Unused slots and rows with only a
        // caption have a null Entrada, which the cast turns into a skip.
        for (const Linha& l : Linhas)
            if (auto* w = dynamic_cast<TWinControl*>(l.Entrada); w && w->CanFocus()) {
                w->SetFocus();
                break;
            }
    } else {
        BManutencao->SetEnabled(true);
        BManutencao->SetVisible(true);
        Tela->SetActivePage(TelaManutencao);
        SetCaption(TituloDefinicoes());
        if (EGrade->CanFocus()) EGrade->SetFocus();
    }
}

// A failure in one step skips the remaining ones and is swallowed here, so no exception leaves the
// close event.
void TBoxParametros::Fechando()
{
    // Both tables written and read again, whatever closed the window.
    try {
        Tabelas.P_ParametrosNomes->Close();
        Tabelas.P_ParametrosDados->Close();
        Tabelas.P_ParametrosNomes->Open();
        Tabelas.P_ParametrosDados->Open();
    } catch (const std::exception&) {
    }
}

// Copies the current definition into the edit fields, replacing whatever was typed there. A field
// the table lacks reads as empty text, and a closed table leaves the fields untouched.
void TBoxParametros::RecarregaEdicao()
{
    TClientDataSet* n = Tabelas.P_ParametrosNomes;
    if (!n->Active()) return;
    auto texto = [n](const char* campo) {
        TField* f = n->FindField(QString::fromLatin1(campo));
        return f ? f->AsString() : QString();
    };
    ENome->SetText(texto("Nome"));
    EDescricao->SetText(texto("Descricao"));
    // A type text not in kTipos selects the last entry, "(Indefinido)", at index 6.
    const int i = int(kTipos.indexOf(texto("Tipo")));
    ETipo->SetItemIndex(i >= 0 ? i : int(kTipos.size()) - 1);
    ETamanho->SetText(texto("Tamanho"));
    // Options are stored with CR LF after each line. "A\r\nB\r\n" becomes "A\nB", without the
    // final break that would otherwise leave a blank last line.
    QString itens = texto("Itens");
    itens.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    if (itens.endsWith(QLatin1Char('\n'))) itens.chop(1);
    MItens->Lines()->SetText(itens);
}

// A String without options grows by 8 pixels a character plus 7, up to 201: size 10 gives 87, size
// 24 gives 199, size 25 would give 207 and is cut to 201. Size 1 has its own width, and a size of
// zero or less takes the full 201.
int TBoxParametros::LarguraEntrada(const QString& tipo, int tamanho, bool comItens)
{
    if (tipo == u"String") {
        if (comItens) return 201;
        if (tamanho <= 0) return 201;
        if (tamanho == 1) return 13;
        return std::min(8 * tamanho + 7, 201);
    }
    if (tipo == u"Inteiro") return 45;
    if (tipo == u"Valor") return 93;
    if (tipo == u"Data") return 90;
    if (tipo == u"Hora") return 53;
    if (tipo == u"Data e Hora") return 113;
    return 121;
}

// Finding the definition moves the definitions table, which also refreshes the edit fields while
// ligado_ is on. The check for an existing row ignores case, but Localiza needs the exact name.
void TBoxParametros::AdicionaLinha(const QString& nome)
{
    for (const Linha& l : Linhas)
        if (l.Rotulo && l.Rotulo->Name().compare(QStringLiteral("L") + nome, Qt::CaseInsensitive) == 0)
            return;  // already on the page: one row a parameter
    if (!Tabelas.Localiza(nome)) return;
    TClientDataSet* n = Tabelas.P_ParametrosNomes;
    // Valid only after Localiza, since the hidden memo shows the options of the current record.
    QString itens = EItens->Lines()->Text();
    itens.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // Splitting an empty text still gives one empty item. Dropping trailing blanks makes that an
    // empty list, which ConstroiLinha takes as no options.
    QStringList linhas = itens.split(QLatin1Char('\n'));
    while (!linhas.isEmpty() && linhas.last().isEmpty()) linhas.removeLast();
    ConstroiLinha(nome, n->FieldByName(QStringLiteral("Descricao"))->AsString(),
                  n->FieldByName(QStringLiteral("Tipo"))->AsString(), n->FieldByName(QStringLiteral("Tamanho"))->AsInteger(),
                  linhas);
}

// Fills the first free slot of Linhas, and the slot number gives the height on the page: the third
// row has i = 2, so its caption sits at 58 and its input at 56.
void TBoxParametros::ConstroiLinha(const QString& nome, const QString& descricao, const QString& tipo, int tamanho,
                                   const QStringList& itens)
{
    int i = 0;
    while (i < int(Linhas.size()) && Linhas[size_t(i)].Rotulo) ++i;
    // With all 31 slots taken the parameter gets no row and no message.
    if (i >= int(Linhas.size())) return;
    Linha& linha = Linhas[size_t(i)];
    linha.Rotulo = new TLabel(this);
    // AdicionaLinha recognises a row by this "L" plus name, so the prefix must stay the same in
    // both places.
    linha.Rotulo->SetName(QStringLiteral("L") + nome);
    linha.Rotulo->SetParent(SComponentes);
    linha.Rotulo->SetAutoSize(false);
    linha.Rotulo->SetBounds(48, 28 * i + 2, 349, 17);
    linha.Rotulo->SetAlignment(taRightJustify);
    linha.Rotulo->SetCaption(descricao);
    linha.Rotulo->Font()->SetStyle(TFontStyles{});
    linha.Rotulo->BringToFront();
    // Such a name keeps its caption but gets no input, so Entrada stays null and later code must
    // allow for that.
    if (nome.contains(QStringLiteral("(Indefinido)"))) return;

    const int largura = LarguraEntrada(tipo, tamanho, !itens.isEmpty());
    TWinControl* entrada = nullptr;
    // Only a String with options becomes a list, and the user can then pick but not type. Other
    // types get a plain edit even when options are stored.
    if (tipo == u"String" && !itens.isEmpty()) {
        auto* combo = new TDBComboBox(this);
        combo->SetStyle(csDropDownList);
        combo->Items()->SetText(itens.join(QLatin1Char('\n')));
        combo->SetDataSource(DSDados);
        entrada = combo;
    } else {
        auto* edit = new TDBEdit(this);
        edit->SetDataSource(DSDados);
        entrada = edit;
    }
    entrada->SetName(QStringLiteral("E") + nome);
    entrada->SetParent(SComponentes);
    entrada->SetBounds(406, 28 * i, largura, 21);
    entrada->Font()->SetStyle(TFontStyles{});
    if (auto* e = dynamic_cast<TDBEdit*>(entrada)) {
        e->SetDataField(nome);
        // Only dates get the calendar button. The lambda keeps its own copy of the name because it
        // runs long after this method returns.
        if (tipo == u"Data")
            if (auto* linhaEdit = qobject_cast<QLineEdit*>(e->Widget()))
                PoeBotaoCalendario(linhaEdit, [this, nome](QDate d) {
                    // The field is looked up at each pick rather than held: Mostrou closes and
                    // reopens the tables after rows are built, so a pointer taken now could be
                    // stale.
                    TDataSet* dados = DSDados->DataSet();
                    TField* campo = dados ? dados->FindField(nome) : nullptr;
                    if (!campo) return;
                    // Only a browsing table needs to be put in edit state; one already editing or
                    // inserting goes on with its pending changes.
                    if (dados->State() == dsBrowse) dados->Edit();
                    campo->SetValue(d);
                });
    }
    if (auto* c = dynamic_cast<TDBComboBox*>(entrada)) c->SetDataField(nome);
    QString formato;
    // These are texts for the user's hint, with "aaaa" for the year in Portuguese, not format
    // strings for conversion.
    if (tipo == u"Data") formato = QStringLiteral("dd/mm/aaaa");
    else if (tipo == u"Hora") formato = QStringLiteral("hh:mm:ss");
    else if (tipo == u"Data e Hora") formato = QStringLiteral("dd/mm/aaaa hh:mm:ss");
    QString dica = QStringLiteral("Informe\n") + descricao;
    if (!formato.isEmpty()) dica += QStringLiteral("\nno Formato ") + formato + QLatin1Char('\n') + nome;
    entrada->SetHint(dica);
    entrada->SetShowHint(true);
    linha.Entrada = entrada;
}

// Clearing each slot makes it free for ConstroiLinha again and lets the method run twice: Encerra
// calls it first, and the destructor then finds nothing left to free.
void TBoxParametros::LiberaLinhas()
{
    for (Linha& l : Linhas) {
        if (l.Entrada) l.Entrada->Free();
        if (l.Rotulo) l.Rotulo->Free();
        l = Linha{};
    }
}

// Inclui and Localiza may move the definitions table, so the refresh is switched off to keep what
// the user typed. If the name was already defined, the row is built from the stored definition,
// not from the typed fields.
void TBoxParametros::BIncluirClick()
{
    ligado_ = false;
    // Turns the refresh on again on every way out, including an exception from Inclui; otherwise
    // the edit fields would stop following the grid.
    struct Religa {
        bool& b;
        ~Religa() { b = true; }
    } religa{ligado_};
    const QString nome = ENome->Text();
    Tabelas.Inclui(nome, EDescricao->Text(), ETipo->Text(), MItens->Lines()->ToStringList());
    if (Tabelas.Localiza(nome)) AdicionaLinha(nome);
}

// Passes on only the description and options; the name, type and size in the edit fields are not
// sent.
void TBoxParametros::BSalvaAlteracaoClick()
{
    Tabelas.AlteraAtual(EDescricao->Text(), MItens->Lines()->ToStringList());
    AdicionaLinha(ENome->Text());
}

// The tables are saved before the result is set, so if Salva throws, no OK result is given.
void TBoxParametros::BOkClick()
{
    Tabelas.Salva();
    SetModalResult(mrOk);
}

void TBoxParametros::BCancelaClick()
{
    Tabelas.Descarta();
    SetModalResult(mrCancel);
}

namespace {
// After the window has closed: its rows go and the tables are left written.
void Encerra(TBoxParametros& box)
{
    // Lets events still queued for the closed window run while its controls exist.
    QApplication::processEvents();
    // The inputs are bound to the values table, so they go before it is closed for good.
    box.LiberaLinhas();
    try {
        box.Tabelas.FechaAposUso();
    } catch (const std::exception&) {
    }
}
} // namespace

// Opens the tables before showing anything, so a failure returns 0 without a window. Otherwise the
// modal result is returned as it is.
uint16_t ManutencaoParametros()
{
    TBoxParametros box(nullptr, TBoxParametros::mdDefinicoes);
    if (!box.Tabelas.Abre()) return 0;
    box.SetCaption(QStringLiteral("Parâmetros"));
    const int resultado = box.ShowModal();
    Encerra(box);
    return uint16_t(resultado);
}

// An empty list counts as confirmed and shows no window. Otherwise the tables are opened first,
// because AdicionaLinha reads each definition from them.
bool AceitaParametros(const QString& titulo, const QStringList& nomes)
{
    if (nomes.isEmpty()) return true;
    TBoxParametros box(nullptr, TBoxParametros::mdValores);
    box.Tabelas.Abre();
    box.SetCaption(titulo);
    // Blank names are skipped, and a name without a definition simply gets no row.
    for (const QString& nome : nomes)
        if (!nome.trimmed().isEmpty()) box.AdicionaLinha(nome);
    const bool ok = box.ShowModal() == mrOk;
    Encerra(box);
    return ok;
}
