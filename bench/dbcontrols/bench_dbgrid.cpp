// A data grid over a 1,000,000-row SQLite query against a QTableView over a
// QSqlQueryModel of the same query: open and first paint, then page by page
// to the end and back, each page painted. Each side runs in a child process
// of its own so its memory is its own; the parent prints times, peak memory
// above the start and the ratios. `bench_dbgrid 100000` runs a smaller table;
// `--paint-every=N` still scrolls page by page but paints only every Nth
// page (both sides alike), so the million-row run takes minutes, not half
// an hour: a page's paint is Qt's text drawing, the same for both sides.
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
// Paint every Nth page only; 1 paints them all.
int gPaintEvery = 1;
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
// and back to the top, painting every page (or every Nth one) once: the view,
// its titles and indicator column. Between the paints its updates stay off,
// so the event loop does not paint a page a second time and a skipped page
// costs only its scrolling, layout and reading.
int Scroll(QTableView* view)
{
    QScrollBar* bar = view->verticalScrollBar();
    int pages = 0;
    auto paint = [view] {
        view->setUpdatesEnabled(true);
        view->repaint();
        view->setUpdatesEnabled(false);
    };
    view->setUpdatesEnabled(false);
    auto page = [&](QAbstractSlider::SliderAction action) {
        bar->triggerAction(action);
        // The view lays itself out and asks for more rows from the event loop, as it does for a person.
        QApplication::processEvents();
        if (++pages % gPaintEvery == 0) paint();
    };
    for (;;) {
        const int before = bar->value(), max = bar->maximum();
        page(QAbstractSlider::SliderPageStepAdd);
        if (qEnvironmentVariableIsSet("BENCH_TRACE") && pages % 200 == 0)
            std::fprintf(stderr, "page %d value %d max %d rows %d more %d\n", pages, bar->value(), bar->maximum(),
                         view->model()->rowCount(), int(view->model()->canFetchMore({})));
        if (bar->value() == before && bar->maximum() == max && !view->model()->canFetchMore({})) break;
    }
    while (bar->value() > 0) page(QAbstractSlider::SliderPageStepSub);
    paint();
    view->setUpdatesEnabled(true);
    return pages;
}

int Child(const QString& side)
{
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
        QApplication::processEvents();
        open = bench::Millis([&] {
            query->Open();
            grid->View()->repaint();
        });
        scroll = bench::Millis([&] { pages = Scroll(grid->View()); });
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
            model->setQuery(QString::fromLatin1(kSql), db);
            view.repaint();
        });
        scroll = bench::Millis([&] { pages = Scroll(&view); });
        rows = model->rowCount();
    }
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
    p.start(QCoreApplication::applicationFilePath(),
            {QString::number(kRows), QString::fromLatin1(side), QStringLiteral("--paint-every=%1").arg(gPaintEvery)});
    p.waitForFinished(-1);
    const QList<QByteArray> f = p.readAllStandardOutput().trimmed().split(' ');
    Result r;
    if (f.size() == 5) r = {f[0].toDouble(), f[1].toDouble(), f[2].toLong(), f[3].toInt(), f[4].toInt()};
    else std::fprintf(stderr, "%s: %s\n", side, p.readAllStandardError().constData());
    return r;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QStringList args;
    for (int i = 1; i < argc; ++i) {
        const QString a = QString::fromLocal8Bit(argv[i]);
        if (a.startsWith(QLatin1String("--paint-every="))) gPaintEvery = std::max(1, a.mid(14).toInt());
        else args << a;
    }
    if (!args.isEmpty()) kRows = std::max(1, args[0].toInt());
    if (args.size() > 1) return Child(args[1]);
    MakeDatabase();
    const Result qt = RunChild("qsql"), ours = RunChild("grid");
    std::printf("%d rows, 6 columns, 800x1000 view (%d/%d pages, %s, %d/%d rows shown)\n", kRows, qt.pages,
                ours.pages, gPaintEvery <= 1 ? "each painted" : qPrintable(QStringLiteral("every %1th painted").arg(gPaintEvery)),
                qt.rows, ours.rows);
    std::printf("open + first paint: QSqlQueryModel %.1f ms, TDBGrid %.1f ms\n", qt.open, ours.open);
    std::printf("scroll to the end and back: QSqlQueryModel %.0f ms, TDBGrid %.0f ms\n", qt.scroll, ours.scroll);
    std::printf("total time ratio %.2f (target <= 1.5)\n", (ours.open + ours.scroll) / (qt.open + qt.scroll));
    std::printf("peak memory above start: QSqlQueryModel %ld KiB, TDBGrid %ld KiB, ratio %.2f (target <= 2)\n", qt.kb,
                ours.kb, double(ours.kb) / double(std::max(qt.kb, 1L)));
    return 0;
}
