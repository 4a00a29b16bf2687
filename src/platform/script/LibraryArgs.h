#pragma once
// The engine's own conversions of a library method's arguments: a value the
// script cannot convert fails the way a conversion in the script itself does.
// Call them only from a method callback, while the script runs.
#include <QString>
#include <QVariant>

namespace script {

qint64 ArgToInt(const QVariant& v);
double ArgToFloat(const QVariant& v);
bool ArgToBool(const QVariant& v);
QString ArgToStr(const QVariant& v);

} // namespace script
