// Language files: what is read, what makes a file unusable (with the line
// that did), the escapes, and what the program knows from a folder.
#include "platform/i18n/ArquivoIdioma.h"
#include "platform/i18n/Idiomas.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
// Opens without the text flag, so line ends and a leading byte order mark reach the reader exactly
// as given. An existing file of that name is replaced, and the file is closed on return, before
// the caller reads it.
QString Escreve(const QTemporaryDir& pasta, const QString& nome, const QByteArray& texto)
{
    const QString caminho = pasta.filePath(nome);
    QFile f(caminho);
    f.open(QIODevice::WriteOnly);
    f.write(texto);
    return caminho;
}
} // namespace

TEST(ArquivoIdioma, LeCabecalhoSecoesEEscapes)
{
    QTemporaryDir pasta;
    // One file gathers a byte order mark, CRLF line ends, a comment, a blank line and escapes. The
    // doubled backslashes are C++ quoting: the file holds a backslash and a letter where the hint
    // breaks its line.
    const QString caminho = Escreve(pasta, "en.lng",
        "\xEF\xBB\xBF; comment\r\n[Idioma]\r\nId=1033\r\nNome=English\r\n\r\n[frmLogin]\r\n"
        "Caption=Velmora Login\r\nBOk.Hint=Closes\\r\\nDialog\r\nL1.Caption=a=b \\\\ c\r\n[Constantes]\r\nSim=Yes\r\n");
    i18n::ArquivoIdioma a;
    QStringList problemas;
    ASSERT_TRUE(i18n::LeArquivoIdioma(caminho, a, problemas)) << problemas.join('\n').toStdString();
    EXPECT_EQ(a.Id, 1033);
    EXPECT_EQ(a.Nome, "English");
    // An entry is split at its first equals sign, so L1.Caption keeps "a=b". The escaped line
    // break becomes two real characters and the doubled backslash becomes one.
    const i18n::Entradas esperado = {{"Caption", "Velmora Login"}, {"BOk.Hint", "Closes\r\nDialog"}, {"L1.Caption", "a=b \\ c"}};
    EXPECT_EQ(a.Secoes.value("frmLogin"), esperado);
    EXPECT_EQ(a.Secoes.value("Constantes"), i18n::Entradas({{"Sim", "Yes"}}));

    // What is written reads back the same.
    i18n::ArquivoIdioma b;
    // The hint now holds a real line break, so the writer has to escape it again or the entry
    // would spill onto a second line.
    const QString copia = Escreve(pasta, "copia.lng", i18n::EscreveArquivoIdioma(a));
    ASSERT_TRUE(i18n::LeArquivoIdioma(copia, b, problemas));
    EXPECT_EQ(b.Id, a.Id);
    EXPECT_EQ(b.Nome, a.Nome);
    EXPECT_EQ(b.Secoes, a.Secoes);
}

TEST(ArquivoIdioma, QualquerLinhaQueNaoSeEntendeRecusaOArquivoEDizOnde)
{
    // Lines count from 1: in "chave vazia" the entry "=x" is the fourth line. The two cases
    // without an [Idioma] section name what is absent, as there is no line to blame.
    const struct { const char* nome; const char* texto; const char* problema; } casos[] = {
        {"sem cabeçalho", "[frmLogin]\nL1.Caption=x\n", "falta a seção [Idioma]"},
        {"id zero", "[Idioma]\nId=0\n", "linha 2"},
        {"seção sem fechar", "[Idioma]\nId=1033\n[frmLogin\n", "linha 3"},
        {"entrada antes de seção", "L1.Caption=x\n[Idioma]\nId=1033\n", "linha 1"},
        {"chave vazia", "[Idioma]\nId=1033\n[f]\n=x\n", "linha 4"},
        {"arquivo vazio", "", "falta a seção [Idioma]"},
    };
    QTemporaryDir pasta;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        i18n::ArquivoIdioma a;
        // A mark no case contains, to show that a failed read leaves the caller's object as it
        // was.
        a.Id = 77;
        QStringList problemas;
        EXPECT_FALSE(i18n::LeArquivoIdioma(Escreve(pasta, "x.lng", c.texto), a, problemas));
        EXPECT_EQ(a.Id, 77) << "nothing of a refused file is taken";
        const QString todos = problemas.join('\n');
        // The message begins with the bare file name, not with the path of the temporary folder.
        EXPECT_TRUE(todos.startsWith("x.lng")) << todos.toStdString();
        EXPECT_TRUE(todos.contains(QString::fromUtf8(c.problema))) << todos.toStdString();
    }
}

