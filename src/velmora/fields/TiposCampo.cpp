/*
 * Turns a field type, or a format name from the new-field dialog, into the run-time class, the
 * class name and the fixed-type mark needed to make a field, and checks whether a component is one
 * of the known field classes. Both lookups fill their entries through one template helper. Input
 * without a match gives a default entry, so callers must test Classe for null before making
 * anything.
 */
#include "TiposCampo.h"

namespace {
// The name is a separate argument and is not read from T, so the two must be kept in step by hand.
template <class T> ClasseCampo De(const char* nome, bool fixa = false)
{
    return {T::StaticClass(), QString::fromLatin1(nome), fixa};
}
} // namespace

ClasseCampo ClasseParaTipo(TFieldType tipo)
{
    switch (tipo) {
    case ftString: return De<TStringField>("TStringField");
    case ftSmallint: return De<TSmallintField>("TSmallIntField");
    case ftInteger: return De<TIntegerField>("TIntegerField");
    case ftWord: return De<TWordField>("TWordField");
    case ftBoolean: return De<TBooleanField>("TBooleanField");
    case ftFloat: return De<TFloatField>("TFloatField");
    case ftCurrency: return De<TCurrencyField>("TCurrencyField");
    case ftBCD: return De<TBCDField>("TBCDField");
    case ftDate: return De<TDateField>("TDateField");
    case ftTime: return De<TTimeField>("TTimeField");
    case ftDateTime: return De<TDateTimeField>("TDateTimeField");
    case ftBytes: return De<TBytesField>("TBytesField");
    case ftVarBytes: return De<TVarBytesField>("TVarBytesField");
    case ftAutoInc: return De<TAutoIncField>("TAutoIncField");
    case ftBlob: return De<TBlobField>("TBlobField");
    case ftMemo: return De<TMemoField>("TMemoField");
    case ftGraphic: return De<TGraphicField>("TGraphicField");
    // These three types share the plain blob class, so the class alone could not tell them apart;
    // the mark tells the caller to keep the definition's type.
    case ftFmtMemo: case ftOraBlob: case ftOraClob: return De<TBlobField>("TBlobField", true);
    case ftWideString: return De<TWideStringField>("TWideStringField");
    case ftLargeint: return De<TLargeintField>("TLargeIntField");
    case ftArray: return De<TArrayField>("TArrayField");
    default: return {};
    }
}

const QStringList& FormatosCampoNovo()
{
    // Built on the first call and kept, so the returned reference stays valid.
    static const QStringList formatos = {QStringLiteral("ftInteger"), QStringLiteral("ftSmallInt"),
                                         QStringLiteral("ftFloat"),   QStringLiteral("ftString"),
                                         QStringLiteral("ftDate"),    QStringLiteral("TIBOFloat")};
    return formatos;
}

ClasseCampo ClasseParaFormato(const QString& formato)
{
    // The comparison is case-sensitive: "ftSmallInt" matches, while the enumerator's spelling
    // "ftSmallint" gives an empty entry.
    if (formato == u"ftInteger") return De<TIntegerField>("TIntegerField");
    if (formato == u"ftSmallInt") return De<TSmallintField>("TSmallintField");
    if (formato == u"ftFloat" || formato == u"TIBOFloat") return De<TFloatField>("TFloatField");
    if (formato == u"ftString") return De<TStringField>("TStringField");
    if (formato == u"ftDate") return De<TDateField>("TDateField");
    return {};
}

bool CampoListado(const TComponent* c)
{
    // Every field class of the data library descends from one of those the
    // list shows (string, integer, float, boolean, BCD, date-time, bytes,
    // large integer, array, blob and their descendants).
    static const ::ClassInfo* const listadas[] = {
        TIntegerField::StaticClass(), TFloatField::StaticClass(),    TBooleanField::StaticClass(),
        TBCDField::StaticClass(),     TDateTimeField::StaticClass(), TBytesField::StaticClass(),
        TBlobField::StaticClass(),    TLargeintField::StaticClass(), TArrayField::StaticClass(),
        TStringField::StaticClass()};
    // Null is refused here because the loop below calls through the pointer.
    if (!c) return false;
    for (const ::ClassInfo* k : listadas)
        if (c->InheritsFrom(k)) return true;
    return false;
}
