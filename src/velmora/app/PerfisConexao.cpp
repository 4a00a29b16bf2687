/*
 * Reads and writes the connection profiles in an INI file, each key being a family's prefix plus a
 * field name. One table says which families have a port or a schema, and reading, writing and the
 * login all follow it. Background writes share a single static object holding the thread, its
 * failure and the routine that tells it. LePerfis and each new write join the last thread first,
 * so a read does not meet a half-done write, and the failure is told on the thread that joins.
 */
#include "PerfisConexao.h"
#include "platform/rtti/Threads.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

namespace {
struct Chaves {
    const char* prefixo;
    int portaPadrao;  // -1: the profile has no port
    bool esquema;
};

// Key prefixes and port defaults, in profile order.
constexpr Chaves ChavesPerfil[] = {
    {"OrcaSql", 0, true}, {"LiteSql", 0, false}, {"IbSql", 3050, false},
    {"PgSql", 5432, true}, {"MySql", 3306, false}, {"MsSql", -1, true},
};

QString Chave(TPerfil p, const char* campo)
{
    return QLatin1String(ChavesPerfil[int(p)].prefixo) + QLatin1String(campo);
}

constexpr TPerfil TodosPerfis[] = {TPerfil::Oracle, TPerfil::SQLite, TPerfil::Firebird,
                                   TPerfil::PostgreSQL, TPerfil::MySQL, TPerfil::MsSql};
} // namespace

TPerfil PerfilDoProtocolo(const QString& protocolo)
{
    // Prefixes let names with a version suffix match, in any letter case; "mssql" must match
    // whole.
    const QString p = protocolo.toLower();
    if (p.startsWith(u"oracle")) return TPerfil::Oracle;
    if (p.startsWith(u"sqlite")) return TPerfil::SQLite;
    if (p.startsWith(u"interbase") || p.startsWith(u"firebird")) return TPerfil::Firebird;
    if (p.startsWith(u"postgresql")) return TPerfil::PostgreSQL;
    if (p.startsWith(u"mysql")) return TPerfil::MySQL;
    if (p == u"mssql") return TPerfil::MsSql;
    return TPerfil::Nenhum;
}

// A default of 0 still means the family has a port; only -1 means none.
bool PerfilTemPorta(TPerfil p) { return p != TPerfil::Nenhum && ChavesPerfil[int(p)].portaPadrao >= 0; }
bool PerfilTemEsquema(TPerfil p) { return p != TPerfil::Nenhum && ChavesPerfil[int(p)].esquema; }

QString PastaInstalada()
{
    return QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../share/velmora"));
}

