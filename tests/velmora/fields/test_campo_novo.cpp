// The new field dialog driven by keyboard and mouse: its checks and their
// messages (a refused OK keeps the dialog open, the next Cancel closes it,
// nothing changes), the proposed component name, formats and kinds, the
// lookup group, and a lookup field that resolves when the form's queries
// open, on SQLite and on PostgreSQL.
#include "CamposTeste.h"

#include "platform/data/DBClient.h"
#include "platform/rtti/ClassInfo.h"

#include <QRadioButton>

namespace {

// What is typed into the dialog for one attempt.
struct Entrada {
    const char* caso;
    QString nome;
    QString componente;  // empty: the proposed one
    int formato = -1;    // index in the format list; -1 leaves it as it is
    // Kept as text because it is typed into the dialog, which lets a case enter a size that the
    // dialog refuses.
    QString tamanho = QStringLiteral("0");
    // Object name of the radio button to click; Preenche looks it up with findChild, so it must
    // match the dialog's own name exactly.
    const char* tipo = "RDado";
    QString procura, tabela, chaves, resultado;  // the lookup group, when "RAssociado"
};

// Starts each test with Query1 on table T, holding its three persistent fields, and Query2 on
// table C as the lookup source. The fields editor is open on Query1, and NovoCampo works through
// that editor's menu.
class CampoNovo : public CamposTeste {
public:
    void SetUp() override
    {
        CamposTeste::SetUp();
        // A failed ASSERT only leaves the function it is in, so each caller has to check before
        // going on with a half-made fixture.
        if (HasFatalFailure()) return;
        Prepara();
    }

    // Kept apart from SetUp so that a derived fixture can choose the database before any table is
    // made.
    void Prepara()
    {
        CriaTabelaT();
        if (HasFatalFailure()) return;
        Conecta({QStringLiteral("DROP TABLE IF EXISTS C"),
                 QStringLiteral("CREATE TABLE C (\"CODIGO\" INTEGER, \"DESCRICAO\" VARCHAR(20))"),
                 QStringLiteral("INSERT INTO C VALUES (1, 'um'), (2, 'dois')")});
        if (HasFatalFailure()) return;
        // The order of the two drops matters: the tests refer to this query as Query1 and to the
        // next one as Query2. ORDER BY fixes the row order that the lookup test walks through.
        consulta = SoltaConsulta(QStringLiteral("SELECT \"ID\", \"NOME\", \"OBS\" FROM T ORDER BY \"ID\""));
        associada = SoltaConsulta(QStringLiteral("SELECT \"CODIGO\", \"DESCRICAO\" FROM C"), QPoint(80, 8));
        ASSERT_NE(consulta, nullptr);
        ASSERT_NE(associada, nullptr);
        // The lookup source is open in all the tests here, whereas `consulta` stays closed until a
        // test opens it.
        associada->Open();
        AbreEditorCampos(consulta);
        Comando(QStringLiteral("Adicionar Todos os Campos"));
        // Later tests count on exactly ID, NOME and OBS being there, both as names already taken
        // and as the start of the editor's list.
        ASSERT_EQ(NomesCampos().size(), 3);
    }

    TZQuery* consulta = nullptr;
    TZQuery* associada = nullptr;

