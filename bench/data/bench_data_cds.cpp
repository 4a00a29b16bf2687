// Saves and loads a 100,000-row client-dataset file; side by side the Free
// Pascal reference (cdstool dump: load through TBufDataset and print) reads the
// same file. Prints the times and the ratio of our load to the reference's.
#include "../support/BenchTiming.h"
#include "platform/data/DBClient.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <cstdio>

// Builds one dataset in memory, then in three rounds saves it to a file, loads that file into a
// fresh dataset and has an external program dump the same file. The save comes first in each round
// because the other two steps read what it wrote. The printed ratio divides the median load by the
// median of a whole child process, its start-up and printing included.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    constexpr int Rows = 100000;
    const QString dir = QStringLiteral(VELMORA_BINARY_DIR "/bench/data/work");
    QDir().mkpath(dir);
    const QString tools = QStringLiteral(VELMORA_BINARY_DIR "/bench/data/oracle-tools");
    // The tool is built only when its binary is absent, so later runs reuse it. The build may take
    // up to 600,000 ms, ten minutes.
    if (!QFile::exists(tools + "/cdstool")) {
        QProcess p;
        p.start("sh", {QStringLiteral(VELMORA_ORACLE_DIR "/build.sh"), tools});
        p.waitForFinished(600000);
    }
    const QString path = dir + "/linhas.cds";
    auto* ds = new TClientDataSet(nullptr);
    ds->FieldDefs()->Add("ID", ftInteger);
    ds->FieldDefs()->Add("NOME", ftString, 30);
    ds->FieldDefs()->Add("SALDO", ftFloat);
    ds->FieldDefs()->Add("DIA", ftDate);
    ds->FieldDefs()->Add("HORA", ftDateTime);
    ds->FieldDefs()->Add("OBS", ftMemo);
    ds->CreateDataSet();
    for (int i = 0; i < Rows; ++i) {
        ds->Append();
        ds->Fields()[0]->SetValue(i);
        ds->Fields()[1]->SetValue(QStringLiteral("cliente %1 & filhos").arg(i));
        ds->Fields()[2]->SetValue(i * 0.5);
        ds->Fields()[3]->SetValue(QDate(2000, 1, 1).addDays(i % 9000));
        ds->Fields()[4]->SetValue(QDateTime(QDate(2024, 1, 1), QTime(8, 30, 15, 250)).addSecs(i));
        // Rows 0, 3, 6 and so on, 33,334 in all, get a two-line memo; the rest leave OBS
        // unassigned, so the file holds both kinds.
        if (i % 3 == 0) ds->Fields()[5]->SetValue(QStringLiteral("linha 1\r\nlinha 2"));
        ds->Post();
    }
    std::vector<double> save, load, ref;
    for (int run = 0; run < 3; ++run) {
        save.push_back(bench::Millis([&] { ds->SaveToFile(path); }));
        auto* back = new TClientDataSet(nullptr);
        load.push_back(bench::Millis([&] { back->LoadFromFile(path); }));
        // A wrong count is only reported; the load's time still enters the median.
        if (back->RecordCount() != Rows) std::printf("loaded %d rows\n", back->RecordCount());
        back->Free();
        ref.push_back(bench::Millis([&] {
            QProcess p;
            // Discarding the dump spares this process from buffering it, while standard error
            // stays readable for the message below.
            p.setStandardOutputFile(QProcess::nullDevice());
            p.start(tools + "/cdstool", {"dump", path});
            p.waitForFinished(600000);
            if (p.exitCode() != 0) std::printf("cdstool failed: %s\n", p.readAllStandardError().constData());
        }));
    }
    double s = bench::Median(save), l = bench::Median(load), r = bench::Median(ref);
    std::printf("client dataset, %d rows x 6 columns (%lld bytes): save %.0f ms, load %.0f ms; cdstool load+dump %.0f ms; "
                "load ratio %.2f\n",
                Rows, QFile(path).size(), s, l, r, l / r);
    ds->Free();
    return 0;
}
