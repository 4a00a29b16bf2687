// Selection by click, Shift-click and frame; composites; insertion; edit mode; routing.
#include "DesignerFixture.h"

using Sel = std::vector<TControl*>;

TEST_F(DesignerTest, ClickSelectsAndSwallowsThePress)
{
    int clicks = 0;
    button1->OnClick.Assign("Button1Click", [&](QVariantList&) { ++clicks; });
    QVariantList down;
    designer->OnMouseDown.Assign("", [&](QVariantList& a) { down = a; });
    // The offset from the centre shows that the event reports control coordinates: the centre
    // 40,12 plus 3,2 gives 43,14.
    Click(Mid(button1) + QPoint(3, 2));
    EXPECT_EQ(Selection(), Sel{button1});
    EXPECT_EQ(clicks, 0);  // the designed button never saw the press
    ASSERT_EQ(down.size(), 6);
    EXPECT_EQ(down[1].value<TObject*>(), button1);
    EXPECT_EQ(down[2].toInt(), int(mbLeft));
    EXPECT_EQ(QPoint(down[4].toInt(), down[5].toInt()), QPoint(43, 14));
    // Eight handles around the control, among its siblings.
    const QPoint expected[8] = {{18, 18}, {57, 18}, {97, 18}, {97, 29}, {97, 41}, {57, 41}, {18, 41}, {18, 29}};
    // Index 0 is the top left corner and the order runs clockwise, so opposite handles share a
    // cursor. Each 5x5 handle is centred on the edge pixel: left edge 20 gives 18, and right edge
    // 99 gives 97.
    const TCursor cursors[8] = {crSizeNWSE, crSizeNS, crSizeNESW, crSizeWE, crSizeNWSE, crSizeNS, crSizeNESW, crSizeWE};
    for (int i = 0; i < 8; ++i) {
        TGrabHandle* h = designer->GrabHandle(i);
        EXPECT_EQ(h->BoundsRect(), QRect(expected[i], QSize(5, 5))) << i;
        EXPECT_TRUE(h->Visible());
        EXPECT_EQ(h->Parent(), form);
        EXPECT_EQ(h->Cursor(), cursors[i]);
    }
}

TEST_F(DesignerTest, PressOnAPartSelectsTheComposite)
{
    auto* comp = Make<TTestComposite>("Composite1", form, {20, 160, 80, 60});
    // The press lands on the inner part, but the selection must hold the composite that contains
    // it.
    Click(Mid(comp->part));
    EXPECT_EQ(Selection(), Sel{comp});
}

TEST_F(DesignerTest, ShiftClickRules)
{
    auto* label = Make<TLabel>("Label1", form, {20, 80, 60, 16});
    Click(Mid(button1));
    Click(Mid(button1), Qt::ShiftModifier);  // the only selected one stays
    EXPECT_EQ(Selection(), Sel{button1});
    Click(Mid(label), Qt::ShiftModifier);
    // The selection keeps the order of the clicks, which other tests rely on when they compare
    // whole lists.
    EXPECT_EQ(Selection(), (Sel{button1, label}));
    // With two controls selected the eight grab handles are hidden and marks are drawn instead,
    // eight in all for the two.
    EXPECT_EQ(designer->MarkRects().size(), 8u);
    EXPECT_FALSE(designer->GrabHandle(0)->Visible());
    const QRect before = label->BoundsRect();
    // The label is selected at this point, so the Shift-press takes it out of the selection and
    // starts no drag.
    Drag(Mid(label), Mid(label) + QPoint(30, 30), Qt::ShiftModifier);  // never moves
    EXPECT_EQ(label->BoundsRect(), before);
    EXPECT_EQ(Selection(), Sel{button1});  // Shift-click on one of several removes it
}

