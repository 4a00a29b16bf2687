#include "Object.h"
#include "Filer.h"

// TObject has no parent and no factory of its own; nothing creates it by name.
const ClassInfo* TObject::StaticClass()
{
    static const ClassInfo* info = rtti::detail::MakeClassInfo("TObject", nullptr, nullptr, [](ClassInfo&) {});
    return info;
}

VCL_DEFINE_ABSTRACT_CLASS(TPersistent, TObject, NoProperties<TPersistent>)

void TPersistent::Assign(TPersistent* source)
{
    if (source) source->AssignTo(this);
    else AssignTo(nullptr);
}

void TPersistent::AssignTo(TPersistent* dest)
{
    QString src = ClassName();
    QString dst = dest ? dest->ClassName() : QStringLiteral("nil");
    throw EConvertError(QStringLiteral("Cannot assign a %1 to a %2").arg(src, dst));
}

void TPersistent::DefineProperties(TFiler&) {}

QString TPersistent::GetNamePath() const { return ClassName(); }
