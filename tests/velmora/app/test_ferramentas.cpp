// The tool hub on its own: stand-ins while a tool is absent, a tool going
// away leaves another installed since in place, and the icon test.
#include "velmora/app/Ferramentas.h"

#include "platform/controls/Buttons.h"
#include "platform/controls/ExtCtrls.h"
#include "platform/controls/Forms.h"
#include "platform/controls/StdCtrls.h"
#include "platform/data/DB.h"

#include <gtest/gtest.h>
#include <memory>

namespace {

struct SuperficieDe : ProjetoMinimo {
    TComponent* superficie = nullptr;
    TComponent* Superficie() const override { return superficie; }
};

struct MensagensAnotadas : IMensagens {
    QStringList textos;
    void AdicionaMensagem(const QString& texto) override { textos << texto; }
};

struct CamposAnotados : ICampos {
    std::vector<TComponent*> editados;
    void Edita(TComponent* conjunto) override { editados.push_back(conjunto); }
};

// Application is set up before a test creates forms. Emptying the hub afterwards keeps one test's
// tools from being seen by the next.
struct FerramentasTeste : ::testing::Test {
    void SetUp() override { InitApplication(); }
    void TearDown() override { Ferramentas().RetiraTodas(); }
};

} // namespace

TEST_F(FerramentasTeste, SemFerramentasOsSubstitutosNaoFazemNada)
{
    TFerramentas& f = Ferramentas();
    EXPECT_EQ(f.Projeto().Superficie(), nullptr);
    EXPECT_FALSE(f.Projeto().AlturaProjeto());
    EXPECT_FALSE(f.Projeto().LarguraSuporte());
    EXPECT_EQ(f.Projeto().Idioma(), 1046);
    EXPECT_TRUE(f.Projeto().NomesCampos(nullptr).isEmpty());
    EXPECT_TRUE(f.Projeto().NomesTabelas().isEmpty());
    // These calls have no result to compare. The point is that they return normally, even with a
    // null component.
    f.Projeto().Alterou();
    f.Projeto().RenomeiaIcone("a", "b");
    f.Projeto().RepositionGrabHandles();
    f.Projeto().PreparaCampoPendente(nullptr, "campo", false);
    f.Propriedades().AtualizaListaComponentes();
    f.Propriedades().AdicionaComponente("Button1", "TButton");
    f.Propriedades().RemoveComponente("Button1", true);
    f.Propriedades().EditaItens();
    f.Propriedades().Mostra();
    f.Propriedades().Fecha();
    f.Campos().Edita(nullptr);
    f.Mensagens().AdicionaMensagem("sem janela de mensagens");
    // Without a surface there is nothing to be current.
    f.Propriedades().SelecionaComponente("Button1", true);
    // The name selected above cannot be resolved without a surface, so the result is null rather
    // than a stale component.
    EXPECT_EQ(f.Propriedades().ComponenteSelecionado(), nullptr);
}

// Without a property editor the current component is still known, looked up
// on the surface the project window offers: the commands that act on it work.
TEST_F(FerramentasTeste, SemEditorOComponenteAtualEDaSuperficieDoProjeto)
{
    TForm forma(nullptr);
    forma.SetName("FormForma");
    auto* botao = new TButton(&forma);
    botao->SetName("Button1");
    SuperficieDe projeto;
    projeto.superficie = &forma;
    Ferramentas().Instala(&projeto);
    IPropriedades& editor = Ferramentas().Propriedades();
    struct Caso { const char* nome; TComponent* esperado; };
    // Names are matched without regard to case and may be the surface's own as well as a child's:
    // formforma finds the form. Button2 exists nowhere and gives null, not the component selected
    // before it.
    for (const Caso& c : {Caso{"Button1", botao}, Caso{"formforma", &forma}, Caso{"FORMFORMA", &forma},
                          Caso{"Button2", nullptr}, Caso{"", nullptr}}) {
        editor.SelecionaComponente(c.nome, false);
        EXPECT_EQ(editor.ComponenteSelecionado(), c.esperado) << c.nome;
    }
    // The surface gone, nothing is current any more.
    editor.SelecionaComponente("Button1", false);
    Ferramentas().Retira(&projeto);
    EXPECT_EQ(editor.ComponenteSelecionado(), nullptr);
}

