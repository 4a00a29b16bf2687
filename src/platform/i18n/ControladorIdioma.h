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
// property of that name with a lower-case first letter. A window that keeps
// components of its own (menus, palette buttons) names their owner: names not
// found among the window's objects are looked up there, and their published
// string properties (Caption, Hint) are written.
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QVariant>

#include "ArquivoIdioma.h"

class QWidget;
class TComponent;

namespace i18n {

class TControladorIdioma : public QObject {
    Q_OBJECT
public:
    // Owned by `janela`; `secao` defaults to the window's object name.
    explicit TControladorIdioma(QWidget* janela, const QString& secao = {}, TComponent* dono = nullptr);
    void DefineDono(TComponent* dono) { dono_ = dono; }

    const QString& Secao() const { return secao_; }
    void Aplica();

    // The controller `janela` carries, if any.
    static TControladorIdioma* De(QWidget* janela);

private:
    // Writes `valor` (or only reads, when null) into the named object's
    // property; `anterior` gets the value it had.
    bool Escreve(const QString& componente, const QString& propriedade, const QVariant* valor, QVariant* anterior,
                 bool* achou);

    QPointer<QWidget> janela_;
    TComponent* dono_ = nullptr;
    QString secao_;
    // Texts as the window had them before any translation, to go back to.
    QHash<QString, QVariant> originais_;
};

// The texts a language file can translate in `janela`, as its entries: the
// window's title, and the caption and hint of every named object in it.
Entradas ExtraiTextos(QWidget* janela, TComponent* dono = nullptr);

// From now on every named window gets a controller when it is first shown,
// so dialogs made when needed follow the language as the long-lived windows do.
void AnexaControladoresAoMostrar();

// Gives `janela` a controller (once) and applies the current language.
TControladorIdioma* AnexaControlador(QWidget* janela, const QString& secao = {}, TComponent* dono = nullptr);

} // namespace i18n
