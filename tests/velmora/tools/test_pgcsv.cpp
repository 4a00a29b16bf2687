// The CSV component on a real SQLite table: the default map, reading and
// writing with and without delimiters, ignored columns, short lines,
// DefaultInt, record errors with and without a handler, stopping from a
// progress event, missing files, values that hold the separator or the
// delimiter, files as spreadsheets write them, and the script library.
#include "platform/script/AnsiText.h"
#include "platform/data/DataScripts.h"
#include "platform/data/ZDataset.h"
#include "platform/script/Scripter.h"
#include "support/QtGTest.h"
#include "velmora/tools/CsvText.h"
#include "velmora/tools/PgCSV.h"
#include "velmora/tools/ToolRegistration.h"

#include <QBuffer>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Deleter for form_: the form is released through Free() and not with a plain delete.
struct FreeComponent {
    void operator()(TComponent* c) const { if (c) c->Free(); }
};

// Each test gets its own temporary folder with a fresh database, and a CSV path in it that does
// not exist until a test writes it. conn_, table_ and csv_ are plain pointers to components
// created with form_ as their owner, so the fixture never frees them itself.
class PgCSVTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Registration runs once for the whole suite. The script test needs it: its source says
        // uses PgCSV and creates a TPgCSV by name.
        data::RegisterDataClasses();
        script::RegisterScriptClasses();
        data::RegisterDataScriptLibraries(false);
        RegisterToolComponents();
        RegisterToolScriptLibraries();
    }
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        path_ = dir_.filePath("dados.db");
        // id is an INTEGER PRIMARY KEY, which SQLite treats as the rowid: a row posted without an
        // id gets a number, and a repeated id is refused. The duplicate-key and empty-map tests
        // rest on this.
        Sql({"CREATE TABLE pessoas (id INTEGER PRIMARY KEY, nome VARCHAR(60), saldo FLOAT, nasc DATE)"});
        form_.reset(new TComponent(nullptr));
        // The names matter to the script test, whose source refers to Form1 and Pessoas as
        // identifiers.
        form_->SetName("Form1");
        conn_ = new TZConnection(form_.get());
        conn_->SetName("Conn");
        conn_->SetProtocol("sqlite");
        conn_->SetDatabase(path_);
        conn_->Connect();
        table_ = new TZTable(form_.get());
        table_->SetName("Pessoas");
        table_->SetConnection(conn_);
        table_->SetTableName("pessoas");
        csv_ = new TPgCSV(form_.get());
        csv_->SetName("CSV1");
        csv_->SetDataset(table_);
        csv_->SetCSVFile(File());
    }
    void TearDown() override
    {
        // Releasing the form here ends its use of the database before dir_ deletes the folder.
        form_.reset();
    }
    QString File() const { return dir_.filePath("dados.csv"); }
    // Works through a connection of its own, apart from conn_. The inner block makes the query and
    // the database handle go out of scope before removeDatabase, which Qt requires. A failed
    // ASSERT returns from this helper but does not end the test that called it.
    void Sql(const QStringList& statements)
    {
        {
            auto db = QSqlDatabase::addDatabase("QSQLITE", "preparo");
            db.setDatabaseName(path_);
            ASSERT_TRUE(db.open());
            QSqlQuery q(db);
            for (const QString& s : statements) ASSERT_TRUE(q.exec(s)) << s.toStdString();
        }
        QSqlDatabase::removeDatabase("preparo");
    }
    // Rows of a query as "a|b|c" each.
    QStringList Rows(const QString& sql)
    {
        QStringList r;
        {
            auto db = QSqlDatabase::addDatabase("QSQLITE", "leitura");
            db.setDatabaseName(path_);
            db.open();
            QSqlQuery q(db);
            q.exec(sql);
            while (q.next()) {
                QStringList cols;
                // NULL is spelled out so that it differs from an empty text: a row holding 1 and
                // NULL gives "1|NULL", while 1 and '' gives "1|".
                for (int i = 0; i < q.record().count(); ++i) cols << (q.value(i).isNull() ? QStringLiteral("NULL") : q.value(i).toString());
                r << cols.join(u'|');
            }
        }
        QSqlDatabase::removeDatabase("leitura");
        return r;
    }
    // Opened without the Text flag, so the line ends reach the disk exactly as the test spells
    // them. Earlier content is dropped.
    void WriteFile(const QByteArray& bytes)
    {
        QFile f(File());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    // Gives an empty array when the file cannot be opened, so an absent file and an empty one look
    // the same to the caller.
    QByteArray ReadFile()
    {
        QFile f(File());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QTemporaryDir dir_;
    QString path_;
    std::unique_ptr<TComponent, FreeComponent> form_;
    TZConnection* conn_ = nullptr;
    TZTable* table_ = nullptr;
    TPgCSV* csv_ = nullptr;
};

TEST_F(PgCSVTest, DefaultsAreThoseOfANewComponent)
{
    TPgCSV c(nullptr);
    EXPECT_EQ(c.Seprator(), u',');
    EXPECT_EQ(c.FieldIndicator(), u'$');
    EXPECT_EQ(c.Delimiter(), u'"');
    EXPECT_TRUE(c.AutoOpen());
    EXPECT_TRUE(c.UseDelimiter());
    EXPECT_FALSE(c.EmptyTable());
    EXPECT_FALSE(c.SilentExport());
    EXPECT_EQ(c.IgnoreString(), "(ignore)");
    EXPECT_EQ(c.DateFormat(), "MM/DD/YY");
    EXPECT_EQ(c.BufferSize(), 1024);
    EXPECT_EQ(c.DefaultInt(), 0);
}

TEST_F(PgCSVTest, WritingWithAnEmptyMapStoresTheFieldMapAndWritesEveryRecord)
{
    Sql({"INSERT INTO pessoas (id, nome) VALUES (7, 'Ana'), (8, 'Bruno')"});
    // The CSV does not exist yet. With EmptyTable off, DatasetToCSV would raise EInOutError, as
    // AMissingFileIsAnInputOutputError shows.
    csv_->SetEmptyTable(true);
    csv_->DatasetToCSV();
    EXPECT_EQ(csv_->CSVMap(), "$id,$nome,$saldo,$nasc");
    // NULL in saldo and nasc is written as an empty quoted value, so each line keeps four columns.
    EXPECT_EQ(ReadFile(), QByteArray("\"7\",\"Ana\",\"\",\"\"\r\n\"8\",\"Bruno\",\"\",\"\"\r\n"));
    EXPECT_FALSE(table_->Active()) << "AutoOpen closes the dataset again";

    // Without EmptyTable the lines go after those already there; a constant entry is written as it is.
    csv_->SetEmptyTable(false);
    csv_->SetUseDelimiter(false);
    // The map uses the separator too. It is set here while the separator is still a comma and is
    // split by the semicolon set next, so the split takes place when the export runs.
    csv_->SetCSVMap("$nome;X;$id");
    csv_->SetSeprator(u';');
    csv_->DatasetToCSV();
    // The expected ending starts with the CR LF of the earlier last line, which shows that the new
    // lines were appended and not written over the old ones.
    EXPECT_TRUE(ReadFile().endsWith("\r\nAna;X;7\r\nBruno;X;8\r\n"));
}

TEST_F(PgCSVTest, ReadingFillsMappedFieldsSkipsIgnoredColumnsAndFillsShortLines)
{
    // In "ignored column" the values x and y fall on ignored entries, so 2 goes to id and Bia to
    // nome. In "short line" only id has a value: nome becomes empty and saldo takes DefaultInt,
    // 0.0. In "text for a number" both abc and muito become 42. In "no delimiter, no separator"
    // the whole "9 Davi" is the first value and goes to nome, leaving id with the default 5.
    struct Case {
        const char* name;
        QByteArray file;
        QString map;
        bool useDelimiter;
        int defaultInt;
        QStringList rows;
    } cases[] = {
        {"quoted values", "\"1\",\"Ana\"\r\n", "$ID,$NOME", true, 0, {"1|Ana|NULL"}},
        {"ignored column, any letter case", "\"x\",\"2\",\"y\",\"Bia\"\r\n", "(ignore),$id,(IGNORE),$nome", true, 0, {"2|Bia|NULL"}},
        {"short line", "\"3\"\r\n", "$id,$nome,$saldo", true, 0, {"3||0.0"}},
        {"text for a number", "\"abc\",\"Caio\",\"muito\"\r\n", "$id,$nome,$saldo", true, 42, {"42|Caio|42.0"}},
        {"no delimiter, no separator", "9 Davi\n", "$nome,$id", false, 5, {"5|9 Davi|NULL"}},
        {"empty map", "\"1\",\"Ana\"\r\n", "", true, 0, {"NULL|NULL|NULL"}},
    };
    // The same component serves every case, so the map, the delimiter switch and DefaultInt are
    // set anew each time, and the table is emptied to let ids be used again.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Sql({"DELETE FROM pessoas"});
        WriteFile(c.file);
        csv_->SetCSVMap(c.map);
        csv_->SetUseDelimiter(c.useDelimiter);
        csv_->SetDefaultInt(c.defaultInt);
        if (QString(c.name) == "empty map") {
            // Nothing is filled: the row goes in with the table's own defaults (id becomes the rowid).
            csv_->CSVToDataset();
            EXPECT_EQ(Rows("SELECT nome, saldo, nasc FROM pessoas"), c.rows);
            continue;
        }
        csv_->CSVToDataset();
        // The query evens out how values are stored: coalesce makes a NULL nome look empty, and
        // saldo is printed with one decimal. The "short line" case therefore does not tell NULL
        // from '' in nome.
        EXPECT_EQ(Rows("SELECT id, coalesce(nome, ''), CASE WHEN saldo IS NULL THEN 'NULL' ELSE printf('%.1f', saldo) END FROM pessoas"), c.rows);
    }
}

