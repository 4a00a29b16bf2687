// The stream fuzz bodies run for a bounded time without a fuzzing engine: the
// binary reader (into a new root and as a paste), the text parser and the
// converter's round trip, over random mutations of a seed corpus (the saved
// regression inputs and generated streams and texts). Prints executions per
// second for each body and the slowest input seen. An input that breaks a
// promise (an exception where none is allowed, an abort or a sanitizer
// report) or takes longer than a second is written to the output folder,
// ready to be added under fuzz/streaming/regressions/.
//
//   bench_fuzz_streaming [SECONDS=20] [OUTPUT-FOLDER=.]
#include "../../fuzz/streaming/FuzzBodies.h"
#include "../../tests/platform/streaming/StreamTestUtil.h"
#include "platform/streaming/TextForm.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <random>
#include <unistd.h>
#include <vector>

// Feeds one input at a time to three bodies, first the corpus entries unchanged and then mutations
// of them, until the time is up. Before the bodies run, main publishes the input's address and
// size in globals, from which a signal handler or the sanitizer's death callback can still save it
// when the process is dying. Exceptions and slow runs are saved by the main loop, which then
// carries on. The callback setter is a weak symbol: it is null when no sanitizer runtime is
// linked, so it must be tested before the call.
extern "C" __attribute__((weak)) void __sanitizer_set_death_callback(void (*)(void));

