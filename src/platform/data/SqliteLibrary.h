#pragma once
// Inside the data layer: SQLite's functions, taken from the library Qt's
// SQLite driver loaded. The handles the driver hands out belong to that
// library, and the program needs no link of its own to it.
#include <sqlite3.h>

namespace data {

struct SqliteLibrary {
#define VELMORA_SQLITE_FUNCTIONS(X)                                                                                  \
    X(bind_blob) X(bind_double) X(bind_int) X(bind_int64) X(bind_null) X(bind_text16) X(errmsg) X(exec) X(finalize) \
    X(get_autocommit) X(prepare_v2) X(reset) X(step) X(column_type) X(column_int64) X(column_double) X(column_text) \
    X(column_bytes) X(column_blob) X(db_handle)
#define VELMORA_SQLITE_MEMBER(name) decltype(&::sqlite3_##name) name = nullptr;
    VELMORA_SQLITE_FUNCTIONS(VELMORA_SQLITE_MEMBER)
#undef VELMORA_SQLITE_MEMBER
};

// nullptr when no such library is loaded (a driver with SQLite built in):
// callers then go through Qt's driver.
const SqliteLibrary* LoadedSqlite();

} // namespace data
