#pragma once
// The number box and its entry routine.
#include "BoxAceita.h"

class TBoxAceitaNumero : public TBoxAceita {
    Q_OBJECT
public:
    explicit TBoxAceitaNumero(QWidget* parent = nullptr);
    QLineEdit* ENumero = nullptr;

protected:
    QString Valida() const override;
};

// The number typed, through `numero` (0 unless "&Ok"); 1 for OK, 2 for Cancel.
uint16_t AceitaNumero(int32_t& numero);
