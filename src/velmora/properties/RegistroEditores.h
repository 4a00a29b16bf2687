#pragma once
// Which in-place editor a property row gets, chosen from a registry keyed by
// the property's kind, the class of the object that holds it, its name and,
// for object properties, the declared class. The most specific entry that
// fits wins: a property name outranks a class, a class a declared class, a
// declared class a kind alone; equals keep the order they were registered in.
// Modules register the editors of their own types (fonts, string lists,
// pictures, colours, data fields...).
#include "platform/rtti/TypeInfo.h"

#include <QList>
#include <QString>
#include <functional>

class TComponent;
class TFormPropriedades;
class TObject;
struct PropInfo;

namespace inspetor {

// One row asking for its editor.
struct PedidoEditor {
    TFormPropriedades& janela;
    TComponent* componente;  // the component the grid shows
    TObject* objeto;         // the object holding the property (the component or a nested one)
    const PropInfo* propriedade;
    QString textoCelula;     // the value as the grid shows it
};

using FabricaEditor = std::function<void(PedidoEditor&)>;

enum class Referencia { Qualquer, Sim, Nao };  // object properties: a component reference or an owned object

struct ChaveEditor {
    QList<TypeKind> tipos;        // empty: any kind
    QString classe;               // the holding object's class; empty: any
    bool herdada = false;         // `classe` also stands for its descendants
    QString propriedade;          // the property's name, ignoring case; empty: any
    QStringList classesDeclaradas;  // object properties: the declared class; empty: any
    Referencia referencia = Referencia::Qualquer;
};

void RegistraEditor(const ChaveEditor& chave, FabricaEditor fabrica);
// The entry that fits the property best; nullptr when none does.
const FabricaEditor* EscolheFabrica(const TObject* objeto, const PropInfo* p);
// Drops every entry (tests that register their own).
void LimpaRegistroEditores();

} // namespace inspetor
