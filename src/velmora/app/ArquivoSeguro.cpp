#include "ArquivoSeguro.h"
#include "platform/rtti/Exceptions.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <cstring>
#include <unistd.h>

QString NomeBackup(const QString& caminho)
{
    if (caminho.size() < 4 || caminho.right(4).toUpper() != QLatin1String(".KVF")) return {};
    return caminho.left(caminho.size() - 4) + QStringLiteral(".BAK");
}

namespace {
[[noreturn]] void Falha(const QString& caminho, const QString& motivo)
{
    throw EWriteError(QStringLiteral("Não foi possível gravar o arquivo \"%1\": %2").arg(caminho, motivo));
}

// Keeps the current file under the backup name. A hard link leaves the old
// file where it is until the new one replaces it, so there is no moment
// without a form file; a copy does the same where links are not allowed.
void FazBackup(const QString& caminho, const QString& backup)
{
    if (QFile::exists(backup) && !QFile::remove(backup))
        Falha(caminho, QStringLiteral("o backup \"%1\" não pôde ser apagado").arg(backup));
    const QByteArray de = QFile::encodeName(caminho), para = QFile::encodeName(backup);
    if (::link(de.constData(), para.constData()) == 0) return;
    const QString motivoLink = QString::fromLocal8Bit(std::strerror(errno));
    if (!QFile::copy(caminho, backup)) {
        QFile::remove(backup);
        Falha(caminho, QStringLiteral("o backup \"%1\" não pôde ser criado (%2)").arg(backup, motivoLink));
    }
}
} // namespace

void GravaArquivoSeguro(const QString& caminho, const QByteArray& dados)
{
    QSaveFile novo(caminho);
    if (!novo.open(QIODevice::WriteOnly)) Falha(caminho, novo.errorString());
    if (novo.write(dados) != dados.size() || !novo.flush()) {
        const QString motivo = novo.errorString();
        novo.cancelWriting();
        Falha(caminho, motivo);
    }
    const QString backup = NomeBackup(caminho);
    if (!backup.isEmpty() && QFileInfo(caminho).isFile()) {
        try {
            FazBackup(caminho, backup);
        } catch (...) {
            novo.cancelWriting();
            throw;
        }
    }
    // Syncs the temporary file to disk and renames it over the target.
    if (!novo.commit()) Falha(caminho, novo.errorString());
}

QByteArray LeArquivo(const QString& caminho)
{
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly))
        throw EReadError(QStringLiteral("Não foi possível abrir o arquivo \"%1\": %2").arg(caminho, f.errorString()));
    QByteArray dados = f.readAll();
    if (f.error() != QFileDevice::NoError)
        throw EReadError(QStringLiteral("Não foi possível ler o arquivo \"%1\": %2").arg(caminho, f.errorString()));
    return dados;
}
