/*
 * Turns a component and what it owns into the binary stream. A component goes out as prefix, class
 * name, name, property list and child list, with an end mark closing each of the two lists.
 * WriteProperties goes through the published properties and WriteProperty picks the form of each
 * value; owned persistents lead back into WriteProperties with a longer prefix_, which
 * WritePropName puts before each name. root_ decides how references are spelled and, together with
 * written_, which owned components still have to be written after the regular children.
 */
#include "Writer.h"
#include "platform/rtti/Collection.h"
#include "platform/rtti/Component.h"
#include "platform/rtti/PropAccess.h"

#include <vector>

using namespace streaming;


TWriter::TWriter(QByteArray& out) : values_(out) {}

// Clearing written_ lets one writer produce several streams in turn. The previous root comes back
// on both exits, so a failed write leaves no stale root behind.
void TWriter::WriteRootComponent(TComponent* root)
{
    TComponent* old = root_;
    root_ = root;
    written_.clear();
    WriteSignature();
    try {
        WriteComponent(root);
    } catch (...) {
        root_ = old;
        throw;
    }
    root_ = old;
}

void TWriter::WriteComponent(TComponent* c)
{
    // The destructor pairs EndWriting with BeginWriting on every way out, including an exception
    // from a property or a child.
    struct WritingGuard {
        TComponent* c;
        ~WritingGuard() { c->EndWriting(); }
    } guard{c};
    c->BeginWriting();
    written_.insert(c);

    // Both flags may be set: an inherited inline component has 1 | 4 = 5, a prefix byte of 0xF5.
    // ffChildPos is not used here, hence the position 0.
    uint8_t flags = 0;
    if (c->ComponentState().Contains(csAncestor)) flags |= ffInherited;
    if (c->ComponentState().Contains(csInline)) flags |= ffInline;
    values_.WritePrefix(flags, 0);
    values_.WriteClassName(c->ClassName().toLatin1());
    values_.WriteShortStr(c->Name().toLatin1());
    QString oldPrefix = prefix_;
    prefix_.clear();
    WriteProperties(c, 0);
    prefix_ = oldPrefix;
    WriteListEnd();

    // The children are gathered first and written afterwards, so no nested WriteComponent runs
    // inside the GetChildren walk.
    std::vector<TComponent*> children;
    c->GetChildren([&](TComponent* child) { children.push_back(child); }, root_ ? root_ : c);
    for (TComponent* child : children) WriteComponent(child);
    // The root's non-visual components, for roots whose class lists no children
    // itself; controls come through their parents' GetChildren.
    if (c == root_)
        for (TComponent* owned : std::vector<TComponent*>(c->ComponentList()))
            if (!written_.contains(owned) && !owned->HasParent()) WriteComponent(owned);
    // Closes the child list and is needed even when there are no children; the earlier end mark
    // closed only the properties.
    WriteListEnd();
}

void TWriter::WriteProperties(TObject* obj, int depth)
{
    // Each nested persistent adds one to depth, so one that leads back to itself ends in an
    // exception instead of exhausting the stack.
    if (depth > MaxNesting) throw EWriteError(QStringLiteral("Objects nested too deeply: %1").arg(prefix_));
    for (const PropInfo* p : obj->ClassType()->Properties())
        if (p->IsStored(obj)) WriteProperty(obj, p, depth);
    // Runs while prefix_ still names this object, so extra data defined by a persistent at
    // "Lines." gets a name such as Lines.Strings.
    if (auto* persistent = As<TPersistent>(obj)) persistent->DefineProperties(*this);
}

void TWriter::WritePropName(const QString& name) { values_.WriteShortStr((prefix_ + name).toLatin1()); }

// With root_ as owner the result is plain "Edit1"; a component owned by a named "Data1" gives
// "Data1.Edit1". An empty result tells WriteProperty to leave the property out.
QString TWriter::ReferenceName(TComponent* c) const
{
    if (c == root_) return c->Name().isEmpty() ? QString() : QStringLiteral("Owner");
    if (c->Name().isEmpty()) return {};
    if (c->Owner() == root_) return c->Name();
    if (c->Owner() && !c->Owner()->Name().isEmpty()) return c->Owner()->Name() + u'.' + c->Name();
    return c->Name();
}

