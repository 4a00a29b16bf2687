/*
 * Builds a fixed-size input box from a Modelo and runs it modally. A derived box makes its edit
 * and hands it to DefineEntrada, and MostraBoxAceita then owns the box, runs it and passes on the
 * result. Both buttons, Esc, Enter and the close icon end in done(), which asks FormCloseQuery
 * before closing. The state they share is PodeFechar: FormShow withdraws it at every show, and the
 * button handlers grant it just before calling done(). LeInteiro32 and TMaiusculas serve the
 * derived boxes.
 */
#include "BoxAceita.h"
#include "UInformacao.h"

#include "platform/controls/ApplicationEvents.h"
#include "velmora/app/Modal.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QStyle>

#include <memory>

TBoxAceita::TBoxAceita(const Modelo& modelo, QWidget* parent)
    : QDialog(parent, modelo.bordaDialogo ? Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                                  Qt::WindowCloseButtonHint
                                            : Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                                  Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                                                  Qt::WindowMinimizeButtonHint),
      modelo_(modelo)
{
    setObjectName(modelo.nome);
    setWindowTitle(modelo.titulo);
    setFixedSize(modelo.cliente);

    // The bevel frames the input with 20 pixels on either side; the label
    // sits on its top edge.
    Bevel1 = new QFrame(this);
    Bevel1->setObjectName(QStringLiteral("Bevel1"));
    Bevel1->setFrameStyle(QFrame::Box | QFrame::Sunken);
    Bevel1->setGeometry(modelo.entrada.left() - 20, 16, modelo.entrada.width() + 40, 49);
    Label1 = new QLabel(modelo.rotulo, this);
    Label1->setObjectName(QStringLiteral("Label1"));
    QFont negrito = Label1->font();
    negrito.setBold(true);
    Label1->setFont(negrito);
    // The filled background hides the stretch of bevel line that runs behind the caption.
    Label1->setAutoFillBackground(true);
    Label1->move(16, 8);
    Label1->adjustSize();

    BCancela = new QPushButton(QStringLiteral("&Cancela"), this);
    BCancela->setObjectName(QStringLiteral("BCancela"));
    BCancela->setGeometry(QRect(modelo.cancela, QSize(75, 25)));
    BCancela->setIcon(style()->standardIcon(QStyle::SP_DialogCancelButton));
    BCancela->setToolTip(QStringLiteral("Cancela\nesta Operação"));
    // An auto-default Cancel would take the default role from BOk whenever it gets the focus.
    BCancela->setAutoDefault(false);
    BOk = new QPushButton(QStringLiteral("&Ok"), this);
    BOk->setObjectName(QStringLiteral("BOk"));
    BOk->setGeometry(QRect(modelo.ok, QSize(75, 25)));
    BOk->setIcon(style()->standardIcon(QStyle::SP_DialogOkButton));
    BOk->setToolTip(QStringLiteral("Confirma\nesta Operação"));
    BOk->setDefault(true);
    connect(BOk, &QPushButton::clicked, this, Guarded([this] { BOkClick(); }));
    connect(BCancela, &QPushButton::clicked, this, Guarded([this] { BCancelaClick(); }));

    const QRect tela = screen() ? screen()->availableGeometry() : QRect();
    if (tela.isValid()) move(tela.center() - QPoint(width() / 2, height() / 2));
}

// The edit arrives without a parent and belongs to the box from here on. It is raised because the
// bevel's rectangle covers its place, and it needs its parent before setTabOrder, which works
// within one window.
void TBoxAceita::DefineEntrada(QLineEdit* edit, const QString& nome, const QString& dica)
{
    Entrada = edit;
    edit->setParent(this);
    edit->setObjectName(nome);
    edit->setGeometry(modelo_.entrada);
    edit->setToolTip(dica);
    edit->raise();
    setTabOrder(edit, BCancela);
    setTabOrder(BCancela, BOk);
}

void TBoxAceita::FormShow()
{
    PodeFechar = false;
    if (!Entrada) return;
    // Text set before the box is shown is lost here unless the model turns esvaziaAoMostrar off.
    if (modelo_.esvaziaAoMostrar) Entrada->clear();
    Entrada->setFocus();
    Entrada->selectAll();
}

