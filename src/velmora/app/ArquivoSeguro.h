#pragma once
// Writing a file so that a failure never costs the previous version: the new
// content goes to a temporary file beside the target, is flushed, and only
// then takes the target's place. Form files (".KVF" in any letter case) keep
// the version they replace as ".BAK".
#include <QByteArray>
#include <QString>
#include <functional>

// The backup name of `caminho`: its last four characters replaced by ".BAK"
// when they are ".KVF" in any case; empty for every other name.
QString NomeBackup(const QString& caminho);

// Writes `dados` to `caminho`. Throws EWriteError naming the file and the
// reason when the temporary file cannot be made or written, when the backup
// cannot be made, or when the new file cannot take the old one's place; the
// previous file is then left as it was and no temporary file remains.
// A symbolic link is followed: the file it points to is replaced and its old
// bytes are the backup; the link stays. A full disk is reported as "No space
// left on device".
void GravaArquivoSeguro(const QString& caminho, const QByteArray& dados);
// The same for content made while it is written: `produz` hands each piece
// to the function it receives. An exception from it leaves everything as it was.
using ProdutorArquivo = std::function<void(const std::function<void(const QByteArray&)>& escreve)>;
void GravaArquivoSeguro(const QString& caminho, const ProdutorArquivo& produz);

// The whole file, or EReadError naming the file and the reason.
QByteArray LeArquivo(const QString& caminho);
