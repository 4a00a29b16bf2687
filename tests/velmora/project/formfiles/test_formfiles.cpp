// Saving and opening the surface: layout, handlers, icons, backups, failed
// writes, damaged files, the start-up open.
#include "FormaRica.h"

#include "platform/streaming/FormFile.h"
#include "platform/streaming/TextForm.h"
#include "velmora/app/ArquivoSeguro.h"
#include "velmora/app/startup/Conversao.h"

#include <QtEndian>
#include <csignal>
#include <sys/resource.h>
#include <unistd.h>

namespace {
// The tests save and open the surface and then compare the bytes on disk, the window title, the
// boxes shown and the live form. Control enters through SalvaForma, AbreArquivo and AbreInicial,
// or through the buttons, menu items and start-up that lead to them. The user's part is played by
// the fixture's queues, so escolhas and respostas must be filled before the call that will ask. A
// successful open replaces the surface, so FormForma has to be read again afterwards and old
// pointers serve only to prove that nothing was replaced.
QByteArray Texto(const QByteArray& arquivo) { return TextoDaForma(arquivo); }
} // namespace

// The full round trip: a filled surface is saved, its file taken apart, then reopened and streamed
// again to the same bytes.
TEST_F(ArquivosTeste, SalvaEAbreDeVoltaOsMesmosBytes)
{
    EnchForma(FormForma);
    // Set by hand so that the check after the save proves the save cleared it.
    FormForma->Alterada = true;
    const QString caminho = Caminho("rica.kvf");
    SalvaComo(caminho);
    // The first save proposes the surface's name in the program's folder.
    EXPECT_EQ(dialogos, QStringList{"FormForma"});
    EXPECT_EQ(Arquivos().DSalva->Filter(), "Formas (*.KVF)|*.KVF");
    EXPECT_EQ(Arquivos().DSalva->DefaultExt(), "KVF");
    EXPECT_TRUE(Arquivos().DSalva->Options().Contains(ofOverwritePrompt));
    EXPECT_EQ(Arquivos().DSalva->InitialDir(), pasta.path());
    EXPECT_FALSE(FormForma->Alterada);
    EXPECT_EQ(FormProjeto->windowTitle(), "Velmora - [" + caminho + "]");

    const QByteArray salvo = Conteudo(caminho);
    // The length is given because the header holds zero bytes: 3 + 9 letters + 1 zero + 2 = 15.
    // The literal is split before FORMFORMA because F is a hex digit and would be read as part of
    // \x00.
    const QByteArray cabecalho("\xFF\x0A\x00" "FORMFORMA\x00\x30\x10", 15);
    ASSERT_TRUE(salvo.startsWith(cabecalho));
    // The size field takes bytes 15 to 18 and counts only what follows it, so it equals the file
    // size less 19.
    EXPECT_EQ(qFromLittleEndian<quint32>(salvo.constData() + 15), quint32(salvo.size() - 19));
    EXPECT_EQ(salvo.mid(19, 4), "TPF0");
    const QByteArray texto = Texto(salvo);
    EXPECT_TRUE(texto.startsWith("object FormForma: TFormForma\n")) << texto.left(80).constData();
    // Only the surface's OnClose and OnShow are stored; it still has the others.
    EXPECT_TRUE(texto.contains("  OnClose = FormClose\n"));
    EXPECT_TRUE(texto.contains("  OnShow = FormShow\n"));
    for (const char* nome : {"FormCreate", "FormKeyDown", "FormResize", "OnMouseDown"})
        EXPECT_FALSE(texto.contains(nome)) << nome;
    // Handlers left out of the file must still be on the live form after the save, and the form
    // must still be showing.
    EXPECT_EQ(FormForma->OnCreate.Name(), "FormCreate");
    EXPECT_EQ(FormForma->OnKeyDown.Name(), "FormKeyDown");
    EXPECT_EQ(FormForma->OnResize.Name(), "FormResize");
    EXPECT_TRUE(FormForma->OnResize.HasCode());
    EXPECT_TRUE(FormForma->Widget()->isVisible());

    QStringList nomes;
    // Collected before the open, which replaces these components.
    for (TComponent* c : FormForma->ComponentList()) nomes << c->Name() + ":" + c->ClassName();
    ASSERT_TRUE(Arquivos().AbreArquivo(caminho)) << erros.join(" / ").toStdString() << simples.join(" / ").toStdString();
    EXPECT_NE(FormForma, nullptr);
    QStringList lidos;
    for (TComponent* c : FormForma->ComponentList()) lidos << c->Name() + ":" + c->ClassName();
    // Both lists are sorted because this check is about which components exist, not their order.
    nomes.sort();
    lidos.sort();
    EXPECT_EQ(lidos, nomes);
    EXPECT_EQ(FormForma->Name(), "FormForma");
    EXPECT_FALSE(FormForma->Alterada);
    // The counter was zeroed at the end of SetUp, so this is one refresh for the save and the open
    // together.
    EXPECT_EQ(atualizacoes, 1);
    EXPECT_EQ(FormProjeto->NomeArquivo, caminho);
    EXPECT_EQ(Arquivos().DAbre->InitialDir(), pasta.path());
    // The reopened form streams to the same bytes, handlers and all.
    EXPECT_EQ(EscreveSuperficie(FormForma), salvo);
    // OnCreate, OnKeyDown and OnResize are not in the file, so opening has to attach them itself;
    // the two stored ones must be bound from their names to code.
    for (auto* ev : {&FormForma->OnClose, &FormForma->OnShow, &FormForma->OnCreate, &FormForma->OnKeyDown,
                     &FormForma->OnResize})
        EXPECT_TRUE(ev->HasCode()) << ev->Name().toStdString();
    QStringList dicas;
    // The tag picks out the icon buttons. Their hints are compared unsorted, so the order of
    // creation must survive too.
    for (TComponent* c : FormForma->ComponentList())
        if (auto* b = As<TSpeedButton>(c); b && b->Tag() == 65000) dicas << b->Hint();
    EXPECT_EQ(dicas, (QStringList{"Timer1", "DataSource1"}));
    auto* rotulo = As<TLabel>(FormForma->FindComponent("LNome"));
    ASSERT_NE(rotulo, nullptr);
    // Checks nesting at two levels: the label must come back inside the inner panel, and that one
    // inside the outer.
    EXPECT_EQ(rotulo->Parent()->Name(), "PInterno");
    EXPECT_EQ(rotulo->Parent()->Parent()->Name(), "PExterno");
    EXPECT_EQ(rotulo->Font()->Size(), 14);
    auto* foto = As<TImage>(FormForma->FindComponent("IFoto"));
    ASSERT_NE(foto, nullptr);
    ASSERT_NE(foto->Picture()->Graphic(), nullptr);
    auto* paginas = As<TPageControl>(FormForma->FindComponent("TelaPaginas"));
    ASSERT_NE(paginas, nullptr);
    EXPECT_EQ(paginas->PageCount(), 2);
}

