// The page button: a click shows its sheet on its page control and does
// nothing else; references to freed components are dropped.
#include "platform/controls/Forms.h"
#include "support/QtGTest.h"
#include "velmora/designer/DesignerRegistration.h"
#include "velmora/designer/UBotaoActivePage.h"

#include <QTest>
#include <gtest/gtest.h>

namespace {

// Clicks a page button with the real mouse path and looks at which sheet the page controls show
// afterwards. MakePages builds two page controls that start on their first sheets, so a wrong
// switch shows on either of them. The OnClick handler counts its calls, and the tests expect that
// count to stay at zero. Page controls, sheets and button are created with the form as owner.
struct PageButtonTest : ::testing::Test {
    void SetUp() override
    {
        InitApplication();
        RegisterDesignerComponents();
        form.SetBounds(0, 0, 400, 300);
        pages = MakePages(first, second);
        other = MakePages(foreign, foreign2);
        button = new TBotaoActivePage(&form);
        button->SetParent(&form);
        button->SetBounds(300, 250, 75, 25);
        button->OnClick = MethodRef("BClick", [this](QVariantList&) { ++clicks; });
        form.Show();
    }
    // Hands the two sheets back through the reference parameters and leaves the first one active,
    // the state the tests compare against.
    TPageControl* MakePages(TTabSheet*& a, TTabSheet*& b)
    {
        auto* pc = new TPageControl(&form);
        pc->SetParent(&form);
        pc->SetBounds(0, 0, 200, 120);
        a = new TTabSheet(&form);
        a->SetPageControl(pc);
        b = new TTabSheet(&form);
        b->SetPageControl(pc);
        pc->SetActivePage(a);
        return pc;
    }
    void UserClick() { QTest::mouseClick(button->Widget(), Qt::LeftButton); }

    TForm form{nullptr};
    TPageControl* pages = nullptr;
    TPageControl* other = nullptr;
    TTabSheet *first = nullptr, *second = nullptr, *foreign = nullptr, *foreign2 = nullptr;
    TBotaoActivePage* button = nullptr;
    int clicks = 0;
};

TEST_F(PageButtonTest, ClickShowsTheSheetAndNothingElse)
{
    button->SetKind(bkOK);  // a kind with a modal result: the click still passes none
    button->SetPageControl(pages);
    button->SetActivePage(second);
    UserClick();
    EXPECT_EQ(pages->ActivePage(), second);
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(form.ModalResult(), mrNone);
}

TEST_F(PageButtonTest, ASheetOfAnotherPageControlLeavesThePagesAsTheyAre)
{
    button->SetPageControl(pages);
    // foreign2 belongs to the other page control and is not its active sheet, so a switch on
    // either control would be noticed.
    button->SetActivePage(foreign2);
    UserClick();
    EXPECT_EQ(pages->ActivePage(), first);
    EXPECT_EQ(other->ActivePage(), foreign);
}

TEST_F(PageButtonTest, WithoutAPageControlAClickDoesNothing)
{
    button->SetActivePage(second);
    UserClick();
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(pages->ActivePage(), first);
}

TEST_F(PageButtonTest, FreedReferencesAreDropped)
{
    button->SetPageControl(other);
    button->SetActivePage(foreign);
    // The sheet goes first, while its page control is still alive, so the two references are seen
    // to drop one at a time.
    foreign->Free();
    EXPECT_EQ(button->ActivePage(), nullptr);
    other->Free();
    EXPECT_EQ(button->PageControl(), nullptr);
    // Both references are null by now, and the click must cope with that.
    EXPECT_NO_THROW(UserClick());
}

} // namespace
