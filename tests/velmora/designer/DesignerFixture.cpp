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
    QApplication::setActiveWindow(W());
    ASSERT_TRUE(QTest::qWaitForWindowActive(W()));
    designer = new TRTDesigner(form);
    designer->SetBaseControl(form);
    designer->SetEditMode(true);
    designer->Options = {};
}

void DesignerTest::TearDown()
{
    CloseMenus();
    if (held_) Release(QPoint(1, 1));
    form->Free();
}

// The widget that receives input at a point: the one under it, or the one that
// took the press while a button is held (Qt's implicit grab).
QWidget* DesignerTest::Receiver(QPoint p)
{
    if (held_ && grabber_) return grabber_;
    QWidget* t = W()->childAt(p);
    return t ? t : W();
}

void DesignerTest::Press(QPoint p, Qt::KeyboardModifiers m, Qt::MouseButton b)
{
    QWidget* t = Receiver(p);
    grabber_ = t;
    held_ |= b;
    QTest::mousePress(t, b, m, t->mapFrom(W(), p));
}

void DesignerTest::Release(QPoint p, Qt::KeyboardModifiers m, Qt::MouseButton b)
{
    QWidget* t = Receiver(p);
    held_ &= ~b;
    QTest::mouseRelease(t, b, m, t->mapFrom(W(), p));
}

void DesignerTest::MoveTo(QPoint p, Qt::KeyboardModifiers)
{
    QWidget* t = Receiver(p);
    QTest::mouseMove(t, t->mapFrom(W(), p));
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
    QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : W();
    QTest::keyClick(target, k, m);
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
