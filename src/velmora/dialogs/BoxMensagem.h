#pragma once
// The common design of the program's message boxes: a gradient background,
// a round badge with the box's symbol, a framed centred bold message and the
// buttons below. TBoxErro, TBoxInformacao and TBoxPergunta fill it in.
#include <QColor>
#include <QDialog>
#include <functional>

class QFrame;
class QPushButton;
class QTextEdit;

// A plain message box with the program's title. Replaceable for tests.
extern std::function<void(const QString& texto)> MensagemSimplesRotina;

// The system's default message sound. Replaceable so tests can count beeps.
extern std::function<void()> SomMensagemRotina;

class TBoxMensagem : public QDialog {
    Q_OBJECT
public:
    struct Aparencia {
        QColor Cor;              // end colour of the background and the badge's fill
        QRect Selo;              // the badge ellipse
        QString Simbolo;
        QString FonteSimbolo;
        int TamanhoSimbolo = 48;  // pixels
        QColor CorSimbolo = Qt::black;
        QColor FundoMensagem;
        QColor TextoMensagem;
        int Largura = 541;
    };
    TBoxMensagem(const Aparencia& aparencia, QWidget* parent = nullptr);

    QTextEdit* Memo1 = nullptr;
    QFrame* Moldura = nullptr;
    QWidget* Selo = nullptr;

    // Caption (cut to 255 characters) and message; from 6 lines on the
    // message area shows a vertical scroll bar.
    void DefineTexto(const QString& titulo, const QString& mensagem);
    int LinhasExibidas() const;  // lines of the message as the memo shows them
    const Aparencia& Visual() const { return aparencia_; }

protected:
    QPushButton* CriaBotao(const QString& nome, const QString& texto, int left, const QString& dica);
    void paintEvent(QPaintEvent* e) override;

private:
    Aparencia aparencia_;
};

// The colour of step i of n from `inicio` to `fim`, channel by channel with
// integer division truncating toward zero, as the gradient component paints.
QColor CorGradiente(QColor inicio, QColor fim, int i, int n);

// Runs a box modally through the replaceable modal routine, then frees it
// and lets pending events run, also when the modal run throws.
int MostraBox(TBoxMensagem* box, bool beep);
