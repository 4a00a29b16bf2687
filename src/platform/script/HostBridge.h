#pragma once
// Host objects seen from scripts: values cross as QVariant, published
// properties go through the component model, methods through libraries.
#include "ExprNodes.h"

#include <QVariant>

namespace script {

Value FromQVariant(const QVariant& v);
QVariant ToQVariant(const Value& v);

Value HostGet(Ctx& c, TObject* obj, MemberExpr& m);
void HostSet(Ctx& c, TObject* obj, MemberExpr& m, Value v);
Value HostConstruct(Ctx& c, MemberExpr& m);   // TClass.Create(...) of a host class

} // namespace script
