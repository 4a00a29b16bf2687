/*
 * Gives GoogleTest PrintTo overloads, found by argument-dependent lookup, for showing Qt values in
 * failure messages.
 */
#pragma once
// Readable GoogleTest output for Qt value types.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <ostream>

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
// Hex keeps control bytes visible: "a\r" prints as bytes(61 0d).
inline void PrintTo(const QByteArray& b, std::ostream* os) { *os << "bytes(" << b.toHex(' ').toStdString() << ')'; }
inline void PrintTo(const QStringList& l, std::ostream* os) { *os << '[' << l.join(", ").toStdString() << ']'; }
// The type name tells equal texts apart: int(1) against QString(1).
inline void PrintTo(const QVariant& v, std::ostream* os)
{
    *os << v.typeName() << '(' << v.toString().toStdString() << ')';
}
