/*
 * Prepares, runs and closes the datasets owned by a form, and turns each caught failure into a
 * message built from the base, the object's name and the driver's reason. GuardaFiltros has to run
 * before AbreTodos, because opening overwrites a detail's Filter with values from its master, and
 * RestauraFiltros later puts the saved texts back by name. AbreTodos passes each untagged dataset
 * to AbreComCursor, which fills the filter through AplicaFiltroMestre and then calls AbreDataSet;
 * filling a filter may itself open the master. ExecutaTodos takes the queries tagged -1 instead
 * and stops at the first that fails.
 */
#include "AberturaDados.h"

#include "platform/controls/Forms.h"
#include "platform/data/DBClient.h"
#include "platform/data/ZConnection.h"
#include "platform/data/ZDataset.h"
#include "velmora/dialogs/UErro.h"

#include <QRegularExpression>

std::vector<TPropriedadesArquivo> FiltrosGuardados;

namespace {

const QString kFimLinha = QStringLiteral("\r\n");

void Erro(const QString& mensagem) { MensagemErroRotina(QStringLiteral("ERRO"), mensagem, true); }

// Platform exceptions carry their text as a QString, so that is used directly; for other standard
// exceptions what() is read as UTF-8.
QString MotivoDe(const std::exception& e)
{
    if (auto* x = dynamic_cast<const Exception*>(&e)) return x->Message();
    return QString::fromUtf8(e.what());
}

QString O_ErroFoi(const QString& motivo)
{
    return QStringLiteral("O Erro ocorrido foi o seguinte:") + kFimLinha + QLatin1Char('"') + motivo + QLatin1Char('"');
}

// Null both for a class that does not descend from the Zeos base dataset, such as a client
// dataset, and for one with no connection set. BaseDe turns either case into an empty string.
TZConnection* ConexaoDe(TDataSet* ds)
{
    auto* z = dynamic_cast<TZAbstractRODataset*>(ds);
    return z ? z->Connection() : nullptr;
}

QString BaseDe(TDataSet* ds)
{
    TZConnection* c = ConexaoDe(ds);
    return c ? c->Database() : QString();
}

// "Base X." and "Tabela Y" as the messages about tables give them.
QString BaseETabela(TZTable* t)
{
    const QString base = BaseDe(t), tabela = t->TableName();
    if (base.isEmpty() && tabela.isEmpty()) return {};
    QString s;
    if (!base.isEmpty()) s += QStringLiteral("Base ") + base;
    if (!base.isEmpty() && !tabela.isEmpty()) s += QStringLiteral(", ");
    if (!tabela.isEmpty()) s += QStringLiteral("Tabela ") + tabela;
    return s + QStringLiteral(".") + kFimLinha;
}

QString BaseLinha(TDataSet* ds)
{
    const QString base = BaseDe(ds);
    return base.isEmpty() ? QString() : QStringLiteral("Base ") + base + QStringLiteral(".") + kFimLinha;
}

// Narrower than EhConhecido: only these two classes have their filters saved, restored and filled
// from a master.
bool EhTabelaOuQuery(TComponent* c)
{
    return dynamic_cast<TZTable*>(c) || dynamic_cast<TZQuery*>(c);
}

// The classes the helpers know; others are left alone.
bool EhConhecido(TComponent* c)
{
    return dynamic_cast<TZTable*>(c) || dynamic_cast<TZQuery*>(c) || dynamic_cast<TZReadOnlyQuery*>(c)
        || dynamic_cast<TClientDataSet*>(c) || dynamic_cast<TZStoredProc*>(c);
}

// Keeps the screen cursor of the moment and puts it back on the way out.
class CursorGuardado {
public:
    CursorGuardado() : antes_(Screen ? Screen->Cursor() : crDefault) {}
    ~CursorGuardado() { if (Screen) Screen->SetCursor(antes_); }
    void Poe(TCursor c) { if (Screen) Screen->SetCursor(c); }

private:
    TCursor antes_;
};

// Tells AplicaFiltroMestre which master values need quotes in a filter. Dates and times count as
// text here; types not listed, numbers among them, go in bare.
bool EhTexto(const TField* f)
{
    switch (f->DataType()) {
    case ftString: case ftFixedChar: case ftWideString: case ftMemo: case ftFmtMemo: case ftGuid:
    case ftDate: case ftTime: case ftDateTime: case ftTimeStamp:
        return true;
    default:
        return false;
    }
}

} // namespace

