// Scripts working on real data: a query's parameters and action statements, a
// walk over the rows with typed field values and date arithmetic, Locate,
// editing through the default property, and database errors a script can
// catch by their message.
#include "platform/script/AnsiText.h"
#include "DataTestUtil.h"

#include "platform/data/DataScripts.h"
#include "platform/data/ZDataset.h"
#include "platform/script/Library.h"
#include "platform/script/Scripter.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

namespace {

// Each test gets its own SQLite file, filled over a plain Qt connection and then opened by a
// TZConnection and a TZQuery living on the same form as the scripter. Scripts reach the query by
// its component name, Q, and what they write gathers in out_. Read looks at the file over a
// connection of its own, so it tells what was written and not what the dataset holds.
class DataScripts : public ::testing::Test {
protected:
    // Runs once, before the first fixture is built, so the classes and libraries are known before
    // a scripter runs.
    static void SetUpTestSuite()
    {
        data::RegisterDataClasses();
        script::RegisterScriptClasses();
        data::RegisterDataScriptLibraries(true);  // reached through "uses"
    }
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        path_ = dir_.filePath("dados.db");
        {
            // The inner scope ends db and q before removeDatabase, because Qt wants no query or
            // handle left on a connection being removed.
            auto db = QSqlDatabase::addDatabase("QSQLITE", "preparo");
            db.setDatabaseName(path_);
            ASSERT_TRUE(db.open());
            QSqlQuery q(db);
            ASSERT_TRUE(q.exec("CREATE TABLE pessoas (id INTEGER PRIMARY KEY, nome VARCHAR(40), nasc DATE, saldo FLOAT)"));
            // Both dates end a month, so adding one day has to carry: into February for Ana, into
            // a new year for Bruno.
            ASSERT_TRUE(q.exec("INSERT INTO pessoas VALUES (1, 'Ana', '1990-01-31', 10.5), (2, 'Bruno', '1985-12-31', -2)"));
        }
        QSqlDatabase::removeDatabase("preparo");
        form_.reset(new TComponent(nullptr));
        form_->SetName("Form1");
        auto* conn = new TZConnection(form_.get());
        conn->SetName("Conn");
        conn->SetProtocol("sqlite");
        conn->SetDatabase(path_);
        conn->Connect();
        query_ = new TZQuery(form_.get());
        query_->SetName("Q");
        query_->SetConnection(conn);
        scripter_ = new TatPascalFormScripter(form_.get());
        scripter_->SetName("atPascalFormScripter1");
        // The script hands its output over as ANSI bytes; they are converted here so that accented
        // names compare equal to the literals in the tests.
        scripter_->ScriptEngine().Hooks().write = [this](const std::string& s) { out_ += script::FromAnsi(s); };
    }
    // An error the script does not catch leaves through Execute, which the test of the missing
    // unit relies on.
    void Run(const QString& src)
    {
        scripter_->SourceCode()->SetText(src);
        scripter_->Execute();
    }
    // Gives the first column of each row followed by a semicolon: two rows 1 and 2 read "1;2;",
    // and no rows read as an empty string.
    QString Read(const QString& sql)
    {
        QString r;
        {
            auto db = QSqlDatabase::addDatabase("QSQLITE", "leitura");
            db.setDatabaseName(path_);
            db.open();
            QSqlQuery q(db);
            q.exec(sql);
            while (q.next()) r += q.value(0).toString() + ";";
        }
        QSqlDatabase::removeDatabase("leitura");
        return r;
    }
    // Declared before form_, so it is destroyed after it: the connection lets go of the file
    // before the directory is removed.
    QTemporaryDir dir_;
    QString path_;
    Owned<TComponent> form_;
    TZQuery* query_ = nullptr;
    TatPascalFormScripter* scripter_ = nullptr;
    QString out_;
};

TEST_F(DataScripts, ParametersWalkDatesLocateAndEditReachTheDatabase)
{
    // Parameters are set through the query and through Params, one of them in another case than in
    // the SQL. Adding 1 to a date moves it one day, as date values count days.
    Run("uses DB, ZDataset;\n"
        "var n: Integer;\n"
        "begin\n"
        "  Q.SQL.Text := 'INSERT INTO pessoas (id, nome, nasc, saldo) VALUES (:id, :nome, :nasc, :saldo)';\n"
        "  Q.ParamByName('id').AsInteger := 3;\n"
        "  Q.ParamByName('NOME').AsString := 'Dário';\n"
        "  Q.ParamByName('nasc').AsDateTime := EncodeDate(2001, 2, 28);\n"
        "  Q.Params.ParamByName('saldo').AsFloat := 1.25;\n"
        "  Q.ExecSQL;\n"
        "  WriteLn(IntToStr(Q.RowsAffected));\n"
        "  Q.SQL.Text := 'SELECT id, nome, nasc, saldo FROM pessoas ORDER BY id';\n"
        "  Q.Open;\n"
        "  n := 0;\n"
        "  while not Q.Eof do begin\n"
        "    WriteLn(Q.FieldByName('nome').AsString + ' ' + FormatDateTime('yyyy-mm-dd', Q.FieldByName('nasc').AsDateTime + 1)\n"
        "            + ' ' + FloatToStr(Q.Fields[3].AsFloat * 2));\n"
        "    n := n + Q.FieldByName('id').AsInteger;\n"
        "    Q.Next;\n"
        "  end;\n"
        "  WriteLn(IntToStr(n) + ' ' + IntToStr(Q.RecordCount));\n"
        "  if Q.Locate('nome', 'bruno', [loCaseInsensitive]) then WriteLn('em ' + IntToStr(Q.RecNo));\n"
        "  if not Q.Locate('nome', 'bruno', []) then WriteLn('maiusculas contam');\n"
        "  Q.Edit;\n"
        "  Q['nome'] := 'Bruno Lima';\n"
        "  Q.FieldByName('nasc').Value := Q.FieldByName('nasc').AsDateTime + 1;\n"
        "  Q.Post;\n"
        "  if Q.State = dsBrowse then WriteLn('gravado');\n"
        "end.\n");
    // The first line is the one row inserted. Then 10.5 doubled is 21, 28 February 2001 goes on to
    // 1 March as the year is no leap year, the ids add up to 1 + 2 + 3 = 6 over 3 records, and
    // Bruno is found as record 2.
    EXPECT_EQ(out_,
              "1\n"
              "Ana 1990-02-01 21\n"
              "Bruno 1986-01-01 -4\n"
              "Dário 2001-03-01 2.5\n"
              "6 3\n"
              "em 2\n"
              "maiusculas contam\n"
              "gravado\n");
    // The script edits right after the case-sensitive Locate failed, so Bruno's new name also
    // shows that a failed search leaves the record where it was.
    EXPECT_EQ(Read("SELECT nome FROM pessoas ORDER BY id"), "Ana;Bruno Lima;Dário;");
    EXPECT_EQ(Read("SELECT nasc FROM pessoas WHERE id = 2"), "1986-01-01;");
}

