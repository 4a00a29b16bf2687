// Scripts driving a real form: showing and hiding controls, focus, colours and
// cursors by name, the application and screen objects, closing the form.
#include "platform/script/AnsiText.h"
#include "platform/controls/ControlScripts.h"
#include "platform/controls/Forms.h"
#include "platform/controls/Registration.h"
#include "platform/controls/StdCtrls.h"
#include "platform/script/Scripter.h"
#include "support/QtGTest.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Gives each test a new form with an edit, a label and a scripter, all named so that scripts can
// refer to them. What a script writes is collected in out_.
class ControlScripts : public ::testing::Test {
protected:
    // Runs once before the first test, since the registrations serve the whole process and not one
    // form.
    static void SetUpTestSuite()
    {
        InitApplication();
        controls::RegisterClasses();
        script::RegisterScriptClasses();
        controls::RegisterControlScriptLibraries(true);
        controls::InstallScriptDialogs();
    }
    void SetUp() override
    {
        form_ = new TForm(nullptr);
        form_->SetName("Form1");
        form_->SetBounds(10, 10, 300, 200);
        edit_ = new TEdit(form_);
        edit_->SetName("Edit1");
        edit_->SetParent(form_);
        label_ = new TLabel(form_);
        label_->SetName("Label1");
        label_->SetParent(form_);
        scripter_ = new TatPascalFormScripter(form_);
        scripter_->SetName("atPascalFormScripter1");
        // The engine writes ANSI bytes; converting them here lets the tests compare accented text
        // such as "não". The hook captures the fixture, so no script may run after it is gone.
        scripter_->ScriptEngine().Hooks().write = [this](const std::string& s) { out_ += script::FromAnsi(s); };
    }
    void TearDown() override
    {
        // A script may leave another cursor set, as the first test does, and the screen object is
        // shared with the tests that follow.
        Screen->SetCursor(crDefault);
        form_->Free();
    }
    // Replaces the source and runs it at once on the same form. out_ is not cleared, so the output
    // of several runs in one test adds up.
    void Run(const QString& src)
    {
        scripter_->SourceCode()->SetText(src);
        scripter_->Execute();
    }
    TForm* form_ = nullptr;
    TEdit* edit_ = nullptr;
    TLabel* label_ = nullptr;
    TatPascalFormScripter* scripter_ = nullptr;
    QString out_;
};

TEST_F(ControlScripts, ShowFocusColoursCursorAndClose)
{
    form_->Show();
    // Qt gives keyboard focus only inside the active window, and the script calls SetFocus.
    QApplication::setActiveWindow(form_->Widget());
    Run("uses Controls, Forms, Graphics, StdCtrls;\n"
        "begin\n"
        "  Label1.Hide;\n"
        "  Label1.Font.Color := clRed;\n"
        "  Edit1.Text := 'abc';\n"
        "  Edit1.SetFocus;\n"
        "  if Edit1.CanFocus then WriteLn('pode');\n"
        "  Edit1.SetBounds(5, 6, 70, 21);\n"
        "  Screen.Cursor := crHourGlass;\n"
        "  WriteLn(IntToStr(Edit1.Parent.ControlCount));\n"
        "  WriteLn(Application.Title);\n"
        "  Form1.Close;\n"
        "end.\n");
    EXPECT_FALSE(label_->Visible());
    EXPECT_EQ(label_->Font()->Color(), clRed);
    EXPECT_EQ(edit_->BoundsRect(), QRect(5, 6, 70, 21));
    EXPECT_EQ(Screen->Cursor(), crHourGlass);
    // Form1.Close was the script's last statement: the window is hidden, but the form can still be
    // queried here.
    EXPECT_FALSE(form_->Widget()->isVisible());
    // The 2 counts the edit and the label, the controls whose parent is the form. The title is
    // read from Application, so the test does not depend on its text.
    EXPECT_EQ(out_, "pode\n2\n" + Application->Title() + "\n");
}

TEST_F(ControlScripts, ModalResultEndsAModalFormFromAnEvent)
{
    auto* button = new TButton(form_);
    button->SetName("Button1");
    button->SetParent(form_);
    // The main block only ties the handler to the button by name. Fechar itself runs later, when
    // the click comes.
    Run("uses Forms;\n"
        "procedure Fechar(Sender: TObject);\n"
        "begin\n"
        "  Form1.ModalResult := mrOk;\n"
        "end;\n"
        "begin\n"
        "  Button1.OnClick := 'Fechar';\n"
        "end.\n");
    // ShowModal does not return until the form closes, so the click has to be queued beforehand.
    // The modal event loop then delivers it, and the handler's mrOk ends that loop.
    QMetaObject::invokeMethod(qApp, [button] { button->Click(); }, Qt::QueuedConnection);
    EXPECT_EQ(form_->ShowModal(), mrOk);
}

// MessageDlg and Application.MessageBox show the buttons asked for and answers with the one clicked.
TEST_F(ControlScripts, MessageDlgAndMessageBoxAnswerWithTheButtonClicked)
{
    QString shown;
    // Run blocks while the dialog is open. The timer fires in the dialog's own event loop, finds
    // the box as the active modal window and answers it from inside.
    QTimer::singleShot(0, [&shown] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) return;
        shown = box->text();
        QTest::mouseClick(box->button(QMessageBox::No), Qt::LeftButton);
    });
    Run("begin\n"
        "  if MessageDlg('Apagar o registro?', mtConfirmation, [mbYes, mbNo], 0) = mrNo then WriteLn('não');\n"
        "end.\n");
    EXPECT_EQ(shown, "Apagar o registro?");
    EXPECT_EQ(out_, "não\n");

    QTimer::singleShot(0, [] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
            QTest::mouseClick(box->button(QMessageBox::Yes), Qt::LeftButton);
    });
    Run("uses Forms, Windows;\n"
        "begin\n"
        "  if Application.MessageBox('Gravar?', 'Cadastro', MB_YESNO + MB_ICONQUESTION) = IDYES then WriteLn('sim');\n"
        "end.\n");
    // "não" is still there from the first dialog; this run added only "sim".
    EXPECT_EQ(out_, "não\nsim\n");
}

// A script caught in a loop keeps its form painted and stops on Esc, with
// the error the user sees; the form is usable afterwards.
TEST_F(ControlScripts, EscStopsARunawayScript)
{
    form_->Show();
    // Queued before the script starts, because Run does not return while the loop goes on. The key
    // is seen only if the engine handles events during the loop. Qt takes ownership of the posted
    // event.
    QCoreApplication::postEvent(form_->Widget(), new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
    QElapsedTimer clock;
    clock.start();
    try {
        Run("var n: Integer; begin while True do n := n + 1; end.");
        // Reached only if Run returns normally; the expected way out is the exception below.
        FAIL() << "the loop did not stop";
    } catch (const std::exception& e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains("Script stopped")) << e.what();
    }
    // A wide limit, there to catch a stop that takes far too long and not to measure speed.
    EXPECT_LT(clock.elapsed(), 10000);
    // An override cursor left behind would cover the whole application.
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    // Uses the same scripter again, to show that the interrupted run left it able to execute and
    // the form able to change.
    Run("begin Edit1.Text := 'depois'; end.");
    EXPECT_EQ(edit_->Text(), "depois");
}

} // namespace
