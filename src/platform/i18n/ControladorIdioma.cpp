#include "ControladorIdioma.h"
#include "Idiomas.h"

#include <QAbstractButton>
#include <QAction>
#include <QDockWidget>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QTabWidget>
#include <QWidget>

namespace i18n {

namespace {
// The Qt property that holds what the file calls `propriedade` on `alvo`.
QByteArray PropriedadeQt(QObject* alvo, const QString& propriedade)
{
    if (propriedade.compare(u"Hint", Qt::CaseInsensitive) == 0) return "toolTip";
    if (propriedade.compare(u"Caption", Qt::CaseInsensitive) == 0) {
        if (qobject_cast<QMenu*>(alvo) || qobject_cast<QGroupBox*>(alvo)) return "title";
        if (qobject_cast<QAbstractButton*>(alvo) || qobject_cast<QLabel*>(alvo) || qobject_cast<QAction*>(alvo))
            return "text";
        if (auto* w = qobject_cast<QWidget*>(alvo); w && (w->isWindow() || qobject_cast<QDockWidget*>(w)))
            return "windowTitle";
        return "text";
    }
    QByteArray nome = propriedade.toLatin1();
    if (!nome.isEmpty()) nome[0] = char(QChar::toLower(uint(nome[0])));
    return nome;
}
} // namespace

TControladorIdioma::TControladorIdioma(QWidget* janela, const QString& secao)
    : QObject(janela), janela_(janela), secao_(secao.isEmpty() ? janela->objectName() : secao)
{
    setObjectName(QStringLiteral("LanguageController"));
    connect(&Idiomas(), &TGerenteIdiomas::IdiomaMudou, this, &TControladorIdioma::Aplica);
}

TControladorIdioma* TControladorIdioma::De(QWidget* janela)
{
    return janela ? janela->findChild<TControladorIdioma*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

bool TControladorIdioma::Escreve(QObject* alvo, const QString& propriedade, const QVariant& valor, QVariant* anterior)
{
    const QByteArray nome = PropriedadeQt(alvo, propriedade);
    if (alvo->metaObject()->indexOfProperty(nome.constData()) < 0) return false;
    if (anterior) *anterior = alvo->property(nome.constData());
    return alvo->setProperty(nome.constData(), valor);
}

void TControladorIdioma::Aplica()
{
    if (!janela_) return;
    // Back to the window's own texts first, so a language that leaves a text
    // out shows the original one rather than the last language's.
    for (auto it = originais_.cbegin(); it != originais_.cend(); ++it) {
        const QString& chave = it.key();
        const qsizetype ponto = chave.lastIndexOf(u'.');
        QObject* alvo = ponto < 0 ? janela_.data() : janela_->findChild<QObject*>(chave.left(ponto));
        if (alvo) Escreve(alvo, chave.mid(ponto + 1), it.value(), nullptr);
    }
    for (const auto& [chave, texto] : Idiomas().Secao(secao_)) {
        const qsizetype ponto = chave.lastIndexOf(u'.');
        const QString componente = ponto < 0 ? QString() : chave.left(ponto);
        QObject* alvo = componente.isEmpty() ? janela_.data() : janela_->findChild<QObject*>(componente);
        QVariant anterior;
        if (!alvo || !Escreve(alvo, chave.mid(ponto + 1), texto, &anterior)) {
            Idiomas().AnotaProblema(QStringLiteral("[%1] %2: %3").arg(secao_, chave,
                alvo ? QStringLiteral("propriedade desconhecida") : QStringLiteral("componente não encontrado")));
            continue;
        }
        if (!originais_.contains(chave)) originais_.insert(chave, anterior);
    }
}

TControladorIdioma* AnexaControlador(QWidget* janela, const QString& secao)
{
    if (!janela) return nullptr;
    TControladorIdioma* c = TControladorIdioma::De(janela);
    if (!c) c = new TControladorIdioma(janela, secao);
    c->Aplica();
    return c;
}

} // namespace i18n
