#include "RealceUrl.h"

#include <Qsci/qsciscintilla.h>

#include <QRegularExpression>

TRealceUrl::TRealceUrl(QsciScintilla* editor) : QObject(editor), editor_(editor)
{
    editor_->indicatorDefine(QsciScintilla::TextColorIndicator, kCor);
    editor_->setIndicatorForegroundColor(QColor(0, 0, 255), kCor);
    editor_->indicatorDefine(QsciScintilla::PlainIndicator, kSublinhado);
    editor_->setIndicatorForegroundColor(QColor(0, 0, 255), kSublinhado);
    connect(editor_, &QsciScintillaBase::SCN_MODIFIED, this,
            [this](int posicao, int tipo, const char*, int tamanho, int, int, int, int, int, int) {
                if (!(tipo & (QsciScintillaBase::SC_MOD_INSERTTEXT | QsciScintillaBase::SC_MOD_DELETETEXT))) return;
                const int de = int(editor_->SendScintilla(QsciScintillaBase::SCI_LINEFROMPOSITION, long(posicao)));
                const int fim = tipo & QsciScintillaBase::SC_MOD_INSERTTEXT ? posicao + tamanho : posicao;
                const int ate = int(editor_->SendScintilla(QsciScintillaBase::SCI_LINEFROMPOSITION, long(fim)));
                // Kept in the editor's module, away from the program's error
                // box: an address that could not be marked stays plain text,
                // and no failure reaches the event loop.
                try {
                    Realca(de, ate);
                } catch (...) {
                }
            });
}

void TRealceUrl::Realca(int linhaDe, int linhaAte)
{
    static const QRegularExpression url(QStringLiteral(R"((?:https?|ftp)://[^\s'"{}()<>]+|www\.[^\s'"{}()<>]+)"),
                                        QRegularExpression::CaseInsensitiveOption);
    linhaAte = std::min(linhaAte, editor_->lines() - 1);
    auto preenche = [this](int indicador, long de, long tamanho, bool limpa) {
        editor_->SendScintilla(QsciScintillaBase::SCI_SETINDICATORCURRENT, indicador);
        editor_->SendScintilla(limpa ? QsciScintillaBase::SCI_INDICATORCLEARRANGE : QsciScintillaBase::SCI_INDICATORFILLRANGE,
                               de, tamanho);
    };
    // The touched lines as one piece of text: a whole file opened is one
    // look for "://" and "www.", not a pass line by line.
    const long inicio = long(editor_->SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, linhaDe));
    const long fim = long(editor_->SendScintilla(QsciScintillaBase::SCI_GETLINEENDPOSITION, linhaAte));
    if (fim <= inicio) return;
    // Clearing comes before the early return below, so an address edited into plain text loses its
    // marks.
    preenche(kCor, inicio, fim - inicio, true);
    preenche(kSublinhado, inicio, fim - inicio, true);
    const QString texto = editor_->text(int(inicio), int(fim));
    if (!texto.contains(QLatin1String("://")) && !texto.contains(QLatin1String("www."), Qt::CaseInsensitive)) return;
    // Positions as the editor counts them: bytes of UTF-8, counted as the matches go.
    long bytes = inicio;
    qsizetype lido = 0;
    for (auto m = url.globalMatch(texto); m.hasNext();) {
        const auto achado = m.next();
        bytes += long(QStringView(texto).mid(lido, achado.capturedStart() - lido).toUtf8().size());
        const long tamanho = long(achado.captured().toUtf8().size());
        preenche(kCor, bytes, tamanho, false);
        preenche(kSublinhado, bytes, tamanho, false);
        bytes += tamanho;
        lido = achado.capturedEnd();
    }
}
