/*
 * Keeps report parameters in two file-backed tables: one row per parameter definition, and a
 * values table with one column per parameter, of which the first row is used. Opening loads both
 * files, creating the definitions file if there is none. Adding a parameter rebuilds the values
 * table with one more column, carries the old values over, and only then records the definition.
 * Edits reach the files when a table is closed, which is why saving closes and reopens.
 */
#include "ParametrosTabelas.h"

#include "velmora/dialogs/BoxMensagem.h"

#include <QFileInfo>
#include <utility>

const char* const kArquivoNomes = "P_ParametrosNomes.cds";
const char* const kArquivoDados = "P_ParametrosDados.cds";

namespace {

void MensagemAbertura(const QString& tabela)
{
    MensagemSimplesRotina(QStringLiteral("Erro na Abertura da Tabela\n:") + tabela + QStringLiteral(" !"));
}

// Clears the definitions first, so a repeated call cannot add the same columns twice.
void DefineNomes(TClientDataSet* t)
{
    t->FieldDefs()->Clear();
    t->FieldDefs()->Add(QStringLiteral("Nome"), ftString, 30);
    t->FieldDefs()->Add(QStringLiteral("Descricao"), ftString, 50);
    t->FieldDefs()->Add(QStringLiteral("Tipo"), ftString, 20);
    t->FieldDefs()->Add(QStringLiteral("Tamanho"), ftSmallint);
    t->FieldDefs()->Add(QStringLiteral("Itens"), ftMemo);
}

} // namespace

// Case does not matter: "Data" becomes "DATA" and gives ftDate. Text outside the list gives
// ftUnknown, which Inclui turns into an error.
TFieldType TipoDaColuna(const QString& tipo)
{
    const QString t = tipo.toUpper();
    if (t == u"INTEIRO") return ftInteger;
    if (t == u"DATA") return ftDate;
    if (t == u"STRING") return ftString;
    if (t == u"VALOR") return ftWord;
    if (t == u"HORA") return ftTime;
    if (t == u"DATA E HORA") return ftDateTime;
    return ftUnknown;
}

// Each item ends with a line break, the last one too: "A" and "B" give "A\r\nB\r\n", and an empty
// list gives empty text.
QString TParametrosTabelas::TextoItens(const QStringList& itens)
{
    QString s;
    for (const QString& linha : itens) s += linha + QStringLiteral("\r\n");
    return s;
}

TParametrosTabelas::TParametrosTabelas() : dono_(new TComponent(nullptr))
{
    P_ParametrosNomes = new TClientDataSet(dono_);
    P_ParametrosNomes->SetName(QStringLiteral("P_ParametrosNomes"));
    P_ParametrosDados = new TClientDataSet(dono_);
    P_ParametrosDados->SetName(QStringLiteral("P_ParametrosDados"));
}

TParametrosTabelas::~TParametrosTabelas()
{
    // Closing writes the files; a failure there must not escape a destructor.
    try {
        P_ParametrosNomes->Close();
        P_ParametrosDados->Close();
    } catch (const std::exception&) {
    }
    dono_->Free();
}

// Closes both tables first, so it can be called again to load them afresh. It stops at the first
// table that will not open, names it to the user and returns false.
bool TParametrosTabelas::Abre()
{
    P_ParametrosNomes->Close();
    P_ParametrosDados->Close();
    P_ParametrosNomes->SetFileName(QString::fromLatin1(kArquivoNomes));
    P_ParametrosDados->SetFileName(QString::fromLatin1(kArquivoDados));
    // A folder without a definitions file starts with one: nothing else would
    // ever make it, and without it no parameter could be defined. It defines
    // the period of the values table's first two columns, which a report
    // over dates (the demo's among them) asks for, so their rows show.
    if (!QFileInfo::exists(P_ParametrosNomes->FileName())) {
        // A failure while making the file is not shown here; the open further down runs anyway,
        // and reports if it fails as well.
        try {
            DefineNomes(P_ParametrosNomes);
            P_ParametrosNomes->CreateDataSet();
            for (const auto& [nome, descricao] : {std::pair{"DataInicial", "Data inicial"}, std::pair{"DataFinal", "Data final"}}) {
                P_ParametrosNomes->Append();
                P_ParametrosNomes->FieldByName(QStringLiteral("Nome"))->SetAsString(QString::fromLatin1(nome));
                P_ParametrosNomes->FieldByName(QStringLiteral("Descricao"))->SetAsString(QString::fromLatin1(descricao));
                P_ParametrosNomes->FieldByName(QStringLiteral("Tipo"))->SetAsString(QStringLiteral("Data"));
                P_ParametrosNomes->Post();
            }
            P_ParametrosNomes->Close();
        } catch (const std::exception&) {
        }
    }
    try {
        // Definitions left from creating or from an earlier open are dropped, so the columns come
        // from the file.
        P_ParametrosNomes->FieldDefs()->Clear();
        P_ParametrosNomes->Open();
    } catch (const std::exception&) {
        MensagemAbertura(P_ParametrosNomes->Name());
        return false;
    }
    try {
        P_ParametrosDados->FieldDefs()->Clear();
        P_ParametrosDados->Open();
    } catch (const std::exception&) {
        MensagemAbertura(P_ParametrosDados->Name());
        return false;
    }
    return true;
}

