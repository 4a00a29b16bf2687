// The property editor's Fields tab on a real SQLite query: one line per
// field, memo fields marked; a click on a marked line, then on the surface,
// makes a data-aware report memo bound to the query's data source and field;
// a query without a data source only says so.
#include "velmora/fields/CamposTeste.h"

#include "platform/rtti/ClassInfo.h"
#include "velmora/properties/AbaCampos.h"
#include "platform/rtti/PropAccess.h"

#include <QTabBar>
#include <QTabWidget>

namespace {

// Drives the Fields tab with real clicks and follows a listed field from its line to the bound
// component on the surface. The helpers open the tab, click a line by its exact text, create
// components by class name and read object properties through RTTI. A click on a line only leaves
// a pending source and field in FormProjeto; the next click on the surface uses them. The order is
// therefore datasets first, then the tab, a line and the surface.
class AbaCampos : public CamposTeste {
public:
    void ClicaAbaCampos()
    {
        if (!FormPropriedades->isVisible()) FormPropriedades->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(FormPropriedades));
        ASSERT_TRUE(realinput::Activate(FormPropriedades));
        QTabBar* abas = FormPropriedades->Tela->tabBar();
        realinput::Click(abas, abas->tabRect(2).center());
        ASSERT_EQ(FormPropriedades->Tela->currentWidget(), FormPropriedades->TabCampos);
    }
    QListWidget* Lista() const { return FormPropriedades->AbaCampos->LCamposDisponiveis; }
    // The text must match in full, so a memo line is asked for with its leading asterisk. Exactly
    // one match is required, which keeps the click off a similar line; the item's rectangle is in
    // viewport coordinates, hence the click on the viewport.
    void ClicaLinha(const QString& texto)
    {
        const auto achados = Lista()->findItems(texto, Qt::MatchExactly);
        ASSERT_EQ(achados.size(), 1) << texto.toStdString();
        realinput::Click(Lista()->viewport(), Lista()->visualItemRect(achados.first()).center());
    }
    TComponent* Cria(const char* classe, const char* nome)
    {
        TComponent* c = rtti::CreateComponent(QString::fromLatin1(classe), FormForma);
        c->SetName(QString::fromLatin1(nome));
        return c;
    }
    static TObject* Ref(TComponent* c, const char* propriedade)
    {
        return rtti::GetObjectProp(c, rtti::GetPropInfo(c, QString::fromLatin1(propriedade)));
    }
};

