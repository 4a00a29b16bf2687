// "velmora --convert": the program itself, run without a display, against the
// Free Pascal reference converter reading and writing the same files.
#include "FormaRica.h"

#include "platform/streaming/FormFile.h"
#include "platform/streaming/ValueIO.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <limits>

namespace {
// Conversions run as child processes and are judged by exit code, standard error and the files
// they leave behind. Roda starts a program and collects the first two, while Oraculo and Converte
// point it at the reference tool or at velmora. The inputs are a surface saved through the editor,
// hand-written text or bytes, and small form files put together by RotuloEmArquivo. The last test
// stays inside the test process and looks only at how the command line is parsed.
struct Saida {
    int codigo = -1;
    QByteArray erro;
};

Saida Roda(const QString& programa, const QStringList& argumentos)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // A conversion must not need a display.
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    // With a platform plugin named here, a conversion that opened a window system connection could
    // still succeed and the test would not notice.
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    p.setProcessEnvironment(env);
    p.start(programa, argumentos);
    p.waitForFinished(120000);
    // A crash gives -1, which matches none of the expected codes 0, 1 and 2.
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, p.readAllStandardError()};
}

const QString kVelmora = QStringLiteral(VELMORA_BINARY_DIR "/bin/velmora");

class Conversao : public ArquivosTeste {
protected:
    // Runs once for the whole suite. Nothing is asserted here: a failed build shows up in SetUp,
    // where each test checks for the tool and prints the log.
    static void SetUpTestSuite()
    {
        ferramentas_ = QStringLiteral(VELMORA_BINARY_DIR "/tests/velmora/project/formfiles/oracle-tools");
        // The file's presence alone decides, so a tool built earlier is reused even when its
        // sources have changed since; delete it to force a build.
        if (QFile::exists(ferramentas_ + "/tpf0tool")) return;
        QProcess p;
        p.start("sh", {QStringLiteral(VELMORA_ORACLE_DIR "/build.sh"), ferramentas_});
        p.waitForFinished(600000);
        log_ = p.readAllStandardError();
    }
    void SetUp() override
    {
        // The base goes first: it makes the temporary folder and the project window whose surface
        // the tests save.
        ArquivosTeste::SetUp();
        ASSERT_TRUE(QFile::exists(ferramentas_ + "/tpf0tool")) << "reference tools did not build: " << log_.constData();
        ASSERT_TRUE(QFile::exists(kVelmora));
    }
    Saida Oraculo(const QStringList& argumentos) { return Roda(ferramentas_ + "/tpf0tool", argumentos); }
    // The extensions choose the direction: .kvf is the binary form in either case, .txt and .kvt
    // are text.
    Saida Converte(const QString& de, const QString& para) { return Roda(kVelmora, {"--convert", de, para}); }

    static inline QString ferramentas_;
    static inline QByteArray log_;
};
} // namespace

// Compares velmora and the reference both ways: each reads the other's form file, and both must
// arrive at one identical text.
TEST_F(Conversao, ParaTextoEDeVoltaComOLeitorDeReferencia)
{
    EnchForma(FormForma, true);
    SalvaComo(Caminho("rica.kvf"));
    const QByteArray kvf = Conteudo(Caminho("rica.kvf"));

    Saida s = Converte(Caminho("rica.kvf"), Caminho("rica.txt"));
    ASSERT_EQ(s.codigo, 0) << s.erro.constData();
    const QByteArray texto = Conteudo(Caminho("rica.txt"));
    EXPECT_TRUE(texto.startsWith("object FormForma: TFormForma\n"));

    // The reference reads our form file to the very same text.
    s = Oraculo({"res2txt", Caminho("rica.kvf"), Caminho("ref.txt")});
    ASSERT_EQ(s.codigo, 0) << s.erro.constData();
    EXPECT_FALSE(s.erro.contains("warning")) << s.erro.constData();
    // The tool reports the resource name on standard error, which shows it found the resource
    // under the surface's name in upper case.
    EXPECT_TRUE(s.erro.contains("FORMFORMA")) << s.erro.constData();
    EXPECT_EQ(Conteudo(Caminho("ref.txt")), texto);

    // Back to a form file: the same bytes; the text is stable.
    s = Converte(Caminho("rica.txt"), Caminho("volta.KVF"));
    ASSERT_EQ(s.codigo, 0) << s.erro.constData();
    // Header included, since the resource name is taken from the root object, FormForma, just as
    // the editor's save does.
    EXPECT_EQ(Conteudo(Caminho("volta.KVF")), kvf);
    ASSERT_EQ(Converte(Caminho("volta.KVF"), Caminho("de novo.kvt")).codigo, 0);
    EXPECT_EQ(Conteudo(Caminho("de novo.kvt")), texto);

    // A form file the reference writes from that text converts to it again and opens.
    s = Oraculo({"txt2res", "FORMFORMA", Caminho("rica.txt"), Caminho("ref.kvf")});
    // The resource name is an argument of its own for the reference tool, while velmora derives it
    // from the text.
    ASSERT_EQ(s.codigo, 0) << s.erro.constData();
    ASSERT_EQ(Converte(Caminho("ref.kvf"), Caminho("ref2.txt")).codigo, 0);
    EXPECT_EQ(Conteudo(Caminho("ref2.txt")), texto);
    EXPECT_TRUE(Arquivos().AbreArquivo(Caminho("ref.kvf")));
    // Compared with the editor's own file and not with ref.kvf: the reference may encode values
    // differently as long as they read back to the same form.
    EXPECT_EQ(EscreveSuperficie(FormForma), kvf);
}

