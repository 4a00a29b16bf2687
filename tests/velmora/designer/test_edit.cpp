// Keyboard options, Esc, undo, clipboard, removal, ordering and the popup menu's commands.
#include "DesignerFixture.h"

#include <QClipboard>

using Sel = std::vector<TControl*>;

// Each case selects Button1 once and then presses C under another option. Ctrl+Shift still counts
// as Ctrl, ksoActive copies with no modifier held, ksoNotActive refuses even Ctrl, and ksoCtrlAlt
// needs both keys together.
TEST_F(DesignerTest, KeyOptionsDecideWhichModifiersAct)
{
    Click(Mid(button1));
    struct Case { TKeySupportOptions option; Qt::KeyboardModifiers mods; bool copies; } cases[] = {
        {ksoCtrl, {}, false}, {ksoCtrl, Qt::ControlModifier, true}, {ksoCtrl, Qt::ControlModifier | Qt::ShiftModifier, true},
        {ksoActive, {}, true}, {ksoNotActive, Qt::ControlModifier, false}, {ksoAlt, Qt::AltModifier, true},
        {ksoCtrlAlt, Qt::ControlModifier, false}, {ksoCtrlAlt, Qt::ControlModifier | Qt::AltModifier, true},
    };
    for (const Case& c : cases) {
        // Reset for each case, or the text copied by an earlier one would make a refused key look
        // accepted.
        QGuiApplication::clipboard()->setText("empty");
        designer->KeySupportOptions()->C = c.option;
        Key(Qt::Key_C, c.mods);
        EXPECT_EQ(QGuiApplication::clipboard()->text().startsWith("object Button1: TButton"), c.copies)
            << int(c.option) << " " << int(c.mods);
    }
}

TEST_F(DesignerTest, OnKeyDownMayChangeTheKey)
{
    Click(Mid(button1));
    // The handler gets the key in a[1] and writes its replacement there. Ctrl+Q thus reaches the
    // designer as Ctrl+A, which selects Button1, Panel1 and Button2.
    designer->OnKeyDown.Assign("", [](QVariantList& a) { if (a[1].toInt() == 'Q') a[1] = int('A'); });
    Key(Qt::Key_Q, Qt::ControlModifier);
    EXPECT_EQ(designer->SelectedCount(), 3);
}

TEST_F(DesignerTest, EscapeSelectsTheParent)
{
    Click(Mid(button2));
    Key(Qt::Key_Escape);
    // Button2 sits in Panel1, so the first Esc moves the selection up one level. The handles are
    // placed on the form, beside the panel, and not inside it.
    EXPECT_EQ(Selection(), Sel{panel1});
    EXPECT_TRUE(designer->GrabHandle(0)->Visible());
    EXPECT_EQ(designer->GrabHandle(0)->Parent(), form);
    // The parent is now the form, the base control itself, so the selection ends up empty.
    Key(Qt::Key_Escape);
    EXPECT_EQ(designer->SelectedCount(), 0);
}

TEST_F(DesignerTest, UndoLimitTrimsTheOldest)
{
    designer->UndoLimit = 2;
    for (int i = 0; i < 5; ++i) Drag(Mid(button1), Mid(button1) + QPoint(8, 0));
    // With a limit of 2 the list still holds three records after five moves. Button1 has gone from
    // 20 to 60 in steps of 8, and three undos take it through 52 and 44 to 36.
    EXPECT_EQ(designer->UndoCount(), 3);
    EXPECT_EQ(button1->Left(), 60);
    for (int i = 0; i < 3; ++i) designer->Undo();
    EXPECT_EQ(button1->Left(), 36);  // the two oldest moves are gone for good
    // Undo with an empty list does nothing.
    designer->Undo();
    EXPECT_EQ(button1->Left(), 36);
}

