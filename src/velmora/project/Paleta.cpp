/*
 * Holds the component palette as a constant table and supplies the pictures for its buttons. The
 * table is built on the first request and stays unchanged afterwards, so rows found by button name
 * can be handed out as plain pointers. A sheet passed to GlyphsAoMostrar gets an event filter that
 * waits for the sheet to show, matches its speed buttons to rows by name, and gives each match a
 * glyph for the screen's pixel ratio. Glyphs come from a prerendered picture where one exists,
 * otherwise from the SVG, and are cached by class and ratio. The cursor arrow is painted by code,
 * and the strip's pictures follow the same prerendered-then-SVG order without the cache.
 */
#include "Paleta.h"
#include "platform/controls/Svg.h"

#include "platform/controls/Buttons.h"
#include "platform/controls/ComCtrls.h"

#include <QEvent>
#include <QFile>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QWidget>
#include <algorithm>

namespace {
using T = TipoCriacao;
// One-letter names keep each table row on one line; Parametros has a single row and is written out
// in full there.
constexpr T V = T::Visual, P = T::SoPainel, I = T::Icone, L = T::IconeLigado;

// Builds the whole table by aggregate initialisation, so the values in each row must follow the
// field order of AbaPaleta and BotaoPaleta. A row that gives no seventh value takes Top = 4 from
// the struct; the Scripter Studio rows pass 7. The structs keep bare char pointers, which is sound
// here because string literals live as long as the program.
std::vector<AbaPaleta> Monta()
{
    // Left is written out per row, not computed: the first six tabs step by 28 (30, 58, 86), the
    // last three by 32 (34, 66, 98), so a button put in the middle means moving those after it.
    // The first string of a button row is its lookup key and must be unique across all tabs, since
    // the search stops at the first match. Its prefix does not tell the tab: BAdicionalTDBChart
    // sits under Dados Controle.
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

} // namespace

// The one way to the table; callers share a single read-only instance.
const std::vector<AbaPaleta>& DescricaoPaleta()
{
    // A local static is built on the first call, and the language makes that initialisation happen
    // once even if threads race for it.
    static const std::vector<AbaPaleta> abas = Monta();
    return abas;
}

// Finds a button's row by its object name, with an exact, case-sensitive match, and gives nullptr
// for a name outside the table. The caller must not delete the result: it points into the static
// table and stays valid until the program ends.
const BotaoPaleta* AchaBotaoPaleta(const QString& objeto)
{
    // Both loops go by reference on purpose: a copy of the tab or the button would leave the
    // returned address dangling.
    for (const AbaPaleta& a : DescricaoPaleta())
        for (const BotaoPaleta& b : a.Botoes)
            if (objeto == QLatin1String(b.Objeto)) return &b;
    return nullptr;
}

namespace {
constexpr int kLadoGlyph = 24;  // the glyph's side on a 28 x 28 button

// ":/velmora/project/glyphs/palette/TEdit.svg" at 2x is
// ":/velmora/project/prontos/palette/TEdit@2x.argb".
QString RecursoPronto(QString arquivo, int razao)
{
    arquivo.replace(QLatin1String(":/velmora/project/glyphs/"), QLatin1String(":/velmora/project/prontos/"));
    // Cuts ".svg"; the path must end in an extension of exactly four characters, dot included.
    arquivo.chop(4);
    return arquivo + QStringLiteral("@%1x.argb").arg(razao);
}

// Gives the picture of one SVG resource at the given ratio, or a null image when the resource does
// not exist, which GlyphPaleta takes as the signal to use the generic picture.
QImage Desenha(const QString& arquivo, double razao)
{
    if (!QFile::exists(arquivo)) return {};
    // Prerendered pictures are looked up for ratios 1 and 2 alone. A fractional ratio such as 1.5
    // goes straight to the SVG, as does a whole one whose prerendered picture is absent.
    if (razao == 1 || razao == 2) {
        QImage pronto = controls::PrerenderedImage(RecursoPronto(arquivo, int(razao)), qRound(kLadoGlyph * razao), razao);
        if (!pronto.isNull()) return pronto;
    }
    QImage img = controls::SvgFileImage(arquivo, qRound(kLadoGlyph * razao));
    // The ratio makes the larger image keep its logical size: at 1.5 it is asked for at 36 pixels
    // and still takes up 24 units on the button.
    img.setDevicePixelRatio(razao);
    return img;
}

// What a button's glyph is drawn from: its class, except the parameter list,
// which is a plain list box that deserves a picture of its own.
QString ChaveGlyph(const BotaoPaleta& b)
{
    return b.Tipo == TipoCriacao::Parametros ? QStringLiteral("Parametros") : QString::fromLatin1(b.Classe);
}

// Gives a palette sheet's buttons their glyphs when the sheet shows, so
// start-up draws only the first sheet's; shown again at another pixel ratio
// (another screen), the sheet gets glyphs drawn for it.
class GlyphsDaAba : public QObject {
public:
    // The sheet's widget becomes the QObject parent, so the filter is destroyed together with the
    // widget it watches and nobody else has to keep or delete it.
    explicit GlyphsDaAba(TTabSheet* aba) : QObject(aba->Widget()), aba_(aba)
    {
        aba->Widget()->installEventFilter(this);
    }

