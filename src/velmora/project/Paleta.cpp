#include "Paleta.h"

#include <QFile>
#include <QFontMetrics>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QSvgRenderer>

namespace {
using T = TipoCriacao;
constexpr T V = T::Visual, P = T::SoPainel, I = T::Icone, L = T::IconeLigado;

std::vector<AbaPaleta> Monta()
{
    return {
        {"TelaComponentesPadrao", "Padrão", "BPadraoCursor",
         {{"BPadraoTLabel", 30, "Label", "TLabel", "Label", V},
          {"BPadraoTEdit", 58, "Edit", "TEdit", "Edit", V},
          {"BPadraoTMemo", 86, "Memo", "TMemo", "Memo", V},
          {"BPadraoTButton", 114, "Button", "TButton", "Button", V},
          {"BPadraoTCheckBox", 142, "CheckBox", "TCheckBox", "CheckBox", V},
          {"BPadraoTRadioButton", 170, "RadioButton", "TRadioButton", "RadioButton", V},
          {"BPadraoTListBox", 198, "ListBox", "TListBox", "ListBox", V},
          {"BPadraoTComboBox", 226, "ComboBox", "TComboBox", "ComboBox", V},
          {"BPadraoTScrollBar", 254, "ScrollBar", "TScrollBar", "ScrollBar", V},
          {"BPadraoTGroupBox", 282, "GroupBox", "TGroupBox", "GroupBox", V},
          {"BPadraoTRadioGroup", 310, "RadioGroup", "TRadioGroup", "RadioGroup", V},
          {"BPadraoTPanel", 338, "Painel", "TPanel", "Panel", V}}},
        {"TelaComponentesAdicional", "Adicional", "BAdicionalCursor",
         {{"BAdicionalTBitBtn", 30, "BitBtn", "TBitBtn", "BitBtn", V},
          {"BAdicionalTSpeedButton", 58, "SpeedButton", "TSpeedButton", "SpeedButton", V},
          {"BAdicionalTMaskEdit", 86, "MaskEdit", "TMaskEdit", "MaskEdit", V},
          {"BAdicionalTStringGrid", 114, "StringGrid", "TStringGrid", "StringGrid", V},
          {"BAdicionalTImage", 142, "Image", "TImage", "Image", V},
          {"BAdicionalTShape", 170, "Shape", "TShape", "Shape", V},
          {"BAdicionalTBevel", 198, "Bevel", "TBevel", "Bevel", V},
          {"BAdicionalTScrollBox", 226, "ScrollBox", "TScrollBox", "ScrollBox", V},
          {"BAdicionalTCheckListBox", 254, "CheckListBox", "TCheckListBox", "CheckListBox", V},
          {"BAdicionalTChart", 282, "Chart", "TChart", "Chart", V}}},
        {"TelaComponentesWin32", "Win32", "BWin32Cursor",
         {{"BWin32TPageControl", 30, "PageControl", "TPageControl", "PageControl", V},
          {"BWin32TUpDown", 58, "UpDown", "TUpDown", "UpDown", V},
          {"BWin32TDateTimePicker", 86, "DateTimerPicker", "TDateTimePicker", "DateTimePicker", V},
          {"BWin32TMonthCalendar", 114, "MonthCalendar", "TMonthCalendar", "MonthCalendar", V},
          {"BWin32TStatusBar", 142, "Status Bar", "TStatusBar", "StatusBar", V}}},
        {"TelaComponentesDadosAcesso", "Dados Acesso", "BDadosAcessoCursor",
         {{"BDadosAcessoTDataSource", 30, "DataSource", "TDataSource", "DataSource", I},
          {"BDadosAcessoTTable", 58, "ZTable", "TZTable", "Table", L},
          {"BDadosAcessoTQuery", 86, "ZQuery", "TZQuery", "Query", L},
          {"BDadosAcessoTDataBase", 114, "ZConnection", "TZConnection", "DataBase", I},
          {"BDadosAcessoTIBOStoredProc", 142, "ZStoredProc", "TZStoredProc", "ZEOStoredProc", L},
          {"BDadosAcessoTZUpDateSql", 170, "ZUpDateSql", "TZUpdateSQL", "UpDateSql", I},
          {"BDadosAcessoTzQueryReadOnly", 198, "zReadOnlyQuery", "TZReadOnlyQuery", "QueryReadOnly", L},
          {"BDadosAcessoTDBClient", 226, "ClientDataSet", "TClientDataSet", "ClientDataSet", I},
          {"BDadosAcessoTParametros", 254, "Parametros", "TListBox", "_Parametros", T::Parametros}}},
        {"TelaComponentesDadosControle", "Dados Controle", "BDadosControleCursor",
         {{"BDadosControleTDBGrid", 30, "DBGrid", "TDBGrid", "DBGrid", V},
          {"BDadosControleTDBNavigator", 58, "DBNavigator", "TDBNavigator", "DBNavigator", V},
          {"BDadosControleTDBText", 86, "DBText", "TDBText", "DBText", V},
          {"BDadosControleTDBEdit", 114, "DBEdit", "TDBEdit", "DBEdit", V},
          {"BDadosControleTDBMemo", 142, "DBMemo", "TDBMemo", "DBMemo", V},
          {"BDadosControleTDBImage", 170, "DBImage", "TDBImage", "DBImage", V},
          {"BDadosControleTDBListBox", 198, "DBListBox", "TDBListBox", "DBListBox", V},
          {"BDadosControleTDBComboBox", 226, "DBComboBox", "TDBComboBox", "DBComboBox", V},
          {"BDadosControleTDBCheckBox", 254, "DBCheckBox", "TDBCheckBox", "DBCheckBox", V},
          {"BDadosControleTDBRadioGroup", 282, "DBRadioGroup", "TDBRadioGroup", "DBRadioGroup", V},
          {"BDadosControleTDBLookupListBox", 310, "DBLookupListBox", "TDBLookupListBox", "DBLookupListBox", V},
          {"BDadosControleTDBLookupComboBox", 338, "DBLookupComboBox", "TDBLookupComboBox", "DBLookupComboBox", V},
          {"BDadosControleTDBRichEdit", 366, "DBRichEdit", "TDBRichEdit", "DBRichEdit", V},
          {"BAdicionalTDBChart", 394, "DBChart", "TDBChart", "DBChart", V}}},
        {"TelaComponentesKaldor", "Kaldor", "BKaldorCursor",
         {{"BKaldorTBotaoActivePage", 30, "BotaoActivePage", "TBotaoActivePage", "BotaoActivePage", V},
          {"BKaldorTPgCSV", 58, "PgCSV", "TPgCSV", "PgCSV", I}}},
        {"TelaComponentesFortesReport", "Fortes Report", "BFortesReportCursor",
         {{"BFortesReportTRLReport", 34, "RLReport", "TRLReport", "RLReport", V},
          {"BFortesReportTRLBand", 66, "RLBand", "TRLBand", "RLBand", V},
          {"BFortesReportTRLDetailGrid", 98, "RLDetailGrid", "TRLDetailGrid", "RDetailGrid", P},
          {"BFortesReportTRLGroup", 130, "RLGroup", "TRLGroup", "RLGroup", P},
          {"BFortesReportTRLSubDetail", 162, "RLSubDetail", "TRLSubDetail", "RLSubDetail", V},
          {"BFortesReportTRLLabel", 194, "RLLabel", "TRLLabel", "RLLabel", V},
          {"BFortesReportTRLAngelLabel", 226, "RLAngelLabel", "TRLAngleLabel", "RLAngleLabel", V},
          {"BFortesReportTRLMemo", 258, "RLMemo", "TRLMemo", "RLMEMO", V},
          {"BFortesReportTRLDBMEMO", 290, "RLDBMEMO", "TRLDBMemo", "RLDBMEMO", V},
          {"BFortesReportTRLRichText", 322, "RLRichText", "TRLRichText", "RLRichText", V},
          {"BFortesReportTRLDBRichText", 354, "RLDBRichText", "TRLDBRichText", "RLDBRichText", V},
          {"BFortesReportTRLImage", 386, "RLImage", "TRLImage", "RLImage", V},
          {"BFortesReportTRLDBImage", 418, "RLDBImage", "TRLDBImage", "RLDBImage", V},
          {"BFortesReportTRLSystemInfo", 450, "RLSystemInfo", "TRLSystemInfo", "RLsystemInfo", V},
          {"BFortesReportTRLDraw", 482, "RLDraw", "TRLDraw", "RLDraw", V},
          {"BFortesReportTRLPanel", 514, "RLPanel", "TRLPanel", "RLPanel", V},
          {"BFortesReportTRLDBResult", 546, "RLDBResult", "TRLDBResult", "RLDBResul", V},
          {"BFortesReportTRLBarcode", 578, "RLBarcode", "TRLBarcode", "RLBarcode", V},
          {"BFortesReportTRLDBBarcode", 610, "RLDBBarcode", "TRLDBBarcode", "RLDBBarcode", V},
          {"BFortesReportTRLDBText", 642, "RLDBText", "TRLDBText", "RLDBtext", V},
          {"BFortesReportTRLExpressionParser", 674, "RLExpressionParser", "TRLExpressionParser",
           "RLExpressionParser", I}}},
        {"TelaComponentesPython", "Scripter Studio", "BPythonCursor",
         {{"BTMSScripts", 34, "TMsScriptDataBase", "TatPascalFormScripter", "atPascalFormScripter", I, 7},
          {"BTMSDebuger", 66, "TmsDebuger", "TatScriptDebugger", "atScriptDebugger", I, 7}}},
        {"TelaComponentesDialogos", "Dialogos", "BDialogosCursor",
         {{"BDialogosAbrir", 34, "OpenDialog", "TOpenDialog", "OpenDialog", I},
          {"BDialogosSalvar", 66, "SaveDialog", "TSaveDialog", "SaveDialog", I}}},
    };
}

// Short marks drawn on the palette glyphs: the class name without its
// family prefix, cut to what fits.
QString Marca(const QString& classe)
{
    QString s = classe;
    for (const char* prefixo : {"TDB", "TRLDB", "TRL", "TZ", "Tat", "T"})
        if (s.startsWith(QLatin1String(prefixo))) {
            s = s.mid(int(qstrlen(prefixo)));
            break;
        }
    QString maiusculas;
    for (QChar c : s)
        if (c.isUpper()) maiusculas += c;
    return maiusculas.size() >= 2 ? maiusculas.left(3) : s.left(3);
}
} // namespace

