#include "ScriptCli.h"
#include "AnsiText.h"
#include "Engine.h"
#include "ScriptHost.h"

#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>

namespace script {

int RunScriptFile(const char* path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "Cannot open script file \"%s\"\n", path);
        return 2;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    // The libraries every script sees (TStringList and the like) come with a
    // host that has no form: names of components resolve to nothing.
    ScriptHost host(nullptr, nullptr);
    Engine engine(&host);
    host.SetEngine(&engine);
    engine.Hooks().write = [](const std::string& s) {
        const std::string out = Utf8FromAnsi(s);
        std::fwrite(out.data(), 1, out.size(), stdout);
    };
    try {
        engine.Compile(ss.str());
        engine.Run();
    } catch (const ScriptFailure& f) {
        std::fflush(stdout);
        if (f.compileError) std::fprintf(stderr, "%s(%d, %d): Error: %s\n", path, f.line, f.col, f.message.c_str());
        else std::fprintf(stderr, "%s(%d, %d): %s%s: %s\n", path, f.line, f.col,
                          f.routine.empty() ? "" : (f.routine + ": ").c_str(), f.className.c_str(), Utf8FromAnsi(f.message).c_str());
        return 1;
    }
    std::fflush(stdout);
    return engine.ExitCode();
}

} // namespace script