TEST_F(PgCSVTest, AnEmptyLineGivesEmptyTextsAndDefaultIntForNumbers)
{
    Sql({"CREATE TABLE contagem (n INTEGER, nome VARCHAR(10))"});
    table_->SetTableName("contagem");
    // A lone line end is still one record with no text in it, and it yields exactly one row: n
    // takes DefaultInt, -1, and the empty nome is read back as NULL.
    WriteFile("\n");
    csv_->SetCSVMap("$n,$nome");
    csv_->SetDefaultInt(-1);
    csv_->CSVToDataset();
    EXPECT_EQ(Rows("SELECT n, nome FROM contagem"), QStringList{"-1|NULL"});
}

TEST_F(PgCSVTest, RecordErrorsStopTheReadOrGoOnAsTheHandlerAnswers)
{
    // The second line repeats the key, so its post fails.
    const QByteArray file = "\"1\",\"Ana\"\r\n\"1\",\"Outra\"\r\n\"2\",\"Bia\"\r\n";
    csv_->SetCSVMap("$id,$nome");

    WriteFile(file);
    // SilentExport is still off here, so the failed post comes out as an exception. The message
    // counts lines from 1, and the row posted before the failure stays in the table.
    try {
        csv_->CSVToDataset();
        FAIL() << "a duplicate key must end the read";
    } catch (const Exception& e) {
        EXPECT_TRUE(e.Message().startsWith("Linha 2 de")) << e.Message().toStdString();
    }
    EXPECT_EQ(Rows("SELECT id, nome FROM pessoas"), QStringList{"1|Ana"});
    // The table this read opened one way is closed again and walks both ways.
    EXPECT_FALSE(table_->Active());
    EXPECT_FALSE(table_->IsUniDirectional());

    // recNos holds the record numbers given to the handler. They count from 0, so the second line
    // is record 1, while the message text calls it "Linha 2".
    struct Case { int answer; QStringList rows; std::vector<int> recNos; } cases[] = {
        {pgcsvAbort, {"1|Ana"}, {1}},
        {pgcsvIgnore, {"1|Ana", "2|Bia"}, {1}},
    };
    for (const Case& c : cases) {
        Sql({"DELETE FROM pessoas"});
        std::vector<int> seen;
        QString message;
        // With SilentExport on, a record error goes to ExportError instead of ending the read with
        // an exception.
        csv_->SetSilentExport(true);
        // The handler gets its arguments in a list: a[1] is the message, a[2] the record number
        // and a[3] the answer, which it changes in place. Despite its name, the event is raised
        // while a CSV is read into the dataset.
        csv_->ExportError.Assign("Erro", [&](QVariantList& a) {
            seen.push_back(a[2].toInt());
            message = a[1].toString();
            EXPECT_EQ(a[3].toInt(), int(pgcsvAbort)) << "Response starts as pgcsvAbort";
            a[3] = c.answer;
        });
        int added = 0;
        bool umaVia = true;
        // umaVia stays true only if the table was one-way at every call. It would also stay true
        // with no calls at all, which the check on added rules out.
        csv_->OnAddRecord.Assign("Mais", [&](QVariantList&) {
            ++added;
            umaVia = umaVia && table_->IsUniDirectional();
        });
        csv_->CSVToDataset();
        EXPECT_TRUE(umaVia) << "an import holds a row at a time";
        EXPECT_FALSE(table_->IsUniDirectional());
        EXPECT_EQ(Rows("SELECT id, nome FROM pessoas ORDER BY id"), c.rows);
        EXPECT_EQ(seen, c.recNos);
        EXPECT_TRUE(message.contains("Linha 2")) << message.toStdString();
        // After pgcsvAbort only the first record has been counted. With pgcsvIgnore the event also
        // comes for the refused record, so there are three calls for two stored rows.
        EXPECT_EQ(added, c.answer == pgcsvAbort ? 1 : 3);
    }

    // Without a handler the read goes on past the failing record.
    Sql({"DELETE FROM pessoas"});
    // Both handlers hold references to variables of the loop body, which no longer exist, so they
    // must be cleared before the next read. SilentExport stays on from the loop, and that is why
    // this read goes on where the first one threw.
    csv_->ExportError.Clear();
    csv_->OnAddRecord.Clear();
    csv_->CSVToDataset();
    EXPECT_EQ(Rows("SELECT id FROM pessoas ORDER BY id"), (QStringList{"1", "2"}));
}

