// Behaviour of the standard and additional controls as a user works them:
// grouped speed buttons, radio exclusion, check states, typing, lists, masks,
// bitmap button kinds, scroll limits, radio groups, timers, check lists.
#include "platform/controls/Buttons.h"
#include "platform/controls/ExtCtrls.h"
#include "platform/controls/Forms.h"
#include "platform/controls/Mask.h"
#include "platform/controls/Registration.h"
#include "platform/rtti/PropAccess.h"
#include "platform/streaming/Reader.h"
#include "platform/streaming/TextForm.h"
#include "platform/streaming/Writer.h"
#include "support/QtGTest.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QTest>
#include <QTextEdit>
#include <gtest/gtest.h>

namespace {

// Each test gets a fresh form, already shown so that mouse and key events reach its controls. The
// form is a member, so it is constructed before SetUp runs and destroyed after the test body.
struct StdTest : ::testing::Test {
    void SetUp() override
    {
        InitApplication();
        controls::RegisterClasses();
        form.SetName("F");
        form.SetBounds(0, 0, 500, 400);
        form.Show();
    }
    // The form owns whatever is made, even when another parent is given, so tests never free their
    // controls.
    template <class C> C* Make(TWinControl* parent = nullptr)
    {
        auto* c = new C(&form);
        c->SetParent(parent ? parent : &form);
        return c;
    }
    // Counts the events raised and remembers their Sender.
    MethodRef Counter(int& n, TObject** sender = nullptr)
    {
        // The counter is held by reference and the sender through its pointer, so the test's
        // variables must live as long as the control can raise the event. Argument 0 is the
        // Sender.
        return MethodRef("Handler", [&n, sender](QVariantList& a) {
            ++n;
            if (sender) *sender = a[0].value<TObject*>();
        });
    }
    void ClickAt(TControl* c) { QTest::mouseClick(c->Widget(), Qt::LeftButton, {}, QPoint(5, 5)); }
    TForm form{nullptr};
};

// Covers the rules of a group: the same index under the same parent, at most one button down, and
// a release only with AllowAllUp.
TEST_F(StdTest, SpeedButtonsOfOneGroupActAsRadioButtons)
{
    auto* a = Make<TSpeedButton>();
    auto* b = Make<TSpeedButton>();
    auto* plain = Make<TSpeedButton>();
    auto* panel = Make<TPanel>();
    auto* elsewhere = Make<TSpeedButton>(panel);
    for (TSpeedButton* s : {a, b, elsewhere}) s->SetGroupIndex(1);
    // Sets the buttons side by side so that a click at (5, 5) lands on the one intended.
    a->SetLeft(30); b->SetLeft(60); plain->SetLeft(90);
    int clicks = 0;
    TObject* sender = nullptr;
    b->OnClick = Counter(clicks, &sender);
    elsewhere->SetDown(true);

    ClickAt(a);
    EXPECT_TRUE(a->Down());
    ClickAt(b);
    EXPECT_TRUE(b->Down());
    EXPECT_FALSE(a->Down());
    EXPECT_TRUE(elsewhere->Down()) << "another parent is another group";
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(sender, b);

    ClickAt(b);  // the down one stays down unless all may be up
    EXPECT_TRUE(b->Down());
    // A click on the button that is already down changes nothing but still raises OnClick.
    EXPECT_EQ(clicks, 2);
    a->SetAllowAllUp(true);  // the whole group follows
    EXPECT_TRUE(b->AllowAllUp());
    ClickAt(b);
    EXPECT_FALSE(b->Down());

    ClickAt(plain);
    EXPECT_FALSE(plain->Down()) << "a button out of any group never stays down";
    // Index 0 means no group, so setting Down in code is ignored as well.
    plain->SetDown(true);
    EXPECT_FALSE(plain->Down());
}

// Exclusion works among siblings: the checked button in the panel must survive what happens on the
// form.
TEST_F(StdTest, RadioButtonsBesideEachOtherExcludeEachOther)
{
    auto* r1 = Make<TRadioButton>();
    auto* r2 = Make<TRadioButton>();
    auto* panel = Make<TPanel>();
    auto* other = Make<TRadioButton>(panel);
    r2->SetTop(30);
    other->SetChecked(true);
    int clicks = 0;
    r1->OnClick = Counter(clicks);
    r2->SetChecked(true);
    r1->SetChecked(true);
    EXPECT_FALSE(r2->Checked());
    EXPECT_TRUE(other->Checked());
    // Checking r1 in code raises its OnClick once; the earlier change to r2 left r1 unchecked and
    // raised nothing on it.
    EXPECT_EQ(clicks, 1);

    QTest::mouseClick(r2->Widget(), Qt::LeftButton, {}, QPoint(6, 8));
    EXPECT_TRUE(r2->Checked());
    EXPECT_FALSE(r1->Checked());
    // The Qt button is checked as well as the control, because the two states are held apart and
    // must agree.
    EXPECT_FALSE(static_cast<QRadioButton*>(r1->Widget())->isChecked());
    QTest::mouseClick(r2->Widget(), Qt::LeftButton, {}, QPoint(6, 8));
    EXPECT_TRUE(r2->Checked()) << "clicking a checked radio button leaves it checked";
}

// From unchecked, three clicks go to grayed, checked and back to unchecked, with one OnClick for
// each.
TEST_F(StdTest, CheckBoxClicksCycleThroughGrayedWhenAllowed)
{
    auto* c = Make<TCheckBox>();
    int clicks = 0;
    c->OnClick = Counter(clicks);
    c->SetAllowGrayed(true);
    std::vector<TCheckBoxState> seen;
    for (int i = 0; i < 3; ++i) {
        QTest::mouseClick(c->Widget(), Qt::LeftButton, {}, QPoint(6, 8));
        seen.push_back(c->State());
    }
    EXPECT_EQ(seen, (std::vector<TCheckBoxState>{cbGrayed, cbChecked, cbUnchecked}));
    EXPECT_EQ(clicks, 3);
    c->SetChecked(true);  // a change in code clicks too
    EXPECT_EQ(clicks, 4);
    EXPECT_EQ(static_cast<QCheckBox*>(c->Widget())->checkState(), Qt::Checked);
}

TEST_F(StdTest, EditFollowsTypingWithCharCaseAndRaisesOnChange)
{
    auto* e = Make<TEdit>();
    e->SetCharCase(ecUpperCase);
    int changes = 0;
    e->OnChange = Counter(changes);
    e->SetFocus();
    QTest::keyClicks(e->Widget(), "abc");
    EXPECT_EQ(e->Text(), "ABC");
    EXPECT_EQ(static_cast<QLineEdit*>(e->Widget())->text(), "ABC");
    // One change per key typed; the conversion to upper case must not raise a second one.
    EXPECT_EQ(changes, 3);
    e->SetText("xy");
    EXPECT_EQ(e->Text(), "XY");
    EXPECT_EQ(changes, 4);
    EXPECT_THROW(e->SetMaxLength(-1), EInvalidOperation);
    e->SetMaxLength(3);
    e->SetText("");
    // The limit of 3 takes the first three letters and drops the rest of the typing.
    QTest::keyClicks(e->Widget(), "abcdef");
    EXPECT_EQ(e->Text(), "ABC");
}

// Edits go both ways: lines added in code show in the widget, and typing in the widget shows in
// Lines. The widget separates lines with LF while Text uses CR LF.
TEST_F(StdTest, MemoLinesAndWidgetStayInStep)
{
    auto* m = Make<TMemo>();
    m->Lines()->Add("one");
    m->Lines()->Add("two");
    auto* edit = static_cast<QTextEdit*>(m->Widget());
    EXPECT_EQ(edit->toPlainText(), "one\ntwo");
    EXPECT_EQ(m->Text(), "one\r\ntwo");
    m->SetFocus();
    // Typing goes in at the cursor, so it is moved behind "two" first.
    edit->moveCursor(QTextCursor::End);
    QTest::keyClick(edit, Qt::Key_Return);
    QTest::keyClicks(edit, "three");
    EXPECT_EQ(m->Lines()->ToStringList(), QStringList({"one", "two", "three"}));
    m->SetWantReturns(false);
    QTest::keyClick(edit, Qt::Key_Return);
    // With WantReturns off the Return key adds no line, so the count stays at 3.
    EXPECT_EQ(m->Lines()->Count(), 3);
    m->SetReadOnly(true);
    QTest::keyClicks(edit, "x");
    EXPECT_EQ(m->Lines()->Get(2), "three");
}

TEST_F(StdTest, ItemIndexOutOfRangeIsRefusedAndChangesNothing)
{
    auto* l = Make<TListBox>();
    auto* c = Make<TComboBox>();
    auto* g = Make<TRadioGroup>();
    for (TStrings* s : {l->Items(), c->Items(), g->Items()}) s->SetCommaText("a,b,c");
    l->SetItemIndex(1);
    c->SetItemIndex(1);
    g->SetItemIndex(1);
    // With three items the last valid index is 2, so 3 is the first one past the end.
    EXPECT_THROW(l->SetItemIndex(3), EListError);
    EXPECT_THROW(c->SetItemIndex(-2), EListError);
    EXPECT_THROW(g->SetItemIndex(5), EListError);
    EXPECT_EQ(l->ItemIndex(), 1);
    EXPECT_EQ(c->ItemIndex(), 1);
    // The combo's text is checked too, since a setter that cleared it before throwing would pass
    // on the index alone.
    EXPECT_EQ(c->Text(), "b");
    EXPECT_EQ(g->ItemIndex(), 1);
    EXPECT_EQ(static_cast<QListWidget*>(l->Widget())->currentRow(), 1);
    EXPECT_TRUE(g->Button(1)->isChecked());
}

// An index is refused while its item does not exist, as the previous test shows. If the stream
// gave ItemIndex 2 before the three items, reading would fail, so the order of the properties
// matters.
TEST_F(StdTest, ListsReadTheirItemIndexAfterTheirItems)
{
    auto* l = Make<TListBox>();
    l->SetName("L");
    l->Items()->SetCommaText("x,y,z");
    l->SetItemIndex(2);
    l->SetSorted(true);
    QByteArray bin;
    TWriter w(bin);
    w.WriteRootComponent(l);
    TReader r(bin);
    TForm other(nullptr);
    // Owner and parent are set before reading, so that the list created from the stream has a form
    // to live in.
    r.SetOwner(&other);
    r.SetParent(&other);
    auto* copy = As<TListBox>(r.ReadRootComponent(nullptr));
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->Items()->ToStringList(), QStringList({"x", "y", "z"}));
    EXPECT_EQ(copy->ItemIndex(), 2);
    copy->Items()->Add("a");  // sorted: goes first, the selection follows its item
    EXPECT_EQ(copy->Items()->Get(0), "a");
    // "a" goes in at 0 and moves "z" from 2 to 3; the index follows the item rather than staying
    // on the number.
    EXPECT_EQ(copy->ItemIndex(), 3);
}