TEST_F(DesignerTest, MoveDeleteUndoUndo)
{
    button1->SetCaption("Gravar");
    Drag(Mid(button1), Mid(button1) + QPoint(16, 8));
    ASSERT_EQ(button1->BoundsRect(), QRect(36, 28, 80, 24));
    QStringList removed;
    int afterDelete = 0;
    designer->OnRemoveControl.Assign("", [&](QVariantList& a) { removed << NameOf(a[1]); });
    designer->OnAfterDeleteControl.Assign("", [&](QVariantList&) { ++afterDelete; });
    Key(Qt::Key_Delete);
    EXPECT_EQ(removed, QStringList{"Button1"});
    EXPECT_EQ(afterDelete, 1);
    // The name is free again after the deletion, and button1 must not be used from here on. The
    // test finds the restored button by name.
    EXPECT_EQ(form->FindComponent("Button1"), nullptr);
    EXPECT_FALSE(designer->Designing());
    designer->Undo();
    auto* back = FindComponentAs<TButton>(form, "Button1");
    ASSERT_TRUE(back);
    EXPECT_EQ(back->BoundsRect(), QRect(36, 28, 80, 24));
    EXPECT_EQ(back->Caption(), "Gravar");
    EXPECT_EQ(back->Parent(), form);
    EXPECT_EQ(Selection(), Sel{back});
    // The older record was made for the deleted button, yet it has to act on the one that the
    // first undo brought back: 36,28 returns to 20,20.
    designer->Undo();
    EXPECT_EQ(back->BoundsRect(), QRect(20, 20, 80, 24));
    EXPECT_EQ(designer->UndoCount(), 0);
}

TEST_F(DesignerTest, DeleteQueryVetoesAndChildrenGoWithTheirParent)
{
    designer->SelectControl(panel1);
    designer->SelectControl(button2);
    // Setting a[1] to false vetoes the deletion before anything is touched, so both the selection
    // and the undo list stay as they were.
    designer->OnDeleteQuery.Assign("", [](QVariantList& a) { a[1] = false; });
    designer->DeleteSelected();
    EXPECT_EQ(designer->SelectedCount(), 2);
    EXPECT_EQ(designer->UndoCount(), 0);
    designer->OnDeleteQuery.Clear();
    QStringList removed;
    designer->OnRemoveControl.Assign("", [&](QVariantList& a) { removed << NameOf(a[1]); });
    designer->DeleteSelected();
    // Button2 was selected too, but it goes with its parent and raises no removal event of its
    // own.
    EXPECT_EQ(removed, QStringList{"Panel1"});
    EXPECT_EQ(form->FindComponent("Button2"), nullptr);
    // Undo brings the panel back, not its former children.
    designer->Undo();
    EXPECT_NE(form->FindComponent("Panel1"), nullptr);
    EXPECT_EQ(form->FindComponent("Button2"), nullptr);
}

TEST_F(DesignerTest, PasteRenamesClashesOneGridStepAway)
{
    // Unequal steps show that each axis uses its own grid value: the copy of 20,20 lands on 20+4,
    // 20+8.
    designer->GridX = 4;
    designer->GridY = 8;
    Click(Mid(button1));
    designer->CopyToClipboard();
    designer->PasteFromClipboard();
    auto* copy = FindComponentAs<TButton>(form, "Button3");  // Button2 is taken
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->BoundsRect(), QRect(24, 28, 80, 24));
    EXPECT_EQ(copy->Parent(), form);
    EXPECT_EQ(Selection(), Sel{copy});
    ASSERT_EQ(designer->UndoCount(), 1);
    EXPECT_EQ(designer->UndoRecord(0)->Kind, ukInsert);
    designer->Undo();
    EXPECT_EQ(form->FindComponent("Button3"), nullptr);
    EXPECT_EQ(designer->SelectedCount(), 0);

    // Into a form without a clash the copy keeps its name and place; a selected
    // panel receives it.
    button2->SetName("Edit1");
    designer->SelectControl(button2);
    designer->CopyToClipboard();
    // Deleting the renamed button frees the name Edit1, which makes the next paste one without a
    // clash.
    designer->DeleteSelected();
    designer->SelectControl(panel1);
    designer->PasteFromClipboard();
    auto* edit = FindComponentAs<TButton>(form, "Edit1");
    ASSERT_TRUE(edit);
    EXPECT_EQ(edit->Parent(), panel1);
    EXPECT_EQ(edit->BoundsRect(), QRect(10, 10, 60, 24));
    // Edit1 now exists, so a new name is built from TButton. Button1 is taken, while Button2
    // became free when its owner was renamed and deleted.
    designer->PasteFromClipboard();  // a clash takes the class's name, whatever the old one was
    ASSERT_TRUE(FindComponentAs<TButton>(form, "Button2"));
}