TEST_F(PgCSVTest, StopItAfterTheFirstRecordWritesOneLineAndTheNextWriteAllAgain)
{
    Sql({"INSERT INTO pessoas (id, nome) VALUES (1, 'Ana'), (2, 'Bia'), (3, 'Caio')"});
    csv_->SetEmptyTable(true);
    csv_->SetCSVMap("$id");
    std::vector<int> progress;
    // a[1] is the record's number, counted from 0, and a[2] the stop flag. The event follows the
    // writing of the record, so stopping at 0 still leaves one line in the file. ImportProgress
    // belongs to DatasetToCSV, and ExportProgress to CSVToDataset.
    csv_->ImportProgress.Assign("P", [&](QVariantList& a) {
        progress.push_back(a[1].toInt());
        a[2] = true;
    });
    csv_->DatasetToCSV();
    EXPECT_EQ(ReadFile(), QByteArray("\"1\"\r\n"));
    EXPECT_EQ(progress, std::vector<int>{0});
    csv_->ImportProgress.Clear();
    // The stop does not carry over to the next run. EmptyTable is still on, so the file is
    // rewritten from the start and "1" appears once.
    csv_->DatasetToCSV();
    EXPECT_EQ(ReadFile(), QByteArray("\"1\"\r\n\"2\"\r\n\"3\"\r\n"));

    // Reading stops the same way.
    Sql({"DELETE FROM pessoas"});
    csv_->ExportProgress.Assign("P", [&](QVariantList& a) { a[2] = true; });
    csv_->CSVToDataset();
    EXPECT_EQ(Rows("SELECT id FROM pessoas"), QStringList{"1"});
}