TEST_F(StdTest, ComboSelectionByTheUserRaisesOnChangeWithTheItemText)
{
    auto* c = Make<TComboBox>();
    c->Items()->SetCommaText("red,green,blue");
    c->SetStyle(csDropDownList);
    int changes = 0;
    TObject* sender = nullptr;
    c->OnChange = Counter(changes, &sender);
    auto* q = static_cast<QComboBox*>(c->Widget());
    q->setFocus();
    // Nothing is selected at first, so one press of Down picks item 0.
    QTest::keyClick(q, Qt::Key_Down);
    EXPECT_EQ(c->ItemIndex(), 0);
    EXPECT_EQ(c->Text(), "red");
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(sender, c);
    c->SetText("blue");  // a list without an edit: the text picks the item
    EXPECT_EQ(c->ItemIndex(), 2);
    c->SetText("purple");
    // A text that matches no item is ignored and leaves "blue" selected.
    EXPECT_EQ(c->ItemIndex(), 2);
    EXPECT_EQ(changes, 1) << "changes made in code raise no OnChange";
}

// The mask has three fields split by semicolons: the pattern, whether Text keeps the literals, and
// the blank character. With 0 the text is "1234567890", with 1 it is "(123)456-7890"; EditText has
// the literals either way.
TEST_F(StdTest, EditMaskShapesTheTextAndABadMaskChangesNothing)
{
    auto* m = Make<TMaskEdit>();
    m->SetEditMask("(999)000-0000;0;_");
    m->SetFocus();
    auto* line = static_cast<QLineEdit*>(m->Widget());
    // The mask fills from the cursor on, so typing has to begin at the first position.
    line->home(false);
    QTest::keyClicks(line, "1234567890");
    EXPECT_EQ(m->EditText(), "(123)456-7890");
    EXPECT_EQ(m->Text(), "1234567890");
    m->SetEditMask("(999)000-0000;1;_");
    EXPECT_EQ(m->Text(), "(123)456-7890");
    // In turn: a backslash with nothing after it, a second field other than 0 or 1, a blank of two
    // characters, and a fourth field. Each must throw before the old mask or text is touched.
    for (const char* bad : {"000\\", "00;2;_", "00;1;__", "00;1;_;x"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(m->SetEditMask(bad), EInvalidOperation);
        EXPECT_EQ(m->EditMask(), "(999)000-0000;1;_");
        EXPECT_EQ(m->Text(), "(123)456-7890");
    }
    // Shows the translation into Qt's mask letters: L becomes A, a becomes n, the escaped A stays
    // literal, and the blank, here a space, follows the semicolon.
    EXPECT_EQ(ParseEditMask(">LL-aa\\A;1; ").qtMask, ">AA-nn\\A; ");
}

// Setting a kind fills in caption, result and default. Only Kind is streamed, since reading it
// back yields the others.
TEST_F(StdTest, BitBtnKindsSetCaptionResultAndDefaultAndStreamOnlyTheKind)
{
    auto* b = Make<TBitBtn>();
    b->SetName("B");
    b->SetKind(bkOK);
    EXPECT_EQ(b->Caption(), "OK");
    EXPECT_EQ(b->ModalResult(), mrOk);
    EXPECT_TRUE(b->Default());
    QByteArray bin;
    TWriter w(bin);
    w.WriteRootComponent(b);
    qsizetype pos = 0;
    QByteArray text;
    streaming::ObjectBinaryToText(bin, pos, text);
    EXPECT_TRUE(text.contains("Kind = bkOK"));
    EXPECT_FALSE(text.contains("ModalResult"));
    EXPECT_FALSE(text.contains("Caption"));
    b->SetModalResult(mrCancel);
    EXPECT_EQ(b->Kind(), bkCustom) << "a changed setting makes the kind custom";

    auto* close = Make<TBitBtn>();
    close->SetKind(bkClose);
    int clicks = 0;
    close->OnClick = Counter(clicks);
    EXPECT_TRUE(form.Showing());
    close->Click();
    EXPECT_FALSE(form.Visible()) << "a close button closes its form";
    // The close kind shuts the form in place of raising OnClick.
    EXPECT_EQ(clicks, 0);
}

TEST_F(StdTest, ScrollBarKeepsPositionInRangeAndRefusesABadRange)
{
    auto* s = Make<TScrollBar>();
    int changes = 0;
    s->OnChange = Counter(changes);
    // The value is brought down to the maximum of 100 rather than refused, with a single OnChange.
    s->SetPosition(150);
    EXPECT_EQ(s->Position(), 100);
    EXPECT_EQ(changes, 1);
    // A minimum above the maximum throws and must leave both ends as they were.
    EXPECT_THROW(s->SetMin(200), EInvalidOperation);
    EXPECT_EQ(s->Min(), 0);
    EXPECT_EQ(s->Max(), 100);
    // Lowering the maximum below the position pulls the position down with it, from 100 to 50.
    s->SetMax(50);
    EXPECT_EQ(s->Position(), 50);
    s->SetKind(sbVertical);
    EXPECT_EQ(s->Width(), 17);
    EXPECT_EQ(s->Height(), 121);
}

TEST_F(StdTest, RadioGroupMakesButtonsFromItemsAndClicksChangeItemIndex)
{
    auto* g = Make<TRadioGroup>();
    g->SetBounds(10, 10, 200, 120);
    g->Items()->SetCommaText("um,dois,tres,quatro");
    g->SetColumns(2);
    ASSERT_EQ(g->ButtonCount(), 4);
    EXPECT_EQ(g->Button(2)->text(), "tres");
    // Buttons fill a column from top to bottom before the next one starts: four items in two
    // columns put 0 and 1 on the left, 2 and 3 on the right.
    EXPECT_GT(g->Button(2)->x(), g->Button(0)->x()) << "two columns";
    int clicks = 0;
    g->OnClick = Counter(clicks);
    // Clicks near the left edge at half height, where the round mark is drawn.
    QTest::mouseClick(g->Button(3), Qt::LeftButton, {}, QPoint(8, g->Button(3)->height() / 2));
    EXPECT_EQ(g->ItemIndex(), 3);
    EXPECT_EQ(clicks, 1);
    g->Items()->Delete(0);
    EXPECT_EQ(g->ButtonCount(), 3);
}

TEST_F(StdTest, ShapeRepaintsWhenItsBrushChanges)
{
    auto* s = Make<TShape>();
    s->SetBounds(0, 0, 40, 40);
    s->Brush()->SetColor(clLime);
    // Reads the centre of the 40 by 40 shape; the mask drops the alpha byte and leaves red, green
    // and blue.
    EXPECT_EQ(s->Widget()->grab().toImage().pixel(20, 20) & 0xFFFFFF, 0x00FF00u);
    s->Brush()->SetColor(clBlue);
    EXPECT_EQ(s->Widget()->grab().toImage().pixel(20, 20) & 0xFFFFFF, 0x0000FFu);
    // The outline lies inside the control on every side.
    const QImage framed = s->Widget()->grab().toImage();
    // The middle of the four edges, at 0 and 39, must be black: a pen centred on the border would
    // be cut off on some side.
    for (QPoint edge : {QPoint(0, 20), QPoint(20, 0), QPoint(39, 20), QPoint(20, 39)})
        EXPECT_EQ(framed.pixel(edge) & 0xFFFFFF, 0u) << edge.x() << "," << edge.y();
    s->SetShape(stCircle);
    // A circle does not reach the corner, so the pixel at (1, 1) no longer has the brush colour.
    EXPECT_NE(s->Widget()->grab().toImage().pixel(1, 1) & 0xFFFFFF, 0x0000FFu);
}

TEST_F(StdTest, TimerRaisesOnTimerOnlyWhileEnabled)
{
    // Made without Make because a timer has an owner but no parent.
    auto* t = new TTimer(&form);
    int ticks = 0;
    TObject* sender = nullptr;
    t->OnTimer = Counter(ticks, &sender);
    t->SetInterval(10);
    QTest::qWait(80);
    // Only asks for at least one tick in 80 ms at an interval of 10, so a slow machine does not
    // fail the test.
    EXPECT_GT(ticks, 0);
    EXPECT_EQ(sender, t);
    t->SetEnabled(false);
    const int before = ticks;
    QTest::qWait(50);
    EXPECT_EQ(ticks, before);
}

TEST_F(StdTest, CheckListBoxKeepsStatesWithTheirItems)
{
    auto* c = Make<TCheckListBox>();
    c->Items()->SetCommaText("a,b,c");
    c->SetChecked(2, true);
    // The insertion moves "c" from 2 to 3, and its check has to move with it instead of staying at
    // index 2.
    c->Items()->Insert(0, "first");
    EXPECT_TRUE(c->Checked(3));
    EXPECT_FALSE(c->Checked(2));
    int checks = 0;
    c->OnClickCheck = Counter(checks);
    auto* list = static_cast<QListWidget*>(c->Widget());
    EXPECT_EQ(list->item(3)->checkState(), Qt::Checked);
    list->item(1)->setCheckState(Qt::Checked);  // as the user's click on the box does
    EXPECT_TRUE(c->Checked(1));
    EXPECT_EQ(checks, 1);
    EXPECT_THROW(c->Checked(9), EListError);
}

} // namespace
