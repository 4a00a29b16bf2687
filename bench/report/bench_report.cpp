// A report with a page header, a four-field detail band and a page footer with
// page numbers over 10,000 and 100,000 SQLite rows, prepared and written to
// PDF, side by side with a plain Qt program drawing the same strings at the
// same places (bench_report_baseline). Each side runs in its own process so
// its peak memory is its own. Prints times, the ratio and peak memory.
#include "BenchReportCommon.h"
#include "platform/data/ZConnection.h"
#include "platform/data/ZDataset.h"
#include "platform/report/engine/Items.h"
#include "platform/report/filters/SaveFilters.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

using namespace benchreport;

namespace {

// Runs in the parent before any child starts, so filling the table is in neither side's time. Row
// i gets ID i, so the IDs run from 1 to rows without gaps.
void MakeDatabase(const QString& path, int rows)
{
    {
        // The inner block destroys db and q before removeDatabase below; Qt warns that a
        // connection is still in use if either outlives it.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("maker"));
        db.setDatabaseName(path);
        db.open();
        QSqlQuery q(db);
        q.exec(QStringLiteral("CREATE TABLE ITENS (ID INTEGER PRIMARY KEY, NOME VARCHAR(40), VALOR DOUBLE, DATA DATE)"));
        // One transaction around all the inserts; otherwise SQLite would commit each row on its
        // own, which is very slow at 100,000 rows.
        db.transaction();
        q.prepare(QStringLiteral("INSERT INTO ITENS VALUES (?, ?, ?, ?)"));
        for (int i = 1; i <= rows; ++i) {
            q.addBindValue(i);
            q.addBindValue(QStringLiteral("Item ação número %1").arg(i));
            q.addBindValue(i * 1.25);
            // The dates repeat every 3000 rows: row 1 gets 2024-01-02, row 2999 the last date, and
            // row 3000 goes back to 2024-01-01.
            q.addBindValue(QDate(2024, 1, 1).addDays(i % 3000).toString(Qt::ISODate));
            q.exec();
        }
        db.commit();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("maker"));
}

// Hands the item over to the band and returns a plain pointer for setting its remaining fields.
// The pointer is taken before the move, which empties the unique_ptr, and it is valid only while
// the band keeps the item.
template <class T> T* Add(report::Band& b, const QString& name, QRectF rect)
{
    auto item = std::make_unique<T>();
    item->name = name;
    item->rect = rect;
    T* raw = item.get();
    b.items.push_back(std::move(item));
    return raw;
}

// The engine's side: prepare the report and write it through the PDF filter.
int RunEngine(const QString& database, const QString& pdfPath)
{
    // Starts after the process and the Qt application are up, so it covers connecting, querying,
    // preparing, writing the PDF and the teardown at the end of the block.
    QElapsedTimer timer;
    timer.start();
    {
        TZConnection conn(nullptr);
        conn.SetName("Conexao");
        conn.SetProtocol("sqlite");
        conn.SetDatabase(database);
        conn.Connect();
        TZReadOnlyQuery q(nullptr);
        q.SetName("qryItens");
        q.SetConnection(&conn);
        q.SQL()->SetText("SELECT ID, NOME, VALOR, DATA FROM ITENS ORDER BY ID");

        report::ReportDef def;
        def.name = "RLReport1";
        def.dataSet = &q;
        // Appends a band to the report and returns a reference to it. The band lives on the heap
        // behind its node's pointer, so the reference stays good when later calls add more
        // children.
        auto band = [&](const char* name, report::BandKind kind, double h) -> report::Band& {
            report::Node n;
            n.band = std::make_unique<report::Band>();
            n.band->name = name;
            n.band->kind = kind;
            n.band->height = h;
            def.children.push_back(std::move(n));
            return *def.children.back().band;
        };
        report::Band& header = band("Cabecalho", report::BandKind::Header, kHeaderHeight);
        Add<report::LabelItem>(header, "Titulo", {0, 0, 300, 20})->caption = QStringLiteral("Relação de itens");
        report::Band& detail = band("Detalhe", report::BandKind::Detail, kDetailHeight);
        const char* fields[4] = {"ID", "NOME", "VALOR", "DATA"};
        for (int c = 0; c < 4; ++c) {
            // Positions come from the shared column table, so VALOR (c = 2) sits at left 380 with
            // width 120, as in the baseline's layout.
            auto* f = Add<report::FieldItem>(detail, QString::fromLatin1(fields[c]), {kColumns[c].left, 0, kColumns[c].width, 16});
            f->dataSet = &q;
            f->fieldName = QString::fromLatin1(fields[c]);
            f->alignment = kColumns[c].alignment;
            if (c == 2) f->mask = QStringLiteral("#,##0.00");
            if (c == 3) f->mask = QStringLiteral("dd/mm/yyyy");
        }
        report::Band& footer = band("Rodape", report::BandKind::Footer, kFooterHeight);
        auto* pg = Add<report::SystemInfoItem>(footer, "Pagina", {500, 0, 200, 16});
        pg->info = report::SystemInfo::PageNumber;
        pg->templ = QStringLiteral("Página #/#");
        // The report holds only plain pointers to the query, so this must happen while q and conn
        // are still alive.
        auto pages = report::Prepare(def);
        report::PdfFilter pdf;
        pdf.Save(*pages, pdfPath);
    }
    // RunChild parses this line: exactly two fields with one space between them, milliseconds then
    // kB. The peak is a high-water mark, so reading it after the teardown loses nothing.
    std::printf("%.1f %ld\n", double(timer.nsecsElapsed()) / 1e6, PeakKb());
    return 0;
}

struct Result { double ms = 0; long kb = 0; };

// Runs one side to its end and reads its measurements from standard output. Anything else printed
// there would change the number of parts and count as a failure.
Result RunChild(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    // -1 turns off the default 30-second limit, which could cut off a long run.
    p.waitForFinished(-1);
    const QList<QByteArray> parts = p.readAllStandardOutput().trimmed().split(' ');
    if (p.exitCode() != 0 || parts.size() != 2) {
        std::fprintf(stderr, "%s failed: %s\n", qPrintable(program), p.readAllStandardError().constData());
        return {};
    }
    return {parts[0].toDouble(), parts[1].toLong()};
}

} // namespace

