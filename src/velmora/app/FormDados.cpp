#include "FormDados.h"
#include "platform/controls/Forms.h"
#include "platform/data/ZConnection.h"
#include "platform/streaming/Reader.h"

#include "DicasBalao.h"

TFormDados* FormDados = nullptr;
std::function<void(TFormDados&)> TFormDados::ConfiguraRelatorios;

VCL_DEFINE_CLASS(TFormDados, TComponent, NoProperties<TFormDados>)

TFormDados::TFormDados(TComponent* owner) : TComponent(owner), dicas_(std::make_unique<TDicasBalao>())
{
    SetName(QStringLiteral("FormDados"));
    VConnection = new TZConnection(this);
    VConnection->SetName(QStringLiteral("VConnection"));
    VConnection->SetTransactIsolationLevel(tiReadCommitted);
    Dicas = dicas_.get();
    // Forms name the connection "FormDados.VConnection"; reading them finds it here.
    TReader::AddGlobalComponent(this);
    // The application's hint settings: shown, yellow, after half a second,
    // for two and a half seconds, at once when moving between controls.
    if (Application) {
        Application->SetShowHint(true);
        Application->SetHintColor(clYellow);
        Application->SetHintPause(500);
        Application->SetHintShortPause(0);
        Application->SetHintHidePause(2500);
    }
    if (ConfiguraRelatorios) ConfiguraRelatorios(*this);
}

TFormDados::~TFormDados() { TReader::RemoveGlobalComponent(this); }

QStringList TFormDados::ListaProtocolos() { return TZConnection::SupportedProtocols(); }

bool TFormDados::DataModuleCreate(const TLocaisLogin& locais)
{
    return MostraLogin(VConnection, ListaProtocolos(), locais);
}