    // Fills the dialog with `e` and presses OK; then Cancel when it stayed
    // open. Returns whether OK closed it.
    bool Preenche(TBoxCampoNovo* b, const Entrada& e, const std::function<void(TBoxCampoNovo*)>& antesDoOk = {})
    {
        b->show();
        EXPECT_TRUE(realinput::Activate(b));
        Digita(b->ENomeCampo, e.nome);
        // Typed after the field name, so that it replaces the component name proposed from it.
        if (!e.componente.isEmpty()) Digita(b->ENomeComponente, e.componente);
        // A negative index skips the list altogether, which leaves the format of the previous
        // attempt or none.
        if (e.formato >= 0) EscolheNaLista(b->EFomato, e.formato);
        Digita(b->ETamanho, e.tamanho);
        auto* tipo = b->findChild<QRadioButton*>(QString::fromLatin1(e.tipo));
        // Clicks near the left edge, on the button's indicator, at half its height.
        realinput::Click(tipo, QPoint(6, tipo->height() / 2));
        // Asks the dialog which kind is chosen instead of looking at `e.tipo`, so the lookup group
        // is filled only if the click really took effect.
        if (b->RAssociado->isChecked()) {
            if (!e.procura.isEmpty()) Digita(b->ECamposUsadosProcura, e.procura);
            if (!e.tabela.isEmpty()) {
                // findText gives -1 for a missing entry, which the expectation reports by name
                // before the list is driven from the keyboard.
                const int i = b->ETabelaConsulta->findText(e.tabela);
                EXPECT_GE(i, 0) << e.tabela.toStdString();
                EscolheNaLista(b->ETabelaConsulta, i);
                realinput::KeyTo(b, Qt::Key_Tab);  // leaving the list fills the two below
            }
            if (!e.chaves.isEmpty()) Digita(b->ECamposChavesAssociado, e.chaves);
            if (!e.resultado.isEmpty()) {
                // Searched only now, because leaving the table list is what fills this one. With
                // Query2 chosen it holds CODIGO and DESCRICAO, so DESCRICAO is index 1.
                const int i = b->ECampoResultado->findText(e.resultado);
                EXPECT_GE(i, 0) << e.resultado.toStdString();
                EscolheNaLista(b->ECampoResultado, i);
            }
        }
        // Last chance to inspect or change the filled dialog while it is still open.
        if (antesDoOk) antesDoOk(b);
        realinput::Click(b->BOk, b->BOk->rect().center());
        // An accepted OK hides the dialog and a refused one leaves it on screen, so visibility
        // tells the two apart.
        const bool fechou = !b->isVisible();
        if (!fechou) {
            // A refused dialog has to be closed here, or it would still be on screen when the
            // command returns and the next attempt begins.
            realinput::Click(b->BCancela, b->BCancela->rect().center());
            EXPECT_FALSE(b->isVisible()) << e.caso << ": Cancel after a refused OK closes the dialog";
        }
        return fechou;
    }

    // Runs "Novo Campo..." with `e`; true when the dialog closed with the field made.
    bool NovoCampo(const Entrada& e, const std::function<void(TBoxCampoNovo*)>& antesDoOk = {})
    {
        // Stays false if the command never brings up the new field dialog, so that counts as a
        // failure too.
        bool fechou = false;
        // The lambda refers to the locals of this call and is meant for the command below only;
        // set `dialogo` again before opening another dialog. Message boxes do not reach it: the
        // base fixture answers them with OK and keeps their texts in `textos`.
        dialogo = [&](QDialog& d) {
            if (auto* b = dynamic_cast<TBoxCampoNovo*>(&d)) fechou = Preenche(b, e, antesDoOk);
            return d.result();
        };
        Comando(QStringLiteral("Novo Campo..."));
        return fechou;
    }

