// Preview pages compared with committed pictures: a plain listing, a grouped
// report with drawings and a barcode, and a landscape page. Each report is
// designed with the components, prepared over SQLite data, shown in the
// preview window at 100% (one screen pixel per page pixel, 96 per inch) and
// its page view grabbed. The texts use DejaVu Sans, which the install script
// guarantees (fonts-dejavu-core), so the pictures do not depend on what
// "Arial" means on the machine.
//
// Tolerance: a pixel differs when one of its channels differs by more than
// 48; a page fails when more than 0.5% of its pixels differ (room for the
// small glyph differences between font renderers, none for a moved or
// missing text or drawing). On failure the picture made and a difference
// map are written to a temporary folder named in the message.
//
// To make the pictures again after an intended change of the drawing, run
// with VELMORA_UPDATE_GOLDEN=1:
//   VELMORA_UPDATE_GOLDEN=1 build/bin/test_report_golden
// It writes tests/platform/report/golden/*.png in the source tree; look at
// them before committing.
#include "ReportTestUtil.h"
#include "platform/controls/Forms.h"
#include "platform/controls/Registration.h"
#include "platform/report/ReportControls.h"
#include "platform/report/preview/Preview.h"
#include "support/QtGTest.h"
#include "support/RealInput.h"

#include <QDir>
#include <QImage>
#include <QStandardPaths>
#include <gtest/gtest.h>

using namespace reporttest;

namespace {

constexpr int kChannelTolerance = 48;
constexpr double kMaxDifferentShare = 0.005;

QString GoldenPath(const QString& name)
{
    return QStringLiteral(VELMORA_SOURCE_DIR "/tests/platform/report/golden/%1.png").arg(name);
}


struct ReportGolden : ::testing::Test {
    QTemporaryDir dir;
    std::unique_ptr<TForm> form;
    TRLReport* rl = nullptr;
    TRLBand* header = nullptr;
    TRLBand* detail = nullptr;
    TRLBand* footer = nullptr;

    static void SetUpTestSuite()
    {
        controls::RegisterClasses();
        data::RegisterDataClasses();
        report::RegisterReportClasses();
    }

    // A report over ITENS (`rows` rows, a group every 5) in DejaVu Sans with a
    // title in the header, ID, NOME and VALOR in the detail (under `site`,
    // the report itself or a group), and page numbers in the footer.
    void Design(int rows, const QString& sql, bool grouped)
    {
        form = std::make_unique<TForm>(nullptr);
        form->SetName("FormForma");
        auto* conn = Make<TZConnection>(form.get(), nullptr, "Conexao");
        conn->SetProtocol("sqlite");
        conn->SetDatabase(MakeDatabase(dir, rows));
        conn->Connect();
        auto* q = Make<TZQuery>(form.get(), nullptr, "qryItens");
        q->SetConnection(conn);
        q->SQL()->SetText(sql);
        auto* ds = Make<TDataSource>(form.get(), nullptr, "dsItens");
        ds->SetDataSet(q);
        rl = Make<TRLReport>(form.get(), form.get(), "RLReport1");
        rl->Font()->SetName("DejaVu Sans");
        rl->Font()->SetSize(9);
        rl->SetDataSource(ds);
        rl->SetShowProgress(false);
        rl->SetTitle("Relação de itens");

        header = NewBand(*form, rl, "Cabecalho", btHeader, 40);
        auto* title = Make<TRLSystemInfo>(form.get(), header, "Titulo", {0, 4, 400, 24});
        title->SetInfo(itTitle);
        title->Font()->SetSize(14);
        TFontStyles bold;
        bold.Include(fsBold);
        title->Font()->SetStyle(bold);
        TWinControl* site = rl;
        if (grouped) {
            auto* group = Make<TRLGroup>(form.get(), rl, "RLGroup1");
            group->SetDataFields("GRUPO");
            site = group;
            TRLBand* gh = NewBand(*form, group, "CabGrupo", btHeader, 22);
            gh->SetColor(TColor(0xE0E0E0));
            gh->SetTransparent(false);
            auto* name = Make<TRLDBText>(form.get(), gh, "NomeGrupo", {4, 3, 200, 16});
            name->SetDataField("GRUPO");
            name->SetTextProp("Grupo: #");
            TRLBand* gf = NewBand(*form, group, "RodGrupo", btFooter, 24);
            Make<TRLDraw>(form.get(), gf, "Traco", {300, 1, 120, 2})->SetDrawKind(dkLine);
            auto* sum = Make<TRLDBResult>(form.get(), gf, "SomaGrupo", {300, 4, 120, 16});
            sum->SetInfo(riSum);
            sum->SetDataField("VALOR");
            sum->SetDisplayMask("#,##0.00");
            sum->SetAlignment(taRightJustify);
            sum->SetResetAfterPrint(true);
        }
        detail = NewBand(*form, site, "Detalhe", btDetail, 18);
        Make<TRLDBText>(form.get(), detail, "TextoId", {0, 1, 50, 16})->SetDataField("ID");
        Make<TRLDBText>(form.get(), detail, "TextoNome", {60, 1, 230, 16})->SetDataField("NOME");
        auto* valor = Make<TRLDBText>(form.get(), detail, "TextoValor", {300, 1, 120, 16});
        valor->SetDataField("VALOR");
        valor->SetDisplayMask("#,##0.00");
        valor->SetAlignment(taRightJustify);
        footer = NewBand(*form, rl, "Rodape", btFooter, 24);
        auto* page = Make<TRLSystemInfo>(form.get(), footer, "Pagina", {500, 4, 200, 16});
        page->SetInfo(itPageNumber);
        page->SetTextProp("Página #/#");
        page->SetAlignment(taRightJustify);
    }

