#pragma once
// Undo and redo of the design surface ("Desfazer", "Refazer"). After each
// change the program marks (moves, sizes, insertions, pastes, deletions,
// removals, accepted property writes, fields and wizard edits) the surface is
// kept as a component stream; going back or forth reads the kept stream into
// the same surface, so the window, the designer and the references to the
// surface stay as they are. The designer engine keeps its own undo list; this
// one sits above it and sees every change the engine's list does not.
#include <QByteArray>
#include <QObject>
#include <QRect>
#include <QStringList>
#include <QTimer>
#include <vector>

class TFormForma;
class TRTDesigner;

class THistoricoForma : public QObject {
    Q_OBJECT
public:
    THistoricoForma(QObject* parent, TRTDesigner* motor);

    // Kept states: at most this many, and at most this many bytes of streams
    // together (the oldest go first; the present one always stays).
    static constexpr int kMaxEstados = 200;
    static constexpr qsizetype kMaxBytes = qsizetype(64) << 20;

    // A new or opened surface: its present state is where its history starts,
    // and it is the one in the file.
    void Reinicia();
    // No surface any more.
    void Limpa();
    // A change was made; it is kept once the event that made it has ended, so
    // the several marks of one command make one step.
    void Alterou();
    // Keeps a change marked but not kept yet, now.
    void Registra();
    // The present state is the one just written to the file.
    void MarcaSalva();
    // The window system moved or sized the surface's window: not a step of
    // the design, so every kept state takes the window's new place.
    void JanelaMudou();

    bool PodeDesfazer() const;
    bool PodeRefazer() const;
    // Puts the surface back one step, or forward again; false when there was
    // no step or it could not be read (the surface is then left as it was, and
    // the reason shown).
    bool Desfazer();
    bool Refazer();

    int Estados() const { return int(estados_.size()); }
    int Atual() const { return atual_; }
    bool Restaurando() const { return restaurando_; }

signals:
    // Whether there is something to undo or redo may have changed.
    void Mudou();

private:
    struct Estado {
        QByteArray dados;  // the surface as a form file
        QRect lugar;       // the surface's bounds when it was kept
    };
    QByteArray Fotografa(TFormForma* forma) const;
    bool Vai(int alvo);
    void Rebaseia();
    void Poda();

    TRTDesigner* motor_;
    std::vector<Estado> estados_;
    int atual_ = -1;
    int salvo_ = -1;
    bool pendente_ = false;
    bool restaurando_ = false;
    bool janelaMudou_ = false;
    QTimer adiado_;
};
