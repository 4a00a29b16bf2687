/*
 * Looks up SQLite's functions in the library already in the process, once, on the first call; a
 * nullptr found then stays the answer, so the first call belongs after Qt's driver is loaded.
 */
#include "SqliteLibrary.h"

#include <dlfcn.h>
#include <optional>

namespace data {

const SqliteLibrary* LoadedSqlite()
{
    static const std::optional<SqliteLibrary> api = []() -> std::optional<SqliteLibrary> {
        // RTLD_NOLOAD gives a handle only when the library is already loaded.
        void* lib = dlopen("libsqlite3.so.0", RTLD_NOW | RTLD_NOLOAD);
        if (!lib) return std::nullopt;
        SqliteLibrary a;
        bool all = true;
#define VELMORA_SQLITE_RESOLVE(name)                                               \
    a.name = reinterpret_cast<decltype(a.name)>(dlsym(lib, "sqlite3_" #name)); \
    all = all && a.name;
        VELMORA_SQLITE_FUNCTIONS(VELMORA_SQLITE_RESOLVE)
#undef VELMORA_SQLITE_RESOLVE
        if (!all) return std::nullopt;
        return a;  // the library stays loaded: the reference taken here is kept
    }();
    return api ? &*api : nullptr;
}

} // namespace data
