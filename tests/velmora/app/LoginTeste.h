#pragma once
// The login dialog as the program shows it (MostraLogin with the data
// module's protocol list), in a private folder: its settings file, its
// driver parameter file, its language files and the user's data folder.
// A test gives the steps a person takes in the open dialog.
#include "platform/data/ZConnection.h"
#include "platform/i18n/Idiomas.h"
#include "velmora/app/FormDados.h"
#include "velmora/app/FrmLogin.h"
#include "velmora/app/Idioma.h"
#include "velmora/app/Modal.h"
#include "velmora/app/PerfisConexao.h"

#include "support/RealInput.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

class LoginTeste : public ::testing::Test {
public:
    QTemporaryDir pasta;
    TLocaisLogin locais;
    std::unique_ptr<TZConnection> conexao;
    QStringList falhas;  // what the dialog showed as failures
    std::function<int(QDialog&)> modalAnterior;
    QByteArray dadosAnterior;

    void SetUp() override
    {
        ASSERT_TRUE(pasta.isValid());
        locais = {pasta.filePath("velmora.ini"), pasta.filePath("velmora.dat"), pasta.filePath("lng")};
        QDir().mkpath(locais.PastaIdiomas);
        dadosAnterior = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", pasta.filePath("dados").toLocal8Bit());
        conexao = std::make_unique<TZConnection>(nullptr);
        FalhaLoginRotina = [this](const QString& t) { falhas << t; };
        modalAnterior = ExecutaModalRotina;
        DefineIdiomaInterface(1046);
        i18n::Idiomas().TomaProblemas();
    }

    void TearDown() override
    {
        EsperaGravacaoPerfis();
        ExecutaModalRotina = modalAnterior;
        FalhaLoginRotina = nullptr;
        conexao.reset();
        i18n::Idiomas().ProcuraArquivos(QString());
        DefineIdiomaInterface(1046);
        qputenv("XDG_DATA_HOME", dadosAnterior);
    }

    // Shows the login as the data module does and runs `passos` in it; true after OK.
    bool Login(const std::function<void(TfrmLogin&)>& passos)
    {
        bool rodou = false;
        ExecutaModalRotina = [&](QDialog& d) {
            auto& login = dynamic_cast<TfrmLogin&>(d);
            d.show();
            EXPECT_TRUE(QTest::qWaitForWindowExposed(&d));
            EXPECT_TRUE(realinput::Activate(&d));
            rodou = true;
            passos(login);
            if (d.isVisible()) d.reject();  // the steps left it open: as Cancel, without ending the test
            return d.result();
        };
        const bool ok = MostraLogin(conexao.get(), TFormDados::ListaProtocolos(), locais);
        EXPECT_TRUE(rodou);
        // The settings are written on a thread of their own, as start-up
        // does: waiting for them says a failure.
        EsperaGravacaoPerfis();
        return ok;
    }

    // Picks `texto` in a drop-down list with the mouse.
    static void Escolhe(QComboBox* lista, const QString& texto)
    {
        const int i = lista->findText(texto);
        ASSERT_GE(i, 0) << texto.toStdString();
        realinput::Click(lista, lista->rect().center());
        QAbstractItemView* v = lista->view();
        ASSERT_TRUE(QTest::qWaitFor([v] { return v->isVisible(); }));
        const QModelIndex item = v->model()->index(i, 0);
        v->scrollTo(item);
        QApplication::processEvents();
        realinput::Click(v->viewport(), v->visualRect(item).center());
        ASSERT_TRUE(QTest::qWaitFor([v] { return !v->isVisible(); }));
        ASSERT_EQ(lista->currentText(), texto);
    }

    // Clicks into an edit field, selects what it holds and types `texto` over it.
    static void Digita(QLineEdit* campo, const QString& texto)
    {
        realinput::Click(campo, QPoint(5, campo->height() / 2));
        realinput::KeyTo(campo, Qt::Key_A, Qt::ControlModifier);
        if (texto.isEmpty()) realinput::KeyTo(campo, Qt::Key_Delete);
        realinput::TypeTo(campo, texto);
        QApplication::processEvents();
    }

    QString Ini(const QString& chave) const
    {
        QSettings ini(locais.Ini, QSettings::IniFormat);
        return ini.value(QStringLiteral("BancoDataBase/") + chave).toString();
    }
    QByteArray ConteudoIni() const
    {
        QFile f(locais.Ini);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    void EscreveArquivo(const QString& caminho, const QByteArray& texto) const
    {
        QFile f(caminho);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(texto);
    }
    // The English file the program ships, copied into the private language folder.
    void CopiaIngles() const
    {
        ASSERT_TRUE(QFile::copy(QStringLiteral(VELMORA_SOURCE_DIR "/src/velmora/app/idiomas/English.lng"),
                                QDir(locais.PastaIdiomas).filePath("English.lng")));
    }
};
