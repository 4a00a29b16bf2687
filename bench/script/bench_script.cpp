// Four jobs run side by side by our script engine, by the same Pascal program
// compiled with "fpc -O2" (the limit) and by Lua 5.4 on the equivalent program
// (a peer interpreter): recursive fib(27), a sieve of primes to 2,000,000 over a
// boolean array, a 200,000-piece string build and a 10,000,000-iteration float
// loop. Prints the median wall times and the ratios engine/Lua and engine/fpc.
#include "platform/script/Engine.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>
#include "../support/BenchTiming.h"

namespace fs = std::filesystem;

namespace {

// Each job carries one Pascal text, used by both the engine and fpc, and a Lua text for the same
// task. For each job, main writes both texts to a temporary folder, times the engine inside this
// process, then times the compiled program and the Lua script as shell commands. The engine's time
// covers compiling and running the script; fpc's covers only the finished program, and both
// outside commands include their process start. A tool that is not found leaves its time at -1 and
// the other columns still get filled.
struct Job {
    const char* name;
    const char* pascal;
    const char* lua;
};

const Job kJobs[] = {
    {"fib(27)",
     "program fib;\n"
     "function Fib(n: Integer): Integer;\n"
     "begin\n  if n < 2 then Result := n else Result := Fib(n - 1) + Fib(n - 2);\nend;\n"
     "begin\n  WriteLn(Fib(27));\nend.\n",
     "local function fib(n) if n < 2 then return n end return fib(n-1) + fib(n-2) end\nprint(fib(27))\n"},
    {"sieve 2,000,000",
     "program sieve;\n"
     "var flags: array of Boolean; i, j, n, count: Integer;\n"
     "begin\n  n := 2000000;\n  SetLength(flags, n + 1);\n  for i := 2 to n do flags[i] := True;\n"
     "  i := 2;\n  while i * i <= n do\n  begin\n    if flags[i] then\n    begin\n      j := i * i;\n"
     "      while j <= n do\n      begin\n        flags[j] := False;\n        j := j + i;\n      end;\n    end;\n"
     "    i := i + 1;\n  end;\n  count := 0;\n  for i := 2 to n do if flags[i] then count := count + 1;\n"
     "  WriteLn(count);\nend.\n",
     "local n = 2000000\nlocal flags = {}\nfor i = 2, n do flags[i] = true end\nlocal i = 2\n"
     "while i * i <= n do\n  if flags[i] then\n    local j = i * i\n    while j <= n do flags[j] = false; j = j + i end\n"
     "  end\n  i = i + 1\nend\nlocal count = 0\nfor i = 2, n do if flags[i] then count = count + 1 end end\nprint(count)\n"},
    {"string build 200,000",
     "program build;\n"
     "var s: string; i: Integer;\n"
     "begin\n  s := '';\n  for i := 1 to 200000 do s := s + 'ab';\n  WriteLn(Length(s));\nend.\n",
     // Lua's idiom for building is a table joined once; a plain s = s .. x is quadratic there
     "local t = {}\nfor i = 1, 200000 do t[#t + 1] = 'ab' end\nlocal s = table.concat(t)\nprint(#s)\n"},
    {"float loop 10,000,000",
     "program floats;\n"
     "var x: Double; i: Integer;\n"
     "begin\n  x := 0;\n  for i := 1 to 10000000 do x := x + i * 0.5;\n  WriteLn(x:0:1);\nend.\n",
     "local x = 0.0\nfor i = 1, 10000000 do x = x + i * 0.5 end\nprint(string.format('%.1f', x))\n"},
};

bool Write(const fs::path& p, const std::string& text)
{
    std::ofstream out(p, std::ios::binary);
    out << text;
    return bool(out);
}

// Takes the median wall time of a shell command, and gives -1 at the first run that exits with an
// error, so a broken program never shows up as a fast one.
double TimeCommand(const std::string& cmd, int runs)
{
    std::vector<double> t;
    for (int i = 0; i < runs; ++i) {
        int rc = 0;
        t.push_back(bench::Millis([&] { rc = std::system(cmd.c_str()); }));
        if (rc != 0) return -1;
    }
    return bench::Median(t);
}

} // namespace

int main(int argc, char** argv)
{
    int runs = argc > 1 ? std::atoi(argv[1]) : 3;
    // The process id in the name keeps two benchmarks running at once out of each other's files.
    fs::path dir = fs::temp_directory_path() / ("velmora_bench_script_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    bool haveFpc = std::system("command -v fpc > /dev/null 2>&1") == 0;
    bool haveLua = std::system("command -v lua5.4 > /dev/null 2>&1") == 0;
    std::printf("%-24s %12s %12s %12s %10s %10s\n", "job", "engine ms", "fpc -O2 ms", "lua5.4 ms", "eng/lua", "eng/fpc");
    int i = 0;
    for (const Job& job : kJobs) {
        ++i;
        std::string base = "job" + std::to_string(i);
        Write(dir / (base + ".pas"), job.pascal);
        Write(dir / (base + ".lua"), job.lua);
        std::vector<double> t;
        for (int r = 0; r < runs; ++r) {
            // A new engine for each run, so nothing compiled earlier is reused; it is built before
            // the clock starts and its construction is not counted.
            script::Engine engine;
            std::string out;
            // Script output is collected in a string, so it stays out of the printed table.
            engine.Hooks().write = [&](const std::string& s) { out += s; };
            t.push_back(bench::Millis([&] {
                engine.Compile(job.pascal);
                engine.Run();
            }));
        }
        double ours = bench::Median(t);
        double fpc = -1, lua = -1;
        if (haveFpc) {
            // Delphi mode matters: it gives the 32-bit Integer, the long strings and the Result
            // variable these programs rely on. In fpc's default mode Integer has 16 bits and could
            // not hold 2,000,000. Changing to the folder first lets the program land beside its
            // source, where the timed command looks for it.
            std::string compile = "cd " + dir.string() + " && fpc -O2 -Mdelphi -v0 " + base + ".pas > /dev/null 2>&1";
            if (std::system(compile.c_str()) == 0) fpc = TimeCommand((dir / base).string() + " > /dev/null", runs);
        }
        if (haveLua) lua = TimeCommand("lua5.4 " + (dir / (base + ".lua")).string() + " > /dev/null", runs);
        // 120 ms against 60 ms gives 2.00; a time of -1 gives 0.00 instead of a negative ratio.
        auto ratio = [](double a, double b) { return b > 0 ? a / b : 0.0; };
        std::printf("%-24s %12.1f %12.1f %12.1f %10.2f %10.2f\n", job.name, ours, fpc, lua, ratio(ours, lua), ratio(ours, fpc));
    }
    fs::remove_all(dir);
    if (!haveFpc || !haveLua) std::printf("(a missing fpc or lua5.4 shows as -1)\n");
    return 0;
}
