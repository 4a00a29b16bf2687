// Client datasets and their files, checked against the Free Pascal reference
// reader and writer (cdstool) built from tests/oracles.
#include "DataTestUtil.h"
#include "DbServers.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

namespace {

// Each test gets a fresh temporary directory and a fresh owner component, while the tool path and
// build log are static and shared by the whole suite. owner_ is declared after tmp_, so it is
// destroyed first and the directory still exists while the owner goes.
class ClientFiles : public ::testing::Test {
protected:
    // Builds cdstool at most once per build tree: a binary that already exists is reused as it is,
    // so it has to be deleted to pick up changed oracle sources. The build may take up to ten
    // minutes. Its result is not examined here; SetUp looks for the binary instead.
    static void SetUpTestSuite()
    {
        tools_ = QStringLiteral(VELMORA_BINARY_DIR "/tests/platform/data/oracle-tools");
        if (QFile::exists(tools_ + "/cdstool")) return;
        QProcess p;
        p.start("sh", {QStringLiteral(VELMORA_ORACLE_DIR "/build.sh"), tools_});
        p.waitForFinished(600000);
        // Kept in a static so that SetUp can print the reason in every test that fails for lack of
        // the tool.
        buildLog_ = p.readAllStandardError();
    }
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so no test starts the tool
        // when it is missing.
        ASSERT_TRUE(QFile::exists(tools_ + "/cdstool")) << "cdstool did not build: " << buildLog_.toStdString();
        ASSERT_TRUE(tmp_.isValid());
        owner_.reset(new TComponent(nullptr));
    }
    // cdstool's dump of a file; fails the test when it cannot load it.
    QString Dump(const QString& path, bool delphi = false)
    {
        QProcess p;
        p.start(tools_ + "/cdstool", delphi ? QStringList{"dump", "--delphi", path} : QStringList{"dump", path});
        p.waitForFinished(60000);
        // EXPECT rather than ASSERT, because a function that returns a value cannot use the fatal
        // form. The caller still gets whatever was printed and goes on comparing it.
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        return QString::fromUtf8(p.readAllStandardOutput());
    }
    // Our dump of a dataset in cdstool's layout (rows only).
    static QString Rows(TDataSet* ds)
    {
        QString out;
        int n = 0;
        // The walk starts at the first row and ends at Eof, so a caller that needs a certain row
        // must move there again afterwards.
        ds->First();
        while (!ds->Eof()) {
            out += QStringLiteral("row %1\n").arg(++n);
            for (TField* f : ds->Fields()) {
                // NULL is written without an equals sign, which keeps it apart from an empty
                // string: "Nome NULL" against "Nome=".
                if (f->IsNull()) { out += f->FieldName() + " NULL\n"; continue; }
                QString v;
                QVariant x = f->Value();
                // Dates, times and blobs are formatted from the raw value with fixed patterns, so
                // the text matches cdstool's layout whatever AsString would give.
                switch (f->DataType()) {
                case ftDate: v = x.toDate().toString("yyyy-MM-dd"); break;
                case ftTime: v = x.toTime().toString("HH:mm:ss.zzz"); break;
                case ftDateTime: v = x.toDateTime().toString("yyyy-MM-dd HH:mm:ss.zzz"); break;
                // Two upper-case digits per byte: the bytes 00 FF 10 become "00FF10".
                case ftBlob: v = QString::fromLatin1(x.toByteArray().toHex().toUpper()); break;
                // Line breaks are turned into visible escapes so that each field stays on one line
                // of the dump.
                case ftMemo: v = f->AsString().replace("\r", "\\r").replace("\n", "\\n"); break;
                default: v = f->AsString();
                }
                out += f->FieldName() + "=" + v + "\n";
            }
            ds->Next();
        }
        return out + QStringLiteral("rows %1\n").arg(n);
    }
    // Drops the heading before the first row, since Rows produces none. "row " with its space does
    // not match "rows 0", so a dump without rows falls back to the closing count line, which is
    // also all that Rows gives for an empty dataset.
    static QString RowsOf(const QString& dump)
    {
        return dump.mid(dump.indexOf(QStringLiteral("row ")) >= 0 ? dump.indexOf(QStringLiteral("row ")) : dump.indexOf("rows "));
    }

    static inline QString tools_;
    static inline QByteArray buildLog_;
    QTemporaryDir tmp_;
    Owned<TComponent> owner_;
};

