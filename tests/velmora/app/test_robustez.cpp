// Thousands of random user actions through the real windows: the program never
// crashes (AddressSanitizer watches memory, LeakSanitizer leaks), every failure
// ends in a message, and every saved form reopens to the same text.
// VELMORA_PASSOS and VELMORA_SEMENTE give longer or other runs.
#include "Macaco.h"

#include <cstdio>

TEST_F(SessaoDesigner, SequenciaAleatoriaDeAcoesDoUsuario)
{
    // The real display (a window manager in between) is slower: fewer steps there.
    const int padrao = QGuiApplication::platformName() == QLatin1String("xcb") ? 150 : 400;
    const int passos = qEnvironmentVariableIsSet("VELMORA_PASSOS") ? qEnvironmentVariableIntValue("VELMORA_PASSOS") : padrao;
    const uint32_t semente = qEnvironmentVariableIsSet("VELMORA_SEMENTE")
                                 ? uint32_t(qEnvironmentVariableIntValue("VELMORA_SEMENTE"))
                                 : 20261216u;
    const bool verboso = qEnvironmentVariableIsSet("VELMORA_VERBOSO");
    ModoEdicao();
    Macaco macaco(*this, pasta, semente);
    for (int i = 0; i < passos; ++i) {
        macaco.Passo();
        if (verboso) std::fprintf(stderr, "%d %s\n", i, qPrintable(macaco.UltimaAcao()));
        ASSERT_TRUE(FormProjeto && FormProjeto->isVisible()) << "passo " << i << ": " << macaco.UltimaAcao().toStdString();
    }
    EXPECT_GT(macaco.Salvas(), 0);
    EXPECT_TRUE(macaco.Divergencias().isEmpty()) << macaco.Divergencias().join(QLatin1Char('\n')).toStdString();
    std::printf("%d passos, semente %u, %d formas salvas e reabertas, %lld mensagens de erro\n", passos, semente,
                macaco.Salvas(), qlonglong(erros.size()));
}
