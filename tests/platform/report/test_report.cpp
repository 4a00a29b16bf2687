// Report design components: page size, margins, band stacking and streaming.
#include "platform/controls/Forms.h"
#include "platform/controls/Registration.h"
#include "platform/report/Report.h"
#include "platform/streaming/FormFile.h"
#include "platform/streaming/TextForm.h"
#include "support/QtGTest.h"

#include <QImage>
#include <gtest/gtest.h>

using namespace streaming;

namespace {
struct ReportTest : ::testing::Test {
    // Runs before each test, so the registrations are repeated within one process and must allow
    // it. The application comes first because Qt widgets cannot exist without one.
    void SetUp() override
    {
        InitApplication();
        controls::RegisterClasses();
        report::RegisterReportClasses();
    }
};

// The design surface's template: a report with header, detail and footer bands.
TRLReport* BuildTemplate(TForm& form)
{
    auto* report = new TRLReport(&form);
    report->SetName("RLReport1");
    report->SetParent(&form);
    // A4 at 96 dots per inch: 210 mm is 793.7 and 297 mm is 1122.5, rounded to 794 and 1123.
    report->SetBounds(0, 32, 794, 1123);
    auto band = [&](const char* name, TRLBandType type, int height) {
        // Owned by the form, so FindComponent on the form finds it; the report is only its parent.
        auto* b = new TRLBand(&form);
        b->SetName(name);
        b->SetBandType(type);
        b->SetHeight(height);
        b->SetParent(report);
        return b;
    };
    // Made out of order on purpose: the report stacks them by type.
    band("RLBand3", btFooter, 24);
    band("RLBand2", btDetail, 24);
    band("RLBand1", btHeader, 51);
    return report;
}

void ExpectTemplate(TComponent& root)
{
    auto* report = As<TRLReport>(root.FindComponent("RLReport1"));
    // A failed ASSERT leaves this helper only; the calling test goes on.
    ASSERT_NE(report, nullptr);
    EXPECT_EQ(report->BoundsRect(), QRect(0, 32, 794, 1123));
    EXPECT_EQ(report->Font()->Name(), "Arial");
    EXPECT_EQ(report->Font()->Size(), 10);
    EXPECT_TRUE(report->ForcePrepare());
    // Bounds are relative to the report. The 10 mm margin is 38 pixels, the width 794 - 2 * 38 =
    // 718, and each top is the one above plus its height: 38 + 51 = 89, 89 + 24 = 113.
    struct Expected { const char* name; TRLBandType type; QRect bounds; };
    for (const Expected& e : {Expected{"RLBand1", btHeader, QRect(38, 38, 718, 51)},
                              Expected{"RLBand2", btDetail, QRect(38, 89, 718, 24)},
                              Expected{"RLBand3", btFooter, QRect(38, 113, 718, 24)}}) {
        auto* band = As<TRLBand>(root.FindComponent(e.name));
        ASSERT_NE(band, nullptr) << e.name;
        EXPECT_EQ(band->Parent(), report) << e.name;
        EXPECT_EQ(band->BandType(), e.type) << e.name;
        EXPECT_EQ(band->BoundsRect(), e.bounds) << e.name;
    }
}
} // namespace

TEST_F(ReportTest, DefaultsAreAnA4PortraitPageWithTenMillimetreMargins)
{
    TRLReport report(nullptr);
    EXPECT_EQ(report.Width(), 794);
    EXPECT_EQ(report.Height(), 1123);
    EXPECT_EQ(report.PageSetup()->PaperSize(), fpA4);
    EXPECT_EQ(report.PrintableRect(), QRect(38, 38, 718, 1047));
    EXPECT_TRUE(report.ForcePrepare());
    EXPECT_EQ(TRLBand(nullptr).BandType(), btDetail);

    report.PageSetup()->SetOrientation(poLandscape);
    EXPECT_EQ(QSize(report.Width(), report.Height()), QSize(1123, 794));
    report.Margins()->SetLeftMargin(20);
    // 20 mm is 75.6 pixels, rounded to 76.
    EXPECT_EQ(report.PrintableRect().left(), 76);
    EXPECT_THROW(report.Margins()->SetTopMargin(-1), EInvalidOperation);
    EXPECT_EQ(report.Margins()->TopMargin(), 10);
}

TEST_F(ReportTest, TemplateBuildsAndStreamsOutAndIn)
{
    TForm form(nullptr);
    form.SetName("FormForma");
    TRLReport* report = BuildTemplate(form);
    ExpectTemplate(form);

    // A taller header pushes the bands below it down.
    As<TRLBand>(form.FindComponent("RLBand1"))->SetHeight(60);
    // 38 + 60 = 98. The -1 makes a component of another type fail the comparison instead of being
    // used as a band.
    EXPECT_EQ(form.FindComponent("RLBand2")->Is<TRLBand>() ? As<TRLBand>(form.FindComponent("RLBand2"))->Top() : -1, 98);
    // Put back, since the form read below is checked against the height of 51.
    As<TRLBand>(form.FindComponent("RLBand1"))->SetHeight(51);

    TForm other(nullptr);
    const QByteArray file = WriteFormFile(&form);
    // The form file begins with a resource header, which the text conversion must not see.
    const QByteArray text = ObjectsBinaryToText(file.mid(FormResourceDataOffset(file)));
    EXPECT_TRUE(text.contains("BandType = btHeader")) << text.constData();
    EXPECT_FALSE(text.contains("BandType = btDetail"));  // the default is not written
    EXPECT_TRUE(text.contains("Margins.LeftMargin")) << text.constData();
    ReadFormFile(file, &other);
    ExpectTemplate(other);
    EXPECT_EQ(As<TRLReport>(other.FindComponent("RLReport1"))->Margins()->LeftMargin(), 10);
    // The report and its three bands, all owned by the form.
    EXPECT_EQ(other.ComponentCount(), 4);
}

TEST_F(ReportTest, FreeingTheDataSourceClearsTheReference)
{
    TForm form(nullptr);
    TRLReport* report = BuildTemplate(form);
    auto* source = new TDataSource(&form);
    report->SetDataSource(source);
    // The form owns the source too, so deleting it directly has to detach it from both the form
    // and the report; otherwise each would keep a dangling pointer.
    delete source;
    EXPECT_EQ(report->DataSource(), nullptr);
}

TEST_F(ReportTest, LooksLikeAPageWithBands)
{
    TForm form(nullptr);
    form.SetBounds(0, 0, 820, 400);
    BuildTemplate(form);
    form.Show();
    QImage shot = form.Widget()->grab().toImage();
    shot.save(QStringLiteral(VELMORA_BINARY_DIR "/report_template.png"));
    // Inside the header band, away from its outline, the page is white.
    EXPECT_EQ(shot.pixelColor(300, 32 + 60), QColor(Qt::white));
}
