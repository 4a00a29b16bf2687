/*
 * Works out which part of the screen the main windows may cover. AreaTelaQt derives a taskbar
 * rectangle from the difference between the screen's full and available geometry, and
 * AreaDeTrabalho reads that rectangle back, telling the docked side from its corner and
 * proportions. Both must agree on the -2 offsets. The desktop description is reached through
 * areaDefinida, which replaces the Qt one while it is set.
 */
#include "AreaDeTrabalho.h"

#include <QApplication>
#include <QScreen>
#include <QStyle>
#include <QWidget>

namespace {
// Not owned: the object passed to DefineAreaTela must outlive its use here.
const IAreaTela* areaDefinida = nullptr;

QRect GeometriaTela()
{
    const QScreen* tela = QGuiApplication::primaryScreen();
    return tela ? tela->geometry() : QRect();
}

QRect GeometriaDisponivel()
{
    const QScreen* tela = QGuiApplication::primaryScreen();
    return tela ? tela->availableGeometry() : QRect();
}
} // namespace

int AreaTelaQt::LarguraTela() const { return GeometriaTela().width(); }
int AreaTelaQt::AlturaTela() const { return GeometriaTela().height(); }
int AreaTelaQt::LarguraTelaCheia() const { return GeometriaDisponivel().width(); }
// The title bar is taken off here and added again by AreaDeTrabalho.
int AreaTelaQt::AlturaTelaCheia() const { return GeometriaDisponivel().height() - AlturaTitulo(); }

int AreaTelaQt::AlturaTitulo() const
{
    return QApplication::style() ? QApplication::style()->pixelMetric(QStyle::PM_TitleBarHeight) : 0;
}

std::optional<RetanguloJanela> AreaTelaQt::BarraDeTarefas() const
{
    return BarraDaGeometria(GeometriaTela(), GeometriaDisponivel());
}

std::optional<RetanguloJanela> BarraDaGeometria(const QRect& tela, const QRect& disponivel)
{
    if (tela == disponivel || !disponivel.isValid()) return std::nullopt;
    // Relative to the screen's own corner, exclusive right and bottom.
    const int w = tela.width(), h = tela.height();
    const int l = disponivel.left() - tela.left(), t = disponivel.top() - tela.top();
    // Left plus width gives the exclusive edge; QRect::right() would be one less.
    const int r = l + disponivel.width(), b = t + disponivel.height();
    // The first edge with a gap wins, in the order top, left, bottom, right. A 1920x1080 screen
    // whose available part starts at y = 40 gives {-2, -2, 1922, 40}.
    if (t > 0) return RetanguloJanela{-2, -2, w + 2, t};
    if (l > 0) return RetanguloJanela{-2, -2, l, h + 2};
    if (b < h) return RetanguloJanela{-2, b, w + 2, h + 2};
    return RetanguloJanela{r, -2, w + 2, h + 2};
}

void DefineAreaTela(const IAreaTela* area) { areaDefinida = area; }

const IAreaTela& AreaTelaAtual()
{
    static const AreaTelaQt qt;
    return areaDefinida ? *areaDefinida : qt;
}

bool AreaDeTrabalho(const IAreaTela& area, int& Left, int& Top, int& Right, int& Bottom)
{
    const auto barra = area.BarraDeTarefas();
    if (!barra) {
        // Without a taskbar the whole screen is filled in, so the edges are usable even when the
        // result is false.
        Left = 0;
        Top = 0;
        Right = area.LarguraTela();
        Bottom = area.AlturaTela();
        return false;
    }
    Right = area.LarguraTelaCheia() + 1;
    Bottom = area.AlturaTelaCheia() + area.AlturaTitulo() + 1;
    Left = 0;
    Top = 0;
    // Only top and left bars start at (-2, -2). A bottom bar has a larger Top and a right one a
    // larger Left, so both leave the origin at 0.
    if (barra->Top == -2 && barra->Left == -2) {
        if (barra->Bottom < barra->Right)
            Top = barra->Bottom;  // across the top
        else
            Left = barra->Right;  // down the left side
    }
    // Comes after the taskbar and overwrites the same edge if both lie on one side. This bar is
    // expected at exactly (0, 0), without the offset.
    if (const auto ba = area.BarraFormBA(); ba && ba->Top == 0 && ba->Left == 0) {
        if (ba->Bottom < ba->Right)
            Top = ba->Bottom;
        else
            Left = ba->Right;
    }
    return true;
}

bool AreaDeTrabalho(int& Left, int& Top, int& Right, int& Bottom)
{
    return AreaDeTrabalho(AreaTelaAtual(), Left, Top, Right, Bottom);
}

void PoeMolduraEm(QWidget* janela, const QPoint& p)
{
    // Qt places a window not made yet by its frame, and a framed one by its
    // frame too; one made but not framed yet only by its client area, which
    // then goes one title bar lower.
    const bool semMolduraAinda = janela->testAttribute(Qt::WA_WState_Created) && janela->isWindow() &&
                                 janela->frameGeometry() == janela->geometry();
    janela->move(semMolduraAinda ? p + QPoint(0, AreaTelaAtual().AlturaTitulo()) : p);
}