TEST_F(DesignerTest, PressOnASelectedControlMovesTheWholeSelection)
{
    designer->SelectControl(button1);
    designer->SelectControl(panel1);
    int afterMove = 0;
    designer->AfterMove.Assign("", [&](QVariantList&) { ++afterMove; });
    // Pressing a control that is already selected must not reduce the selection to it, or the
    // panel would stay behind.
    Press(Mid(button1));
    MoveTo(Mid(button1) + QPoint(8, 16));
    // While dragging only outlines change.
    EXPECT_EQ(button1->BoundsRect(), QRect(20, 20, 80, 24));
    // One outline for each selected control, in selection order, moved by the same 8,16: the
    // button from 20,20 to 28,36 and the panel from 150,20 to 158,36.
    EXPECT_EQ(designer->Outlines(), (std::vector<QRect>{QRect(28, 36, 80, 24), QRect(158, 36, 200, 120)}));
    Release(Mid(button1) + QPoint(8, 16));
    EXPECT_EQ(button1->BoundsRect(), QRect(28, 36, 80, 24));
    EXPECT_EQ(panel1->BoundsRect(), QRect(158, 36, 200, 120));
    // Button2 moves along with its panel, so its bounds, relative to the panel, stay the same.
    EXPECT_EQ(button2->BoundsRect(), QRect(10, 10, 60, 24));
    EXPECT_TRUE(designer->Outlines().empty());
    // The whole gesture counts as one move: one event and one undo record for both controls.
    EXPECT_EQ(afterMove, 1);
    EXPECT_EQ(designer->UndoCount(), 1);
}

TEST_F(DesignerTest, FrameSelection)
{
    auto* label = Make<TLabel>("Label1", form, {20, 80, 60, 16});
    // A frame ending at x = 20 misses controls whose left edge is 20, and one ending at 21
    // overlaps them by a pixel. Button2 covers 160 to 220 across the form, so the last two frames
    // both reach it, but it is taken just when Ctrl is held.
    struct Case { QPoint from, to; Qt::KeyboardModifiers mods; Sel expected; } cases[] = {
        {{5, 5}, {20, 100}, {}, {}},                        // touches the left edges only
        {{5, 5}, {21, 100}, {}, {label, button1}},  // non-windowed children come first
        {{140, 5}, {200, 60}, {}, {panel1}},                // not inside the panel without Ctrl
        {{140, 5}, {200, 60}, Qt::ControlModifier, {panel1, button2}},
    };
    for (const Case& c : cases) {
        // Each frame starts from an empty selection, so a result cannot be left over from the case
        // before.
        designer->UnselectAll();
        Drag(c.from, c.to, c.mods);
        EXPECT_EQ(Selection(), c.expected) << c.to.x() << "," << c.to.y();
        EXPECT_TRUE(designer->Outlines().empty());
    }
}

TEST_F(DesignerTest, BaseControlClickCanKeepTheSelection)
{
    designer->SelectControl(button1);
    QVariantList got;
    // The arguments are copied before they are changed. Clearing both a[1] and a[2] keeps Button1
    // selected and starts no frame, hence dsNone at the end.
    designer->OnBaseControlClick.Assign("", [&](QVariantList& a) { got = a; a[1] = false; a[2] = false; });
    Click({300, 250});
    EXPECT_EQ(Selection(), Sel{button1});
    ASSERT_EQ(got.size(), 6);
    EXPECT_EQ(QPoint(got[4].toInt(), got[5].toInt()), QPoint(300, 250));
    EXPECT_EQ(designer->DragState(), dsNone);
}

TEST_F(DesignerTest, RightButton)
{
    QVariantList down;
    designer->OnMouseDown.Assign("", [&](QVariantList& a) { down = a; });
    Press(Mid(button1), {}, Qt::RightButton);
    // For the right button the host's OnMouseDown is held back until the release, which is why the
    // same list is checked again further down.
    EXPECT_TRUE(down.isEmpty());  // the press only selects and shows the menu
    EXPECT_EQ(Selection(), Sel{button1});
    TPopupMenu* menu = designer->DesignerMenu();
    ASSERT_EQ(menu->Items()->Count(), 3);
    const char* names[] = {"PopAlignToGrid", "PopBringToFront", "PopSendToBack"};
    const char* captions[] = {"&Align to grid", "&Bring to front", "&Send to back"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(menu->Items()->Items(i)->Name(), names[i]);
        EXPECT_EQ(menu->Items()->Items(i)->Caption(), captions[i]);
    }
    // The open menu has to go before the release, so that the release reaches the designer.
    CloseMenus();
    Release(Mid(button1), {}, Qt::RightButton);
    ASSERT_EQ(down.size(), 6);
    EXPECT_EQ(down[2].toInt(), int(mbRight));
    EXPECT_EQ(down[1].value<TObject*>(), button1);

    // On a handle: the selection goes and no menu shows.
    int built = 0;
    designer->OnPopulateDesignerMenu.Assign("", [&](QVariantList&) { ++built; });
    // Handle 4 is the bottom right corner. The populate event counts attempts to build the menu,
    // so zero shows that it was not even prepared.
    Press(HandleCentre(designer, 4), {}, Qt::RightButton);
    Release(HandleCentre(designer, 4), {}, Qt::RightButton);
    EXPECT_EQ(designer->SelectedCount(), 0);
    EXPECT_EQ(built, 0);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
}

