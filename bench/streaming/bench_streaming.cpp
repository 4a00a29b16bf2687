// Writes a form of 2,000 components (panels, widgets with fonts and string
// lists, gadgets, grids with collections) and reads it back; side by side the
// reference converter turns the same stream into text. Prints both times, our
// throughput and the ratio (our read / reference conversion, lower is better).
#include "../../tests/platform/streaming/SampleClasses.h"
#include "platform/streaming/Reader.h"
#include "platform/streaming/TextForm.h"
#include "platform/streaming/Writer.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

using Clock = std::chrono::steady_clock;

// Builds one large form in memory, writes it to a byte array, and uses that same stream for
// reading back, for our text conversion and for the reference converter. The converter is a
// separate program, so it is also timed on a tiny stream, and that time is taken off to leave
// roughly the conversion alone. Writing comes first because everything after it needs the stream.
template <class F> double Millis(F&& f)
{
    auto t0 = Clock::now();
    f();
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

// Keeps the fastest run, since other load on the machine can only add time. The huge starting
// value lets the first run replace it.
template <class F> double Best(int runs, F&& f)
{
    double best = 1e300;
    for (int i = 0; i < runs; ++i) best = std::min(best, Millis(f));
    return best;
}

// The remainder of i by 5 picks the kind, which gives 400 panels, 800 widgets, 400 gadgets and 400
// grids. The panel comes first in each group of five because the next two widgets are placed in
// it. The form owns all the components, and the caller releases it with Free.
static TTestForm* BuildForm()
{
    auto* form = new TTestForm(nullptr);
    form->SetName("BenchForm");
    TPanelBox* panel = nullptr;
    for (int i = 0; i < 2000; ++i) {
        const QString n = QString::number(i);
        switch (i % 5) {
        case 0:
            panel = new TPanelBox(form);
            panel->SetName("Panel" + n);
            panel->SetParentComponent(form);
            panel->left = i;
            break;
        case 1:
        case 2: {
            auto* w = new TWidget(form);
            w->SetName("Widget" + n);
            w->SetParentComponent(panel);
            w->left = i * 3;
            w->font.SetName(i % 2 ? "Arial" : "Tahoma");
            // Only remainders 1 and 2 reach this case, so the sizes are 9 and 10.
            w->font.SetSize(8 + i % 5);
            w->font.SetStyle(TFontStyles{fsBold});
            w->color = i % 3 ? clWindow : 0x00C0FFEE;
            w->hint = "Hint for widget " + n;
            w->items.SetStrings({"alpha " + n, "beta", "gamma delta epsilon"});
            w->kind = kdTwo;
            w->onChange.SetName("Widget" + n + "Change");
            break;
        }
        case 3: {
            auto* g = new TGadget(form);
            g->SetName("Gadget" + n);
            g->count = i * 1000;
            g->caption = QString("Caption of gadget %1 with some text").arg(i);
            g->lines.SetStrings({"select *", "from table" + n, "where id > 0"});
            g->ratio = i / 7.0;
            // Links to the panel that opened the same group: for i = 8 that is Panel5, which
            // already has its name and can be found.
            g->SetBuddy(form->FindComponent("Panel" + QString::number(i - 3)));
            break;
        }
        default: {
            auto* grid = new TGadgetGrid(form);
            grid->SetName("Grid" + n);
            grid->rows = 10;
            for (int c = 0; c < 3; ++c) static_cast<TGadgetColumn*>(grid->columns.Add())->caption = "Col" + QString::number(c);
        }
        }
    }
    return form;
}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    RegisterSampleClasses();
    TTestForm* form = BuildForm();
    QByteArray stream;
    const double writeMs = Best(5, [&] {
        // Emptied for each run, so after the last one the array holds exactly one copy of the form
        // for the steps below.
        stream.clear();
        TWriter w(stream);
        w.SetExtendedFloats(true);  // so the reference converter can read every value
        w.WriteRootComponent(form);
    });
    // Freeing the copy is not part of reading it.
    double readMs = 1e300;
    for (int i = 0; i < 5; ++i) {
        TComponent* copy = nullptr;
        readMs = std::min(readMs, Millis([&] { copy = TReader(stream).ReadRootComponent(); }));
        copy->Free();
    }
    const double textMs = Best(5, [&] { streaming::ObjectsBinaryToText(stream + '\0'); });

    const QString tools = QStringLiteral(VELMORA_BINARY_DIR "/bench/streaming/oracle-tools");
    // The converter is built only when its program is not there yet, with up to ten minutes
    // allowed, and outside the timings.
    if (!QFile::exists(tools + "/tpf0tool")) {
        QProcess b;
        b.start("sh", {QStringLiteral(VELMORA_ORACLE_DIR "/build.sh"), tools});
        b.waitForFinished(600000);
    }
    QDir().mkpath(tools);
    const QString in = tools + "/bench.bin", out = tools + "/bench.txt", tiny = tools + "/tiny.bin";
    QFile f(in);
    f.open(QIODevice::WriteOnly);
    f.write(stream);
    f.close();
    QFile t(tiny);
    t.open(QIODevice::WriteOnly);
    // The length is given because the literal contains zero bytes, at which the array would
    // otherwise end: 4 + 2 + 2 + 2 = 10.
    t.write(QByteArray("TPF0\x01T\x01X\0\0", 10));
    t.close();
    auto run = [&](const QString& file) {
        QProcess p;
        p.start(tools + "/tpf0tool", {"bin2txt", file, out});
        p.waitForFinished(120000);
        if (p.exitCode() != 0) std::fprintf(stderr, "reference failed: %s\n", p.readAllStandardError().constData());
    };
    const double oracleMs = Best(5, [&] { run(in); });
    const double startMs = Best(5, [&] { run(tiny); });
    // A total of 30 ms with a 4 ms start leaves 26 ms. The floor keeps the divisor of the ratios
    // above zero if noise makes the tiny run the slower one.
    const double oracleNet = std::max(oracleMs - startMs, 0.001);

    // Millions of bytes, so 2 MB read in 20 ms is printed as 2 / 0.02 = 100 MB/s.
    const double mb = stream.size() / 1e6;
    std::printf("stream: %d components, %.3f MB\n", form->ComponentCount(), mb);
    std::printf("ours: write %.2f ms, read %.2f ms (%.1f MB/s), to text %.2f ms\n", writeMs, readMs, mb / (readMs / 1000), textMs);
    std::printf("reference bin2txt: %.2f ms (process start %.2f ms, conversion %.2f ms)\n", oracleMs, startMs, oracleNet);
    std::printf("ratio our read / reference conversion: %.2f; our text / reference conversion: %.2f\n", readMs / oracleNet, textMs / oracleNet);
    form->Free();
    return 0;
}
