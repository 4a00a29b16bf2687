// The shared data module: its connection, the login's protocol list, the
// report settings hook and the application's balloon hints.
#include "platform/controls/Forms.h"
#include "platform/data/DB.h"
#include "platform/data/ZConnection.h"
#include "platform/data/ZDataset.h"
#include "platform/streaming/Reader.h"
#include "platform/streaming/TextForm.h"
#include "velmora/app/DicasBalao.h"
#include "velmora/app/FormDados.h"

#include "support/RealInput.h"

#include <QPushButton>
#include <QToolTip>
#include <gtest/gtest.h>

// Builds the data module and checks what its constructor sets up, then uses it in two ways: as the
// source of balloon hints for an ordinary Qt window, and as the target of a reference read from
// form text. The module has to exist before the hint or the reference is tried, since both find it
// without being handed a pointer. The hint test depends on real pointer movement and on time
// passing.
TEST(FormDados, CriaAConexaoDesligadaEAListaDosVinteProtocolosEmOrdem)
{
    int configurados = 0;
    // The constructor calls this hook once, with the connection already made, so a hook may use
    // VConnection.
    TFormDados::ConfiguraRelatorios = [&](TFormDados& d) {
        ++configurados;
        EXPECT_NE(d.VConnection, nullptr);
    };
    TFormDados dados;
    // The hook is static and captures a local by reference, so it is cleared before later tests
    // build another module.
    TFormDados::ConfiguraRelatorios = nullptr;
    EXPECT_EQ(configurados, 1);
    EXPECT_EQ(dados.Name(), "FormDados");
    ASSERT_NE(dados.VConnection, nullptr);
    EXPECT_EQ(dados.VConnection->Name(), "VConnection");
    EXPECT_EQ(dados.VConnection->Owner(), &dados);
    EXPECT_EQ(dados.VConnection->TransactIsolationLevel(), tiReadCommitted);
    EXPECT_FALSE(dados.VConnection->Connected());
    EXPECT_EQ(TFormDados::ListaProtocolos(),
              QStringList({"oracle", "oracle-9i", "sqlite", "sqlite-2.8", "interbase-5", "interbase-6",
                           "firebird-1.0", "firebird-1.5", "postgresql", "postgresql-7.3", "postgresql-7.4",
                           "postgresql-8.x", "mysql", "mysql-3.20", "mysql-3.23", "mysql-4.0", "mysql-4.1", "sybase",
                           "mssql", "ado"}));
}

TEST(FormDados, DicaApareceComoBalaoDepoisDaPausaESomeDepois)
{
    if (!Application) InitApplication();
    TFormDados dados;
    ASSERT_NE(dados.Dicas, nullptr);
    ASSERT_NE(Application, nullptr);
    // The module's constructor changes these application-wide values, in milliseconds: the balloon
    // comes after 500 and stays for 2500. The waits below, 3000 and 6000, leave room for both.
    EXPECT_EQ(Application->HintPause(), 500);
    EXPECT_EQ(Application->HintHidePause(), 2500);
    EXPECT_EQ(Application->HintShortPause(), 0);
    EXPECT_TRUE(Application->ShowHint());
    QWidget janela;
    janela.resize(200, 100);
    auto* botao = new QPushButton(QStringLiteral("Salva"), &janela);
    botao->setGeometry(10, 10, 80, 30);
    // The line break must come out as <br>, since the balloon's text is HTML.
    botao->setToolTip(QStringLiteral("Salva\r\nForma"));
    janela.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&janela));
    ASSERT_TRUE(realinput::Activate(&janela));
    // This point lies outside the button, which covers 10,10 to 90,40, so the next move really
    // enters it.
    realinput::PointerTo(&janela, QPoint(150, 80));
    realinput::PointerTo(botao, QPoint(20, 15));
    // On a real display the pointer's arrival comes back as an event a moment later.
    EXPECT_TRUE(QTest::qWaitFor([&] { return dados.Dicas->Alvo() == botao; }));
    ASSERT_TRUE(QTest::qWaitFor([] { return QToolTip::isVisible(); }, 3000));
    // Read while the balloon is up, because QToolTip::text() is empty once nothing is shown.
    const QString texto = QToolTip::text();
    EXPECT_TRUE(texto.contains(QStringLiteral("<b>Velmora</b>"))) << texto.toStdString();
    EXPECT_TRUE(texto.contains(QStringLiteral("Salva<br>Forma"))) << texto.toStdString();
    EXPECT_TRUE(texto.contains(QStringLiteral("data:image/png;base64,")));
    EXPECT_EQ(QToolTip::palette().color(QPalette::ToolTipBase), QColor(Qt::yellow));
    // It goes by itself after its time.
    EXPECT_TRUE(QTest::qWaitFor([] { return !QToolTip::isVisible(); }, 6000));
    // Leaving the control for one without a hint arms nothing.
    realinput::PointerTo(&janela, QPoint(150, 80));
    EXPECT_TRUE(QTest::qWaitFor([&] { return dados.Dicas->Alvo() == nullptr; }));
}

TEST(FormDados, UmaFormaQueNomeiaAConexaoDoModuloAReencontraAoSerLida)
{
    // The reader creates objects from class names, so TZQuery has to be registered before the text
    // is read.
    data::RegisterDataClasses();
    TFormDados dados;
    const QByteArray binario = streaming::ObjectsTextToBinary(
        "object ZQuery1: TZQuery\n  Connection = FormDados.VConnection\nend\n");
    // The root being read is not the data module, so FormDados.VConnection can be resolved only by
    // finding the living module by name.
    TComponent dono(nullptr);
    TReader leitor(binario);
    leitor.SetRoot(&dono);
    std::vector<TComponent*> lidos;
    leitor.ReadComponents(&dono, nullptr, [&](TComponent* c) { lidos.push_back(c); });
    ASSERT_EQ(lidos.size(), 1u);
    auto* consulta = dynamic_cast<TZQuery*>(lidos[0]);
    ASSERT_NE(consulta, nullptr);
    EXPECT_EQ(consulta->Connection(), dados.VConnection);
    // An empty list shows that the reference was settled during the read and not left pending for
    // a later form.
    EXPECT_TRUE(leitor.UnresolvedList().empty());
}
