/*
 * Starts and stops throwaway database servers for the tests and hands out the settings to reach
 * them. Get prepares a backend the first time its name is asked for and keeps the result, failures
 * included, for the rest of the program. The two server starters go through the same steps: stop
 * what an earlier run left, wipe the folder, build new data, pick a port, launch. That order
 * matters, because the leftover server is found through a pid file inside the folder that is
 * wiped. StopAll works from the list of servers noted in StartedServers.
 */
#include "DbServers.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <QUuid>

#include <arpa/inet.h>
#include <map>
#include <netinet/in.h>
#include <pwd.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

namespace dbtest {

namespace {

// StartMariaDb pastes this between single quotes into init.sql, so it must not contain a quote.
const QString Password = QStringLiteral("velmora-test-pw");

bool AsRoot() { return geteuid() == 0; }

// Server data lives under the build tree. Under root the servers run as nobody,
// who may not be able to reach a build tree inside a private home folder; then
// a fixed folder in /tmp named after the build tree takes its place.
QString Root()
{
    // Worked out once, on the first call. With QT_QPA_PLATFORM set to offscreen the folder is
    // servers-offscreen; with it unset, servers.
    static const QString root = [] {
#ifndef VELMORA_DBTEST_DIR
#define VELMORA_DBTEST_DIR "tests/platform/data"  // a test program elsewhere names its own, so two can run at once
#endif
        // A GUI program runs twice, offscreen and on X, maybe at once: each
        // run gets its own servers.
        const QString plataforma = qEnvironmentVariable("QT_QPA_PLATFORM").section(u':', 0, 0);
        const QString pasta = QStringLiteral(VELMORA_DBTEST_DIR "/servers") +
                              (plataforma.isEmpty() ? QString() : u'-' + plataforma);
        QString inTree = QStringLiteral(VELMORA_BINARY_DIR "/") + pasta;
        QDir().mkpath(inTree);
        if (!AsRoot()) return inTree;
        QProcess p;
        // A runuser that fails to start, or gives no answer in 10 seconds, counts as a no and
        // leads to /tmp.
        p.start("runuser", {"-u", "nobody", "--", "test", "-x", inTree});
        if (p.waitForFinished(10000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0) return inTree;
        // The hash is taken from the path alone, so the next run gets the same folder and finds
        // the pid files of servers left there.
        QString tmp = QStringLiteral("/tmp/velmora-dbtest-%1").arg(qHash(QStringLiteral(VELMORA_BINARY_DIR "/") + pasta), 0, 16);
        QDir().mkpath(tmp);
        return tmp;
    }();
    return root;
}

// Servers refuse to run as root; under root (CI) they run as nobody.
QStringList AsServerUser(const QString& program, const QStringList& args)
{
    if (!AsRoot()) return QStringList{program} + args;
    // The -- ends runuser's own options, so those in args reach the program.
    return QStringList{QStringLiteral("runuser"), QStringLiteral("-u"), QStringLiteral("nobody"), QStringLiteral("--"), program} + args;
}

// Changes the owner of this one path, not of what is inside it, which is why StartMariaDb calls it
// again for tmp.
void GiveToServerUser(const QString& path)
{
    if (!AsRoot()) return;
    if (passwd* pw = getpwnam("nobody")) {
        if (chown(path.toLocal8Bit().constData(), pw->pw_uid, pw->pw_gid) != 0) {}
    }
}

// Binds to port 0 on loopback so that the kernel picks an unused port, reads the number back and
// closes the socket so the server can bind it. Nothing holds the port afterwards, so both starters
// ask for it after their slow install step, just before the launch. Returns 0 when no port could
// be had.
int FreePort()
{
    int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = 0;
    socklen_t len = sizeof a;
    int port = 0;
    if (bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 && getsockname(s, reinterpret_cast<sockaddr*>(&a), &len) == 0)
        port = ntohs(a.sin_port);
    close(s);
    return port;
}

// Runs a command to its end; returns its output, or sets `error`.
QString Run(const QStringList& cmd, QString& error, int timeoutMs = 60000)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(cmd.first(), cmd.mid(1));
    // error is not touched on success, so callers pass b.error and test it for empty afterwards.
    if (!p.waitForFinished(timeoutMs) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        error = QStringLiteral("%1 failed: %2").arg(cmd.join(u' '), QString::fromLocal8Bit(p.readAll()));
        // Still running at this point means that timeoutMs has passed.
        if (p.state() != QProcess::NotRunning) { p.kill(); p.waitForFinished(); }
    }
    return QString::fromLocal8Bit(p.readAll());
}

QString PgBin()
{
    QDir d(QStringLiteral("/usr/lib/postgresql"));
    QStringList versions = d.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    // Sorted by name and walked backwards: with 15 and 16 installed, 16 is tried first. A folder
    // without pg_ctl is passed over, and an empty result means no server was found.
    for (auto it = versions.crbegin(); it != versions.crend(); ++it)
        if (QFile::exists(d.filePath(*it + "/bin/pg_ctl"))) return d.filePath(*it + "/bin");
    return {};
}

void WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    if (f.open(QIODevice::WriteOnly)) f.write(bytes);
    f.close();
    // Under root these files belong to root but are read by a process running as nobody, so others
    // need read permission whatever the umask says.
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther | QFileDevice::ReadGroup);
}

