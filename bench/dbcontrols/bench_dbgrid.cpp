// A data grid over a 1,000,000-row SQLite query against a QTableView over a
// QSqlQueryModel of the same query: open and first paint, then page by page
// to the end and back, each page painted. Each side runs in a child process
// of its own so its memory is its own; the parent prints times, peak memory
// above the start and the ratios. `bench_dbgrid 100000` runs a smaller table.
#include "../support/BenchTiming.h"
#include "platform/controls/Forms.h"
#include "platform/controls/Registration.h"
#include "platform/data/ZDataset.h"
#include "platform/dbcontrols/DBGrids.h"
#include "platform/dbcontrols/Registration.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QScrollBar>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QTableView>
#include <cstdio>

namespace {

// The row count: 1,000,000 unless given as the first argument.
int kRows = 1000000;
const char* const kSql = "SELECT id, nome, qtd, preco, dia, obs FROM linhas";

// The row count is part of the name, so tables of different sizes keep separate files: 100000
// gives linhas100000.db. Parent and child find the same file only if they agree on kRows.
QString DbPath() { return QStringLiteral(VELMORA_BINARY_DIR "/bench/dbcontrols/linhas%1.db").arg(kRows); }

// Returns the number after the given key in this process's status file. The key includes its
// colon: "VmRSS:   5120 kB" is cut after the key, trimmed and split at the space, giving 5120.
// Without such a file or line the result is 0.
long StatusKb(const char* key)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(key)) return line.mid(qsizetype(strlen(key))).trimmed().split(' ').value(0).toLong();
    return 0;
}

void MakeDatabase()
{
    QDir().mkpath(QFileInfo(DbPath()).path());
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("make"));
        db.setDatabaseName(DbPath());
        db.open();
        QSqlQuery q(db);
        // A table that already has the right number of rows is reused, since filling it is slow.
        // If the table is missing the query fails, and the code falls through to building it, as
        // it does for a different count.
        if (q.exec(QStringLiteral("SELECT count(*) FROM linhas")) && q.next() && q.value(0).toInt() == kRows) return;
        q.exec(QStringLiteral("DROP TABLE IF EXISTS linhas"));
        q.exec(QStringLiteral("CREATE TABLE linhas (id INTEGER PRIMARY KEY, nome VARCHAR(40), qtd INTEGER, "
                              "preco DOUBLE PRECISION, dia VARCHAR(10), obs VARCHAR(60))"));
        // A single INSERT fed by a recursive counter runs as one transaction, which avoids a
        // commit for each row.
        if (!q.exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                                   "INSERT INTO linhas SELECT i, 'nome ' || i, i % 1000, i * 0.25, '2024-01-01', "
                                   "'observacao da linha ' || i FROM n").arg(kRows)))
            std::fprintf(stderr, "fill: %s\n", qPrintable(q.lastError().text()));
    }
    QSqlDatabase::removeDatabase(QStringLiteral("make"));
}

// Page by page to the end (the view reads more rows as it reaches the bottom)
// and back to the top, painting every page.
int Scroll(QTableView* view)
{
    QScrollBar* bar = view->verticalScrollBar();
    int pages = 0;
    for (;;) {
        // Both values are taken before the step, so the end test can tell whether this page moved
        // the bar or made its range grow.
        const int before = bar->value(), max = bar->maximum();
        bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
        // The view lays itself out and asks for more rows from the event loop, as it does for a person.
        QApplication::processEvents();
        // Paints at once; merely queued updates could be merged, and some pages would never be
        // drawn.
        view->viewport()->repaint();
        ++pages;
        if (qEnvironmentVariableIsSet("BENCH_TRACE") && pages % 200 == 0)
            std::fprintf(stderr, "page %d value %d max %d rows %d more %d\n", pages, bar->value(), bar->maximum(),
                         view->model()->rowCount(), int(view->model()->canFetchMore({})));
        // A bar that did not move is not enough to stop: rows fetched during this step may have
        // raised the maximum, or the model may have more to give. The loop ends only when position
        // and range are both unchanged and nothing is left to fetch.
        if (bar->value() == before && bar->maximum() == max && !view->model()->canFetchMore({})) break;
    }
    // The way back needs no fetch test, because the loop above ended with the model exhausted.
    while (bar->value() > 0) {
        bar->triggerAction(QAbstractSlider::SliderPageStepSub);
        QApplication::processEvents();
        view->viewport()->repaint();
        ++pages;
    }
    return pages;
}