namespace {

using Clock = std::chrono::steady_clock;

// The input being run, for the crash handlers.
const char* currentData = nullptr;
size_t currentSize = 0;
// Filled once at start-up, so the crash path has no file name to build when the heap may already
// be damaged.
char crashPath[4096] = "crash-input";

// Uses just open, write and close, which may be called from a signal handler; Qt or stdio calls
// could hang or fail there. With no input published it does nothing.
void SaveCurrent()
{
    if (!currentData) return;
    int fd = ::open(crashPath, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) return;
    size_t done = 0;
    // A write may take only part of the data, so the loop goes on from the bytes already done and
    // stops on an error.
    while (done < currentSize) {
        ssize_t n = ::write(fd, currentData + done, currentSize - done);
        if (n <= 0) break;
        done += size_t(n);
    }
    ::close(fd);
    const char msg[] = "\nbench_fuzz_streaming: the failing input is saved as crash-input\n";
    (void)!::write(2, msg, sizeof msg - 1);
}

void OnSignal(int sig)
{
    SaveCurrent();
    // Back to the default action before raising again, so the process ends by the original signal
    // and its parent sees a crash; otherwise the handler would be entered again.
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}

// Applies one to six random edits, each on the result of the one before. The corpus must not be
// empty, since the splice takes an index modulo its size. On an empty input the edits that need an
// existing byte do nothing, but insertions still work.
QByteArray Mutate(const QByteArray& seed, const std::vector<QByteArray>& corpus, std::mt19937& random)
{
    static const char* const tokens[] = {"'", "#", "#255", "#55357", "(", ")", "<", ">", "[", "]", "{", "}", " end\n",
                                         "object ", "item ", "1e999", "$FF", "nil", ".", "'\xC3\xA7'", "\xEF\xBB\xBF"};
    QByteArray m = seed;
    const int edits = 1 + int(random() % 6);
    for (int e = 0; e < edits; ++e) {
        const qsizetype at = m.isEmpty() ? 0 : qsizetype(random() % size_t(m.size()));
        switch (random() % 9) {
        // Flips a single bit: 0x41 with bit 1 chosen becomes 0x43.
        case 0: if (!m.isEmpty()) m[at] = char(m[at] ^ (1 << (random() % 8))); break;
        case 1: if (!m.isEmpty()) m[at] = char(random()); break;
        case 2: { static const uchar edge[] = {0, 1, 0x7F, 0x80, 0xF0, 0xFF}; if (!m.isEmpty()) m[at] = char(edge[random() % 6]); break; }
        case 3: m.insert(at, char(random())); break;
        case 4: if (!m.isEmpty()) m.remove(at, qsizetype(1 + random() % 8)); break;
        // Copies up to 63 bytes from one place in the input to another. The + 1 keeps the modulo
        // from being zero on an empty input.
        case 5: { const qsizetype n = qsizetype(random() % 64); m.insert(at, m.mid(qsizetype(random() % size_t(m.size() + 1)), n)); break; }
        // Joins the part before the chosen position to the tail of a random corpus entry, which
        // may be this input's own seed.
        case 6: { const QByteArray& other = corpus[random() % corpus.size()]; m = m.left(at) + other.mid(qsizetype(random() % size_t(other.size() + 1))); break; }
        case 7: m.insert(at, tokens[random() % (sizeof tokens / sizeof *tokens)]); break;
        // Keeps at least four bytes and cuts at least one: a size of 10 gives 4 + (0 to 5), so 4
        // to 9 bytes remain.
        default: if (m.size() > 4) m.truncate(4 + qsizetype(random() % size_t(m.size() - 4))); break;
        }
    }
    return m;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const double seconds = argc > 1 ? std::atof(argv[1]) : 20;
    const QDir out(argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral("."));
    std::snprintf(crashPath, sizeof crashPath, "%s", QFile::encodeName(out.filePath("crash-input")).constData());
    if (__sanitizer_set_death_callback) __sanitizer_set_death_callback(SaveCurrent);
    std::signal(SIGSEGV, OnSignal);
    std::signal(SIGABRT, OnSignal);

    RegisterSampleClasses();
    TTestForm target(nullptr);
    target.SetName("Target");

    std::vector<QByteArray> corpus;
    for (const char* kind : {"reader", "text", "conversion"}) {
        QDir dir(QStringLiteral(VELMORA_SOURCE_DIR "/fuzz/streaming/regressions/") + kind);
        for (const QString& name : dir.entryList(QDir::Files)) {
            QFile f(dir.filePath(name));
            if (f.open(QIODevice::ReadOnly)) corpus.push_back(f.readAll().left(4096));
        }
    }
    OwnedComponent rich(MakeRichForm());
    const QByteArray stream = WriteRoot(rich.get());
    // The generated form goes in both as binary and as text, so there is something to mutate even
    // when no saved inputs are found.
    corpus.push_back(stream);
    corpus.push_back(streaming::ObjectsBinaryToText(stream + '\0'));

    struct Body {
        const char* name;
        std::function<void(const uint8_t*, size_t)> run;
        long runs = 0;
        double seconds = 0, slowest = 0;
    };
    Body bodies[] = {
        {"binary reader", [&](const uint8_t* d, size_t n) { FuzzBinaryReader(d, n, &target); }},
        {"text parser", [](const uint8_t* d, size_t n) { FuzzTextParser(d, n); }},
        {"conversion round trip", [](const uint8_t* d, size_t n) { FuzzConversionRoundTrip(d, n); }},
    };
    // A fixed seed repeats the same order of mutations in each run; the time limit only decides
    // how far it gets.
    std::mt19937 random(20261216);
    int saved = 0;
    const auto start = Clock::now();
    // The saved inputs first, as they are.
    std::vector<QByteArray> inputs = corpus;
    size_t next = 0;
    // The clock is checked between inputs, so a slow input is finished first, and a very short
    // limit can end before all the saved ones have run.
    while (std::chrono::duration<double>(Clock::now() - start).count() < seconds) {
        const QByteArray input = next < inputs.size() ? inputs[next++] : Mutate(corpus[random() % corpus.size()], corpus, random);
        currentData = input.constData();
        currentSize = size_t(input.size());
        for (Body& b : bodies) {
            const auto t0 = Clock::now();
            bool broken = false;
            // An exception not derived from std::exception passes this handler and ends in abort,
            // where the signal handler saves the input.
            try {
                b.run(reinterpret_cast<const uint8_t*>(input.constData()), size_t(input.size()));
            } catch (const std::exception& e) {
                broken = true;
                std::printf("%s: unexpected exception: %s\n", b.name, e.what());
            }
            const double took = std::chrono::duration<double>(Clock::now() - t0).count();
            ++b.runs;
            b.seconds += took;
            b.slowest = std::max(b.slowest, took);
            if (broken || took > 1.0) {
                // One counter numbers both kinds, as in failure-1 and then slow-2, and an input
                // can be saved once for each body.
                const QString file = out.filePath(QStringLiteral("%1-%2").arg(broken ? "failure" : "slow").arg(++saved));
                QFile f(file);
                if (f.open(QIODevice::WriteOnly)) f.write(input);
                std::printf("%s: %s input (%.2f s) saved as %s\n", b.name, broken ? "failing" : "slow", took,
                            qPrintable(file));
            }
        }
    }
    // The last input is gone by now, so a crash during the report must not read through the old
    // pointer.
    currentData = nullptr;
    std::printf("fuzzing for %.0f s from %zu seed inputs\n", seconds, corpus.size());
    for (const Body& b : bodies)
        std::printf("%-22s %9ld runs %9.0f runs/s   slowest input %7.2f ms\n", b.name, b.runs,
                    b.seconds > 0 ? b.runs / b.seconds : 0.0, b.slowest * 1000);
    std::printf("inputs saved: %d\n", saved);
    return saved ? 1 : 0;
}
