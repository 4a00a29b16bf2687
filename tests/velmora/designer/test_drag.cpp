// Grab handles, moving and sizing: grid, proportional and centre sizing, the
// host's veto, align to grid, one-pixel keys, cancelled drags, confinement.
#include "DesignerFixture.h"

// Drives the designer with presses, moves and releases on a real form and compares the resulting
// bounds with figures worked out by hand. Handlers on AfterMove and AfterSized count finished
// operations, while UndoCount shows which of them were recorded. The fixture clears the options
// before each test, so a test that needs the grid or a sizing mode sets it itself. Expected
// positions build on the fixture's layout, with button1 at (20, 20) sized 80 by 24, and change
// with it.
TEST_F(DesignerTest, GridSnapsTheDistanceMovedHalfToEven)
{
    designer->Options = {rtdSnapToGrid};
    designer->GridX = designer->GridY = 4;
    button1->SetBounds(3, 21, 80, 24);
    struct Case { QPoint move; QPoint offset; } cases[] = {
        {{5, 6}, {4, 8}},     // 1.25 -> 1, 1.5 -> 2
        {{10, -2}, {8, 0}},   // 2.5 -> 2, -0.5 -> 0
        {{14, 1}, {16, 0}},   // 3.5 -> 4
    };
    // The cases build on one another: Left goes 3, 7, 15, 31 and stays 3 off the grid throughout.
    for (const Case& c : cases) {
        const QPoint at(button1->Left(), button1->Top());
        const QPoint from = Mid(button1);
        Drag(from, from + c.move);
        EXPECT_EQ(QPoint(button1->Left(), button1->Top()), at + c.offset) << c.move.x() << "," << c.move.y();
    }
    EXPECT_EQ(button1->Left() % 4, 3);  // the grid applies to the distance, not the position
}

TEST_F(DesignerTest, ReleaseWithoutMovingRecordsNothing)
{
    int afterMove = 0;
    designer->AfterMove.Assign("", [&](QVariantList&) { ++afterMove; });
    Click(Mid(button1));
    EXPECT_EQ(afterMove, 0);
    EXPECT_EQ(designer->UndoCount(), 0);
    EXPECT_TRUE(designer->GrabHandle(0)->Visible());
}

TEST_F(DesignerTest, SizingFromTheHandles)
{
    // The target starts 100 by 50, a ratio of 2 to 1. With the proportional option, the corner
    // edge dragged further leads: (5, 20) makes the height 70, so the width becomes 140. Handle 0
    // keeps the bottom-right corner in place, hence the new left and top. Centre sizing mirrors
    // the change: 10 on the right edge also takes 10 off the left, giving 120. In the last case
    // the grid turns 11 and 13 into 8 and 16.
    struct Case { TRTDOptions options; int handle; QPoint move; QRect expected; } cases[] = {
        {{rtdProportionalSizing}, 4, {20, 5}, {20, 200, 120, 60}},
        {{rtdProportionalSizing}, 4, {5, 20}, {20, 200, 140, 70}},
        {{rtdProportionalSizing}, 4, {10, 10}, {20, 200, 120, 60}},   // a tie: the width follows
        {{rtdProportionalSizing}, 0, {-20, -5}, {0, 190, 120, 60}},
        {{rtdProportionalSizing}, 3, {20, 5}, {20, 200, 120, 50}},    // edge handles never keep the ratio
        {{rtdProportionalSizing}, 5, {20, 7}, {20, 200, 100, 57}},
        {{rtdCenterSizing}, 3, {10, 0}, {10, 200, 120, 50}},
        {{rtdCenterSizing}, 0, {-4, -6}, {16, 194, 108, 62}},
        {{}, 6, {-10, 10}, {10, 200, 110, 60}},
        {{rtdSnapToGrid}, 4, {11, 13}, {20, 200, 108, 66}},
    };
    auto* target = Make<TPanel>("Target", form, {20, 200, 100, 50});
    int sized = 0;
    designer->AfterSized.Assign("", [&](QVariantList&) { ++sized; });
    for (const Case& c : cases) {
        target->SetBounds(20, 200, 100, 50);
        designer->Options = c.options;
        designer->UnselectAll();
        Click(Mid(target));
        // Read after the click, since the handles sit around the selected control.
        const QPoint from = HandleCentre(designer, c.handle);
        Press(from);
        MoveTo(from + c.move);
        EXPECT_EQ(target->BoundsRect(), QRect(20, 200, 100, 50));  // nothing changes while dragging
        Release(from + c.move);
        EXPECT_EQ(target->BoundsRect(), c.expected) << c.handle << " " << c.move.x() << "," << c.move.y();
        EXPECT_TRUE(designer->GrabHandle(c.handle)->Visible());
        EXPECT_EQ(designer->GrabHandle(4)->BoundsRect().topLeft(),
                  QPoint(c.expected.x() + c.expected.width() - 3, c.expected.y() + c.expected.height() - 3));
    }
    EXPECT_EQ(sized, int(std::size(cases)));
    EXPECT_EQ(designer->UndoCount(), int(std::size(cases)));
}

