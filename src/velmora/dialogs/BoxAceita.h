#pragma once
// The common pattern of the input boxes: a bold caption label, a bevel round
// the one input, "&Cancela" (Esc, result 2) and "&Ok" (Enter, result 1). A box
// closes only once its close permission is granted: by "&Ok" with a valid
// entry or by "&Cancela". The boxes fill in the input and its check.
#include <QDialog>
#include <QRect>
#include <QValidator>

#include <cstdint>
#include <functional>
#include <optional>

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;

class TBoxAceita : public QDialog {
    Q_OBJECT
public:
    struct Modelo {
        QString nome;           // the window's code name ("boxAceitaNumero")
        QString titulo;         // caption
        QSize cliente;          // client area
        QString rotulo;         // the caption label
        QRect entrada;          // the input control's place
        QPoint cancela, ok;     // the buttons' places
        bool bordaDialogo = true;
        bool guardaFechamento = true;  // the lot-number box has no close permission guard
        bool esvaziaAoMostrar = true;  // the date box keeps the text it was given
    };
    TBoxAceita(const Modelo& modelo, QWidget* parent = nullptr);

    QLabel* Label1 = nullptr;
    QFrame* Bevel1 = nullptr;
    QPushButton* BCancela = nullptr;
    QPushButton* BOk = nullptr;
    QLineEdit* Entrada = nullptr;  // the box's edit (ENumero, ECodigo...)
    bool PodeFechar = false;       // the close permission

    // The handlers, by the names scripts know them by.
    void FormShow();
    void BOkClick();
    void BCancelaClick();
    void FormCloseQuery(bool& podeFechar) const;

protected:
    // Installs the edit at the model's place, with its hint.
    void DefineEntrada(QLineEdit* edit, const QString& nome, const QString& dica);
    // The check "&Ok" makes; on failure the message to show. Empty: accepted.
    virtual QString Valida() const { return {}; }
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void done(int resultado) override;
    void reject() override;

private:
    Modelo modelo_;
};

// Upper-cases what is typed or pasted into an edit.
class TMaiusculas : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& texto, int& pos) const override;
};

// The text as the platform's integer conversion reads it: leading blanks, an
// optional sign, decimal digits or "$" and hexadecimal digits, nothing after;
// the value in the signed 32-bit range.
std::optional<int32_t> LeInteiro32(const QString& texto);

// Shows a box modally through the replaceable modal routine and hands the
// result to `depois` while the box still lives (to read its value); then
// frees it and lets pending events run, also when something throws.
uint16_t MostraBoxAceita(TBoxAceita* box, const std::function<void(uint16_t resultado)>& depois);
