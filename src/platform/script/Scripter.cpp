/*
 * Ties a script's text, its host and its engine together in a component that streams with the
 * form. Compile gives the host its root, resets its libraries and hands the joined text to the
 * engine; Execute and CallRoutine compile first when compiled_ is false. A change of the source
 * clears that flag. Script failures leave as EScriptError, and Notification passes freed
 * components on to the host so that no binding to them remains.
 */
#include "Scripter.h"
#include "AnsiText.h"
#include "HostBridge.h"

#include "platform/rtti/PropAccess.h"

VCL_DEFINE_CLASS(TatPascalScripter, TComponent, [](ClassBuilder<TatPascalScripter>& b) {
    b.Obj<&TatPascalScripter::StreamedSource, &TatPascalScripter::SetSourceCode>("SourceCode", VCL_CLASS_TYPE(TStrings));
})
VCL_DEFINE_CLASS(TatPascalFormScripter, TatPascalScripter, NoProperties<TatPascalFormScripter>)
VCL_DEFINE_CLASS(TatScriptDebugger, TComponent, NoProperties<TatScriptDebugger>)

TatPascalScripter::TatPascalScripter(TComponent* owner)
    : TComponent(owner), empty_(std::make_unique<TStringList>())
{
    AddDefaultScript();
    // The root stays null here, because a virtual call in a constructor would not reach the
    // ScopeRoot of a derived class. Compile sets it.
    host_ = std::make_unique<script::ScriptHost>(this, nullptr);
    engine_ = std::make_unique<script::Engine>(host_.get());
    host_->SetEngine(engine_.get());
}

TatPascalScripter::~TatPascalScripter()
{
    // Handlers go back first, while engine and host both exist; the engine goes before the host it
    // was built on.
    host_->ReleaseEvents();
    engine_.reset();
}

void TatPascalScripter::AddDefaultScript()
{
    if (source_) return;
    source_ = std::make_unique<TStringList>();
    source_->OnChange = [this] { SourceChanged(); };
}

void TatPascalScripter::RemoveDefaultScript()
{
    source_.reset();
    compiled_ = false;
}

TStrings* TatPascalScripter::SourceCode() const
{
    if (!source_) throw EScriptError(QStringLiteral("Default script is not available"));
    return source_.get();
}

TStrings* TatPascalScripter::StreamedSource() const { return source_ ? source_.get() : empty_.get(); }

void TatPascalScripter::SetSourceCode(TStrings* lines)
{
    SourceCode()->Assign(lines);
    compiled_ = false;
}

void TatPascalScripter::Loaded()
{
    TComponent::Loaded();
    compiled_ = false;
}

void TatPascalScripter::Compile()
{
    QString text = SourceCode()->ToStringList().join(QLatin1Char('\n'));
    // Root and libraries must be in place before the engine compiles, since names are resolved
    // against them.
    host_->SetRoot(ScopeRoot());
    host_->Reset();
    try {
        engine_->Compile(text.toStdString());
    } catch (const script::ScriptFailure& f) {
        compiled_ = false;
        throw EScriptError(QString::fromStdString(f.text));
    }
    compiled_ = true;
    compiledText_ = text;
}

void TatPascalScripter::Execute()
{
    if (paused_) throw EScriptError(QStringLiteral("Script is paused"));
    // The text is compared as well as the flag, so a change that did not fire OnChange still leads
    // to a new compilation.
    if (!compiled_ || compiledText_ != SourceCode()->ToStringList().join(QLatin1Char('\n'))) Compile();
    try {
        engine_->Run();
    } catch (const script::ScriptFailure& f) {
        throw EScriptError(script::FromAnsi(f.text));
    }
}

bool TatPascalScripter::HasRoutine(const QString& name)
{
    if (!compiled_) Compile();
    return engine_->HasRoutine(name.toStdString());
}

QVariant TatPascalScripter::CallRoutine(const QString& name, QVariantList& args)
{
    if (!compiled_) Compile();
    std::vector<script::Value> vals;
    for (auto& a : args) vals.push_back(script::FromQVariant(a));
    script::Value r;
    try {
        r = engine_->Call(name.toStdString(), vals);
    } catch (const script::ScriptFailure& f) {
        throw EScriptError(script::FromAnsi(f.text));
    }
    // All arguments are copied back; those of var parameters carry the routine's changes.
    for (int i = 0; i < args.size() && size_t(i) < vals.size(); ++i) args[i] = script::ToQVariant(vals[size_t(i)]);
    return script::ToQVariant(r);
}

void TatPascalScripter::Notification(TComponent* component, TOperation operation)
{
    TComponent::Notification(component, operation);
    if (operation == opRemove && host_) host_->Forget(component);
}

void script::RegisterScriptClasses()
{
    rtti::RegisterClasses({TatPascalScripter::StaticClass(), TatPascalFormScripter::StaticClass(), TatScriptDebugger::StaticClass()});
}
