#pragma once
// The host side of one engine: the form whose components scripts reach by
// name, the libraries it loaded, and the event bindings it made (its broker).
#include "Library.h"
#include "Program.h"

#include "platform/rtti/ClassInfo.h"

#include <map>
#include <memory>
#include <string>
#include <unordered_map>

namespace script {

class Engine;

enum TEventSetMode { esReplaceEvent, esAddEventOnTop, esAddEventOnBottom };

class ScriptHost final : public HostScope, public LibraryDefiner {
public:
    ScriptHost(TComponent* scripter, TComponent* root);
    ~ScriptHost() override;

    void SetEngine(Engine* e) { engine_ = e; }
    void SetRoot(TComponent* root) { root_ = root; }
    TComponent* Root() const { return root_; }
    // Loads the libraries registered for every engine (again after a reset).
    void LoadDefaultLibraries();
    void Reset();

    // HostScope
    Expr* Resolve(const std::string& name, std::vector<Expr*>* args, bool hasArgs) override;
    bool Uses(const std::string& lowerName) override;
    bool IsClassName(const std::string& lowerName) override;

    // LibraryDefiner
    TComponent* Scripter() const override { return scripter_; }
    ClassDefiner& DefineClass(const QString& className) override;
    void DefineMethod(const QString& name, int argCount, ResultKind result, MethodProc proc,
                      std::vector<int> byRef = {}, int minArgs = -1) override;
    void AddConstant(const QString& name, const QVariant& value) override;
    void DefineEventAdapter(const QString& eventTypeName, EventAdapterProc proc) override;

    struct MethodDef {
        QString name;
        int argCount = 0, minArgs = 0;
        ResultKind result = ResultKind::None;
        MethodProc proc;
        std::vector<int> byRef;
    };
    struct PropDef {
        int indexCount = 0;
        MethodProc getter, setter;
    };
    struct ClassDefs;
    const MethodDef* FindMethod(const ::ClassInfo* cls, const QString& className, const std::string& lower) const;
    const PropDef* FindProp(const ::ClassInfo* cls, const QString& className, const std::string& lower) const;
    const PropDef* FindDefaultProp(const ::ClassInfo* cls, const QString& className) const;
    const MethodDef* FindConstructor(const std::string& classLower, const std::string& lower) const;

    // Event binding: assigning a procedure name to an event property.
    TEventSetMode eventSetMode = esReplaceEvent;
    void BindEvent(TObject* obj, const PropInfo* prop, const QString& procName);
    void ReleaseEvents();                  // restores every handler the bindings replaced
    void Forget(TObject* obj);             // the object is being freed
    int BindingCount() const { return int(bindings_.size()); }

private:
    struct Binding {
        TObject* obj;
        const PropInfo* prop;
        MethodRef previous;
    };
    void Load(TatScripterLibrary* lib);
    void CallProc(const QString& procName, QVariantList& args);

    TComponent* scripter_;
    TComponent* root_;
    Engine* engine_ = nullptr;
    std::vector<std::unique_ptr<TatScripterLibrary>> loaded_;
    std::vector<std::string> loadedNames_;
    std::unordered_map<std::string, std::unique_ptr<ClassDefs>> classes_;
    std::unordered_map<std::string, MethodDef> globals_;
    std::unordered_map<std::string, QVariant> consts_;
    std::unordered_map<std::string, EventAdapterProc> adapters_;
    std::vector<Binding> bindings_;
    std::vector<std::unique_ptr<Expr>> ownedExprs_;
    std::vector<std::unique_ptr<Type>> classRefTypes_;
    std::shared_ptr<ScriptHost*> alive_;
};

// Calls a library method with the script's argument expressions; arguments
// that are variables can be written back.
Value CallHostMethod(Ctx& c, const ScriptHost::MethodDef& def, TObject* self, const std::vector<Expr*>& args);

} // namespace script
