#pragma once
// The boxes that ask for a text: name or description, document, code, lot
// number; each with its entry routine. The text comes back through `valor`
// (empty unless "&Ok"), cut to 255 characters and then to `tamanhoMaximo`.
#include "BoxAceita.h"

class TBoxAceitaNomeDescricao : public TBoxAceita {
    Q_OBJECT
public:
    explicit TBoxAceitaNomeDescricao(QWidget* parent = nullptr);
    QLineEdit* ENomeDescricao = nullptr;
    QLabel* LNota = nullptr;  // how to ask for names that begin alike

protected:
    QString Valida() const override;
};

class TBoxAceitaDocumento : public TBoxAceita {
    Q_OBJECT
public:
    explicit TBoxAceitaDocumento(QWidget* parent = nullptr);
    QLineEdit* EDocumento = nullptr;

protected:
    QString Valida() const override;
};

class TBoxAceitaCodigo : public TBoxAceita {
    Q_OBJECT
public:
    explicit TBoxAceitaCodigo(QWidget* parent = nullptr);
    QLineEdit* ECodigo = nullptr;

protected:
    QString Valida() const override;
};

// No check, no close guard: an empty text is a lot number too.
class TBoxAceitaNumeroLote : public TBoxAceita {
    Q_OBJECT
public:
    explicit TBoxAceitaNumeroLote(QWidget* parent = nullptr);
    QLineEdit* ENumeroLote = nullptr;
};

uint16_t AceitaNomeDescricao(QString& valor, int tamanhoMaximo = 255);
uint16_t AceitaDocumento(QString& valor, int tamanhoMaximo = 255);
uint16_t AceitaCodigo(QString& valor, int tamanhoMaximo = 255);
uint16_t AceitaNumeroLote(QString& valor, int tamanhoMaximo = 255);