// Each case settles whether there is a value before it calls WritePropName, because a name with no
// value after it would make the rest of the list unreadable.
void TWriter::WriteProperty(TObject* obj, const PropInfo* p, int depth)
{
    const TypeInfo* t = p->type;
    switch (p->Kind()) {
    case TypeKind::Integer:
    case TypeKind::Int64:
    case TypeKind::Char:
    case TypeKind::WChar:
    case TypeKind::Enumeration:
    case TypeKind::Set: {
        if (!p->getOrd || rtti::IsDefaultValue(obj, p)) return;
        int64_t v = p->getOrd(obj);
        WritePropName(p->name);
        QString ident;
        if (p->Kind() == TypeKind::Enumeration) {
            // Booleans share the Enumeration kind but have their own value form. An ordinal
            // outside the enumeration's names falls back to a plain integer.
            if (t == rtti::TypeBoolean()) values_.WriteValue(StreamValue::Bool(v != 0));
            else if (v >= 0 && v < t->EnumCount()) WriteIdent(t->enumNames[int(v)]);
            else values_.WriteInteger(v);
        } else if (p->Kind() == TypeKind::Set) {
            StreamValue s;
            s.type = ValueType::Set;
            const TypeInfo* e = t->compType;
            // Bit i stands for the enumeration's name i, so v = 5 writes names 0 and 2. The limit
            // of 64 keeps the shift within the width of the integer.
            for (int i = 0; i < 64 && i < e->EnumCount(); ++i)
                if (uint64_t(v) & (uint64_t(1) << i)) s.setNames << e->enumNames[i].toLatin1();
            values_.WriteValue(s);
        } else if (p->Kind() == TypeKind::Char || p->Kind() == TypeKind::WChar) {
            values_.WriteString(QString(QChar(char16_t(v))));
        } else if (t->idents && t->idents->ToIdent(v, ident)) {
            WriteIdent(ident);
        } else {
            values_.WriteInteger(v);
        }
        return;
    }
    case TypeKind::Float: {
        if (!p->getFloat || rtti::IsDefaultValue(obj, p)) return;
        double d = p->getFloat(obj);
        StreamValue v;
        if (t->floatType == FloatType::Currency) {
            // Through the scaled integer, so 12.34 is written as 123400 / 10000 exactly.
            v.integer = CurrencyFromDouble(d);
            v.real = (long double)v.integer / 10000.0L;
            v.type = extendedFloats_ ? ValueType::Extended : ValueType::Currency;
        } else {
            v.real = d;
            // The order matters: extendedFloats_ overrides everything, and a date is recognised
            // before its storage size is looked at. A plain double has no case of its own and goes
            // out as Extended.
            v.type = extendedFloats_ ? ValueType::Extended
                     : t->isDateTime ? ValueType::Date
                     : t->floatType == FloatType::Single ? ValueType::Single
                                                         : ValueType::Extended;
        }
        WritePropName(p->name);
        values_.WriteValue(v);
        return;
    }
    case TypeKind::String:
    case TypeKind::LString:
    case TypeKind::WString:
        if (!p->getStr || rtti::IsDefaultValue(obj, p)) return;
        WritePropName(p->name);
        values_.WriteString(p->getStr(obj));
        return;
    case TypeKind::Method: {
        if (!p->getMethod) return;
        QString name = p->getMethod(obj).Name();
        if (name.isEmpty()) return;
        WritePropName(p->name);
        WriteIdent(name);
        return;
    }
    case TypeKind::Variant: {
        if (!p->getVariant) return;
        QVariant v = p->getVariant(obj);
        if (v.isNull() || !v.isValid()) return;
        WritePropName(p->name);
        switch (v.typeId()) {
        case QMetaType::Bool: values_.WriteValue(StreamValue::Bool(v.toBool())); break;
        case QMetaType::Int:
        case QMetaType::LongLong:
        case QMetaType::UInt: values_.WriteInteger(v.toLongLong()); break;
        case QMetaType::Double:
        case QMetaType::Float: {
            StreamValue f;
            f.type = ValueType::Extended;
            f.real = v.toDouble();
            values_.WriteValue(f);
            break;
        }
        // Types without a case above, such as QMetaType::ULongLong, are written as their text.
        default: values_.WriteString(v.toString());
        }
        return;
    }
    case TypeKind::Class: {
        if (!p->getObj) return;
        TObject* value = p->getObj(obj);
        if (!value) return;
        const ClassInfo* declared = t->ClassType();
        // A component here is a reference, so only its name is written; its contents come from
        // WriteComponent.
        if (auto* comp = As<TComponent>(value); comp && (!declared || declared->IsComponentClass())) {
            QString ref = ReferenceName(comp);
            if (ref.isEmpty()) return;
            WritePropName(p->name);
            WriteIdent(ref);
        } else if (auto* coll = As<TCollection>(value)) {
            WritePropName(p->name);
            WriteCollection(coll);
        } else if (As<TPersistent>(value)) {
            // The persistent gets no tag of its own. Inside Font the prefix is "Font.", and a
            // further level appends to it; if nothing in it is written, the stream shows no trace
            // of it.
            QString old = prefix_;
            prefix_ += p->name + u'.';
            WriteProperties(value, depth + 1);
            prefix_ = old;
        }
        return;
    }
    default: return;
    }
}

void TWriter::WriteCollection(TCollection* c)
{
    // Each item is a List tag, its properties and an end mark; a last end mark closes the
    // collection. An empty collection is therefore just the tag and one end mark.
    values_.WriteValueType(ValueType::Collection);
    QString old = prefix_;
    for (int i = 0; i < c->Count(); ++i) {
        values_.WriteValueType(ValueType::List);
        // Names inside an item are relative to that item, so the path leading to the collection
        // must not appear in them.
        prefix_.clear();
        WriteProperties(c->Items(i), 1);
        WriteListEnd();
    }
    prefix_ = old;
    WriteListEnd();
}

void TWriter::DefineProperty(const QString& name, ReadProc, WriteProc write, bool hasData)
{
    // The write callback is called only when there is data; the read callback has no use in a
    // writer.
    if (!hasData || !write) return;
    WritePropName(name);
    values_.WriteValue(write());
}

void TWriter::DefineBinaryProperty(const QString& name, ReadBinary, WriteBinary write, bool hasData)
{
    if (!hasData || !write) return;
    WritePropName(name);
    values_.WriteValue(StreamValue::Binary(write()));
}
