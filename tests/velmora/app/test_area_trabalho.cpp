// The work area over a described desktop, and the taskbar read from Qt's screen geometry.
#include "velmora/app/AreaDeTrabalho.h"
#include "velmora/app/Configuracao.h"

#include <QGuiApplication>
#include <QScreen>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
struct AreaFicticia : IAreaTela {
    int largura = 1024, altura = 768, cheiaL = 0, cheiaA = 0, titulo = 18;
    std::optional<RetanguloJanela> barra, ba;
    int LarguraTela() const override { return largura; }
    int AlturaTela() const override { return altura; }
    int LarguraTelaCheia() const override { return cheiaL; }
    int AlturaTelaCheia() const override { return cheiaA; }
    int AlturaTitulo() const override { return titulo; }
    std::optional<RetanguloJanela> BarraDeTarefas() const override { return barra; }
    std::optional<RetanguloJanela> BarraFormBA() const override { return ba; }
};

// An empty barra means no taskbar, and then ba is ignored and the result is false. Otherwise a bar
// at the top or left sets that edge, as does a ba that starts at 0,0: 40 high gives Top 40, 50
// wide gives Left 50. One starting at 10,0 changes nothing. Right is cheiaL + 1 and Bottom is
// cheiaA + caption + 1, so 1024 x 720 gives 1025 and 739.
struct Caso {
    const char* nome;
    std::optional<RetanguloJanela> barra, ba;
    int cheiaL, cheiaA;
    RetanguloJanela esperado;
    bool achou;
};

// 1024 x 768 screen, caption 18; the full-screen client leaves out the bar and the caption.
const Caso casos[] = {
    {"barra no alto", RetanguloJanela{-2, -2, 1026, 30}, {}, 1024, 720, {0, 30, 1025, 739}, true},
    {"barra a esquerda", RetanguloJanela{-2, -2, 62, 770}, {}, 962, 750, {62, 0, 963, 769}, true},
    {"barra embaixo", RetanguloJanela{-2, 738, 1026, 770}, {}, 1024, 720, {0, 0, 1025, 739}, true},
    {"barra a direita", RetanguloJanela{962, -2, 1026, 770}, {}, 962, 750, {0, 0, 963, 769}, true},
    {"sem barra", std::nullopt, {}, 1024, 750, {0, 0, 1024, 768}, false},
    {"FormBA horizontal", RetanguloJanela{-2, 738, 1026, 770}, RetanguloJanela{0, 0, 1024, 40}, 1024, 720,
     {0, 40, 1025, 739}, true},
    {"FormBA vertical", RetanguloJanela{-2, 738, 1026, 770}, RetanguloJanela{0, 0, 50, 738}, 1024, 720,
     {50, 0, 1025, 739}, true},
    {"FormBA fora do canto", RetanguloJanela{-2, 738, 1026, 770}, RetanguloJanela{10, 0, 1024, 40}, 1024, 720,
     {0, 0, 1025, 739}, true},
    {"FormBA sem barra de tarefas", std::nullopt, RetanguloJanela{0, 0, 1024, 40}, 1024, 750, {0, 0, 1024, 768},
     false},
};
} // namespace

TEST(AreaDeTrabalho, CadaPosicaoDaBarra)
{
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        AreaFicticia area;
        area.barra = c.barra;
        area.ba = c.ba;
        area.cheiaL = c.cheiaL;
        area.cheiaA = c.cheiaA;
        DefineAreaTela(&area);
        // No expected edge is negative, so an output left unwritten shows up as a mismatch.
        RetanguloJanela r{-9, -9, -9, -9};
        const bool achou = AreaDeTrabalho(r.Left, r.Top, r.Right, r.Bottom);
        DefineAreaTela(nullptr);
        EXPECT_EQ(achou, c.achou);
        EXPECT_EQ(r, c.esperado) << r.Left << "," << r.Top << "," << r.Right << "," << r.Bottom;
    }
}

TEST(AreaDeTrabalho, BarraDeduzidaDaGeometriaDaTela)
{
    const QRect tela(0, 0, 1280, 800);
    // The bar fills the side missing from the available area and reaches 2 pixels past the
    // screen's outer edges: with 32 rows gone at the top of 1280 x 800, it runs from -2,-2 to
    // 1282,32.
    struct {
        QRect disponivel;
        std::optional<RetanguloJanela> barra;
    } casosQt[] = {
        {QRect(0, 32, 1280, 768), RetanguloJanela{-2, -2, 1282, 32}},
        {QRect(48, 0, 1232, 800), RetanguloJanela{-2, -2, 48, 802}},
        {QRect(0, 0, 1280, 760), RetanguloJanela{-2, 760, 1282, 802}},
        {QRect(0, 0, 1230, 800), RetanguloJanela{1230, -2, 1282, 802}},
        {tela, std::nullopt},
    };
    for (const auto& c : casosQt) {
        SCOPED_TRACE(c.disponivel.y());
        EXPECT_EQ(BarraDaGeometria(tela, c.disponivel), c.barra);
    }
    // A second screen to the right keeps its own corner as the origin.
    EXPECT_EQ(BarraDaGeometria(QRect(1280, 0, 1024, 768), QRect(1280, 40, 1024, 728)),
              (RetanguloJanela{-2, -2, 1026, 40}));
}

TEST(AreaDeTrabalho, TelaSemBarraEhATelaInteira)
{
    // The offscreen screen has no taskbar: the whole screen, and false.
    int l = -1, t = -1, r = -1, b = -1;
    EXPECT_FALSE(AreaDeTrabalho(l, t, r, b));
    const QRect g = QGuiApplication::primaryScreen()->geometry();
    // QRect built from two points includes its bottom right point, while r and b lie one past the
    // end, hence the - 1.
    EXPECT_EQ(QRect(QPoint(l, t), QPoint(r - 1, b - 1)), QRect(QPoint(0, 0), g.size()));
}

TEST(Configuracao, IniAoLadoDoProgramaSoQuandoAPastaAceitaEscrita)
{
    QTemporaryDir pasta;
    ASSERT_TRUE(pasta.isValid());
    EXPECT_EQ(CaminhoIni(pasta.path()), pasta.filePath("velmora.ini"));
    const QString doUsuario = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    // The subfolder is never created, so the path falls back to the user's configuration folder.
    EXPECT_EQ(CaminhoIni(pasta.filePath("nao-existe")), doUsuario + "/velmora/velmora.ini");
}
