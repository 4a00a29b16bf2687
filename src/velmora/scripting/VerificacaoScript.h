#pragma once
// The script editor's live check: after a pause in typing the text is
// compiled on a worker thread against the form's component names; the
// first error's line gets a mark in the margin and the message below it.
// Typing never waits for a check: a result that no longer fits the text is
// dropped and the next pause checks again.
#include "platform/script/ScriptCheck.h"

#include <QObject>
#include <QTimer>

#include <condition_variable>
#include <memory>
#include <mutex>

class TAreaCodigo;

class TVerificacaoScript : public QObject {
    Q_OBJECT
public:
    TVerificacaoScript(TAreaCodigo* editor, const QStringList& nomesComponentes, QObject* parent = nullptr);
    ~TVerificacaoScript() override;  // waits for a check still running

    static constexpr int kMarcaErro = 1;  // the marker number of an error line
    int Pausa = 400;                       // milliseconds without typing before a check

    void VerificaAgora();                  // starts a check of the current text now
    bool Ocupada() const { return emAndamento_; }
    // The last result shown: line 0 when the text compiled.
    int LinhaErro() const { return linhaErro_; }
    QString MensagemErro() const { return mensagemErro_; }

signals:
    void Verificado();  // a result was applied to the editor

private:
    void TextoMudou();
    void Aplica(quint64 geracao, const script::CheckResult& r);

    TAreaCodigo* editor_;
    std::shared_ptr<const script::SourceChecker> verificador_;
    QTimer espera_;
    quint64 geracao_ = 0;       // bumped by every change of the text
    bool emAndamento_ = false;
    bool pendente_ = false;     // the text changed while a check ran
    int linhaErro_ = 0;
    QString mensagemErro_;
    struct Fim {
        std::mutex m;
        std::condition_variable cv;
        int rodando = 0;
    };
    std::shared_ptr<Fim> fim_ = std::make_shared<Fim>();
};
