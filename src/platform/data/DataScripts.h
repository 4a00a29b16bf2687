#pragma once
// Script libraries of the data classes: datasets, fields, data sources,
// parameters, queries and client datasets as scripts call them.
#include <QDateTime>

namespace data {
// Registers the "DB", "ZAbstractRODataset", "ZDataset" and "DBClient"
// libraries. loadOnUses true: a script reaches them by naming the unit in its
// uses clause; false: every engine loads them.
void RegisterDataScriptLibraries(bool loadOnUses);
// TDateTime (days since 1899-12-30, the time of day as the fraction) and back.
double DateTimeToDays(const QDateTime& dt);
QDateTime DaysToDateTime(double days);
} // namespace data
