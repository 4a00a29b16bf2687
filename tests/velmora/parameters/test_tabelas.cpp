// The parameter tables in a folder of their own: adding definitions and their
// values columns, the refusals (duplicate, letter case, undefined type), the
// 30-character name, the Valor range, keeping the values already held, and
// the one values record a save leaves. The start-up holder's first file.
#include "velmora/app/FormParametrosValores.h"
#include "velmora/dialogs/BoxMensagem.h"
#include "velmora/parameters/ParametrosTabelas.h"

#include "support/QtGTest.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Runs each test in a temporary folder made the current one, since the tables find their files by
// bare names there. SetUp opens the holder, which leaves the values file, and then the tables
// object; tests add definitions through Inclui and read the result from the two datasets. Several
// tests build a second tables object on the same folder to see what reached the files. Messages go
// to a list instead of a dialog, so a test can check that none, or exactly one, was given.
class Tabelas : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        antes_ = QDir::currentPath();
        QDir::setCurrent(dir_.path());
        mensagemAnterior_ = MensagemSimplesRotina;
        // The lambda holds this fixture's address, so TearDown must put the former routine back
        // before the fixture is destroyed.
        MensagemSimplesRotina = [this](const QString& t) { mensagens_ << t; };
        dono_ = new TComponent(nullptr);
        // The values file as the start-up holder leaves it in a new folder.
        guarda_ = new TGuardaValores(dono_);
        // Must come before the tables open: with no values file their Abre returns false, as the
        // last test checks.
        ASSERT_TRUE(guarda_->Abre());
        tabelas_ = std::make_unique<TParametrosTabelas>();
        ASSERT_TRUE(tabelas_->Abre()) << mensagens_.join("\n").toStdString();
    }
    void TearDown() override
    {
        // The tables go first, then the holder while the owner it was made with still exists.
        tabelas_.reset();
        delete guarda_;
        dono_->Free();
        MensagemSimplesRotina = mensagemAnterior_;
        // Leaves the folder before dir_, destroyed with the fixture, tries to remove it.
        QDir::setCurrent(antes_);
    }
    // Read from tabelas_ at each call, so it follows a replaced tables object; a pointer kept from
    // before the replacement would dangle.
    TClientDataSet* Nomes() const { return tabelas_->P_ParametrosNomes; }
    TClientDataSet* Dados() const { return tabelas_->P_ParametrosDados; }
    QTemporaryDir dir_;
    QString antes_;
    QStringList mensagens_;
    std::function<void(const QString&)> mensagemAnterior_;
    TComponent* dono_ = nullptr;
    TGuardaValores* guarda_ = nullptr;
    std::unique_ptr<TParametrosTabelas> tabelas_;
};

TEST_F(Tabelas, UmaPastaNovaJaDefineOPeriodoDasDuasPrimeirasColunas)
{
    ASSERT_TRUE(QFileInfo::exists("P_ParametrosNomes.cds"));
    ASSERT_EQ(Nomes()->RecordCount(), 2);
    for (const char* nome : {"DataInicial", "DataFinal"}) {
        SCOPED_TRACE(nome);
        ASSERT_TRUE(tabelas_->Localiza(nome));
        EXPECT_EQ(Nomes()->FieldByName("Tipo")->AsString(), "Data");
        // The type text of the definition and the real type of the column must agree: "Data" has
        // to map to ftDate.
        EXPECT_EQ(TipoDaColuna(Nomes()->FieldByName("Tipo")->AsString()), Dados()->FieldByName(nome)->DataType());
    }
    // A folder that has its file keeps it as it is.
    tabelas_->Inclui("Cliente2", "Cliente", "Inteiro", {});
    // The old object is gone before the new one opens the same files. Two initial definitions plus
    // Cliente2 give 3; writing the initial ones again would change that count.
    tabelas_.reset();
    tabelas_ = std::make_unique<TParametrosTabelas>();
    ASSERT_TRUE(tabelas_->Abre());
    EXPECT_EQ(Nomes()->RecordCount(), 3);
}

TEST_F(Tabelas, OHolderDeixaATabelaPadraoNumaPastaNova)
{
    EXPECT_TRUE(QFileInfo::exists("P_ParametrosDados.cds"));
    EXPECT_EQ(Dados()->FieldCount(), 107);
    EXPECT_EQ(Dados()->RecordCount(), 1);
    EXPECT_EQ(Dados()->FieldByName("DataInicial")->DataType(), ftDate);
    EXPECT_EQ(Dados()->FieldByName("Frete")->Size(), 3);
    EXPECT_EQ(Dados()->FieldByName("codigonovo")->DataType(), ftInteger);
    EXPECT_TRUE(Dados()->FieldByName("Ano07")->IsNull());
}

