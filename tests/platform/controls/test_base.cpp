// The control base: parent tree and widgets, alignment and anchors, AutoSize,
// events from real input, freeing, and the form's modal loop.
#include "platform/controls/ExtCtrls.h"
#include "platform/controls/Forms.h"
#include "platform/controls/StdCtrls.h"
#include "platform/rtti/Exceptions.h"
#include "platform/rtti/PropAccess.h"
#include "support/QtGTest.h"

#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {
// Widgets can't be created without an application object, so it is set up before each test body.
struct ControlsTest : ::testing::Test {
    void SetUp() override { InitApplication(); }
};

// Lists the children in the order the parent keeps them, which is what the first test compares.
QStringList Names(const TWinControl* w)
{
    QStringList out;
    for (int i = 0; i < w->ControlCount(); ++i) out << w->Controls(i)->Name();
    return out;
}
} // namespace

// The form owns the three controls while the panel is the parent of two of them, which keeps
// ownership and parentage apart for the checks at the end.
TEST_F(ControlsTest, ParentTreeMirrorsWidgetsAndListsNonWindowedFirst)
{
    TForm form(nullptr);
    auto* panel = new TPanel(&form);
    panel->SetName("Panel1");
    panel->SetParent(&form);
    auto* button = new TButton(&form);
    button->SetName("Button1");
    button->SetParent(panel);
    auto* label = new TLabel(&form);
    label->SetName("Label1");
    label->SetParent(panel);

    // The label was added after the button yet comes first, because controls without a window of
    // their own are listed before windowed ones.
    EXPECT_EQ(Names(panel), QStringList({"Label1", "Button1"}));
    EXPECT_EQ(button->Widget()->parentWidget(), panel->Widget());
    EXPECT_EQ(TControl::FromWidget(button->Widget()), button);
    EXPECT_EQ(button->Caption(), "Button1");  // a new name becomes the caption
    // The label takes no place in the tab order, so the button is number 0 although it is second
    // in the list.
    EXPECT_EQ(button->TabOrder(), 0);
    // A control can't be its own parent; allowing it would make a cycle in the tree.
    EXPECT_THROW(panel->SetParent(panel), EInvalidOperation);

    panel->Free();  // a parent frees the controls it holds, whoever owns them
    EXPECT_EQ(form.ComponentCount(), 0);
    EXPECT_EQ(form.ControlCount(), 0);
}

TEST_F(ControlsTest, AlignLaysOutChildrenAndAnchorsFollowTheParent)
{
    TForm form(nullptr);
    form.SetBounds(0, 0, 400, 300);
    // The size counts only on the side that the alignment leaves free: the height for alTop and
    // alBottom, the width for alLeft, and nothing for alClient.
    auto make = [&](TAlign a, int size) {
        auto* p = new TPanel(&form);
        p->SetBounds(10, 10, size, size);
        p->SetParent(&form);
        p->SetAlign(a);
        return p;
    };
    TPanel* top = make(alTop, 30);
    TPanel* bottom = make(alBottom, 20);
    TPanel* left = make(alLeft, 50);
    TPanel* client = make(alClient, 5);
    // Top and bottom take the full width first, left takes the height between them (300 - 30 - 20
    // = 250), and client gets what remains (400 - 50 = 350 wide).
    EXPECT_EQ(top->BoundsRect(), QRect(0, 0, 400, 30));
    EXPECT_EQ(bottom->BoundsRect(), QRect(0, 280, 400, 20));
    EXPECT_EQ(left->BoundsRect(), QRect(0, 30, 50, 250));
    EXPECT_EQ(client->BoundsRect(), QRect(50, 30, 350, 250));

    auto* anchored = new TButton(&form);
    anchored->SetParent(client);
    anchored->SetBounds(300, 200, 40, 20);
    // Without akLeft and akTop the button keeps its distance to the right and bottom edges
    // instead: 350 - 340 = 10 and 250 - 220 = 30.
    anchored->SetAnchors({akRight, akBottom});
    // The form grows by 100 and 50, the client panel with it, and the button moves by the same
    // amounts, from (300, 200) to (400, 250).
    form.SetBounds(0, 0, 500, 350);
    EXPECT_EQ(client->BoundsRect(), QRect(50, 30, 450, 300));
    EXPECT_EQ(anchored->BoundsRect(), QRect(400, 250, 40, 20));
    EXPECT_EQ(client->Widget()->geometry(), QRect(50, 30, 450, 300));
}

TEST_F(ControlsTest, AutoSizeLabelFitsItsCaption)
{
    TForm form(nullptr);
    auto* label = new TLabel(&form);
    label->SetParent(&form);
    label->SetCaption("Hi");
    int shortWidth = label->Width();
    label->SetCaption("A much longer caption");
    EXPECT_GT(label->Width(), shortWidth);
    label->SetAutoSize(false);
    label->SetCaption("x");
    EXPECT_GT(label->Width(), shortWidth);  // keeps its size once AutoSize is off
    // A refused width must leave the old one in place, which the next line checks.
    EXPECT_THROW(label->SetWidth(-1), EInvalidOperation);
    EXPECT_GT(label->Width(), shortWidth);
}