    bool eventFilter(QObject* alvo, QEvent* e) override
    {
        // A sheet can be shown many times; Preenche returns at once when the ratio has not
        // changed, so later shows cost next to nothing.
        if (alvo == parent() && e->type() == QEvent::Show)
            Preenche(static_cast<QWidget*>(alvo)->devicePixelRatioF());
        // The event is only observed; returning true would keep the widget from handling its own
        // show.
        return false;
    }

private:
    // Goes through the sheet's direct controls and sets a glyph on each speed button whose name
    // has a row. Others keep what they have, among them a button named as a tab's Cursor entry,
    // since those names are not in the button rows.
    void Preenche(double razao)
    {
        if (razao == razao_) return;
        // Remembers the ratio as it came, before GlyphPaleta limits it, so the comparison above is
        // between like values.
        razao_ = razao;
        for (int i = 0; i < aba_->ControlCount(); ++i)
            if (auto* b = As<TSpeedButton>(aba_->Controls(i)))
                if (const BotaoPaleta* d = AchaBotaoPaleta(b->Name())) {
                    TBitmap glyph;
                    glyph.SetImage(GlyphPaleta(ChaveGlyph(*d), razao));
                    b->SetGlyph(&glyph);
                }
    }

    TTabSheet* aba_;
    // Zero is no real pixel ratio, so the first show fills the buttons.
    double razao_ = 0;
};
} // namespace

QImage GlyphPaleta(const QString& classe, double razao)
{
    // Limited before the key is made, so ratios beyond the range share one entry: 5 is drawn and
    // kept as 4.
    razao = std::clamp(razao, 1.0, 4.0);
    // The cache lasts as long as the program and has no lock, so calls belong on one thread.
    // QImage shares its pixels implicitly, which makes returning a kept picture by value cheap.
    static QHash<QString, QImage> prontos;
    const QString chave = classe + QLatin1Char('@') + QString::number(razao);
    if (auto it = prontos.constFind(chave); it != prontos.constEnd()) return *it;
    QImage img = Desenha(QStringLiteral(":/velmora/project/glyphs/palette/%1.svg").arg(classe), razao);
    if (img.isNull()) img = Desenha(QStringLiteral(":/velmora/project/glyphs/componente.svg"), razao);
    // The generic picture is stored under the class's own key too, so a class without a picture
    // searches the resources once per ratio.
    prontos.insert(chave, img);
    return img;
}

// Call it once per sheet and before the sheet first shows: the glyphs wait for a show event, and a
// second call would add a second filter. A null sheet is ignored.
void GlyphsAoMostrar(TTabSheet* aba)
{
    if (aba) new GlyphsDaAba(aba);
}

// Paints the arrow anew at each call, at 22 x 22 pixels and ratio 1.
QImage GlyphCursor()
{
    QImage img(22, 22, QImage::Format_ARGB32_Premultiplied);
    // A new QImage of a given size has undefined pixels, so it must be cleared before anything is
    // painted on it.
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath seta;
    // Starts at the arrow's tip and runs down the left edge, around the slanted tail that ends
    // between (13, 19) and (15, 18), and out to the right corner; closing the path draws the long
    // diagonal.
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
    QImage pronto = controls::PrerenderedImage(QStringLiteral(":/velmora/project/prontos/faixa/%1@1x.argb").arg(nome), 22, 1);
    if (!pronto.isNull()) return pronto;
    QImage img = controls::SvgFileImage(QStringLiteral(":/velmora/project/glyphs/%1.svg").arg(nome), 22);
    // With neither picture found, a blank one of the same size is returned, so the caller never
    // has to handle a null image.
    if (img.isNull()) {
        img = QImage(22, 22, QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::transparent);
    }
    return img;
}
