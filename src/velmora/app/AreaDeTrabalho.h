#pragma once
// The screen area the program's main windows may use. The desktop facts come
// through IAreaTela so that tests can describe any screen and taskbar.
#include <QRect>
#include <optional>

// A window rectangle with exclusive Right and Bottom, as the desktop reports it.
struct RetanguloJanela {
    int Left = 0, Top = 0, Right = 0, Bottom = 0;
    bool operator==(const RetanguloJanela&) const = default;
};

class IAreaTela {
public:
    virtual ~IAreaTela() = default;
    virtual int LarguraTela() const = 0;
    virtual int AlturaTela() const = 0;
    // Client area of a maximised window (without its caption).
    virtual int LarguraTelaCheia() const = 0;
    virtual int AlturaTelaCheia() const = 0;
    virtual int AlturaTitulo() const = 0;
    // The taskbar's window rectangle, when there is a taskbar.
    virtual std::optional<RetanguloJanela> BarraDeTarefas() const = 0;
    // The rectangle of a "TFormBA" bar (another program's bar docked at the
    // top-left corner), when one exists.
    virtual std::optional<RetanguloJanela> BarraFormBA() const = 0;
};

// The desktop as Qt sees the primary screen. The taskbar is what separates
// the screen's geometry from its available geometry; other programs' bars
// cannot be seen, so there is never a "TFormBA" bar.
class AreaTelaQt : public IAreaTela {
public:
    int LarguraTela() const override;
    int AlturaTela() const override;
    int LarguraTelaCheia() const override;
    int AlturaTelaCheia() const override;
    int AlturaTitulo() const override;
    std::optional<RetanguloJanela> BarraDeTarefas() const override;
    std::optional<RetanguloJanela> BarraFormBA() const override { return std::nullopt; }
};

// The taskbar rectangle implied by a screen and its available part, placed as
// the desktop places a docked taskbar (2 pixels beyond the screen's edges on
// the three sides away from the work area). None when both are equal.
std::optional<RetanguloJanela> BarraDaGeometria(const QRect& tela, const QRect& disponivel);

// The desktop used by AreaDeTrabalho; nullptr restores the Qt one.
void DefineAreaTela(const IAreaTela* area);
const IAreaTela& AreaTelaAtual();

// Left, Top, Right, Bottom of the work area; true when a taskbar was found.
bool AreaDeTrabalho(const IAreaTela& area, int& Left, int& Top, int& Right, int& Bottom);
bool AreaDeTrabalho(int& Left, int& Top, int& Right, int& Bottom);

class QWidget;
class QPoint;
// Puts a window's frame, title bar included, with its top-left corner at `p`.
// A window already made but not yet framed by the window manager would
// otherwise have its client there and its title bar above it.
void PoeMolduraEm(QWidget* janela, const QPoint& p);
