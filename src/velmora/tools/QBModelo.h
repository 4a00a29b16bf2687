#pragma once
// What the query builder holds apart from its windows: the tables placed on
// the work area, the columns ticked (with sort and criterion), the joins drawn
// between fields, the SQL built from them, and the model file.
//
// Model file: UTF-8 JSON, one object:
//   {"formato": "velmora-querybuilder", "versao": 1,
//    "tabelas": [{"nome": "clientes", "alias": "", "x": 10, "y": 10}, ...],
//    "colunas": [{"tabela": 0, "campo": "nome", "ordem": "" | "asc" | "desc", "criterio": "= 'SP'"}, ...],
//    "juncoes": [{"de": 0, "campoDe": "id", "para": 1, "campoPara": "cliente"}, ...],
//    "sql": "the SQL text as it stood when saved"}
// Table indexes count from 0 in "tabelas". A file that is not this, whole and
// consistent, is refused with a message saying what is wrong.
#include <QPoint>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

enum class OrdemColuna { Nenhuma, Crescente, Decrescente };

struct QBTabela {
    QString nome;   // as the table list holds it
    QString alias;  // empty: the table is named by its name
    QPoint posicao; // on the work area
    QString Referencia() const { return alias.isEmpty() ? nome : alias; }
};

struct QBColuna {
    int tabela = 0;
    QString campo;  // "*" for every column of the table
    OrdemColuna ordem = OrdemColuna::Nenhuma;
    QString criterio;  // written after the column in WHERE, e.g. "> 10"
};

struct QBJuncao {
    int de = 0;
    QString campoDe;
    int para = 0;
    QString campoPara;
};

// How names go into the SQL: quoted as identifiers of the connection.
struct QBAspas {
    std::function<QString(const QString&)> tabela;
    std::function<QString(const QString&)> campo;
};

class QBModelo {
public:
    std::vector<QBTabela> tabelas;
    std::vector<QBColuna> colunas;
    std::vector<QBJuncao> juncoes;
    QString sql;  // kept by the model file

    bool Vazio() const { return tabelas.empty(); }
    void Limpa();

    // Places a table; a table already placed gets an alias so both can be told apart.
    int AdicionaTabela(const QString& nome, QPoint posicao, bool usaAlias);
    // Takes the table away with its columns and joins; later indexes move down.
    void RemoveTabela(int indice);
    // Ticks or unticks a column; a ticked one goes to the end of the list.
    void MarcaColuna(int tabela, const QString& campo, bool marcada);
    int IndiceColuna(int tabela, const QString& campo) const;
    // A join between two fields of different tables; false when it would join a table to itself or repeat one.
    bool AdicionaJuncao(const QBJuncao& j);

    // SELECT ... FROM ... [WHERE ...] [ORDER BY ...]; empty without tables.
    QString MontaSql(const QBAspas& aspas) const;

    QByteArray Grava() const;
    // Reads a model file's bytes; throws Exception naming what is wrong and leaves nothing half read.
    static QBModelo Le(const QByteArray& bytes);
};
