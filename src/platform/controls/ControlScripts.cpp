// What scripts call on controls beyond their published properties: showing,
// focusing and repainting controls, closing and showing forms, the
// application and screen objects, dialogs' Execute, and the colour and cursor
// identifiers a script writes as constants.
#include "ControlScripts.h"
#include "Controls.h"
#include "ControlTypes.h"
#include "Dialogs.h"
#include "Forms.h"
#include "StdCtrls.h"

#include "platform/rtti/Colors.h"
#include "platform/script/Library.h"
#include "platform/script/AnsiText.h"
#include "platform/script/Runtime.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScreen>

namespace controls {

namespace {

using script::ClassDefiner;
using script::MethodCall;
using script::ResultKind;

// The cast is unchecked: T must be the class under which the method is defined, or one of its
// bases.
template <class T> T* Self(MethodCall& m) { return static_cast<T*>(m.Self()); }
// Stores the pointer as TObject* whatever its static type, so all objects handed to scripts have
// the same variant type.
QVariant Obj(TObject* o) { return QVariant::fromValue<TObject*>(o); }
// Declared ahead because the MessageBox method in FormsLibrary uses it before its definition
// further down.
int ShowApplicationMessageBox(const QString& text, const QString& caption, int flags);

// Turns each name and value pair of an identifier table into a script constant, widened to 64
// bits.
void AddIdents(script::LibraryDefiner& d, const IdentMap& map)
{
    for (const auto& e : map.entries) d.AddConstant(QString::fromLatin1(e.name), qint64(e.value));
}

// Binds the basic control methods for scripts. Each entry is a small lambda that fetches the
// object with Self, converts the arguments by position and forwards to the C++ method.
class ControlsLibrary final : public script::TatScripterLibrary {
public:
    QString LibraryName() const override { return QStringLiteral("Controls"); }
    void Init(script::LibraryDefiner& d) override
    {
        ClassDefiner& c = d.DefineClass(QStringLiteral("TControl"));
        // Covers methods with no arguments and no result. The member pointer is captured by value
        // because the inner lambda outlives this call; the class definer is captured by reference,
        // which is fine as it is used at once.
        auto simple = [&c](const char* name, void (TControl::*fn)()) {
            c.DefineMethod(name, 0, ResultKind::None, [fn](MethodCall& m) { (Self<TControl>(m)->*fn)(); });
        };
        simple("Show", &TControl::Show);
        simple("Hide", &TControl::Hide);
        simple("Invalidate", &TControl::Invalidate);
        simple("Repaint", &TControl::Repaint);
        simple("Refresh", &TControl::Refresh);
        simple("Update", &TControl::Update);
        simple("BringToFront", &TControl::BringToFront);
        simple("SendToBack", &TControl::SendToBack);
        simple("Click", &TControl::Click);
        c.DefineMethod("SetBounds", 4, ResultKind::None, [](MethodCall& m) {
            Self<TControl>(m)->SetBounds(m.Arg(0).toInt(), m.Arg(1).toInt(), m.Arg(2).toInt(), m.Arg(3).toInt());
        });
        // A null setter leaves the property without a write handler, so this binding lets a script
        // read the parent but gives it no way to change it.
        c.DefineProp("Parent", 0, [](MethodCall& m) { m.SetResult(Obj(Self<TControl>(m)->Parent())); }, nullptr);

        ClassDefiner& w = d.DefineClass(QStringLiteral("TWinControl"));
        w.DefineMethod("SetFocus", 0, ResultKind::None, [](MethodCall& m) { Self<TWinControl>(m)->SetFocus(); });
        w.DefineMethod("CanFocus", 0, ResultKind::Boolean, [](MethodCall& m) { m.SetResult(Self<TWinControl>(m)->CanFocus()); });
        w.DefineMethod("Focused", 0, ResultKind::Boolean, [](MethodCall& m) { m.SetResult(Self<TWinControl>(m)->Focused()); });
        w.DefineProp("ControlCount", 0, [](MethodCall& m) { m.SetResult(Self<TWinControl>(m)->ControlCount()); }, nullptr);
        w.DefineProp("Controls", 1, [](MethodCall& m) {
            auto* p = Self<TWinControl>(m);
            int i = m.Arg(0).toInt();
            // The index is checked here, before it reaches Controls: with 3 children, 0 to 2 are
            // accepted, while -1 and 3 raise EListError.
            if (i < 0 || i >= p->ControlCount()) throw EListError(QStringLiteral("List index (%1) out of bounds").arg(i));
            m.SetResult(Obj(p->Controls(i)));
        }, nullptr);
        AddIdents(d, *rtti::TypeCursor()->idents);
        // These numbers match the int(button) that the mouse events pass, provided TMouseButton
        // counts in the same order.
        for (auto [name, value] : std::initializer_list<std::pair<const char*, int>>{
                 {"mbLeft", 0}, {"mbRight", 1}, {"mbMiddle", 2}})
            d.AddConstant(QString::fromLatin1(name), value);
    }
};

// Exposes forms, the application object and the screen object. The last two are reached through
// global functions that return the object, on which the class members defined here then work.
class FormsLibrary final : public script::TatScripterLibrary {
public:
    QString LibraryName() const override { return QStringLiteral("Forms"); }
    void Init(script::LibraryDefiner& d) override
    {
        ClassDefiner& f = d.DefineClass(QStringLiteral("TCustomForm"));
        f.DefineMethod("Show", 0, ResultKind::None, [](MethodCall& m) { Self<TCustomForm>(m)->Show(); });
        f.DefineMethod("Hide", 0, ResultKind::None, [](MethodCall& m) { Self<TCustomForm>(m)->Hide(); });
        f.DefineMethod("Close", 0, ResultKind::None, [](MethodCall& m) { Self<TCustomForm>(m)->Close(); });
        f.DefineMethod("Release", 0, ResultKind::None, [](MethodCall& m) { Self<TCustomForm>(m)->Release(); });
        // Blocks the script until the form closes; the modal result comes back as a plain integer.
        f.DefineMethod("ShowModal", 0, ResultKind::Integer, [](MethodCall& m) { m.SetResult(int(Self<TCustomForm>(m)->ShowModal())); });
        f.DefineProp("ModalResult", 0, [](MethodCall& m) { m.SetResult(int(Self<TCustomForm>(m)->ModalResult())); },
                     [](MethodCall& m) { Self<TCustomForm>(m)->SetModalResult(TModalResult(m.Arg(0).toInt())); });

        ClassDefiner& a = d.DefineClass(QStringLiteral("TApplication"));
        a.DefineMethod("ProcessMessages", 0, ResultKind::None, [](MethodCall& m) { Self<TApplication>(m)->ProcessMessages(); });
        a.DefineMethod("Terminate", 0, ResultKind::None, [](MethodCall& m) { Self<TApplication>(m)->Terminate(); });
        a.DefineProp("Title", 0, [](MethodCall& m) { m.SetResult(Self<TApplication>(m)->Title()); },
                     [](MethodCall& m) { Self<TApplication>(m)->SetTitle(m.Arg(0).toString()); });
        a.DefineProp("ExeName", 0, [](MethodCall& m) { m.SetResult(Self<TApplication>(m)->ExeName()); }, nullptr);
        a.DefineMethod("MessageBox", 3, ResultKind::Integer, [](MethodCall& m) {
            // The method does not use its Application object: the box is built by a free function
            // from text, caption and flags.
            m.SetResult(ShowApplicationMessageBox(m.Arg(0).toString(), m.Arg(1).toString(), m.Arg(2).toInt()));
        }, {}, 1);
        a.DefineProp("MainForm", 0, [](MethodCall& m) { m.SetResult(Obj(Self<TApplication>(m)->MainForm())); }, nullptr);

        ClassDefiner& s = d.DefineClass(QStringLiteral("TScreen"));
        s.DefineProp("Cursor", 0, [](MethodCall& m) { m.SetResult(Self<TScreen>(m)->Cursor()); },
                     [](MethodCall& m) { Self<TScreen>(m)->SetCursor(TCursor(m.Arg(0).toInt())); });
        s.DefineProp("Width", 0, [](MethodCall& m) { m.SetResult(Self<TScreen>(m)->Width()); }, nullptr);
        s.DefineProp("Height", 0, [](MethodCall& m) { m.SetResult(Self<TScreen>(m)->Height()); }, nullptr);

        // The application and screen objects, as global names.
        d.DefineMethod("Application", 0, ResultKind::Object, [](MethodCall& m) { m.SetResult(Obj(::Application)); });
        // The global is read on each call, not at registration, so scripts get whatever object it
        // points to at that moment.
        d.DefineMethod("Screen", 0, ResultKind::Object, [](MethodCall& m) { m.SetResult(Obj(::Screen)); });
    }
};

class StdCtrlsLibrary final : public script::TatScripterLibrary {
public:
    QString LibraryName() const override { return QStringLiteral("StdCtrls"); }
    void Init(script::LibraryDefiner& d) override
    {
        ClassDefiner& e = d.DefineClass(QStringLiteral("TCustomEdit"));
        e.DefineMethod("Clear", 0, ResultKind::None, [](MethodCall& m) { Self<TCustomEdit>(m)->Clear(); });
        e.DefineMethod("SelectAll", 0, ResultKind::None, [](MethodCall& m) { Self<TCustomEdit>(m)->SelectAll(); });
        ClassDefiner& l = d.DefineClass(QStringLiteral("TCustomListBox"));
        l.DefineMethod("Clear", 0, ResultKind::None, [](MethodCall& m) { Self<TCustomListBox>(m)->Clear(); });
    }
};

class GraphicsLibrary final : public script::TatScripterLibrary {
public:
    QString LibraryName() const override { return QStringLiteral("Graphics"); }
    void Init(script::LibraryDefiner& d) override
    {
        // Makes the named colours available as constants under the names in the shared colour
        // table.
        AddIdents(d, rtti::ColorIdents());
        d.DefineMethod("RGB", 3, ResultKind::Integer,
                       [](MethodCall& m) { m.SetResult(RGBColor(m.Arg(0).toInt(), m.Arg(1).toInt(), m.Arg(2).toInt())); });
        // Read as a 64-bit number before the cast to TColor, so a value beyond the range of int is
        // not lost in the conversion.
        d.DefineMethod("ColorToRGB", 1, ResultKind::Integer, [](MethodCall& m) { m.SetResult(ColorToRGB(TColor(m.Arg(0).toLongLong()))); });
    }
};

class DialogsLibrary final : public script::TatScripterLibrary {
public:
    QString LibraryName() const override { return QStringLiteral("Dialogs"); }
    void Init(script::LibraryDefiner& d) override
    {
        // Defined on the common base class, so one entry forwards to the Execute of whichever
        // dialog the script holds.
        d.DefineClass(QStringLiteral("TCommonDialog"))
            .DefineMethod("Execute", 0, ResultKind::Boolean, [](MethodCall& m) { m.SetResult(Self<TCommonDialog>(m)->Execute()); });
    }
};

// The message-box flags and answers scripts pass to Application.MessageBox.
class WindowsLibrary final : public script::TatScripterLibrary {
public:
    QString LibraryName() const override { return QStringLiteral("Windows"); }
    void Init(script::LibraryDefiner& d) override
    {
        // The MB_ values are parts of one number that scripts add together, and
        // ShowApplicationMessageBox takes them apart again. The ID values are its answers. A
        // change on one side must be made on the other too.
        for (auto [name, value] : std::initializer_list<std::pair<const char*, int>>{
                 {"MB_OK", 0}, {"MB_OKCANCEL", 1}, {"MB_ABORTRETRYIGNORE", 2}, {"MB_YESNOCANCEL", 3}, {"MB_YESNO", 4},
                 {"MB_RETRYCANCEL", 5}, {"MB_ICONERROR", 16}, {"MB_ICONHAND", 16}, {"MB_ICONSTOP", 16},
                 {"MB_ICONQUESTION", 32}, {"MB_ICONWARNING", 48}, {"MB_ICONEXCLAMATION", 48},
                 {"MB_ICONINFORMATION", 64}, {"MB_ICONASTERISK", 64}, {"MB_DEFBUTTON1", 0}, {"MB_DEFBUTTON2", 256},
                 {"MB_DEFBUTTON3", 512}, {"IDOK", 1}, {"IDCANCEL", 2}, {"IDABORT", 3}, {"IDRETRY", 4}, {"IDIGNORE", 5},
                 {"IDYES", 6}, {"IDNO", 7}, {"VK_RETURN", 13}, {"VK_ESCAPE", 27}, {"VK_TAB", 9}, {"VK_F1", 112}})
            d.AddConstant(QString::fromLatin1(name), value);
    }
};

// May be null when no window of the application is active; the dialog is then created without a
// parent.
QWidget* DialogParent() { return QApplication::activeWindow(); }

// Falls back to Qt's application name while there is no Application object.
QString AppTitle() { return Application ? Application->Title() : QCoreApplication::applicationName(); }

int ShowMessageDlg(const std::string& text, int type, int buttons)
{
    QMessageBox box(DialogParent());
    box.setText(script::FromAnsi(text));
    switch (type) {
    case 0: box.setIcon(QMessageBox::Warning); box.setWindowTitle(QStringLiteral("Aviso")); break;
    case 1: box.setIcon(QMessageBox::Critical); box.setWindowTitle(QStringLiteral("Erro")); break;
    case 2: box.setIcon(QMessageBox::Information); box.setWindowTitle(QStringLiteral("Informação")); break;
    case 3: box.setIcon(QMessageBox::Question); box.setWindowTitle(QStringLiteral("Confirmação")); break;
    default: box.setWindowTitle(AppTitle()); break;
    }
    // Button bits in the order of TMsgDlgBtn, and the modal result each gives.
    struct B { QMessageBox::StandardButton button; int result; };
    static const B map[] = {
        {QMessageBox::Yes, mrYes}, {QMessageBox::No, mrNo}, {QMessageBox::Ok, mrOk}, {QMessageBox::Cancel, mrCancel},
        {QMessageBox::Abort, mrAbort}, {QMessageBox::Retry, mrRetry}, {QMessageBox::Ignore, mrIgnore},
        {QMessageBox::NoButton, mrAll}, {QMessageBox::NoToAll, mrNoToAll}, {QMessageBox::YesToAll, mrYesToAll},
        {QMessageBox::Help, mrNone},
    };
    QMessageBox::StandardButtons std;
    for (int i = 0; i < int(std::size(map)); ++i)
        if (buttons & (1 << i)) std |= map[i].button;
    QAbstractButton* all = nullptr;
    if (buttons & (1 << 7)) all = box.addButton(QStringLiteral("Todos"), QMessageBox::AcceptRole);
    if (!std && !all) std = QMessageBox::Ok;
    for (QMessageBox::StandardButton b : {QMessageBox::Yes, QMessageBox::No, QMessageBox::Ok, QMessageBox::Cancel,
                                          QMessageBox::Abort, QMessageBox::Retry, QMessageBox::Ignore,
                                          QMessageBox::NoToAll, QMessageBox::YesToAll, QMessageBox::Help})
        if (std & b) box.addButton(b);
    box.exec();
    if (all && box.clickedButton() == all) return mrAll;
    auto pressed = box.standardButton(box.clickedButton());
    for (const B& b : map)
        if (b.button != QMessageBox::NoButton && b.button == pressed) return b.result;
    return buttons & (1 << 3) ? mrCancel : mrNone;  // closed with the window's button
}

// While a script runs for long, windows keep painting and the busy cursor
// shows; user input is held back, except Esc, which stops the script.
class RunawayGuard final : public QObject {
public:
    // Set by Esc while the filter is installed and read by PollRunningScript once the events are
    // handled.
    bool stop = false;
    bool eventFilter(QObject*, QEvent* e) override
    {
        switch (e->type()) {
        case QEvent::KeyPress:
            if (static_cast<QKeyEvent*>(e)->key() == Qt::Key_Escape) stop = true;
            // All key presses are swallowed, Esc included, so none reaches the focused control
            // while the script is running.
            return true;
        case QEvent::KeyRelease: case QEvent::ShortcutOverride: case QEvent::Shortcut:
        case QEvent::MouseButtonPress: case QEvent::MouseButtonRelease: case QEvent::MouseButtonDblClick:
        // Timers are held back with the input, so timer handlers do not run in the middle of the
        // script.
        case QEvent::MouseMove: case QEvent::Wheel: case QEvent::ContextMenu: case QEvent::Timer:
        case QEvent::TouchBegin: case QEvent::TouchUpdate: case QEvent::TouchEnd: case QEvent::DragEnter:
        case QEvent::DragMove: case QEvent::Drop:
            return true;
        case QEvent::Close:
            // A close asked for by the window system is swallowed; one made by the program itself,
            // such as the script closing a form, goes through.
            return e->spontaneous();
        default:
            return false;
        }
    }
};

// Called again and again while a script runs, with the time elapsed in milliseconds, and once with
// a negative value at the end. Returns true when the user pressed Esc. The notice and the busy
// flag are static, so they carry over from one call to the next.
bool PollRunningScript(int64_t elapsedMs)
{
    static QPointer<QLabel> notice;
    static bool busy = false;
    // Cursor, label and event filter need a widgets application; without one the script simply
    // runs on.
    if (!qApp || !qobject_cast<QApplication*>(qApp)) return false;
    if (elapsedMs < 0) {  // the run is over
        // Override cursors form a stack in Qt, so this undoes exactly the one set below, and only
        // if it was set.
        if (busy) QGuiApplication::restoreOverrideCursor();
        busy = false;
        if (notice) notice->hide();
        return false;
    }
    // Short scripts leave no trace: at 999 ms nothing happens, and from 1000 ms on the cursor and
    // the notice appear.
    if (elapsedMs < 1000) return false;
    if (!busy) {
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        busy = true;
        // The label is made once and reused by later runs. The QPointer turns null if Qt deletes
        // it, and a new one is then made.
        if (!notice) {
            notice = new QLabel(QStringLiteral("Script em execução. Tecle Esc para parar."), nullptr,
                                Qt::ToolTip | Qt::WindowStaysOnTopHint);
            notice->setObjectName(QStringLiteral("AvisoScriptEmExecucao"));
            notice->setMargin(6);
        }
        // The size must be settled first, because the position is worked out from it: the label
        // sits 16 pixels in from the bottom right corner of the free screen area.
        notice->adjustSize();
        if (QScreen* s = QGuiApplication::primaryScreen())
            notice->move(s->availableGeometry().bottomRight() - QPoint(notice->width() + 16, notice->height() + 16));
        notice->show();
    }
    RunawayGuard guard;
    // Installed on the application object, the filter sees events for every widget in this thread.
    // It is in place only around processEvents, so dialogs that the script opens itself still
    // receive input.
    qApp->installEventFilter(&guard);
    // The 20 ms limit keeps a flood of events from holding up the script for long.
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    qApp->removeEventFilter(&guard);
    return guard.stop;
}

// Takes flags apart into three fields: bits 0 to 3 choose the buttons, bits 4 to 7 the icon and
// bits 8 to 11 the default button. For example 292 is 4 + 32 + 256: Yes and No, the question icon,
// and the second button, No, as default.
int ShowApplicationMessageBox(const QString& text, const QString& caption, int flags)
{
    QMessageBox box(DialogParent());
    box.setText(text);
    box.setWindowTitle(caption.isEmpty() ? AppTitle() : caption);
    switch (flags & 0xF0) {
    case 16: box.setIcon(QMessageBox::Critical); break;
    case 32: box.setIcon(QMessageBox::Question); break;
    case 48: box.setIcon(QMessageBox::Warning); break;
    case 64: box.setIcon(QMessageBox::Information); break;
    default: break;
    }
    // The button sets of the flags' low four bits, with the answer each gives.
    using SB = QMessageBox::StandardButton;
    struct B { SB button; int id; };
    // The position in this array is the button value from the flags, and each id equals the
    // matching ID constant in WindowsLibrary.
    static const std::vector<B> sets[] = {
        {{QMessageBox::Ok, 1}},
        {{QMessageBox::Ok, 1}, {QMessageBox::Cancel, 2}},
        {{QMessageBox::Abort, 3}, {QMessageBox::Retry, 4}, {QMessageBox::Ignore, 5}},
        {{QMessageBox::Yes, 6}, {QMessageBox::No, 7}, {QMessageBox::Cancel, 2}},
        {{QMessageBox::Yes, 6}, {QMessageBox::No, 7}},
        {{QMessageBox::Retry, 4}, {QMessageBox::Cancel, 2}},
    };
    // Values from 6 to 15 have no set and fall back to a lone Ok, which also keeps the index
    // within the array.
    const auto& set = sets[(flags & 0xF) < 6 ? flags & 0xF : 0];
    for (const B& b : set) box.addButton(b.button);
    int def = (flags >> 8) & 0xF;
    // A default beyond the set is ignored and Qt chooses: 512 asks for the third button, which a
    // Yes and No box does not have.
    if (def < int(set.size())) box.setDefaultButton(set[size_t(def)].button);
    box.exec();
    SB pressed = box.standardButton(box.clickedButton());
    for (const B& b : set)
        if (b.button == pressed) return b.id;
    return set.size() > 1 ? 2 : 1;  // closed with the window's button: cancel where there is one
}

} // namespace

void InstallScriptDialogs()
{
    script::HostHooks& h = script::DefaultHostHooks();
    h.showMessage = [](const std::string& text) {
        QMessageBox box(QMessageBox::NoIcon, AppTitle(), script::FromAnsi(text), QMessageBox::Ok, DialogParent());
        box.exec();
    };
    h.messageDlg = ShowMessageDlg;
    h.inputQuery = [](const std::string& caption, const std::string& prompt, std::string& value) {
        bool ok = false;
        QString v = QInputDialog::getText(DialogParent(), script::FromAnsi(caption), script::FromAnsi(prompt),
                                          QLineEdit::Normal, script::FromAnsi(value), &ok);
        if (ok) value = script::ToAnsi(v);
        return ok;
    };
    h.poll = PollRunningScript;
}

// Makes the libraries above known to the script engine, passing the same loadOnUses choice to
// each.
void RegisterControlScriptLibraries(bool loadOnUses)
{
    script::RegisterScripterLibrary<ControlsLibrary>(loadOnUses);
    script::RegisterScripterLibrary<FormsLibrary>(loadOnUses);
    script::RegisterScripterLibrary<StdCtrlsLibrary>(loadOnUses);
    script::RegisterScripterLibrary<GraphicsLibrary>(loadOnUses);
    script::RegisterScripterLibrary<DialogsLibrary>(loadOnUses);
    script::RegisterScripterLibrary<WindowsLibrary>(loadOnUses);
    // For these units just the name is registered, with no classes, methods or constants attached
    // to it here.
    for (const char* unit : {"ExtCtrls", "Buttons", "ComCtrls", "Grids", "Menus", "Tabs", "StdActns", "Mask"})
        script::RegisterUnitName(QString::fromLatin1(unit), loadOnUses);
}

} // namespace controls
