// The about box: a fresh window each time, answered through the modal hook.
#include "velmora/app/BoxEntrada.h"
#include "velmora/app/Modal.h"
#include "velmora/app/startup/Startup.h"
#include "velmora/project/FormProjeto.h"

#include <QDir>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {
// Checks that the about box is built anew for every opening and destroyed after its answer. The
// tests swap ExecutaModalRotina, the routine that runs a dialog modally, for a lambda that
// inspects the dialog, clicks its button and returns the result, so no nested event loop blocks
// the run. That routine is global, so TearDown puts the real exec() back before it frees the
// windows.
struct Sobre : ::testing::Test {
    void TearDown() override
    {
        ExecutaModalRotina = [](QDialog& d) { return d.exec(); };
        LiberaJanelas();
    }
};
} // namespace

TEST_F(Sobre, CadaAberturaCriaELiberaUmaJanelaNova)
{
    // A QPointer turns null when its dialog is destroyed, so the list can tell freed windows from
    // leaked ones.
    std::vector<QPointer<QDialog>> vistos;
    std::vector<int> resultados;
    ExecutaModalRotina = [&](QDialog& d) {
        EXPECT_EQ(&d, BoxEntrada);
        for (const auto& anterior : vistos) EXPECT_TRUE(anterior.isNull());
        vistos.emplace_back(&d);
        TBoxEntrada* s = BoxEntrada;
        EXPECT_FALSE(s->windowFlags() & Qt::FramelessWindowHint);
        EXPECT_EQ(s->size(), QSize(560, 330));
        // The dialog is still hidden here; isVisibleTo tells whether the child would appear once
        // its window is shown.
        EXPECT_FALSE(s->Progresso->isVisibleTo(s));
        EXPECT_FALSE(s->Progresso->isEnabled());
        EXPECT_TRUE(s->BOk->isVisibleTo(s));
        EXPECT_TRUE(QRect(QPoint(), s->size()).contains(s->BOk->geometry()));
        d.show();
        if (vistos.size() == 1) {
            QDir().mkpath(QStringLiteral(VELMORA_BINARY_DIR "/screenshots"));
            s->grab().save(QStringLiteral(VELMORA_BINARY_DIR "/screenshots/BoxEntrada-sobre.png"));
        }
        QTest::mouseClick(s->BOk, Qt::LeftButton);
        resultados.push_back(d.result());
        return d.result();
    };
    MostraSobreRotina();
    MostraSobreRotina();
    ASSERT_EQ(vistos.size(), 2u);
    for (const auto& d : vistos) EXPECT_TRUE(d.isNull());
    EXPECT_EQ(BoxEntrada, nullptr);
    EXPECT_EQ(resultados, (std::vector<int>{QDialog::Accepted, QDialog::Accepted}));
}

TEST_F(Sobre, AtivarAJanelaDeProjetoComOSobreAbertoNaoOLibera)
{
    CriaJanelas();
    FormProjeto->show();
    FormProjeto->activateWindow();
    // Any entry box left from startup must be gone first, so that BoxEntrada below can only be the
    // about box.
    ASSERT_TRUE(QTest::qWaitFor([] { return BoxEntrada == nullptr; }));

    // Neither Accepted (1) nor Rejected (0), so the last check fails if the hook never ran.
    int resultado = -1;
    ExecutaModalRotina = [&](QDialog& d) {
        d.show();
        d.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&d));
        FormProjeto->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(FormProjeto));
        EXPECT_EQ(BoxEntrada, &d);
        QTest::mouseClick(BoxEntrada->BOk, Qt::LeftButton);
        resultado = d.result();
        return resultado;
    };
    MostraSobre();
    EXPECT_EQ(resultado, QDialog::Accepted);
    EXPECT_EQ(BoxEntrada, nullptr);
}