// The reference writes the file, then the dataset and cdstool each read it, and the two texts must
// agree row by row.
TEST_F(ClientFiles, ReadsWhatTheReferenceWrites)
{
    QString path = tmp_.filePath("ref.cds");
    QProcess p;
    p.start(tools_ + "/cdstool", {"write", path});
    p.waitForFinished(60000);
    ASSERT_EQ(p.exitCode(), 0);
    auto* ds = new TClientDataSet(owner_.get());
    ds->SetFileName(path);
    ds->Open();
    // Fatal, because the checks below look up fields by name and mean little if the structure was
    // read wrongly.
    ASSERT_EQ(ds->FieldCount(), 13);
    EXPECT_EQ(ds->FieldByName("Notes")->DataType(), ftMemo);
    EXPECT_EQ(ds->FieldByName("Total")->DataType(), ftCurrency);
    EXPECT_EQ(ds->FieldByName("Name")->Size(), 20);
    QString theirs = Dump(path);
    // cdstool prints floats with 15 digits and booleans capitalised, as we do.
    QString ours = Rows(ds);
    EXPECT_EQ(ours, RowsOf(theirs));
    // Rows left the dataset at Eof; the next checks are about the first row.
    ds->First();
    // The length is given because the data starts with a zero byte, which would end a plain C
    // string. The literal is split after \x02 because "abc" are hex digits too and would be taken
    // into the escape.
    EXPECT_EQ(ds->FieldByName("Blob")->Value().toByteArray(), QByteArray("\x00\x01\x02" "abc\xff", 7));
    EXPECT_EQ(ds->FieldByName("Stamp")->AsDateTime(), QDateTime(QDate(2024, 2, 29), QTime(7, 8, 9, 10)));
}

// One text made from the open dataset is compared twice: with cdstool's dump of the saved file,
// and with the rows of a second dataset that loads the same file.
TEST_F(ClientFiles, TheReferenceReadsWhatWeWriteAndWeReadItBack)
{
    QString path = tmp_.filePath("ours.cds");
    auto* ds = new TClientDataSet(owner_.get());
    ds->FieldDefs()->Add("Nome", ftString, 30);
    ds->FieldDefs()->Add("Qtd", ftInteger);
    ds->FieldDefs()->Add("Pequeno", ftSmallint);
    ds->FieldDefs()->Add("Grande", ftLargeint);
    ds->FieldDefs()->Add("Preco", ftFloat);
    ds->FieldDefs()->Add("Data", ftDate);
    ds->FieldDefs()->Add("Hora", ftTime);
    ds->FieldDefs()->Add("Quando", ftDateTime);
    ds->FieldDefs()->Add("Ativo", ftBoolean);
    ds->FieldDefs()->Add("Itens", ftMemo);
    ds->FieldDefs()->Add("Total", ftCurrency);
    ds->FieldDefs()->Add("Dados", ftBlob);
    // The name must be set before Close, which writes to it.
    ds->SetFileName(path);
    ds->CreateDataSet();
    ds->Append();
    // Holds the characters that XML needs escaped in an attribute (ampersand, quotes, angle
    // bracket) together with letters outside ASCII.
    ds->FieldByName("Nome")->SetAsString(QString::fromUtf8("Ação & \"aspas\" <tag> 'x'"));
    ds->FieldByName("Qtd")->SetAsInteger(-2147483647);
    ds->FieldByName("Pequeno")->SetAsInteger(-5);
    // Too large for 32 bits, so a path that narrows the value to an integer would show.
    ds->FieldByName("Grande")->SetAsLargeInt(9000000000LL);
    ds->FieldByName("Preco")->SetAsFloat(0.1);
    ds->FieldByName("Data")->SetValue(QDate(1900, 3, 1));
    ds->FieldByName("Hora")->SetValue(QTime(23, 59, 58, 999));
    ds->FieldByName("Quando")->SetValue(QDateTime(QDate(2024, 12, 31), QTime(0, 0, 1)));
    ds->FieldByName("Ativo")->SetAsBoolean(false);
    // The line breaks must survive as CR LF; an XML reader turns unescaped ones in an attribute
    // into spaces.
    ds->FieldByName("Itens")->SetAsString("linha 1\r\nlinha 2\r\n");
    ds->FieldByName("Total")->SetAsFloat(1234.56);
    ds->FieldByName("Dados")->SetValue(QByteArray("\x00\xff\x10", 3));
    ds->Post();
    ds->Append();
    // The second row sets only Nome and Quando. Nome is empty but not NULL, and the fields left
    // alone must come back as NULL.
    ds->FieldByName("Nome")->SetAsString("");
    ds->FieldByName("Quando")->SetValue(QDateTime(QDate(2000, 1, 1), QTime(0, 0)));
    ds->Post();
    QString ours = Rows(ds);
    ds->Close();  // writes the file
    ASSERT_TRUE(QFile::exists(path));
    // Midnight is stripped from both sides, so "2000-01-01 00:00:00.000" and "2000-01-01" count as
    // equal. replace changes its string in place, hence the copy of ours, which is needed whole
    // below.
    EXPECT_EQ(RowsOf(Dump(path)).replace(" 00:00:00.000", ""), QString(ours).replace(" 00:00:00.000", ""));
    auto* back = new TClientDataSet(owner_.get());
    back->LoadFromFile(path);
    EXPECT_EQ(Rows(back), ours);
    EXPECT_EQ(back->FieldDefs()->Items(0)->Size(), 30);
    EXPECT_EQ(back->FieldByName("Pequeno")->DataType(), ftSmallint);
    back->First();
    EXPECT_TRUE(back->FieldByName("Qtd")->Value().isValid());
    back->Next();
    EXPECT_FALSE(back->FieldByName("Nome")->IsNull());  // an empty string is not NULL
    EXPECT_TRUE(back->FieldByName("Qtd")->IsNull());
}

