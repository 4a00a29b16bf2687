#pragma once
// Hidden window that keeps the parameter values table open from start-up to
// exit. It is never shown.
#include <QWidget>

class TClientDataSet;
class TComponent;

// The values table start-up keeps open: the built-in columns, or the values
// file when there is one. A folder without a values file gets one holding the
// built-in table.
class TGuardaValores {
public:
    explicit TGuardaValores(TComponent* dono);
    // False, with the reason in `motivo`, when a values file exists but cannot
    // be loaded; the built-in table is held then and the file left alone.
    bool Abre(QString* motivo = nullptr);
    void Fecha();
    TClientDataSet* Tabela = nullptr;
};

// Makes `tabela` the built-in values table (no file): one record, every column empty.
void CriaTabelaValoresPadrao(TClientDataSet* tabela);

class TFormParametrosValores : public QWidget {
    Q_OBJECT
public:
    explicit TFormParametrosValores(QWidget* parent = nullptr);
    ~TFormParametrosValores() override;
    TComponent* Dono = nullptr;
    TGuardaValores* Guarda = nullptr;
};

extern TFormParametrosValores* FormParametrosValores;