TEST_F(ArquivosTeste, RecursoNomeadoPelaSuperficieRenomeada)
{
    // 10 + 70 = 80 characters, longer than the 63 that the resource name keeps.
    const QString longo = QStringLiteral("Relatorio_") + QString(70, QLatin1Char('x'));
    FormForma->SetName(longo);
    SalvaComo(Caminho("nome.kvf"));
    EXPECT_EQ(dialogos, QStringList{longo});
    const QByteArray salvo = Conteudo(Caminho("nome.kvf"));
    const QByteArray nome = longo.toUpper().left(63).toLatin1();
    // The name starts at byte 3 and fills 63 bytes, the zero makes 64, and so the next field
    // starts at 3 + 64 = 67.
    EXPECT_EQ(salvo.mid(3, 64), nome + '\0');
    EXPECT_EQ(salvo.mid(67, 2), QByteArray("\x30\x10", 2));
    ASSERT_TRUE(Arquivos().AbreArquivo(Caminho("nome.kvf")));
    // The renamed root does not carry over: an opened surface gets its usual name back.
    EXPECT_EQ(FormForma->Name(), "FormForma");
}

// Only a final .kvf extension, in any case, brings a backup; it is then replaced by .BAK. The name
// e.kvf.old ends in something else and gets none.
TEST_F(ArquivosTeste, BackupSoParaKvfEmQualquerCaixa)
{
    struct Caso { const char* arquivo; const char* backup; };
    for (const Caso& c : {Caso{"a.kvf", "a.BAK"}, Caso{"b.KVF", "b.BAK"}, Caso{"c.kVf", "c.BAK"},
                          Caso{"d.txt", nullptr}, Caso{"e.kvf.old", nullptr}}) {
        SCOPED_TRACE(c.arquivo);
        const QString caminho = Caminho(c.arquivo);
        Grava(caminho, "versao anterior");
        // Gives the form a file name, so the saves below go straight to it without a dialog.
        FormProjeto->AtualizaTitulo(caminho);
        FormForma->Alterada = true;
        ASSERT_TRUE(Arquivos().SalvaForma(false));
        const QByteArray primeira = Conteudo(caminho);
        // The cast matters where char is signed: there the byte FF would be -1 and never equal
        // 0xFF.
        EXPECT_EQ(uchar(primeira[0]), 0xFF);
        if (c.backup) {
            EXPECT_EQ(Conteudo(Caminho(c.backup)), "versao anterior");
            // The next save replaces the backup with the version it overwrites.
            ASSERT_TRUE(Arquivos().SalvaForma(false));
            // A direct save writes even though the previous one left nothing changed, which is why
            // the backup now holds the first saved form.
            EXPECT_EQ(Conteudo(Caminho(c.backup)), primeira);
        }
    }
    EXPECT_TRUE(dialogos.isEmpty());
    EXPECT_EQ(NaPasta(), (QStringList{"a.BAK", "a.kvf", "b.BAK", "b.KVF", "c.BAK", "c.kVf", "d.txt", "e.kvf.old"}));
}