TEST_F(DesignerTest, InsertionThroughTheHost)
{
    QStringList order;
    designer->OnInsertQuery.Assign("", [&](QVariantList& a) {
        order << "query:" + NameOf(a[1]);
        // A class name in a[2] turns the click into an insertion, and a[1] is the control that
        // would receive it.
        a[2] = QStringLiteral("TButton");
    });
    designer->AfterInsert.Assign("", [&](QVariantList& a) { order << "after:" + NameOf(a[1]); });
    designer->OnMouseDown.Assign("", [&](QVariantList& a) { order << "down:" + QString::number(a[2].toInt()); });
    Click({33, 201});
    // The host is asked first, told of the new control next, and sees the mouse event last.
    // Button1 and Button2 exist already, hence Button3.
    EXPECT_EQ(order, (QStringList{"query:FormForma", "after:Button3", "down:0"}));
    auto* made = FindComponentAs<TButton>(form, "Button3");
    ASSERT_TRUE(made);
    EXPECT_EQ(made->Parent(), form);
    EXPECT_EQ(QPoint(made->Left(), made->Top()), QPoint(33, 201));  // not snapped
    EXPECT_EQ(Selection(), Sel{made});
    EXPECT_EQ(designer->UndoCount(), 1);
    EXPECT_EQ(designer->UndoRecord(0)->Kind, ukInsert);
    // A press on a control that takes no children inserts into its parent.
    order.clear();
    Click(Mid(button2));
    auto* inner = FindComponentAs<TButton>(form, "Button4");
    ASSERT_TRUE(inner);
    EXPECT_EQ(inner->Parent(), panel1);
    // The press is converted to the panel's coordinates: the centre of Button2 is 30,12, and its
    // own position 10,10 makes that 40,22.
    EXPECT_EQ(QPoint(inner->Left(), inner->Top()), QPoint(40, 22));
}

TEST_F(DesignerTest, CheckIfDesigningLetsTheControlWork)
{
    int clicks = 0;
    button1->OnClick.Assign("Button1Click", [&](QVariantList&) { ++clicks; });
    // Something must be selected beforehand, or the empty selection after the click would prove
    // nothing.
    designer->SelectControl(panel1);
    // With a[4] false the control is not designed: the press clears the selection and goes on to
    // the button, whose own OnClick runs.
    designer->OnCheckIfDesigning.Assign("", [&](QVariantList& a) { a[4] = false; });
    Click(Mid(button1));
    EXPECT_EQ(designer->SelectedCount(), 0);
    EXPECT_FALSE(designer->Designing());
    EXPECT_EQ(clicks, 1);
}

TEST_F(DesignerTest, DoubleClickOnADesignedControl)
{
    QList<TObject*> got;
    designer->OnDblClick.Assign("", [&](QVariantList& a) { got << a[1].value<TObject*>(); });
    DoubleClick(Mid(button1));
    DoubleClick({300, 250});  // the bare base control raises nothing
    EXPECT_EQ(got, QList<TObject*>{button1});
}

TEST_F(DesignerTest, EditModeAndBaseControl)
{
    int changes = 0;
    designer->OnEditModeChange.Assign("", [&](QVariantList&) { ++changes; });
    Drag(Mid(button1), Mid(button1) + QPoint(16, 0));
    ASSERT_EQ(designer->UndoCount(), 1);
    // A new base control drops the undo records but leaves the selection alone, even though
    // Button1 is not inside the panel.
    designer->SetBaseControl(panel1);
    EXPECT_EQ(designer->UndoCount(), 0);
    EXPECT_EQ(Selection(), Sel{button1});
    designer->SetBaseControl(form);
    designer->SetEditMode(false);
    EXPECT_EQ(designer->SelectedCount(), 0);
    // Only the switch of edit mode raises the event; the two changes of base control before it do
    // not.
    EXPECT_EQ(changes, 1);
    Click(Mid(button1));  // ignored outside edit mode
    EXPECT_EQ(designer->SelectedCount(), 0);
}