TEST_F(DesignerTest, CopyCarriesChildrenAndBadTextPastesNothing)
{
    designer->SelectControl(panel1);
    designer->SelectControl(button2);  // goes with its parent
    designer->CopyToClipboard();
    // Copying also drops the child from the selection, since the panel's text already contains it.
    EXPECT_EQ(Selection(), Sel{panel1});
    const QString text = QGuiApplication::clipboard()->text();
    EXPECT_TRUE(text.startsWith("object Panel1: TPanel"));
    EXPECT_TRUE(text.contains("object Button2: TButton"));
    designer->PasteFromClipboard();
    auto* panel2 = FindComponentAs<TPanel>(form, "Panel2");
    ASSERT_TRUE(panel2);
    EXPECT_EQ(panel2->ControlCount(), 1);
    // Names inside a pasted panel are checked too: Button2 still exists, so the child becomes
    // Button3.
    EXPECT_EQ(panel2->Controls(0)->Name(), "Button3");

    QGuiApplication::clipboard()->setText("this is not component text");
    const int components = form->ComponentCount();
    // The text is parsed before anything changes. Selection, component count and the one undo
    // record of the earlier paste survive the exception.
    EXPECT_THROW(designer->PasteFromClipboard(), EParserError);
    EXPECT_EQ(Selection(), Sel{panel2});
    EXPECT_EQ(form->ComponentCount(), components);
    EXPECT_EQ(designer->UndoCount(), 1);
}

TEST_F(DesignerTest, UndoOfAnUnregisteredClassChangesNothing)
{
    auto* comp = Make<TTestComposite>("Composite1", form, {20, 160, 80, 60});
    designer->SelectControl(button1);
    designer->SelectControl(comp);
    // Both controls go into one undo record, so the undo has to restore both or neither.
    designer->DeleteSelected();
    rtti::UnregisterClass(TTestComposite::StaticClass());
    EXPECT_THROW(designer->Undo(), EClassNotFound);
    // Registered again before the checks, so that later tests in this process find the class.
    rtti::RegisterClass(TTestComposite::StaticClass());
    // Button1 could have been rebuilt, but it stays away because its companion could not. The
    // record is kept, so the undo can be tried again.
    EXPECT_EQ(form->FindComponent("Button1"), nullptr);
    EXPECT_EQ(designer->UndoCount(), 1);
}

TEST_F(DesignerTest, MenuCommandsOrderTheSelection)
{
    auto* a = Make<TButton>("A", form, {10, 200, 40, 20});
    auto* b = Make<TButton>("B", form, {60, 200, 40, 20});
    designer->SelectControl(b);
    designer->SelectControl(button1);
    designer->BuildDesignerMenu();
    // Find takes the caption without its ampersand.
    designer->DesignerMenu()->Items()->Find("Send to back")->Click();
    // Index 0 is the back. The selected controls go there in the order of selection, B before
    // Button1, although Button1 was created first.
    EXPECT_EQ(form->Controls(0), b);
    EXPECT_EQ(form->Controls(1), button1);
    designer->BringSelectionToFront();
    EXPECT_EQ(form->Controls(form->ControlCount() - 1), button1);
    (void)a;
    TPopupMenu own(nullptr);
    // Replacing args[1] makes the designer show the host's own menu in place of the built-in one.
    designer->OnGetPopupMenu.Assign("", [&](QVariantList& args) { args[1] = QVariant::fromValue<TObject*>(&own); });
    int popped = 0;
    own.OnPopup.Assign("", [&](QVariantList&) { ++popped; });
    Press(Mid(a), {}, Qt::RightButton);
    // The menu opens on the press, so it is closed before the button is released.
    CloseMenus();
    Release(Mid(a), {}, Qt::RightButton);
    EXPECT_EQ(popped, 1);
    EXPECT_EQ(Selection(), Sel{a});
}