TEST_F(DataScripts, ErrorsReachTheScriptWithTheirMessageAndOnlyUsesLoadsTheUnit)
{
    // Provokes two errors, an unknown field and text put into an integer field. The second comes
    // in the middle of an edit, so the script cancels to leave no half-changed row.
    Run("uses DB;\n"
        "begin\n"
        "  Q.SQL.Text := 'SELECT id FROM pessoas';\n"
        "  Q.Open;\n"
        "  try\n"
        "    Q.FieldByName('NADA');\n"
        "  except\n"
        "    on E: Exception do WriteLn(E.Message);\n"
        "  end;\n"
        "  Q.Edit;\n"
        "  try\n"
        "    Q.FieldByName('id').AsString := 'doze';\n"
        "  except\n"
        "    on E: Exception do WriteLn(E.Message);\n"
        "  end;\n"
        "  Q.Cancel;\n"
        "end.\n");
    EXPECT_TRUE(out_.contains("NADA")) << out_.toStdString();
    EXPECT_TRUE(out_.contains("'doze' is not a valid integer")) << out_.toStdString();
    EXPECT_EQ(Read("SELECT id FROM pessoas ORDER BY id"), "1;2;");

    // Without naming the unit the dataset's methods are not there.
    EXPECT_ANY_THROW(Run("begin Q.First; end."));
}

TEST_F(DataScripts, CachedUpdatesAreAppliedOrCancelledFromScripts)
{
    // Takes the three ways out of a cached change in turn: cancelled, applied, and committed
    // without being applied.
    Run("uses DB, ZDataset;\n"
        "begin\n"
        "  Q.CachedUpdates := True;\n"
        "  Q.SQL.Text := 'SELECT id, nome FROM pessoas ORDER BY id';\n"
        "  Q.Open;\n"
        "  if not Q.UpdatesPending then WriteLn('nada');\n"
        "  Q.Edit;\n"
        "  Q['nome'] := 'Ana Lima';\n"
        "  Q.Post;\n"
        "  if Q.UpdatesPending then WriteLn('pendente');\n"
        "  Q.CancelUpdates;\n"
        "  WriteLn(Q.FieldByName('nome').AsString);\n"
        "  Q.Last;\n"
        "  Q.Delete;\n"
        "  Q.ApplyUpdates;\n"
        "  if not Q.UpdatesPending then WriteLn('gravado');\n"
        "  Q.Edit;\n"
        "  Q['nome'] := 'Ana Maria';\n"
        "  Q.Post;\n"
        "  Q.CommitUpdates;\n"
        "  if not Q.UpdatesPending then WriteLn('esquecido');\n"
        "end.\n");
    EXPECT_EQ(out_, "nada\npendente\nAna\ngravado\nesquecido\n");
    // Bruno is gone because his delete was applied. 'Ana Maria' never got here: CommitUpdates
    // forgets the change without writing it.
    EXPECT_EQ(Read("SELECT nome FROM pessoas ORDER BY id"), "Ana;");
}

TEST(DateDays, TDateTimeConversionRoundTrips)
{
    // Day 0 is 30 December 1899 and the fraction is the time of day, so 18:00 adds 0.75. Before
    // day 0 the fraction is still added going forward: 6:00 on the 29th is one day back plus a
    // quarter, written -1.25 and not -0.75.
    struct Case { QDateTime dt; double days; };
    const Case cases[] = {
        {QDateTime(QDate(1899, 12, 30), QTime(0, 0)), 0.0},
        {QDateTime(QDate(1899, 12, 30), QTime(6, 0)), 0.25},
        {QDateTime(QDate(1899, 12, 29), QTime(6, 0)), -1.25},  // the time still counts forward
        {QDateTime(QDate(2024, 2, 29), QTime(18, 0)), 45351.75},
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(data::DateTimeToDays(c.dt), c.days) << c.dt.toString().toStdString();
        EXPECT_EQ(data::DaysToDateTime(c.days), c.dt) << c.days;
    }
}

} // namespace