TEST_F(DesignerTest, ApplySizeVetoAndClickOnAHandle)
{
    Click(Mid(button1));
    QVariantList got;
    int sized = 0;
    designer->AfterSized.Assign("", [&](QVariantList&) { ++sized; });
    // The arguments used here are the control at 1, the old bounds at 2, the proposed bounds at 3
    // and the accept flag at 4.
    designer->OnApplySize.Assign("", [&](QVariantList& a) { got = a; });
    Click(HandleCentre(designer, 4));  // no movement: applied, unchanged, no undo
    ASSERT_EQ(got.size(), 5);
    EXPECT_EQ(got[1].value<TObject*>(), button1);
    EXPECT_EQ(got[2].toRect(), got[3].toRect());
    EXPECT_EQ(sized, 1);
    EXPECT_EQ(designer->UndoCount(), 0);

    // Writing false into the last argument refuses the new size, so neither AfterSized nor an undo
    // record follows.
    designer->OnApplySize.Assign("", [&](QVariantList& a) { got = a; a[4] = false; });
    const QPoint from = HandleCentre(designer, 4);
    Drag(from, from + QPoint(30, 10));
    EXPECT_EQ(got[3].toRect(), QRect(20, 20, 110, 34));
    EXPECT_EQ(button1->BoundsRect(), QRect(20, 20, 80, 24));
    EXPECT_EQ(sized, 1);
    EXPECT_EQ(designer->UndoCount(), 0);
    EXPECT_TRUE(designer->GrabHandle(4)->Visible());
    EXPECT_EQ(designer->GrabHandle(4)->BoundsRect().topLeft(), QPoint(97, 41));
}

TEST_F(DesignerTest, AlignToGrid)
{
    designer->GridX = designer->GridY = 4;
    auto* a = Make<TLabel>("A", form, {2, 6, 10, 10});
    auto* b = Make<TLabel>("B", form, {6, 10, 10, 10});
    auto* c = Make<TLabel>("C", form, {10, 14, 10, 10});
    auto* d = Make<TLabel>("D", form, {14, 2, 10, 10});
    for (TControl* x : {static_cast<TControl*>(a), static_cast<TControl*>(b), static_cast<TControl*>(c),
                        static_cast<TControl*>(d)})
        designer->SelectControl(x);
    int moved = 0;
    designer->AfterMove.Assign("", [&](QVariantList&) { ++moved; });
    designer->AlignToGrid();
    // Here the position itself is rounded, half to even: 2/4 = 0.5 gives 0, 6/4 = 1.5 gives 8,
    // 10/4 = 2.5 gives 8 and 14/4 = 3.5 gives 16.
    EXPECT_EQ((QList<int>{a->Left(), b->Left(), c->Left(), d->Left()}), (QList<int>{0, 8, 8, 16}));
    EXPECT_EQ((QList<int>{a->Top(), b->Top(), c->Top(), d->Top()}), (QList<int>{8, 8, 16, 0}));
    // Four controls move, yet they count as one operation with a single undo record.
    EXPECT_EQ(moved, 1);
    ASSERT_EQ(designer->UndoCount(), 1);
    designer->Undo();
    EXPECT_EQ(QPoint(b->Left(), b->Top()), QPoint(6, 10));
}

