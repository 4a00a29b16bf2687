// The "Classes" library: string lists as scripts know them (Add, Strings[i],
// Count, Text, CommaText, Values, Sorted...), loaded by every engine.
#include "Library.h"
#include "ScriptHost.h"

#include "platform/rtti/Strings.h"

namespace script {

namespace {

// The cast is unchecked, so use it only in members defined for TStrings or its descendants.
TStrings* List(MethodCall& m) { return static_cast<TStrings*>(m.Self()); }
// A value that does not convert to a number becomes 0, as QVariant's toInt does.
int Index(MethodCall& m, int i = 0) { return m.Arg(i).toInt(); }

// The lambdas capture nothing and reach the list and arguments through the MethodCall, so the
// library object holds no state for them.
class ClassesLibrary final : public TatScripterLibrary {
public:
    QString LibraryName() const override { return QStringLiteral("Classes"); }
    void Init(LibraryDefiner& d) override
    {
        ClassDefiner& s = d.DefineClass(QStringLiteral("TStrings"));
        s.DefineMethod("Add", 1, ResultKind::Integer, [](MethodCall& m) { m.SetResult(List(m)->Add(m.Arg(0).toString())); });
        s.DefineMethod("Append", 1, ResultKind::None, [](MethodCall& m) { List(m)->Append(m.Arg(0).toString()); });
        s.DefineMethod("Clear", 0, ResultKind::None, [](MethodCall& m) { List(m)->Clear(); });
        // The index is tested before the list is touched, so a bad one raises the list error
        // naming that index.
        s.DefineMethod("Delete", 1, ResultKind::None, [](MethodCall& m) { CheckIndex(m, Index(m)); List(m)->Delete(Index(m)); });
        s.DefineMethod("Insert", 2, ResultKind::None, [](MethodCall& m) { List(m)->Insert(Index(m), m.Arg(1).toString()); });
        s.DefineMethod("IndexOf", 1, ResultKind::Integer, [](MethodCall& m) { m.SetResult(List(m)->IndexOf(m.Arg(0).toString())); });
        s.DefineMethod("IndexOfName", 1, ResultKind::Integer, [](MethodCall& m) { m.SetResult(List(m)->IndexOfName(m.Arg(0).toString())); });
        s.DefineMethod("Exchange", 2, ResultKind::None, [](MethodCall& m) { List(m)->Exchange(Index(m), Index(m, 1)); });
        s.DefineMethod("Move", 2, ResultKind::None, [](MethodCall& m) { List(m)->Move(Index(m), Index(m, 1)); });
        s.DefineMethod("AddStrings", 1, ResultKind::None, [](MethodCall& m) {
            List(m)->AddStrings(dynamic_cast<TStrings*>(m.Arg(0).value<TObject*>()));
        });
        // The null setter means Count has no write side; Names below is the same.
        s.DefineProp("Count", 0, [](MethodCall& m) { m.SetResult(List(m)->Count()); }, nullptr);
        // Index arguments come before the assigned value: storing 'x' at index 2 arrives as Arg(0)
        // = 2 and Arg(1) = 'x'.
        s.DefineProp("Strings", 1,
                     [](MethodCall& m) { CheckIndex(m, Index(m)); m.SetResult(List(m)->Get(Index(m))); },
                     [](MethodCall& m) { CheckIndex(m, Index(m)); List(m)->Put(Index(m), m.Arg(1).toString()); }, true);
        // Without an index the assigned value is Arg(0), unlike in Strings and Values.
        s.DefineProp("Text", 0, [](MethodCall& m) { m.SetResult(List(m)->Text()); },
                     [](MethodCall& m) { List(m)->SetText(m.Arg(0).toString()); });
        s.DefineProp("CommaText", 0, [](MethodCall& m) { m.SetResult(List(m)->CommaText()); },
                     [](MethodCall& m) { List(m)->SetCommaText(m.Arg(0).toString()); });
        // The index here is a name, not a position, so there is no range check; Names takes a
        // position and has one.
        s.DefineProp("Values", 1, [](MethodCall& m) { m.SetResult(List(m)->Values(m.Arg(0).toString())); },
                     [](MethodCall& m) { List(m)->SetValue(m.Arg(0).toString(), m.Arg(1).toString()); });
        s.DefineProp("Names", 1, [](MethodCall& m) { CheckIndex(m, Index(m)); m.SetResult(List(m)->Names(Index(m))); }, nullptr);
        // Members that need the concrete list class are defined here, which is what allows their
        // casts to TStringList. The constructor wraps its result as TObject*, the same type
        // AddStrings asks the QVariant for.
        ClassDefiner& l = d.DefineClass(QStringLiteral("TStringList"));
        // the script owns what it creates and frees it with Free
        l.DefineConstructor("Create", 0, [](MethodCall& m) { m.SetResult(QVariant::fromValue<TObject*>(new TStringList)); });
        l.DefineProp("Sorted", 0, [](MethodCall& m) { m.SetResult(static_cast<TStringList*>(m.Self())->Sorted()); },
                     [](MethodCall& m) { static_cast<TStringList*>(m.Self())->SetSorted(m.Arg(0).toBool()); });
        l.DefineMethod("Sort", 0, ResultKind::None, [](MethodCall& m) { static_cast<TStringList*>(m.Self())->Sort(); });
        // The position comes back through the second argument: the closing {1} marks Arg(1) as by
        // reference, and SetArg writes it whether or not the text was found. The function result
        // tells the two cases apart.
        l.DefineMethod("Find", 2, ResultKind::Boolean, [](MethodCall& m) {
            int index = 0;
            bool found = static_cast<TStringList*>(m.Self())->Find(m.Arg(0).toString(), index);
            m.SetArg(1, index);
            m.SetResult(found);
        }, {1});
    }

private:
    static void CheckIndex(MethodCall& m, int i)
    {
        // With three lines, 0 to 2 pass while -1 and 3 throw; an empty list refuses every index.
        if (i < 0 || i >= List(m)->Count())
            throw EStringListError(QStringLiteral("List index (%1) out of bounds").arg(i));
    }
};

} // namespace

void RegisterBuiltinLibraries()
{
    // The flag lasts for the whole process, so repeated calls register the library once.
    static bool done = false;
    if (done) return;
    done = true;
    RegisterScripterLibrary<ClassesLibrary>(false);
}

} // namespace script
