// Rows read straight into a dataset's cells: on SQLite and PostgreSQL the
// values are taken from the driver's own handle, as the database library holds
// them, so a text is copied once into the row store instead of becoming a
// QString on the way. Each value is the one Qt's driver would have given.
#include "ZDirectRead.h"
#include "SqliteLibrary.h"

#include <QCoreApplication>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlRecord>
#include <QSqlResult>
#include <charconv>
#include <climits>
#include <cstring>
#include <dlfcn.h>
#include <optional>

namespace data {

namespace {

// The few libpq functions a row needs, from the library Qt's PostgreSQL driver loaded.
struct PgResult;
struct PgReadApi {
    char* (*getvalue)(const PgResult*, int, int) = nullptr;
    int (*getisnull)(const PgResult*, int, int) = nullptr;
    int (*getlength)(const PgResult*, int, int) = nullptr;
    int (*ntuples)(const PgResult*) = nullptr;
};

const PgReadApi* PgRead()
{
    static const std::optional<PgReadApi> api = []() -> std::optional<PgReadApi> {
        void* lib = dlopen("libpq.so.5", RTLD_NOW | RTLD_NOLOAD);
        if (!lib) return std::nullopt;
        PgReadApi a;
        a.getvalue = reinterpret_cast<decltype(a.getvalue)>(dlsym(lib, "PQgetvalue"));
        a.getisnull = reinterpret_cast<decltype(a.getisnull)>(dlsym(lib, "PQgetisnull"));
        a.getlength = reinterpret_cast<decltype(a.getlength)>(dlsym(lib, "PQgetlength"));
        a.ntuples = reinterpret_cast<decltype(a.ntuples)>(dlsym(lib, "PQntuples"));
        if (!a.getvalue || !a.getisnull || !a.getlength || !a.ntuples) return std::nullopt;
        return a;
    }();
    return api ? &*api : nullptr;
}

// The pointer a driver's handle holds, when it is of the named type.
void* HandleOf(const QSqlQuery& q, const char* typeName)
{
    const QSqlResult* r = q.result();
    if (!r) return nullptr;
    const QVariant h = r->handle();
    if (!h.isValid() || qstrcmp(h.typeName(), typeName) != 0) return nullptr;
    return *static_cast<void* const*>(h.constData());
}

// SQLite: Qt's driver reads the first row when the statement runs, and hands
// it out on the first next(); every row after it is one step of the statement.
class SqliteReader final : public DirectReader {
public:
    SqliteReader(const SqliteLibrary* api, sqlite3_stmt* stmt, const std::vector<uint8_t>& special)
        : api_(api), stmt_(stmt), special_(special) {}

    Result Next(QSqlQuery& q, Cell* row, RowStore& store, int width) override
    {
        pending_.clear();
        if (!firstDone_) {
            firstDone_ = true;
            return ThroughQuery;
        }
        const int rc = api_->step(stmt_);
        if (rc == SQLITE_DONE) return End;
        if (rc != SQLITE_ROW) {
            // Worded as Qt's driver words a failed step.
            error_ = QString::fromUtf8(api_->errmsg(api_->db_handle(stmt_))) + u' ' +
                     QCoreApplication::translate("QSQLiteResult", "Unable to fetch row");
            return Failed;
        }
        for (int i = 0; i < width; ++i) {
            if (size_t(i) < special_.size() && special_[size_t(i)]) {
                // A column the dataset converts takes its value as Qt's driver gives it.
                pending_.push_back(i);
                continue;
            }
            Cell& c = row[i];
            switch (api_->column_type(stmt_, i)) {
            case SQLITE_INTEGER: store.StoreInt64(c, api_->column_int64(stmt_, i)); break;
            case SQLITE_FLOAT: store.StoreDouble(c, api_->column_double(stmt_, i)); break;
            case SQLITE_NULL: break;  // the new row's cell is Null already
            case SQLITE_BLOB: store.Store(c, Value(q, i)); break;
            default: {
                const unsigned char* t = api_->column_text(stmt_, i);
                store.StoreUtf8(c, reinterpret_cast<const char*>(t), size_t(api_->column_bytes(stmt_, i)));
                break;
            }
            }
        }
        return Read;
    }

