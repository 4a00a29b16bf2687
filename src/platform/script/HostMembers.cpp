// Members of host objects: library methods and properties first, then the
// published properties of the component model (nested, enumerations and sets
// by name, events bound by assigning a procedure name).
#include "AnsiText.h"
#include "HostBridge.h"
#include "ScriptHost.h"

#include "platform/rtti/Component.h"
#include "platform/rtti/PropAccess.h"

namespace script {

namespace {

// Presents a script call to a library procedure: arguments are read by index as QVariant, and the
// result is kept until Run fetches it. It borrows the context and the argument expressions, so it
// must not outlive the call. The expressions are null for property access, where nothing can be
// written back.
class ScriptMethodCall final : public MethodCall {
public:
    ScriptMethodCall(Ctx& c, TObject* self, const std::vector<Expr*>* exprs, std::vector<Value> vals)
        : c_(c), self_(self), exprs_(exprs), vals_(std::move(vals)) {}
    TObject* Self() const override { return self_; }
    int ArgCount() const override { return int(vals_.size()); }
    // An index out of range gives an invalid QVariant and not an error, so a procedure can probe
    // for optional arguments.
    QVariant Arg(int i) const override { return i >= 0 && i < int(vals_.size()) ? ToQVariant(vals_[size_t(i)]) : QVariant(); }
    void SetArg(int i, const QVariant& v) override
    {
        // Writing back needs an expression that names storage: a variable works, while a literal
        // or a property index raises. The number in the message counts from 0.
        if (!exprs_ || i < 0 || i >= int(exprs_->size()) || !(*exprs_)[size_t(i)]->isLvalue()) {
            char buf[96];
            std::snprintf(buf, sizeof buf, "Method expects argument %d as variable reference", i);
            Raise("Exception", buf);
        }
        Expr* e = (*exprs_)[size_t(i)];
        Value x = FromQVariant(v);
        e->assign(c_, CoerceTo(e->ty, std::move(x)));
        // Keeps later calls of Arg(i) in step with the new value. It is converted afresh because x
        // has been moved away.
        vals_[size_t(i)] = FromQVariant(v);
    }
    void SetResult(const QVariant& v) override { result_ = v; }
    const QVariant& Result() const { return result_; }

private:
    Ctx& c_;
    TObject* self_;
    const std::vector<Expr*>* exprs_;
    std::vector<Value> vals_;
    QVariant result_;
};

// Gives null if the runtime has no host or one of another kind; each caller tests for that and
// then does without libraries.
ScriptHost* HostOf(Ctx& c) { return dynamic_cast<ScriptHost*>(c.rt->host); }

Value Run(Ctx& c, const MethodProc& proc, TObject* self, const std::vector<Expr*>* exprs, std::vector<Value> vals, const QString& name)
{
    ScriptMethodCall call(c, self, exprs, std::move(vals));
    try {
        proc(call);
    } catch (const ::Exception& e) {
        // Exceptions of the procedure become script exceptions here, since CallHostMethod can be
        // reached without GetMember. The catch in GetMember and SetMember serves the
        // component-model calls, which do not pass through Run.
        const ClassDef* k = BuiltinClass(ToLower(e.ClassName()));
        Throw(MakeException(k ? k : ExceptionClass(), ToAnsi(e.Message())));
    }
    (void)name;
    return FromQVariant(call.Result());
}

std::vector<Value> Eval(Ctx& c, const std::vector<Expr*>& args)
{
    std::vector<Value> v;
    v.reserve(args.size());
    for (auto* a : args) {
        Value x = a->eval(c);
        // Replaces a link by a copy of its value; writing back to the variable goes through the
        // expressions instead.
        if (x.t == VT::Ref) x = Value(*x.ref);
        v.push_back(std::move(x));
    }
    return v;
}

void CheckArity(const ScriptHost::MethodDef& def, size_t n)
{
    // A negative argCount switches the check off. With minArgs 1 and argCount 3, one to three
    // arguments pass.
    if (def.argCount >= 0 && (int(n) < def.minArgs || int(n) > def.argCount))
        Raise("Exception", "Wrong number of arguments for '" + def.name.toStdString() + "'");
}

// Bit n stands for element n, the same layout HostSet builds: 5 is the set of elements 0 and 2.
Value SetToValue(int64_t bits)
{
    auto* s = new SetBuf;
    s->bits[0] = uint64_t(bits);
    return Value::Heaped(VT::Set, s);
}

} // namespace

Value CallHostMethod(Ctx& c, const ScriptHost::MethodDef& def, TObject* self, const std::vector<Expr*>& args)
{
    // Checked before the arguments are evaluated, so a call with the wrong count has no side
    // effects.
    CheckArity(def, args.size());
    return Run(c, def.proc, self, &args, Eval(c, args), def.name);
}

// Reads Obj[i] through the default property registered for the class, with the evaluated arguments
// as the index.
static Value Indexed(Ctx& c, TObject* obj, MemberExpr& m, const char* what)
{
    ScriptHost* host = HostOf(c);
    const ScriptHost::PropDef* d = host ? host->FindDefaultProp(obj->ClassType(), obj->ClassName()) : nullptr;
    if (!d || !d->getter) Raise("Exception", std::string("Class ") + obj->ClassName().toStdString() + " has no default property" + what);
    return Run(c, d->getter, obj, nullptr, Eval(c, m.args), "");
}

Value HostGet(Ctx& c, TObject* obj, MemberExpr& m)
{
    ScriptHost* host = HostOf(c);
    std::string l = ToLower(m.name);
    const ::ClassInfo* cls = obj->ClassType();
    if (m.name.empty()) return Indexed(c, obj, m, "");
    if (host) {
        // Library methods win over library properties, and both win over published properties of
        // the same name. A library property without a getter falls through to the published one.
        if (auto* d = host->FindMethod(cls, obj->ClassName(), l)) return CallHostMethod(c, *d, obj, m.args);
        if (auto* p = host->FindProp(cls, obj->ClassName(), l); p && p->getter)
            return Run(c, p->getter, obj, nullptr, Eval(c, m.args), m.name.c_str());
    }
    if (const PropInfo* p = rtti::GetPropInfo(obj, QString::fromStdString(m.name))) {
        Value v;
        // Sets are read as a bit mask and rebuilt by hand, because FromQVariant does not produce a
        // set value.
        if (p->Kind() == TypeKind::Set) v = SetToValue(rtti::GetOrdProp(obj, p));
        else if (p->Kind() == TypeKind::Class) v = Value::Host(rtti::GetObjectProp(obj, p));
        else v = FromQVariant(rtti::GetPropValue(obj, p));
        // An index on a published property applies to the object it holds: Obj.Lines[0] reads
        // Lines, then element 0 of that object's default property. A nil object or a plain value
        // raises.
        if (!m.args.empty()) {
            if (v.t != VT::Host || !v.host) Raise("Exception", "Property '" + m.name + "' is not indexed");
            return Indexed(c, v.host, m, "");
        }
        return v;
    }
    // Tried only after the lookups above, so a library or published member with this name takes
    // precedence.
    if (l == "free" || l == "destroy") {
        // The host's root component is refused; other objects are freed at once.
        if (auto* comp = As<TComponent>(obj); comp && host && comp == host->Root()) Raise("EInvalidOperation", "Cannot free the form from its script");
        obj->Free();
        return Value();
    }
    if (l == "classname") return Value::Str(obj->ClassName().toStdString());
    Raise("Exception", "Unknown member '" + m.name + "' of " + obj->ClassName().toStdString());
}

void HostSet(Ctx& c, TObject* obj, MemberExpr& m, Value v)
{
    ScriptHost* host = HostOf(c);
    std::string l = ToLower(m.name);
    const ::ClassInfo* cls = obj->ClassType();
    if (host && !m.name.empty()) {
        if (auto* p = host->FindProp(cls, obj->ClassName(), l); p && p->setter) {
            std::vector<Value> vals = Eval(c, m.args);
            // A setter gets the index first and the new value last: Obj.Cells[1, 2] := x passes 1,
            // 2, x.
            vals.push_back(std::move(v));
            Run(c, p->setter, obj, nullptr, std::move(vals), m.name.c_str());
            return;
        }
    }
    const PropInfo* p = m.name.empty() ? nullptr : rtti::GetPropInfo(obj, QString::fromStdString(m.name));
    // Two forms end here: Obj[i] := x writes to obj itself, Obj.Prop[i] := x to the object held by
    // Prop. If that object is nil, no default property is looked up and the write raises.
    if (m.name.empty() || (p && !m.args.empty())) {
        TObject* target = p ? rtti::GetObjectProp(obj, p) : obj;
        const ScriptHost::PropDef* d = host && target ? host->FindDefaultProp(target->ClassType(), target->ClassName()) : nullptr;
        if (!d || !d->setter) Raise("Exception", "Property '" + m.name + "' cannot be written with an index");
        std::vector<Value> vals = Eval(c, m.args);
        vals.push_back(std::move(v));
        Run(c, d->setter, target, nullptr, std::move(vals), "");
        return;
    }
    if (!p) Raise("Exception", "Unknown member '" + m.name + "' of " + obj->ClassName().toStdString());
    // Must precede the switch, whose cases test the tag of the value itself and not of a link to
    // it.
    if (v.t == VT::Ref) v = Value(*v.ref);
    switch (p->Kind()) {
    case TypeKind::Method:
        if (!host) Raise("Exception", "Events can only be bound by a scripter");
        // Assigning nil passes an empty name; anything else is turned into a string and taken as
        // the name of the procedure.
        if (v.t == VT::Host && !v.host) host->BindEvent(obj, p, QString());
        else host->BindEvent(obj, p, QString::fromStdString(ToStr(v)));
        return;
    case TypeKind::Set:
        if (v.t == VT::Set) { rtti::SetOrdProp(obj, p, v.h ? int64_t(v.set()->bits[0]) : 0); return; }
        // An array works as a set of ordinals: [0, 2] gives 1 or 4 = 5. Other values, such as a
        // string, leave the switch for SetPropValue.
        if (v.t == VT::Arr) {
            int64_t bits = 0;
            if (v.h) for (auto& e : v.arr()->v) bits |= int64_t(1) << ToInt(e);
            rtti::SetOrdProp(obj, p, bits);
            return;
        }
        break;
    case TypeKind::Class:
        if (v.t == VT::Host) { rtti::SetObjectProp(obj, p, v.host); return; }
        break;
    default: break;
    }
    rtti::SetPropValue(obj, p, ToQVariant(v));
}

Value HostConstruct(Ctx& c, MemberExpr& m)
{
    ScriptHost* host = HostOf(c);
    std::string l = ToLower(m.name);
    // A constructor registered by a library wins over the class's own Create. It runs without a
    // Self, as there is no object yet.
    if (host)
        if (auto* d = host->FindConstructor(ToLower(m.classRef), l)) return CallHostMethod(c, *d, nullptr, m.args);
    const ::ClassInfo* cls = rtti::FindClass(QString::fromStdString(m.classRef));
    if (cls && l == "create" && cls->CanCreate()) {
        // The first argument becomes the owner if it is a component; otherwise the object is
        // created without one. Further arguments are not evaluated.
        TComponent* owner = nullptr;
        if (!m.args.empty()) {
            Value o = m.args[0]->eval(c);
            if (o.t == VT::Host) owner = As<TComponent>(o.host);
        }
        return Value::Host(cls->Create(owner));
    }
    // Returns the class name as the script spelled it, whether or not such a class is registered.
    if (l == "classname") return Value::Str(m.classRef);
    Raise("Exception", "Unknown member '" + m.name + "' of class " + m.classRef);
}

} // namespace script
