#pragma once
// Running the real program: "velmora run" and "velmora check" as a person or a
// script calls them, over a copy of the demo database the build made.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace lote {

inline QString Programa() { return QStringLiteral(VELMORA_BINARY_DIR "/bin/velmora"); }
inline QString Demo(const QString& nome) { return QStringLiteral(VELMORA_BINARY_DIR "/bin/demo/") + nome; }
inline QString FonteDemo(const QString& nome) { return QStringLiteral(VELMORA_SOURCE_DIR "/demo/formas/") + nome; }

struct Resultado {
    int codigo = -1;
    QString saida, erro;
};

// Runs `programa` with `args` in `pasta`; VELMORA_PASSWORD and the like from `ambiente`.
inline Resultado Roda(const QString& programa, const QStringList& args, const QString& pasta = {},
                      const QMap<QString, QString>& ambiente = {})
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("VELMORA_PASSWORD"));
    for (auto it = ambiente.cbegin(); it != ambiente.cend(); ++it) env.insert(it.key(), it.value());
    p.setProcessEnvironment(env);
    if (!pasta.isEmpty()) p.setWorkingDirectory(pasta);
    p.setStandardInputFile(QProcess::nullDevice());
    p.start(programa, args);
    EXPECT_TRUE(p.waitForFinished(120000)) << programa.toStdString();
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

inline QByteArray Le(const QString& caminho)
{
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline void Grava(const QString& caminho, const QByteArray& dados)
{
    QFile f(caminho);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << caminho.toStdString();
    f.write(dados);
}

// One value from the demo database, read by the sqlite3 shell.
inline QString Sqlite(const QString& banco, const QString& sql)
{
    const Resultado r = Roda(QStringLiteral("sqlite3"), {banco, sql});
    EXPECT_EQ(r.codigo, 0) << r.erro.toStdString();
    return r.saida.trimmed();
}

// 1234.5 as the reports write it: "1.234,50".
inline QString Moeda(double v)
{
    QString s = QString::number(v, 'f', 2);
    s.replace(u'.', u',');
    for (qsizetype i = s.indexOf(u',') - 3; i > (s.startsWith(u'-') ? 1 : 0); i -= 3) s.insert(i, u'.');
    return s;
}

} // namespace lote
