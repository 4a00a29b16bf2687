// Time from process start to the first idle event loop with the main window
// shown: velmora --quit-when-idle against the one-window baseline showing a
// line of text, run alternately, medians compared. The empty-window baseline
// (the figure this benchmark gave before) is run beside them and its ratio
// printed too. Each velmora run is a first start (its
// settings file removed): the login takes the bundled demo database and the
// demo's order form opens, as a new user sees it.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {
using Relogio = std::chrono::steady_clock;

// Milliseconds until the program prints its "idle" line; negative on failure.
double Mede(const char* programa, const std::vector<std::string>& args)
{
    int canal[2];
    if (pipe(canal) != 0) return -1;
    posix_spawn_file_actions_t acoes;
    posix_spawn_file_actions_init(&acoes);
    posix_spawn_file_actions_adddup2(&acoes, canal[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&acoes, canal[0]);
    posix_spawn_file_actions_addopen(&acoes, STDIN_FILENO, "/dev/null", 0, 0);
    std::vector<char*> argv{const_cast<char*>(programa)};
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    const auto inicio = Relogio::now();
    pid_t pid = 0;
    const int erro = posix_spawn(&pid, programa, &acoes, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&acoes);
    close(canal[1]);
    if (erro != 0) {
        close(canal[0]);
        return -1;
    }
    std::string lido;
    double ms = -1;
    char buf[256];
    ssize_t n;
    while ((n = read(canal[0], buf, sizeof buf)) > 0) {
        lido.append(buf, size_t(n));
        if (ms < 0 && lido.find("idle\n") != std::string::npos)
            ms = std::chrono::duration<double, std::milli>(Relogio::now() - inicio).count();
    }
    close(canal[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
    return ms;
}

// A run with no settings file beside the program, as on a first start.
double MedePrimeiraVez()
{
    std::string ini = VELMORA_EXE;
    ini = ini.substr(0, ini.rfind('/') + 1) + "velmora.ini";
    std::remove(ini.c_str());
    return Mede(VELMORA_EXE, {"--quit-when-idle"});
}

double Mediana(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}
} // namespace

int main(int argc, char** argv)
{
    const int rodadas = argc > 1 ? std::max(1, std::atoi(argv[1])) : 21;
    if (!std::getenv("DISPLAY") && !std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);

    // One untimed run of each warms the file cache.
    MedePrimeiraVez();
    Mede(BASELINE_EXE, {});
    Mede(BASELINE_EXE, {"--empty"});
    std::vector<double> velmora, base, vazia;
    for (int i = 0; i < rodadas; ++i) {
        const double v = MedePrimeiraVez();
        const double b = Mede(BASELINE_EXE, {});
        const double e = Mede(BASELINE_EXE, {"--empty"});
        if (v < 0 || b < 0 || e < 0) {
            std::fprintf(stderr, "a run failed (velmora %.1f ms, baseline %.1f ms, empty window %.1f ms)\n", v, b, e);
            return 1;
        }
        velmora.push_back(v);
        base.push_back(b);
        vazia.push_back(e);
    }
    const double mv = Mediana(velmora), mb = Mediana(base), me = Mediana(vazia);
    std::printf("start-up to first idle loop, median of %d runs\n", rodadas);
    std::printf("  velmora                              %8.1f ms\n", mv);
    std::printf("  baseline, a window with a text line  %8.1f ms   ratio %5.2fx (target <= 2x)\n", mb, mv / mb);
    std::printf("  old baseline, an empty window        %8.1f ms   ratio %5.2fx\n", me, mv / me);
    return 0;
}
