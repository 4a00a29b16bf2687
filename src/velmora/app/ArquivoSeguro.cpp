#include "ArquivoSeguro.h"
#include "platform/rtti/Exceptions.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStorageInfo>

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

// The reason of a failed write. A full disk often shows as a short write,
// which leaves the device without an error of its own ("Unknown error").
QString Motivo(const QFileDevice& f, int erro, const QString& pasta)
{
    if (erro == ENOSPC || erro == EDQUOT) return QString::fromLocal8Bit(std::strerror(erro));
    QStorageInfo disco(pasta);
    disco.refresh();
    if (disco.isValid() && disco.bytesAvailable() == 0) return QString::fromLocal8Bit(std::strerror(ENOSPC));
    return f.errorString();
}

// Keeps the current file under the backup name. A hard link leaves the old
// file where it is until the new one replaces it, so there is no moment
// without a form file; a copy does the same where links are not allowed.
// `atual` is the file itself, never a symbolic link to it: a link to the
// link would follow it to the new content.
void FazBackup(const QString& caminho, const QString& atual, const QString& backup)
{
    const QFileInfo existente(backup);
    if ((existente.exists() || existente.isSymLink()) && !QFile::remove(backup))
        Falha(caminho, QStringLiteral("o backup \"%1\" não pôde ser apagado").arg(backup));
    const QByteArray de = QFile::encodeName(atual), para = QFile::encodeName(backup);
    if (::link(de.constData(), para.constData()) == 0) return;
    const QString motivoLink = QString::fromLocal8Bit(std::strerror(errno));
    if (!QFile::copy(atual, backup)) {
        QFile::remove(backup);
        Falha(caminho, QStringLiteral("o backup \"%1\" não pôde ser criado (%2)").arg(backup, motivoLink));
    }
}
} // namespace

void GravaArquivoSeguro(const QString& caminho, const QByteArray& dados)
{
    GravaArquivoSeguro(caminho, [&dados](const std::function<void(const QByteArray&)>& escreve) { escreve(dados); });
}

void GravaArquivoSeguro(const QString& caminho, const ProdutorArquivo& produz)
{
    // Saving through a symbolic link replaces the file it points to and
    // leaves the link as it is.
    const QFileInfo info(caminho);
    QString alvo = caminho;
    if (info.isSymLink() && !info.canonicalFilePath().isEmpty()) alvo = info.canonicalFilePath();
    const QString pasta = QFileInfo(alvo).absolutePath();
    QSaveFile novo(alvo);
    if (!novo.open(QIODevice::WriteOnly)) Falha(caminho, novo.errorString());
    produz([&](const QByteArray& parte) {
        errno = 0;
        if (novo.write(parte) != parte.size()) Falha(caminho, Motivo(novo, errno, pasta));
    });
    errno = 0;
    if (!novo.flush()) Falha(caminho, Motivo(novo, errno, pasta));
    const QString backup = NomeBackup(caminho);
    if (!backup.isEmpty() && QFileInfo(alvo).isFile()) FazBackup(caminho, alvo, backup);
    // Syncs the temporary file to disk and renames it over the target.
    errno = 0;
    if (!novo.commit()) Falha(caminho, Motivo(novo, errno, pasta));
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
