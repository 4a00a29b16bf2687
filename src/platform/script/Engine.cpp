/*
 * Compiles a script, keeps its globals and runs its main block or a single routine. Run and Call
 * prepare the globals, open a RunScope and evaluate the program's nodes through a Runner's
 * context; script errors and host exceptions leave them as ScriptFailure by way of Fail. While a
 * polled run lasts, a shared watchdog thread raises flags in its Runtime, and Interrupted answers
 * them by polling the host and, when asked, stopping the script.
 */
#include "AnsiText.h"
#include "Engine.h"
#include "Parser.h"

#include "platform/rtti/Exceptions.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <sys/resource.h>
#include <thread>

namespace script {

size_t ScriptStackBytes()
{
    rlimit rl{};
    size_t total = 8u << 20;
    // If getrlimit fails, rl stays zeroed, neither branch applies and 8 MB is assumed.
    if (getrlimit(RLIMIT_STACK, &rl) == 0 && rl.rlim_cur != RLIM_INFINITY) total = size_t(rl.rlim_cur);
    else if (rl.rlim_cur == RLIM_INFINITY) total = 64u << 20;
    const size_t margin = 1u << 20;
    // An 8 MB stack gives 7 MB. One of 2 MB or less is halved instead, as taking off the margin
    // would leave too little or nothing.
    return total > 2 * margin ? total - margin : total / 2;
}

Engine::Engine(HostScope* host) : host_(host) { rt_.host = host; }
Engine::~Engine()
{
    // values may refer to nodes' constants: drop them before the program
    rt_.globals.clear();
    for (auto& v : rt_.stack) v.clear();
}

void Engine::Compile(const std::string& source)
{
    // Parsed into a fresh Program, so a compile error leaves the previous program and its globals
    // in place.
    auto prog = std::make_unique<Program>();
    prog->host = host_;
    try {
        Parser p(*prog, source);
        p.ParseProgram();
    } catch (CompileError& e) {
        ScriptFailure f;
        f.compileError = true;
        f.line = e.line;
        f.col = e.col;
        f.message = e.message;
        f.text = std::to_string(e.line) + ", " + std::to_string(e.col) + ": " + e.message;
        throw f;
    }
    rt_.globals.clear();
    program_ = std::move(prog);
    prepared_ = false;
}

// Gives the globals their types' default values once per compile, so they keep what scripts store
// in them from one Run or Call to the next. A nested call returns at once, which matters because
// the outer Runner holds pointers into this vector. Needs a program; both callers check for one
// first.
void Engine::Prepare()
{
    if (prepared_) return;
    rt_.globals.clear();
    rt_.globals.reserve(program_->globalTypes.size());
    for (TypeP t : program_->globalTypes) rt_.globals.push_back(DefaultValue(t));
    prepared_ = true;
}

void Engine::Fail(const ScriptError& e) const
{
    ScriptFailure f;
    f.line = e.line;
    f.col = e.col;
    f.routine = e.routine;
    f.className = ExceptionClassName(e.exc);
    f.message = ExceptionMessage(e.exc);
    f.text = std::to_string(e.line) + ", " + std::to_string(e.col) + ": " + f.message;
    if (!e.routine.empty()) f.text = e.routine + ": " + f.text;
    throw f;
}

HostHooks& DefaultHostHooks()
{
    static HostHooks hooks;
    return hooks;
}

namespace {

// The steady clock keeps elapsed times right when the system time is changed.
int64_t NowMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// One thread for every engine whose host wants to be polled: it raises the
// interrupt flag of each running one about ten times a second, so that the
// running code calls the host without checking a clock on every loop turn.
class Watchdog {
public:
    ~Watchdog()
    {
        {
            // Set under the lock, so Loop cannot test quit_ and then miss the wake-up before it
            // waits. The lock must be released before the join, because Loop needs it to leave its
            // wait.
            std::lock_guard<std::mutex> l(m_);
            quit_ = true;
        }
        cv_.notify_all();
        if (thread_.joinable()) thread_.join();
    }
    void Add(Runtime* r)
    {
        std::lock_guard<std::mutex> l(m_);
        runs_.push_back(r);
        if (!thread_.joinable()) thread_ = std::thread([this] { Loop(); });
        cv_.notify_all();
    }
    // Once this returns the thread no longer touches r, since Loop writes the flags only while
    // holding m_.
    void Remove(Runtime* r)
    {
        std::lock_guard<std::mutex> l(m_);
        runs_.erase(std::remove(runs_.begin(), runs_.end(), r), runs_.end());
    }

private:
    void Loop()
    {
        std::unique_lock<std::mutex> l(m_);
        while (!quit_) {
            if (runs_.empty()) {
                cv_.wait(l);
                continue;
            }
            // Waiting releases m_, so Add and Remove can get in. Add's notification also ends the
            // wait, so running engines may be flagged sooner than 100 ms.
            cv_.wait_for(l, std::chrono::milliseconds(100));
            for (Runtime* r : runs_) {
                r->pollDue = true;
                r->interrupt = true;
            }
        }
    }
    std::mutex m_;
    std::condition_variable cv_;
    std::vector<Runtime*> runs_;
    std::thread thread_;
    bool quit_ = false;
};

Watchdog& TheWatchdog()
{
    static Watchdog w;
    return w;
}

// The outermost run of an engine starts clean (an earlier stop is forgotten)
// and is watched when its host polls; runs nested in it (events the script
// fires) share its state.
class RunScope {
public:
    explicit RunScope(Runtime& rt) : rt_(rt)
    {
        // A nested run must not go further: it would wipe a stop already requested of the outer
        // run and restart its clock.
        if (rt_.runDepth++ > 0) return;
        rt_.stopRequested = false;
        rt_.pollDue = false;
        rt_.interrupt = false;
        rt_.polled = false;
        rt_.runStartMs = NowMs();
        // Remembered so that the destructor matches the Add made here even if the hook changes
        // during the run.
        watched_ = bool(rt_.hooks.poll);
        if (watched_) TheWatchdog().Add(&rt_);
    }
    ~RunScope()
    {
        if (--rt_.runDepth > 0) return;
        if (watched_) TheWatchdog().Remove(&rt_);
        rt_.pollDue = false;
        // A final poll with -1 marks the end of a run that was polled at least once. What it
        // throws is dropped, because an exception leaving a destructor would end the program.
        if (rt_.polled && rt_.hooks.poll) {
            try {
                rt_.hooks.poll(-1);
            } catch (...) {
            }
        }
    }

private:
    Runtime& rt_;
    bool watched_ = false;
};

} // namespace

void Interrupted(Ctx& c)
{
    Runtime* rt = c.rt;
    if (!rt) return;
    // Cleared before pollDue is read: if the watchdog raises both in between, the cost is one
    // extra call here, not a poll delayed to the next tick.
    rt->interrupt = false;
    if (rt->pollDue.exchange(false) && rt->hooks.poll) {
        rt->polled = true;
        if (rt->hooks.poll(NowMs() - rt->runStartMs)) rt->stopRequested = true;
    }
    if (rt->stopRequested) {
        rt->interrupt = true;  // every later check stops too: a script cannot swallow the stop
        Raise("EAbort", "Script stopped");
    }
}

namespace {
// Must be built after Prepare, as it keeps raw pointers to the globals, which serve both as the
// root frame's slots and as c.g.
struct Runner {
    Runtime& rt;
    Frame root;
    Ctx c;
    explicit Runner(Runtime& r) : rt(r)
    {
        root.s = rt.globals.data();
        c.fp = &root;
        c.g = rt.globals.data();
        c.sp = rt.stack.data();
        c.stackEnd = rt.stack.data() + rt.stack.size();
        c.rt = &rt;
        c.stop = &rt.interrupt;
        c.stackBase = reinterpret_cast<const char*>(&c);
        c.stackLimit = ScriptStackBytes();
    }
};

// Keeps the host exception's class name when a built-in script class matches it without regard to
// case; otherwise ExceptionClass() stands in.
ScriptError FromHost(const char* cls, const std::string& msg)
{
    const ClassDef* k = BuiltinClass(ToLower(cls));
    ScriptError e;
    e.exc = MakeException(k ? k : ExceptionClass(), msg);
    return e;
}

// Hands a caller's value to a var parameter and lets the routine write it back.
struct HolderExpr final : Expr {
    Value* p;
    explicit HolderExpr(Value* x) : p(x) { ty = types::Variant(); }
    Value eval(Ctx&) override { return *p; }
    Value* ref(Ctx&) override { return p; }
    bool isLvalue() const override { return true; }
};
} // namespace

void Engine::Run()
{
    if (!program_) throw ScriptFailure{};
    Prepare();
    RunScope scope(rt_);
    Runner r(rt_);
    try {
        // Two levels are needed because a handler does not catch what another handler of the same
        // try throws: the inner one turns host exceptions into ScriptError, the outer one hands
        // both kinds to Fail.
        try {
            exitCode_ = 0;
            program_->main->exec(r.c);
        } catch (const HaltRequest& h) {
            exitCode_ = h.code;
        } catch (const ::Exception& e) {
            ScriptError se = FromHost(e.ClassName(), ToAnsi(e.Message()));
            throw se;
        }
    } catch (ScriptError& e) {
        Fail(e);
    }
}

const Routine* Engine::FindRoutine(const std::string& name) const
{
    if (!program_) return nullptr;
    auto it = program_->routineByName.find(ToLower(name));
    return it == program_->routineByName.end() ? nullptr : it->second;
}

bool Engine::HasRoutine(const std::string& name) const { return FindRoutine(name) != nullptr; }

Value Engine::Call(const std::string& name, std::vector<Value>& args)
{
    Routine* r = const_cast<Routine*>(FindRoutine(name));
    if (!r) {
        ScriptFailure f;
        f.message = "Routine '" + name + "' not found";
        f.text = f.message;
        throw f;
    }
    Prepare();
    RunScope scope(rt_);
    Runner run(rt_);
    // Declared before call and so destroyed after it, as call.args holds plain pointers to these
    // nodes.
    std::vector<std::unique_ptr<HolderExpr>> holders;
    CallExpr call;
    call.r = r;
    call.ty = r->result ? r->result : types::Void();
    // Missing arguments become empty Values, and surplus ones stay but are not passed. This must
    // precede the loop, since growing the vector moves the elements whose addresses the holders
    // keep.
    args.resize(std::max(args.size(), r->params.size()));
    for (size_t i = 0; i < r->params.size(); ++i) {
        holders.push_back(std::make_unique<HolderExpr>(&args[i]));
        call.args.push_back(holders.back().get());
    }
    try {
        try {
            return call.eval(run.c);
        } catch (const ::Exception& e) {
            ScriptError se = FromHost(e.ClassName(), ToAnsi(e.Message()));
            throw se;
        }
    } catch (ScriptError& e) {
        Fail(e);
    }
}

Value Engine::Global(const std::string& name) const
{
    if (!program_) return Value();
    auto it = program_->globalByName.find(ToLower(name));
    // The size check covers a program compiled but not yet prepared, whose globals are still
    // empty.
    if (it == program_->globalByName.end() || size_t(it->second) >= rt_.globals.size()) return Value();
    return rt_.globals[size_t(it->second)];
}

const std::vector<std::string>& Engine::UsedUnits() const
{
    // Static because a reference to it is returned.
    static const std::vector<std::string> none;
    return program_ ? program_->uses : none;
}

} // namespace script
