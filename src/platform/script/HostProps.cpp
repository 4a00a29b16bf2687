// Published properties of host objects, read and written by name.
#include "HostBridge.h"

#include "platform/rtti/PropAccess.h"

namespace script {

// Looks up the member name alone, without consulting m.args; an unknown name raises instead of
// returning an empty value.
Value HostGet(Ctx&, TObject* obj, MemberExpr& m)
{
    const PropInfo* p = rtti::GetPropInfo(obj, QString::fromStdString(m.name));
    if (!p) Raise("Exception", "Unknown member '" + m.name + "' of " + obj->ClassName().toStdString());
    return FromQVariant(rtti::GetPropValue(obj, p));
}

// The value is not checked here against the property's kind; it goes to SetPropValue as ToQVariant
// delivers it.
void HostSet(Ctx&, TObject* obj, MemberExpr& m, Value v)
{
    const PropInfo* p = rtti::GetPropInfo(obj, QString::fromStdString(m.name));
    if (!p) Raise("Exception", "Unknown member '" + m.name + "' of " + obj->ClassName().toStdString());
    rtti::SetPropValue(obj, p, ToQVariant(v));
}

} // namespace script