    // Searches by component name, such as Query1TOTAL, not by field name.
    TField* Campo(const char* nome) const { return As<TField>(FormForma->FindComponent(QString::fromLatin1(nome))); }
};

TEST_F(CampoNovo, EntradaRecusadaDizPorQueEMantemODialogoSemMudarNada)
{
    struct Caso {
        Entrada entrada;
        // Compared in order and in number, but only by prefix, so a case may leave out the
        // variable end of a message.
        QStringList mensagens;  // each message starts with its text
    };
    // Makes a plain data field entry; the kind keeps its default and the lookup group stays empty.
    const auto campo = [](const char* caso, const char* nome, int formato, const char* tamanho = "0",
                          const char* componente = "") {
        Entrada e{caso, QString::fromLatin1(nome), QString::fromLatin1(componente), formato};
        e.tamanho = QString::fromLatin1(tamanho);
        return e;
    };
    // From here each entry copies the one before and supplies the answer it lacked, so it passes
    // that check and stops at the next. Format 3 with size 20 is a valid string, which keeps the
    // earlier checks quiet.
    Entrada semProcura = campo("lookup without key fields", "EXTENSO", 3, "20");
    semProcura.tipo = "RAssociado";
    Entrada semTabela = semProcura;
    semTabela.caso = "lookup without a table";
    semTabela.procura = QStringLiteral("ID");
    Entrada semChaves = semTabela;
    semChaves.caso = "lookup without the table's key fields";
    semChaves.tabela = QStringLiteral("Query2");
    Entrada semResultado = semChaves;
    semResultado.caso = "lookup without a result field";
    semResultado.chaves = QStringLiteral("CODIGO");
    // Two search fields, ID and NOME, against the single key CODIGO: the counts differ.
    Entrada chavesDesiguais = semResultado;
    chavesDesiguais.caso = "lookup whose key fields do not match";
    chavesDesiguais.procura = QStringLiteral("ID;NOME");
    chavesDesiguais.resultado = QStringLiteral("DESCRICAO");
    // Here the counts agree, one and one, but table C has no NUMERO column.
    Entrada chaveInexistente = chavesDesiguais;
    chaveInexistente.caso = "lookup on a key the table lacks";
    chaveInexistente.procura = QStringLiteral("ID");
    chaveInexistente.chaves = QStringLiteral("NUMERO");

    // In this order: a format once chosen cannot be unchosen.
    const std::vector<Caso> casos = {
        {campo("empty field name", "", -1), {"ERRO: Informe o Nome do Campo!"}},
        {campo("no format", "TOTAL", -1), {"ERRO: Informe o Formato!"}},
        {campo("field name not an identifier", "2 x", 0), {"ERRO: O Nome do Campo \"2 x\" não é válido"}},
        {campo("field name taken, other case", "id", 0), {"ERRO: O Campo \"ID\" já existe em Query1!"}},
        {campo("string size zero", "APELIDO", 3, "0"), {"ERRO: O Tamanho de um Campo ftString deve estar entre 1 e 8192!"}},
        {campo("string size too big", "APELIDO", 3, "9000"), {"ERRO: O Tamanho de um Campo ftString"}},
        {campo("size on a fixed-size class", "TOTAL", 0, "4"),
         {"Invalid field size", "ERRO: Na Criação do Campo!", "ERRO: Na Cração do Campo!"}},
        {campo("component name taken", "TOTAL", 0, "0", "Query1ID"),
         {"A component named Query1ID already exists", "ERRO: Na Criação do Campo!", "ERRO: Na Cração do Campo!"}},
        {semProcura, {"ERRO: Informe o(s) Campo(s) Usado(s) para Procura!"}},
        {semTabela, {"ERRO: Informe a Tabela/Consulta Associada!"}},
        {semChaves, {"ERRO: Informe o(s) Campo(s) Chave(s) da Tabela/Consulta Associada!"}},
        {semResultado, {"ERRO: Informe o Campo com Resultado da Tabela/Consulta Associada!"}},
        {chavesDesiguais, {"ERRO: Os Campos Usados para Procura (ID;NOME) não correspondem"}},
        {chaveInexistente, {"ERRO: Os Campos Usados para Procura (ID) não correspondem"}},
    };
    // Opened before the attempts so that the loop can tell whether a refused one leaves the
    // dataset open.
    consulta->Open();
    // State before the first attempt. Since a refusal must change nothing, the same three lists
    // serve for all the cases.
    const QStringList campos = NomesCampos(), lista = Itens(FormCampos->LCampos), inspetor = NomesNaLista();
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.entrada.caso);
        // The base fixture only appends to this list, so without clearing it the messages of
        // earlier cases would be counted again.
        textos.clear();
        EXPECT_FALSE(NovoCampo(c.entrada));
        // Fatal on purpose: the loop below indexes both lists together and would run past the end
        // of the shorter one. A size of 4 on TOTAL, for example, must give three messages.
        ASSERT_EQ(textos.size(), c.mensagens.size()) << textos.join('\n').toStdString();
        for (int i = 0; i < c.mensagens.size(); ++i)
            EXPECT_TRUE(textos[i].startsWith(c.mensagens[i])) << textos[i].toStdString();
        EXPECT_EQ(NomesCampos(), campos);
        EXPECT_EQ(Itens(FormCampos->LCampos), lista);
        EXPECT_EQ(NomesNaLista(), inspetor);
        EXPECT_TRUE(consulta->Active());
    }
}