const std::vector<AbaPaleta>& DescricaoPaleta()
{
    static const std::vector<AbaPaleta> abas = Monta();
    return abas;
}

const BotaoPaleta* AchaBotaoPaleta(const QString& objeto)
{
    for (const AbaPaleta& a : DescricaoPaleta())
        for (const BotaoPaleta& b : a.Botoes)
            if (objeto == QLatin1String(b.Objeto)) return &b;
    return nullptr;
}

QImage GlyphPaleta(const QString& classe)
{
    // One family colour per class family, a framed tile and the class's mark.
    QColor cor(70, 110, 170);
    if (classe.startsWith(QLatin1String("TRL"))) cor = QColor(170, 80, 40);
    else if (classe.startsWith(QLatin1String("TDB"))) cor = QColor(40, 130, 90);
    else if (classe.startsWith(QLatin1String("TZ")) || classe == QLatin1String("TDataSource") ||
             classe == QLatin1String("TClientDataSet"))
        cor = QColor(120, 80, 160);
    else if (classe.startsWith(QLatin1String("Tat"))) cor = QColor(150, 120, 20);
    QImage img(22, 22, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(cor.darker(130), 1));
    p.setBrush(cor.lighter(175));
    p.drawRoundedRect(QRectF(1.5, 2.5, 19, 17), 3, 3);
    p.fillRect(QRectF(2, 3, 18, 4), cor);
    QFont f;
    f.setPixelSize(9);
    f.setBold(true);
    p.setFont(f);
    p.setPen(cor.darker(170));
    p.drawText(QRectF(1, 7, 20, 12), Qt::AlignCenter, Marca(classe));
    return img;
}

QImage GlyphCursor()
{
    QImage img(22, 22, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath seta;
    seta.moveTo(7, 3);
    seta.lineTo(7, 17);
    seta.lineTo(10.5, 13.5);
    seta.lineTo(13, 19);
    seta.lineTo(15, 18);
    seta.lineTo(12.5, 12.5);
    seta.lineTo(17, 12.5);
    seta.closeSubpath();
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(Qt::white);
    p.drawPath(seta);
    return img;
}

QImage GlyphFaixa(const QString& nome)
{
    QImage img(22, 22, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QSvgRenderer svg(QStringLiteral(":/velmora/project/glyphs/%1.svg").arg(nome));
    QPainter p(&img);
    if (svg.isValid()) svg.render(&p, QRectF(0, 0, 22, 22));
    return img;
}
