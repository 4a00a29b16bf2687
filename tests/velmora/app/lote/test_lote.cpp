// "velmora run" and "velmora check" from outside, on the demo database and
// forms the build made: every demo report exported to every format and read
// back by a reader of its own (poppler, the .xlsx's XML, iconv, the structure
// of HTML and RTF); each kind of bad input ends in one line and its own exit
// code with no output file; check finds what a broken copy of a demo form
// has and nothing in the intact ones.
#include "LoteTeste.h"

#include <QRegularExpression>
#include <QXmlStreamReader>

using namespace lote;

namespace {

// Starts the built program as a separate process for each check, so only its exit code, its two
// output streams and the files it writes can be judged. The fixture gives each test a temporary
// folder with its own database copy; Run works in that folder and adds the database option, while
// check, version and help go straight through Roda. Expected totals and counts are read from the
// same copy by the sqlite3 shell. Exports are turned back into text by outside tools or the small
// readers below and compared with those values.
class Lote : public ::testing::Test {
protected:
    QTemporaryDir pasta;
    QString banco;

    void SetUp() override
    {
        ASSERT_TRUE(pasta.isValid());
        banco = pasta.filePath("demo.db");
        ASSERT_TRUE(QFile::copy(Demo("velmora-demo.db"), banco)) << "the build makes " << Demo("velmora-demo.db").toStdString();
    }
    QString Em(const QString& nome) const { return pasta.filePath(nome); }
    // Takes the arguments by value, so the additions never reach the caller's list.
    Resultado Run(QStringList args, const QMap<QString, QString>& ambiente = {})
    {
        args.prepend("run");
        // A case that names its own database or protocol gets no default, which is how the missing
        // file and the refused connection are tested.
        if (!args.contains("--database") && !args.contains("--protocol")) args << "--database" << banco;
        return Roda(Programa(), args, pasta.path(), ambiente);
    }
    double Soma(const QString& onde = {}) const
    {
        return Sqlite(banco, "SELECT SUM(I.QUANTIDADE * I.PRECO) FROM ITENS_PEDIDO I JOIN PEDIDOS P ON P.NUMERO = I.PEDIDO " + onde).toDouble();
    }
};

// Collects the text of each "t" element by its local name, whatever the prefix. A parse error ends
// the loop, and the texts read so far are returned, so broken XML shows up as a missing text in
// the caller.
QStringList TextosXml(const QByteArray& xml)
{
    QStringList r;
    for (QXmlStreamReader x(xml); !x.atEnd();)
        if (x.readNext() == QXmlStreamReader::StartElement && x.name() == QLatin1String("t")) r << x.readElementText();
    return r;
}

// Gives the CP850 bytes of a text for comparison with the raw .txt export. Roda does not fit here:
// it gives the child an empty input and decodes the output as UTF-8.
QByteArray Cp850(const QString& texto)
{
    const Resultado r = [&] {
        QProcess p;
        p.start("iconv", {"-f", "UTF-8", "-t", "CP850"});
        p.write(texto.toUtf8());
        // iconv reads to the end of its input, so without this it would keep waiting for more.
        p.closeWriteChannel();
        p.waitForFinished(30000);
        // Latin-1 maps each byte to one character and back, so the CP850 bytes pass through the
        // QString unchanged.
        return Resultado{p.exitCode(), QString::fromLatin1(p.readAllStandardOutput()), {}};
    }();
    return r.saida.toLatin1();
}

// The invoice report in every format: the same pages, texts and totals.
TEST_F(Lote, AFaturaSaiEmCadaFormatoComPaginasETotais)
{
    const QString total = QStringLiteral("Total geral: ") + Moeda(Soma());
    const QString primeiro = QStringLiteral("Pedido nº ") + Sqlite(banco, "SELECT MIN(NUMERO) FROM PEDIDOS");

    const Resultado pdf = Run({Demo("Fatura.kvf"), "--export", "pdf", "--output", Em("fatura.pdf")});
    ASSERT_EQ(pdf.codigo, 0) << pdf.erro.toStdString();
    // Without --quiet the progress report goes to standard error even when the run succeeds.
    EXPECT_TRUE(pdf.erro.contains("relatório RLReport1 preparado")) << pdf.erro.toStdString();
    const QString info = Roda("pdfinfo", {Em("fatura.pdf")}).saida;
    const auto m = QRegularExpression("Pages:\\s+(\\d+)").match(info);
    ASSERT_TRUE(m.hasMatch()) << info.toStdString();
    // The page count pdfinfo reports becomes the reference for the other formats.
    const int paginas = m.captured(1).toInt();
    EXPECT_GT(paginas, 5);
    // The fatura reads one record per order item, so the count in the report line must equal the
    // rows of ITENS_PEDIDO.
    EXPECT_TRUE(pdf.erro.contains(QStringLiteral("%1 páginas, %2 registros lidos").arg(paginas).arg(Sqlite(banco, "SELECT COUNT(*) FROM ITENS_PEDIDO"))))
        << pdf.erro.toStdString();
    const QString ultima = QStringLiteral("Página %1/%1").arg(paginas);
    const QString texto = Roda("pdftotext", {"-layout", Em("fatura.pdf"), "-"}).saida;
    // pdftotext ends each page with a form feed, the last one included.
    EXPECT_EQ(texto.count('\f'), paginas);
    for (const QString& s : {primeiro, total, ultima, QStringLiteral("Página 1/%1").arg(paginas), QStringLiteral("Empório Três Corações")})
        EXPECT_TRUE(texto.contains(s)) << s.toStdString();

    for (const char* formato : {"html", "rtf", "xlsx", "txt"}) {
        SCOPED_TRACE(formato);
        const QString saida = Em(QStringLiteral("fatura.") + formato);
        const Resultado r = Run({Demo("Fatura.kvf"), "--export", formato, "--output", saida, "--quiet"});
        ASSERT_EQ(r.codigo, 0) << r.erro.toStdString();
        // With --quiet a successful run must leave standard error empty.
        EXPECT_TRUE(r.erro.isEmpty()) << r.erro.toStdString();
        const QByteArray bytes = Le(saida);
        ASSERT_FALSE(bytes.isEmpty());
        if (qstrcmp(formato, "html") == 0) {
            const QString h = QString::fromUtf8(bytes);
            EXPECT_EQ(h.count("class=\"page\""), paginas);
            EXPECT_EQ(h.count("<div"), h.count("</div>"));
            // The surrounding ">" and "</div>" require the text to be the whole content of its
            // element, not a part of a longer one.
            for (const QString& s : {primeiro, total, ultima}) EXPECT_TRUE(h.contains(">" + s + "</div>")) << s.toStdString();
        } else if (qstrcmp(formato, "rtf") == 0) {
            // nivel is the current brace depth and fundo the lowest depth reached. Both are
            // needed: "{a}}{" ends at depth 0, but fundo has gone to -1.
            int fundo = 0, nivel = 0;
            for (qsizetype i = 0; i < bytes.size(); ++i) {
                // Skips the character after a backslash, so an escaped brace does not count as a
                // group.
                if (bytes[i] == '\\') { ++i; continue; }
                if (bytes[i] == '{') ++nivel;
                if (bytes[i] == '}') fundo = std::min(fundo, --nivel);
            }
            EXPECT_EQ(nivel, 0);
            EXPECT_EQ(fundo, 0);
            EXPECT_TRUE(bytes.startsWith("{\\rtf1"));
            // Breaks stand between pages, so n pages have n - 1. The search is by prefix, so a
            // longer control word beginning with \page would be counted as well.
            EXPECT_EQ(bytes.count("\\page"), paginas - 1);
            // RTF writes "á" as its decimal code 225, followed by "?" for readers without Unicode.
            EXPECT_TRUE(bytes.contains(QStringLiteral("P\\u225?gina %1/%1").arg(paginas).toLatin1()));
            EXPECT_TRUE(bytes.contains(total.toLatin1()));
        } else if (qstrcmp(formato, "xlsx") == 0) {
            // A workbook may keep a text in the shared table or in the sheet itself, so both parts
            // are read and joined.
            const QStringList textos = TextosXml(Roda("unzip", {"-p", saida, "xl/sharedStrings.xml"}).saida.toUtf8())
                + TextosXml(Roda("unzip", {"-p", saida, "xl/worksheets/sheet1.xml"}).saida.toUtf8());
            for (const QString& s : {primeiro, total, ultima}) EXPECT_TRUE(textos.contains(s)) << s.toStdString();
        } else {
            // The text export also closes each page with a form feed, so the count matches the
            // PDF's.
            EXPECT_EQ(bytes.count('\f'), paginas);
            EXPECT_TRUE(bytes.contains(Cp850(ultima)));
            EXPECT_TRUE(bytes.contains(Cp850(QStringLiteral("Empório Três Corações"))));
        }
    }
}

// The parameters-driven report: the period given on the command line, in both date spellings.
TEST_F(Lote, OsParametrosDaLinhaDeComandoEscolhemOPeriodo)
{
    // The clause serves both the count here and Soma, so each query must call PEDIDOS by the alias
    // P.
    const QString onde = "WHERE P.DATA BETWEEN '2025-03-01' AND '2025-03-31'";
    const QString pedidos = Sqlite(banco, "SELECT COUNT(*) FROM PEDIDOS P " + onde);
    for (const char* formato : {"pdf", "html", "rtf", "xlsx", "txt"}) {
        SCOPED_TRACE(formato);
        const QString saida = Em(QStringLiteral("periodo.") + formato);
        // One date is written year first and the other day first; both must be understood for the
        // figures of March to come out.
        const Resultado r = Run({Demo("VendasPeriodo.kvf"), "--param", "DataInicial=2025-03-01", "--param", "DataFinal=31/03/2025",
                                 "--export", formato, "--output", saida});
        ASSERT_EQ(r.codigo, 0) << r.erro.toStdString();
        QString texto;
        // Each format is turned into text its own way. The .txt bytes are read as Latin-1, so a
        // CP850 "í" appears as the character 0xA1, and RTF keeps its escapes.
        if (qstrcmp(formato, "pdf") == 0) texto = Roda("pdftotext", {"-layout", saida, "-"}).saida;
        else if (qstrcmp(formato, "xlsx") == 0)
            texto = (TextosXml(Roda("unzip", {"-p", saida, "xl/sharedStrings.xml"}).saida.toUtf8())
                     + TextosXml(Roda("unzip", {"-p", saida, "xl/worksheets/sheet1.xml"}).saida.toUtf8())).join('\n');
        else if (qstrcmp(formato, "txt") == 0) texto = QString::fromLatin1(Le(saida));
        else texto = QString::fromUtf8(Le(saida));
        const QString contagem = QStringLiteral("no per%1odo: %2").arg(qstrcmp(formato, "txt") == 0 ? QString(QChar(0xA1)) : qstrcmp(formato, "rtf") == 0 ? QStringLiteral("\\u237?") : QStringLiteral("í"), pedidos);
        EXPECT_TRUE(texto.contains("Pedidos " + contagem)) << texto.left(1500).toStdString();
        EXPECT_TRUE(texto.contains(Moeda(Soma(onde)))) << Moeda(Soma(onde)).toStdString();
    }
    // Nothing of the run went into a values file of the folder.
    EXPECT_FALSE(QFile::exists(Em("P_ParametrosDados.cds")));
}

// One row of the bad-input table: args is what follows "run", codigo the exit code expected, and
// texto a UTF-8 fragment of the message.
struct CasoRuim {
    const char* nome;
    QStringList args;
    int codigo;
    const char* texto;  // in the one line on standard error
};

// Each bad input: one line, its own code, and no output file.
TEST_F(Lote, EntradaRuimDaUmaLinhaESeuCodigoSemArquivoDeSaida)
{
    QByteArray forma = Le(Demo("Fatura.kvf"));
    // Le gives empty bytes when it fails, so this makes sure that half of the file is still a
    // real, cut-off form.
    ASSERT_GT(forma.size(), 600);
    Grava(Em("danificada.kvf"), forma.left(forma.size() / 2));
    QByteArray texto = Le(FonteDemo("Validacao.kvt"));
    // replace() does nothing when the text is absent, so this statement must stay word for word in
    // Validacao.kvt. The doubled quotes are one quote inside the form's quoted string.
    texto.replace("'EdEstado.Text := UpperCase(EdEstado.Text);'", "'ShowMessage(''Bom dia, ação!'');'");
    Grava(Em("Caixa.kvt"), texto);
    // The program's own number box, then a message showing what it got.
    QByteArray numero = Le(FonteDemo("Validacao.kvt"));
    // The message appears only if AceitaNumero returns 1, so seeing "Recebi 42" proves that the
    // answer was accepted and passed on.
    numero.replace("'EdEstado.Text := UpperCase(EdEstado.Text);'",
                   "'var Quantos: Integer;'\n      'Quantos := 0;'\n"
                   "      'if AceitaNumero(Quantos) = 1 then ShowMessage(''Recebi '' + IntToStr(Quantos));'");
    Grava(Em("Numero.kvt"), numero);
    QByteArray sqlErrado = Le(FonteDemo("Fatura.kvt"));
    // The form itself still loads; the unknown table makes the query fail when it is opened, which
    // is a different exit code from a damaged form.
    sqlErrado.replace("'  FROM PEDIDOS P'", "'  FROM PEDIDOS_ANTIGOS P'");
    Grava(Em("SqlErrado.kvt"), sqlErrado);
    const QString livre = QStringLiteral("1");  // a privileged port no server listens on here
    const QString fatura = Demo("Fatura.kvf"), periodo = Demo("VendasPeriodo.kvf");
    // Shared by the cases that could write a PDF, so one file name is enough to look for after
    // each run.
    const QStringList saida = {"--export", "pdf", "--output", Em("saida.pdf")};

    // The codes go by kind: 2 usage, 3 format, 4 form file, 5 database file, 6 connection, 7
    // parameters, 8 script or unanswered box, 9 query or report, 10 output place. Each row is a
    // process of its own, so their order does not matter.
    const std::vector<CasoRuim> casos = {
        {"sem forma", {}, 2, "uso: velmora run"},
        {"opção desconhecida", {fatura, "--exportar", "pdf"}, 2, "opção desconhecida: --exportar"},
        {"senha na linha de comando", {fatura, "--password", "x"}, 2, "VELMORA_PASSWORD"},
        {"formato desconhecido", {fatura, "--export", "doc", "--output", Em("saida.doc")}, 3, "formato de exportação desconhecido: \"doc\""},
        {"forma inexistente", QStringList{Em("nada.kvf")} + saida, 4, "nada.kvf: o arquivo não existe"},
        {"forma danificada", QStringList{Em("danificada.kvf")} + saida, 4, "danificada.kvf: a forma não pôde ser lida"},
        {"banco inexistente", QStringList{fatura, "--database", Em("sumiu.db")} + saida, 5, "sumiu.db\" não existe"},
        {"conexão recusada", QStringList{fatura, "--protocol", "postgresql", "--host", "127.0.0.1", "--port", livre, "--user", "ana"} + saida,
         6, "conexão recusada"},
        {"parâmetro ausente", QStringList{periodo, "--param", "DataInicial=2025-03-01"} + saida, 7, "parâmetro DataFinal: falta o valor"},
        {"parâmetro mal tipado", QStringList{periodo, "--param", "DataInicial=ontem", "--param", "DataFinal=2025-03-31"} + saida, 7,
         "parâmetro DataInicial: \"ontem\" não é uma data"},
        {"parâmetro desconhecido", QStringList{periodo, "--param", "Cliente=3"} + saida, 7, "parâmetro Cliente: a forma não pede"},
        {"erro do script", QStringList{periodo, "--param", "DataInicial=2025-04-01", "--param", "DataFinal=2025-03-01"} + saida, 8,
         "A data final é anterior à data inicial."},
        {"caixa sem resposta", QStringList{Em("Caixa.kvt")}, 8, "Bom dia, ação!"},
        {"caixa de entrada sem resposta", QStringList{Em("Numero.kvt")}, 8, "Número: Informe o número"},
        {"caixa de entrada recusa a resposta", QStringList{Em("Numero.kvt"), "--answer", "muitos"}, 8, "Número inválido!"},
        // The typed number reaches the script: the message after it says so.
        {"caixa de entrada respondida", QStringList{Em("Numero.kvt"), "--answer", "42"}, 8, "Recebi 42"},
        {"pasta de saída inexistente", {fatura, "--export", "pdf", "--output", Em("nao/existe/saida.pdf")}, 10, "não existe"},
        {"saída é uma pasta", {fatura, "--export", "pdf", "--output", pasta.path()}, 10, "é uma pasta"},
        {"consulta errada", QStringList{Em("SqlErrado.kvt")} + saida, 9, "Na Abertura do Query \"qryFatura\""},
        {"relatório ausente", QStringList{Demo("Pedidos.kvf")} + saida, 9, "a forma não tem relatório"},
    };
    for (const CasoRuim& c : casos) {
        SCOPED_TRACE(c.nome);
        // The password is set for each case, so the check below covers each message, including
        // that of the refused connection.
        const Resultado r = Run(c.args, {{"VELMORA_PASSWORD", "segredo-de-teste"}});
        EXPECT_EQ(r.codigo, c.codigo) << r.erro.toStdString();
        // Exactly one line break: a second line or a missing final break both fail.
        EXPECT_EQ(r.erro.count('\n'), 1) << r.erro.toStdString();
        EXPECT_TRUE(r.erro.startsWith("velmora: ")) << r.erro.toStdString();
        EXPECT_TRUE(r.erro.contains(QString::fromUtf8(c.texto))) << r.erro.toStdString();
        EXPECT_FALSE(r.erro.contains("segredo-de-teste"));
        // The folder is shared by the whole table, so a file left by one case would also fail
        // those after it; the first failing trace names the culprit.
        EXPECT_FALSE(QFile::exists(Em("saida.pdf")));
    }
    EXPECT_FALSE(QFile::exists(Em("sumiu.db"))) << "a mistyped SQLite name must not become an empty database";
    // The box answered from the command line lets the run go on.
    EXPECT_EQ(Run({Em("Caixa.kvt"), "--answer", "ok"}).codigo, 0);
    // Answers are used in order: 42 goes to the number box and "ok" to the message after it. With
    // 42 alone the run ends in code 8, as in the table.
    EXPECT_EQ(Run({Em("Numero.kvt"), "--answer", "42", "--answer", "ok"}).codigo, 0);
    // A failing run leaves an earlier output as it was.
    Grava(Em("saida.pdf"), "anterior");
    // The start date lies after the end date, so the script stops the run before anything is
    // exported.
    EXPECT_EQ(Run({periodo, "--param", "DataInicial=2025-04-01", "--param", "DataFinal=2025-03-01", "--export", "pdf", "--output", Em("saida.pdf")}).codigo, 8);
    EXPECT_EQ(Le(Em("saida.pdf")), "anterior");
}

TEST_F(Lote, CheckAchaCampoScriptEEventoQuebradosEPassaAsFormasIntactas)
{
    for (const char* f : {"Pedidos.kvf", "Fatura.kvf", "VendasPorMes.kvf", "VendasPeriodo.kvf", "Validacao.kvf"}) {
        SCOPED_TRACE(f);
        // Called without Run, which would put "run" in front; the paths are absolute, so no
        // working folder is needed.
        const Resultado r = Roda(Programa(), {"check", Demo(QString::fromLatin1(f)), "--database", banco});
        EXPECT_EQ(r.codigo, 0) << r.saida.toStdString() << r.erro.toStdString();
        EXPECT_TRUE(r.saida.isEmpty()) << r.saida.toStdString();
    }
    QByteArray texto = Le(FonteDemo("VendasPeriodo.kvt"));
    // Guards the replacement below, which would otherwise change nothing and leave the form with
    // one problem fewer.
    ASSERT_TRUE(texto.contains("DataField = 'CLIENTE'"));
    texto.replace("DataField = 'CLIENTE'", "DataField = 'CLIENTE_NOME'");
    // Puts a syntax error into the script, while the next replacement names an event routine the
    // script does not have.
    texto.replace("'  qryPeriodo.Close;'", "'  qryPeriodo.Close(;'");
    texto.replace("'  qryPeriodo.Open;'", "'  qryPeriodo.Open;'\n      '  RLReport1.BeforePrint := ''AntesDeImprimir'';'");
    Grava(Em("Quebrada.kvt"), texto);
    const Resultado r = Roda(Programa(), {"check", Em("Quebrada.kvt"), "--database", banco});
    EXPECT_EQ(r.codigo, 11);
    // The problems go to standard output, one per line, and the summary with their number to
    // standard error.
    const QStringList linhas = r.saida.split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(linhas.size(), 3) << r.saida.toStdString();
    EXPECT_TRUE(linhas[0].startsWith("Scripter.SourceCode: 9, ")) << linhas[0].toStdString();
    EXPECT_EQ(linhas[1], QStringLiteral("RLReport1.BeforePrint: a rotina \"AntesDeImprimir\" não existe no script de Scripter (linha 13)"));
    EXPECT_EQ(linhas[2], QStringLiteral("Cliente.DataField: o campo \"CLIENTE_NOME\" não existe em qryPeriodo"));
    EXPECT_TRUE(r.erro.contains("3 problema(s)")) << r.erro.toStdString();
}

TEST(LinhaDeComando, AjudaEVersao)
{
    const Resultado versao = Roda(Programa(), {"--version"});
    EXPECT_EQ(versao.codigo, 0);
    // Compares the whole output, so anything printed besides the version and its line break fails.
    EXPECT_EQ(versao.saida, "velmora 4.0\n");
    const Resultado ajuda = Roda(Programa(), {"--help"});
    EXPECT_EQ(ajuda.codigo, 0);
    // The leading spaces are part of the check: the exit codes stand right-aligned in their
    // column, "  3" above " 11".
    for (const char* s : {"velmora run FORMA.kvf", "velmora check FORMA.kvf", "--param NOME=VALOR", "--export FORMATO",
                          "VELMORA_PASSWORD", "  3  formato de exportação desconhecido", " 11  check encontrou problemas"})
        EXPECT_TRUE(ajuda.saida.contains(QString::fromUtf8(s))) << s;
    // Help that was asked for belongs on standard output, so it can be piped, and standard error
    // stays empty.
    EXPECT_TRUE(ajuda.erro.isEmpty());
}

} // namespace
