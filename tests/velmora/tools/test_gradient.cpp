// The gradient background: each row, column or diagonal in the colour of its
// step, truncating channel arithmetic, empty spans, Swap and the defaults.
#include "platform/controls/ExtCtrls.h"
#include "platform/controls/Forms.h"
#include "platform/streaming/Reader.h"
#include "platform/streaming/TextForm.h"
#include "support/QtGTest.h"
#include "velmora/tools/MUGrdnt.h"
#include "velmora/tools/ToolRegistration.h"

#include <gtest/gtest.h>

namespace {

// The form owns the gradient built on it, so no test deletes g. Red is a colour that no pixel
// check expects. SetUp gives g no size, so the tests that compare pixels call SetBounds first.
struct GradientTest : ::testing::Test {
    void SetUp() override
    {
        InitApplication();
        RegisterToolComponents();
        form.SetBounds(0, 0, 200, 200);
        form.SetColor(clRed);
        g = new TMUGradient(&form);
        g->SetParent(&form);
        // A new gradient starts as alClient, and the form would then size it. With alNone the
        // bounds a test sets stay in force.
        g->SetAlign(alNone);
    }
    QImage Grab()
    {
        // The form is shown before the grab, and each call renders the widget anew, so properties
        // changed since the last grab are in the image.
        form.Show();
        return g->Widget()->grab().toImage();
    }
    TForm form{nullptr};
    TMUGradient* g = nullptr;
};

// One channel of step i of n, written out the long way: a signed difference
// and a quotient truncated toward zero (never floored).
int Channel(int a, int b, int i, int n)
{
    // The magnitude is divided first and the sign put back afterwards. From 200 to 5 at step 1 of
    // 23: diff is -195, 195 / 23 gives 8, and 200 - 8 is 192. n must not be zero.
    const long diff = long(b) - a;
    long q = (long(i) * (diff < 0 ? -diff : diff)) / n;
    if (diff < 0) q = -q;
    return int((a + q) & 0xFF);
}

// qRgb sets the alpha byte to 255, so callers mask both sides with 0xFFFFFF and compare the colour
// channels alone.
QRgb Expected(QRgb start, QRgb end, int i, int n)
{
    return qRgb(Channel(qRed(start), qRed(end), i, n), Channel(qGreen(start), qGreen(end), i, n),
                Channel(qBlue(start), qBlue(end), i, n));
}

// step gives a pixel's position along the gradient and span the number of steps, which is the
// divisor in Channel. For gdChord2 at 37 by 23 the steps run from 1 at the bottom left to 59 at
// the top right, out of 60.
struct Case {
    TGradDirection dir;
    int (*step)(int x, int y, int w, int h);
    int (*span)(int w, int h);
};

TEST_F(GradientTest, EveryPixelHasTheColourOfItsRowColumnOrDiagonal)
{
    const QRgb start = qRgb(10, 200, 30), end = qRgb(250, 5, 130);
    g->SetColorStart(RGBColor(10, 200, 30));
    g->SetColorEnd(RGBColor(250, 5, 130));
    // Unequal sides make a mix-up of width and height show as wrong pixels.
    g->SetBounds(0, 0, 37, 23);
    const Case cases[] = {
        {gdUpDown, [](int, int y, int, int) { return y; }, [](int, int h) { return h; }},
        {gdLeftRight, [](int x, int, int, int) { return x; }, [](int w, int) { return w; }},
        {gdChord1, [](int x, int y, int, int) { return x + y; }, [](int w, int h) { return w + h; }},
        {gdChord2, [](int x, int y, int, int h) { return x + h - y; }, [](int w, int h) { return w + h; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.dir));
        g->SetDirection(c.dir);
        const QImage img = Grab();
        ASSERT_EQ(img.size(), QSize(37, 23));
        // Mismatches are counted, so a bad direction gives one failure and not up to 851.
        int wrong = 0;
        for (int y = 0; y < 23; ++y)
            for (int x = 0; x < 37; ++x)
                if ((img.pixel(x, y) & 0xFFFFFF) != (Expected(start, end, c.step(x, y, 37, 23), c.span(37, 23)) & 0xFFFFFF))
                    ++wrong;
        EXPECT_EQ(wrong, 0);
    }
    // Truncation toward zero on a falling channel: 200 + 1 * (5 - 200) / 23 is 192, not 191.
    g->SetDirection(gdUpDown);
    EXPECT_EQ(qGreen(Grab().pixel(5, 1)), 192);
    EXPECT_EQ(Grab().pixel(5, 0) & 0xFFFFFF, start & 0xFFFFFF);
}

TEST_F(GradientTest, EqualColoursFillTheWholeArea)
{
    g->SetColorStart(RGBColor(40, 90, 160));
    g->SetColorEnd(RGBColor(40, 90, 160));
    g->SetBounds(0, 0, 30, 20);
    for (TGradDirection d : {gdUpDown, gdLeftRight, gdChord1, gdChord2}) {
        g->SetDirection(d);
        const QImage img = Grab();
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) ASSERT_EQ(img.pixel(x, y) & 0xFFFFFF, qRgb(40, 90, 160) & 0xFFFFFF);
    }
}