// A failed save must leave file, backup, folder and live form as they were, whether it is called
// directly or through the button.
TEST_F(ArquivosTeste, GravacaoQueFalhaDeixaOArquivoAnterior)
{
    const QString caminho = Caminho("velha.KVF");
    Grava(caminho, "versao anterior");
    Grava(Caminho("velha.BAK"), "backup anterior");
    FormProjeto->AtualizaTitulo(caminho);
    // Makes the form large enough to run into the 4096-byte limit set below.
    EnchForma(FormForma);
    FormForma->Alterada = true;
    // The form's file is far bigger than what the process may write: the
    // write stops half-way, as on a full disk.
    struct rlimit antes {};
    getrlimit(RLIMIT_FSIZE, &antes);
    // By default this signal ends the process; ignored, it lets the write return an error that the
    // save can handle.
    auto sinal = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit pouco = antes;
    // Only the soft limit is lowered. The hard one stays, so the process may raise it again
    // afterwards.
    pouco.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &pouco), 0);
    bool falhou = false;
    try {
        Arquivos().SalvaForma(false);
    } catch (const Exception& e) {
        falhou = true;
        EXPECT_TRUE(e.Message().contains(caminho)) << e.Message().toStdString();
    }
    // Restored before the checks, because the limit holds for every file the process writes, not
    // just the form.
    setrlimit(RLIMIT_FSIZE, &antes);
    std::signal(SIGXFSZ, sinal);
    EXPECT_TRUE(falhou);
    EXPECT_EQ(Conteudo(caminho), "versao anterior");
    // The old backup is still there, so it may be replaced only once the new form has been written
    // in full.
    EXPECT_EQ(Conteudo(Caminho("velha.BAK")), "backup anterior");
    EXPECT_EQ(NaPasta(), (QStringList{"velha.BAK", "velha.KVF"}));
    // The form still counts as changed, so closing it later will not drop the work without a
    // question.
    EXPECT_TRUE(FormForma->Alterada);
    EXPECT_TRUE(FormForma->Widget()->isVisible());
    EXPECT_EQ(FormForma->OnCreate.Name(), "FormCreate");

    // Through the button the failure reaches the application's error display.
    QStringList exibidas;
    auto exibeAnterior = Application->ShowExceptionRoutine;
    // The routine refers to a local list, so the earlier one has to be put back before the test
    // ends.
    Application->ShowExceptionRoutine = [&](const QString& m) { exibidas << m; };
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &pouco), 0);
    sinal = std::signal(SIGXFSZ, SIG_IGN);
    BFormaSalvaClick(*FormProjeto);
    setrlimit(RLIMIT_FSIZE, &antes);
    std::signal(SIGXFSZ, sinal);
    Application->ShowExceptionRoutine = exibeAnterior;
    EXPECT_EQ(exibidas.size(), 1);
    EXPECT_EQ(Conteudo(caminho), "versao anterior");
    // With room again the same save goes through.
    ASSERT_TRUE(Arquivos().SalvaForma(false));
    // The backup is the version on disk before this save; the two failed attempts left no trace in
    // it.
    EXPECT_EQ(Conteudo(Caminho("velha.BAK")), "versao anterior");
    EXPECT_FALSE(FormForma->Alterada);
}