TEST_F(DesignerTest, SelectAllWalksEveryLevel)
{
    int ok = 0;
    // The handler answers in a[2] whether the control in a[1] may be selected. The counter rises
    // for each question, refused or not, so it ends at 3 while two controls are selected.
    designer->BeforeSelectControl.Assign("", [&](QVariantList& a) { a[2] = a[1].value<TObject*>() != button2; ++ok; });
    designer->SelectAll();
    EXPECT_EQ(Selection(), (Sel{button1, panel1}));
    EXPECT_EQ(ok, 3);
}

TEST_F(DesignerTest, OneEnginePerOwnerAndVersion)
{
    try {
        new TRTDesigner(form);
        FAIL();
    } catch (const EComponentError& e) {
        EXPECT_EQ(e.Message(), "There should only be one RTDesigner on a form!");
    }
    int engines = 0;
    for (TComponent* c : form->ComponentList()) engines += c->Is<TRTDesigner>();
    // The refused second engine must not stay behind in the form's component list.
    EXPECT_EQ(engines, 1);
    const PropInfo* v = TRTDesigner::StaticClass()->FindProperty("Version");
    v->setStr(designer, "9.9");
    // The setter accepts a write but ignores the value.
    EXPECT_EQ(v->getStr(designer), "2.1.11.31");
}

TEST_F(DesignerTest, APressActivatesTheDesignWindowAndIsProcessed)
{
    TForm other(nullptr);
    other.SetBounds(600, 40, 200, 200);
    other.Show();
    QApplication::setActiveWindow(other.Widget());
    // Activation is asynchronous, so the test waits until the other window has it. Otherwise the
    // click might fall on a design window that is still active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(other.Widget()));
    ASSERT_FALSE(designer->IsActive());
    Click(Mid(button1));
    // One click does both jobs: it brings the window forward and also selects the button, so the
    // user need not click twice.
    EXPECT_TRUE(designer->IsActive());
    EXPECT_EQ(Selection(), Sel{button1});
}

TEST_F(DesignerTest, KeysIgnoredWhenThePointerLeftForAnotherProgram)
{
    Click(Mid(button1));
    ASSERT_EQ(Selection(), std::vector<TControl*>{button1});
    const QRect antes = button1->BoundsRect();
    // Off every window of this program: no mouse event tells where it went.
    QCursor::setPos(QPoint(5, 5));
    QApplication::processEvents();
    // The window still has the keyboard, so the keys below are ignored because of the pointer's
    // position and not for lack of focus.
    ASSERT_TRUE(designer->IsActive());
    Key(Qt::Key_Right, Qt::ControlModifier);
    Key(Qt::Key_Down, Qt::ShiftModifier);
    Key(Qt::Key_Escape);
    EXPECT_EQ(button1->BoundsRect(), antes);
    EXPECT_EQ(Selection(), std::vector<TControl*>{button1});
    MoveTo(Mid(button1));
    // The same key acts once the pointer is back, which shows that the earlier presses were
    // ignored for the right reason.
    Key(Qt::Key_Right, Qt::ControlModifier);
    EXPECT_NE(button1->BoundsRect(), antes);
}

TEST_F(DesignerTest, KeysNeedTheCursorOverTheDesignedArea)
{
    TForm other(nullptr);
    other.SetBounds(600, 40, 200, 200);
    other.Show();
    QApplication::setActiveWindow(W());
    ASSERT_TRUE(QTest::qWaitForWindowActive(W()));
    Click(Mid(button1));
    designer->UnselectAll();
    // Unlike the test above, the pointer now rests on another window of the same program.
    QTest::mouseMove(other.Widget(), {50, 50});
    QApplication::setActiveWindow(W());  // the design window keeps the keyboard
    ASSERT_TRUE(designer->IsActive());
    Key(Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(designer->SelectedCount(), 0);
    MoveTo(Mid(button1));
    Key(Qt::Key_A, Qt::ControlModifier);
    // Back over the form, Ctrl+A takes Button1, Panel1 and Button2.
    EXPECT_EQ(designer->SelectedCount(), 3);
}