    // The first page as the preview window shows it at 100%.
    QImage PreviewShot()
    {
        std::shared_ptr<PageStorage> pages = rl->Prepare();
        EXPECT_TRUE(pages);
        if (!pages) return {};
        PreviewWindow window(pages);
        window.SetZoom(PreviewWindow::Zoom::Percent, 100);
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
        auto* view = window.findChild<QWidget*>(QStringLiteral("PageView"));
        EXPECT_NE(view, nullptr);
        if (!view) return {};
        return view->grab().toImage().convertToFormat(QImage::Format_RGB32);
    }

    void Compare(const QImage& shot, const QString& name)
    {
        ASSERT_FALSE(shot.isNull());
        const QString golden = GoldenPath(name);
        if (qEnvironmentVariableIntValue("VELMORA_UPDATE_GOLDEN") == 1) {
            ASSERT_TRUE(shot.save(golden, "PNG")) << golden.toStdString();
            std::printf("wrote %s\n", qPrintable(golden));
            return;
        }
        QImage expected(golden);
        ASSERT_FALSE(expected.isNull()) << "missing " << golden.toStdString() << " (VELMORA_UPDATE_GOLDEN=1 makes it)";
        expected = expected.convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(shot.size(), expected.size()) << name.toStdString();
        QImage diff(shot.size(), QImage::Format_RGB32);
        diff.fill(Qt::white);
        qint64 different = 0;
        for (int y = 0; y < shot.height(); ++y) {
            const QRgb* a = reinterpret_cast<const QRgb*>(shot.constScanLine(y));
            const QRgb* b = reinterpret_cast<const QRgb*>(expected.constScanLine(y));
            for (int x = 0; x < shot.width(); ++x) {
                const int d = std::max({std::abs(qRed(a[x]) - qRed(b[x])), std::abs(qGreen(a[x]) - qGreen(b[x])),
                                        std::abs(qBlue(a[x]) - qBlue(b[x]))});
                if (d > kChannelTolerance) {
                    ++different;
                    diff.setPixel(x, y, qRgb(255, 0, 0));
                }
            }
        }
        const double share = double(different) / (double(shot.width()) * shot.height());
        if (share > kMaxDifferentShare) {
            const QString keep = QDir::temp().filePath(QStringLiteral("velmora-golden-%1").arg(QCoreApplication::applicationPid()));
            QDir().mkpath(keep);
            shot.save(keep + "/" + name + ".png");
            diff.save(keep + "/" + name + "-diff.png");
            ADD_FAILURE() << name.toStdString() << ": " << different << " pixels differ (" << share * 100
                          << "%); made and difference pictures in " << keep.toStdString();
        }
    }
};

} // namespace

TEST_F(ReportGolden, APlainListing)
{
    Design(30, "SELECT ID, GRUPO, NOME, VALOR FROM ITENS ORDER BY ID", false);
    Compare(PreviewShot(), "listagem");
}

TEST_F(ReportGolden, AGroupedReportWithDrawingsAndABarcode)
{
    Design(12, "SELECT ID, GRUPO, NOME, VALOR FROM ITENS ORDER BY GRUPO, ID", true);
    auto* ellipse = Make<TRLDraw>(form.get(), header, "Elipse", {440, 2, 60, 34});
    ellipse->SetDrawKind(dkElipse);
    ellipse->Brush()->SetStyle(bsSolid);
    ellipse->Brush()->SetColor(TColor(0x00C0FF));  // orange: blue-green-red order
    auto* arrow = Make<TRLDraw>(form.get(), header, "Seta", {520, 2, 50, 34});
    arrow->SetDrawKind(dkCustom);
    arrow->DrawData()->SetText("0 3\n6 3\n6 0\n10 5\n6 10\n6 7\n0 7");
    arrow->Brush()->SetStyle(bsSolid);
    arrow->Brush()->SetColor(TColor(0x804000));
    auto* code = Make<TRLBarcode>(form.get(), footer, "Codigo", {0, 0, 200, 24});
    code->SetCaption("VELMORA-123");
    Compare(PreviewShot(), "agrupado");
}

TEST_F(ReportGolden, ALandscapePage)
{
    Design(40, "SELECT ID, GRUPO, NOME, VALOR FROM ITENS ORDER BY ID", false);
    rl->PageSetup()->SetOrientation(poLandscape);
    auto* frame = Make<TRLDraw>(form.get(), header, "Moldura", {0, 0, 1046, 38});
    frame->SetDrawKind(dkRectangle);
    frame->Brush()->SetStyle(bsClear);  // the title shows through
    auto* note = Make<TRLMemo>(form.get(), header, "Nota", {700, 4, 300, 32});
    note->Lines()->SetText("Emitido pelo sistema\nem paisagem");
    const QImage shot = PreviewShot();
    EXPECT_GT(shot.width(), shot.height());
    Compare(shot, "paisagem");
}
