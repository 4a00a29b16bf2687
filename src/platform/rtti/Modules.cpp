/*
 * Resolves a named function from a module library, trying the program's own folder first and then
 * the VELMORA_MODULE_DIR folder relative to it.
 */
#include "Modules.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibrary>
#include <QStringList>

namespace rtti {

QFunctionPointer LoadModuleFunction(const QString& module, const char* function, QString& problem)
{
    const QString dir = QCoreApplication::applicationDirPath();
    QStringList failures;
    for (const QString& place : {dir, QDir::cleanPath(dir + QStringLiteral("/" VELMORA_MODULE_DIR))}) {
        // A QLibrary going out of scope leaves its library loaded.
        QLibrary library(place + u'/' + module);
        if (library.load())
            if (QFunctionPointer f = library.resolve(function)) return f;
        // Also reached when a library loads but lacks the function; the next folder is still
        // tried.
        failures << library.errorString();
    }
    problem = QStringLiteral("%1: %2").arg(module, failures.join(QStringLiteral("; ")));
    return nullptr;
}

} // namespace rtti
