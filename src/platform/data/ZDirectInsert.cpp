// Rows written straight into a dataset's table (TZDirectInsert): SQLite's own
// interface on the handle of Qt's SQLite driver.
#include "ZDataset.h"
#include "ZDirectInsert.h"
#include "SqliteLibrary.h"

#include <QSqlDriver>
#include <unordered_map>

namespace {
// The direct writer working on a dataset (TZDirectInsert): a close of the
// dataset (a disconnect closes it first) ends it, so the connection can go.
class DirectInsertBase : public TZDirectInsert {
public:
    // May be called twice for one writer: once through data::EndDirectInsert and again from the
    // destructor.
    virtual void Release() = 0;
};
// Holds one writer per dataset and does not own it. The constructor adds the entry and the
// destructor erases it, so a pointer found here is to a living writer, though perhaps a released
// one.
std::unordered_map<const TZAbstractRODataset*, DirectInsertBase*>& DirectInserts()
{
    static std::unordered_map<const TZAbstractRODataset*, DirectInsertBase*> m;
    return m;
}

// SQLite through its own interface: each row costs its binds and a step, with
// none of the per-value work of Qt's generic binding. Values are bound as Qt's
// SQLite driver binds them, so a row reads back the same either way.
class SqliteDirectInsert final : public DirectInsertBase {
public:
    SqliteDirectInsert(const data::SqliteLibrary* api, TZAbstractDataset* ds, QSqlDatabase connection, sqlite3* db, QString what, QString table,
                       std::vector<QString> columns)
        : api_(api), ds_(ds), conn_(ds->Connection()), connection_(std::move(connection)), db_(db), what_(std::move(what)),
          table_(std::move(table)), columns_(std::move(columns)), present_(columns_.size(), 0)
    {
        // SQLite is in autocommit mode only while no transaction is open. If one is open already,
        // the rows join it, begun_ stays false, and neither Finish nor Release commits it.
        if (api_->get_autocommit(db_)) {
            Exec("BEGIN");
            begun_ = true;
        }
        // Registered last: if BEGIN throws, the destructor does not run, and an earlier entry
        // would be left pointing at a dead object.
        DirectInserts()[ds_] = this;
    }
    ~SqliteDirectInsert() override
    {
        Release();
        DirectInserts().erase(ds_);
    }