struct Started {
    QString kind, dir;
    qint64 pid = 0;
};
std::vector<Started>& StartedServers()
{
    static std::vector<Started> s;
    return s;
}

void StopPostgres(const QString& dir)
{
    QString bin = PgBin();
    if (bin.isEmpty() || !QFile::exists(dir + "/data/postmaster.pid")) return;
    QString ignored;
    // Immediate mode skips the orderly shutdown, which costs nothing as the data is wiped before
    // the next start. A pid file with no server behind it makes pg_ctl fail, and that is no reason
    // to stop.
    Run(AsServerUser(bin + "/pg_ctl", {"-D", dir + "/data", "-m", "immediate", "-w", "stop"}), ignored);
}

void StopMariaDb(const QString& dir)
{
    QFile f(dir + "/mariadbd.pid");
    if (!f.open(QIODevice::ReadOnly)) return;
    pid_t pid = pid_t(f.readAll().trimmed().toLongLong());
    f.close();
    // Signal 0 only asks whether the process exists. An unreadable number becomes 0 and must be
    // turned away, since kill with pid 0 addresses the whole process group.
    if (pid <= 0 || kill(pid, 0) != 0) return;
    kill(pid, SIGTERM);
    // Allows 300 x 50 ms = 15 seconds for an orderly end before SIGKILL. It polls because a
    // detached server is not a child that could be waited for.
    for (int i = 0; i < 300 && kill(pid, 0) == 0; ++i) QThread::msleep(50);
    if (kill(pid, 0) == 0) kill(pid, SIGKILL);
}

Backend StartPostgres()
{
    Backend b{"postgresql", "postgresql", "127.0.0.1", 0, "postgres", "velmora", Password, {}};
    QString bin = PgBin();
    if (bin.isEmpty()) { b.error = "PostgreSQL server binaries not found under /usr/lib/postgresql (package postgresql)"; return b; }
    QString dir = Root() + "/pg";
    StopPostgres(dir);
    QDir(dir).removeRecursively();
    QDir().mkpath(dir);
    GiveToServerUser(dir);
    WriteFile(dir + "/pwfile", Password.toUtf8());
    Run(AsServerUser(bin + "/initdb", {"-D", dir + "/data", "-U", "velmora", "--pwfile=" + dir + "/pwfile",
                                       "-A", "scram-sha-256", "--no-sync", "-E", "UTF8", "--locale=C"}), b.error);
    if (!b.error.isEmpty()) return b;
    b.port = FreePort();
    // With -w, pg_ctl returns only when the server is up or its 60 seconds are over, so no polling
    // is needed here. The three sync settings give up crash durability for speed, and the empty
    // socket folder leaves TCP as the only way in.
    Run(AsServerUser(bin + "/pg_ctl", {"-D", dir + "/data", "-l", dir + "/server.log", "-w", "-t", "60", "-o",
                                       QStringLiteral("-c listen_addresses=127.0.0.1 -p %1 -c unix_socket_directories='' "
                                                      "-c fsync=off -c synchronous_commit=off -c full_page_writes=off").arg(b.port),
                                       "start"}), b.error);
    if (b.error.isEmpty()) StartedServers().push_back({"pg", dir});
    return b;
}

