#include "ScriptCheck.h"
#include "Engine.h"
#include "ExprNodes.h"
#include "ScriptHost.h"

namespace script {

namespace {

// The form's components by name, standing for objects the check never
// touches; every other name goes to a host with the libraries loaded.
class CheckScope final : public HostScope {
public:
    CheckScope(const QStringList& names) : names_(names), host_(nullptr, nullptr) {}
    Expr* Resolve(const std::string& name, std::vector<Expr*>* args, bool hasArgs) override
    {
        if (!hasArgs && names_.contains(QString::fromStdString(ToLower(name))))
            return new ConstExpr(Value::Host(nullptr), types::Host());
        return host_.Resolve(name, args, hasArgs);
    }
    bool Uses(const std::string& lowerName) override { return host_.Uses(lowerName); }
    bool IsClassName(const std::string& lowerName) override { return host_.IsClassName(lowerName); }

private:
    const QStringList& names_;
    ScriptHost host_;
};

} // namespace

SourceChecker::SourceChecker(const QStringList& componentNames)
{
    for (const QString& n : componentNames) names_ << n.toLower();
    names_ << QStringLiteral("form");  // a form scripter's name for its form
    // The tables the compiler fills on first use are filled here, on the
    // owning thread, so checks elsewhere only read them.
    ScriptHost warm(nullptr, nullptr);
    std::vector<Expr*> none;
    delete warm.Resolve("__velmora_warm_up__", &none, false);
}

CheckResult SourceChecker::Check(const std::string& source) const
{
    CheckResult r;
    // Declared first, so that it outlives every node: the host and the
    // engine below delete theirs before it goes.
    NodeArena arena;
    NodeArena::Use inArena(arena);
    CheckScope scope(names_);
    Engine engine(&scope);
    try {
        engine.Compile(source);
    } catch (const ScriptFailure& f) {
        r.ok = false;
        r.line = f.line;
        r.col = f.col;
        r.message = f.message;
    } catch (const std::exception& e) {
        r.ok = false;
        r.message = e.what();
    }
    return r;
}

} // namespace script
