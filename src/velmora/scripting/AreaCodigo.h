#pragma once
// The script editor's text area: the Pascal colouring, the words offered
// while typing, the addresses shown as links, the error marks, printing and
// the export to HTML. It is built on QScintilla and kept in the module
// velmora_codigo, loaded when the first script editor opens, so that
// QScintilla is not loaded when the program starts. Only what this header
// declares crosses between the program and the module.
#include <QString>

#include <functional>

class QPrinter;
class QWidget;

class TAreaCodigo {
public:
    virtual ~TAreaCodigo() = default;

    // The editor widget itself (a QsciScintilla): it goes with its parent,
    // and this object with it.
    virtual QWidget* Widget() = 0;

    virtual QString Texto() const = 0;
    virtual void DefineTexto(const QString& texto) = 0;
    virtual void Limpa() = 0;
    virtual int Linhas() const = 0;
    // Called on every change of the text.
    virtual void AoMudarTexto(std::function<void()> rotina) = 0;

    virtual void PosicaoCursor(int* linha, int* coluna) const = 0;
    virtual void DefinePosicaoCursor(int linha, int coluna) = 0;
    virtual bool TemSelecao() const = 0;
    virtual QString TextoSelecionado() const = 0;
    virtual void Selecao(int* linhaDe, int* colunaDe, int* linhaAte, int* colunaAte) const = 0;
    virtual void SubstituiSelecao(const QString& texto) = 0;
    virtual void MostraLinhaDoCursor(bool mostra) = 0;

    // QScintilla's findFirst, findNext and replace.
    virtual bool ProcuraPrimeiro(const QString& texto, bool maiusculas, bool palavraInteira, bool volta,
                                 bool paraBaixo, int linha, int coluna, bool mostra) = 0;
    virtual bool ProcuraProximo() = 0;
    virtual void Substitui(const QString& texto) = 0;
    virtual void IniciaAcaoDesfazer() = 0;
    virtual void TerminaAcaoDesfazer() = 0;

    virtual void Recorta() = 0;
    virtual void Copia() = 0;
    virtual void Cola() = 0;
    virtual void Desfaz() = 0;
    virtual void Refaz() = 0;

    // Marks in the symbol margin and the boxed message under a line.
    virtual void DefineMarcaErro(int marca) = 0;
    virtual int ProximaLinhaMarcada(int linha, unsigned mascara) const = 0;
    virtual void ApagaMarcas(int marca) = 0;
    virtual void Marca(int linha, int marca) = 0;
    virtual void Anota(int linha, const QString& texto) = 0;
    virtual void LimpaAnotacao(int linha) = 0;

    // Prints the whole text; `prepara` sets up the printer first.
    virtual void Imprime(const std::function<void(QPrinter&)>& prepara) = 0;
    // The text as an HTML page, every run of text in its colours.
    virtual QString Html() = 0;
};

namespace areacodigo {
// The module's file name and its one function, which makes a text area
// inside `pai`.
inline constexpr char kModulo[] = "velmora_codigo";
inline constexpr char kFuncaoCria[] = "velmora_cria_area_codigo";
using FuncaoCria = TAreaCodigo* (*)(QWidget* pai);
} // namespace areacodigo