TEST_F(AbaCampos, LinhaDeMemoPreparaOMemoDoRelatorioLigadoAoCampo)
{
    CriaTabelaT();

    TZQuery* q1 = SoltaConsulta(QStringLiteral("SELECT \"ID\", \"NOME\", \"OBS\" FROM T"));
    TZQuery* q2 = SoltaConsulta(QStringLiteral("SELECT \"ID\" FROM T"), QPoint(80, 8));
    ASSERT_TRUE(q1 && q2);
    auto* fonte = As<TDataSource>(Solta("TelaComponentesDadosAcesso", "BDadosAcessoTDataSource", QPoint(120, 8)));
    ASSERT_NE(fonte, nullptr);
    fonte->SetDataSet(q1);
    // This data source gets no dataset. It is therefore no source for either query, and in
    // comFonte it serves as a value that can be told apart from fonte.
    auto* semConjunto = As<TDataSource>(Cria("TDataSource", "SemConjunto"));
    auto* relatorio = As<TControl>(Cria("TRLReport", "Relatorio1"));
    auto* comFonte = As<TControl>(Cria("TRLReport", "Relatorio2"));
    for (TControl* r : {relatorio, comFonte}) {
        r->SetParent(FormForma);
        r->SetBounds(300, 200, 60, 40);
    }
    rtti::SetObjectProp(comFonte, rtti::GetPropInfo(comFonte, "DataSource"), semConjunto);
    q1->SetName(QStringLiteral("ZQuery1"));
    q2->SetName(QStringLiteral("ZQuery2"));
    FormPropriedades->AtualizaListaComponentes();
    // Only q2 is opened. The checks below then show that listing fields changes neither state: q1
    // stays closed although its three fields are listed, and q2 stays open.
    q2->Open();

    ClicaAbaCampos();
    EXPECT_EQ(Itens(Lista()), (QStringList{"ZQuery1.ID", "ZQuery1.NOME", "*ZQuery1.OBS", "ZQuery2.ID"}));
    EXPECT_EQ(FormPropriedades->ComponenteSelecionado(), q2) << "the last dataset listed is selected";
    EXPECT_FALSE(q1->Active());
    EXPECT_TRUE(q2->Active());

    // A query without a data source: the information box, nothing else.
    TTabSheet* abaAntes = FormProjeto->TelaComponentes->ActivePage();
    ClicaLinha(QStringLiteral("ZQuery2.ID"));
    EXPECT_EQ(informacoes, (QStringList{"!!!|A consulta ou Tabela ZQuery2não tem um DataSource Associado"}));
    EXPECT_EQ(FormProjeto->TelaComponentes->ActivePage(), abaAntes);
    EXPECT_EQ(FormProjeto->FontePendente, nullptr);
    EXPECT_EQ(Ref(relatorio, "DataSource"), nullptr);

    // The memo line: the report memo button pressed, the binding pending.
    ClicaLinha(QStringLiteral("*ZQuery1.OBS"));
    // The count is still one from the previous click, so this line brought up no further message.
    EXPECT_EQ(informacoes.size(), 1);
    EXPECT_EQ(FormProjeto->TelaComponentes->ActivePage(), FormProjeto->Aba("TelaComponentesFortesReport"));
    EXPECT_TRUE(FormProjeto->BotaoPaleta("BFortesReportTRLDBMEMO")->Down());
    EXPECT_EQ(FormProjeto->FontePendente, fonte);
    EXPECT_EQ(FormProjeto->CampoPendente, "OBS");
    EXPECT_EQ(Ref(relatorio, "DataSource"), fonte) << "a report without a data source gets it";
    EXPECT_EQ(Ref(comFonte, "DataSource"), semConjunto) << "a report with one keeps it";

    // The next click on the surface makes the bound memo.
    const int antes = FormForma->ComponentCount();
    ASSERT_TRUE(realinput::Activate(Superficie()));
    realinput::Click(Superficie(), QPoint(40, 120));
    QApplication::processEvents();
    TComponent* memo = nullptr;
    // The scan starts at the old component count, so a memo that was there before the click cannot
    // be mistaken for the new one. If none of the new components is a TRLDBMemo, memo stays null
    // and the assertion stops the test before its properties are read.
    for (int i = antes; i < FormForma->ComponentCount(); ++i)
        if (FormForma->Components(i)->ClassName() == u"TRLDBMemo") memo = FormForma->Components(i);
    ASSERT_NE(memo, nullptr);
    EXPECT_EQ(Ref(memo, "DataSource"), fonte);
    EXPECT_EQ(rtti::GetStrProp(memo, rtti::GetPropInfo(memo, "DataField")), "OBS");
    EXPECT_EQ(FormProjeto->FontePendente, nullptr);

    // A plain line presses the report text button.
    ClicaAbaCampos();
    // The first memo has already used up its pending source, so this click must set a field
    // afresh: CampoPendente goes from OBS to NOME.
    ClicaLinha(QStringLiteral("ZQuery1.NOME"));
    EXPECT_TRUE(FormProjeto->BotaoPaleta("BFortesReportTRLDBText")->Down());
    EXPECT_EQ(FormProjeto->CampoPendente, "NOME");
}

TEST_F(AbaCampos, SuperficieSemConjuntosMostraListaVaziaEMantemASelecao)
{

    TComponent* botao = Solta("TelaComponentesPadrao", "BPadraoTButton", QPoint(40, 8));
    ASSERT_NE(botao, nullptr);
    // This is a precondition: the dropped button must already be selected for the last check to
    // show that opening the tab kept it. With datasets present, opening the tab moves the
    // selection to the last one.
    ASSERT_EQ(FormPropriedades->ComponenteSelecionado(), botao);
    ClicaAbaCampos();
    EXPECT_EQ(Lista()->count(), 0);
    EXPECT_EQ(FormPropriedades->ComponenteSelecionado(), botao);
}

} // namespace