// 65535 is the largest 16-bit unsigned value and does not fit a signed one, so reading the field
// as a smallint would change the number. The dump runs with --delphi, and the type must still be
// ftWord after reloading.
TEST_F(ClientFiles, WordFieldsUseThePlatformSpelling)
{
    QString path = tmp_.filePath("word.cds");
    auto* ds = new TClientDataSet(owner_.get());
    ds->FieldDefs()->Add("Valor", ftWord);
    ds->CreateDataSet();
    ds->Append();
    ds->FieldByName("Valor")->SetAsInteger(65535);
    ds->Post();
    ds->SaveToFile(path);
    EXPECT_TRUE(Dump(path, true).contains("Valor=65535"));
    auto* back = new TClientDataSet(owner_.get());
    back->LoadFromFile(path);
    EXPECT_EQ(back->FieldByName("Valor")->DataType(), ftWord);
}

// Loads a hand-written packet from memory. It has a byte order mark, spaces after the declaration,
// upper-case WIDTH and SUBTYPE, and dates without separators.
TEST_F(ClientFiles, OtherWritersSpellingsAreRead)
{
    QByteArray packet =
        "\xEF\xBB\xBF<?xml version=\"1.0\" standalone=\"yes\"?>  <DATAPACKET Version=\"2.0\"><METADATA><FIELDS>"
        "<FIELD attrname=\"Nome\" fieldtype=\"string\" WIDTH=\"30\"/><FIELD attrname=\"Tamanho\" fieldtype=\"i2\"/>"
        "<FIELD attrname=\"Valor\" fieldtype=\"ui2\"/><FIELD attrname=\"Itens\" fieldtype=\"bin.hex\" SUBTYPE=\"Text\"/>"
        "<FIELD attrname=\"Data\" fieldtype=\"date\"/><FIELD attrname=\"Quando\" fieldtype=\"dateTime\"/>"
        "</FIELDS><PARAMS PRIMARY_KEY=\"1\"/></METADATA><ROWDATA>"
        "<ROW RowState=\"4\" Nome=\"Data\" Tamanho=\"10\" Valor=\"7\" Itens=\"a&#013;&#010;b\" Data=\"20080714\" "
        "Quando=\"20080714T17:08:45000\"/><ROW RowState=\"2\" Nome=\"apagado\"/></ROWDATA></DATAPACKET>";
    auto* ds = new TClientDataSet(owner_.get());
    ds->LoadFromBytes(packet);
    // The packet has two rows, but the one with RowState 2 is not counted; the one with RowState 4
    // is.
    EXPECT_EQ(ds->RecordCount(), 1);
    EXPECT_EQ(ds->FieldByName("Nome")->Size(), 30);
    EXPECT_EQ(ds->FieldByName("Valor")->DataType(), ftWord);
    EXPECT_EQ(ds->FieldByName("Itens")->AsString(), "a\r\nb");
    EXPECT_EQ(ds->FieldByName("Data")->Value(), QVariant(QDate(2008, 7, 14)));
    // The time part "17:08:45000" has no dot before the milliseconds: it is 17:08:45 and 000 ms.
    EXPECT_EQ(ds->FieldByName("Quando")->AsDateTime(), QDateTime(QDate(2008, 7, 14), QTime(17, 8, 45)));
}