Backend StartMariaDb()
{
    Backend b{"mariadb", "mysql", "127.0.0.1", 0, "velmora_test", "velmora", Password, {}};
    QString dir = Root() + "/mariadb";
    StopMariaDb(dir);
    QDir(dir).removeRecursively();
    QDir().mkpath(dir + "/tmp");
    GiveToServerUser(dir);
    // Its own folder for temporary tables: in /tmp, servers that suites start
    // side by side met each other's files.
    GiveToServerUser(dir + "/tmp");
    const QString tmp = "--tmpdir=" + dir + "/tmp";
    // The MariaDB programs change user themselves through --user, so AsServerUser is not needed.
    QStringList user = AsRoot() ? QStringList{"--user=nobody"} : QStringList{};
    Run(QStringList{"mariadb-install-db", "--no-defaults", "--datadir=" + dir + "/data", "--auth-root-authentication-method=normal",
                    "--skip-test-db", "--skip-name-resolve", tmp} + user, b.error, 120000);
    if (!b.error.isEmpty()) return b;
    WriteFile(dir + "/init.sql", QStringLiteral("CREATE DATABASE IF NOT EXISTS velmora_test;\n"
                                                "CREATE USER IF NOT EXISTS 'velmora'@'127.0.0.1' IDENTIFIED BY '%1';\n"
                                                "GRANT ALL ON *.* TO 'velmora'@'127.0.0.1';\n").arg(Password).toUtf8());
    b.port = FreePort();
    QStringList args{"--no-defaults", "--datadir=" + dir + "/data", QStringLiteral("--port=%1").arg(b.port),
                     "--bind-address=127.0.0.1", "--socket=" + dir + "/mariadbd.sock", "--pid-file=" + dir + "/mariadbd.pid",
                     "--skip-name-resolve", "--init-file=" + dir + "/init.sql", "--innodb-flush-log-at-trx-commit=0",
                     "--skip-log-bin", "--innodb-buffer-pool-size=32M", "--log-error=" + dir + "/server.log", tmp};
    qint64 pid = 0;
    if (!QProcess::startDetached("mariadbd", args + user, dir, &pid)) { b.error = "mariadbd (package mariadb-server) did not start"; return b; }
    // Noted before it is known to be ready, so that StopAll also stops a server that hangs while
    // starting.
    StartedServers().push_back({"mariadb", dir});
    // 600 rounds of 100 ms make the minute named in the error below. The folder was wiped, so the
    // log holds text from this start only.
    for (int i = 0; i < 600; ++i) {
        QFile log(dir + "/server.log");
        if (log.open(QIODevice::ReadOnly)) {
            QByteArray text = log.readAll();
            if (text.contains("ready for connections")) return b;
            if (text.contains("[ERROR] Aborting")) { b.error = "mariadbd failed: " + QString::fromLocal8Bit(text); return b; }
        }
        QThread::msleep(100);
    }
    b.error = "mariadbd did not become ready within a minute";
    return b;
}

Backend PrepareFirebird()
{
    Backend b{"firebird", "firebird-1.5", {}, 0, {}, "SYSDBA", {}, {}};
    QString dir = Root() + "/firebird";
    QDir(dir).removeRecursively();
    QDir().mkpath(dir + "/lock");
    // The embedded engine keeps its lock files here instead of /tmp/firebird.
    qputenv("FIREBIRD_LOCK", (dir + "/lock").toLocal8Bit());
    b.database = dir + "/velmora.fdb";
    WriteFile(dir + "/create.sql", QStringLiteral("CREATE DATABASE '%1' USER 'SYSDBA' DEFAULT CHARACTER SET UTF8;\n").arg(b.database).toUtf8());
    Run({"isql-fb", "-q", "-i", dir + "/create.sql"}, b.error);
    // An exit code of 0 is not taken as proof; the file must be there as well.
    if (b.error.isEmpty() && !QFile::exists(b.database)) b.error = "isql-fb (package firebird3.0-utils) did not create the database";
    return b;
}

Backend PrepareSqlite()
{
    QString dir = Root() + "/sqlite";
    QDir(dir).removeRecursively();
    QDir().mkpath(dir);
    return Backend{"sqlite", "sqlite", {}, 0, dir + "/velmora.db", {}, {}, {}};
}

} // namespace

QString WorkDir()
{
    QString d = QStringLiteral(VELMORA_BINARY_DIR "/tests/platform/data/work");
    QDir().mkpath(d);
    return d;
}

// Map entries do not move, so a returned reference stays valid while other backends are added. A
// name not listed here gets the SQLite backend. StopAll leaves this map filled, so call it only
// after the last use of a server.
const Backend& Get(const QString& name)
{
    static std::map<QString, Backend> ready;
    auto it = ready.find(name);
    if (it != ready.end()) return it->second;
    Backend b;
    if (name == u"postgresql") b = StartPostgres();
    else if (name == u"mariadb") b = StartMariaDb();
    else if (name == u"firebird") b = PrepareFirebird();
    else b = PrepareSqlite();
    return ready.emplace(name, b).first->second;
}

void StopAll()
{
    for (const Started& s : StartedServers()) {
        if (s.kind == u"pg") StopPostgres(s.dir);
        else StopMariaDb(s.dir);
    }
    StartedServers().clear();
}

} // namespace dbtest
