// The fields editor on a real query of SQLite and of PostgreSQL, reached from
// the designer's menu and driven through its popup menu: fields made from the
// query's definitions by type, the add dialog that hides what is already
// there ignoring case while "add all" keeps case, removal of several fields
// at once, and the dataset open or closed after each command as before it.
#include "CamposTeste.h"

#include "platform/data/DBClient.h"
#include "platform/dbcontrols/DBNavigator.h"

#include <QToolButton>

namespace {

class Servidores : public ::testing::Environment {
public:
    void TearDown() override { dbtest::StopAll(); }
};
[[maybe_unused]] auto* const servidores = ::testing::AddGlobalTestEnvironment(new Servidores);

class EditorCampos : public CamposTeste, public ::testing::WithParamInterface<const char*> {
public:
    void SetUp() override
    {
        banco = QString::fromLatin1(GetParam());
        CamposTeste::SetUp();
        if (HasFatalFailure()) return;
        CriaTabelaT();
        if (HasFatalFailure()) return;
        consulta = SoltaConsulta(QStringLiteral("SELECT \"ID\", \"NOME\", \"OBS\" FROM T"));
        ASSERT_NE(consulta, nullptr);
        ASSERT_EQ(consulta->Name(), "Query1");
    }
    TZQuery* consulta = nullptr;