QString VerboSql(const QString& sql)
{
    int i = 0;
    const int n = int(sql.size());
    while (i < n) {
        if (sql[i].isSpace() || sql[i] == u'(') { ++i; continue; }
        if (sql.mid(i, 2) == u"--") { while (i < n && sql[i] != u'\n') ++i; continue; }
        if (sql.mid(i, 2) == u"/*") {
            int fim = sql.indexOf(QStringLiteral("*/"), i + 2);
            i = fim < 0 ? n : fim + 2;
            continue;
        }
        break;
    }
    int j = i;
    while (j < n && (sql[j].isLetter() || sql[j] == u'_')) ++j;
    return sql.mid(i, j - i).toUpper();
}

// Text such as D'Avila becomes 'D''Avila'. Without the doubling, the inner quote would end the
// literal early and the filter would not parse.
QString ValorFiltro(const QString& texto, bool entreAspas)
{
    if (!entreAspas) return texto;
    QString dentro = texto;
    dentro.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + dentro + QLatin1Char('\'');
}

// Starts from an empty list, so entries from a previous run cannot be restored onto this form.
// Must run while the filters still hold their ":name" placeholders.
bool GuardaFiltros(TComponent* superficie)
{
    FiltrosGuardados.clear();
    for (int i = 0; i < superficie->ComponentCount(); ++i) {
        TComponent* c = superficie->Components(i);
        if (!EhTabelaOuQuery(c)) continue;
        auto* ds = dynamic_cast<TDataSet*>(c);
        // A dataset with neither a filter nor a database has nothing to put back and gets no
        // entry.
        if (!ds->Filter().isEmpty() || !BaseDe(ds).isEmpty())
            FiltrosGuardados.push_back({ds->Name(), ds->Filter(), ConexaoDe(ds)});
    }
    return true;
}

// Matches by component name, so a dataset renamed since GuardaFiltros keeps the filter it has now.
// The saved list is read but not emptied.
bool RestauraFiltros(TComponent* superficie)
{
    for (int i = 0; i < superficie->ComponentCount(); ++i) {
        TComponent* c = superficie->Components(i);
        if (!EhTabelaOuQuery(c)) continue;
        auto* ds = dynamic_cast<TDataSet*>(c);
        for (const TPropriedadesArquivo& p : FiltrosGuardados) {
            // An entry without a name ends the search for this dataset, so entries after it are
            // not considered.
            if (p.Nome.isEmpty()) break;
            if (p.Nome == ds->Name()) {
                // A filter that no longer parses on an open dataset must not stop
                // the others from getting theirs back.
                try {
                    ds->SetFilter(p.Filtro);
                } catch (const std::exception&) {
                }
                break;
            }
        }
    }
    return true;
}

// Runs in component order, which therefore decides which action query comes first. A false result
// means the later ones were not run; those already executed are not undone here.
bool ExecutaTodos(TComponent* superficie)
{
    for (int i = 0; i < superficie->ComponentCount(); ++i) {
        auto* q = dynamic_cast<TZQuery*>(superficie->Components(i));
        if (q && q->Tag() == -1 && !ExecutaQuery(q)) return false;
    }
    return true;
}

// Returns true only when the statement ran without an exception. Both refusals, a text that is not
// an action and a failed execution, show their own message, so a caller needs no further one.
bool ExecutaQuery(TZQuery* query)
{
    const QString sql = query->SQL()->Text();
    const QString verbo = VerboSql(sql);
    // VerboSql gives upper case, so "insert" typed in lower case passes as the first word. The two
    // contains tests are case-sensitive and look anywhere in the text, which admits statements
    // that begin with another word; UPDATE is accepted only as the first word.
    const bool acao = verbo == u"INSERT" || verbo == u"DELETE" || verbo == u"UPDATE"
        || sql.contains(QStringLiteral("INSERT")) || sql.contains(QStringLiteral("DELETE"));
    if (!acao) {
        // Said, not left silent: the run stops here and the user needs to know why.
        Erro(QStringLiteral("O Query \"%1\" tem Tag -1, mas não é um comando de ação (INSERT, UPDATE ou DELETE):")
                 .arg(query->Name())
             + kFimLinha + QLatin1Char('"') + sql.trimmed().left(200) + QLatin1Char('"') + kFimLinha
             + QStringLiteral("Ele não foi executado e a execução da forma parou."));
        return false;
    }
    try {
        query->ExecSQL();
        return true;
    } catch (const std::exception& e) {
        Erro(QStringLiteral("Na Execução do Query \"") + query->Name() + QLatin1Char('"') + kFimLinha + BaseLinha(query)
             + QStringLiteral("Ou Comando de SQL Errado ou Disco Cheio!") + kFimLinha + O_ErroFoi(MotivoDe(e)));
        return false;
    }
}

