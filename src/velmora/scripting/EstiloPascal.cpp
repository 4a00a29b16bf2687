/*
 * Sets the look of Pascal text in the script editor and turns that look into HTML. The constructor
 * fills a QScintilla lexer with fonts, colours and completion entries; QScintilla then asks it for
 * the keywords while styling. TextoHtml reads the finished styles back from the editor and asks
 * the same lexer for each style's font and colour, so a change made in the constructor shows in
 * both the editor and the exported page.
 */
#include "EstiloPascal.h"

#include <Qsci/qsciapis.h>
#include <Qsci/qsciscintilla.h>

namespace {
// Words are separated by exactly one space, since PalavrasChave splits on it; the space closing
// each literal keeps "finally" and "for" apart. They stay in lower case because the Pascal lexer
// lowers a word before looking it up.
const char* const kPalavras =
    "begin break cdecl class const constructor continue default destructor do else end except finalise finally "
    "for function if implementation inherited initialise interface nil not override pascal private procedure "
    "program property protected public published raise repeat stdcall stored then to try type unit until uses "
    "var virtual while with";

QFont Fonte(bool negrito = false, bool italico = false)
{
    QFont f(QStringLiteral("Courier New"));
    f.setStyleHint(QFont::Monospace);
    f.setPointSize(10);  // QScintilla sizes its styles in points
    f.setBold(negrito);
    f.setItalic(italico);
    return f;
}
} // namespace

TEstiloPascal::TEstiloPascal(QObject* parent) : QsciLexerPascal(parent)
{
    // The calls without a style number apply to every style, so they must precede the ones for
    // single styles below, which they would otherwise overwrite.
    setDefaultFont(Fonte());
    setFont(Fonte());
    setDefaultColor(Qt::black);
    setColor(Qt::black);
    setDefaultPaper(Qt::white);
    setPaper(Qt::white);
    for (int s : {Comment, CommentParenthesis, CommentLine}) {
        setColor(QColor(0, 0, 128), s);  // navy
        setFont(Fonte(false, true), s);
    }
    for (int s : {Number, HexNumber}) {
        setColor(QColor(255, 0, 255), s);  // fuchsia
        setFont(Fonte(true), s);
    }
    setColor(QColor(0, 128, 0), Keyword);  // green
    setFont(Fonte(true), Keyword);
    for (int s : {SingleQuotedString, UnclosedString, Character}) setColor(QColor(0, 0, 255), s);
    setColor(QColor(255, 0, 0), Operator);  // the symbols
    setFoldComments(true);
    setFoldCompact(false);

    auto* apis = new QsciAPIs(this);
    for (const QString& s : Sugestoes()) apis->add(s);
    // Entries take effect only once prepared, so this follows the last add().
    apis->prepare();
}

// The Pascal lexer takes its keywords from set 1; null means a set has no words.
const char* TEstiloPascal::keywords(int set) const { return set == 1 ? kPalavras : nullptr; }

QStringList TEstiloPascal::PalavrasChave() { return QString::fromLatin1(kPalavras).split(QLatin1Char(' ')); }

QStringList TEstiloPascal::Sugestoes()
{
    return {QStringLiteral("ShowMessage(const Msg: string);"),
            QStringLiteral("MessageDlg(const Msg: string; DlgType: TMsgDlgType; Buttons: TMsgDlgButtons; HelpCtx: "
                           "Longint): Integer);"),
            QStringLiteral("RLReport")};
}

QString TextoHtml(QsciScintilla& editor)
{
    // The whole text styled first, then written a run of one style at a time.
    const int tamanho = int(editor.SendScintilla(QsciScintilla::SCI_GETLENGTH));
    // Scintilla styles text as it is needed for display, so without this pass the part not yet
    // shown could be exported without its colours. The end of -1 means the end of the text.
    editor.SendScintilla(QsciScintilla::SCI_COLOURISE, 0L, long(-1));
    const QByteArray bytes = editor.text().toUtf8();
    QsciLexer* lexer = editor.lexer();
    QString html = QStringLiteral("<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>Script</title>\n"
                                  "</head>\n<body>\n<pre style=\"font-family: 'Courier New', monospace; font-size: 13px\">");
    int inicio = 0;
    // Writes the bytes from `inicio` up to but not including `fim` as one span; an empty run
    // writes nothing. Escaping keeps characters such as < from being read as markup.
    auto escreve = [&](int fim, int estilo) {
        if (fim <= inicio) return;
        const QString trecho = QString::fromUtf8(bytes.mid(inicio, fim - inicio)).toHtmlEscaped();
        if (!lexer) {
            html += trecho;
            return;
        }
        const QFont f = lexer->font(estilo);
        QString css = QStringLiteral("color: %1").arg(lexer->color(estilo).name());
        if (f.bold()) css += QStringLiteral("; font-weight: bold");
        if (f.italic()) css += QStringLiteral("; font-style: italic");
        html += QStringLiteral("<span style=\"%1\">%2</span>").arg(css, trecho);
    };
    // No real style is -1, so the first byte always opens a run. With "if x", i = 0 writes
    // nothing, i = 2 writes "if" as a keyword, i = 3 writes the space, and the call after the loop
    // writes "x".
    int estiloAtual = -1;
    for (int i = 0; i < tamanho && i < bytes.size(); ++i) {
        const int estilo = int(editor.SendScintilla(QsciScintilla::SCI_GETSTYLEAT, long(i)));
        if (estilo != estiloAtual) {
            escreve(i, estiloAtual < 0 ? 0 : estiloAtual);
            inicio = i;
            estiloAtual = estilo;
        }
    }
    // The last run has no style change after it to close it.
    escreve(std::min<int>(tamanho, int(bytes.size())), estiloAtual < 0 ? 0 : estiloAtual);
    html += QStringLiteral("</pre>\n</body>\n</html>\n");
    return html;
}
