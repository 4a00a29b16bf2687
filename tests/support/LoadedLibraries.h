#pragma once
// The shared libraries the test process has loaded, by their paths.
#include <QString>
#include <QStringList>

#include <link.h>

inline QStringList LoadedLibraries()
{
    QStringList loaded;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* list) {
            if (info->dlpi_name && *info->dlpi_name)
                static_cast<QStringList*>(list)->append(QString::fromLocal8Bit(info->dlpi_name));
            return 0;
        },
        &loaded);
    return loaded;
}

// Whether a loaded library's path contains `part`.
inline bool LibraryLoaded(const char* part) { return !LoadedLibraries().filter(QLatin1String(part)).isEmpty(); }
