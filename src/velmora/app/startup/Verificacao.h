#pragma once
// "velmora check": a form looked over against its database without running
// it. Every script compiled; every dataset's SQL prepared on the live
// connection (a query is asked for its columns with a condition that reads
// no row; action statements are only prepared); every reference by field
// name (DataField, lookups, MasterFields/LinkedFields, report groups and
// results, chart series) checked against the columns its dataset has; every
// data source set; every event binding naming a routine that exists.
#include <QString>
#include <QStringList>

class TAmbienteLote;
class TFormForma;
class TZConnection;

// The problems of a form read into `forma`, each "Component.Property: what is
// wrong", in component order.
QStringList ProblemasDaForma(TFormForma* forma);

// Reads the form, connects, lists the problems on standard output; the exit
// code (0 none, 11 problems, or the failure's own code).
int VerificaForma(TAmbienteLote& ambiente);