    // Ends the writing: the statements go and the rows written stay.
    void Release() override
    {
        if (released_) return;
        released_ = true;
        // Statements are finalized before the commit and before the connection is given up, since
        // SQLite will not fully close a handle that still has prepared statements.
        for (Statement& s : statements_) api_->finalize(s.stmt);
        statements_.clear();
        // begun_ is still true here only when Finish did not get to commit. A failed commit is
        // rolled back so that the connection is not left inside a transaction; nothing is thrown,
        // as the destructor comes this way too.
        if (begun_ && connection_.isOpen() && api_->exec(db_, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
            api_->exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        begun_ = false;
        connection_ = QSqlDatabase();  // the connection may be removed now
    }

    void Write(const QVariant* values) override
    {
        if (!Usable()) throw EDatabaseError(QStringLiteral("%1: Cannot perform this operation on a closed dataset").arg(what_));
        // Marks the columns that take part in this row. With columns a, b, c and values null, "x",
        // 5 the marks are 0, 1, 1, giving an INSERT of b and c with two parameters; a gets its
        // default.
        for (size_t c = 0; c < columns_.size(); ++c)
            present_[c] = values[c].isValid() && !values[c].isNull();
        sqlite3_stmt* stmt = StatementFor(present_);
        int at = 0;
        for (size_t c = 0; c < columns_.size(); ++c) {
            if (!present_[c]) continue;
            // SQLite numbers parameters from 1, and skipped columns take no number, so the index
            // runs apart from c.
            if (Bind(stmt, ++at, values[c]) != SQLITE_OK) Fail(stmt);
        }
        const int rc = api_->step(stmt);
        if (rc != SQLITE_DONE && rc != SQLITE_ROW) Fail(stmt);
        // The reset readies the statement for its next row. Old bindings survive it, but each
        // parameter is bound anew before the next step, so pointers into this row's values are not
        // read again.
        api_->reset(stmt);
    }

    void Finish() override
    {
        if (!begun_ || !Usable()) return;
        // Cleared before the commit, so that a later Release does not try to end the same
        // transaction again.
        begun_ = false;
        for (Statement& s : statements_) api_->reset(s.stmt);
        if (api_->exec(db_, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
            // The message is copied before the ROLLBACK, whose own result would replace it.
            const QString error = QString::fromUtf8(api_->errmsg(db_));
            api_->exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
            throw EDatabaseError(conn_->ErrorText(what_, error));
        }
    }

    bool Ended() const override { return !Usable(); }

private:
    struct Statement {
        std::vector<char> present;
        sqlite3_stmt* stmt;
    };

    // The dataset may close while the rows are written (an event handler
    // closes it or disconnects), which ends the writer.
    bool Usable() const { return !released_ && connection_.isOpen(); }

    void Exec(const char* sql)
    {
        if (api_->exec(db_, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
            throw EDatabaseError(conn_->ErrorText(what_, QString::fromUtf8(api_->errmsg(db_))));
    }

    [[noreturn]] void Fail(sqlite3_stmt* stmt)
    {
        const QString error = QString::fromUtf8(api_->errmsg(db_));
        // The statement stays in statements_ and is reset, so the next row can use it after a
        // failure.
        api_->reset(stmt);
        throw EDatabaseError(conn_->ErrorText(what_, error));
    }

    // One statement per set of columns with a value, as posted records have.
    sqlite3_stmt* StatementFor(const std::vector<char>& present)
    {
        // Rows in a run mostly have the same columns filled, so the last statement is tried before
        // the search. The size check covers the first row, when there is none yet.
        if (last_ < statements_.size() && statements_[last_].present == present) return statements_[last_].stmt;
        for (size_t i = 0; i < statements_.size(); ++i)
            if (statements_[i].present == present) {
                last_ = i;
                return statements_[i].stmt;
            }
        QStringList cols, marks;
        for (size_t c = 0; c < columns_.size(); ++c)
            if (present[c]) {
                cols << columns_[c];
                marks << QStringLiteral("?");
            }
        // A row with no values at all needs its own form, because SQLite does not accept empty
        // column and value lists.
        const QString sql = cols.isEmpty() ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(table_)
                                           : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(table_, cols.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
        sqlite3_stmt* stmt = nullptr;
        const QByteArray text = sql.toUtf8();
        if (api_->prepare_v2(db_, text.constData(), int(text.size()), &stmt, nullptr) != SQLITE_OK) {
            const QString error = QString::fromUtf8(api_->errmsg(db_));
            api_->finalize(stmt);
            throw EDatabaseError(conn_->ErrorText(what_, error));
        }
        // Stored only once prepared, so a failed INSERT leaves no entry behind.
        statements_.push_back({present, stmt});
        last_ = statements_.size() - 1;
        return stmt;
    }

    int Text16(sqlite3_stmt* stmt, int at, const QString& s)
    {
        // The length is in bytes: a time of 12 characters passes 24. SQLITE_TRANSIENT makes SQLite
        // copy the text, since callers pass temporaries.
        return api_->bind_text16(stmt, at, s.utf16(), int(s.size() * sizeof(QChar)), SQLITE_TRANSIENT);
    }

    int Bind(sqlite3_stmt* stmt, int at, const QVariant& v)
    {
        // A held null text, date or byte array goes as NULL, as Qt sends it.
        switch (v.typeId()) {
        // A QVariant holding a null QString is not null itself, so Write counted the column as
        // present. It is therefore written as an explicit NULL, not left to the column's default.
        case QMetaType::QString: if (static_cast<const QString*>(v.constData())->isNull()) return api_->bind_null(stmt, at); break;
        case QMetaType::QByteArray: if (static_cast<const QByteArray*>(v.constData())->isNull()) return api_->bind_null(stmt, at); break;
        case QMetaType::QDate: if (v.toDate().isNull()) return api_->bind_null(stmt, at); break;
        case QMetaType::QTime: if (v.toTime().isNull()) return api_->bind_null(stmt, at); break;
        case QMetaType::QDateTime: if (v.toDateTime().isNull()) return api_->bind_null(stmt, at); break;
        default: break;
        }
        switch (v.typeId()) {
        case QMetaType::Int: case QMetaType::Bool: case QMetaType::Short: case QMetaType::UShort:
        case QMetaType::Char: case QMetaType::SChar: case QMetaType::UChar:
            return api_->bind_int(stmt, at, v.toInt());
        case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
            return api_->bind_int64(stmt, at, v.toLongLong());
        case QMetaType::Double: case QMetaType::Float: return api_->bind_double(stmt, at, v.toDouble());
        case QMetaType::QString: {
            // The value outlives the step: SQLite reads the text in place.
            const auto* s = static_cast<const QString*>(v.constData());
            return api_->bind_text16(stmt, at, s->utf16(), int(s->size() * sizeof(QChar)), SQLITE_STATIC);
        }
        case QMetaType::QByteArray: {
            const auto* b = static_cast<const QByteArray*>(v.constData());
            // An empty array that is not null still has a non-null pointer, so it is stored as a
            // blob of length zero and not as NULL.
            return api_->bind_blob(stmt, at, b->constData(), int(b->size()), SQLITE_STATIC);
        }
        case QMetaType::QDateTime: return Text16(stmt, at, v.toDateTime().toString(Qt::ISODateWithMs));
        case QMetaType::QTime: return Text16(stmt, at, v.toTime().toString(QStringLiteral("hh:mm:ss.zzz")));
        // Dates come here too and are written as ISO text.
        default: return Text16(stmt, at, v.toString());
        }
    }

    const data::SqliteLibrary* api_;
    TZAbstractDataset* ds_;
    TZConnection* conn_;
    // A copy of the connection object, held until Release; Qt expects no copies to be left when a
    // connection is removed.
    QSqlDatabase connection_;
    // Belongs to Qt's driver; it is used here but not closed.
    sqlite3* db_;
    QString what_, table_;
    std::vector<QString> columns_;  // quoted
    // Kept between rows so that its storage is reused.
    std::vector<char> present_;
    std::vector<Statement> statements_;
    size_t last_ = 0;
    // True only while a transaction opened by this writer awaits its commit.
    bool begun_ = false;
    bool released_ = false;
};

} // namespace

std::unique_ptr<TZDirectInsert> TZAbstractDataset::DirectInsert()
{
    CheckActive();
    if (updateObject_ || !Connection() || Connection()->DriverName() != u"QSQLITE") return nullptr;
    const QString table = UpdateTable();
    if (table.isEmpty()) return nullptr;
    QSqlDatabase db = Connection()->SqlDatabase();
    const QVariant handle = db.driver()->handle();
    // The handle is a QVariant holding a pointer, so its type name must match exactly before the
    // cast below reads it as sqlite3*.
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0) return nullptr;
    sqlite3* h = *static_cast<sqlite3* const*>(handle.constData());
    const data::SqliteLibrary* api = data::LoadedSqlite();
    if (!h || !api) return nullptr;
    std::vector<QString> columns;
    // Built in FieldDefs order, because Write pairs values[c] with columns_[c].
    for (int c = 0; c < RowWidth(); ++c) columns.push_back(Connection()->QuoteIdentifier(FieldDefs()->Items(c)->Name(), false));
    // From here a failure throws instead of returning nullptr: the constructor may have to run
    // BEGIN.
    return std::make_unique<SqliteDirectInsert>(api, this, db, h, ErrorPrefix(), Connection()->QuoteIdentifier(table, true), std::move(columns));
}

// Releases the writer without destroying it or its map entry. Its holder then sees Ended() return
// true, and a further Write throws.
void data::EndDirectInsert(const TZAbstractRODataset* ds)
{
    if (auto it = DirectInserts().find(ds); it != DirectInserts().end()) it->second->Release();
}
