/*
 * Asks for a signed 32-bit integer. Valida and the callback in AceitaNumero both read the edit
 * with LeInteiro32, so what passes the check is what the caller gets.
 */
#include "UAceitaNumero.h"

#include <QLineEdit>

TBoxAceitaNumero::TBoxAceitaNumero(QWidget* parent)
    : TBoxAceita({.nome = QStringLiteral("boxAceitaNumero"),
                  .titulo = QStringLiteral("Número"),
                  .cliente = QSize(168, 102),
                  .rotulo = QStringLiteral("Informe o número"),
                  .entrada = QRect(28, 32, 113, 21),
                  .cancela = QPoint(8, 72),
                  .ok = QPoint(88, 72)},
                 parent)
{
    ENumero = new QLineEdit;
    ENumero->setMaxLength(10);
    // Only affects hexadecimal digits among valid entries: "$ff" shows as "$FF".
    ENumero->setValidator(new TMaiusculas(ENumero));
    DefineEntrada(ENumero, QStringLiteral("ENumero"), QStringLiteral("Informe\no Número"));
}

QString TBoxAceitaNumero::Valida() const
{
    return LeInteiro32(ENumero->text()) ? QString() : QStringLiteral("Número inválido!");
}

uint16_t AceitaNumero(int32_t& numero)
{
    // Cleared first, so Cancel or an exception leaves 0.
    numero = 0;
    auto* box = new TBoxAceitaNumero();
    return MostraBoxAceita(box, [&](uint16_t resultado) {
        if (resultado == 1) numero = LeInteiro32(box->ENumero->text()).value_or(0);
    });
}
