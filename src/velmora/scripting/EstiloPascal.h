#pragma once
// How the script editor shows Pascal: the keyword list, the colours and fonts
// of each kind of text, the words offered while typing and their parameter
// hints; and the text written out as an HTML page with the same colours.
#include <Qsci/qscilexerpascal.h>

#include <QString>

class QsciScintilla;

class TEstiloPascal : public QsciLexerPascal {
    Q_OBJECT
public:
    explicit TEstiloPascal(QObject* parent = nullptr);
    const char* keywords(int set) const override;

    // The file description of the styler and its default extension.
    static QString Filtro() { return QStringLiteral("Pascal Files (*.pas,*.dpr,*.dpk,*.inc)|*.pas;*.dpr;*.dpk;*.inc"); }
    static QString Extensao() { return QStringLiteral(".pas"); }
    static QStringList PalavrasChave();
    // What auto-completion offers, and the parameter hints.
    static QStringList Sugestoes();
};

// The editor's text as an HTML page, every run of text in its colours.
QString TextoHtml(QsciScintilla& editor);
