/*
 * Holds a client dataset of parameter values with a fixed list of typed columns, loaded from
 * P_ParametrosDados.cds or, failing that, made with one blank record. Abre fills the table and
 * writes the file when there is none; Fecha, run by the window's destructor, does so if it is
 * still absent and then closes the table. The file name is relative, so both calls work in the
 * directory current at that moment.
 */
#include "FormParametrosValores.h"

#include "platform/data/DBClient.h"

#include <QFileInfo>

TFormParametrosValores* FormParametrosValores = nullptr;

namespace {

// `nome` points to a string literal, so copies of a Coluna stay valid; `tamanho` is the width of a
// text column and 0 for integers and dates.
struct Coluna {
    const char* nome;
    TFieldType tipo;
    int tamanho;
};

// The built-in values table: every column a form of the first users asked for.
std::vector<Coluna> ColunasPadrao()
{
    // Each helper appends one column, so the order of the calls below is the order of the columns
    // in the table.
    std::vector<Coluna> c;
    auto inteiro = [&c](const char* n) { c.push_back({n, ftInteger, 0}); };
    auto data = [&c](const char* n) { c.push_back({n, ftDate, 0}); };
    auto texto = [&c](const char* n, int t) { c.push_back({n, ftString, t}); };
    data("DataInicial"); data("DataFinal"); texto("TipoVenda", 50); inteiro("VendedorInicial"); inteiro("VendedorFinal");
    inteiro("Divisao"); data("Data"); texto("GrupoEstoqueInicial", 50); texto("GrupoEstoqueFinal", 50);
    inteiro("DivisaoInicial"); inteiro("DivisaoFinal"); inteiro("TipoPagamentoInicial"); inteiro("TipoPagamentoFinal");
    inteiro("Folha"); inteiro("FuncionarioInicial"); inteiro("FuncionarioFinal"); inteiro("SecaoInicial");
    inteiro("SecaoFinal"); data("DataEmissao"); inteiro("ContaCorrente"); inteiro("Empreendimento"); inteiro("Ano");
    inteiro("Mes"); inteiro("FornecedorFinal"); inteiro("FornecedorInicial"); inteiro("CentroInicial");
    inteiro("CentroFinal"); texto("SituacaoPendente", 50); texto("SituacaoLiquidado", 50); texto("SituacaoDevolvido", 50);
    inteiro("Evento"); inteiro("Mercadoria"); inteiro("ClienteInicial"); inteiro("ClienteFinal");
    static const char* const meses[] = {"Mes01", "Mes02", "Mes03", "Mes04", "Mes05", "Mes06",
                                        "Mes07", "Mes08", "Mes09", "Mes10", "Mes11", "Mes12"};
    static const char* const anos[] = {"Ano01", "Ano02", "Ano03", "Ano04", "Ano05", "Ano06",
                                       "Ano07", "Ano08", "Ano09", "Ano10", "Ano11", "Ano12"};
    // Adds 24 integer columns, Mes01 to Mes12 and then Ano01 to Ano12.
    for (const char* m : meses) inteiro(m);
    for (const char* a : anos) inteiro(a);
    inteiro("Cliente"); texto("Produto", 50); texto("Base", 50); inteiro("NumeroMedia"); inteiro("TipoDocumento");
    inteiro("OperacaoComercial"); inteiro("ContaCorrenteInicial"); inteiro("ContaCorrenteFinal"); texto("Estado", 50);
    texto("FretePorConta", 50); inteiro("UsinaInicial"); inteiro("UsinaFinal"); texto("DestinoItens", 50);
    inteiro("MercadoriaInicial"); inteiro("MercadoriaFinal"); texto("Financeira0", 1); texto("Financeira1", 1);
    inteiro("TabelaFrete"); texto("OperacaoFiscal", 50); texto("Periodo", 7); inteiro("Divisao2");
    texto("GrupoContabilInicial", 20); texto("GrupoContabilFinal", 20); texto("Frete", 3); inteiro("TabelaFreteInicial");
    inteiro("TabelaFreteFinal"); texto("TipoPagador", 10); inteiro("PagadorInicial"); inteiro("PagadorFinal");
    inteiro("TipoDocumentoInicial"); inteiro("TipoDocumentoFinal"); inteiro("GrupoDivisao"); inteiro("GrupoDivisaoInicial");
    inteiro("GrupoDivisaoFinal"); inteiro("GrupoFinanceiroInicial"); inteiro("GrupoFinanceiroFinal");
    inteiro("GrupoFinanceiro"); texto("Competencia", 7); inteiro("CodigoCliente1"); inteiro("CodigoCliente2");
    inteiro("Anomm"); inteiro("PortadorInicial"); inteiro("PortadorFinal"); inteiro("PortadorBancoInicial");
    inteiro("PortadorBancoFinal"); inteiro("CodigoPortadorChegeInicial"); inteiro("CodigoPortadorChequeFinal");
    texto("StatusCompensado", 20); inteiro("codigonovo");
    return c;
}

} // namespace

