// A client-side filter over 1,000,000 rows of an in-memory dataset, against a
// hand-written loop over the same values that tests the same condition.
#include "../support/BenchTiming.h"
#include "platform/data/DBClient.h"

#include <QCoreApplication>
#include <cstdio>

// Fills the rows once, then in three rounds times switching a filter on and counting its matches
// against walking the same dataset and testing the fields by hand. Because both sides share the
// dataset, the filter must be off again before the hand loop starts. The two counts are compared
// in each round, so a difference in meaning between the conditions shows up beside the times.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    constexpr int Rows = 1000000;
    auto* ds = new TClientDataSet(nullptr);
    ds->FieldDefs()->Add("ID", ftInteger);
    ds->FieldDefs()->Add("NOME", ftString, 30);
    ds->FieldDefs()->Add("SALDO", ftFloat);
    ds->FieldDefs()->Add("DIA", ftDate);
    ds->CreateDataSet();
    ds->DisableControls();
    TField* id = ds->FieldByName("ID");
    TField* nome = ds->FieldByName("NOME");
    TField* saldo = ds->FieldByName("SALDO");
    TField* dia = ds->FieldByName("DIA");
    for (int i = 0; i < Rows; ++i) {
        ds->Append();
        id->SetValue(i);
        nome->SetValue(QStringLiteral("cliente %1").arg(i));
        // Runs from -2500 to 2499, so SALDO > 1000 holds for 1,499 of every 5,000 rows, those with
        // i % 5000 from 3501 to 4999.
        saldo->SetValue(double(i % 5000) - 2500);
        // 2010-01-01 is 3,653 days after the start, so the date condition holds where i % 9000 is
        // at least 3653.
        dia->SetValue(QDate(2000, 1, 1).addDays(i % 9000));
        ds->Post();
    }
    const QString filter = QStringLiteral("SALDO > 1000 AND NOME LIKE 'cliente 1%' AND DIA >= '2010-01-01'");
    int matched = 0;
    std::vector<double> ours, hand;
    for (int run = 0; run < 3; ++run) {
        ds->SetFiltered(false);
        ds->SetFilter(filter);
        ours.push_back(bench::Millis([&] {
            ds->SetFiltered(true);
            // Counting belongs to the timed part, so filtering work put off until the count is
            // asked for is measured too.
            matched = ds->RecordCount();
        }));
        // With the filter left on, the hand loop would visit only rows that had already matched.
        ds->SetFiltered(false);
        int count = 0;
        hand.push_back(bench::Millis([&] {
            ds->First();
            const QDate from(2010, 1, 1);
            while (!ds->Eof()) {
                QVariant s = saldo->Value(), n = nome->Value(), d = dia->Value();
                if (s.toDouble() > 1000 && n.toString().startsWith(QStringLiteral("cliente 1")) && d.toDate() >= from) ++count;
                ds->Next();
            }
        }));
        if (count != matched) std::printf("mismatch: %d against %d\n", matched, count);
    }
    double o = bench::Median(ours), h = bench::Median(hand);
    std::printf("filter over %d rows (%d match): %.0f ms; hand-written loop through the fields %.0f ms; ratio %.2f\n", Rows,
                matched, o, h, o / h);
    ds->Free();
    return 0;
}
