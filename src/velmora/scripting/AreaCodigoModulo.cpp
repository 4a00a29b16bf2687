// The module velmora_codigo: the script editor's text area on QScintilla.
// It reaches nothing of the program but what AreaCodigo.h declares.
#include "AreaCodigo.h"
#include "EstiloPascal.h"
#include "RealceUrl.h"

#include <Qsci/qsciprinter.h>
#include <Qsci/qsciscintilla.h>

#include <QColor>
#include <QFont>

namespace {
// Widget and interface are one object: each TAreaCodigo call is handed to the QsciScintilla base,
// so nothing has to be kept in step between the two. Because of the two bases, a TAreaCodigo
// pointer and a QWidget pointer to it may hold different addresses; callers go through Widget()
// instead of casting.
class AreaQsci final : public QsciScintilla, public TAreaCodigo {
public:
    explicit AreaQsci(QWidget* pai) : QsciScintilla(pai)
    {
        setObjectName(QStringLiteral("AdvMemo1"));
        estilo_ = new TEstiloPascal(this);
        setLexer(estilo_);
        QFont fonte(QStringLiteral("Courier New"));
        fonte.setStyleHint(QFont::Monospace);
        fonte.setPointSize(10);  // QScintilla sizes its styles in points
        setFont(fonte);
        setMarginType(0, QsciScintilla::NumberMargin);
        setMarginsFont(fonte);
        setMarginsForegroundColor(Qt::black);
        setMarginWidth(0, QStringLiteral("00000"));
        setMarginLineNumbers(0, true);
        setMarginType(1, QsciScintilla::SymbolMargin);
        setMarginWidth(1, 14);
        setSelectionForegroundColor(Qt::white);
        setSelectionBackgroundColor(QColor(0, 0, 128));
        setEdgeMode(QsciScintilla::EdgeLine);
        setEdgeColumn(80);
        setEdgeColor(QColor(0xE2, 0xE2, 0xE2));  // 14869218
        setTabWidth(4);
        setIndentationsUseTabs(false);
        setAutoIndent(false);
        setWrapMode(QsciScintilla::WrapNone);
        setCaretLineVisible(false);  // until the window is shown
        setCaretLineBackgroundColor(QColor(0xFF, 0xFF, 0xE0));
        setBraceMatching(QsciScintilla::SloppyBraceMatch);
        // AcsAll draws on both the words already in the text and the entries that TEstiloPascal
        // loads from Sugestoes().
        setAutoCompletionSource(QsciScintilla::AcsAll);
        setAutoCompletionThreshold(2);
        setAutoCompletionCaseSensitivity(false);
        setCallTipsStyle(QsciScintilla::CallTipsNoContext);
        // TextoHtml depends on this: it reads styles by byte position and matches them with the
        // text's UTF-8 bytes.
        setUtf8(true);
        new TRealceUrl(this);
        // The field is read at each change, so a routine set later by AoMudarTexto is picked up
        // without connecting again.
        connect(this, &QsciScintilla::textChanged, this, [this] {
            // Nothing the routine throws may reach the event loop: the
            // program's routine catches its own failures.
            try {
                if (aoMudar_) aoMudar_();
            } catch (...) {
            }
        });
    }

    QWidget* Widget() override { return this; }

    QString Texto() const override { return text(); }
    void DefineTexto(const QString& texto) override { setText(texto); }
    void Limpa() override { clear(); }
    int Linhas() const override { return lines(); }
    // Holds one routine: a second call replaces the first, and an empty function turns the notice
    // off.
    void AoMudarTexto(std::function<void()> rotina) override { aoMudar_ = std::move(rotina); }

    void PosicaoCursor(int* linha, int* coluna) const override { getCursorPosition(linha, coluna); }
    void DefinePosicaoCursor(int linha, int coluna) override { setCursorPosition(linha, coluna); }
    bool TemSelecao() const override { return hasSelectedText(); }
    QString TextoSelecionado() const override { return selectedText(); }
    void Selecao(int* linhaDe, int* colunaDe, int* linhaAte, int* colunaAte) const override
    {
        getSelection(linhaDe, colunaDe, linhaAte, colunaAte);
    }
    void SubstituiSelecao(const QString& texto) override { replaceSelectedText(texto); }
    void MostraLinhaDoCursor(bool mostra) override { setCaretLineVisible(mostra); }

    bool ProcuraPrimeiro(const QString& texto, bool maiusculas, bool palavraInteira, bool volta, bool paraBaixo,
                         int linha, int coluna, bool mostra) override
    {
        // The fixed false makes the search text literal, not a regular expression. A line and
        // column of -1 start the search at the cursor.
        return findFirst(texto, false, maiusculas, palavraInteira, volta, paraBaixo, linha, coluna, mostra);
    }
    // Repeats the last ProcuraPrimeiro with its options, so that call must come first.
    bool ProcuraProximo() override { return findNext(); }
    void Substitui(const QString& texto) override { replace(texto); }
    void IniciaAcaoDesfazer() override { beginUndoAction(); }
    void TerminaAcaoDesfazer() override { endUndoAction(); }

    void Recorta() override { cut(); }
    void Copia() override { copy(); }
    void Cola() override { paste(); }
    void Desfaz() override { undo(); }
    void Refaz() override { redo(); }

    // Call this before Marca and Anota: it gives the marker its look and switches annotations on,
    // which QScintilla keeps hidden by default.
    void DefineMarcaErro(int marca) override
    {
        markerDefine(QsciScintilla::Circle, marca);
        setMarkerBackgroundColor(QColor(220, 0, 0), marca);
        setMarkerForegroundColor(QColor(120, 0, 0), marca);
        setAnnotationDisplay(QsciScintilla::AnnotationBoxed);
    }
    // The mask has one bit per marker number, so marker 3 is sought with 8 (1 << 3). The result is
    // -1 when no marked line follows.
    int ProximaLinhaMarcada(int linha, unsigned mascara) const override { return markerFindNext(linha, mascara); }
    void ApagaMarcas(int marca) override { markerDeleteAll(marca); }
    void Marca(int linha, int marca) override { markerAdd(linha, marca); }
    void Anota(int linha, const QString& texto) override { annotate(linha, texto, 0); }
    void LimpaAnotacao(int linha) override { clearAnnotations(linha); }

    void Imprime(const std::function<void(QPrinter&)>& prepara) override
    {
        QsciPrinter impressora;
        impressora.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
        impressora.setWrapMode(QsciScintilla::WrapNone);
        // Runs after the defaults above, so the routine can override the margins and the wrapping;
        // an empty one leaves them as set.
        if (prepara) prepara(impressora);
        impressora.printRange(this);
    }
    QString Html() override { return TextoHtml(*this); }

private:
    // A child of this widget, which frees it.
    TEstiloPascal* estilo_ = nullptr;
    std::function<void()> aoMudar_;
};
} // namespace

// C linkage keeps the exported name equal to kFuncaoCria, by which the program looks it up. The
// new object belongs to `pai`; with a null parent the caller must delete it.
extern "C" Q_DECL_EXPORT TAreaCodigo* velmora_cria_area_codigo(QWidget* pai) { return new AreaQsci(pai); }
