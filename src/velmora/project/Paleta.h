#pragma once
// The component palette's description: its tabs, their buttons and what each
// button creates.
#include <QString>
#include <vector>

enum class TipoCriacao {
    Visual,        // parent and place from the click
    SoPainel,      // parent from the click, keeps its own place
    Icone,         // non-visual: shown by an icon button on the surface
    IconeLigado,   // as Icone, and linked to the data module's connection
    Parametros     // the surface's one parameter list box
};

struct BotaoPaleta {
    const char* Objeto;   // e.g. "BPadraoTLabel"
    int Left;
    const char* Dica;     // hint shown on the button
    const char* Classe;   // class created
    const char* Base;     // name base given to NomeUnico
    TipoCriacao Tipo;
    int Top = 4;
};

struct AbaPaleta {
    const char* Objeto;   // e.g. "TelaComponentesPadrao"
    const char* Titulo;
    const char* Cursor;   // its cursor button
    std::vector<BotaoPaleta> Botoes;
};

const std::vector<AbaPaleta>& DescricaoPaleta();
const BotaoPaleta* AchaBotaoPaleta(const QString& objeto);

// Glyph pictures. A palette class's is its SVG picture (a generic one for a
// class without its own), 24 x 24 at the given pixel ratio, drawn on first
// use and kept; the strip's come from their SVG pictures too. "Parametros"
// names the parameter list's picture.
class QImage;
class TTabSheet;
QImage GlyphPaleta(const QString& classe, double razao);
// Gives the palette buttons of a sheet their glyphs when the sheet shows.
void GlyphsAoMostrar(TTabSheet* aba);
QImage GlyphCursor();
QImage GlyphFaixa(const QString& nome);  // "nova", "abre", "salva", "propriedades", "executa", "para"