// Gives false when the definitions table is closed. On success the cursor stands on the row found,
// which is the one AlteraAtual changes.
bool TParametrosTabelas::Localiza(const QString& nome)
{
    return P_ParametrosNomes->Active() && P_ParametrosNomes->Locate(QStringLiteral("Nome"), {nome});
}

// Leaves an open values table in edit or insert state, so that the callers can post. An edit
// already under way is left alone, as it holds values not yet posted; otherwise the first row is
// edited, or one is appended to an empty table.
void TParametrosTabelas::GaranteRegistroValores()
{
    if (!P_ParametrosDados->Active()) return;
    if (P_ParametrosDados->State() == dsEdit || P_ParametrosDados->State() == dsInsert) return;
    if (P_ParametrosDados->IsEmpty()) P_ParametrosDados->Append();
    else {
        P_ParametrosDados->First();
        P_ParametrosDados->Edit();
    }
}

void TParametrosTabelas::Inclui(const QString& nome, const QString& descricao, const QString& tipo, const QStringList& itens)
{
    TClientDataSet* nomes = P_ParametrosNomes;
    TClientDataSet* dados = P_ParametrosDados;
    nomes->First();
    while (!nomes->Eof()) {
        // A name already defined, compared with case, ends the call without a change or a message.
        if (nomes->FieldByName(QStringLiteral("Nome"))->AsString() == nome) return;
        nomes->Next();
    }
    // The values held so far go into the rebuilt table.
    std::vector<std::pair<QString, QVariant>> valores;
    if (dados->Active()) {
        // Settles a pending edit first, so that values just typed are among those copied.
        dados->CheckBrowseMode();
        if (!dados->IsEmpty()) {
            dados->First();
            for (TField* f : dados->Fields()) valores.push_back({f->FieldName(), f->Value()});
        }
    }
    dados->Close();
    try {
        // The definitions still describe the columns the table had, so the new one is added after
        // them and CreateDataSet builds the old set plus one.
        dados->FieldDefs()->Add(nome, TipoDaColuna(tipo));
        if (TipoDaColuna(tipo) == ftUnknown)
            throw EDatabaseError(QStringLiteral("Field '%1' is of an unknown type").arg(nome));
        dados->CreateDataSet();
    } catch (...) {
        // Back to the columns of the file.
        try {
            dados->FieldDefs()->Clear();
            dados->Open();
        } catch (const std::exception&) {
        }
        // Up to here the definitions table has not been written to, so the caller gets the error
        // with no parameter half recorded.
        throw;
    }
    if (!valores.empty()) {
        dados->Append();
        for (const auto& [campo, valor] : valores)
            if (TField* f = dados->FindField(campo)) f->SetValue(valor);
        dados->Post();
    }
    dados->Close();  // written with its new column
    dados->Open();
    // The definition is recorded only if the reopened table shows the column; otherwise the list
    // would name a parameter with nowhere to keep its value.
    if (!dados->FindField(nome)) {
        MensagemSimplesRotina(QStringLiteral("Erro 14 na Inclusão deste Parâmetro!"));
        return;
    }
    nomes->Append();
    nomes->FieldByName(QStringLiteral("Nome"))->SetAsString(nome);
    nomes->FieldByName(QStringLiteral("Descricao"))->SetAsString(descricao);
    nomes->FieldByName(QStringLiteral("Tipo"))->SetAsString(tipo);
    nomes->FieldByName(QStringLiteral("Itens"))->SetAsString(TextoItens(itens));
    nomes->Post();
    // Closing writes the new row to the file at once.
    nomes->Close();
    nomes->Open();
}

// Changes the row under the cursor, so the caller positions it first. Name and type are left as
// they are, since the column in the values table was made from them.
void TParametrosTabelas::AlteraAtual(const QString& descricao, const QStringList& itens)
{
    TClientDataSet* nomes = P_ParametrosNomes;
    if (nomes->IsEmpty()) return;
    nomes->Edit();
    nomes->FieldByName(QStringLiteral("Descricao"))->SetAsString(descricao);
    nomes->FieldByName(QStringLiteral("Itens"))->SetAsString(TextoItens(itens));
    nomes->Post();
}

void TParametrosTabelas::Salva()
{
    if (P_ParametrosDados->Active()) {
        // Post needs a row being edited or inserted, and this provides one even when the user
        // changed nothing.
        GaranteRegistroValores();
        P_ParametrosDados->Post();
    }
    // Settles an unfinished change in the definitions before the table is closed.
    if (P_ParametrosNomes->Active()) P_ParametrosNomes->CheckBrowseMode();
    P_ParametrosNomes->Close();
    P_ParametrosDados->Close();
    P_ParametrosNomes->Open();
    P_ParametrosDados->Open();
}

// Drops only the edit in progress in each table; rows already posted stay.
void TParametrosTabelas::Descarta()
{
    if (P_ParametrosDados->Active()) P_ParametrosDados->Cancel();
    if (P_ParametrosNomes->Active()) P_ParametrosNomes->Cancel();
}

// Leaves the definitions table closed, while the values are posted, written by the close and
// opened again for further reading.
void TParametrosTabelas::FechaAposUso()
{
    P_ParametrosNomes->Close();
    if (P_ParametrosDados->Active()) {
        GaranteRegistroValores();
        P_ParametrosDados->Post();
        P_ParametrosDados->Close();
        P_ParametrosDados->Open();
    }
}

