#pragma once
// The command line's arguments once start-up has taken its own options out;
// the first one names the form file to open when the project window shows.
#include <QString>
#include <QStringList>

extern QStringList ArgumentosPrograma;

// The first argument, or empty.
inline QString PrimeiroArgumento() { return ArgumentosPrograma.value(0); }