TEST_F(PgCSVTest, AMissingFileIsAnInputOutputError)
{
    csv_->SetCSVFile(dir_.filePath("nao-existe.csv"));
    // With EmptyTable off the export adds to an existing file. When there is none it raises an
    // error and creates nothing.
    csv_->SetEmptyTable(false);
    EXPECT_THROW(csv_->DatasetToCSV(), EInOutError);
    EXPECT_FALSE(QFile::exists(csv_->CSVFile()));
    EXPECT_THROW(csv_->CSVToDataset(), EInOutError);
    EXPECT_FALSE(table_->Active());
}

TEST_F(PgCSVTest, ValuesHoldingTheSeparatorTheDelimiterOrLineBreaksReadBackWhole)
{
    const QStringList nomes = {"Silva, Ana", "O \"Rei\"", "linha 1\r\nlinha 2", "\"", ",", "fim\""};
    for (bool delimiters : {true, false}) {
        SCOPED_TRACE(delimiters ? "with delimiters" : "without delimiters");
        Sql({"DELETE FROM pessoas"});
        for (int i = 0; i < nomes.size(); ++i) {
            // Doubling apostrophes keeps the SQL literal valid for a name that contains one.
            QString n = nomes[i];
            n.replace("'", "''");
            Sql({QStringLiteral("INSERT INTO pessoas (id, nome) VALUES (%1, '%2')").arg(i + 1).arg(n)});
        }
        // Without delimiters a bare 1,Silva, Ana would split into three values, so this pass holds
        // only if the writer still protects values that need it.
        csv_->SetUseDelimiter(delimiters);
        // Makes the second pass replace the first pass's file. Appending would repeat ids 1 to 6
        // and the read would fail on the key.
        csv_->SetEmptyTable(true);
        csv_->SetCSVMap("$id,$nome");
        csv_->DatasetToCSV();
        Sql({"DELETE FROM pessoas"});
        csv_->CSVToDataset();
        QStringList want;
        // A CR LF inside a value comes back as a single LF, so the expected text is changed the
        // same way.
        for (int i = 0; i < nomes.size(); ++i) want << QStringLiteral("%1|%2").arg(i + 1).arg(QString(nomes[i]).replace("\r\n", "\n"));
        EXPECT_EQ(Rows("SELECT id, nome FROM pessoas ORDER BY id"), want);
    }
}

