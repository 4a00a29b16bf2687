#pragma once
// The login's connection profiles: one per database family, kept in
// "velmora.ini" (section "BancoDataBase") with the last login name and the
// interface language. Never a password.
#include <QString>
#include <array>
#include <functional>

enum class TPerfil { Nenhum = -1, Oracle, SQLite, Firebird, PostgreSQL, MySQL, MsSql };

struct TDadosPerfil {
    QString Host, Database, Login, Esquema;
    int Porta = 0;
};

struct TPerfisConexao {
    std::array<TDadosPerfil, 6> Perfis;
    QString vUser = QStringLiteral("a");
    int Idioma = 0;

    TDadosPerfil& operator[](TPerfil p) { return Perfis[size_t(p)]; }
    const TDadosPerfil& operator[](TPerfil p) const { return Perfis[size_t(p)]; }
};

// The profile a protocol belongs to ("sybase", "ado" and unknown ones: none).
TPerfil PerfilDoProtocolo(const QString& protocolo);
bool PerfilTemPorta(TPerfil p);    // every profile but SQL Server
bool PerfilTemEsquema(TPerfil p);  // Oracle, PostgreSQL, SQL Server

// The SQLite database a first start connects to: the demo beside the program
// (a build tree); an installed program's demo, copied once into the user's
// data folder so its forms can write to it; else an empty database there.
QString BancoDemonstracao();
// Where an installed program keeps its shared files: <prefix>/share/velmora.
QString PastaInstalada();

// Reads every profile, vUser and Idioma; a missing key (or file) gives its
// default. `demo` is the SQLite database used when LiteSqlDatabase is missing.
TPerfisConexao LePerfis(const QString& caminhoIni, const QString& demo = BancoDemonstracao());
// Writes every profile key, vUser and Idioma; false with `erro` set when the
// file cannot be written.
bool GravaPerfis(const QString& caminhoIni, const TPerfisConexao& perfis, QString& erro);
// GravaPerfis on a thread of its own, so that the login does not wait for the
// disk (the settings file is flushed to it twice, through its lock file and
// itself). One write at a time: a new one, and LePerfis, first wait for the
// last.
void GravaPerfisAoFundo(const QString& caminhoIni, const TPerfisConexao& perfis,
                        std::function<void(const QString&)> falha);
// Waits for the write GravaPerfisAoFundo started, if any, and hands a failure
// to its `falha`, on the calling thread. Start-up calls it once its windows
// are made, and again before the program ends.
void EsperaGravacaoPerfis();