TEST_F(FerramentasTeste, QuemSaiSoTiraASiMesmo)
{
    MensagensAnotadas primeira, segunda;
    Ferramentas().Instala(&primeira);
    Ferramentas().Instala(&segunda);
    Ferramentas().Retira(&primeira);  // not the one installed: nothing changes
    Ferramentas().Mensagens().AdicionaMensagem("um");
    Ferramentas().Retira(&segunda);
    Ferramentas().Mensagens().AdicionaMensagem("dois");  // the stand-in
    EXPECT_TRUE(primeira.textos.isEmpty());
    EXPECT_EQ(segunda.textos, QStringList{"um"});

    CamposAnotados campos;
    Ferramentas().Instala(&campos);
    Ferramentas().Campos().Edita(nullptr);
    // A null pointer takes the installed tool out, as Retira would. The cast picks the ICampos
    // overload, since a bare nullptr would fit several. The second Edita is therefore not recorded
    // and the count stays at 1.
    Ferramentas().Instala(static_cast<ICampos*>(nullptr));
    Ferramentas().Campos().Edita(nullptr);
    EXPECT_EQ(campos.editados.size(), 1u);
}

TEST_F(FerramentasTeste, RetiraTodasDevolveCadaSubstituto)
{
    MensagensAnotadas mensagens;
    CamposAnotados campos;
    SuperficieDe projeto;
    TForm forma(nullptr);
    projeto.superficie = &forma;
    PropriedadesMinimo editor;
    Ferramentas().Instala(&mensagens);
    Ferramentas().Instala(&campos);
    Ferramentas().Instala(&projeto);
    Ferramentas().Instala(&editor);
    Ferramentas().RetiraTodas();
    EXPECT_NE(&Ferramentas().Mensagens(), &mensagens);
    EXPECT_NE(&Ferramentas().Campos(), &campos);
    EXPECT_NE(&Ferramentas().Propriedades(), &editor);
    EXPECT_EQ(Ferramentas().Projeto().Superficie(), nullptr);
    Ferramentas().Mensagens().AdicionaMensagem("depois");
    Ferramentas().Campos().Edita(&forma);
    EXPECT_TRUE(mensagens.textos.isEmpty());
    EXPECT_TRUE(campos.editados.empty());
}

TEST_F(FerramentasTeste, IconeEControleComATagDosIcones)
{
    TForm forma(nullptr);
    // Sets the tag and widens to TComponent, so that visual and non-visual objects fit in one
    // table.
    const auto controle = [&](TControl* c, int tag) {
        c->SetTag(tag);
        return static_cast<TComponent*>(c);
    };
    const auto componente = [&](TComponent* c, int tag) {
        c->SetTag(tag);
        return c;
    };
    struct Caso { const char* oque; TComponent* c; bool icone; };
    // An icon needs both conditions: it must be a control and its tag must equal TagIcone. The
    // speed button one below the tag fails the second, the tagged data source fails the first, and
    // null is answered with false. The form owns the objects made here and frees them.
    const Caso casos[] = {
        {"speed button with the tag", controle(new TSpeedButton(&forma), TagIcone), true},
        {"any control with the tag", controle(new TPanel(&forma), TagIcone), true},
        {"speed button with another tag", controle(new TSpeedButton(&forma), TagIcone - 1), false},
        {"control without a tag", controle(new TButton(&forma), 0), false},
        {"non-visual component with the tag", componente(new TDataSource(&forma), TagIcone), false},
        {"nothing", nullptr, false},
    };
    for (const Caso& c : casos) EXPECT_EQ(EhIcone(c.c), c.icone) << c.oque;
}
