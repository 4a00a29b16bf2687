#include "ControladorIdioma.h"
#include "Idiomas.h"
#include "platform/rtti/Component.h"
#include "platform/rtti/PropAccess.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QDockWidget>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTabWidget>
#include <QSet>
#include <QWidget>

namespace i18n {

using rtti::GetPropInfo;
using rtti::GetStrProp;
using rtti::SetStrProp;

namespace {
// The tab widget `alvo` is a page of, with the page's index; a page's caption
// is its tab's text.
QTabWidget* AbaDe(QObject* alvo, int* indice)
{
    auto* pagina = qobject_cast<QWidget*>(alvo);
    QWidget* pilha = pagina ? pagina->parentWidget() : nullptr;
    auto* abas = pilha ? qobject_cast<QTabWidget*>(pilha->parentWidget()) : nullptr;
    const int i = abas ? abas->indexOf(pagina) : -1;
    if (i < 0) return nullptr;
    *indice = i;
    return abas;
}

// The Qt property that holds what the file calls `propriedade` on `alvo`.
QByteArray PropriedadeQt(QObject* alvo, const QString& propriedade)
{
    if (propriedade.compare(u"Hint", Qt::CaseInsensitive) == 0) return "toolTip";
    if (propriedade.compare(u"Caption", Qt::CaseInsensitive) == 0) {
        // Tested before the window case below: a QMenu is a popup and counts as a window, but the
        // text people read on it is its title.
        if (qobject_cast<QMenu*>(alvo) || qobject_cast<QGroupBox*>(alvo)) return "title";
        if (qobject_cast<QAbstractButton*>(alvo) || qobject_cast<QLabel*>(alvo) || qobject_cast<QAction*>(alvo))
            return "text";
        // A dock widget shows its windowTitle even while docked, when isWindow() is false.
        if (auto* w = qobject_cast<QWidget*>(alvo); w && (w->isWindow() || qobject_cast<QDockWidget*>(w)))
            return "windowTitle";
        return "text";
    }
    QByteArray nome = propriedade.toLatin1();
    // Only the first letter changes, so "PlaceholderText" becomes "placeholderText"; the rest must
    // match Qt's spelling exactly.
    if (!nome.isEmpty()) nome[0] = char(QChar::toLower(uint(nome[0])));
    return nome;
}
} // namespace

// The window must exist, as its object name is read when no section is given. The constructor only
// connects to the language change; the first Aplica is left to AnexaControlador, which may set the
// owner before it.
TControladorIdioma::TControladorIdioma(QWidget* janela, const QString& secao, TComponent* dono)
    : QObject(janela), janela_(janela), dono_(dono), secao_(secao.isEmpty() ? janela->objectName() : secao)
{
    setObjectName(QStringLiteral("LanguageController"));
    connect(&Idiomas(), &TGerenteIdiomas::IdiomaMudou, this, &TControladorIdioma::Aplica);
}

// Direct children only, because a dialog can be a child of another window and its controller must
// not be taken for that window's.
TControladorIdioma* TControladorIdioma::De(QWidget* janela)
{
    return janela ? janela->findChild<TControladorIdioma*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

bool TControladorIdioma::Escreve(const QString& componente, const QString& propriedade, const QVariant* valor,
                                 QVariant* anterior, bool* achou)
{
    bool escreveu = false;
    QObject* alvo = componente.isEmpty() ? janela_.data() : janela_->findChild<QObject*>(componente);
    int pagina = -1;
    QTabWidget* abas = alvo && propriedade.compare(u"Caption", Qt::CaseInsensitive) == 0 ? AbaDe(alvo, &pagina) : nullptr;
    if (abas) {
        if (anterior) *anterior = abas->tabText(pagina);
        if (valor) abas->setTabText(pagina, valor->toString());
        escreveu = true;
    } else if (alvo) {
        const QByteArray nome = PropriedadeQt(alvo, propriedade);
        if (alvo->metaObject()->indexOfProperty(nome.constData()) >= 0) {
            if (anterior) *anterior = alvo->property(nome.constData());
            // A label or button sized to its text outside any layout keeps
            // fitting it, so a longer translation is not cut off.
            auto* w = qobject_cast<QWidget*>(alvo);
            const bool ajusta = w && nome == "text" && (qobject_cast<QLabel*>(w) || qobject_cast<QAbstractButton*>(w)) &&
                                w->parentWidget() && !w->parentWidget()->layout() && w->size() == w->sizeHint();
            escreveu = !valor || alvo->setProperty(nome.constData(), *valor);
            if (valor && escreveu && ajusta) w->adjustSize();
        }
    }
    // A component and the widget it built (a menu item and its action) both
    // carry the text: both change, so they stay in step.
    TComponent* c = dono_ && !componente.isEmpty() ? dono_->FindComponent(componente) : nullptr;
    if (achou) *achou = alvo || c;
    if (const PropInfo* p = c ? GetPropInfo(c, propriedade) : nullptr) {
        try {
            if (anterior && !escreveu) *anterior = GetStrProp(c, p);
            if (valor) SetStrProp(c, p, valor->toString());
            escreveu = true;
        } catch (const std::exception&) {
            // not a text property
        }
    }
    return escreveu;
}

void TControladorIdioma::Aplica()
{
    if (!janela_) return;
    auto parte = [](const QString& chave, QString* componente) {
        const qsizetype ponto = chave.lastIndexOf(u'.');
        *componente = ponto < 0 ? QString() : chave.left(ponto);
        return chave.mid(ponto + 1);
    };
    QString componente;
    // Back to the window's own texts first, so a language that leaves a text
    // out shows the original one rather than the last language's.
    for (auto it = originais_.cbegin(); it != originais_.cend(); ++it) {
        const QString propriedade = parte(it.key(), &componente);
        Escreve(componente, propriedade, &it.value(), nullptr, nullptr);
    }
    const Entradas& secao = Idiomas().Secao(secao_);
    // Every original is kept before anything is written: a text that derives
    // from another (an action's hint from its caption) is read untouched.
    for (const auto& [chave, texto] : secao) {
        if (originais_.contains(chave)) continue;
        const QString propriedade = parte(chave, &componente);
        QVariant anterior;
        if (Escreve(componente, propriedade, nullptr, &anterior, nullptr)) originais_.insert(chave, anterior);
    }
    for (const auto& [chave, texto] : secao) {
        const QString propriedade = parte(chave, &componente);
        bool achou = false;
        const QVariant valor(texto);
        if (!Escreve(componente, propriedade, &valor, nullptr, &achou))
            Idiomas().AnotaProblema(QStringLiteral("[%1] %2: %3").arg(secao_, chave,
                achou ? QStringLiteral("propriedade desconhecida") : QStringLiteral("componente não encontrado")));
    }
}

Entradas ExtraiTextos(QWidget* janela, TComponent* dono)
{
    Entradas e;
    if (!janela) return e;
    if (!janela->windowTitle().isEmpty()) e.append({QStringLiteral("Caption"), janela->windowTitle()});
    QSet<QString> vistos;
    for (QObject* o : janela->findChildren<QObject*>()) {
        const QString nome = o->objectName();
        if (nome.isEmpty() || nome.startsWith(u"qt_") || vistos.contains(nome)) continue;
        // Only the first object of a name is reachable by it.
        if (janela->findChild<QObject*>(nome) != o) continue;
        vistos.insert(nome);
        // Captions only of what shows a caption: an edit's text is the person's.
        const bool temLegenda = qobject_cast<QAbstractButton*>(o) || qobject_cast<QLabel*>(o) ||
                                qobject_cast<QAction*>(o) || qobject_cast<QMenu*>(o) || qobject_cast<QGroupBox*>(o);
        int pagina = -1;
        QTabWidget* abas = AbaDe(o, &pagina);
        const QString texto = abas       ? abas->tabText(pagina)
                              : temLegenda ? o->property(PropriedadeQt(o, QStringLiteral("Caption")).constData()).toString()
                                           : QString();
        if (!texto.isEmpty() && !(qobject_cast<QAction*>(o) && qobject_cast<QAction*>(o)->isSeparator()))
            e.append({nome + QStringLiteral(".Caption"), texto});
        const QString dica = o->property("toolTip").toString();
        // An action without a hint of its own shows its text as one.
        const auto* acao = qobject_cast<QAction*>(o);
        const bool propria = !acao || dica != QString(acao->text()).remove(u'&');
        if (!dica.isEmpty() && propria) e.append({nome + QStringLiteral(".Hint"), dica});
        // The grey text an empty edit shows.
        if (auto* edicao = qobject_cast<QLineEdit*>(o); edicao && !edicao->placeholderText().isEmpty())
            e.append({nome + QStringLiteral(".PlaceholderText"), edicao->placeholderText()});
    }
    for (int i = 0; dono && i < dono->ComponentCount(); ++i) {
        TComponent* c = dono->Components(i);
        if (c->Name().isEmpty() || vistos.contains(c->Name())) continue;
        for (const char* propriedade : {"Caption", "Hint"}) {
            const PropInfo* p = GetPropInfo(c, QLatin1String(propriedade));
            QString texto;
            try {
                texto = p ? GetStrProp(c, p) : QString();
            } catch (const std::exception&) {
            }
            if (!texto.isEmpty() && texto != u"-") e.append({c->Name() + u'.' + QLatin1String(propriedade), texto});
        }
    }
    return e;
}

namespace {
// Installed on the application object, so it sees the events of the program's objects and has to
// discard nearly all of them quickly.
class TVigiaJanelas : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override
    {
        if (evento->type() == QEvent::Show && objeto->isWidgetType()) {
            auto* w = static_cast<QWidget*>(objeto);
            // Child widgets and windows without a name are passed over, and a window that already
            // has a controller is not translated again each time it is shown.
            if (w->isWindow() && !w->objectName().isEmpty() && !TControladorIdioma::De(w)) AnexaControlador(w);
        }
        return QObject::eventFilter(objeto, evento);
    }
};
} // namespace

// Needs the application object to exist. The guarded pointer makes a second call do nothing, and
// it becomes null when the application deletes the filter.
void AnexaControladoresAoMostrar()
{
    static QPointer<TVigiaJanelas> vigia;
    if (vigia || !qApp) return;
    vigia = new TVigiaJanelas(qApp);
    qApp->installEventFilter(vigia);
}

// `secao` counts only when the controller is created; a later call keeps the first section but can
// still replace the owner. The owner is set before Aplica, which looks up component names in it.
// It is held as a plain pointer, so it must outlive its use by the controller.
TControladorIdioma* AnexaControlador(QWidget* janela, const QString& secao, TComponent* dono)
{
    if (!janela) return nullptr;
    TControladorIdioma* c = TControladorIdioma::De(janela);
    if (!c) c = new TControladorIdioma(janela, secao, dono);
    if (dono) c->DefineDono(dono);
    c->Aplica();
    return c;
}

} // namespace i18n
