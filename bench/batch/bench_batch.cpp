// "velmora run Fatura.kvf --export pdf" over the demo schema grown to 100,000
// order items, side by side with the report engine doing the same work
// in-process: the same form, already read and connected, prepared and written
// through the PDF filter, timed from the prepare on. Each side runs in its own
// process, best of three, alternating. The ratio is what start-up, reading the
// form and connecting add to the report's own time.
#include "platform/data/ZConnection.h"
#include "platform/report/Report.h"
#include "platform/report/filters/SaveFilters.h"
#include "velmora/app/ArquivoSeguro.h"
#include "velmora/app/FormDados.h"
#include "velmora/app/startup/Startup.h"
#include "velmora/project/FormFiles.h"
#include "velmora/project/FormForma.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <cstdio>

namespace {

// The demo database, then orders and items added until there are `itens` items.
bool MakeDatabase(const QString& path, int itens)
{
    QProcess p;
    p.start(QStringLiteral("sqlite3"), {QStringLiteral("-bail"), path, QStringLiteral(".read " DEMO_SQL)});
    p.waitForFinished(-1);
    if (p.exitCode() != 0) return false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("maker"));
        db.setDatabaseName(path);
        db.open();
        QSqlQuery q(db);
        q.exec(QStringLiteral("SELECT COUNT(*) FROM ITENS_PEDIDO"));
        q.next();
        int feitos = q.value(0).toInt();
        db.transaction();
        QSqlQuery pedido(db), item(db);
        pedido.prepare(QStringLiteral("INSERT INTO PEDIDOS (NUMERO, CLIENTE, DATA) VALUES (?, ?, ?)"));
        item.prepare(QStringLiteral("INSERT INTO ITENS_PEDIDO (PEDIDO, PRODUTO, QUANTIDADE, PRECO) "
                                    "SELECT ?, CODIGO, ?, PRECO FROM PRODUTOS WHERE CODIGO = ?"));
        for (int n = 5000; feitos < itens; ++n) {
            pedido.addBindValue(n);
            pedido.addBindValue(1 + n % 24);
            pedido.addBindValue(QDate(2025, 1, 1).addDays(n % 365).toString(Qt::ISODate));
            pedido.exec();
            for (int j = 0; j < 4 && feitos < itens; ++j, ++feitos) {
                item.addBindValue(n);
                item.addBindValue(1 + (n + j) % 9);
                item.addBindValue(1 + (n * 5 + j * 7) % 18);
                item.exec();
            }
        }
        db.commit();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("maker"));
    return true;
}

// The in-process side: prepare + PDF of the form's report, after the form is read.
int RunEngine(const QString& database, const QString& form, const QString& pdfPath)
{
    RegistraClasses();
    IniciaAplicacao();
    FormDados = new TFormDados();
    FormDados->VConnection->SetProtocol(QStringLiteral("sqlite"));
    FormDados->VConnection->SetDatabase(database);
    FormDados->VConnection->Connect();
    auto* forma = new TFormForma(nullptr);
    LeSuperficie(forma, LeArquivo(form));
    auto* r = dynamic_cast<TRLReport*>(forma->FindComponent(QStringLiteral("RLReport1")));
    if (!r || !forma->AbreDados()) return 1;
    QElapsedTimer timer;
    timer.start();
    // As the batch run does: progress by callback, no progress window.
    report::PrepareOptions options;
    options.progress = [](int, int) { return true; };
    auto pages = r->Prepare(options);
    report::PdfFilter pdf;
    pdf.Save(*pages, pdfPath);
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    std::printf("%.1f %d\n", ms, pages->PageCount());
    forma->FechaDados();
    delete forma;
    delete FormDados;
    FormDados = nullptr;
    return 0;
}

double Child(const QString& program, const QStringList& args, bool reportsItself)
{
    QElapsedTimer timer;
    timer.start();
    QProcess p;
    p.start(program, args);
    p.waitForFinished(-1);
    const double wall = double(timer.nsecsElapsed()) / 1e6;
    if (p.exitCode() != 0) {
        std::fprintf(stderr, "%s failed: %s\n", qPrintable(program), p.readAllStandardError().constData());
        return -1;
    }
    return reportsItself ? p.readAllStandardOutput().split(' ').value(0).toDouble() : wall;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 5 && args[1] == "--engine") return RunEngine(args[2], args[3], args[4]);

    QTemporaryDir dir;
    const QString db = dir.filePath(QStringLiteral("grande.db"));
    if (!MakeDatabase(db, 100000)) return 1;
    const QString form = QStringLiteral(DEMO_DIR "/Fatura.kvf");
    double run = 1e300, engine = 1e300;
    for (int i = 0; i < 3; ++i) {
        const double r = Child(QStringLiteral(VELMORA_EXE),
                               {"run", form, "--database", db, "--export", "pdf", "--output", dir.filePath("run.pdf"), "--quiet"}, false);
        const double e = Child(QCoreApplication::applicationFilePath(), {"--engine", db, form, dir.filePath("engine.pdf")}, true);
        if (r < 0 || e < 0) return 1;
        run = std::min(run, r);
        engine = std::min(engine, e);
    }
    std::printf("%10s %16s %18s %7s\n", "items", "velmora run ms", "in-process ms", "ratio");
    std::printf("%10d %16.0f %18.0f %7.2f\n", 100000, run, engine, run / engine);
    return 0;
}