TEST_F(PgCSVTest, FilesAsSpreadsheetsWriteThemAreReadAsTheirUsersExpect)
{
    // A byte-order mark, CR LF, LF and CR line ends, a quoted line break,
    // decimal commas, a Windows-1252 line, unquoted values and one value too many.
    QByteArray file = "\xEF\xBB\xBF"
                      "1,\"Ana\",\"3,5\",01/31/24\r\n"
                      "2,\"Bia\nSouza\",\"1.234,50\",12/01/99\n"
                      "3,Jos\xE9 \x80,-2.25,\r"
                      "4,\"Dora\",7,02/29/2024,extra\r\n";
    // The mark is a literal of its own because "\xBF1" would be read as one longer hex escape. In
    // the third line, \xE9 and \x80 are not valid UTF-8 and are read as é and €.
    WriteFile(file);
    csv_->SetCSVMap("$id,$nome,$saldo,$nasc");
    csv_->CSVToDataset();
    // Both decimal signs are understood: 3,5 gives 3.50, 1.234,50 gives 1234.50 and -2.25 stays.
    // Dates follow the default MM/DD/YY, with 24 read as 2024, 99 as 1999 and a four-digit year
    // also accepted. The empty date becomes NULL, and the fifth value, extra, has no map entry and
    // is dropped.
    EXPECT_EQ(Rows("SELECT id, nome, printf('%.2f', saldo), coalesce(nasc, 'NULL') FROM pessoas ORDER BY id"),
              (QStringList{"1|Ana|3.50|2024-01-31", "2|Bia\nSouza|1234.50|1999-12-01",
                           QString::fromUtf8("3|José €|-2.25|NULL"), "4|Dora|7.00|2024-02-29"}));

    // Another short date format.
    Sql({"DELETE FROM pessoas"});
    WriteFile("5;\"Eva\";31/12/2023\r\n");
    csv_->SetSeprator(u';');
    csv_->SetCSVMap("$id;$nome;$nasc");
    csv_->SetDateFormat("DD/MM/YYYY");
    csv_->CSVToDataset();
    EXPECT_EQ(Rows("SELECT id, nasc FROM pessoas"), QStringList{"5|2023-12-31"});
}

TEST_F(PgCSVTest, AQuoteLeftOpenIsReportedWithItsLine)
{
    WriteFile("\"1\",\"Ana\"\r\n\"2\",\"Bia\r\n\"3\",\"Caio\r\n");
    csv_->SetCSVMap("$id,$nome");
    try {
        csv_->CSVToDataset();
        FAIL() << "an open quote must be reported";
    } catch (const Exception& e) {
        EXPECT_TRUE(e.Message().startsWith("Linha 2 de")) << e.Message().toStdString();
    }
    EXPECT_EQ(Rows("SELECT id FROM pessoas"), QStringList{"1"});
}

