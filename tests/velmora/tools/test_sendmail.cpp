// Mail sending: recipient kinds, the format rules of the options window, a
// report sent through a stand-in xdg-email that records what it was given,
// the attachment gone afterwards, the self-printing file opened by the real
// velmora-preview, and real SMTP exchanges with a small local server that
// accepts, refuses the login or refuses a recipient.
#include "platform/report/engine/Pages.h"
#include "platform/report/filters/SaveFilters.h"
#include "support/QtGTest.h"
#include "support/RealInput.h"
#include "velmora/app/Modal.h"
#include "velmora/tools/AutoImprimivel.h"
#include "velmora/tools/SendMail.h"
#include "velmora/tools/SendMailOptions.h"
#include "velmora/tools/SmtpEnvio.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <future>
#include <gtest/gtest.h>
#include <thread>

namespace {

// The title has a dot inside it so that the tests can tell whether a file name built from it keeps
// the part after the dot: "Vendas.2024" has to give "Vendas.2024.pdf" and not "Vendas.pdf". Two
// pages are enough to tell a full copy from one that stops after the first page.
std::unique_ptr<report::PageStorage> DuasPaginas()
{
    auto p = std::make_unique<report::PageStorage>();
    p->SetTitle(QStringLiteral("Vendas.2024"));
    for (int i = 1; i <= 2; ++i) {
        report::Page& pg = p->NewPage(210, 297);
        report::Primitive t;
        t.rect = QRectF(50, 50, 400, 40);
        t.text = QStringLiteral("Página %1 de vendas").arg(i);
        pg.items.push_back(t);
    }
    return p;
}

QString Visualizador() { return QStringLiteral(VELMORA_BINARY_DIR "/bin/velmora-preview"); }

TEST(SendMail, RecipientLinesBecomeMainCopyAndBlindCopy)
{
    TSendMail m(nullptr);
    // Splitting at the semicolons gives five entries, and each one exercises a different rule: no
    // prefix, an upper case prefix, a lower case one, a blank after the prefix, and a prefix with
    // nothing behind it.
    TStringList linhas(QStringLiteral("a;CC:b;bcc:c;CC: d;Bcc:").split(u';'));
    m.SetRecipients(&linhas);
    const auto d = m.Destinatarios();
    ASSERT_EQ(d.size(), 5u);
    // The prefix is matched without regard to case and cut off, while the rest is kept exactly as
    // typed. "CC: d" therefore gives a copy to " d" with its blank, and "Bcc:" still counts as a
    // recipient whose text is empty.
    const std::pair<TipoDestinatario, QString> esperado[] = {
        {TipoDestinatario::Principal, "a"}, {TipoDestinatario::Copia, "b"}, {TipoDestinatario::CopiaOculta, "c"},
        {TipoDestinatario::Copia, " d"}, {TipoDestinatario::CopiaOculta, ""}};
    for (size_t i = 0; i < d.size(); ++i) {
        EXPECT_EQ(d[i].tipo, esperado[i].first) << i;
        EXPECT_EQ(d[i].texto, esperado[i].second) << i;
    }
    // Only the part between the angle brackets remains; the display name and the outer blanks are
    // dropped.
    EXPECT_EQ(EnderecoDe(QStringLiteral(" Ana Souza <ana@exemplo.com> ")), "ana@exemplo.com");
}

TEST(SendMailOptions, FormatsAreEnabledAndCheckedByWhatCanBeWritten)
{
    // The checked button is the first enabled one in the order EXE, PDF, RTF, HTM. With exe false
    // and the others true it is PDF; with only htm true it is HTM; with none enabled nothing is
    // checked, which the empty string stands for.
    struct Caso { bool exe, pdf, rtf, htm; const char* marcado; } casos[] = {
        {true, true, true, true, "RadioButtonEXE"}, {false, true, true, true, "RadioButtonPDF"},
        {false, false, true, true, "RadioButtonRTF"}, {false, false, false, true, "RadioButtonHTM"},
        {false, true, false, false, "RadioButtonPDF"}, {false, false, false, false, ""},
    };
    for (const Caso& c : casos) {
        TFormSendMailOptions j;
        j.HabilitaFormatos(c.exe, c.pdf, c.rtf, c.htm);
        // The names of all checked buttons are joined, so two buttons checked at once would give a
        // longer string and fail the comparison, just as none would.
        QString marcado;
        for (QRadioButton* r : {j.RadioButtonEXE, j.RadioButtonPDF, j.RadioButtonRTF, j.RadioButtonHTM})
            if (r->isChecked()) marcado += r->objectName();
        EXPECT_EQ(marcado, QString::fromLatin1(c.marcado));
        EXPECT_EQ(j.RadioButtonEXE->isEnabled(), c.exe);
        EXPECT_EQ(j.RadioButtonPDF->isEnabled(), c.pdf);
        EXPECT_EQ(j.RadioButtonRTF->isEnabled(), c.rtf);
        EXPECT_EQ(j.RadioButtonHTM->isEnabled(), c.htm);
    }
    TFormSendMailOptions j;
    EXPECT_EQ(j.windowTitle(), "Enviar relatório via E-mail");
    EXPECT_EQ(j.EditDestinatarios->geometry(), QRect(11, 24, 370, 21));
    EXPECT_EQ(j.CheckBoxAbrir->geometry(), QRect(12, 212, 301, 17));
    EXPECT_TRUE(j.CheckBoxAbrir->isChecked());
    EXPECT_TRUE(j.BitBtnEnviar->isDefault());
}

// Answers the options window the way a person would and records the errors shown.
struct Envio {
    std::function<void(TFormSendMailOptions&)> preenche;
    QStringList erros;
    bool viu = false;
    // These three initialisers run before the constructor body, so they hold the routines that
    // were in place before this object replaced them. The destructor puts the same three back.
    std::function<int(QDialog&)> modal = ExecutaModalRotina;
    std::function<void(const QString&)> erro = ErroEnvioRotina;
    std::function<QString()> ini = CaminhoIniEmailRotina;
    // The installed routines capture this object, so it has to stay alive and in the same place
    // while a report is being sent. Building it before EnviaRelatorio and letting it go at the end
    // of the scope keeps that rule, also when a failed assertion leaves the test early.
    Envio(const QString& caminhoIni, std::function<void(TFormSendMailOptions&)> p) : preenche(std::move(p))
    {
        CaminhoIniEmailRotina = [caminhoIni] { return caminhoIni; };
        ErroEnvioRotina = [this](const QString& m) { erros << m; };
        // Takes the place of the modal loop: the window is shown, filled in by preenche, and its
        // send button clicked with real input, all before the routine returns. The result is read
        // straight after the click, so the click itself has to have closed the window with its
        // answer.
        ExecutaModalRotina = [this](QDialog& d) {
            // The cast is to a reference, so a dialog of another type throws instead of being
            // filled in by mistake.
            auto& j = dynamic_cast<TFormSendMailOptions&>(d);
            j.show();
            EXPECT_TRUE(QTest::qWaitForWindowExposed(&j));
            EXPECT_TRUE(realinput::Activate(&j));
            viu = true;
            preenche(j);
            realinput::Click(j.BitBtnEnviar, j.BitBtnEnviar->rect().center());
            return j.result();
        };
    }
    ~Envio()
    {
        ExecutaModalRotina = modal;
        ErroEnvioRotina = erro;
        CaminhoIniEmailRotina = ini;
    }
};

class ClienteDeEmail : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        path_ = qgetenv("PATH");
        qputenv("PATH", (dir_.path() + ":" + path_).toUtf8());
        ini_ = dir_.filePath("velmora.ini");
    }
    void TearDown() override { qputenv("PATH", path_); }
    // A stand-in xdg-email: writes its arguments a line each, keeps a copy of
    // the attachment as it was during the call, and ends with `codigo`.
    void XdgEmail(int codigo)
    {
        QFile f(dir_.filePath("xdg-email"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The script remembers the previous argument in prev, so the argument that follows
        // --attach is the one copied. The args file is emptied first, so each run leaves only its
        // own arguments. The first arg() fills every %1 with the folder and the second fills %2
        // with the exit code; the %s of printf is left alone because no digit follows the percent
        // sign.
        f.write(QStringLiteral("#!/bin/sh\n"
                               ": > '%1/args'\n"
                               "prev=\n"
                               "for a in \"$@\"; do printf '%s\\n' \"$a\" >> '%1/args';"
                               " if [ \"$prev\" = --attach ]; then cp \"$a\" '%1/copia'; fi; prev=$a; done\n"
                               "exit %2\n").arg(dir_.path()).arg(codigo).toUtf8());
        // Closing writes out the buffered text before the script is made executable and run.
        f.close();
        f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
    }
    QStringList Args()
    {
        QFile f(dir_.filePath("args"));
        if (!f.open(QIODevice::ReadOnly)) return {};
        return QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
    }
    QTemporaryDir dir_;
    QByteArray path_;
    QString ini_;
};

TEST_F(ClienteDeEmail, TheReportGoesToTheMailClientAndTheAttachmentGoesWhenTheSendIsOver)
{
    // The variable is not named again, but it has to be alive for PDF to be on offer: the test
    // that builds no filter finds none for ".pdf".
    report::PdfFilter pdf;
    auto paginas = DuasPaginas();
    // The self-printing file with the viewer beside the program, then PDF
    // picked by the person, with a mail client that fails.
    for (int codigo : {0, 3}) {
        SCOPED_TRACE(codigo);
        XdgEmail(codigo);
        // Without this the copy from the first round could stand in for an attachment that was
        // missing in the second.
        QFile::remove(dir_.filePath("copia"));
        const QString extensao = codigo == 0 ? ".run" : ".pdf";
        Envio envio(ini_, [codigo](TFormSendMailOptions& j) {
            EXPECT_EQ(j.EditAssunto->text(), "Vendas.2024");
            EXPECT_TRUE(j.RadioButtonEXE->isChecked()) << "the viewer is beside the program";
            // The click lands near the left edge, on the round mark of the button, instead of the
            // middle of a widget that may be wider than its label.
            if (codigo != 0) realinput::Click(j.RadioButtonPDF, QPoint(6, j.RadioButtonPDF->height() / 2));
            // A click on the PDF button can take the focus away, and the typed text has to reach
            // the recipients field.
            j.EditDestinatarios->setFocus();
            realinput::TypeTo(&j, QStringLiteral("ana@x.com;CC:bia@x.com;bcc:caio@x.com;"));
        });
        EnviaRelatorio(*paginas);
        ASSERT_TRUE(envio.viu);
        const QStringList a = Args();
        // The count is 1 for --utf8, 2 each for --cc, --bcc, --subject and --attach, and 1 for the
        // main recipient, so 10. The semicolon at the end of the typed text adds no empty
        // recipient.
        ASSERT_EQ(a.size(), 10) << a.join(" ").toStdString();
        EXPECT_EQ(a.mid(0, 7), (QStringList{"--utf8", "--cc", "bia@x.com", "--bcc", "caio@x.com", "--subject", "Vendas.2024"}));
        EXPECT_EQ(a[7], "--attach");
        EXPECT_TRUE(a[8].endsWith("/Vendas.2024" + extensao)) << a[8].toStdString();
        EXPECT_EQ(a[9], "ana@x.com");
        QFile copia(dir_.filePath("copia"));
        ASSERT_TRUE(copia.open(QIODevice::ReadOnly)) << "the attachment was there during the send";
        const QByteArray bytes = copia.readAll();
        if (codigo == 0) {
            // The literal is in two pieces because the E of ELF is a hexadecimal digit and would
            // otherwise be read as part of the \x7f escape.
            EXPECT_TRUE(bytes.startsWith("\x7f" "ELF"));
            // The file ends in ten bytes: a marker of six, whose last byte is zero, and a number
            // of four. The explicit length keeps the zero in the comparison.
            EXPECT_EQ(bytes.right(10).left(6), QByteArray("@SELF\0", 6));
        } else {
            EXPECT_TRUE(bytes.startsWith("%PDF"));
        }
        if (codigo == 0) {
            // The desktop client took it and may read it only when its message goes.
            EXPECT_TRUE(QFile::exists(a[8])) << "a mail client that took the file can still read it";
            // After a successful hand-over the file stays until this call. In the round with exit
            // code 3 the call is not made, so there the file must already be gone when
            // EnviaRelatorio returns.
            LimpaAnexosEntregues();
        }
        EXPECT_FALSE(QFile::exists(a[8])) << "the attachment goes after the send";
        EXPECT_EQ(envio.erros.size(), codigo == 0 ? 0 : 1);
    }
}

TEST_F(ClienteDeEmail, WithNothingToWriteSendOnlyClosesTheWindow)
{
    XdgEmail(0);
    auto paginas = DuasPaginas();
    auto anterior = VisualizadorRotina;
    // An empty viewer path rules out the self-printing format, and with no save filter alive the
    // other three are ruled out as well.
    VisualizadorRotina = [] { return QString(); };
    Envio envio(ini_, [](TFormSendMailOptions& j) {
        for (QRadioButton* r : {j.RadioButtonEXE, j.RadioButtonPDF, j.RadioButtonRTF, j.RadioButtonHTM}) {
            EXPECT_FALSE(r->isChecked());
            EXPECT_FALSE(r->isEnabled());
        }
    });
    // Checks the starting condition: a PDF filter still alive from elsewhere would enable a format
    // and make the test meaningless.
    ASSERT_EQ(report::FindSaveFilter(".pdf"), nullptr);
    EnviaRelatorio(*paginas);
    VisualizadorRotina = anterior;
    EXPECT_TRUE(envio.viu);
    EXPECT_TRUE(Args().isEmpty()) << "nothing was sent";
}

TEST(AutoImprimivel, TheViewerOpensAndPrintsTheFileItCarries)
{
    QTemporaryDir dir;
    ASSERT_TRUE(QFile::exists(Visualizador()));
    auto paginas = DuasPaginas();
    const QString arquivo = dir.filePath("Vendas.run");
    GravaAutoImprimivel(Visualizador(), *paginas, arquivo);

    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    const qint64 viewer = QFileInfo(Visualizador()).size();
    EXPECT_EQ(bytes.right(10).left(6), QByteArray("@SELF\0", 6));
    const QByteArray n = bytes.right(4);
    // The last four bytes hold the viewer's length, lowest byte first: 00 10 02 00 would read as
    // 0x00021000, or 135168. Each byte goes through uchar because a plain char may be signed, and
    // a value from 0x80 up would then spread ones over the higher bits.
    EXPECT_EQ(quint32(uchar(n[0])) | quint32(uchar(n[1])) << 8 | quint32(uchar(n[2])) << 16 | quint32(uchar(n[3])) << 24,
              quint32(viewer));
    auto lidas = LeAutoImprimivel(arquivo);
    ASSERT_EQ(lidas->PageCount(), 2);
    EXPECT_EQ(lidas->PageAt(1), paginas->PageAt(1));

    // The file runs as the viewer and finds its own pages.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // With the offscreen platform the viewer needs no display. Leak detection is turned off so
    // that, in a build with the address sanitizer, a leak report cannot change the exit code
    // checked below.
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("ASAN_OPTIONS", "detect_leaks=0");
    QProcess p;
    p.setProcessEnvironment(env);
    // The written file itself is the program being started, so GravaAutoImprimivel has to leave it
    // executable.
    p.start(arquivo, {"--info"});
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    EXPECT_EQ(QString::fromUtf8(p.readAllStandardOutput()), "Vendas.2024\n2\n");

    const QString pdf = dir.filePath("impresso.pdf");
    p.start(arquivo, {"--pdf", pdf});
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    QFile impresso(pdf);
    ASSERT_TRUE(impresso.open(QIODevice::ReadOnly));
    EXPECT_TRUE(impresso.readAll().startsWith("%PDF"));
    QProcess info;
    // The page count comes from a separate program, pdfinfo, which must be installed; if it cannot
    // start, the wait returns false and the test stops here.
    info.start("pdfinfo", {pdf});
    ASSERT_TRUE(info.waitForFinished(30000));
    EXPECT_TRUE(QString::fromUtf8(info.readAllStandardOutput()).contains(QRegularExpression("Pages:\\s+2\\n")));

    // The bare viewer, given a file that is not one, says so.
    p.start(Visualizador(), {"--info", Visualizador()});
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 1);
}