TEST_F(GradientTest, ZeroSpansPaintNothing)
{
    for (TGradDirection d : {gdUpDown, gdLeftRight, gdChord1, gdChord2}) {
        EXPECT_TRUE(TMUGradient::Render(clBlack, clWhite, d, 0, 0).isNull());
    }
    // One side of 50 does not help when the side the direction runs along is zero: rows for
    // gdUpDown, columns for gdLeftRight.
    EXPECT_TRUE(TMUGradient::Render(clBlack, clWhite, gdUpDown, 50, 0).isNull());
    EXPECT_TRUE(TMUGradient::Render(clBlack, clWhite, gdLeftRight, 0, 50).isNull());
    g->SetBounds(0, 0, 50, 0);
    EXPECT_NO_THROW(Grab());
    g->SetDirection(gdChord1);
    g->SetBounds(0, 0, 0, 0);
    EXPECT_NO_THROW(Grab());
}

// The setter exchanges the colours even when the flag keeps its value. Yellow and navy become navy
// and yellow, then yellow and navy, then navy and yellow again, while Swap() ends as false. The
// flag therefore does not tell which way round the colours are.
TEST_F(GradientTest, SwapExchangesTheColoursOnEveryAssignment)
{
    g->SetColorStart(clYellow);
    g->SetColorEnd(clNavy);
    g->SetSwap(true);
    EXPECT_EQ(g->ColorStart(), clNavy);
    EXPECT_EQ(g->ColorEnd(), clYellow);
    g->SetSwap(true);
    EXPECT_EQ(g->ColorStart(), clYellow);
    EXPECT_EQ(g->ColorEnd(), clNavy);
    g->SetSwap(false);  // whatever the value assigned
    EXPECT_EQ(g->ColorStart(), clNavy);
    EXPECT_FALSE(g->Swap());
}

TEST_F(GradientTest, ReadingSwapTrueShowsTheStoredColoursExchanged)
{
    // Swap stands last in the text, after the two colours it exchanges.
    const QByteArray text = "object G: TMUGradient\n  ColorStart = clRed\n  ColorEnd = clLime\n  Swap = True\nend\n";
    qsizetype pos = 0;
    QByteArray bin;
    streaming::ObjectTextToBinary(text, pos, bin);
    TReader r(bin);
    auto* read = As<TMUGradient>(r.ReadRootComponent(nullptr));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->ColorStart(), clLime);
    EXPECT_EQ(read->ColorEnd(), clRed);
    read->Free();
}

TEST_F(GradientTest, DefaultsFillTheParentOpaquely)
{
    TPanel* host = new TPanel(&form);
    host->SetParent(&form);
    auto* fresh = new TMUGradient(&form);
    // The defaults are checked before the gradient gets a parent, because alignment then changes
    // its bounds.
    EXPECT_EQ(fresh->Align(), alClient);
    EXPECT_EQ(fresh->ColorStart(), clBlack);
    EXPECT_EQ(fresh->ColorEnd(), clBlue);
    EXPECT_EQ(fresh->Direction(), gdUpDown);
    EXPECT_TRUE(fresh->ControlStyle().Contains(csOpaque));
    // csOpaque is taken off the panel first, so finding it there later proves that SetParent put
    // it on.
    host->SetControlStyle(host->ControlStyle() - TControlStyle{csOpaque});
    fresh->SetParent(host);
    EXPECT_TRUE(host->ControlStyle().Contains(csOpaque));
    EXPECT_EQ(fresh->BoundsRect(), host->AdjustClientRect());
}

} // namespace
