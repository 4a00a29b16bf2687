// The data module's report settings: the preview (modal, the program's
// caption, the send command) and the save filters with the names users see.
#include "Startup.h"

#include "platform/report/ReportFilterComponents.h"
#include "platform/report/preview/Preview.h"
#include "velmora/app/Configuracao.h"
#include "velmora/app/FormDados.h"
#include "velmora/dialogs/BoxMensagem.h"
#include "velmora/dialogs/UErro.h"
#include "velmora/tools/SendMailOptions.h"

void InstalaConfiguracaoRelatorios()
{
    TFormDados::ConfiguraRelatorios = [](TFormDados& dados) {
        report::PreviewSettings& preview = report::Preview();
        preview.modal = true;
        preview.caption = QStringLiteral("Velmora Report Tool - ") + QString::fromUtf8(EnderecoWebFabricante);
        // The data module of the moment: the settings outlive any one of them.
        preview.send = [](QWidget* janela, report::PageStorage& paginas) {
            if (FormDados && FormDados->RLPreviewSetup1Send) FormDados->RLPreviewSetup1Send(janela);
            else EnviaRelatorio(paginas, janela);
        };
        // The mail options window with the pages the preview shows.
        dados.RLPreviewSetup1Send = [](QWidget* janela) {
            if (auto* p = qobject_cast<report::PreviewWindow*>(janela)) EnviaRelatorio(p->Pages(), janela);
        };
        ErroEnvioRotina = [](const QString& mensagem) { MensagemErroRotina(QStringLiteral("ERRO"), mensagem, true); };
        auto* rich = new TRLRichFilter(&dados);
        rich->SetName(QStringLiteral("RLRichFilter1"));
        rich->SetDisplayName(QStringLiteral("Formato RichText p/Word ou OpenOffice"));
        auto* html = new TRLHTMLFilter(&dados);
        html->SetName(QStringLiteral("RLHTMLFilter1"));
        html->SetDocumentStyle(dsCSS2);
        html->SetDisplayName(QStringLiteral("Página da Web"));
        auto* pdf = new TRLPDFFilter(&dados);
        pdf->SetName(QStringLiteral("RLPDFFilter1"));
        pdf->SetFontEncoding(feNoEncoding);
        pdf->SetDisplayName(QStringLiteral("Documento PDF"));
        auto* xls = new TRLXLSFilter(&dados);
        xls->SetName(QStringLiteral("RLXLSFilter1"));
        xls->SetDisplayName(QStringLiteral("Planilha OpenOffice/Excel"));
        auto* matricial = new TRLDraftFilter(&dados);
        matricial->SetName(QStringLiteral("Matricial"));
        matricial->SetEjectMethod(ejForceWithCode);
        matricial->SetFormSize(fs80Cols);
    };
}
