// Long runs of the random user-action test: bench_robustez [STEPS [SEED]].
#include "platform/controls/ApplicationEvents.h"

#include <QElapsedTimer>
#include <cstdio>
#include <gtest/gtest.h>

// Passes the step count and seed to the tests through environment variables, which therefore must
// be set before RUN_ALL_TESTS, then reports the speed and returns the test run's own result.
int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    const QByteArray passos = argc > 1 ? QByteArray(argv[1]) : QByteArray("20000");
    qputenv("VELMORA_PASSOS", passos);
    if (argc > 2) qputenv("VELMORA_SEMENTE", argv[2]);
    // A count of 1 keeps STEPS and SEED from being read as Qt or Google Test options.
    int gargc = 1;
    TQtApplication app(gargc, argv);
    ::testing::InitGoogleTest(&gargc, argv);
    QElapsedTimer relogio;
    relogio.start();
    const int resultado = RUN_ALL_TESTS();
    const double segundos = relogio.elapsed() / 1000.0;
    std::printf("bench_robustez: %s steps in %.1f s, %.1f steps/s, %s\n", passos.constData(), segundos,
                passos.toDouble() / segundos, resultado == 0 ? "no fault" : "FAULT");
    return resultado;
}