TEST_F(CampoNovo, NomeDoComponenteFormatosETipos)
{
    // TOTAL proposes Query1TOTAL; "TIBOFloat" makes a float field.
    Entrada total{"TIBOFloat", QStringLiteral("TOTAL"), {}, 5};
    // Choosing RCalculado hides the lookup group, so Preenche leaves that part alone and the field
    // comes out as fkCalculated.
    total.tipo = "RCalculado";
    EXPECT_TRUE(NovoCampo(total, [](TBoxCampoNovo* b) {
        EXPECT_EQ(b->ENomeComponente->text(), "Query1TOTAL");
        EXPECT_FALSE(b->GDefinicoesCampo->isVisible());
    }));
    ASSERT_NE(Campo("Query1TOTAL"), nullptr);
    EXPECT_EQ(Campo("Query1TOTAL")->ClassName(), "TFloatField");
    EXPECT_EQ(Campo("Query1TOTAL")->FieldKind(), fkCalculated);
    EXPECT_TRUE(NomesNaLista().contains("Query1TOTAL"));
    // A new field goes to the end of the editor's list, after ID, NOME and OBS.
    EXPECT_EQ(Itens(FormCampos->LCampos).last(), "TOTAL");

    // "Calculado" ignores what the lookup group holds; the typed component name counts.
    Entrada dobro{"calculated with a lookup group filled", QStringLiteral("DOBRO"), QStringLiteral("CampoDobro"), 1};
    // Starts as a lookup so that Preenche fills the group; the callback then switches to
    // RCalculado just before OK. What was typed stays behind in the hidden group and must not
    // reach the field.
    dobro.tipo = "RAssociado";
    dobro.procura = QStringLiteral("ID");
    dobro.tabela = QStringLiteral("Query2");
    EXPECT_TRUE(NovoCampo(dobro, [](TBoxCampoNovo* b) {
        realinput::Click(b->RCalculado, QPoint(6, b->RCalculado->height() / 2));
        EXPECT_FALSE(b->GDefinicoesCampo->isVisible());
        EXPECT_FALSE(b->GDefinicoesCampo->isEnabled());
    }));
    ASSERT_NE(Campo("CampoDobro"), nullptr);
    EXPECT_EQ(Campo("CampoDobro")->ClassName(), "TSmallintField");
    // The typed component name changes only how the component is found; the field name remains
    // DOBRO.
    EXPECT_EQ(Campo("CampoDobro")->FieldName(), "DOBRO");
    EXPECT_EQ(Campo("CampoDobro")->FieldKind(), fkCalculated);
    EXPECT_EQ(Campo("CampoDobro")->LookupDataSet(), nullptr);
    EXPECT_TRUE(Campo("CampoDobro")->KeyFields().isEmpty());
}

