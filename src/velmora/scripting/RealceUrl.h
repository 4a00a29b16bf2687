#pragma once
// Addresses in the script's text (http://..., www....) shown in blue and
// underlined; only the lines an edit touched are looked at again.
#include <QObject>

class QsciScintilla;

class TRealceUrl : public QObject {
    Q_OBJECT
public:
    explicit TRealceUrl(QsciScintilla* editor);
    static constexpr int kCor = 8, kSublinhado = 9;  // the indicators used

    void Realca(int linhaDe, int linhaAte);  // both included

private:
    QsciScintilla* editor_;
};
