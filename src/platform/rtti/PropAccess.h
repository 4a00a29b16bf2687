#pragma once
// Generic access to published properties, shared by the inspector, the stream
// reader and writer and the script bridge. Every write checks the value first,
// so a refused write leaves the object as it was.
#include "ClassInfo.h"
#include "Object.h"

#include <QVariant>
#include <vector>

class TComponent;
Q_DECLARE_METATYPE(TObject*)

namespace rtti {

const std::vector<const PropInfo*>& GetPropList(const TObject* obj);
const PropInfo* GetPropInfo(const TObject* obj, const QString& name);    // nullptr when absent
const PropInfo* GetPropInfoOrThrow(const TObject* obj, const QString& name);

// Typed access; a mismatched kind throws EPropertyError.
int64_t GetOrdProp(const TObject* obj, const PropInfo* p);
void SetOrdProp(TObject* obj, const PropInfo* p, int64_t value);  // range-checked
double GetFloatProp(const TObject* obj, const PropInfo* p);
void SetFloatProp(TObject* obj, const PropInfo* p, double value);
QString GetStrProp(const TObject* obj, const PropInfo* p);
void SetStrProp(TObject* obj, const PropInfo* p, const QString& value);
TObject* GetObjectProp(const TObject* obj, const PropInfo* p);
void SetObjectProp(TObject* obj, const PropInfo* p, TObject* value);   // class-checked
MethodRef GetMethodProp(const TObject* obj, const PropInfo* p);
void SetMethodProp(TObject* obj, const PropInfo* p, const MethodRef& value);

QString GetEnumProp(const TObject* obj, const PropInfo* p);
void SetEnumProp(TObject* obj, const PropInfo* p, const QString& name);
QString GetSetProp(const TObject* obj, const PropInfo* p, bool brackets = true);
void SetSetProp(TObject* obj, const PropInfo* p, const QString& text);

// Any kind, through a variant: ordinals as qint64 (Boolean as bool), enumeration
// and set values also accepted as their names, objects as TObject*.
QVariant GetPropValue(const TObject* obj, const PropInfo* p);
void SetPropValue(TObject* obj, const PropInfo* p, const QVariant& value);
QVariant GetPropValue(const TObject* obj, const QString& name);
void SetPropValue(TObject* obj, const QString& name, const QVariant& value);

// Dotted paths ("Font.Name", "Lines"): the object that holds the last part.
struct PropPath {
    TObject* object = nullptr;
    const PropInfo* prop = nullptr;
};
PropPath ResolvePath(TObject* root, const QString& path);  // throws EPropertyError
QVariant GetPathValue(TObject* root, const QString& path);
void SetPathValue(TObject* root, const QString& path, const QVariant& value);

// Whether the property holds its default (the stream writer leaves it out).
bool IsDefaultValue(const TObject* obj, const PropInfo* p);
// Copies every published, writable property of a persistent of the same class.
void CopyProperties(TObject* dest, const TObject* source);

// "Button1: TButton", or the class name for unnamed objects; used in messages.
QString Describe(const TObject* obj);
[[noreturn]] void ThrowInvalidValue(const TObject* obj, const PropInfo* p, const QString& value, const QString& why = {});

} // namespace rtti