TEST_F(DesignerTest, OnePixelKeys)
{
    // The grid is on to show that the keys still step by one pixel.
    designer->Options = {rtdSnapToGrid};
    Click(Mid(button1));
    int moved = 0, sized = 0;
    designer->AfterMove.Assign("", [&](QVariantList&) { ++moved; });
    designer->AfterSized.Assign("", [&](QVariantList&) { ++sized; });
    Key(Qt::Key_Right, Qt::ControlModifier);
    Key(Qt::Key_Down, Qt::ControlModifier | Qt::ShiftModifier);  // Ctrl wins over Shift
    Key(Qt::Key_Left, Qt::ShiftModifier);
    Key(Qt::Key_Down, Qt::ShiftModifier);
    Key(Qt::Key_Up);  // no modifier: nothing
    // Ctrl moved the button by one to the right and one down; Shift took one off the width and
    // added one to the height.
    EXPECT_EQ(button1->BoundsRect(), QRect(21, 21, 79, 25));
    EXPECT_EQ(moved, 2);
    EXPECT_EQ(sized, 2);
    EXPECT_EQ(designer->UndoCount(), 0);
    EXPECT_EQ(designer->GrabHandle(4)->BoundsRect().topLeft(), QPoint(21 + 79 - 3, 21 + 25 - 3));
}

TEST_F(DesignerTest, DeactivationCancelsADrag)
{
    Press(Mid(button1));
    MoveTo(Mid(button1) + QPoint(24, 24));
    ASSERT_EQ(designer->DragState(), dsMoving);
    ASSERT_FALSE(designer->Outlines().empty());
    QEvent deactivate(QEvent::ApplicationDeactivate);
    QCoreApplication::sendEvent(qApp, &deactivate);
    EXPECT_EQ(designer->DragState(), dsNone);
    EXPECT_TRUE(designer->Outlines().empty());
    // The button is still down after the cancel, and its late release must not apply the abandoned
    // move.
    Release(Mid(button1) + QPoint(24, 24));
    EXPECT_EQ(button1->BoundsRect(), QRect(20, 20, 80, 24));
    EXPECT_EQ(designer->UndoCount(), 0);
    EXPECT_TRUE(designer->GrabHandle(0)->Visible());
}

TEST_F(DesignerTest, ADragStaysInsideTheParent)
{
    Press(Mid(button2));
    MoveTo({5, 290});  // far outside the panel
    Release({5, 290});
    // The pointer was held at the panel's bottom-left client corner, (150, 139) on the form.
    EXPECT_EQ(button2->Parent(), panel1);
    // The press was at (190, 42) on the form, so the offset is (-40, 97) and the button ends at
    // (-30, 107). The pointer is what stays inside the panel; the button itself may stick out.
    EXPECT_EQ(QPoint(button2->Left(), button2->Top()), QPoint(10 + 150 - 190, 10 + 139 - 42));
}

TEST_F(DesignerTest, GridDotsBeneathTheControlsOnlyWhileDesigned)
{
    // Unequal steps, so that swapped axes would show.
    designer->GridX = 8;
    designer->GridY = 6;
    QWidget* client = form->ClientWidget();
    auto* grade = client->findChild<QWidget*>(QStringLiteral("DesignGrid"));
    ASSERT_NE(grade, nullptr);
    EXPECT_TRUE(grade->isVisible());
    // Beneath every control, even one sent to the back, and never hit by the mouse.
    button1->SendToBack();
    client->repaint();  // the engine sees every paint and restacks its layers then
    QApplication::processEvents();
    // Qt keeps child widgets in stacking order, lowest first, so the first widget found is the
    // bottom one.
    QWidget* primeiro = nullptr;
    for (QObject* o : client->children())
        if (o->isWidgetType()) { primeiro = static_cast<QWidget*>(o); break; }
    EXPECT_EQ(primeiro, grade);
    EXPECT_TRUE(grade->testAttribute(Qt::WA_TransparentForMouseEvents));

    // A dot at every step, the surface's colour between them.
    const QPoint vazio(304, 150);  // on the grid, clear of the fixture's controls
    ASSERT_EQ(client->childAt(vazio), nullptr);
    const QImage img = client->grab(QRect(vazio, QSize(24, 24))).toImage();
    const QRgb fundo = img.pixel(3, 3);
    for (const QPoint p : {QPoint(0, 0), QPoint(8, 6), QPoint(16, 18)}) {
        const QPoint em = vazio + p;
        ASSERT_EQ(em.x() % 8, 0);
        ASSERT_EQ(em.y() % 6, 0);
        EXPECT_LT(qGray(img.pixel(p)), qGray(fundo)) << p.x() << "," << p.y();
    }
    EXPECT_EQ(img.pixel(4, 3), fundo);

    designer->SetEditMode(false);
    EXPECT_FALSE(grade->isVisible());
    designer->SetEditMode(true);
    EXPECT_TRUE(grade->isVisible());
}