// A small SMTP server on this computer, in a thread of its own; answers as
// the script says and keeps every line it received.
struct ServidorSmtp {
    QString respostaAuth = QStringLiteral("235 2.7.0 ok");
    QString recusado;  // a recipient refused with 550
    // This list and dados are filled by the server thread without a lock, so a test may read them
    // only after Espera has joined that thread.
    QStringList recebido;
    QByteArray dados;
    quint16 porta = 0;
    std::thread t;

    // Returns only once Roda has handed over the port, so porta can be written to the settings
    // right afterwards. The server needs its own thread because the sending call keeps the test's
    // thread busy until the exchange is over.
    void Inicia()
    {
        std::promise<quint16> pronta;
        auto f = pronta.get_future();
        t = std::thread([this, &pronta] { Roda(pronta); });
        porta = f.get();
    }
    // May be called more than once: after the first join the thread is no longer joinable. The
    // destructor relies on this, since destroying a thread that is still joinable would end the
    // whole program.
    void Espera() { if (t.joinable()) t.join(); }
    ~ServidorSmtp() { Espera(); }

    void Roda(std::promise<quint16>& pronta)
    {
        // The server is created inside the thread that uses it, because Qt sockets belong to the
        // thread they are made in. No event loop runs here, so every step uses the blocking
        // waitFor calls.
        QTcpServer srv;
        // Port 0 lets the system choose a free one, and the real number is published only once the
        // server is listening, so a client that connects at once is not turned away.
        srv.listen(QHostAddress::LocalHost, 0);
        pronta.set_value(srv.serverPort());
        // The time limits let the thread end when no client comes or one falls silent; otherwise
        // Espera would wait for ever.
        if (!srv.waitForNewConnection(20000)) return;
        QTcpSocket* s = srv.nextPendingConnection();
        auto envia = [s](const QString& l) { s->write((l + "\r\n").toUtf8()); s->waitForBytesWritten(5000); };
        envia("220 teste ESMTP");
        bool emDados = false;
        for (;;) {
            // Data can arrive in pieces, so the loop waits until a full line is there.
            while (!s->canReadLine())
                if (!s->waitForReadyRead(20000)) return;
            const QByteArray linha = s->readLine().chopped(2);
            if (emDados) {
                // A line with a single dot ends the message and brings the server back to reading
                // commands. Other lines are stored as received, with the line ending that was cut
                // off above put back.
                if (linha == ".") { emDados = false; envia("250 2.0.0 aceita"); }
                else dados += linha + "\r\n";
                continue;
            }
            recebido << QString::fromUtf8(linha);
            const QByteArray cmd = linha.left(4).toUpper();
            // The hyphen in "250-teste" tells the client that another line of the same reply
            // follows. For RCPT, the refused address is looked for anywhere in the line, and the
            // check for an empty recusado matters because every line contains the empty text and
            // all recipients would be refused.
            if (cmd == "EHLO") envia("250-teste\r\n250 AUTH PLAIN");
            else if (cmd == "AUTH") envia(respostaAuth);
            else if (cmd == "MAIL") envia("250 2.1.0 ok");
            else if (cmd == "RCPT") envia(!recusado.isEmpty() && linha.contains(recusado.toUtf8()) ? "550 5.1.1 caixa inexistente" : "250 2.1.5 ok");
            else if (cmd == "DATA") { emDados = true; envia("354 envie"); }
            else if (cmd == "QUIT") {
                envia("221 tchau");
                // Gives the client time to close its side first, since leaving the function
                // destroys the server and the socket with it.
                if (s->state() == QAbstractSocket::ConnectedState) s->waitForDisconnected(2000);
                return;
            }
            else envia("500 comando?");
        }
    }
};