    TField* Campo(const char* nome) const { return As<TField>(FormForma->FindComponent(QString::fromLatin1(nome))); }
};

TEST_P(EditorCampos, AdicionarTodosCriaUmCampoPorDefinicaoPelaTabelaDeTipos)
{
    AbreEditorCampos(consulta);
    EXPECT_EQ(FormCampos->windowTitle(), "Query1");
    EXPECT_EQ(FormCampos->ObjetoCampos(), consulta);
    EXPECT_TRUE(Itens(FormCampos->LCampos).isEmpty());
    FormForma->Alterada = false;

    Comando(QStringLiteral("Adicionar Todos os Campos"));
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
    EXPECT_EQ(NomesCampos(), (QStringList{"Query1ID", "Query1NOME", "Query1OBS"}));
    ASSERT_NE(Campo("Query1ID"), nullptr);
    EXPECT_EQ(Campo("Query1ID")->ClassName(), "TIntegerField");
    EXPECT_EQ(Campo("Query1ID")->Size(), 0);
    EXPECT_EQ(Campo("Query1NOME")->ClassName(), "TStringField");
    EXPECT_EQ(Campo("Query1NOME")->Size(), 40);
    EXPECT_EQ(Campo("Query1OBS")->ClassName(), "TMemoField");
    for (const char* n : {"Query1ID", "Query1NOME", "Query1OBS"}) {
        EXPECT_EQ(Campo(n)->DataSet(), consulta) << n;
        EXPECT_EQ(Campo(n)->Owner(), FormForma) << n;
        EXPECT_TRUE(NomesNaLista().contains(QString::fromLatin1(n))) << n;
    }
    EXPECT_EQ(Itens(FormCampos->LCampos), (QStringList{"ID", "NOME", "OBS"}));
    EXPECT_FALSE(consulta->Active());
    EXPECT_TRUE(FormForma->Alterada);

    // The persistent fields are the query's columns when it opens.
    consulta->Open();
    EXPECT_EQ(consulta->FieldCount(), 3);
    EXPECT_EQ(consulta->FieldByName("NOME"), Campo("Query1NOME"));
    EXPECT_EQ(Campo("Query1NOME")->AsString(), "Ana");
    EXPECT_EQ(Campo("Query1OBS")->AsString(), "primeira");

    // A click on a field shows it in the property editor.
    consulta->Close();
    FormCampos->hide();
    AbreEditorCampos(consulta);
    EXPECT_EQ(Itens(FormCampos->LCampos), (QStringList{"ID", "NOME", "OBS"})) << "the list is read from the surface";
    const auto nome = FormCampos->LCampos->findItems("NOME", Qt::MatchExactly);
    ASSERT_EQ(nome.size(), 1);
    realinput::Click(FormCampos->LCampos->viewport(), FormCampos->LCampos->visualItemRect(nome.first()).center());
    EXPECT_EQ(FormPropriedades->ComponenteSelecionado(), Campo("Query1NOME"));

    // The navigator along the top moves the open dataset: first, prior, next, last only.
    consulta->Open();
    for (TNavigateBtn b : {nbFirst, nbPrior, nbNext, nbLast, nbInsert, nbDelete, nbEdit, nbPost, nbCancel, nbRefresh})
        EXPECT_EQ(FormCampos->NTabela->Button(b)->isVisible(), b == nbFirst || b == nbPrior || b == nbNext || b == nbLast);
    QToolButton* proximo = FormCampos->NTabela->Button(nbNext);
    realinput::Click(proximo, proximo->rect().center());
    EXPECT_EQ(consulta->RecNo(), 2);
    EXPECT_EQ(Campo("Query1NOME")->AsString(), "Bia");
}

TEST_P(EditorCampos, CampoNovoEmMinusculasEscondeADefinicaoSoNoAdicionarCampos)
{
    consulta->Open();
    AbreEditorCampos(consulta);

    // "nome", a string of 40, made in the new field dialog.
    dialogo = [this](QDialog& d) {
        auto* b = dynamic_cast<TBoxCampoNovo*>(&d);
        if (!b) return int(QDialog::Rejected);
        d.show();
        EXPECT_TRUE(realinput::Activate(&d));
        Digita(b->ENomeCampo, QStringLiteral("nome"));
        EXPECT_EQ(b->ENomeComponente->text(), "Query1nome");
        EscolheNaLista(b->EFomato, 3);
        Digita(b->ETamanho, QStringLiteral("40"));
        realinput::Click(b->BOk, b->BOk->rect().center());
        return d.result();
    };
    Comando(QStringLiteral("Novo Campo..."));
    EXPECT_TRUE(textos.isEmpty()) << textos.join('\n').toStdString();
    ASSERT_NE(Campo("Query1nome"), nullptr);
    EXPECT_EQ(Campo("Query1nome")->FieldKind(), fkData);
    EXPECT_EQ(Campo("Query1nome")->Size(), 40);
    EXPECT_TRUE(consulta->Active()) << "open before, open after";
    EXPECT_EQ(Itens(FormCampos->LCampos), (QStringList{"nome"}));
    EXPECT_FALSE(BoxCampoNovo->isVisible());

    // "Adicionar Campos..." ignores case: NOME is not offered; ID is chosen.
    QStringList oferecidos;
    dialogo = [&](QDialog& d) {
        auto* b = dynamic_cast<TBoxCamposAdiciona*>(&d);
        if (!b) return int(QDialog::Rejected);
        d.show();
        EXPECT_TRUE(realinput::Activate(&d));
        EXPECT_EQ(QApplication::focusWidget(), b->LCamposDisponiveis);
        EXPECT_TRUE(b->LCamposDisponiveis->selectedItems().isEmpty());
        oferecidos = Itens(b->LCamposDisponiveis);
        Escolhe(b->LCamposDisponiveis, {"ID"});
        realinput::Click(b->BOk, b->BOk->rect().center());
        return d.result();
    };
    Comando(QStringLiteral("Adicionar Campos..."));
    EXPECT_EQ(oferecidos, (QStringList{"ID", "OBS"}));
    EXPECT_EQ(NomesCampos(), (QStringList{"Query1nome", "Query1ID"}));
    EXPECT_TRUE(consulta->Active());
    EXPECT_EQ(consulta->FieldByName("ID")->AsInteger(), 1);

    // "Adicionar Todos os Campos" keeps case and tries NOME again: refused,
    // said, and nothing of the command stays (OBS neither).
    Comando(QStringLiteral("Adicionar Todos os Campos"));
    ASSERT_EQ(erros.size(), 1);
    EXPECT_TRUE(erros[0].contains("Query1NOME") || erros[0].contains("NOME")) << erros[0].toStdString();
    EXPECT_EQ(NomesCampos(), (QStringList{"Query1nome", "Query1ID"}));
    EXPECT_EQ(Itens(FormCampos->LCampos), (QStringList{"nome", "ID"}));
    EXPECT_FALSE(NomesNaLista().contains("Query1OBS"));
    EXPECT_TRUE(consulta->Active());

    // Closing with OK and nothing chosen adds nothing.
    dialogo = [](QDialog& d) {
        auto* b = dynamic_cast<TBoxCamposAdiciona*>(&d);
        if (!b) return int(QDialog::Rejected);
        d.show();
        realinput::Click(b->BOk, b->BOk->rect().center());
        return d.result();
    };
    Comando(QStringLiteral("Adicionar Campos..."));
    EXPECT_EQ(NomesCampos(), (QStringList{"Query1nome", "Query1ID"}));
}

TEST_P(EditorCampos, RemoverTiraOsCamposEscolhidosEmUmSoComando)
{
    // IDADE's component name begins with ID's.
    consulta->SQL()->SetText(QStringLiteral("SELECT \"ID\", \"ID\" AS \"IDADE\", \"OBS\" FROM T"));
    AbreEditorCampos(consulta);
    Comando(QStringLiteral("Adicionar Todos os Campos"));
    ASSERT_EQ(NomesCampos(), (QStringList{"Query1ID", "Query1IDADE", "Query1OBS"}));
    consulta->Open();

    // OBS then ID: the order of choosing does not matter.
    ASSERT_TRUE(realinput::Activate(FormCampos));
    Escolhe(FormCampos->LCampos, {"OBS", "ID"});
    Comando(QStringLiteral("Remover"));
    EXPECT_EQ(NomesCampos(), (QStringList{"Query1IDADE"}));
    EXPECT_EQ(Itens(FormCampos->LCampos), (QStringList{"IDADE"}));
    EXPECT_FALSE(NomesNaLista().contains("Query1ID"));
    EXPECT_FALSE(NomesNaLista().contains("Query1OBS"));
    EXPECT_TRUE(NomesNaLista().contains("Query1IDADE")) << "only the removed field's own entry goes";
    EXPECT_TRUE(consulta->Active());
    EXPECT_EQ(consulta->FieldCount(), 1);
    EXPECT_EQ(consulta->FieldByName("IDADE")->AsInteger(), 1);

    // Nothing chosen: nothing removed.
    FormCampos->LCampos->clearSelection();
    Comando(QStringLiteral("Remover"));
    EXPECT_EQ(NomesCampos(), (QStringList{"Query1IDADE"}));
}

TEST_P(EditorCampos, ConsultaQueNaoAbreOfereceUmaListaVaziaSemMensagem)
{
    consulta->SQL()->SetText(QStringLiteral("SELECT * FROM tabela_que_nao_existe"));
    AbreEditorCampos(consulta);
    QStringList oferecidos = {"?"};
    dialogo = [&](QDialog& d) {
        auto* b = dynamic_cast<TBoxCamposAdiciona*>(&d);
        if (!b) return int(QDialog::Rejected);
        oferecidos = Itens(b->LCamposDisponiveis);
        return int(QDialog::Rejected);
    };
    Comando(QStringLiteral("Adicionar Campos..."));
    EXPECT_TRUE(oferecidos.isEmpty());
    EXPECT_TRUE(erros.isEmpty());
    EXPECT_TRUE(textos.isEmpty());
    EXPECT_TRUE(NomesCampos().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Bancos, EditorCampos, ::testing::Values("sqlite", "postgresql"));

// Definitions whose types have no field class (a formatted BCD, a time stamp)
// are offered but make nothing; the others are made beside them.
TEST_F(CamposTeste, DefinicoesSemClasseDeCampoSaoOferecidasMasNadaCriam)
{
    auto* cds = new TClientDataSet(FormForma);
    cds->SetName(QStringLiteral("Valores"));
    cds->FieldDefs()->Add(QStringLiteral("VALOR"), ftFMTBcd, 4);
    cds->FieldDefs()->Add(QStringLiteral("QUANDO"), ftTimeStamp);
    cds->FieldDefs()->Add(QStringLiteral("CODIGO"), ftInteger);
    cds->FieldDefs()->Add(QStringLiteral("NOTAS"), ftFmtMemo);
    cds->CreateDataSet();
    ASSERT_TRUE(cds->Active());
    FormPropriedades->AdicionaComponente(cds->Name(), cds->ClassName());
    FormPropriedades->SelecionaComponente(cds->Name(), true);
    FormProjeto->MEditarCamposClick();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(FormCampos));
    EXPECT_EQ(FormCampos->ObjetoCampos(), cds);

    QStringList oferecidos;
    dialogo = [&](QDialog& d) {
        auto* b = dynamic_cast<TBoxCamposAdiciona*>(&d);
        if (!b) return int(QDialog::Rejected);
        d.show();
        EXPECT_TRUE(realinput::Activate(&d));
        oferecidos = Itens(b->LCamposDisponiveis);
        Escolhe(b->LCamposDisponiveis, {"VALOR", "QUANDO", "CODIGO", "NOTAS"});
        realinput::Click(b->BOk, b->BOk->rect().center());
        return d.result();
    };
    Comando(QStringLiteral("Adicionar Campos..."));
    EXPECT_EQ(oferecidos, (QStringList{"VALOR", "QUANDO", "CODIGO", "NOTAS"}));
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
    EXPECT_EQ(NomesCampos(), (QStringList{"ValoresCODIGO", "ValoresNOTAS"}));
    auto* notas = As<TBlobField>(FormForma->FindComponent("ValoresNOTAS"));
    ASSERT_NE(notas, nullptr);
    EXPECT_EQ(notas->ClassName(), "TBlobField");
    EXPECT_EQ(notas->BlobType(), ftFmtMemo);
    EXPECT_EQ(Itens(FormCampos->LCampos), (QStringList{"CODIGO", "NOTAS"}));
    EXPECT_TRUE(cds->Active());
}

// A definition whose name makes no component name is refused with the
// library's message, and the fields made before it in the command go too.
TEST_F(CamposTeste, DefinicaoSemNomeDeComponenteValidoNaoDeixaNadaDoComando)
{
    auto* cds = new TClientDataSet(FormForma);
    cds->SetName(QStringLiteral("Valores"));
    cds->FieldDefs()->Add(QStringLiteral("CODIGO"), ftInteger);
    cds->FieldDefs()->Add(QStringLiteral("DATA DE"), ftDate);
    cds->CreateDataSet();
    FormPropriedades->AdicionaComponente(cds->Name(), cds->ClassName());
    FormPropriedades->SelecionaComponente(cds->Name(), true);
    FormProjeto->MEditarCamposClick();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(FormCampos));
    const QStringList inspetor = NomesNaLista();
    Comando(QStringLiteral("Adicionar Todos os Campos"));
    ASSERT_EQ(erros.size(), 1);
    EXPECT_TRUE(erros[0].contains("ValoresDATA DE")) << erros[0].toStdString();
    EXPECT_TRUE(NomesCampos().isEmpty());
    EXPECT_TRUE(Itens(FormCampos->LCampos).isEmpty());
    EXPECT_EQ(NomesNaLista(), inspetor);
    EXPECT_TRUE(cds->Active());
    EXPECT_EQ(cds->FieldCount(), 2) << "open again with its own fields";
}

// A dataset freed while its editor is open (the form closed) leaves the
// editor with nothing to act on rather than a dangling dataset.
TEST_F(CamposTeste, FecharAFormaDeixaOEditorSemConjunto)
{
    CriaTabelaT();
    TZQuery* q = SoltaConsulta(QStringLiteral("SELECT \"ID\" FROM T"));
    ASSERT_NE(q, nullptr);
    AbreEditorCampos(q);
    q->Free();
    EXPECT_EQ(FormCampos->ObjetoCampos(), nullptr);
    EXPECT_FALSE(FormCampos->isVisible());
    FormCampos->MAdicionarTodososCamposClick();
    FormCampos->MRemoverClick();
    EXPECT_TRUE(NomesCampos().isEmpty());
}

} // namespace
