#pragma once
// Scripter components: they stream with the form (SourceCode), compile and run
// their script, call its routines, and bind its procedures to the events of
// the form's components.
#include "Engine.h"
#include "ScriptHost.h"

#include "platform/rtti/Component.h"
#include "platform/rtti/Strings.h"

#include <memory>

VELMORA_EXCEPTION(EScriptError, Exception);

class TatPascalScripter : public TComponent {
    VCL_DECLARE_CLASS(TatPascalScripter)
public:
    explicit TatPascalScripter(TComponent* owner);
    ~TatPascalScripter() override;

    // The default script's text; fails with "Default script is not available" without one.
    TStrings* SourceCode() const;
    void SetSourceCode(TStrings* lines);
    bool HasDefaultScript() const { return source_ != nullptr; }
    void RemoveDefaultScript();
    void AddDefaultScript();

    void Compile();                 // throws EScriptError
    void Execute();                 // compiles when needed, runs the main block
    // Calls a routine of the script; arguments of var parameters come back changed.
    QVariant CallRoutine(const QString& name, QVariantList& args);
    QVariant CallRoutine(const QString& name) { QVariantList none; return CallRoutine(name, none); }
    bool HasRoutine(const QString& name);

    script::TEventSetMode EventSetMode() const { return host_->eventSetMode; }
    void SetEventSetMode(script::TEventSetMode m) { host_->eventSetMode = m; }
    // The event broker: every binding the script made, released together.
    void ReleaseEventBindings() { host_->ReleaseEvents(); }
    int EventBindingCount() const { return host_->BindingCount(); }

    bool Paused() const { return paused_; }
    void SetPaused(bool p) { paused_ = p; }
    void Stop() { engine_->RequestStop(); }

    script::Engine& ScriptEngine() { return *engine_; }
    void Notification(TComponent* component, TOperation operation) override;

protected:
    // The component whose owned components the script reaches by name.
    virtual TComponent* ScopeRoot() const { return nullptr; }
    void Loaded() override;

    // What the stream writes: the default script, or an empty list without one.
    TStrings* StreamedSource() const;

private:
    void SourceChanged() { compiled_ = false; }
    std::unique_ptr<TStringList> source_;
    std::unique_ptr<TStringList> empty_;
    std::unique_ptr<script::ScriptHost> host_;
    std::unique_ptr<script::Engine> engine_;
    bool compiled_ = false;
    bool paused_ = false;
    QString compiledText_;
};

// Bound to the form that owns it: the form's components are in scope.
class TatPascalFormScripter : public TatPascalScripter {
    VCL_DECLARE_CLASS(TatPascalFormScripter)
public:
    using TatPascalScripter::TatPascalScripter;

protected:
    TComponent* ScopeRoot() const override { return Owner(); }
};

// Streams with the form; the program does not drive it.
class TatScriptDebugger : public TComponent {
    VCL_DECLARE_CLASS(TatScriptDebugger)
public:
    using TComponent::TComponent;
};

namespace script {
// Registers the scripter classes for streaming and creation by name.
void RegisterScriptClasses();
}