class Smtp : public ClienteDeEmail {
protected:
    void Configura(quint16 porta)
    {
        QFile f(ini_);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The settings carry no password, so the sender has to ask for one, and they turn security
        // off because the small server speaks plain text only.
        f.write(QStringLiteral("[Email]\nServidorSMTP=127.0.0.1\nPortaSMTP=%1\nUsuarioSMTP=relatorios\nSegurancaSMTP=nenhuma\n"
                               "Remetente=relatorios@velmora.test\n").arg(porta).toUtf8());
        senhaAnterior_ = PedeSenhaSmtpRotina;
        // Answers the password question without a window and notes the user name, so a test can
        // check who was asked for and how often.
        PedeSenhaSmtpRotina = [this](const QString&, const QString& usuario, QString& senha) {
            perguntas_ << usuario;
            senha = QStringLiteral("segredo");
            return true;
        };
    }
    void TearDown() override
    {
        if (senhaAnterior_) PedeSenhaSmtpRotina = senhaAnterior_;
        // This override hides the one of the base class, which has to be called here or PATH would
        // keep the temporary folder.
        ClienteDeEmail::TearDown();
    }
    std::function<bool(const QString&, const QString&, QString&)> senhaAnterior_;
    QStringList perguntas_;
};

TEST_F(Smtp, TheMessageGoesStraightToTheServerWithTheAttachment)
{
    report::HtmlFilter htm;
    auto paginas = DuasPaginas();
    ServidorSmtp srv;
    // The server must start before Configura, as porta is 0 until then.
    srv.Inicia();
    Configura(srv.porta);
    Envio envio(ini_, [](TFormSendMailOptions& j) {
        j.RadioButtonHTM->setChecked(true);
        realinput::TypeTo(&j, QStringLiteral("ana@x.com;CC:bia@x.com;bcc:caio@x.com"));
    });
    EnviaRelatorio(*paginas);
    // Joining the server thread first makes recebido and dados complete and allowed to be read
    // here.
    srv.Espera();
    EXPECT_TRUE(envio.erros.isEmpty()) << envio.erros.join("\n").toStdString();
    EXPECT_EQ(perguntas_, QStringList{"relatorios"}) << "the password is asked, not read from a file";
    // PLAIN sends an empty identity, the user and the password with zero bytes between them: 1 +
    // 10 + 1 + 7 makes 19. The length is given because the text begins with a zero byte and would
    // otherwise count as empty.
    const QByteArray credencial = QByteArray("\0relatorios\0segredo", 19).toBase64();
    EXPECT_EQ(srv.recebido.filter("AUTH PLAIN").value(0), "AUTH PLAIN " + credencial);
    // The blind copy gets its own RCPT like the other two; only the message headers leave it out.
    EXPECT_EQ(srv.recebido.filter("RCPT"), (QStringList{"RCPT TO:<ana@x.com>", "RCPT TO:<bia@x.com>", "RCPT TO:<caio@x.com>"}));
    EXPECT_TRUE(srv.dados.contains("To: ana@x.com\r\n"));
    EXPECT_TRUE(srv.dados.contains("Cc: bia@x.com\r\n"));
    EXPECT_FALSE(srv.dados.contains("caio")) << "a blind copy is not named in the message";
    EXPECT_TRUE(srv.dados.contains("Subject: Vendas.2024\r\n"));
    EXPECT_TRUE(srv.dados.contains("filename=\"Vendas.2024.htm\""));
    QFile ini(ini_);
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    EXPECT_FALSE(ini.readAll().contains("segredo")) << "the password is never stored";
}

