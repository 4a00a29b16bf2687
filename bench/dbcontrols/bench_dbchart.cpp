// A data chart of 10,000 points read from a SQLite query against a plain Qt
// Charts program doing the same by hand (a forward-only query into a line
// series): from opening the query to the first paint of the chart. Runs
// alternate; the medians and their ratio are printed.
#include "../support/BenchTiming.h"
#include "platform/controls/Forms.h"
#include "platform/controls/Registration.h"
#include "platform/data/ZDataset.h"
#include "platform/dbcontrols/Chart.h"
#include "platform/dbcontrols/Registration.h"

#include <QApplication>
#include <QDir>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <QtCharts/QLineSeries>
#include <QtCharts/QValueAxis>
#include <cstdio>

namespace {

// Builds a small database once, then alternates two functions that each set up a window, time the
// step from running the query to a finished paint, and tear everything down again. Connecting and
// showing the empty window stay outside the timed part on both sides. Both read the same file
// through the same SQL, so the medians differ by what the data chart and its dataset add to, or
// save from, the handwritten path.
constexpr int kPoints = 10000;
const char* const kSql = "SELECT x, y, rotulo FROM pontos ORDER BY x";

QString DbPath() { return QStringLiteral(VELMORA_BINARY_DIR "/bench/dbcontrols/pontos.db"); }

void MakeDatabase()
{
    QDir().mkpath(QFileInfo(DbPath()).path());
    // Starting without the old file lets CREATE TABLE succeed and keeps rows of an earlier run
    // from clashing on the primary key.
    QFile::remove(DbPath());
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("make"));
        db.setDatabaseName(DbPath());
        db.open();
        QSqlQuery q(db);
        q.exec(QStringLiteral("CREATE TABLE pontos (x INTEGER PRIMARY KEY, y DOUBLE PRECISION, rotulo VARCHAR(20))"));
        // One statement generates and inserts the rows, so no transaction is needed around it. For
        // i = 30, y is 1110 % 1000 / 10.0 = 11.0.
        q.exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                              "INSERT INTO pontos SELECT i, (i * 37) % 1000 / 10.0, 'p' || i FROM n").arg(kPoints));
    }
    // The block above has ended, so the database handle and the query are gone; Qt warns when a
    // connection is removed while still in use.
    QSqlDatabase::removeDatabase(QStringLiteral("make"));
}

double Ours()
{
    auto* form = new TForm(nullptr);
    form->SetBounds(0, 0, 800, 600);
    auto* conn = new TZConnection(form);
    conn->SetProtocol(QStringLiteral("sqlite"));
    conn->SetDatabase(DbPath());
    conn->Connect();
    auto* query = new TZQuery(form);
    query->SetConnection(conn);
    query->SQL()->SetText(QString::fromLatin1(kSql));
    auto* chart = new TDBChart(form);
    chart->SetParent(form);
    chart->SetAlign(alClient);
    auto* series = new TLineSeries(form);
    series->SetParentChart(chart);
    series->SetXValuesSource(QStringLiteral("x"));
    series->SetYValuesSource(QStringLiteral("y"));
    series->SetDataSource(query);
    form->Show();
    // Lets the window finish showing while the query is still closed, so that layout and the first
    // empty paint are not timed.
    QApplication::processEvents();
    const double ms = bench::Millis([&] {
        query->Open();
        // repaint() draws before it returns, whereas update() would only queue the paint and let
        // the clock stop too early.
        chart->Widget()->repaint();
    });
    // A chart short of points would paint faster and flatter the result, hence the count; it only
    // warns, and the time is still returned.
    if (series->Count() != kPoints) std::fprintf(stderr, "ours: %d points\n", series->Count());
    form->Free();
    return ms;
}

double Plain()
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("plain"));
    db.setDatabaseName(DbPath());
    db.open();
    double ms = 0;
    {
        QChartView view;
        view.resize(800, 600);
        view.show();
        QApplication::processEvents();
        ms = bench::Millis([&] {
            QSqlQuery q(db);
            q.setForwardOnly(true);
            q.exec(QString::fromLatin1(kSql));
            QList<QPointF> pts;
            while (q.next()) pts << QPointF(q.value(0).toDouble(), q.value(1).toDouble());
            auto* chart = new QChart;
            auto* line = new QLineSeries;
            // Hands over the points in one call, so the series signals one change instead of one
            // for each point.
            line->replace(pts);
            chart->addSeries(line);
            auto* x = new QValueAxis;
            auto* y = new QValueAxis;
            chart->addAxis(x, Qt::AlignBottom);
            chart->addAxis(y, Qt::AlignLeft);
            // An axis can be attached only once both it and the series belong to the chart, so
            // this follows addSeries() and addAxis().
            line->attachAxis(x);
            line->attachAxis(y);
            // setChart() gives the new chart to the view but hands the previous one back to the
            // caller, so it is kept here and deleted after the swap.
            QChart* old = view.chart();
            view.setChart(chart);
            delete old;
            view.repaint();
        });
    }
    db.close();
    // This handle also refers to the connection, so it is emptied before the connection is
    // removed.
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("plain"));
    return ms;
}

} // namespace

int main(int argc, char** argv)
{
    // The platform is chosen when QApplication is constructed, so this must come first; a value
    // already set by the user wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    InitApplication();
    controls::RegisterClasses();
    dbcontrols::RegisterDbControlClasses();
    MakeDatabase();
    std::vector<double> plain, ours;
    for (int run = 0; run < 7; ++run) {
        plain.push_back(Plain());
        ours.push_back(Ours());
    }
    const double p = bench::Median(plain), o = bench::Median(ours);
    std::printf("%d points, line chart 800x600, open query to first paint: plain Qt Charts %.1f ms, TDBChart %.1f ms, "
                "ratio %.2f\n",
                kPoints, p, o, o / p);
    return 0;
}
