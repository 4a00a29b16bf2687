#include "DesignerFixture.h"

VCL_DEFINE_CLASS(TTestComposite, TCustomControl, NoProperties<TTestComposite>)

void DesignerTest::SetUpTestSuite()
{
    controls::RegisterClasses();
    RegisterDesignerComponents();
    rtti::RegisterClass(TTestComposite::StaticClass());
}

void DesignerTest::SetUp()
{
    form = new TForm(nullptr);
    form->SetName("FormForma");
    form->SetBounds(40, 40, 420, 300);
    button1 = Make<TButton>("Button1", form, {20, 20, 80, 24});
    panel1 = Make<TPanel>("Panel1", form, {150, 20, 200, 120});
    button2 = Make<TButton>("Button2", panel1, {10, 10, 60, 24});
    form->Show();
    W()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(W()));
    designer = new TRTDesigner(form);
    designer->SetBaseControl(form);
    designer->SetEditMode(true);
    designer->Options = {};
    PointerTo(QPoint(W()->width() - 5, W()->height() - 5));  // over the designed area
}

void DesignerTest::TearDown()
{
    CloseMenus();
    if (held_) Release(QPoint(1, 1));
    form->Free();
}

// Input goes to the form's window as the window system delivers it: Qt picks
// the receiving widget itself (the one under the pointer, the one that took the
// press while a button is held, or a widget that grabbed the mouse), so a
// handle that hides itself mid-drag behaves here as it does on a display.
QWindow* DesignerTest::Window() { return W()->window()->windowHandle(); }

QPoint DesignerTest::InWindow(QPoint p) { return Window()->mapFromGlobal(W()->mapToGlobal(p)); }

void DesignerTest::PointerTo(QPoint p)
{
    // The real pointer follows, as the keyboard routing asks where it is; it
    // moves only while no button is held, as a warp would otherwise stand for
    // a drag without its button.
    if (!held_) {
        QCursor::setPos(W()->mapToGlobal(p));
        QApplication::processEvents();
    }
}

void DesignerTest::Press(QPoint p, Qt::KeyboardModifiers m, Qt::MouseButton b)
{
    PointerTo(p);
    held_ |= b;
    QTest::mousePress(Window(), b, m, InWindow(p));
}

void DesignerTest::Release(QPoint p, Qt::KeyboardModifiers m, Qt::MouseButton b)
{
    held_ &= ~b;
    QTest::mouseRelease(Window(), b, m, InWindow(p));
    PointerTo(p);
}

void DesignerTest::MoveTo(QPoint p, Qt::KeyboardModifiers)
{
    if (!held_) return PointerTo(p);
    QTest::mouseMove(Window(), InWindow(p));
}

void DesignerTest::DoubleClick(QPoint p)
{
    PointerTo(p);
    QTest::mouseDClick(Window(), Qt::LeftButton, {}, InWindow(p));
}

void DesignerTest::Drag(QPoint from, QPoint to, Qt::KeyboardModifiers m)
{
    Press(from, m);
    MoveTo((from + to) / 2, m);
    MoveTo(to, m);
    Release(to, m);
}

void DesignerTest::Key(Qt::Key k, Qt::KeyboardModifiers m)
{
    QWidget* alvo = QApplication::activePopupWidget();
    if (!alvo) alvo = QApplication::focusWidget() ? QApplication::focusWidget()->window() : W()->window();
    QTest::keyClick(alvo->windowHandle(), k, m);
}

QPoint DesignerTest::Mid(TControl* c)
{
    return c->ClientOrigin() - static_cast<TControl*>(TCustomForm::GetParentForm(c))->ClientOrigin() +
           QPoint(c->Width() / 2, c->Height() / 2);
}

QPoint DesignerTest::HandleCentre(TRTDesigner* d, int i)
{
    TGrabHandle* h = d->GrabHandle(i);
    return Mid(h);
}

void DesignerTest::CloseMenus()
{
    while (QWidget* p = QApplication::activePopupWidget()) p->close();
}

std::vector<TControl*> DesignerTest::Selection() const
{
    std::vector<TControl*> out;
    for (int i = 0; i < designer->SelectedCount(); ++i) out.push_back(designer->Selected(i));
    return out;
}
