/*
 * Picks the path of velmora.ini by testing whether the program's folder is writable, and answers
 * IniPortatil from that same choice.
 */
#include "Configuracao.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

QString CaminhoIni(const QString& pastaPrograma)
{
    const QFileInfo pasta(pastaPrograma);
    if (!pastaPrograma.isEmpty() && pasta.isDir() && pasta.isWritable())
        return QDir(pastaPrograma).filePath(QStringLiteral("velmora.ini"));
    // Only a path is returned; neither the folder nor the file is created here.
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return QDir(config).filePath(QStringLiteral("velmora/velmora.ini"));
}

QString CaminhoIni() { return CaminhoIni(QCoreApplication::applicationDirPath()); }

bool IniPortatil()
{
    return QFileInfo(CaminhoIni()).absolutePath() == QDir(QCoreApplication::applicationDirPath()).absolutePath();
}
