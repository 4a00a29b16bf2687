#pragma once
// Run-time state shared by a compiled program: the value stack, the output
// sink, the exception classes and the table of built-in routines.
#include "Nodes.h"
#include "Program.h"

#include <functional>
#include <string>
#include <unordered_map>

namespace script {

using BuiltinFn = Value (*)(Ctx& c, Value* args, int n);

// How the static type of a built-in's result is found.
enum class RT : uint8_t { Void, Int, Float, Str, Bool, Char, Var, Cur, Date, Arg0, Set };

struct Builtin {
    const char* name;
    int minArgs, maxArgs;
    BuiltinFn fn;
    RT result;
    uint32_t varMask = 0;   // bit i: argument i is passed by reference
};

// The built-ins by lower-case name; filled once from each library file's table.
const std::unordered_map<std::string, const Builtin*>& Builtins();
void AddBuiltins(std::unordered_map<std::string, const Builtin*>& into, const Builtin* table, size_t n);
void RegisterStringRoutines(std::unordered_map<std::string, const Builtin*>& into);
void RegisterMathRoutines(std::unordered_map<std::string, const Builtin*>& into);
void RegisterDateRoutines(std::unordered_map<std::string, const Builtin*>& into);
void RegisterSystemRoutines(std::unordered_map<std::string, const Builtin*>& into);

// Exception classes known without declaration (Exception, EConvertError, ...).
const ClassDef* BuiltinClass(const std::string& lowerName);
const ClassDef* ExceptionClass();
Value NewObject(const ClassDef* cls);
Value MakeException(const ClassDef* cls, const std::string& message);
[[noreturn]] void Throw(Value exc);

// Output and the interactive routines are the host's; defaults write to stdout.
struct HostHooks {
    std::function<void(const std::string&)> write;           // WriteLn text (no line end)
    std::function<void(const std::string&)> showMessage;
    std::function<int(const std::string&, int, int)> messageDlg;  // text, type, buttons -> result
    std::function<bool(const std::string&, const std::string&, std::string&)> inputQuery;
    // Called about ten times a second while a run lasts, with the time it has
    // run so far in milliseconds; returning true stops the run. Called once
    // more with -1 when a run that was polled ends.
    std::function<bool(int64_t elapsedMs)> poll;
};

// What every new engine starts with; the program sets its dialogs here.
HostHooks& DefaultHostHooks();

class Runtime {
public:
    Runtime();
    HostHooks hooks;
    std::vector<Value> stack;   // sized on the first run
    std::vector<Value> globals;
    uint32_t randSeed = 0;
    std::atomic<bool> interrupt{false};      // what the running code checks
    std::atomic<bool> stopRequested{false};  // the user asked to stop
    std::atomic<bool> pollDue{false};        // time to call hooks.poll
    int64_t runStartMs = 0;                  // when the outermost run began
    int runDepth = 0;                        // nested runs (events fired by the script)
    bool polled = false;
    void RequestStop() { stopRequested = true; interrupt = true; }
    HostScope* host = nullptr;   // the engine's host, when it has one
    void Write(const std::string& s);
};

// Formatting shared by Format, FormatFloat, WriteLn and the conversions.
std::string FormatString(const std::string& fmt, const Value* args, int n);
std::string FormatFloatPattern(const std::string& pattern, double value);
std::string FloatToStrFixed(double d, int decimals, bool thousands);
std::string FloatToStrExp(double d, int precision, int expDigits);
std::string WriteFloat(double d, int width, int decimals);  // Write(x:w:d)
std::string DateTimeToString(double dt);
std::string FormatDateTimeStr(const std::string& fmt, double dt);
bool TryStrToInt(const std::string& s, int64_t& out);
bool TryStrToFloat(const std::string& s, double& out);

// Constants every script sees (True, MaxInt, mrOk, LongMonthNames...).
const std::unordered_map<std::string, std::pair<Value, TypeP>>& BuiltinConsts();

// Members reached by name at run time (host objects, variants).
struct MemberExpr;
Value GetMember(Ctx& c, MemberExpr& m);
void SetMember(Ctx& c, MemberExpr& m, Value v);

// Packs the listed values into an "array of const" value.
Value MakeArray(std::vector<Value> items, bool isStatic = false, int64_t low = 0);

} // namespace script
