// Opens a 1,000,000-row table of 6 columns and walks it through the dataset
// engine, side by side with a raw forward-only QSqlQuery loop over the same
// table: on SQLite (a file under the build tree) and on a PostgreSQL server
// started for the run. Prints the time of the first row, the walk times and
// their ratio, the time of keeping a plain copy of the rows as QVariants (what
// a dataset that kept its values so would pay at least), and the heap bytes
// per row the dataset holds against that copy.
#include "../support/BenchTiming.h"
#include "DbServers.h"
#include "platform/data/ZDataset.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <cstdio>
#include <malloc.h>

namespace {

constexpr int Rows = 1000000;

size_t HeapInUse()
{
    malloc_trim(0);
    return mallinfo2().uordblks;
}

TZConnection* Connect(const dbtest::Backend& b)
{
    auto* c = new TZConnection(nullptr);
    c->SetProtocol(b.protocol);
    c->SetHostName(b.host);
    c->SetPort(b.port);
    c->SetDatabase(b.database);
    c->SetUser(b.user);
    c->SetPassword(b.password);
    c->Connect();
    return c;
}

void Fill(TZConnection* c, bool postgres)
{
    QSqlQuery q(c->SqlDatabase());
    q.exec("DROP TABLE IF EXISTS linhas");
    q.exec("CREATE TABLE linhas (id INTEGER PRIMARY KEY, nome VARCHAR(40), qtd INTEGER, preco DOUBLE PRECISION, "
           "dia VARCHAR(10), obs VARCHAR(60))");
    if (postgres) {
        if (!q.exec(QStringLiteral("INSERT INTO linhas SELECT i, 'nome ' || i, i % 1000, i * 0.25, '2024-01-01', "
                                   "'observacao da linha ' || i FROM generate_series(1, %1) AS i").arg(Rows)))
            std::fprintf(stderr, "fill: %s\n", qPrintable(q.lastError().text()));
        return;
    }
    c->StartTransaction();
    q.prepare("INSERT INTO linhas VALUES (?, ?, ?, ?, ?, ?)");
    for (int i = 1; i <= Rows; ++i) {
        q.addBindValue(i);
        q.addBindValue(QStringLiteral("nome %1").arg(i));
        q.addBindValue(i % 1000);
        q.addBindValue(i * 0.25);
        q.addBindValue(QStringLiteral("2024-01-01"));
        q.addBindValue(QStringLiteral("observacao da linha %1").arg(i));
        q.exec();
    }
    c->Commit();
}

void Run(const char* name, const dbtest::Backend& b)
{
    if (!b.error.isEmpty()) {
        std::printf("%s: not available: %s\n", name, qPrintable(b.error));
        return;
    }
    TZConnection* c = Connect(b);
    Fill(c, b.name == u"postgresql");
    const QString sql = QStringLiteral("SELECT id, nome, qtd, preco, dia, obs FROM linhas");
    std::vector<double> raw, ours;
    size_t rawBytes = 0, ourBytes = 0;
    double firstRow = 0, copyMs = 0;
    long long check = 0;
    for (int run = 0; run < 3; ++run) {
        raw.push_back(bench::Millis([&] {
            QSqlQuery q(c->SqlDatabase());
            q.setForwardOnly(true);
            q.exec(sql);
            while (q.next())
                for (int i = 0; i < 6; ++i) check += q.value(i).isNull() ? 0 : 1;
        }));
        auto* query = new TZQuery(nullptr);
        query->SetConnection(c);
        query->SQL()->SetText(sql);
        size_t before = HeapInUse();
        ours.push_back(bench::Millis([&] {
            firstRow = bench::Millis([&] { query->Open(); });
            const TFields& f = query->Fields();
            while (!query->Eof()) {
                for (int i = 0; i < 6; ++i) check += f[i]->Value().isNull() ? 0 : 1;
                query->Next();
            }
        }));
        ourBytes = HeapInUse() - before;
        query->Free();
    }
    {
        // A plain copy of every value as QVariants. Timed too: what keeping the
        // rows so costs before any dataset work.
        size_t before = HeapInUse();
        std::vector<std::vector<QVariant>> copy;
        copyMs = bench::Millis([&] {
            copy.reserve(Rows);
            QSqlQuery q(c->SqlDatabase());
            q.setForwardOnly(true);
            q.exec(sql);
            while (q.next()) {
                std::vector<QVariant> row(6);
                for (int i = 0; i < 6; ++i) row[size_t(i)] = q.value(i);
                copy.push_back(std::move(row));
            }
        });
        rawBytes = HeapInUse() - before;
    }
    double r = bench::Median(raw), o = bench::Median(ours);
    std::printf("%s, %d rows x 6 columns: open (first row) %.1f ms; walk: raw QSqlQuery %.0f ms, dataset %.0f ms, "
                "ratio %.2f\n",
                name, Rows, firstRow, r, o, o / r);
    std::printf("%s reference: the same rows kept as a plain copy of the values %.0f ms, ratio %.2f\n", name, copyMs,
                copyMs / r);
    std::printf("%s memory per row: dataset %.0f bytes, plain copy of the values %.0f bytes, ratio %.2f (check %lld)\n",
                name, double(ourBytes) / Rows, double(rawBytes) / Rows, double(ourBytes) / double(rawBytes), check);
    c->Free();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    Run("SQLite", dbtest::Get("sqlite"));
    Run("PostgreSQL", dbtest::Get("postgresql"));
    dbtest::StopAll();
    return 0;
}
