#pragma once
// The application's hints: every control's hint shows as a balloon with a
// header and the product icon, on a yellow ground, half a second after the
// pointer comes to rest over the control, and goes away two and a half
// seconds later (or at a click or a key).
#include <QObject>
#include <QPointer>
#include <QTimer>

class QWidget;

class TDicasBalao : public QObject {
    Q_OBJECT
public:
    explicit TDicasBalao(QObject* parent = nullptr);
    ~TDicasBalao() override;

    // Used when there is no application object; else its HintPause and HintHidePause.
    int HintPause = 500;       // ms before the balloon shows
    int HintHidePause = 2500;  // ms it stays
    QString Cabecalho;         // the balloon's header

    // The rich text a balloon shows for `dica`.
    QString TextoBalao(const QString& dica) const;
    QWidget* Alvo() const { return alvo_; }

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    void Reavalia();
    void Mostra();

    QPointer<QWidget> alvo_;
    QTimer espera_;
    bool mostrado_ = false;
};
