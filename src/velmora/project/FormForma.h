#pragma once
// The design surface: the one form being designed or run. It owns every
// designed component; a new one starts as a one-page report with a header,
// a detail and a footer band.
#include "platform/controls/Forms.h"

class TRLReport;
class TRLBand;

class TFormForma : public TForm {
    VCL_DECLARE_CLASS(TFormForma)
public:
    explicit TFormForma(TComponent* owner);
    ~TFormForma() override;

    TRLReport* RLReport1 = nullptr;
    TRLBand* RLBand1 = nullptr;
    TRLBand* RLBand2 = nullptr;
    TRLBand* RLBand3 = nullptr;

    // Not published: a move of the window under way, where it began, unsaved changes.
    bool Arrastando = false;
    int LeftInicial = 0;
    int TopInicial = 0;
    bool Alterada = false;

    void FormCreate(QVariantList& args);
    void FormKeyDown(QVariantList& args);
    void FormResize(QVariantList& args);
    void FormClose(QVariantList& args);
    void FormShow(QVariantList& args);
    // Run mode: saves the filters, runs the action queries and opens the
    // datasets (false, filters back, when a step failed); closes them again.
    bool AbreDados();
    void FechaDados();
    // Attaches the surface's own handlers to its events.
    void LigaEventos();

    // The user moved the window (the platform's window frame did it);
    // `ponteiroNaArea` when the pointer is over the client area again.
    void JanelaMovida();
    void PonteiroNaArea();

    void Notification(TComponent* component, TOperation operation) override;

    // The stand-ins of non-visual components (EhIcone, Hint = the
    // component's name) stay above the designed controls, so a report that
    // covers the surface never hides them.
    void ElevaIcones();

private:
    class Observador;
    Observador* observador_ = nullptr;
};

// The current design surface; empty until the project window makes one.
extern TFormForma* FormForma;