TEST_F(Smtp, ARefusedLoginOrRecipientReportsTheServersReply)
{
    struct Caso { const char* nome; QString auth, recusado, resposta; } casos[] = {
        {"login", "535 5.7.8 credenciais recusadas", "", "535 5.7.8 credenciais recusadas"},
        {"recipient", "235 2.7.0 ok", "bia@x.com", "550 5.1.1 caixa inexistente"},
    };
    report::PdfFilter pdf;
    auto paginas = DuasPaginas();
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        ServidorSmtp srv;
        srv.respostaAuth = c.auth;
        srv.recusado = c.recusado;
        srv.Inicia();
        Configura(srv.porta);
        // While the server answers, the attachment is still on the disk.
        Envio envio(ini_, [](TFormSendMailOptions& j) { realinput::TypeTo(&j, QStringLiteral("ana@x.com;CC:bia@x.com")); });
        EnviaRelatorio(*paginas);
        srv.Espera();
        ASSERT_EQ(envio.erros.size(), 1);
        EXPECT_TRUE(envio.erros[0].contains(c.resposta)) << envio.erros[0].toStdString();
        EXPECT_FALSE(envio.erros[0].contains("segredo"));
        // The encoded form is checked too, since base64 can be turned back into the password by
        // anyone who reads the error.
        EXPECT_FALSE(envio.erros[0].contains(QByteArray("\0relatorios\0segredo", 19).toBase64()));
        EXPECT_TRUE(srv.dados.isEmpty()) << "nothing is sent after a refusal";
    }
}