// Measures one side and prints five numbers separated by spaces: open ms, scroll ms, KiB, pages
// and rows. RunChild() splits that line by position, so the two must change together, and nothing
// else may be written to standard output here.
int Child(const QString& side)
{
    // Read before either side sets anything up, so class registration, connection and widgets
    // count towards the growth, while QApplication, already created in main(), does not.
    const long startKb = StatusKb("VmRSS:");
    double open = 0, scroll = 0;
    int pages = 0, rows = 0;
    if (side == QLatin1String("grid")) {
        InitApplication();
        controls::RegisterClasses();
        dbcontrols::RegisterDbControlClasses();
        auto* form = new TForm(nullptr);
        form->SetBounds(0, 0, 800, 1000);
        auto* conn = new TZConnection(form);
        conn->SetProtocol(QStringLiteral("sqlite"));
        conn->SetDatabase(DbPath());
        conn->Connect();
        auto* query = new TZQuery(form);
        query->SetConnection(conn);
        query->SQL()->SetText(QString::fromLatin1(kSql));
        auto* source = new TDataSource(form);
        source->SetDataSet(query);
        auto* grid = new TDBGrid(form);
        grid->SetParent(form);
        grid->SetAlign(alClient);
        grid->SetDataSource(source);
        form->Show();
        // The window is laid out and shown while the query is still closed, so the timing below
        // covers opening and painting the data only.
        QApplication::processEvents();
        open = bench::Millis([&] {
            query->Open();
            grid->View()->viewport()->repaint();
        });
        scroll = bench::Millis([&] { pages = Scroll(grid->View()); });
        // Has to be read before the form is freed, since the grid and its view go with it.
        rows = grid->View()->model()->rowCount();
        form->Free();
    } else {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"));
        db.setDatabaseName(DbPath());
        db.open();
        QTableView view;
        view.resize(800, 1000);
        auto* model = new QSqlQueryModel(&view);
        view.setModel(model);
        view.show();
        QApplication::processEvents();
        open = bench::Millis([&] {
            // The model reads only a first batch of rows here; the rest arrive while Scroll()
            // pages down, so the open time alone does not cover the whole result.
            model->setQuery(QString::fromLatin1(kSql), db);
            view.viewport()->repaint();
        });
        scroll = bench::Millis([&] { pages = Scroll(&view); });
        rows = model->rowCount();
    }
    // VmHWM is the highest resident size the process has reached and does not drop when memory is
    // released, so reading it after the form is freed still gives the peak.
    const long peakKb = StatusKb("VmHWM:");
    std::printf("%.1f %.1f %ld %d %d\n", open, scroll, peakKb - startKb, pages, rows);
    return 0;
}

// The zero defaults are what the parent prints for a side whose output could not be read.
struct Result {
    double open = 0, scroll = 0;
    long kb = 0;
    int pages = 0, rows = 0;
};

Result RunChild(const char* side)
{
    QProcess p;
    // The row count goes first and the side second, matching argv[1] and argv[2] in main(); the
    // second argument is what makes the new process measure instead of starting children itself.
    p.start(QCoreApplication::applicationFilePath(), {QString::number(kRows), QString::fromLatin1(side)});
    p.waitForFinished(-1);
    const QList<QByteArray> f = p.readAllStandardOutput().trimmed().split(' ');
    Result r;
    // Anything but exactly five fields counts as a failure: the child's error text is shown and
    // the result stays at zero.
    if (f.size() == 5) r = {f[0].toDouble(), f[1].toDouble(), f[2].toLong(), f[3].toInt(), f[4].toInt()};
    else std::fprintf(stderr, "%s: %s\n", side, p.readAllStandardError().constData());
    return r;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // atoi() gives 0 for text that is not a number, which is raised to 1, so the table has at
    // least one row.
    if (argc > 1) kRows = std::max(1, atoi(argv[1]));
    // A child leaves before MakeDatabase(), relying on the parent having built the file before
    // starting it.
    if (argc > 2) return Child(QString::fromLatin1(argv[2]));
    MakeDatabase();
    // RunChild() waits for its process to end, so the two sides run one after the other and do not
    // compete for processor or disk.
    const Result qt = RunChild("qsql"), ours = RunChild("grid");
    std::printf("%d rows, 6 columns, 800x1000 view (%d/%d pages, %d/%d rows shown)\n", kRows, qt.pages, ours.pages,
                qt.rows, ours.rows);
    std::printf("open + first paint: QSqlQueryModel %.1f ms, TDBGrid %.1f ms\n", qt.open, ours.open);
    std::printf("scroll to the end and back: QSqlQueryModel %.0f ms, TDBGrid %.0f ms\n", qt.scroll, ours.scroll);
    // Adds opening and scrolling before dividing, so a side that reads more rows up front and
    // fewer while scrolling is judged on the sum.
    std::printf("total time ratio %.2f (target <= 1.5)\n", (ours.open + ours.scroll) / (qt.open + qt.scroll));
    // The divisor is at least 1 KiB, which avoids dividing by zero when the Qt side reports no
    // growth or its child failed.
    std::printf("peak memory above start: QSqlQueryModel %ld KiB, TDBGrid %ld KiB, ratio %.2f (target <= 2)\n", qt.kb,
                ours.kb, double(ours.kb) / double(std::max(qt.kb, 1L)));
    return 0;
}