// Each case is written to disk and opened through the file name. The error must name both the
// dataset and the trouble, and the file must keep its exact bytes.
TEST_F(ClientFiles, DamagedFilesLeaveTheDatasetClosedAndTheFileAlone)
{
    const QByteArray good = "<?xml version=\"1.0\"?><DATAPACKET Version=\"2.0\"><METADATA><FIELDS>"
                            "<FIELD attrname=\"N\" fieldtype=\"i4\"/></FIELDS><PARAMS/></METADATA>"
                            "<ROWDATA><ROW N=\"1\"/></ROWDATA></DATAPACKET>";
    // Pairs damaged bytes with a text the error must contain. In the first case the cut of 30
    // bytes takes the 23 of the two closing tags and 7 more, so the file ends inside the ROW tag.
    // The others start from a copy of good, because replace works in place.
    struct Bad {
        QByteArray bytes;
        const char* says;
    } cases[] = {
        {good.left(good.size() - 30), "line"},
        {"not xml at all", "data packet"},
        {QByteArray(good).replace("i4\"", "i9\""), "i9"},
        {QByteArray(good).replace("N=\"1\"", "N=\"um\""), "um"},
        {QByteArray(good).replace("N=\"1\"", "X=\"1\""), "X"},
        {"<?xml version=\"1.0\"?><OTHER/>", "DATAPACKET"},
    };
    auto* ds = new TClientDataSet(owner_.get());
    ds->SetName("Tabela");
    // One dataset goes through all the cases, so each also shows that an earlier failure does not
    // stop the next attempt.
    for (const Bad& b : cases) {
        QString path = tmp_.filePath("bad.cds");
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(b.bytes);
        f.close();
        ds->SetFileName(path);
        try {
            ds->Open();
            // Records the failure without leaving the test, so the state and file checks below
            // still run.
            ADD_FAILURE() << "opened: " << b.bytes.toStdString();
        } catch (const EDatabaseError& e) {
            EXPECT_TRUE(e.Message().contains(b.says)) << e.Message().toStdString();
            EXPECT_TRUE(e.Message().contains("Tabela")) << e.Message().toStdString();
        }
        EXPECT_FALSE(ds->Active());
        // Fields made during the failed open must be gone as well.
        EXPECT_EQ(ds->FieldCount(), 0);
        QFile again(path);
        ASSERT_TRUE(again.open(QIODevice::ReadOnly));
        EXPECT_EQ(again.readAll(), b.bytes);  // never rewritten
    }
}

// Close writes the file, so a failed write has to stop the close; otherwise the rows in memory
// would be lost.
TEST_F(ClientFiles, AFailedWriteKeepsTheOldFileAndTheDatasetOpen)
{
    QString dir = tmp_.filePath("ro");
    QDir().mkpath(dir);
    QString path = dir + "/dados.cds";
    auto* ds = MakePeople(owner_.get(), {{1, "Ana", 1, {}}});
    ds->SaveToFile(path);
    // The inner block closes the file before the dataset writes to it again.
    QByteArray before;
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        before = f.readAll();
    }
    // The folder does not exist, so the write cannot succeed.
    ds->SetFileName(dir + "/no/such/folder/dados.cds");
    EXPECT_THROW(ds->Close(), EDatabaseError);
    EXPECT_TRUE(ds->Active());
    // Pointing the still open dataset at a writable path is enough to recover. The edit makes the
    // new bytes differ from the old ones.
    ds->SetFileName(path);
    ds->Edit();
    ds->FieldByName("NOME")->SetAsString("Bia");
    ds->Post();
    ds->Close();
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_NE(f.readAll(), before);
    EXPECT_EQ(QDir(dir).entryList(QDir::Files), QStringList({"dados.cds"}));  // no temporary file left
}

} // namespace