TEST_F(ControlsTest, UserInputRaisesEventsWithSender)
{
    TForm form(nullptr);
    form.SetBounds(100, 100, 300, 200);
    auto* button = new TButton(&form);
    button->SetParent(&form);
    button->SetBounds(10, 10, 80, 25);
    auto* panel = new TPanel(&form);
    panel->SetParent(&form);
    panel->SetBounds(100, 10, 100, 100);
    QStringList log;
    // Makes a handler that logs its label and the class of the Sender, the first argument. The log
    // is captured by reference and so has to outlive the controls' events.
    auto record = [&](const char* what) {
        return [&log, what](QVariantList& a) {
            log << QString::fromLatin1(what) + ":" + a[0].value<TObject*>()->ClassName();
        };
    };
    button->OnClick.Assign("Button1Click", record("click"));
    panel->OnClick.Assign("Panel1Click", record("click"));
    // Arguments 3 and 4 are the mouse position inside the control, here the (7, 9) clicked below.
    panel->OnMouseDown.Assign("Panel1MouseDown", [&](QVariantList& a) {
        log << QStringLiteral("down:%1,%2").arg(a[3].toInt()).arg(a[4].toInt());
    });
    form.Show();
    QTest::mouseClick(button->Widget(), Qt::LeftButton);
    QTest::mouseClick(panel->Widget(), Qt::LeftButton, {}, QPoint(7, 9));
    // The press is reported before the click that the release completes, so "down" precedes the
    // panel's "click".
    EXPECT_EQ(log, QStringList({"click:TButton", "down:7,9", "click:TPanel"}));
}

TEST_F(ControlsTest, ModalResultOfAButtonEndsShowModal)
{
    TForm form(nullptr);
    auto* ok = new TButton(&form);
    ok->SetParent(&form);
    ok->SetModalResult(mrOk);
    // Queued before ShowModal because that call does not return until the form closes; its own
    // event loop runs the timer and clicks the button.
    QTimer::singleShot(0, [&] { static_cast<QPushButton*>(ok->Widget())->click(); });
    EXPECT_EQ(form.ShowModal(), mrOk);
    EXPECT_FALSE(form.Visible());
}

TEST_F(ControlsTest, PublishedListsFollowDeclarationOrder)
{
    TButton b(nullptr);
    QStringList names;
    for (const PropInfo* p : rtti::GetPropList(&b)) names << p->name;
    // Only the first eight names are fixed here; properties added further down the list don't
    // disturb the check.
    EXPECT_EQ(names.mid(0, 8), QStringList({"Name", "Tag", "Left", "Top", "Width", "Height", "Cursor", "Hint"}));
    EXPECT_TRUE(names.indexOf("Caption") < names.indexOf("TabOrder"));
    EXPECT_EQ(rtti::GetPropInfo(&b, "TabStop")->defaultValue, 1);
}

// A handler that fails ends in the platform's error display, a real window
// the person answers, and the program goes on with the next event.
TEST_F(ControlsTest, AFailingHandlerShowsItsErrorInABoxAndTheLoopGoesOn)
{
    TForm form(nullptr);
    form.SetBounds(100, 100, 300, 200);
    auto* button = new TButton(&form);
    button->SetParent(&form);
    button->SetBounds(10, 10, 80, 25);
    int cliques = 0;
    button->OnClick.Assign("Button1Click", [&](QVariantList&) {
        ++cliques;
        throw EWriteError(QStringLiteral("Não foi possível gravar \"x.kvf\": No such file or directory"));
    });
    form.Show();
    // The clicks below go to the native window, which must be on screen to receive them.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.Widget()));
    QString visto, titulo;
    // The error box blocks inside the mouse click further down, so its answer has to be queued
    // first. The timer fires in the box's own loop, copies the texts and closes it with Return.
    QTimer::singleShot(0, [&] {
        auto* caixa = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(caixa, nullptr);
        visto = caixa->text();
        titulo = caixa->windowTitle();
        QTest::keyClick(caixa, Qt::Key_Return);
    });
    auto* janela = form.Widget()->windowHandle();
    const QPoint centro = button->Widget()->mapTo(form.Widget(), button->Widget()->rect().center());
    // Sends the click to the window rather than to the button, so it takes the route of real input
    // through Qt's event dispatch. The button's centre is converted to window coordinates for
    // that.
    QTest::mouseClick(janela, Qt::LeftButton, {}, janela->mapFromGlobal(form.Widget()->mapToGlobal(centro)));
    EXPECT_EQ(cliques, 1);
    EXPECT_EQ(visto, QStringLiteral("Não foi possível gravar \"x.kvf\": No such file or directory"));
    EXPECT_FALSE(titulo.isEmpty());
    // The next click is handled as usual.
    button->OnClick.Assign("Button1Click", [&](QVariantList&) { ++cliques; });
    // Repeats the same click with a handler that does not throw: the count going from 1 to 2 shows
    // that the exception left the event loop and the button working.
    QTest::mouseClick(janela, Qt::LeftButton, {}, janela->mapFromGlobal(form.Widget()->mapToGlobal(centro)));
    EXPECT_EQ(cliques, 2);
}
