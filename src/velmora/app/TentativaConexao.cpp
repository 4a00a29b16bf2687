#include "TentativaConexao.h"
#include "platform/data/ZConnection.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QThread>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {
// Held by both threads. conectou and erro are plain fields: the worker writes them before setting
// terminou, and the caller reads them after seeing it set.
struct Estado {
    std::atomic<bool> terminou{false};
    bool conectou = false;
    QString erro;
};

// Attempts the caller stopped waiting for (a server that did not answer in
// time, or a cancelled wait). They end on their own once the driver gives up;
// at exit the finished ones are joined and the others get a short grace, so
// no thread is still tearing down while the process ends.
struct Pendente {
    std::shared_ptr<Estado> estado;
    std::thread thread;
};
std::mutex pendentesMutex;
std::vector<Pendente> pendentes;

void RecolheTentativas(std::chrono::milliseconds espera)
{
    std::vector<Pendente> lista;
    {
        std::lock_guard<std::mutex> guarda(pendentesMutex);
        lista.swap(pendentes);
    }
    const auto limite = std::chrono::steady_clock::now() + espera;
    std::vector<Pendente> restantes;
    for (Pendente& p : lista) {
        while (!p.estado->terminou.load(std::memory_order_acquire) && std::chrono::steady_clock::now() < limite)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (p.estado->terminou.load(std::memory_order_acquire)) p.thread.join();
        else restantes.push_back(std::move(p));
    }
    if (restantes.empty()) return;
    std::lock_guard<std::mutex> guarda(pendentesMutex);
    for (Pendente& p : restantes) pendentes.push_back(std::move(p));
}

void RecolheNaSaida()
{
    RecolheTentativas(std::chrono::seconds(3));
    std::lock_guard<std::mutex> guarda(pendentesMutex);
    for (Pendente& p : pendentes) p.thread.detach();  // still hanging: never hold the exit for it
    pendentes.clear();
}

void Abandona(std::shared_ptr<Estado> estado, std::thread thread)
{
    static const bool registrado = [] {
        std::atexit(RecolheNaSaida);
        return true;
    }();
    (void)registrado;
    RecolheTentativas(std::chrono::milliseconds(0));  // the ones that ended meanwhile
    std::lock_guard<std::mutex> guarda(pendentesMutex);
    pendentes.push_back({std::move(estado), std::move(thread)});
}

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
    LimitaEsperaConexao(*copia, std::max(1, (limiteMs + 999) / 1000), true);

    auto estado = std::make_shared<Estado>();
    // A server that never answers must not hold the caller: when the wait
    // ends first, the thread is handed to the list above and ends by itself.
    std::thread trabalho([estado, c = std::move(copia)]() mutable {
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
        c.reset();
        estado->terminou.store(true, std::memory_order_release);
    });

    QElapsedTimer relogio;
    relogio.start();
    TResultadoTentativa r;
    while (!estado->terminou.load(std::memory_order_acquire)) {
        if (cancelado && cancelado()) {
            Abandona(std::move(estado), std::move(trabalho));
            return r;
        }
        if (relogio.elapsed() >= limiteMs) {
            Abandona(std::move(estado), std::move(trabalho));
            r.Esgotou = true;
            r.Erro = QStringLiteral("O servidor não respondeu em %1 segundos.").arg((limiteMs + 999) / 1000);
            return r;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 30);
        QThread::msleep(10);
    }
    trabalho.join();  // it has said its result; only its own clean-up is left
    r.Conectou = estado->conectou;
    r.Erro = estado->erro;
    return r;
}
