#include "RealceUrl.h"

#include "platform/controls/ApplicationEvents.h"

#include <Qsci/qsciscintilla.h>

#include <QRegularExpression>

TRealceUrl::TRealceUrl(QsciScintilla* editor) : QObject(editor), editor_(editor)
{
    editor_->indicatorDefine(QsciScintilla::TextColorIndicator, kCor);
    editor_->setIndicatorForegroundColor(QColor(0, 0, 255), kCor);
    editor_->indicatorDefine(QsciScintilla::PlainIndicator, kSublinhado);
    editor_->setIndicatorForegroundColor(QColor(0, 0, 255), kSublinhado);
    connect(editor_, &QsciScintillaBase::SCN_MODIFIED, this,
            Guarded([this](int posicao, int tipo, const char*, int tamanho, int, int, int, int, int, int) {
                if (!(tipo & (QsciScintillaBase::SC_MOD_INSERTTEXT | QsciScintillaBase::SC_MOD_DELETETEXT))) return;
                const int de = int(editor_->SendScintilla(QsciScintillaBase::SCI_LINEFROMPOSITION, long(posicao)));
                const int fim = tipo & QsciScintillaBase::SC_MOD_INSERTTEXT ? posicao + tamanho : posicao;
                const int ate = int(editor_->SendScintilla(QsciScintillaBase::SCI_LINEFROMPOSITION, long(fim)));
                Realca(de, ate);
            }));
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
    for (int linha = linhaDe; linha <= linhaAte; ++linha) {
        const QString texto = editor_->text(linha);
        // Positions as the editor counts them: bytes of UTF-8.
        const long inicio = long(editor_->SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, linha));
        const long tamanhoLinha = long(texto.toUtf8().size());
        preenche(kCor, inicio, tamanhoLinha, true);
        preenche(kSublinhado, inicio, tamanhoLinha, true);
        if (!texto.contains(QLatin1String("://")) && !texto.contains(QLatin1String("www."), Qt::CaseInsensitive))
            continue;
        for (auto m = url.globalMatch(texto); m.hasNext();) {
            const auto achado = m.next();
            const long de = inicio + long(texto.left(achado.capturedStart()).toUtf8().size());
            const long tamanho = long(achado.captured().toUtf8().size());
            preenche(kCor, de, tamanho, false);
            preenche(kSublinhado, de, tamanho, false);
        }
    }
}
