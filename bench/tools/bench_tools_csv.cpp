// Imports a 1,000,000-row, 6-column CSV file into a SQLite table through
// TPgCSV and exports the table back to a file; side by side the sqlite3 shell
// imports the same file (.import) and exports the same table (.mode csv).
// Both sides run the import in one transaction, as the shell does. Prints
// the times and the ratios of ours to the shell's, and the peak memory of
// this program and of the largest shell run.
#include "support/BenchTiming.h"
#include "platform/data/ZDataset.h"
#include "velmora/tools/PgCSV.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <cstdio>
#include <sys/resource.h>

namespace {

const char* kTable = "CREATE TABLE linhas (id INTEGER, nome VARCHAR(40), saldo FLOAT, cidade VARCHAR(30), qtd INTEGER, obs VARCHAR(40));";

void MakeFile(const QString& path, int rows)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) { std::printf("cannot write %s\n", qPrintable(path)); std::exit(1); }
    const char* cidades[] = {"Porto Alegre", "Recife", "Belo Horizonte", "Curitiba", "Natal"};
    QByteArray out;
    for (int i = 1; i <= rows; ++i) {
        out += QStringLiteral("\"%1\",\"cliente %2\",\"%3\",\"%4\",\"%5\",\"obs, linha %6\"\r\n")
                   .arg(i).arg(i).arg(i * 0.25, 0, 'f', 2).arg(QLatin1String(cidades[i % 5])).arg(i % 97).arg(i)
                   .toUtf8();
        if (out.size() > (1 << 20)) { f.write(out); out.clear(); }
    }
    f.write(out);
}

// Runs the sqlite3 shell on `db` with `commands` on its standard input.
void Shell(const QString& db, const QString& commands)
{
    QProcess p;
    p.start(QStringLiteral("sqlite3"), {db});
    p.write(commands.toUtf8());
    p.closeWriteChannel();
    p.waitForFinished(-1);
    if (p.exitCode() != 0) std::printf("sqlite3 failed: %s\n", p.readAllStandardError().constData());
}

qint64 Count(TZConnection* c)
{
    auto* q = new TZQuery(nullptr);
    q->SetConnection(c);
    q->SQL()->SetText(QStringLiteral("SELECT count(*) FROM linhas"));
    q->Open();
    qint64 n = q->Fields()[0]->AsLargeInt();
    q->Free();
    return n;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int rows = argc > 1 ? std::atoi(argv[1]) : 1000000;
    const QString dir = QStringLiteral(VELMORA_BINARY_DIR "/bench/tools/work");
    QDir(dir).removeRecursively();
    QDir().mkpath(dir);
    const QString source = dir + "/linhas.csv";
    MakeFile(source, rows);

    // sqlite3 shell: import, then export of the same table.
    const QString shellDb = dir + "/shell.db";
    Shell(shellDb, QString::fromLatin1(kTable));
    const double shellImport = bench::Millis([&] { Shell(shellDb, QStringLiteral(".mode csv\n.import %1 linhas\n").arg(source)); });
    const double shellExport = bench::Millis([&] {
        Shell(shellDb, QStringLiteral(".mode csv\n.once %1/shell-out.csv\nSELECT * FROM linhas;\n").arg(dir));
    });

    // TPgCSV through a TZTable on the same kind of table.
    const QString ourDb = dir + "/ours.db";
    Shell(ourDb, QString::fromLatin1(kTable));
    auto* owner = new TComponent(nullptr);
    auto* conn = new TZConnection(owner);
    conn->SetProtocol(QStringLiteral("sqlite"));
    conn->SetDatabase(ourDb);
    conn->Connect();
    auto* table = new TZTable(owner);
    table->SetConnection(conn);
    table->SetTableName(QStringLiteral("linhas"));
    auto* csv = new TPgCSV(owner);
    csv->SetDataset(table);
    csv->SetCSVMap(QStringLiteral("$id,$nome,$saldo,$cidade,$qtd,$obs"));
    csv->SetCSVFile(source);
    csv->SetBufferSize(1 << 16);
    const double ourImport = bench::Millis([&] {
        conn->StartTransaction();
        csv->CSVToDataset();
        conn->Commit();
    });
    const qint64 imported = Count(conn);
    csv->SetCSVFile(dir + "/ours-out.csv");
    csv->SetEmptyTable(true);
    const double ourExport = bench::Millis([&] { csv->DatasetToCSV(); });
    owner->Free();

    std::printf("CSV, %d rows x 6 columns (%lld bytes), %lld rows imported by TPgCSV\n", rows,
                static_cast<long long>(QFile(source).size()), static_cast<long long>(imported));
    std::printf("import: TPgCSV %.0f ms, sqlite3 .import %.0f ms, ratio %.2f\n", ourImport, shellImport, ourImport / shellImport);
    std::printf("export: TPgCSV %.0f ms, sqlite3 .mode csv %.0f ms, ratio %.2f\n", ourExport, shellExport, ourExport / shellExport);
    rusage self{}, shells{};
    getrusage(RUSAGE_SELF, &self);
    getrusage(RUSAGE_CHILDREN, &shells);
    std::printf("peak memory: this program %ld KB (the file made, imported and exported), sqlite3 shell %ld KB\n",
                self.ru_maxrss, shells.ru_maxrss);
    QDir(dir).removeRecursively();
    return 0;
}
