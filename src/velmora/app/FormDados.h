#pragma once
// The shared data module: holds the database connection every form uses, the
// application's hint settings and (from the report module) the report
// preview, print and save settings. Not a window; it owns components only.
#include "platform/rtti/Component.h"
#include "FrmLogin.h"

#include <functional>
#include <memory>

class QWidget;
class TDicasBalao;
class TZConnection;

class TFormDados : public TComponent {
    VCL_DECLARE_CLASS(TFormDados)
public:
    explicit TFormDados(TComponent* owner = nullptr);
    ~TFormDados() override;

    TZConnection* VConnection = nullptr;  // owned; connected by the login
    TDicasBalao* Dicas = nullptr;         // balloon hints, 500 ms / 2500 ms

    // The report preview and print dialog settings and the save filters are
    // the report module's: it installs this routine, which the data module
    // runs once on creation (nothing is set up while it is empty).
    static std::function<void(TFormDados&)> ConfiguraRelatorios;
    // The preview's "send" command, for the mail module: gets the preview window.
    std::function<void(QWidget* preview)> RLPreviewSetup1Send;

    // The database types the login offers: every protocol of the driver
    // manager, driver by driver, in order.
    static QStringList ListaProtocolos();

    // The creation's login: builds the protocol list and shows the dialog.
    // True once connected; false when the person cancelled.
    bool DataModuleCreate(const TLocaisLogin& locais = TLocaisLogin::DoPrograma());

private:
    std::unique_ptr<TDicasBalao> dicas_;
};

extern TFormDados* FormDados;