// Takes only datasets with Tag 0; any other Tag keeps one closed, and -1 marks a query for
// ExecutaTodos. The result is true even when some did not open, since each failure has already
// been reported.
bool AbreTodos(TComponent* superficie)
{
    // Opening may add components (fields); walk a copy of the list.
    std::vector<TComponent*> lista;
    for (int i = 0; i < superficie->ComponentCount(); ++i) lista.push_back(superficie->Components(i));
    for (TComponent* c : lista)
        if (EhConhecido(c) && c->Tag() == 0) AbreComCursor(dynamic_cast<TDataSet*>(c));
    return true;
}

// A dataset that is already active is left untouched, its filter included, so a master opened
// earlier on behalf of a detail is not opened twice. The return value does not tell whether the
// open succeeded.
bool AbreComCursor(TDataSet* dataSet)
{
    CursorGuardado cursor;
    if (auto* t = dynamic_cast<TZTable*>(dataSet)) {
        if (!t->Active()) {
            cursor.Poe(crHourGlass);
            // The filter has to be complete before the open, because a ":name" still in it is not
            // a value the dataset can compare with.
            AplicaFiltroMestre(t);
            AbreDataSet(t);
        }
    } else if (dynamic_cast<TZQuery*>(dataSet) || dynamic_cast<TZReadOnlyQuery*>(dataSet)) {
        if (!dataSet->Active()) {
            cursor.Poe(crSQLWait);
            AplicaFiltroMestre(dataSet);
            AbreDataSet(dataSet);
        }
    } else if (auto* cds = dynamic_cast<TClientDataSet*>(dataSet)) {
        if (!cds->Active()) {
            cursor.Poe(crSQLWait);
            // A client dataset is opened here only from a file; one without a file name stays
            // closed and no message is shown.
            if (!cds->FileName().isEmpty()) {
                try {
                    cds->SetActive(true);
                } catch (const std::exception& e) {
                    Erro(QStringLiteral("Na Abertura do Arquivo \"%1\" de \"%2\"").arg(cds->FileName(), cds->Name())
                         + kFimLinha + O_ErroFoi(MotivoDe(e)));
                }
            }
        }
    }
    return true;
}

// Replaces each ":name" in the filter with the current value of that field in the master record.
// With Codigo at 12, "Cliente = :Codigo AND Ativo = 1" becomes "Cliente = 12 AND Ativo = 1". The
// placeholders are gone afterwards, so following another master record requires the original text
// from RestauraFiltros first.
bool AplicaFiltroMestre(TDataSet* dataSet)
{
    if (!EhTabelaOuQuery(dataSet) || !dataSet->Filtered() || !dataSet->MasterSource()) return true;
    try {
        TDataSet* mestre = dataSet->MasterSource()->DataSet();
        QString filtro = dataSet->Filter();
        QStringList nomes;
        // Names are collected before anything is replaced, so a colon inside an inserted value,
        // such as a time, is not taken for a placeholder. A name runs to the next space or the end
        // of the text, so other characters directly after it become part of the name.
        for (int i = filtro.indexOf(QLatin1Char(':')); i >= 0; i = filtro.indexOf(QLatin1Char(':'), i + 1)) {
            int fim = filtro.indexOf(QLatin1Char(' '), i + 1);
            nomes << filtro.mid(i + 1, fim < 0 ? -1 : fim - i - 1).trimmed();
        }
        if (nomes.isEmpty()) return true;
        // A master that is missing or fails to open leaves the filter as it was; AbreDataSet has
        // already reported the failure. For a class AbreDataSet does not handle it returns true
        // without opening anything, so such a master must be open already.
        if (!mestre || !AbreDataSet(mestre)) return true;
        for (const QString& nome : nomes) {
            TField* campo = mestre->FieldByName(nome);
            const QString valor = ValorFiltro(campo->AsString(), EhTexto(campo));
            // A name used twice was listed twice, and each pass replaces the first occurrence
            // still left.
            const int onde = filtro.indexOf(QLatin1Char(':') + nome);
            if (onde < 0) return false;
            filtro.replace(onde, nome.size() + 1, valor);
        }
        // Assigned once, after all names are filled; a field missing from the master raises before
        // this and leaves the dataset's filter unchanged.
        dataSet->SetFilter(filtro);
        return true;
    } catch (const std::exception& e) {
        Erro(QStringLiteral("Ocorreu o Seguinte Erro na Configuração do Filtro, para o Objeto \"") + dataSet->Name()
             + QStringLiteral("\" !") + kFimLinha + QLatin1Char('"') + MotivoDe(e) + QLatin1Char('"'));
        return false;
    }
}