TGuardaValores::TGuardaValores(TComponent* dono)
{
    // The dataset gets `dono` as its owner and this class never deletes it, so `dono` must outlive
    // every use of Tabela.
    Tabela = new TClientDataSet(dono);
    Tabela->SetName(QStringLiteral("P_ParametrosDados"));
}

bool TGuardaValores::Abre(QString* motivo)
{
    // The columns left out here and the two widths changed below apply only to the definitions set
    // before loading. The fallback clears them and uses the full list, where Estado is 50 wide
    // instead of 2.
    static const QStringList fora = {"Anomm", "PortadorBancoInicial", "PortadorBancoFinal", "CodigoPortadorChegeInicial",
                                     "CodigoPortadorChequeFinal", "StatusCompensado", "codigonovo"};
    Tabela->Close();
    Tabela->SetFileName(QString());
    Tabela->FieldDefs()->Clear();
    for (const Coluna& c : ColunasPadrao()) {
        if (fora.contains(QString::fromLatin1(c.nome))) continue;
        int tamanho = c.tamanho;
        if (qstrcmp(c.nome, "Estado") == 0) tamanho = 2;
        if (qstrcmp(c.nome, "OperacaoFiscal") == 0) tamanho = 4;
        Tabela->FieldDefs()->Add(QString::fromLatin1(c.nome), c.tipo, tamanho);
    }
    const QString arquivo = QStringLiteral("P_ParametrosDados.cds");
    if (QFileInfo::exists(arquivo)) {
        try {
            Tabela->LoadFromFile(arquivo);
            return true;
        } catch (const std::exception& e) {
            // The program goes on with the defaults; the file stays as it is.
            if (motivo) *motivo = QString::fromUtf8(e.what());
        }
    }
    // Reached when there is no file or when loading it failed. The test below tells the two apart:
    // with no file the result is true, even if saving fails, and with an unreadable one it is
    // false.
    CriaTabelaValoresPadrao(Tabela);
    // Written now rather than at exit, so that the parameters dialog finds it
    // in this very session.
    if (!QFileInfo::exists(arquivo)) {
        // A failed save is tolerated because the table in memory is already usable, and Fecha
        // tries again.
        try {
            Tabela->SaveToFile(arquivo);
        } catch (const std::exception&) {
        }
        return true;
    }
    return false;
}

void CriaTabelaValoresPadrao(TClientDataSet* tabela)
{
    tabela->Close();
    tabela->SetFileName(QString());
    tabela->FieldDefs()->Clear();
    for (const Coluna& c : ColunasPadrao()) tabela->FieldDefs()->Add(QString::fromLatin1(c.nome), c.tipo, c.tamanho);
    // The dataset is created from the definitions, so they must be complete by now. Append and
    // Post with nothing assigned between them give the single empty record.
    tabela->CreateDataSet();
    tabela->Append();
    tabela->Post();
}

void TGuardaValores::Fecha()
{
    // A table that was never opened, or is already closed, has nothing to save, so a repeated call
    // does nothing.
    if (!Tabela->Active()) return;
    const QString arquivo = QStringLiteral("P_ParametrosDados.cds");
    // Nothing changes the held values, so a file already there is left alone.
    if (!QFileInfo::exists(arquivo)) {
        // The exception stops here so that the table is still closed below.
        try {
            Tabela->SaveToFile(arquivo);
        } catch (const std::exception&) {
        }
    }
    Tabela->SetFileName(QString());
    Tabela->Close();
}

TFormParametrosValores::TFormParametrosValores(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("FormParametrosValores"));
    // Dono has no owner of its own, so the destructor has to free it. The table is not opened
    // here; that takes a call to Guarda->Abre.
    Dono = new TComponent(nullptr);
    Guarda = new TGuardaValores(Dono);
}

TFormParametrosValores::~TFormParametrosValores()
{
    // An exception leaving a destructor would end the program, so none may pass.
    try {
        Guarda->Fecha();
    } catch (const std::exception&) {
    }
    // Fecha had to come first because it uses the dataset, which goes with Dono; deleting Guarda
    // drops only the holder.
    delete Guarda;
    Dono->Free();
}
