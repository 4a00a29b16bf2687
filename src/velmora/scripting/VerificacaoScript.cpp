#include "VerificacaoScript.h"
#include "AreaCodigo.h"

#include "platform/controls/ApplicationEvents.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThreadPool>

TVerificacaoScript::TVerificacaoScript(TAreaCodigo* editor, const QStringList& nomesComponentes, QObject* parent)
    : QObject(parent), editor_(editor), verificador_(std::make_shared<script::SourceChecker>(nomesComponentes))
{
    editor_->DefineMarcaErro(kMarcaErro);
    espera_.setSingleShot(true);
    connect(&espera_, &QTimer::timeout, this, Guarded([this] { VerificaAgora(); }));
    // The editor goes before this object (its window deletes this first).
    QPointer<TVerificacaoScript> eu(this);
    editor_->AoMudarTexto(Guarded([eu] {
        if (eu) eu->TextoMudou();
    }));
}

TVerificacaoScript::~TVerificacaoScript()
{
    std::unique_lock trava(fim_->m);
    fim_->cv.wait(trava, [this] { return fim_->rodando == 0; });
}

void TVerificacaoScript::TextoMudou()
{
    ++geracao_;
    espera_.start(Pausa);
}

void TVerificacaoScript::VerificaAgora()
{
    espera_.stop();
    if (emAndamento_) {
        pendente_ = true;
        return;
    }
    emAndamento_ = true;
    pendente_ = false;
    const quint64 geracao = geracao_;
    std::string fonte = editor_->Texto().toStdString();
    auto verificador = verificador_;
    auto fim = fim_;
    {
        std::lock_guard trava(fim->m);
        ++fim->rodando;
    }
    QPointer<TVerificacaoScript> eu(this);
    QThreadPool::globalInstance()->start([verificador, fim, eu, geracao, fonte = std::move(fonte)] {
        const script::CheckResult r = verificador->Check(fonte);
        // Back on the window's thread; the editor may be gone by then.
        QMetaObject::invokeMethod(qApp, Guarded([eu, geracao, r] {
            if (eu) eu->Aplica(geracao, r);
        }), Qt::QueuedConnection);
        std::lock_guard trava(fim->m);
        --fim->rodando;
        fim->cv.notify_all();
    });
}

void TVerificacaoScript::Aplica(quint64 geracao, const script::CheckResult& r)
{
    emAndamento_ = false;
    if (geracao != geracao_) {
        // Typed on meanwhile: the marks would point at the wrong lines.
        if (pendente_) VerificaAgora();
        else if (!espera_.isActive()) espera_.start(Pausa);
        return;
    }
    // Only the line with the message, found by its mark (both move with the
    // line as text is typed above it): clearing every line costs a pass over
    // the whole text on the window's thread.
    const int marcada = editor_->ProximaLinhaMarcada(0, 1u << kMarcaErro);
    if (marcada >= 0) editor_->LimpaAnotacao(marcada);
    editor_->ApagaMarcas(kMarcaErro);
    linhaErro_ = r.ok ? 0 : std::max(1, r.line);
    mensagemErro_ = r.ok ? QString() : QString::fromStdString(r.message);
    if (!r.ok) {
        const int linha = std::min(linhaErro_, std::max(1, editor_->Linhas())) - 1;
        editor_->Marca(linha, kMarcaErro);
        editor_->Anota(linha, QStringLiteral("%1, %2: %3").arg(r.line).arg(r.col).arg(mensagemErro_));
    }
    emit Verificado();
    if (pendente_) VerificaAgora();
}