int main(int argc, char** argv)
{
    // Must come before the application object, which picks its platform plugin when constructed;
    // the child processes inherit the setting.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    // The program starts itself again for the engine's side: its own path, the flag, the database
    // and the PDF make four arguments.
    if (args.size() == 4 && args[1] == "--engine") return RunEngine(args[2], args[3]);

    QTemporaryDir dir;
    const QString self = QCoreApplication::applicationFilePath();
    std::printf("%8s %12s %12s %7s %14s %14s\n", "rows", "engine ms", "plain ms", "ratio", "engine peak MB", "plain peak MB");
    for (int rows : {10000, 100000}) {
        // A separate file for each size, so CREATE TABLE always meets an empty database.
        const QString db = dir.filePath(QStringLiteral("itens%1.db").arg(rows));
        MakeDatabase(db, rows);
        // Best of three runs each, alternating, so both see the same warm caches.
        Result engine{1e300, 0}, plain{1e300, 0};
        for (int run = 0; run < 3; ++run) {
            const Result e = RunChild(self, {"--engine", db, dir.filePath("engine.pdf")});
            const Result b = RunChild(QStringLiteral(BASELINE_EXE), {db, dir.filePath("plain.pdf")});
            // Time keeps the lowest run and memory the highest: runs of 900, 850 and 870 ms report
            // 850.
            if (e.ms < engine.ms) engine.ms = e.ms;
            if (b.ms < plain.ms) plain.ms = b.ms;
            engine.kb = std::max(engine.kb, e.kb);
            plain.kb = std::max(plain.kb, b.kb);
        }
        std::printf("%8d %12.0f %12.0f %7.2f %14.1f %14.1f\n", rows, engine.ms, plain.ms, engine.ms / plain.ms,
                    engine.kb / 1024.0, plain.kb / 1024.0);
        // Shows each row as soon as it is done, even when the output goes to a file or pipe.
        std::fflush(stdout);
    }
    return 0;
}