// Exit code 2 stands for a command line that cannot be used, 1 for a conversion that failed.
// Either way the message names the culprit and no output file appears.
TEST_F(Conversao, EntradaRuimOuExtensaoDesconhecida)
{
    // A good input, so that the first two cases can fail only for their arguments.
    SalvaComo(Caminho("f.kvf"));
    Grava(Caminho("ruim.kvf"), "\x01\x02 nada");
    Grava(Caminho("ruim.txt"), "object X: TButton\n  Left = \n");
    // A null saida means that the command line names no output to look for.
    struct Caso { QStringList args; int codigo; const char* saida; const char* motivo; };
    const Caso casos[] = {
        {{"--convert", Caminho("f.kvf"), Caminho("f.doc")}, 2, "f.doc", "f.doc"},
        {{"--convert", Caminho("f.kvf")}, 2, nullptr, "uso"},
        {{"--convert", Caminho("ruim.kvf"), Caminho("r1.txt")}, 1, "r1.txt", "ruim.kvf"},
        {{"--convert", Caminho("ruim.txt"), Caminho("r2.kvf")}, 1, "r2.kvf", "ruim.txt"},
        {{"--convert", Caminho("sumiu.kvf"), Caminho("r3.txt")}, 1, "r3.txt", "sumiu.kvf"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const Saida s = Roda(kVelmora, c.args);
        EXPECT_EQ(s.codigo, c.codigo);
        EXPECT_TRUE(s.erro.contains(c.motivo)) << s.erro.constData();
        if (c.saida) EXPECT_FALSE(QFile::exists(Caminho(c.saida)));
    }
    // The listing includes hidden files, so a temporary file left by a failed conversion would
    // show here.
    EXPECT_EQ(NaPasta(), (QStringList{"f.kvf", "ruim.kvf", "ruim.txt"}));
}

namespace {
// A form file of one label with the given name and properties.
QByteArray RotuloEmArquivo(const QByteArray& nome, const std::function<void(streaming::ValueWriter&)>& propriedades)
{
    QByteArray s;
    streaming::ValueWriter w(s);
    w.WriteSignature();
    w.WriteShortStr("TLabel");
    w.WriteShortStr(nome);
    propriedades(w);
    // Two ends are needed: the first closes the property list, the second the empty list of child
    // components.
    w.WriteListEnd();
    w.WriteListEnd();
    // The resource is named X whatever the label is called, so its header is shorter than the one
    // a conversion writes.
    return streaming::WrapFormResource(QStringLiteral("X"), s);
}

StreamValue Bytes(ValueType t, const QByteArray& b)
{
    StreamValue v;
    v.type = t;
    v.bytes = b;
    return v;
}
} // namespace

// A form file converted to text and back is the same file, byte strings
// holding UTF-8 included; what text cannot hold is refused, never changed.
TEST_F(Conversao, TextoVoltaAosMesmosBytesOuERecusado)
{
    const QByteArray acao = RotuloEmArquivo("LAcao", [](streaming::ValueWriter& w) {
        w.WriteShortStr("Caption");
        w.WriteValue(Bytes(ValueType::String, "A\xC3\xA7\xC3\xA3o"));
        w.WriteShortStr("Hint");
        // 300 bytes are more than the 255 a short string can count, and a lone E9 byte is not
        // valid UTF-8, so this value tests both length and raw bytes.
        w.WriteValue(Bytes(ValueType::LString, QByteArray(300, '\xE9')));
    });
    Grava(Caminho("acao.kvf"), acao);
    Saida s = Converte(Caminho("acao.kvf"), Caminho("acao.txt"));
    ASSERT_EQ(s.codigo, 0) << s.erro.constData();
    EXPECT_TRUE(Conteudo(Caminho("acao.txt")).contains("  Caption = 'A\xC3\xA7\xC3\xA3o'\n"));
    s = Converte(Caminho("acao.txt"), Caminho("volta.kvf"));
    ASSERT_EQ(s.codigo, 0) << s.erro.constData();
    // The resource takes the root's name; the stream is the very same.
    EXPECT_EQ(Conteudo(Caminho("volta.kvf")).mid(15), acao.mid(11));

    const long double nan = std::numeric_limits<long double>::quiet_NaN();
    struct Caso { const char* nome; QByteArray arquivo; const char* motivo; };
    const Caso casos[] = {
        {"espaco.kvf", RotuloEmArquivo("L 1", [](streaming::ValueWriter&) {}), "Component name 'L 1'"},
        {"nan.kvf", RotuloEmArquivo("L1", [nan](streaming::ValueWriter& w) {
             StreamValue v;
             v.type = ValueType::Extended;
             v.real = nan;
             w.WriteShortStr("Tag");
             w.WriteValue(v);
         }), "not a number"},
        {"ident.kvf", RotuloEmArquivo("L1", [](streaming::ValueWriter& w) {
             w.WriteShortStr("FocusControl");
             w.WriteValue(StreamValue::Ident("nil"));
         }), "Identifier 'nil'"},
        {"vazio.kvf", QByteArray(), "vazio"},
        {"branco.txt", "  \n\n", "vazio"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        Grava(Caminho(c.nome), c.arquivo);
        // Form file to form file is tried as well: the same content must be refused even when the
        // output format could hold it.
        for (const char* saida : {"saida.txt", "saida.kvf"}) {
            s = Converte(Caminho(c.nome), Caminho(saida));
            EXPECT_EQ(s.codigo, 1);
            EXPECT_TRUE(s.erro.contains(c.motivo)) << s.erro.constData();
            EXPECT_FALSE(QFile::exists(Caminho(saida)));
        }
    }
    // Text that begins with a UTF-8 byte-order mark is read.
    Grava(Caminho("bom.txt"), "\xEF\xBB\xBF" + Conteudo(Caminho("acao.txt")));
    s = Converte(Caminho("bom.txt"), Caminho("bom.kvf"));
    ASSERT_EQ(s.codigo, 0) << s.erro.constData();
    // Equal to the conversion without the mark, so its three bytes do not reach the stream.
    EXPECT_EQ(Conteudo(Caminho("bom.kvf")), Conteudo(Caminho("volta.kvf")));
}

// A full disk is named as such. The output goes to a small file system of
// its own, mounted in a private namespace for the one conversion.
TEST_F(Conversao, DiscoCheioDizQueNaoHaEspaco)
{
    // The caption alone is 400000 bytes, well over the 64k of the small file system, in either
    // output format.
    Grava(Caminho("grande.kvf"), RotuloEmArquivo("LGrande", [](streaming::ValueWriter& w) {
        w.WriteShortStr("Caption");
        w.WriteValue(Bytes(ValueType::LString, QByteArray(400000, 'x')));
    }));
    ASSERT_TRUE(QDir(pasta.path()).mkdir("pequeno"));
    // The exec makes the converter's exit code that of the whole command. Paths arrive as $1 to
    // $4, with the second "sh" below filling $0, so they need no quoting inside the script.
    const QString script = QStringLiteral("mount -t tmpfs -o size=64k tmpfs \"$1\" && exec \"$2\" --convert \"$3\" \"$1/$4\"");
    for (const char* saida : {"saida.txt", "saida.kvf"}) {
        SCOPED_TRACE(saida);
        const Saida s = Roda(QStringLiteral("unshare"), {"-rm", "sh", "-c", script, "sh", Caminho("pequeno"), kVelmora,
                                                          Caminho("grande.kvf"), QString::fromLatin1(saida)});
        EXPECT_EQ(s.codigo, 1) << s.erro.constData();
        EXPECT_TRUE(s.erro.contains("No space left on device")) << s.erro.constData();
    }
}

TEST(OpcoesConversao, LidasDaLinhaDeComando)
{
    // The option takes the two names after it, and parsing goes on with what follows them.
    OpcoesExecucao o = LeOpcoes({"--convert", "a.kvf", "b.txt", "--quit-when-idle"});
    EXPECT_TRUE(o.Converter);
    EXPECT_EQ(o.ConverteDe, "a.kvf");
    EXPECT_EQ(o.ConvertePara, "b.txt");
    EXPECT_TRUE(o.SairQuandoOcioso);
    EXPECT_TRUE(o.Argumentos.isEmpty());
    o = LeOpcoes({"forma.kvf", "--convert", "so.kvf"});
    EXPECT_TRUE(o.Converter);
    // With one name missing the conversion is still requested but has no source, and the lone name
    // is not passed on as a form to open.
    EXPECT_TRUE(o.ConverteDe.isEmpty());
    EXPECT_EQ(o.Argumentos, QStringList{"forma.kvf"});
    o = LeOpcoes({"forma.kvf"});
    EXPECT_FALSE(o.Converter);
    EXPECT_EQ(o.Argumentos, QStringList{"forma.kvf"});
}