TEST_F(CampoNovo, ListaDeAssociadasSoTemTabelasEConsultasQueNaoSaoOProprioConjunto)
{
    // One component of each of four dataset classes, made directly on the form without the
    // palette. Only the TZTable among them may be offered as a lookup source.
    for (auto [classe, nome] : {std::pair{"TZReadOnlyQuery", "SoLeitura"}, {"TZStoredProc", "Procedimento"},
                                {"TClientDataSet", "Cliente"}, {"TZTable", "Tabela1"}}) {
        TComponent* c = rtti::CreateComponent(QString::fromLatin1(classe), FormForma);
        c->SetName(QString::fromLatin1(nome));
    }
    QStringList tabelas, procura;
    Entrada e{"lists", QStringLiteral("X"), {}, 0};
    e.tipo = "RAssociado";
    // The result is ignored: no search field is given, so OK is refused and Preenche cancels. The
    // callback has copied both lists by then.
    NovoCampo(e, [&](TBoxCampoNovo* b) {
        EXPECT_TRUE(b->GDefinicoesCampo->isVisible());
        for (int i = 0; i < b->ETabelaConsulta->count(); ++i) tabelas << b->ETabelaConsulta->itemText(i);
        for (int i = 0; i < b->ECamposUsadosProcura->count(); ++i) procura << b->ECamposUsadosProcura->itemText(i);
    });
    // Query1 is missing because it is the dataset being edited; its own fields fill the search
    // list instead.
    EXPECT_EQ(tabelas, (QStringList{"Query2", "Tabela1"}));
    EXPECT_EQ(procura, (QStringList{"ID", "NOME", "OBS"}));
}

class CampoAssociado : public CampoNovo, public ::testing::WithParamInterface<const char*> {
public:
    void SetUp() override
    {
        // Set before Prepara, because Conecta reads it to choose the backend. CampoNovo::SetUp is
        // not called; its two steps are repeated here around the same check.
        banco = QString::fromLatin1(GetParam());
        CamposTeste::SetUp();
        if (HasFatalFailure()) return;
        Prepara();
    }
};

TEST_P(CampoAssociado, ResolveQuandoAsConsultasAbrem)
{
    Entrada e{"lookup", QStringLiteral("EXTENSO"), {}, 3, QStringLiteral("20")};
    e.tipo = "RAssociado";
    e.procura = QStringLiteral("ID");
    e.tabela = QStringLiteral("Query2");
    e.chaves = QStringLiteral("CODIGO");
    e.resultado = QStringLiteral("DESCRICAO");
    QStringList chaves, resultados;
    // Fatal, with the collected messages as explanation, because the rest of the test needs the
    // field. The callback reads the result list after the table was chosen and before OK closes
    // the dialog.
    ASSERT_TRUE(NovoCampo(e, [&](TBoxCampoNovo* b) {
        for (int i = 0; i < b->ECampoResultado->count(); ++i) resultados << b->ECampoResultado->itemText(i);
    })) << textos.join('\n').toStdString();
    EXPECT_EQ(resultados, (QStringList{"CODIGO", "DESCRICAO"}));
    // No component name was typed, so the proposed one is used: the query's name followed by the
    // field's.
    TField* extenso = Campo("Query1EXTENSO");
    ASSERT_NE(extenso, nullptr);
    EXPECT_EQ(extenso->FieldKind(), fkLookup);
    // Compares the pointer, so the name picked in the list must have led to the very query dropped
    // on the form.
    EXPECT_EQ(extenso->LookupDataSet(), associada);
    EXPECT_EQ(extenso->KeyFields(), "ID");
    EXPECT_EQ(extenso->LookupKeyFields(), "CODIGO");
    EXPECT_EQ(extenso->LookupResultField(), "DESCRICAO");
    EXPECT_EQ(Itens(FormCampos->LCampos), (QStringList{"ID", "NOME", "OBS", "EXTENSO"}));

    consulta->Open();
    // Traces the lookup: the first row has ID 1, which matches CODIGO 1 and gives "um". The next
    // row has ID 2 and gives "dois", so the value follows the current record.
    EXPECT_EQ(consulta->FieldByName("EXTENSO")->AsString(), "um");
    consulta->Next();
    EXPECT_EQ(consulta->FieldByName("EXTENSO")->AsString(), "dois");
}

// Runs the lookup test once for each name, which GetParam() hands to SetUp.
INSTANTIATE_TEST_SUITE_P(Bancos, CampoAssociado, ::testing::Values("sqlite", "postgresql"));

} // namespace
