#pragma once
// The two parameter tables: the definitions (name, description, type, size,
// option lines) and the values (one record, a column per parameter), kept as
// client-dataset files in the current folder.
#include "platform/data/DBClient.h"

#include <QString>
#include <QStringList>

// The file names, looked up in the process's current folder.
extern const char* const kArquivoNomes;   // "P_ParametrosNomes.cds"
extern const char* const kArquivoDados;   // "P_ParametrosDados.cds"

// The values column a type name gives ("Inteiro" an integer, "Data" a date...);
// ftUnknown for "(Indefinido)" or any other text.
TFieldType TipoDaColuna(const QString& tipo);

class TParametrosTabelas {
public:
    TParametrosTabelas();
    ~TParametrosTabelas();
    TParametrosTabelas(const TParametrosTabelas&) = delete;
    TParametrosTabelas& operator=(const TParametrosTabelas&) = delete;

    TClientDataSet* P_ParametrosNomes = nullptr;
    TClientDataSet* P_ParametrosDados = nullptr;

    // Closes both and opens them from their files; false (after its message)
    // when one cannot be opened.
    bool Abre();
    // Moves the definitions to the one named `nome` (exactly).
    bool Localiza(const QString& nome);
    // Adds a definition and its values column. Refused without a word when
    // the name is defined already; a column the values table cannot take fails
    // with the table's error, and then nothing is stored.
    void Inclui(const QString& nome, const QString& descricao, const QString& tipo, const QStringList& itens);
    // New description and options for the current definition.
    void AlteraAtual(const QString& descricao, const QStringList& itens);
    void Salva();
    void Descarta();
    void FechaAposUso();

    // The option lines of a definition as stored: each ended by CR LF.
    static QString TextoItens(const QStringList& itens);

private:
    void GaranteRegistroValores();
    TComponent* dono_ = nullptr;  // owns both tables
};