TEST_F(Smtp, TheComponentKeepsItsAttachmentWhateverTheOutcome)
{
    ServidorSmtp srv;
    srv.respostaAuth = QStringLiteral("535 5.7.8 credenciais recusadas");
    srv.Inicia();
    Configura(srv.porta);
    const QString anexo = dir_.filePath("anexo.txt");
    QFile f(anexo);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("dados");
    f.close();
    TSendMail m(nullptr);
    m.Recipients()->Add("ana@x.com");
    m.Attachments()->Add(anexo);
    m.SetSmtp(LeConfiguracaoSmtp(ini_));
    // Send is called directly on the component here, without the options window, so the outcome is
    // read from its return value, LastResult and LastError instead of from the error routine.
    EXPECT_FALSE(m.Send());
    srv.Espera();
    EXPECT_EQ(m.LastResult(), 2);
    EXPECT_TRUE(m.LastError().contains("535")) << m.LastError().toStdString();
    EXPECT_TRUE(QFile::exists(anexo)) << "only the report send routine removes the file it wrote";
}

// The exchange with the server is a module loaded on the first send: when it
// cannot be loaded the send ends in a message that names it, and once it is
// there again the next send goes through.
TEST_F(Smtp, WithoutTheSmtpModuleTheSendFailsWithAClearMessage)
{
    const QString modulo = NomeModuloSmtp;
    auto volta = qScopeGuard([&] { NomeModuloSmtp = modulo; });
    ServidorSmtp srv;
    srv.Inicia();
    Configura(srv.porta);
    NomeModuloSmtp = QStringLiteral("velmora_smtp_inexistente");
    TSendMail m(nullptr);
    m.Recipients()->Add("ana@x.com");
    m.SetSmtp(LeConfiguracaoSmtp(ini_));
    EXPECT_FALSE(m.Send());
    EXPECT_EQ(m.LastResult(), 2);
    EXPECT_TRUE(m.LastError().startsWith("O envio por SMTP não está disponível")) << m.LastError().toStdString();
    EXPECT_TRUE(m.LastError().contains("velmora_smtp_inexistente")) << m.LastError().toStdString();

    EXPECT_TRUE(srv.recebido.isEmpty()) << "no server is reached without the module";

    NomeModuloSmtp = modulo;
    EXPECT_TRUE(m.Send()) << m.LastError().toStdString();
    srv.Espera();
    EXPECT_TRUE(srv.recebido.contains("RCPT TO:<ana@x.com>")) << srv.recebido.join(" | ").toStdString();
}

} // namespace
