/*
 * Each conversion first turns the QVariant into a script Value, then applies the script's own rule
 * for the wanted type.
 */
#include "LibraryArgs.h"
#include "AnsiText.h"
#include "HostBridge.h"

namespace script {

qint64 ArgToInt(const QVariant& v) { return ToInt(FromQVariant(v)); }
double ArgToFloat(const QVariant& v) { return ToFloat(FromQVariant(v)); }
bool ArgToBool(const QVariant& v) { return ToBool(FromQVariant(v)); }
QString ArgToStr(const QVariant& v) { return FromAnsi(ToStr(FromQVariant(v))); }

} // namespace script
