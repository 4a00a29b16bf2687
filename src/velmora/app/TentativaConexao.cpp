/*
 * Tests connection settings on a detached thread while the calling thread handles events and
 * watches the clock. TentaConexao copies the settings into a private connection, adds time-outs so
 * the driver gives up by itself, and polls a shared Estado until the worker finishes, the caller
 * cancels or the limit passes. In the last two cases the worker may still be running after the
 * return.
 */
#include "TentativaConexao.h"
#include "platform/data/ZConnection.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QThread>
#include <atomic>
#include <memory>
#include <thread>

namespace {
// Held by both threads. conectou and erro are plain fields: the worker writes them before setting
// terminou, and the caller reads them after seeing it set.
struct Estado {
    std::atomic<bool> terminou{false};
    bool conectou = false;
    QString erro;
};

void AcrescentaSeFalta(TStrings* p, const QString& nome, const QString& valor)
{
    // An option already present wins, whatever its value; names are compared without regard to
    // case.
    for (int i = 0; i < p->Count(); ++i)
        if (p->Get(i).trimmed().startsWith(nome, Qt::CaseInsensitive)) return;
    p->Add(nome + u'=' + valor);
}
} // namespace

void LimitaEsperaConexao(TZConnection& conexao, int segundos, bool tambemLeitura)
{
    QString driver;
    try {
        driver = TZConnection::DriverFor(conexao.Protocol());
    } catch (...) {
        return;  // the connection itself will say what is wrong
    }
    const QString s = QString::number(segundos);
    // Other drivers get no option here.
    if (driver == u"QPSQL") {
        AcrescentaSeFalta(conexao.Properties(), QStringLiteral("connect_timeout"), s);
    } else if (driver == u"QMYSQL") {
        AcrescentaSeFalta(conexao.Properties(), QStringLiteral("MYSQL_OPT_CONNECT_TIMEOUT"), s);
        if (tambemLeitura) {
            AcrescentaSeFalta(conexao.Properties(), QStringLiteral("MYSQL_OPT_READ_TIMEOUT"), s);
            AcrescentaSeFalta(conexao.Properties(), QStringLiteral("MYSQL_OPT_WRITE_TIMEOUT"), s);
        }
    }
}

TResultadoTentativa TentaConexao(const TZConnection& modelo, int limiteMs, const std::function<bool()>& cancelado)
{
    auto copia = std::make_unique<TZConnection>(nullptr);
    copia->SetProtocol(modelo.Protocol());
    copia->SetHostName(modelo.HostName());
    copia->SetPort(modelo.Port());
    copia->SetDatabase(modelo.Database());
    copia->SetUser(modelo.User());
    copia->SetPassword(modelo.Password());
    copia->Properties()->Assign(modelo.Properties());
    // Rounded up and at least 1: a limit of 1500 gives 2 seconds, 0 gives 1.
    LimitaEsperaConexao(*copia, std::max(1, (limiteMs + 999) / 1000), true);

    // Shared ownership keeps the state alive for a worker that outlasts this call.
    auto estado = std::make_shared<Estado>();
    // Detached: a server that never answers must not hold the program; the
    // thread ends on its own once the driver gives up.
    std::thread([estado, c = std::move(copia)]() mutable {
        try {
            c->Connect();
            c->Disconnect();
            estado->conectou = true;
        } catch (const Exception& e) {
            estado->erro = e.Message();
        } catch (const std::exception& e) {
            estado->erro = QString::fromUtf8(e.what());
        } catch (...) {
            estado->erro = QStringLiteral("Falha desconhecida ao conectar");
        }
        // The connection is destroyed on this thread before the end is announced, so the caller
        // does not go on while the trial one is still open.
        c.reset();
        estado->terminou.store(true, std::memory_order_release);
    }).detach();

    QElapsedTimer relogio;
    relogio.start();
    TResultadoTentativa r;
    while (!estado->terminou.load(std::memory_order_acquire)) {
        // A cancelled wait returns with Conectou and Esgotou false and an empty Erro.
        if (cancelado && cancelado()) return r;
        if (relogio.elapsed() >= limiteMs) {
            r.Esgotou = true;
            r.Erro = QStringLiteral("O servidor não respondeu em %1 segundos.").arg((limiteMs + 999) / 1000);
            return r;
        }
        // Handlers of the waiting window can run inside this call, so the caller must guard
        // against starting a second attempt.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 30);
        // Keeps the loop from using a full processor core while nothing happens.
        QThread::msleep(10);
    }
    r.Conectou = estado->conectou;
    r.Erro = estado->erro;
    return r;
}
