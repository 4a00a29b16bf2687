#pragma once
// Which field class the fields editor makes for a field type or a format
// chosen in the new-field dialog, and which field classes it lists.
#include "platform/data/DB.h"

#include <QString>
#include <QStringList>

struct ClasseCampo {
    const ::ClassInfo* Classe = nullptr;  // nullptr: the type creates nothing
    QString NomeClasse;                   // the name the property editor is given
    bool FixaTipo = false;                // a blob that keeps the definition's own type
};

// The class for a field definition's type; an empty entry for types without one.
ClasseCampo ClasseParaTipo(TFieldType tipo);
// The formats of the new-field dialog, in order, and the class of each.
const QStringList& FormatosCampoNovo();
ClasseCampo ClasseParaFormato(const QString& formato);
// A field component the fields editor lists (one of the field classes it knows).
bool CampoListado(const TComponent* c);
