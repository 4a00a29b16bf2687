#pragma once
// Property values as the property editor shows and takes them: the listing of
// a component's property paths, their display names, and the conversion of
// each kind to and from text. Everything goes through the published type
// information, so a new class needs nothing here.
#include "platform/rtti/Component.h"

#include <QString>
#include <QStringList>

namespace inspetor {

// Most published properties read from one class.
inline constexpr int MaximoPropriedades = 16380;

// Case-insensitive order of the component and property lists: punctuation
// (the full stop, the colon) before digits, digits before letters, so the
// parts of an object follow its own row directly.
int ComparaTexto(const QString& a, const QString& b);
bool MenorTexto(const QString& a, const QString& b);

// Collects the paths of every non-event property of `objeto`, entering the
// objects held by class properties (never components) to three parts.
void ColetaPropriedades(const ClassInfo* classe, TObject* objeto, int nivel, const QString& prefixo,
                        QStringList& lista);
// The paths of one component, sorted and without duplicates.
QStringList ListaDePropriedades(TComponent* componente);

// "Font.Name" -> "   Name", "Title.Font.Name" -> "      Name".
QString NomeExibido(const QString& caminho);

// The object that holds the path's last part, and that part's name. A nil
// object on the way yields the component itself.
struct Caminho {
    TObject* objeto = nullptr;
    QString propriedade;
};
Caminho ResolveCaminho(TObject* componente, const QString& caminho);

// Whether a declared class is a reference to another component.
bool EhReferencia(const PropInfo* p);

QString PropriedadeComoTexto(TObject* objeto, const QString& propriedade);
QString NomeDoTipo(const PropInfo* p);  // "Integer", "Class(TFont)", ...; empty for the kinds without a name

// What a write needs to know of its surroundings: the surface whose
// components class properties may refer to, and the selected component's
// name for the error message.
struct ContextoEscrita {
    TComponent* superficie = nullptr;
    QString nomeSelecionado;
};

// The set named by a text such as "[fsBold, fsItalic]"; unknown words are passed over.
uint64_t TextoParaConjunto(const TypeInfo* tipoConjunto, const QString& texto);

// Writes a text into a property; any failure raises an Exception with the
// five-line message.
void AtribuiTexto(TObject* objeto, const QString& propriedade, const QString& texto, const ContextoEscrita& ctx);
// Writes and reads back; a value that does not read back exactly as written
// is put back as it was, without a word.
void AtribuiVerificado(TObject* objeto, const QString& propriedade, const QString& texto, const ContextoEscrita& ctx);

} // namespace inspetor
