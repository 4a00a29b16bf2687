#pragma once
// Opening, executing and closing the datasets of a running form: which ones by
// class and Tag, master-detail filters filled from the master record, action
// queries, the wait cursor, messages in Portuguese through the error box, and
// the filter texts put back afterwards.
#include <QString>
#include <vector>

class TComponent;
class TDataSet;
class TZConnection;
class TZQuery;

// One saved filter: the dataset's name, its filter text, the connection.
struct TPropriedadesArquivo {
    QString Nome;
    QString Filtro;
    TZConnection* Conexao = nullptr;
};
// Filled at the start of a run, read at its end; as long as the form needs.
extern std::vector<TPropriedadesArquivo> FiltrosGuardados;

bool GuardaFiltros(TComponent* superficie);
bool RestauraFiltros(TComponent* superficie);
bool ExecutaTodos(TComponent* superficie);
bool ExecutaQuery(TZQuery* query);
bool AbreTodos(TComponent* superficie);
bool AbreComCursor(TDataSet* dataSet);
bool AplicaFiltroMestre(TDataSet* dataSet);
bool AbreDataSet(TDataSet* dataSet);
bool FechaTodos(TComponent* superficie);
bool FechaDataSet(TDataSet* dataSet);

// The verb of an SQL statement (its first word past blanks and comments), in
// upper case.
QString VerboSql(const QString& sql);
// A master value as it goes into a filter text: quoted, with its quotes
// doubled, for text and date fields; as it is for numbers.
QString ValorFiltro(const QString& texto, bool entreAspas);