TEST_F(ArquivosTeste, PastaSemPermissaoDeEscrita)
{
    if (geteuid() == 0) GTEST_SKIP() << "root writes into read-only folders";
    const QString caminho = Caminho("f.kvf");
    Grava(caminho, "versao anterior");
    FormProjeto->AtualizaTitulo(caminho);
    FormForma->Alterada = true;
    // The file itself stays writable, but the folder takes no new entries. The save has to fail
    // before it touches f.kvf.
    QFile::setPermissions(pasta.path(), QFile::ReadOwner | QFile::ExeOwner);
    EXPECT_THROW(Arquivos().SalvaForma(false), EWriteError);
    // Write permission returns before the checks; without it the temporary folder could not be
    // emptied at the end.
    QFile::setPermissions(pasta.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_EQ(NaPasta(), QStringList{"f.kvf"});
    EXPECT_EQ(Conteudo(caminho), "versao anterior");
    EXPECT_TRUE(FormForma->Alterada);
}

TEST_F(ArquivosTeste, DialogoCanceladoNaoMudaNada)
{
    FormForma->Alterada = true;
    // The form has no file name yet, so even a plain save asks for one, and the empty queue of
    // choices cancels it.
    EXPECT_FALSE(Arquivos().SalvaForma(false));
    EXPECT_TRUE(FormForma->Alterada);
    EXPECT_EQ(FormProjeto->windowTitle(), "Velmora - [Sem Nome]");
    EXPECT_TRUE(NaPasta().isEmpty());
    // The dialog follows the folder of the last file chosen.
    SalvaComo(Caminho("x.kvf"));
    // Moved away on purpose, so that the check below shows the second save bringing it back to the
    // chosen file's folder.
    Arquivos().DSalva->SetInitialDir("/");
    SalvaComo(Caminho("y.kvf"));
    EXPECT_EQ(Arquivos().DSalva->InitialDir(), pasta.path());
    EXPECT_EQ(FormProjeto->NomeArquivo, Caminho("y.kvf"));
}

TEST_F(ArquivosTeste, ArquivosDanificadosNaoAbrem)
{
    SalvaComo(Caminho("boa.kvf"));
    const QByteArray boa = Conteudo(Caminho("boa.kvf"));
    const QByteArray texto = Texto(boa);
    // Damage made in the text and converted back gives a well-formed file with correct sizes; only
    // the unknown class or property is wrong.
    const auto comTexto = [](QByteArray t) { return ArquivoDaForma(t); };
    QByteArray classe = texto;
    classe.replace("object RLBand2: TRLBand", "object RLBand2: TBandaQueNaoExiste");
    QByteArray propriedade = texto;
    propriedade.replace("  Caption = 'Forma'\n", "  Caption = 'Forma'\n  CorDeFundoInventada = 3\n");
    // Guards the replacements: if the surface's text changed and nothing matched, the cases below
    // would test a good file.
    ASSERT_NE(classe, texto);
    ASSERT_NE(propriedade, texto);
    QByteArray tipo = boa;
    // Changes the second header byte from 10 to 11, so the file still starts with FF but is no
    // longer the expected kind of resource.
    tipo[1] = 11;
    struct Caso { const char* nome; QByteArray dados; const char* motivo; };
    const Caso casos[] = {
        {"primeiro.kvf", "\x00" + boa.mid(1), "Invalid stream format"},
        {"tipo.kvf", tipo, "Invalid stream format"},
        {"truncado.kvf", boa.left(boa.size() / 2), ""},
        {"classe.kvf", comTexto(classe), "TBandaQueNaoExiste"},
        {"propriedade.kvf", comTexto(propriedade), "CorDeFundoInventada"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        const QString caminho = Caminho(c.nome);
        Grava(caminho, c.dados);
        EnchForma(FormForma);  // an open replaces the current form, whatever it holds
        const QStringList antes = NaPasta();
        // The list is shared by all cases, and each must add exactly one message.
        erros.clear();
        EXPECT_FALSE(Arquivos().AbreArquivo(caminho));
        ASSERT_EQ(erros.size(), 1);
        EXPECT_TRUE(erros[0].contains(caminho)) << erros[0].toStdString();
        EXPECT_TRUE(erros[0].contains(QString::fromLatin1(c.motivo))) << erros[0].toStdString();
        // A new empty form, nothing of the damaged one, no file touched.
        ASSERT_NE(FormForma, nullptr);
        // A new surface starts with four components of its own, so this count means that
        // everything from EnchForma and from the damaged file is gone.
        EXPECT_EQ(FormForma->ComponentCount(), 4);
        EXPECT_EQ(FormForma->Name(), "FormForma");
        EXPECT_EQ(FormForma->Caption(), "Forma");
        EXPECT_FALSE(FormForma->Alterada);
        EXPECT_TRUE(FormForma->Widget()->isVisible());
        EXPECT_EQ(FormProjeto->windowTitle(), "Velmora - [Sem Nome]");
        EXPECT_EQ(NaPasta(), antes);
        EXPECT_EQ(Conteudo(caminho), c.dados);
    }
    // The plain box is kept for files that do not exist; a damaged one is reported through the
    // error box alone.
    EXPECT_TRUE(simples.isEmpty());
    // Still usable: the good file opens.
    EXPECT_TRUE(Arquivos().AbreArquivo(Caminho("boa.kvf")));
}

TEST_F(ArquivosTeste, ArquivoIlegivel)
{
    // Opens, but every read fails.
    const QString caminho = QStringLiteral("/proc/self/mem");
    EXPECT_FALSE(Arquivos().AbreArquivo(caminho));
    // A read failure is reported like damaged content: one error box with the path, and then a new
    // surface.
    ASSERT_EQ(erros.size(), 1);
    EXPECT_TRUE(erros[0].contains(caminho));
    EXPECT_EQ(FormForma->ComponentCount(), 4);
}

// A missing file is noticed before the current form is closed, so unlike a damaged one it costs
// the user nothing.
TEST_F(ArquivosTeste, ArquivoInexistenteMostraOCaminho)
{
    TFormForma* atual = FormForma;
    const QString caminho = Caminho("nao existe.kvf");
    EXPECT_FALSE(Arquivos().AbreArquivo(caminho));
    // The plain box shows the path and nothing else.
    EXPECT_EQ(simples, QStringList{caminho});
    EXPECT_TRUE(erros.isEmpty());
    EXPECT_EQ(FormForma, atual);  // nothing closed
    EXPECT_TRUE(NaPasta().isEmpty());
}

TEST_F(ArquivosTeste, AbrirPeloDialogo)
{
    SalvaComo(Caminho("d.kvf"));
    // The save left the form unchanged, so no question comes first and the dialog is cancelled by
    // the empty queue.
    Arquivos().BFormaAbreClick();  // cancelled
    EXPECT_EQ(dialogos.last(), "");
    escolhas = {Caminho("d.kvf")};
    FormForma->Alterada = true;
    // The form is marked as changed, so the open asks first; this answer lets it go on.
    respostas = {7};
    BFormaAbreClick(*FormProjeto);
    EXPECT_EQ(FormProjeto->NomeArquivo, Caminho("d.kvf"));
    EXPECT_EQ(Arquivos().DAbre->InitialDir(), pasta.path());
    EXPECT_EQ(Arquivos().DAbre->Filter(), "Formas (*.KVF)|*.KVF");
    // The save and the cancelled open add no refresh; the one counted belongs to the open that
    // went through.
    EXPECT_EQ(atualizacoes, 1);
}

TEST_F(ArquivosTeste, AberturaInicialPelaLinhaDeComando)
{
    SalvaComo(Caminho("inicial.kvf"));
    Arquivos().AbreInicial(Caminho("inicial.kvf"));
    EXPECT_EQ(FormProjeto->windowTitle(), "Velmora - [" + Caminho("inicial.kvf") + "]");
    EXPECT_NE(FormForma, nullptr);
    // At start-up a missing file still shows its path, but ends in a new unnamed form, whereas
    // AbreArquivo keeps the current one.
    Arquivos().AbreInicial(Caminho("sumiu.kvf"));
    EXPECT_EQ(simples, QStringList{Caminho("sumiu.kvf")});
    ASSERT_NE(FormForma, nullptr);
    EXPECT_EQ(FormForma->ComponentCount(), 4);
    EXPECT_EQ(FormProjeto->windowTitle(), "Velmora - [Sem Nome]");
}

TEST_F(ArquivosTeste, FecharComSimSalvaNoMesmoArquivo)
{
    SalvaComo(Caminho("sim.kvf"));
    auto* rotulo = new TLabel(FormForma);
    rotulo->SetName(QStringLiteral("Novo"));
    rotulo->SetParent(FormForma);
    FormForma->Alterada = true;
    // 6 is the yes answer: the form is saved to the file it already has before the new one
    // replaces it.
    respostas = {6};
    FormProjeto->BFormaNovaClick();
    // The one dialog counted is that of SalvaComo above.
    EXPECT_EQ(dialogos.size(), 1);  // saved without asking for a name
    EXPECT_TRUE(Texto(Conteudo(Caminho("sim.kvf"))).contains("object Novo: TLabel"));
    EXPECT_EQ(FormForma->ComponentCount(), 4);
    EXPECT_EQ(FormProjeto->windowTitle(), "Velmora - [Sem Nome]");

    // Yes on an unnamed form, then the dialog cancelled: nothing closes.
    TFormForma* atual = FormForma;
    FormForma->Alterada = true;
    // Yes leads to a save that needs a name, and with no choice queued that dialog is cancelled,
    // which stops the whole action.
    respostas = {6};
    FormProjeto->ItemMenu(QStringLiteral("MNovaForma"))->Click();
    EXPECT_EQ(FormForma, atual);
    EXPECT_TRUE(FormForma->Alterada);
    // The same for an open: the old form stays and nothing is read.
    respostas = {6};
    // The file exists and is good, so the false can only come from the cancelled save.
    EXPECT_FALSE(Arquivos().AbreArquivo(Caminho("sim.kvf")));
    EXPECT_EQ(FormForma, atual);
    EXPECT_EQ(FormProjeto->windowTitle(), "Velmora - [Sem Nome]");
}

TEST_F(ArquivosTeste, BotoesEMenusDeArquivo)
{
    escolhas = {Caminho("menu.kvf")};
    FormProjeto->ItemMenu(QStringLiteral("MSalvarFormaComo"))->Click();
    EXPECT_TRUE(QFile::exists(Caminho("menu.kvf")));
    FormForma->Alterada = true;
    QTest::mouseClick(FormProjeto->BFormaSalva->Widget(), Qt::LeftButton, {}, QPoint(14, 14));
    // Still only the dialog of the menu item: the form has a name by now, so the button saves
    // without asking.
    EXPECT_EQ(dialogos.size(), 1);
    EXPECT_FALSE(FormForma->Alterada);
    // The backup proves that the click really wrote the file again.
    EXPECT_TRUE(QFile::exists(Caminho("menu.BAK")));
    escolhas = {Caminho("menu.kvf")};
    QTest::mouseClick(FormProjeto->BFormaAbre->Widget(), Qt::LeftButton, {}, QPoint(14, 14));
    EXPECT_EQ(dialogos.size(), 2);
    EXPECT_EQ(atualizacoes, 1);
    escolhas = {Caminho("menu2.kvf")};
    FormProjeto->ItemMenu(QStringLiteral("MAbrirForma"))->Click();
    // No such file was ever saved, so the box with its path shows that the menu item reached the
    // open with the chosen name.
    EXPECT_EQ(simples, QStringList{Caminho("menu2.kvf")});
}

TEST_F(ArquivosTeste, JanelaAbreOArquivoDaLinhaDeComando)
{
    SalvaComo(Caminho("linha.kvf"));
    delete FormProjeto;
    // Set before the window is created, because the window takes the file to open from here while
    // it starts.
    ArgumentosPrograma = {Caminho("linha.kvf")};
    // Assigned to the same global, so that TearDown deletes the last window and not one already
    // gone.
    FormProjeto = new TFormProjeto();
    FormProjeto->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(FormProjeto));
    EXPECT_EQ(FormProjeto->windowTitle(), "Velmora - [" + Caminho("linha.kvf") + "]");
    delete FormProjeto;
    ArgumentosPrograma = {Caminho("falta.kvf")};
    FormProjeto = new TFormProjeto();
    FormProjeto->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(FormProjeto));
    // This list is global; left filled, it would make the windows of later tests try to open the
    // missing file.
    ArgumentosPrograma.clear();
    // One entry for both starts: the file that exists opened without a message.
    EXPECT_EQ(simples, QStringList{Caminho("falta.kvf")});
    ASSERT_NE(FormForma, nullptr);
    EXPECT_EQ(FormProjeto->windowTitle(), "Velmora - [Sem Nome]");
}
