#pragma once
// The one public entry of the script engine: compile a source, run its main
// block, call one of its routines by name. Failures come out as ScriptFailure
// with the line, column, routine and message.
#include "Program.h"
#include "Runtime.h"

#include <exception>
#include <memory>
#include <string>
#include <vector>

namespace script {

struct ScriptFailure : std::exception {
    bool compileError = false;
    int line = 0, col = 0;
    std::string routine;
    std::string className;   // the exception class of a run-time failure
    std::string message;
    std::string text;        // "line, column: message"
    const char* what() const noexcept override { return text.c_str(); }
};

class Engine {
public:
    explicit Engine(HostScope* host = nullptr);
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    void Compile(const std::string& source);   // throws ScriptFailure
    bool IsCompiled() const { return program_ != nullptr; }
    void Run();                                 // the main block; throws ScriptFailure
    bool HasRoutine(const std::string& name) const;
    const Routine* FindRoutine(const std::string& name) const;
    // Arguments of var parameters are written back into `args`.
    Value Call(const std::string& name, std::vector<Value>& args);
    Value Call(const std::string& name) { std::vector<Value> none; return Call(name, none); }
    // A global variable by name (tests and the host read results through it).
    Value Global(const std::string& name) const;

    Runtime& Rt() { return rt_; }
    HostHooks& Hooks() { return rt_.hooks; }
    void RequestStop() { rt_.RequestStop(); }
    const std::vector<std::string>& UsedUnits() const;
    int ExitCode() const { return exitCode_; }   // set by Halt(n)

private:
    [[noreturn]] void Fail(const ScriptError& e) const;
    void Prepare();
    Runtime rt_;
    HostScope* host_;
    std::unique_ptr<Program> program_;
    bool prepared_ = false;
    int exitCode_ = 0;
};

} // namespace script
