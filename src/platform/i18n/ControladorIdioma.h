#pragma once
// The language controller a window carries: applies the current language's
// section (named like the window) when the window is created and again each
// time the language changes. Going back to the default language puts the
// window's own texts back.
//
// "Component.Property" names an object of the window by its object name;
// "Property" alone is the window itself. Caption is the text a person reads
// on the object (a button's or label's text, a group box's or menu's title,
// a window's title), Hint its tool tip; any other name is the object's Qt
// property of that name with a lower-case first letter.
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QVariant>

class QWidget;

namespace i18n {

class TControladorIdioma : public QObject {
    Q_OBJECT
public:
    // Owned by `janela`; `secao` defaults to the window's object name.
    explicit TControladorIdioma(QWidget* janela, const QString& secao = {});

    const QString& Secao() const { return secao_; }
    void Aplica();

    // The controller `janela` carries, if any.
    static TControladorIdioma* De(QWidget* janela);

private:
    bool Escreve(QObject* alvo, const QString& propriedade, const QVariant& valor, QVariant* anterior);

    QPointer<QWidget> janela_;
    QString secao_;
    // Texts as the window had them before any translation, to go back to.
    QHash<QString, QVariant> originais_;
};

// Gives `janela` a controller (once) and applies the current language.
TControladorIdioma* AnexaControlador(QWidget* janela, const QString& secao = {});

} // namespace i18n
