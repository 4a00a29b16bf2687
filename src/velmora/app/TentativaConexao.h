#pragma once
// Trying a connection without freezing the window that asked for it: the
// attempt runs on a worker thread with its own connection object, while the
// caller's thread keeps handling events; it gives up after a limit.
#include <QString>
#include <functional>

class TZConnection;

struct TResultadoTentativa {
    bool Conectou = false;
    bool Esgotou = false;  // no answer within the limit
    QString Erro;          // the failure's text, never holding the password
};

// Connects and disconnects a copy of `modelo`'s settings. `cancelado` is
// asked while waiting; when it answers true the wait ends at once.
TResultadoTentativa TentaConexao(const TZConnection& modelo, int limiteMs, const std::function<bool()>& cancelado = {});

// Adds the driver's connect time-out option (seconds) to `conexao`'s
// properties unless they already set one.
void LimitaEsperaConexao(TZConnection& conexao, int segundos, bool tambemLeitura);