TEST_F(PgCSVTest, ScriptsCreateTheComponentAndAnswerItsEvents)
{
    Sql({"INSERT INTO pessoas (id, nome) VALUES (1, 'Ana'), (2, 'Bia'), (3, 'Caio')"});
    auto* scripter = new TatPascalFormScripter(form_.get());
    scripter->SetName("atPascalFormScripter1");
    QString out;
    // Collects what the script prints, so the order of its events can be checked as one text.
    scripter->ScriptEngine().Hooks().write = [&](const std::string& s) { out += script::FromAnsi(s); };
    const QString arquivo = File();
    // Handlers are given by procedure name. The export stops at AProgress = 1, after two of the
    // three records. The table is not emptied before the read, so both lines repeat existing keys
    // and each one goes through Erro, whose answer lets the read continue.
    scripter->SourceCode()->SetText(QStringLiteral(
        "uses PgCSV;\n"
        "var C: TPgCSV;\n"
        "procedure Progresso(Sender: TObject; AProgress: Integer; var StopIt: Boolean);\n"
        "begin\n"
        "  WriteLn('linha ' + IntToStr(AProgress));\n"
        "  StopIt := AProgress = 1;\n"
        "end;\n"
        "procedure Erro(Sender: TObject; Mess: String; RecNo: Integer; var Response: TPgCSVErrorResponse);\n"
        "begin\n"
        "  WriteLn('erro ' + IntToStr(RecNo));\n"
        "  Response := pgcsvIgnore;\n"
        "end;\n"
        "begin\n"
        "  C := TPgCSV.Create(Form1);\n"
        "  C.Dataset := Pessoas;\n"
        "  C.CSVFile := '%1';\n"
        "  C.CSVMap := '$id,$nome';\n"
        "  C.EmptyTable := True;\n"
        "  C.ImportProgress := 'Progresso';\n"
        "  C.DatasetToCSV;\n"
        "  C.SilentExport := True;\n"
        "  C.ExportError := 'Erro';\n"
        "  C.CSVToDataset;\n"
        "  WriteLn(IntToStr(pgcsvAbort) + IntToStr(pgcsvIgnore));\n"
        "end.\n").arg(arquivo));
    scripter->Execute();
    EXPECT_EQ(ReadFile(), QByteArray("\"1\",\"Ana\"\r\n\"2\",\"Bia\"\r\n"));
    // The last line, 01, is the two constants side by side: pgcsvAbort is 0 and pgcsvIgnore is 1.
    EXPECT_EQ(out, "linha 0\nlinha 1\nerro 0\nerro 1\n01\n");
}

} // namespace

namespace {

// Line ends and quoted line breaks that fall across the read buffer's edge.
TEST(CsvReader, RecordsComeWholeWhereverTheBufferEnds)
{
    QByteArray file;
    std::vector<QStringList> want;
    const char* fins[] = {"\r\n", "\n", "\r"};
    // Name length repeats every 37 records, quoting every 5 and the line end every 3. These share
    // no factor, so no combination comes twice in 300 records and the line ends fall at
    // ever-changing offsets.
    for (int i = 0; i < 300; ++i) {
        const QString nome = QString(i % 37, u'x');
        if (i % 5 == 0) {
            // For i = 5 this writes 5,"xxxxx, a CR LF and then ""b""" with the closing quote. The
            // reader should give xxxxx, one LF and "b" in single quotes marks of its own.
            file += QStringLiteral("%1,\"%2\r\n\"\"b\"\"\"").arg(i).arg(nome).toUtf8();
            want.push_back({QString::number(i), nome + "\n\"b\""});
        } else {
            file += QStringLiteral("%1,%2").arg(i).arg(nome).toUtf8();
            want.push_back({QString::number(i), nome});
        }
        file += fins[i % 3];
    }
    // QBuffer reads straight from file, so the array must not change while the reader is in use.
    // Its last record, 299, ends in a lone CR, which must not produce a further record.
    QBuffer in(&file);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    csv::Reader reader(in, u',', u'"', 1);
    QStringList values;
    size_t n = 0;
    int linhas = 1;
    while (reader.Next(values)) {
        // Stops the test before want[n] could be read past its end if the reader gives too many
        // records.
        ASSERT_LT(n, want.size());
        EXPECT_EQ(values, want[n]) << n;
        EXPECT_EQ(reader.Line(), linhas) << n;
        EXPECT_TRUE(reader.Problem().isEmpty());
        linhas += n % 5 == 0 ? 2 : 1;
        ++n;
    }
    EXPECT_EQ(n, want.size());
}

} // namespace