// Opens without touching the cursor or the filter, which is why AplicaFiltroMestre can use it for
// a master. Classes other than tables and queries pass through with true and are not opened.
bool AbreDataSet(TDataSet* dataSet)
{
    if (auto* t = dynamic_cast<TZTable*>(dataSet)) {
        try {
            t->Open();
            return true;
        } catch (const std::exception& e) {
            // The table name's prefix picks the advice: "t_itens" counts as local, so the user is
            // told to reorganise the base on this computer; otherwise the message speaks of the
            // server and of all users leaving first.
            const bool local = t->TableName().toUpper().startsWith(QStringLiteral("T_"));
            Erro(QStringLiteral("Na Abertura da Tabela de Dados") + kFimLinha + BaseETabela(t)
                 + (local ? QStringLiteral("Você deve Reorganizar a Base de Dados NESTE Computador.")
                          : QStringLiteral("Você deve pedir a todos Usuários para Sairem do Sistema e Reorganizar a Base "
                                           "de Dados no \"Sevidor\"."))
                 + kFimLinha + O_ErroFoi(MotivoDe(e)));
            return false;
        }
    }
    if (dynamic_cast<TZQuery*>(dataSet) || dynamic_cast<TZReadOnlyQuery*>(dataSet)) {
        try {
            dataSet->Open();
            return true;
        } catch (const std::exception& e) {
            Erro(QStringLiteral("Na Abertura do Query \"") + dataSet->Name() + QLatin1Char('"') + kFimLinha + BaseLinha(dataSet)
                 + QStringLiteral("Ou Comando de Consulta Errado ou Disco Cheio!") + kFimLinha + O_ErroFoi(MotivoDe(e)));
            return false;
        }
    }
    return true;
}

// Unlike AbreTodos it ignores Tag, so it also reaches datasets opened as masters or by other code.
// The list is gathered first so that closing does not depend on the component list staying the
// same.
bool FechaTodos(TComponent* superficie)
{
    std::vector<TDataSet*> lista;
    for (int i = 0; i < superficie->ComponentCount(); ++i)
        if (EhConhecido(superficie->Components(i))) lista.push_back(dynamic_cast<TDataSet*>(superficie->Components(i)));
    for (TDataSet* ds : lista) FechaDataSet(ds);
    return true;
}

// Returns true on every path, including a failed close and a dataset kept open for its pending
// updates, so a caller that must know has to look at Active.
bool FechaDataSet(TDataSet* dataSet)
{
    if (auto* t = dynamic_cast<TZTable*>(dataSet)) {
        if (t->UpdatesPending()) return true;  // nothing typed is thrown away
        try {
            if (t->Active()) {
                t->Cancel();
                t->Close();
            }
        } catch (const std::exception& e) {
            Erro(QStringLiteral("No Fechamento do Arquivo de Dados") + kFimLinha + BaseETabela(t)
                 + QStringLiteral("Ou Disco Cheio ou Arquivo Protegido Contra Gravação!") + kFimLinha + O_ErroFoi(MotivoDe(e)));
            return true;
        }
    } else if (dynamic_cast<TZReadOnlyQuery*>(dataSet) || dynamic_cast<TZQuery*>(dataSet)) {
        // Only the TZQuery class is asked about pending updates; a read-only query goes straight
        // to the close.
        if (dynamic_cast<TZQuery*>(dataSet) && dataSet->UpdatesPending()) return true;
        try {
            if (dataSet->Active()) dataSet->Close();
        } catch (const std::exception& e) {
            Erro(QStringLiteral("No Fechamento do Query") + kFimLinha + BaseLinha(dataSet)
                 + QStringLiteral("Ocorreu Falha no Sistema!") + kFimLinha + O_ErroFoi(MotivoDe(e)));
            return true;
        }
    } else if (auto* cds = dynamic_cast<TClientDataSet*>(dataSet)) {
        if (cds->Active()) {
            if (Screen) Screen->SetCursor(crSQLWait);
            // Mirrors AbreComCursor: a client dataset without a file name is not closed here, so
            // data held only in memory stays.
            if (!cds->FileName().isEmpty()) {
                try {
                    cds->SetActive(false);
                } catch (const std::exception& e) {
                    Erro(QStringLiteral("No Fechamento do Arquivo \"%1\" de \"%2\"").arg(cds->FileName(), cds->Name())
                         + kFimLinha + O_ErroFoi(MotivoDe(e)));
                }
            }
        }
    }
    if (Screen) Screen->SetCursor(crDefault);
    return true;
}