QString BancoDemonstracao()
{
    const QString junto = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("demo/velmora-demo.db"));
    if (QFileInfo(junto).isFile()) return junto;
    const QString doUsuario = QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation))
                                  .filePath(QStringLiteral("velmora-demo.db"));
    const QString instalado = QDir(PastaInstalada()).filePath(QStringLiteral("demo/velmora-demo.db"));
    if (!QFileInfo::exists(doUsuario) && QFileInfo(instalado).isFile()) {
        // The installed copy is read-only; the person's own copy takes the edits.
        QDir().mkpath(QFileInfo(doUsuario).absolutePath());
        // The copy takes over the source's permissions, so a read-only original would give a copy
        // that cannot be edited until they are set.
        if (QFile::copy(instalado, doUsuario))
            QFile::setPermissions(doUsuario, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
    // Returned even when there was nothing to copy or the copy failed, so the file may not exist
    // yet.
    return doUsuario;
}

namespace {
// The write in progress, and what it could not do. Joined before the
// program's statics go, should nothing have waited for it; a failure is then
// no longer said.
struct GravacaoAoFundo {
    std::mutex trava;
    std::thread linha;
    QString falhou;
    std::function<void(const QString&)> falha;
    ~GravacaoAoFundo() { Junta(); }
    // The failure of the write just joined, with the routine that says it.
    std::pair<QString, std::function<void(const QString&)>> Junta()
    {
        std::thread t;
        {
            std::lock_guard<std::mutex> g(trava);
            // The thread is moved out under the lock but joined without it: a failing writer takes
            // the same lock to store its error, and joining while holding it would deadlock.
            t = std::move(linha);
        }
        if (t.joinable()) t.join();
        std::lock_guard<std::mutex> g(trava);
        // Both are emptied as they are taken, so a failure is told once.
        auto r = std::make_pair(std::exchange(falhou, QString()), std::exchange(falha, nullptr));
        return r;
    }
};

GravacaoAoFundo& Gravacao()
{
    static GravacaoAoFundo g;
    return g;
}
} // namespace

void EsperaGravacaoPerfis()
{
    auto [erro, falha] = Gravacao().Junta();
    if (!erro.isEmpty() && falha) falha(erro);
}

void GravaPerfisAoFundo(const QString& caminhoIni, const TPerfisConexao& perfis,
                        std::function<void(const QString&)> falha)
{
    // Comes before the lock, which Junta takes too. Without the wait, assigning over a thread not
    // yet joined would terminate the program, and an earlier failure could be lost.
    EsperaGravacaoPerfis();
    GravacaoAoFundo& g = Gravacao();
    std::lock_guard<std::mutex> trava(g.trava);
    g.falha = std::move(falha);
    try {
        // The thread works on copies of the path and profiles. The lock is still held here, so a
        // writer that fails at once waits until `linha` is assigned.
        g.linha = rtti::StartThreadElsewhere([&g, caminhoIni, perfis] {
            QString erro;
            if (GravaPerfis(caminhoIni, perfis, erro)) return;
            std::lock_guard<std::mutex> t(g.trava);
            g.falhou = erro;
        });
    } catch (const std::system_error&) {
        // No thread to be had: the write is made here, and said as usual.
        GravaPerfis(caminhoIni, perfis, g.falhou);
    }
}

TPerfisConexao LePerfis(const QString& caminhoIni, const QString& demo)
{
    EsperaGravacaoPerfis();
    TPerfisConexao r;
    QSettings ini(caminhoIni, QSettings::IniFormat);
    ini.beginGroup(QStringLiteral("BancoDataBase"));
    const QString a = QStringLiteral("a");
    for (TPerfil p : TodosPerfis) {
        TDadosPerfil& d = r[p];
        d.Host = ini.value(Chave(p, "Host"), a).toString();
        d.Database = ini.value(Chave(p, "Database"), p == TPerfil::SQLite ? demo : a).toString();
        d.Login = ini.value(Chave(p, "Login"), a).toString();
        if (PerfilTemEsquema(p)) d.Esquema = ini.value(Chave(p, "Esquema"), a).toString();
        if (PerfilTemPorta(p)) {
            bool ok = false;
            d.Porta = ini.value(Chave(p, "Port")).toInt(&ok);
            // A missing or non-numeric port gives the family's default, such as 3050 for Firebird;
            // a stored 0 is kept.
            if (!ok) d.Porta = ChavesPerfil[int(p)].portaPadrao;
        }
    }
    r.vUser = ini.value(QStringLiteral("vUser"), a).toString();
    bool ok = false;
    r.Idioma = ini.value(QStringLiteral("Idioma")).toInt(&ok);
    if (!ok) r.Idioma = 0;
    return r;
}

bool GravaPerfis(const QString& caminhoIni, const TPerfisConexao& perfis, QString& erro)
{
    QDir().mkpath(QFileInfo(caminhoIni).absolutePath());
    QSettings ini(caminhoIni, QSettings::IniFormat);
    ini.beginGroup(QStringLiteral("BancoDataBase"));
    for (TPerfil p : TodosPerfis) {
        const TDadosPerfil& d = perfis[p];
        ini.setValue(Chave(p, "Host"), d.Host);
        ini.setValue(Chave(p, "Database"), d.Database);
        ini.setValue(Chave(p, "Login"), d.Login);
        if (PerfilTemEsquema(p)) ini.setValue(Chave(p, "Esquema"), d.Esquema);
        if (PerfilTemPorta(p)) ini.setValue(Chave(p, "Port"), d.Porta);
    }
    ini.setValue(QStringLiteral("vUser"), perfis.vUser);
    ini.setValue(QStringLiteral("Idioma"), perfis.Idioma);
    ini.endGroup();
    // Forces the write now, so that status() can report its failure; left to the destructor, the
    // result would go unseen.
    ini.sync();
    if (ini.status() == QSettings::NoError) return true;
    erro = QStringLiteral("Não foi possível gravar \"%1\".").arg(QDir::toNativeSeparators(caminhoIni));
    return false;
}
