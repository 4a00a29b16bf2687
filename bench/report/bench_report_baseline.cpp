// The limit the report engine is measured against: a plain Qt program that
// reads the same rows with a forward-only query and draws the same strings at
// the same places with QPdfWriter. Prints "<ms> <peak kB>".
#include "BenchReportCommon.h"

#include <QDate>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPainter>
#include <QPdfWriter>
#include <QSqlDatabase>
#include <QSqlQuery>

using namespace benchreport;

// Times one pass from opening the SQLite file named by the first argument to finishing the PDF
// named by the second. A first query counts the rows, because each footer shows the page total; a
// second one walks through them while a line counter decides when to start a page. A page's footer
// is drawn only when the page is left, so the last one comes after the loop. Too few arguments
// give exit code 2, a database that does not open gives 3.
int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    if (argc < 3) return 2;
    QElapsedTimer timer;
    timer.start();
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"));
        db.setDatabaseName(QString::fromLocal8Bit(argv[1]));
        if (!db.open()) return 3;
        QSqlQuery count(db);
        count.exec(QStringLiteral("SELECT COUNT(*) FROM ITENS"));
        count.next();
        const int rows = count.value(0).toInt();
        const int perPage = LinesPerPage();
        // Rounds up: with 40 lines per page, 81 rows give (81 + 39) / 40 = 3 pages, and no rows
        // give 0.
        const int pages = (rows + perPage - 1) / perPage;
        QSqlQuery q(db);
        q.setForwardOnly(true);
        q.exec(QStringLiteral("SELECT ID, NOME, VALOR, DATA FROM ITENS ORDER BY ID"));

        QPdfWriter writer(QString::fromLocal8Bit(argv[2]));
        // Resolution, margins and size are set before the painter begins, because the first page
        // takes its geometry at that moment.
        writer.setResolution(96);
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        writer.setPageSize(QPageSize(QSizeF(kPageWidthMm, kPageHeightMm), QPageSize::Millimeter));
        QPainter p(&writer);
        QFont font(QStringLiteral("Arial"));
        font.setPointSizeF(10);
        p.setFont(font);
        const double left = kMarginMm * kPx, top = kMarginMm * kPx, width = (kPageWidthMm - 2 * kMarginMm) * kPx;
        const double footerTop = (kPageHeightMm - kMarginMm) * kPx - kFooterHeight;
        QLocale br(QLocale::Portuguese, QLocale::Brazil);
        // A full line count makes the first row open a page, while page 0 keeps that first opening
        // from drawing a footer or adding a blank page.
        int page = 0, line = perPage;
        auto finishPage = [&] {
            p.drawText(QRectF(left + 500, footerTop, 200, 16), 0x21, QStringLiteral("Página %1/%2").arg(page).arg(pages));
        };
        while (q.next()) {
            if (line == perPage) {
                if (page > 0) {
                    finishPage();
                    writer.newPage();
                }
                ++page;
                line = 0;
                p.drawText(QRectF(left, top, 300, 20), 0x21, QStringLiteral("Relação de itens"));
            }
            const double y = top + kHeaderHeight + line * kDetailHeight;
            const QString texts[4] = {q.value(0).toString(), q.value(1).toString(),
                                      br.toString(q.value(2).toDouble(), 'f', 2),
                                      QDate::fromString(q.value(3).toString(), Qt::ISODate).toString(QStringLiteral("dd/MM/yyyy"))};
            for (int c = 0; c < 4; ++c)
                p.drawText(QRectF(left + kColumns[c].left, y, kColumns[c].width, 16), kColumns[c].alignment, texts[c]);
            ++line;
        }
        if (page > 0) finishPage();
        // Ending the painter completes the PDF, so that work falls inside the measured time.
        p.end();
        (void)width;
    }
    std::printf("%.1f %ld\n", double(timer.nsecsElapsed()) / 1e6, PeakKb());
    return 0;
}
