// Rows written straight into a SQLite table (TZDirectInsert): stored as
// posted records store them, null values left to the table's defaults, the
// server's refusals quoted, one transaction committed when the caller has none,
// and a close of the dataset ending the writer with its rows kept.
#include "DataTestUtil.h"

#include "platform/data/ZDataset.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>

namespace {

class DirectInsert : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        path_ = dir_.filePath("direto.db");
        const char* columns = "(id INTEGER, nome VARCHAR(10) DEFAULT 'sem nome', valor FLOAT, dia DATE, dados BLOB, ativo BOOLEAN)";
        Run({QStringLiteral("CREATE TABLE direto %1").arg(columns), QStringLiteral("CREATE TABLE postado %1").arg(columns),
             "CREATE TABLE unico (id INTEGER PRIMARY KEY, nome VARCHAR(10))"});
        conn_ = new TZConnection(owner_.get());
        conn_->SetProtocol("sqlite");
        conn_->SetDatabase(path_);
        conn_->Connect();
    }
    // Statements or a query through a connection of their own; rows as "a|b|c".
    QStringList Run(const QStringList& statements)
    {
        QStringList rows;
        {
            auto db = QSqlDatabase::addDatabase("QSQLITE", "outra");
            db.setDatabaseName(path_);
            EXPECT_TRUE(db.open());
            QSqlQuery q(db);
            for (const QString& s : statements) {
                EXPECT_TRUE(q.exec(s)) << s.toStdString();
                while (q.isSelect() && q.next()) {
                    QStringList cols;
                    for (int i = 0; i < q.record().count(); ++i) cols << (q.value(i).isNull() ? QStringLiteral("NULL") : q.value(i).toString());
                    rows << cols.join(u'|');
                }
            }
        }
        QSqlDatabase::removeDatabase("outra");
        return rows;
    }
    TZTable* Table(const QString& name)
    {
        auto* t = new TZTable(owner_.get());
        t->SetConnection(conn_);
        t->SetTableName(name);
        t->Open();
        return t;
    }

    QTemporaryDir dir_;
    QString path_;
    Owned<TComponent> owner_{new TComponent(nullptr)};
    TZConnection* conn_ = nullptr;
};

TEST_F(DirectInsert, RowsAreStoredAsPostedRecordsStoreThem)
{
    const std::vector<std::vector<QVariant>> rows = {
        {7, QString("Ana"), 2.5, QDate(2024, 12, 25), QByteArray("\x01\x02", 2), true},
        {8, QVariant(), QVariant(), QVariant(), QVariant(), false},  // null: the table's default, or NULL
        {9, QString(), -1.0, QVariant(), QByteArray(), QVariant()},  // a held null text or blob goes as NULL
    };
    TZTable* posted = Table("postado");
    for (const auto& row : rows) {
        posted->Append();
        for (int c = 0; c < int(row.size()); ++c) posted->Fields()[c]->SetValue(row[size_t(c)]);
        posted->Post();
    }
    TZTable* direct = Table("direto");
    std::unique_ptr<TZDirectInsert> writer = direct->DirectInsert();
    ASSERT_TRUE(writer);
    for (const auto& row : rows) {
        // The values as the fields keep them.
        std::vector<QVariant> values;
        for (int c = 0; c < int(row.size()); ++c) values.push_back(direct->Fields()[c]->Convert(row[size_t(c)]));
        writer->Write(values.data());
    }
    writer->Finish();

    const QString columns = "id, typeof(id), nome, valor, typeof(valor), dia, hex(dados), typeof(dados), ativo, typeof(ativo)";
    const QStringList got = Run({QStringLiteral("SELECT %1 FROM direto ORDER BY id").arg(columns)});
    EXPECT_EQ(got, Run({QStringLiteral("SELECT %1 FROM postado ORDER BY id").arg(columns)}));
    EXPECT_EQ(got, (QStringList{"7|integer|Ana|2.5|real|2024-12-25|0102|blob|1|integer",
                                "8|integer|sem nome|NULL|null|NULL||null|0|integer",
                                "9|integer|NULL|-1|real|NULL||null|NULL|null"}));
}

TEST_F(DirectInsert, RefusalsQuoteTheServerAndTheRowsGoInOneTransaction)
{
    TZTable* t = Table("unico");
    std::unique_ptr<TZDirectInsert> writer = t->DirectInsert();
    ASSERT_TRUE(writer);
    const QVariant first[] = {1, QString("Ana")}, again[] = {1, QString("Outra")}, second[] = {2, QString("Bia")};
    writer->Write(first);
    try {
        writer->Write(again);
        FAIL() << "a repeated key is refused";
    } catch (const EDatabaseError& e) {
        EXPECT_TRUE(e.Message().contains("UNIQUE constraint failed: unico.id")) << e.Message().toStdString();
    }
    writer->Write(second);
    // Not committed yet: another connection sees nothing.
    EXPECT_EQ(Run({"SELECT count(*) FROM unico"}), QStringList{"0"});
    writer->Finish();
    EXPECT_EQ(Run({"SELECT id, nome FROM unico ORDER BY id"}), (QStringList{"1|Ana", "2|Bia"}));

    // Inside the caller's transaction the rows are the caller's.
    Run({"DELETE FROM unico"});
    conn_->StartTransaction();
    writer = t->DirectInsert();
    writer->Write(first);
    writer->Finish();
    conn_->Rollback();
    EXPECT_EQ(Run({"SELECT count(*) FROM unico"}), QStringList{"0"});
}

TEST_F(DirectInsert, AClosedDatasetEndsTheWriterAndKeepsItsRows)
{
    TZTable* t = Table("unico");
    std::unique_ptr<TZDirectInsert> writer = t->DirectInsert();
    const QVariant first[] = {1, QString("Ana")}, second[] = {2, QString("Bia")};
    writer->Write(first);
    EXPECT_FALSE(writer->Ended());
    conn_->Disconnect();  // closes the table first
    EXPECT_TRUE(writer->Ended());
    EXPECT_THROW(writer->Write(second), EDatabaseError);
    writer->Finish();
    writer.reset();
    // The connection went cleanly: the row is committed and the file is free for others.
    Run({"INSERT INTO unico VALUES (3, 'Caio')"});
    EXPECT_EQ(Run({"SELECT id FROM unico ORDER BY id"}), (QStringList{"1", "3"}));
}

TEST_F(DirectInsert, NoneWhereRowsMustGoThroughRecords)
{
    auto* join = new TZQuery(owner_.get());
    join->SetConnection(conn_);
    join->SQL()->SetText("SELECT d.id, p.nome FROM direto d JOIN postado p ON p.id = d.id");
    join->Open();
    EXPECT_FALSE(join->DirectInsert()) << "a join has no one table";

    TZTable* t = Table("direto");
    t->Close();
    auto* update = new TZUpdateSQL(owner_.get());
    update->InsertSQL()->SetText("INSERT INTO postado (id) VALUES (:id)");
    t->SetUpdateObject(update);
    t->Open();
    EXPECT_FALSE(t->DirectInsert()) << "an update object writes the rows";
    t->Close();
    EXPECT_THROW(t->DirectInsert(), EDatabaseError) << "the dataset must be open";
}

} // namespace
