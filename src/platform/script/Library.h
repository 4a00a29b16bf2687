#pragma once
// Script libraries: what a platform module or the program makes reachable from
// scripts beyond published properties. A library defines its contents when a
// scripter loads it: classes with methods and properties, global routines,
// constants and event adapters. Values cross as QVariant (objects as TObject*).
#include <QString>
#include <QVariant>
#include <QVariantList>

#include <functional>
#include <memory>
#include <vector>

class TObject;
class TComponent;

namespace script {

enum class ResultKind { None, Integer, Float, String, Boolean, Variant, Object };

// What a method callback sees: the object it is called on, its arguments by
// index, and the way back for by-reference arguments and the result.
class MethodCall {
public:
    virtual ~MethodCall() = default;
    virtual TObject* Self() const = 0;
    virtual int ArgCount() const = 0;
    virtual QVariant Arg(int index) const = 0;
    // Fails with "Method expects argument %d as variable reference" when the
    // script passed a value rather than a variable.
    virtual void SetArg(int index, const QVariant& value) = 0;
    virtual void SetResult(const QVariant& value) = 0;
};
using MethodProc = std::function<void(MethodCall&)>;

// Calls the script procedure bound to an event; `args` are the event's
// parameters (Sender first); by-reference ones come back changed.
using ScriptProcCaller = std::function<void(QVariantList& args)>;
using EventAdapterProc = std::function<void(const ScriptProcCaller& callProc, QVariantList& args)>;

class ClassDefiner {
public:
    virtual ~ClassDefiner() = default;
    // argCount < 0: any number; byRef: indexes of arguments passed by reference.
    virtual ClassDefiner& DefineMethod(const QString& name, int argCount, ResultKind result, MethodProc proc,
                                       std::vector<int> byRef = {}, int minArgs = -1) = 0;
    // A property with accessors; indexed properties take their index as Arg(0).
    // The default property answers Obj[i].
    virtual ClassDefiner& DefineProp(const QString& name, int indexCount, MethodProc getter, MethodProc setter,
                                     bool isDefault = false) = 0;
    // A constructor reached as TClass.Create(...) (Self() is nullptr; the result is the object).
    virtual ClassDefiner& DefineConstructor(const QString& name, int argCount, MethodProc proc, int minArgs = -1) = 0;
};

class LibraryDefiner {
public:
    virtual ~LibraryDefiner() = default;
    // The scripter component loading the library (nullptr for a bare engine).
    virtual TComponent* Scripter() const = 0;
    virtual ClassDefiner& DefineClass(const QString& className) = 0;
    virtual void DefineMethod(const QString& name, int argCount, ResultKind result, MethodProc proc,
                              std::vector<int> byRef = {}, int minArgs = -1) = 0;
    virtual void AddConstant(const QString& name, const QVariant& value) = 0;
    // Adapters for an event type by its type name ("TNotifyEvent", "TKeyEvent"...).
    virtual void DefineEventAdapter(const QString& eventTypeName, EventAdapterProc proc) = 0;
};

class TatScripterLibrary {
public:
    virtual ~TatScripterLibrary() = default;
    virtual void Init(LibraryDefiner& definer) = 0;
    virtual QString LibraryName() const = 0;
};

using LibraryFactory = std::function<std::unique_ptr<TatScripterLibrary>()>;

// Enters a library in the global list. loadOnUses false: every engine loads it;
// true: only a script whose uses clause names it (without regard to case).
void RegisterScripterLibrary(LibraryFactory factory, bool loadOnUses);
template <class L> void RegisterScripterLibrary(bool loadOnUses)
{
    RegisterScripterLibrary([] { return std::make_unique<L>(); }, loadOnUses);
}
void UnregisterScripterLibraries(const QString& libraryName);
// A unit a uses clause may name whose classes need nothing beyond their
// published properties.
void RegisterUnitName(const QString& unitName, bool loadOnUses);

} // namespace script