void TBoxAceita::BOkClick()
{
    const QString erro = Valida();
    if (!erro.isEmpty()) {
        if (MensagemInformacaoRotina) MensagemInformacaoRotina(QStringLiteral("ERRO"), erro, true);
        if (Entrada) {
            Entrada->setFocus();
            Entrada->selectAll();
        }
        return;
    }
    // Must come before done(), which otherwise refuses to close a guarded box.
    PodeFechar = true;
    done(1);
}

void TBoxAceita::BCancelaClick()
{
    PodeFechar = true;
    done(2);
}

void TBoxAceita::FormCloseQuery(bool& podeFechar) const { podeFechar = PodeFechar || !modelo_.guardaFechamento; }

void TBoxAceita::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    FormShow();
}

void TBoxAceita::keyPressEvent(QKeyEvent* e)
{
    // Esc and Enter are the buttons' own keys, with their checks.
    if (e->modifiers() == Qt::NoModifier || e->modifiers() == Qt::KeypadModifier) {
        if (e->key() == Qt::Key_Escape) {
            // Left to QDialog, Esc would call reject(), and the guard would refuse it because
            // PodeFechar is still false.
            BCancela->click();
            return;
        }
        if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
            BOk->click();
            return;
        }
    }
    QDialog::keyPressEvent(e);
}

void TBoxAceita::done(int resultado)
{
    bool pode = true;
    FormCloseQuery(pode);
    // A refused close leaves the box open: with the guard on, the close icon gets here with
    // PodeFechar false.
    if (!pode) return;
    QDialog::done(resultado);
}

// The close icon: Cancel, when the box may close at all.
void TBoxAceita::reject() { done(2); }

QValidator::State TMaiusculas::validate(QString& texto, int&) const
{
    // Rewrites the edit's text in place and accepts it, so no input is refused here.
    texto = texto.toUpper();
    return Acceptable;
}

std::optional<int32_t> LeInteiro32(const QString& texto)
{
    qsizetype i = 0;
    const qsizetype n = texto.size();
    while (i < n && (texto[i] == QLatin1Char(' ') || texto[i] == QLatin1Char('\t'))) ++i;
    bool negativo = false;
    if (i < n && (texto[i] == QLatin1Char('-') || texto[i] == QLatin1Char('+'))) negativo = texto[i++] == QLatin1Char('-');
    const bool hexa = i < n && texto[i] == QLatin1Char('$');
    if (hexa) ++i;
    // Refuses an empty text, a lone sign and a lone "$".
    if (i >= n) return std::nullopt;
    int64_t valor = 0;
    for (; i < n; ++i) {
        const char16_t c = texto[i].unicode();
        int digito;
        if (c >= u'0' && c <= u'9') digito = c - u'0';
        else if (hexa && c >= u'a' && c <= u'f') digito = c - u'a' + 10;
        else if (hexa && c >= u'A' && c <= u'F') digito = c - u'A' + 10;
        else return std::nullopt;
        valor = valor * (hexa ? 16 : 10) + digito;
        // Checked after each digit so that a long run of digits cannot overflow the 64-bit value.
        if (valor > int64_t(1) << 32) return std::nullopt;
    }
    // The sign goes in before the range check, so "-2147483648" passes while "2147483648" fails.
    // "-$1F" gives 1, then 1 * 16 + 15 = 31, then -31.
    if (negativo) valor = -valor;
    if (valor < INT32_MIN || valor > INT32_MAX) return std::nullopt;
    return int32_t(valor);
}

uint16_t MostraBoxAceita(TBoxAceita* box, const std::function<void(uint16_t)>& depois)
{
    std::unique_ptr<TBoxAceita> dono(box);
    uint16_t resultado = 0;
    try {
        resultado = uint16_t(ExecutaModal(*box));
        if (depois) depois(resultado);
    } catch (...) {
        // The box is destroyed before pending events run, on this path as on the normal one.
        dono.reset();
        QApplication::processEvents();
        throw;
    }
    dono.reset();
    QApplication::processEvents();
    return resultado;
}
