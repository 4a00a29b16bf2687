#pragma once
// Real database servers for the tests: PostgreSQL and MariaDB started from
// Debian's packages on a private port of 127.0.0.1 with their data under the
// build tree, and a Firebird database file for the embedded engine. Started
// once per test program, stopped at its end (and a server left behind by a
// crashed run is stopped before the next one starts).
#include <QString>
#include <QStringList>

namespace dbtest {

struct Backend {
    QString name;      // "sqlite", "postgresql", "mariadb", "firebird"
    QString protocol;  // the connection's protocol
    QString host;
    int port = 0;
    QString database;
    QString user;
    QString password;
    QString error;     // why the backend could not be prepared; empty when ready
};

// Prepares (first call) and returns the backend; a failure is in `error`.
const Backend& Get(const QString& name);
// Stops every server started by Get.
void StopAll();
// Where test files go, under the build tree.
QString WorkDir();

} // namespace dbtest