TEST_F(Tabelas, IncluiColunaEDefinicaoGuardandoOsValoresJaDados)
{
    Dados()->Edit();
    Dados()->FieldByName("Ano")->SetAsInteger(2024);
    // No Post is called here, so the edit is still pending when Salva runs; 2024 must survive
    // this, both new columns and the reload.
    tabelas_->Salva();
    tabelas_->Inclui("Vencimento", "Data de vencimento", "Data", {});
    tabelas_->Inclui("Situacao", "Situação", "String", {"Aberto", "Pago"});
    ASSERT_TRUE(mensagens_.isEmpty()) << mensagens_.join("\n").toStdString();
    EXPECT_EQ(Dados()->FieldByName("Vencimento")->DataType(), ftDate);
    EXPECT_EQ(Dados()->FieldByName("Situacao")->DataType(), ftString);
    EXPECT_EQ(Dados()->FieldByName("Ano")->AsInteger(), 2024);
    EXPECT_EQ(Dados()->RecordCount(), 1);
    ASSERT_TRUE(tabelas_->Localiza("Situacao"));
    // Every item ends in a line break, the last one too.
    EXPECT_EQ(Nomes()->FieldByName("Itens")->AsString(), "Aberto\r\nPago\r\n");
    EXPECT_TRUE(Nomes()->FieldByName("Tamanho")->IsNull());

    // Read back from the files, as the next dialog does.
    tabelas_ = std::make_unique<TParametrosTabelas>();
    // The assignment has already destroyed the former object, so what follows comes from the
    // files.
    ASSERT_TRUE(tabelas_->Abre());
    EXPECT_TRUE(tabelas_->Localiza("Vencimento"));
    EXPECT_EQ(Nomes()->FieldByName("Descricao")->AsString(), "Data de vencimento");
    EXPECT_EQ(Dados()->FieldByName("Vencimento")->DataType(), ftDate);
    EXPECT_EQ(Dados()->FieldByName("Ano")->AsInteger(), 2024);
}

// Refusals: a stored name changes nothing and says nothing; a column the
// values table has (any letter case) and an undefined type fail with the
// table's error and store nothing.
TEST_F(Tabelas, Recusas)
{
    tabelas_->Inclui("Cliente2", "Cliente", "Inteiro", {});
    // Counted after Cliente2 got its column, so any later difference comes from a refused call.
    const int colunas = Dados()->FieldCount();
    tabelas_->Inclui("Cliente2", "Outro", "Data", {});
    EXPECT_TRUE(mensagens_.isEmpty());
    EXPECT_EQ(Dados()->FieldCount(), colunas);
    ASSERT_TRUE(tabelas_->Localiza("Cliente2"));
    EXPECT_EQ(Nomes()->FieldByName("Descricao")->AsString(), "Cliente");

    // DataEmissao has a column but no definition, and CLIENTE2 differs from the stored name only
    // in case, so both pass the check for stored names and fail on the column. For the undefined
    // type the error need only contain the name.
    struct Caso { const char* nome; const char* tipo; const char* erro; };
    const Caso casos[] = {
        {"DataEmissao", "Data", "Duplicate field name"},
        {"CLIENTE2", "Inteiro", "Duplicate field name"},
        {"Sem", "(Indefinido)", "Sem"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        try {
            tabelas_->Inclui(c.nome, "x", c.tipo, {});
            ADD_FAILURE() << "accepted";
        } catch (const std::exception& e) {
            EXPECT_TRUE(QString::fromUtf8(e.what()).contains(c.erro)) << e.what();
        }
        EXPECT_EQ(Dados()->FieldCount(), colunas);
        EXPECT_TRUE(Dados()->Active());
        // For CLIENTE2 this also shows that Localiza minds letter case, as Cliente2 is stored.
        EXPECT_FALSE(tabelas_->Localiza(c.nome));
    }
}

TEST_F(Tabelas, NomeLongoCortadoNaDefinicaoEInteiroNaColuna)
{
    const QString nome = "ParametroComUmNomeMuitoMaiorQue30";  // 33
    tabelas_->Inclui(nome, "longo", "Inteiro", {});
    EXPECT_NE(Dados()->FindField(nome), nullptr);
    // The definition is found under "ParametroComUmNomeMuitoMaiorQu", so its name no longer equals
    // that of its column.
    EXPECT_TRUE(tabelas_->Localiza(nome.left(30)));
}

TEST_F(Tabelas, ValorVaiDe0A65535)
{
    tabelas_->Inclui("Quantia", "Quantia", "Valor", {});
    Dados()->Edit();
    TField* f = Dados()->FieldByName("Quantia");
    f->SetAsString("65535");
    EXPECT_EQ(f->AsInteger(), 65535);
    EXPECT_ANY_THROW(f->SetAsString("65536"));
    EXPECT_ANY_THROW(f->SetAsString("-1"));
    // Drops the edit, so no half-made record is pending at TearDown.
    Dados()->Cancel();
}

TEST_F(Tabelas, SalvarComValoresVaziosDeixaUmRegistro)
{
    Dados()->First();
    Dados()->Delete();
    ASSERT_TRUE(Dados()->IsEmpty());
    // The only record was just deleted, so Salva itself has to put one back.
    tabelas_->Salva();
    EXPECT_EQ(Dados()->RecordCount(), 1);
}

// Stands outside the fixture because the holder opened there would create the values file.
TEST(TabelasSemArquivo, AberturaSemValoresDizQualTabela)
{
    QTemporaryDir dir;
    const QString antes = QDir::currentPath();
    QDir::setCurrent(dir.path());
    QStringList mensagens;
    auto anterior = MensagemSimplesRotina;
    MensagemSimplesRotina = [&](const QString& t) { mensagens << t; };
    {
        TParametrosTabelas t;
        EXPECT_FALSE(t.Abre());
    }
    MensagemSimplesRotina = anterior;
    QDir::setCurrent(antes);
    // Comparing the whole list also proves that a single message was given.
    EXPECT_EQ(mensagens, QStringList({"Erro na Abertura da Tabela\n:P_ParametrosDados !"}));
}

} // namespace