TEST(GerenteIdiomas, ConheceOPadraoEUmIdiomaPorArquivoBomDaPasta)
{
    QTemporaryDir pasta;
    // Two files claim 1033. They are taken in name order, so a-en.lng supplies the language and
    // b-en.lng ends up among the problems.
    Escreve(pasta, "a-en.lng", "[Idioma]\nId=1033\nNome=English\n");
    Escreve(pasta, "b-en.lng", "[Idioma]\nId=1033\nNome=English again\n");
    Escreve(pasta, "c-es.lng", "[Idioma]\nId=1034\nNome=Español\n[Constantes]\nSim=Sí\n");
    Escreve(pasta, "d-mau.lng", "lixo\n");
    Escreve(pasta, "e.txt", "[Idioma]\nId=1036\n");
    Escreve(pasta, "F-it.LNG", "[Idioma]\nId=1040\nNome=Italiano\n");  // any case; names in code order
    // Neither e.txt, for its extension, nor the file in this subfolder may add a language.
    QDir(pasta.path()).mkdir("sub");
    Escreve(pasta, "sub/f.lng", "[Idioma]\nId=1041\n");

    // The manager is shared by the tests, so problems left by an earlier one are taken out before
    // the search.
    i18n::TGerenteIdiomas& g = i18n::Idiomas();
    g.TomaProblemas();
    g.ProcuraArquivos(pasta.path());
    std::vector<int> ids;
    for (const i18n::Idioma& i : g.Idiomas()) ids.push_back(i.Id);
    // The default, 1046, comes first though no file gives it. Then F-it.LNG gives 1040, because a
    // capital F sorts before a small a, followed by 1033 from a-en.lng and 1034 from c-es.lng.
    EXPECT_EQ(ids, std::vector<int>({1046, 1040, 1033, 1034}));
    const QString problemas = g.TomaProblemas().join('\n');
    EXPECT_TRUE(problemas.contains("b-en.lng")) << problemas.toStdString();
    EXPECT_TRUE(problemas.contains("d-mau.lng")) << problemas.toStdString();

    int avisos = 0;
    QObject::connect(&g, &i18n::TGerenteIdiomas::IdiomaMudou, [&] { ++avisos; });
    g.DefineAtual(1034);
    EXPECT_EQ(g.Atual(), 1034);
    EXPECT_EQ(g.Constante("Sim", "Sim"), QString::fromUtf8("Sí"));
    // The Spanish file has no "Nao", so the second argument comes back as the fallback.
    EXPECT_EQ(g.Constante("Nao", "Não"), QString::fromUtf8("Não"));
    g.DefineAtual(1036);  // no file gives it: the default
    EXPECT_EQ(g.Atual(), 1046);
    EXPECT_EQ(g.Constante("Sim", "Sim"), "Sim");
    // One notice for the change to 1034 and one for the return to 1046. It is checked before the
    // next search, so a notice from that would not count.
    EXPECT_EQ(avisos, 2);
    g.ProcuraArquivos(QString());
    // The connected lambda refers to the local avisos, so it must be gone before the test returns;
    // the manager lives on.
    QObject::disconnect(&g, &i18n::TGerenteIdiomas::IdiomaMudou, nullptr, nullptr);
}

TEST(GerenteIdiomas, UmArquivoMudadoEntreDuasProcurasELidoDeNovo)
{
    QTemporaryDir pasta;
    const QString caminho = Escreve(pasta, "en.lng", "[Idioma]\nId=1033\nNome=English\n");
    i18n::TGerenteIdiomas& g = i18n::Idiomas();
    g.TomaProblemas();
    // Asks the manager afresh at each call, so the same lambda shows the list after each search.
    const auto nomes = [&] {
        QStringList n;
        for (const i18n::Idioma& i : g.Idiomas()) n << i.Nome;
        return n;
    };
    g.ProcuraArquivos(pasta.path());
    EXPECT_EQ(nomes(), QStringList({QString::fromUtf8("Português (Brasil)"), "English"}));

    // Same size, other text, another time of change.
    Escreve(pasta, "en.lng", "[Idioma]\nId=1033\nNome=Englisc\n");
    QFile f(caminho);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    // The time is set by hand because two quick writes may get the same one. It goes an hour back,
    // so an older time must count as a change just as a newer one would.
    ASSERT_TRUE(f.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime));
    f.close();
    g.ProcuraArquivos(pasta.path());
    // Index 0 is the default language. value() gives an empty string when the entry is absent, so
    // a lost file fails the check without an out of range access.
    EXPECT_EQ(nomes().value(1), "Englisc");

    // Another size.
    Escreve(pasta, "en.lng", "[Idioma]\nId=1033\nNome=English (US)\n");
    g.ProcuraArquivos(pasta.path());
    EXPECT_EQ(nomes().value(1), "English (US)");

    // Spoilt: refused, as when first read.
    Escreve(pasta, "en.lng", "lixo\n");
    g.ProcuraArquivos(pasta.path());
    // The text read earlier is not kept once its file is bad: the default alone remains.
    EXPECT_EQ(nomes().size(), 1);
    EXPECT_TRUE(g.TomaProblemas().join('\n').contains("en.lng"));
    g.ProcuraArquivos(QString());
}