    QVariant Value(QSqlQuery&, int col) override
    {
        switch (api_->column_type(stmt_, col)) {
        case SQLITE_INTEGER: return QVariant(qlonglong(api_->column_int64(stmt_, col)));
        case SQLITE_FLOAT: return QVariant(api_->column_double(stmt_, col));
        case SQLITE_NULL: return {};
        case SQLITE_BLOB:
            return QByteArray(static_cast<const char*>(api_->column_blob(stmt_, col)), api_->column_bytes(stmt_, col));
        default: {
            const char* t = reinterpret_cast<const char*>(api_->column_text(stmt_, col));
            return QString::fromUtf8(t, api_->column_bytes(stmt_, col));
        }
        }
    }

private:
    const SqliteLibrary* api_;
    sqlite3_stmt* stmt_;
    std::vector<uint8_t> special_;
    bool firstDone_ = false;
};

// PostgreSQL: Qt's driver reads a forward-only result a row at a time; the row's
// texts and integers are taken from it as they stand, anything else as Qt converts it.
class PgReader final : public DirectReader {
public:
    PgReader(const PgReadApi* api, const QSqlRecord& rec, const std::vector<uint8_t>& special) : api_(api)
    {
        kinds_.resize(size_t(rec.count()), Other);
        for (int i = 0; i < rec.count(); ++i) {
            if (size_t(i) < special.size() && special[size_t(i)]) continue;
            switch (rec.field(i).metaType().id()) {
            case QMetaType::QString: kinds_[size_t(i)] = Text; break;
            case QMetaType::Int: kinds_[size_t(i)] = Int; break;
            case QMetaType::LongLong: kinds_[size_t(i)] = Int64; break;
            case QMetaType::Double: kinds_[size_t(i)] = Double; break;
            default: break;
            }
        }
    }

    Result Next(QSqlQuery& q, Cell* row, RowStore& store, int width) override
    {
        pending_.clear();
        if (!q.next()) {
            if (!q.lastError().isValid()) return End;
            error_ = q.lastError().text();
            return Failed;
        }
        // Qt names the handle's type after libpq's struct or its typedef, by version.
        const PgResult* res = static_cast<const PgResult*>(HandleOf(q, "pg_result*"));
        if (!res) res = static_cast<const PgResult*>(HandleOf(q, "PGresult*"));
        if (!res || api_->ntuples(res) != 1) {
            // Not a result of one row: every value as Qt gives it.
            for (int i = 0; i < width; ++i) pending_.push_back(i);
            return Read;
        }
        for (int i = 0; i < width; ++i) {
            Cell& c = row[i];
            const Kind k = size_t(i) < kinds_.size() ? kinds_[size_t(i)] : Other;
            if (k == Other) {
                pending_.push_back(i);
                continue;
            }
            if (api_->getisnull(res, 0, i)) continue;  // the new row's cell is Null already
            const char* v = api_->getvalue(res, 0, i);
            const int n = api_->getlength(res, 0, i);
            if (k == Text) {
                store.StoreUtf8(c, v, size_t(n));
                continue;
            }
            bool done = false;
            if (k == Double) {
                double d;
                auto [end, ec] = std::from_chars(v, v + n, d);
                // Plain numbers only; NaN, infinities and the like as Qt reads them.
                if (ec == std::errc() && end == v + n && n > 0 && (v[n - 1] >= '0' && v[n - 1] <= '9')) {
                    store.StoreDouble(c, d);
                    done = true;
                }
            } else if (k == Int64 && n > 0 && v[0] != '-') {
                // Qt's driver reads a big integer that is not negative as an unsigned one.
                unsigned long long x;
                auto [end, ec] = std::from_chars(v, v + n, x);
                if (ec == std::errc() && end == v + n) {
                    store.Store(c, QVariant(qulonglong(x)));
                    done = true;
                }
            } else {
                long long x;
                auto [end, ec] = std::from_chars(v, v + n, x);
                if (ec == std::errc() && end == v + n && (k == Int64 || (x >= INT_MIN && x <= INT_MAX))) {
                    store.Store(c, k == Int ? QVariant(int(x)) : QVariant(qlonglong(x)));
                    done = true;
                }
            }
            if (!done) pending_.push_back(i);
        }
        return Read;
    }

    QVariant Value(QSqlQuery& q, int col) override { return q.value(col); }

private:
    enum Kind : uint8_t { Other, Text, Int, Int64, Double };
    const PgReadApi* api_;
    std::vector<Kind> kinds_;
};

} // namespace

std::unique_ptr<DirectReader> StartDirectRead(QSqlQuery& q, const QString& driver, const std::vector<uint8_t>& special)
{
    if (!q.isForwardOnly() || q.numericalPrecisionPolicy() != QSql::LowPrecisionDouble) return nullptr;
    if (driver == u"QSQLITE") {
        const SqliteLibrary* api = LoadedSqlite();
        auto* stmt = static_cast<sqlite3_stmt*>(HandleOf(q, "sqlite3_stmt*"));
        if (!api || !stmt) return nullptr;
        return std::make_unique<SqliteReader>(api, stmt, special);
    }
    if (driver == u"QPSQL") {
        const PgReadApi* api = PgRead();
        if (!api) return nullptr;
        return std::make_unique<PgReader>(api, q.record(), special);
    }
    return nullptr;
}

} // namespace data
