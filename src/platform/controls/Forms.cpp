/*
 * Puts forms on top of Qt windows and supplies the application object and the screen that go with
 * them. Window events travel from a form's widget into its Widget... methods, which raise the
 * form's events or bring its bounds up to date; calls on the form go the other way and change the
 * widget. A close from the window button and one from code both run through Close, which asks,
 * picks an action and then hides, minimizes, frees, ends a modal loop or stops the application.
 * Forms join a shared list when built and leave it when torn down, and the screen object reads
 * that list.
 */
#include "Forms.h"
#include "ControlWidgets.h"
#include "ApplicationEvents.h"
#include "Canvas.h"

#include "platform/rtti/Exceptions.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QMenuBar>
#include <QMessageBox>
#include <QScreen>
#include <QTimer>
#include <QToolTip>
#include <algorithm>

TApplication* Application = nullptr;
TScreen* Screen = nullptr;

namespace {
// The forms in order of creation, hidden ones included. The list does not own them. Being in it
// also marks a form whose teardown has not started yet, which BeforeDestruction relies on.
std::vector<TCustomForm*>& LiveForms()
{
    static std::vector<TCustomForm*> forms;
    return forms;
}

// The top-level widget of a form: relays the window's life to the form.
class FormWidget : public PaintedWidget {
public:
    FormWidget(TCustomForm* form) : PaintedWidget(form, nullptr), form_(form) {}
    // After this the widget can outlive the form for a while: each handler below tests form_
    // first, so late window events no longer reach the form.
    void DetachForm() { form_ = nullptr; Detach(); }

protected:
    void showEvent(QShowEvent* e) override { QWidget::showEvent(e); if (form_) form_->WidgetShown(); }
    void hideEvent(QHideEvent* e) override { QWidget::hideEvent(e); if (form_) form_->WidgetHidden(); }
    // The form's answer is false, so while a form is attached Qt's own close is ignored and Close
    // does the hiding itself. Once detached, the window closes in the plain Qt way.
    void closeEvent(QCloseEvent* e) override
    {
        if (form_ && !form_->WidgetCloseRequested()) e->ignore();
        else e->accept();
    }
    void resizeEvent(QResizeEvent* e) override { QWidget::resizeEvent(e); if (form_) form_->WidgetGeometryChanged(); }
    void moveEvent(QMoveEvent* e) override { QWidget::moveEvent(e); if (form_) form_->WidgetGeometryChanged(); }
    void changeEvent(QEvent* e) override
    {
        QWidget::changeEvent(e);
        if (form_ && e->type() == QEvent::ActivationChange) form_->WidgetActivated(isActiveWindow());
    }

private:
    TCustomForm* form_;
};

bool WindowActive(const QWidget* w) { return w && w->isActiveWindow(); }
} // namespace

// Wraps the sender as a plain TObject*, so the variant holds the same type whatever class the form
// has.
static QVariant SenderArg(TObject* o) { return QVariant::fromValue<TObject*>(o); }

// ----- TCustomForm ---------------------------------------------------------------------

VCL_DEFINE_CLASS(TCustomForm, TCustomControl, NoProperties<TCustomForm>)

VCL_DEFINE_CLASS(TForm, TCustomForm, [](ClassBuilder<TForm>& b) {
    using namespace controls;
    b.Obj<&TCustomForm::DeclaredActiveControl, &TCustomForm::SetActiveControl>("ActiveControl",
                                                                               VCL_CLASS_TYPE(TWinControl));
    Publish(b, {"Align", "Anchors", "AutoSize", "BiDiMode"});
    // The defaults from here on repeat the initial values of the fields in Forms.h, such as
    // bsSizeable, fsNormal and wsNormal. Change both together.
    b.SetProp<&TCustomForm::BorderIcons, &TCustomForm::SetBorderIcons>("BorderIcons",
                                                                        TBorderIcons{biSystemMenu, biMinimize, biMaximize}.Bits());
    b.Enum<&TCustomForm::BorderStyle, &TCustomForm::SetBorderStyle>("BorderStyle", bsSizeable);
    Publish(b, {"BorderWidth", "Caption"});
    b.Int<&TControl::ClientHeight, &TControl::SetClientHeight>("ClientHeight").NoStore();
    b.Int<&TControl::ClientWidth, &TControl::SetClientWidth>("ClientWidth").NoStore();
    Publish(b, "Color", clBtnFace);
    Publish(b, {"Constraints", "Ctl3D", "DragKind", "DragMode", "Enabled", "Font"});
    b.Enum<&TCustomForm::FormStyle, &TCustomForm::SetFormStyle>("FormStyle", fsNormal);
    b.Str<&TCustomForm::helpFile, &TCustomForm::helpFile>("HelpFile");
    b.Bool<&TCustomForm::KeyPreview, &TCustomForm::SetKeyPreview>("KeyPreview", false);
    b.Obj<&TCustomForm::Menu, &TCustomForm::SetMenu>("Menu", VCL_CLASS_TYPE(TMainMenu));
    b.Bool<&TCustomForm::oldCreateOrder, &TCustomForm::oldCreateOrder>("OldCreateOrder", NoDefault);
    Publish(b, {"ParentBiDiMode", "ParentFont", "PopupMenu"});
    b.Enum<&TCustomForm::Position, &TCustomForm::SetPosition>("Position", poDesigned);
    b.Bool<&TCustomForm::scaled, &TCustomForm::scaled>("Scaled", true);
    Publish(b, {"ShowHint"});
    b.Enum<&TCustomForm::WindowState, &TCustomForm::SetWindowState>("WindowState", wsNormal);
    b.Event<&TCustomForm::OnActivate>("OnActivate");
    Publish(b, {"OnCanResize", "OnClick"});
    b.Event<&TCustomForm::OnClose>("OnClose", rtti::TypeCloseEvent());
    b.Event<&TCustomForm::OnCloseQuery>("OnCloseQuery", rtti::TypeCloseQueryEvent());
    Publish(b, {"OnConstrainedResize", "OnContextPopup"});
    b.Event<&TCustomForm::OnCreate>("OnCreate");
    Publish(b, {"OnDblClick"});
    b.Event<&TCustomForm::OnDestroy>("OnDestroy");
    b.Event<&TCustomForm::OnDeactivate>("OnDeactivate");
    Publish(b, {"OnDragDrop", "OnDragOver"});
    b.Event<&TCustomForm::OnHide>("OnHide");
    Publish(b, {"OnKeyDown", "OnKeyPress", "OnKeyUp", "OnMouseDown", "OnMouseMove", "OnMouseUp"});
    b.Event<&TCustomForm::OnPaint>("OnPaint");
    Publish(b, {"OnResize"});
    b.Event<&TCustomForm::OnShow>("OnShow");
    b.Int<&TCustomForm::pixelsPerInch, &TCustomForm::pixelsPerInch>("PixelsPerInch", NoDefault);
    b.Int<&TCustomForm::textHeight, &TCustomForm::textHeight>("TextHeight", NoDefault);
})

TCustomForm::TCustomForm(TComponent* owner) : TCustomControl(owner)
{
    parentColor_ = false;
    SetColor(clBtnFace);
    // Besides hiding the form this creates its window, because SetVisible asks for the widget when
    // there is none. Virtual calls made from here reach the versions of TCustomForm, not those of
    // a derived form, whose constructor has not run yet.
    SetVisible(false);
    SetBounds(0, 0, 320, 240);
    controlStyle_ = {csAcceptsControls, csCaptureMouse, csClickEvents, csSetCaption, csDoubleClicks};
    LiveForms().push_back(this);
    // OnCreate runs once the constructor of the whole form (or its stream) is done.
    QTimer::singleShot(0, Widget(), [this] { DoCreate(); });
}

// Covers a form that is deleted without BeforeDestruction having run. If it did run, the form has
// left the list and the call only passes on to the base class.
TCustomForm::~TCustomForm() { TCustomForm::BeforeDestruction(); }

// Can run more than once for the same form; the list entry decides which call does the work, so
// OnDestroy is raised a single time.
void TCustomForm::BeforeDestruction()
{
    auto& forms = LiveForms();
    auto it = std::find(forms.begin(), forms.end(), this);
    if (it == forms.end()) {
        TCustomControl::BeforeDestruction();
        return;
    }
    // Leaves the list before any handler runs, so a nested call takes the short way out above and
    // Screen no longer counts this form during OnDestroy.
    forms.erase(it);
    if (modalLoop_) modalLoop_->exit(0);
    if (OnDestroy) OnDestroy.Call({SenderArg(this)});
    // Comes after OnDestroy, so the handler still works with a connected window, and before the
    // base class teardown, so events from that stage are not sent to a half-destroyed form.
    if (auto* fw = dynamic_cast<FormWidget*>(widget_.data())) fw->DetachForm();
    if (Application && Application->MainForm() == this) Application->SetMainForm(nullptr);
    TCustomControl::BeforeDestruction();
}

void TCustomForm::DoCreate()
{
    if (created_) return;
    // Set before the call: a handler that shows the form comes back through SetVisible, which
    // would otherwise start OnCreate again.
    created_ = true;
    if (OnCreate) OnCreate.Call({SenderArg(this)});
}

QWidget* TCustomForm::CreateWidget(QWidget*)
{
    auto* w = new FormWidget(this);
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    return w;
}

void TCustomForm::InitWidget(QWidget* w)
{
    TCustomControl::InitWidget(w);
    w->setAutoFillBackground(true);
    ApplyWindowFlags();
}

// Works out the window flags from border style, border icons and form style together, so a setter
// for any of them just stores its value and calls this.
void TCustomForm::ApplyWindowFlags()
{
    if (!widget_) return;
    Qt::WindowFlags f = Qt::Window;
    switch (borderStyle_) {
    case fbsNone: f |= Qt::FramelessWindowHint; break;
    // Assigns instead of adding, so dialogs and tool windows get a fixed title bar with a close
    // button and the border icons play no part.
    case bsDialog: f = Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint; break;
    case bsToolWindow:
    case bsSizeToolWin: f = Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint; break;
    default:
        f |= Qt::WindowTitleHint;
        if (borderIcons_.Contains(biSystemMenu)) f |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
        if (borderIcons_.Contains(biMinimize)) f |= Qt::WindowMinimizeButtonHint;
        // Needs the sizeable border as well as the icon: any other style that lands in this branch
        // gets no maximize button even with biMaximize set.
        if (borderIcons_.Contains(biMaximize) && borderStyle_ == bsSizeable) f |= Qt::WindowMaximizeButtonHint;
        break;
    }
    if (formStyle_ == fsStayOnTop) f |= Qt::WindowStaysOnTopHint;
    // Qt hides a window when its flags change, so the visible state has to be read first and the
    // window shown again at the end.
    bool shown = widget_->isVisible();
    widget_->setWindowFlags(f);
    ApplyGeometry();
    if (shown) widget_->show();
}

void TCustomForm::SetBorderStyle(TFormBorderStyle s)
{
    borderStyle_ = s;
    ApplyWindowFlags();
}

void TCustomForm::SetFormStyle(TFormStyle s)
{
    formStyle_ = s;
    ApplyWindowFlags();
}

void TCustomForm::SetWindowState(TWindowState s)
{
    windowState_ = s;
    // On a hidden form the state is only remembered; SetVisible applies it right after showing the
    // window.
    if (!widget_ || !Visible()) return;
    if (s == wsMaximized) widget_->showMaximized();
    else if (s == wsMinimized) widget_->showMinimized();
    else widget_->showNormal();
}

void TCustomForm::SetMenu(TMainMenu* m)
{
    SetReference(menu_, m);
}

// Qt remembers a focus widget for each window, even an inactive one. If that belongs to no
// control, or to the form itself, the control asked for is returned, which may be null.
TWinControl* TCustomForm::ActiveControl() const
{
    if (QWidget* f = widget_ ? widget_->focusWidget() : nullptr)
        if (auto* c = As<TWinControl>(TControl::FromWidget(f)); c && c != this) return c;
    return pendingActive_;
}

void TCustomForm::SetActiveControl(TWinControl* c)
{
    if (c && !ContainsControl(c)) throw EInvalidOperation(QStringLiteral("Cannot focus a control of another form"));
    SetReference(pendingActive_, c);
    // If the window is not visible yet the request stays in pendingActive_, and WidgetShown moves
    // the focus when the window appears. Null just clears the request.
    if (c && widget_ && widget_->isVisible() && c->CanFocus()) c->SetFocus();
}

// Outside a modal run this only stores the value. During one, any value but mrNone asks CloseQuery
// first: consent ends the loop and ShowModal returns the value, while a refusal puts mrNone back
// and the form stays open.
void TCustomForm::SetModalResult(TModalResult r)
{
    modalResult_ = r;
    if (r != mrNone && modalLoop_) {
        if (CloseQuery()) modalLoop_->exit(r);
        else modalResult_ = mrNone;
    }
}

bool TCustomForm::Active() const { return WindowActive(widget_.data()); }

void TCustomForm::ApplyText()
{
    if (widget_) widget_->setWindowTitle(GetText());
}

void TCustomForm::ApplyGeometry()
{
    if (!widget_) return;
    // Qt's move places the outer frame while resize sets the area inside it. WidgetGeometryChanged
    // reads back the same pair, pos and the geometry's size, so bounds do not drift by the width
    // of the frame.
    widget_->move(Left(), Top());
    widget_->resize(Width(), Height());
}

void TCustomForm::SetBounds(int left, int top, int width, int height) { TControl::SetBounds(left, top, width, height); }

QPoint TCustomForm::ClientOrigin() const
{
    return widget_ ? widget_->mapToGlobal(QPoint(0, 0)) : QPoint(Left(), Top());
}

void TCustomForm::SetVisible(bool v)
{
    // Makes sure OnCreate has run before the form is first shown, even if the timer started in the
    // constructor has not fired yet.
    if (v && !created_) DoCreate();
    TCustomControl::SetVisible(v);
    if (!widget_) Widget();
    if (v) {
        // All four centred positions use the middle of the primary screen's available area. With
        // the fallback of 1024 by 768, a form of 320 by 240 lands at left 352, top 264.
        if (position_ == poScreenCenter || position_ == poDesktopCenter || position_ == poMainFormCenter ||
            position_ == poOwnerFormCenter) {
            QRect avail = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->availableGeometry()
                                                           : QRect(0, 0, 1024, 768);
            QRect frame(0, 0, Width(), Height());
            frame.moveCenter(avail.center());
            ChangeBoundsQuietly(frame.x(), frame.y(), Width(), Height());
        }
        if (menu_) {
            // The menu bar lives above the client area.
            auto* bar = widget_->findChild<QMenuBar*>(QString(), Qt::FindDirectChildrenOnly);
            // A bar from an earlier showing is found and filled again, so repeated showing does
            // not pile up menu bars.
            if (!bar) bar = new QMenuBar(widget_);
            menu_->BuildMenuBar(bar);
            bar->setGeometry(0, 0, Width(), bar->sizeHint().height());
        }
        widget_->show();
        SetWindowState(windowState_);
    } else {
        widget_->hide();
    }
}

void TCustomForm::Show()
{
    SetVisible(true);
    BringWindowToFront();
}

void TCustomForm::BringWindowToFront()
{
    if (widget_) {
        if (QGuiApplication::platformName() != QLatin1String("offscreen")) widget_->raise();
        widget_->activateWindow();
    }
}

// Blocks in a nested event loop that SetModalResult, Close or BeforeDestruction ends. The result
// is read from modalResult_, not from the exit code of the loop.
TModalResult TCustomForm::ShowModal()
{
    if (modalLoop_) throw EInvalidOperation(QStringLiteral("Cannot make a visible window modal"));
    modalResult_ = mrNone;
    // Has to come before Show, as Qt does not apply a change of modality to a window that is
    // already visible.
    Widget()->setWindowModality(Qt::ApplicationModal);
    Show();
    QEventLoop loop;
    modalLoop_ = &loop;
    QPointer<QWidget> guard(widget_);
    loop.exec();
    modalLoop_ = nullptr;
    if (guard) {
        guard->hide();
        guard->setWindowModality(Qt::NonModal);
        // Calls the base version because the window has just been hidden; this brings the
        // control's own visible state in line with it.
        TCustomControl::SetVisible(false);
    }
    return modalResult_;
}

// The second argument starts as true and is read again after the call, so a handler refuses by
// changing it. With no handler the answer is yes.
bool TCustomForm::CloseQuery()
{
    if (!OnCloseQuery) return true;
    QVariantList args{SenderArg(this), true};
    OnCloseQuery.Invoke(args);
    return args[1].toBool();
}

void TCustomForm::Close()
{
    if (modalLoop_) {
        // Gives ShowModal a result when the user just closes the window. A value that was already
        // set is kept, and both refusals below reset it to mrNone so that the modal run goes on.
        if (modalResult_ == mrNone) modalResult_ = mrCancel;
    }
    if (!CloseQuery()) {
        modalResult_ = mrNone;
        return;
    }
    // The action proposed to OnClose, which may replace it: caFree for the main form, caHide for
    // any other.
    TCloseAction action = (Application && Application->MainForm() == this) ? caFree : caHide;
    if (OnClose) {
        QVariantList args{SenderArg(this), int(action)};
        OnClose.Invoke(args);
        action = TCloseAction(args[1].toInt());
    }
    if (action == caNone) {
        modalResult_ = mrNone;
        return;
    }
    // In a modal run any action but caNone just ends the loop; ShowModal then hides the window,
    // and the form remains for its caller.
    if (modalLoop_) {
        modalLoop_->exit(modalResult_);
        return;
    }
    if (action == caMinimize) {
        if (widget_) widget_->showMinimized();
        return;
    }
    SetVisible(false);
    // Closing the main form stops the application whether the action is caHide or caFree, and the
    // form is not released here.
    if (Application && Application->MainForm() == this) Application->Terminate();
    else if (action == caFree) Release();
}

// Waits for the event loop because the caller is often a handler of this very form, or its
// widget's closeEvent, and both still need the object on return. The flag keeps a second call from
// queueing a second Free.
void TCustomForm::Release()
{
    if (releasing_) return;
    releasing_ = true;
    QTimer::singleShot(0, qApp, [this] { Free(); });
}

bool TCustomForm::WidgetCloseRequested()
{
    // The window's own close button: run the form's close protocol instead.
    Close();
    return false;
}

void TCustomForm::WidgetShown()
{
    if (OnShow) OnShow.Call({SenderArg(this)});
    // Follows OnShow, so a handler there can still choose which control gets the focus.
    if (pendingActive_ && pendingActive_->CanFocus()) pendingActive_->SetFocus();
}

void TCustomForm::WidgetHidden()
{
    if (OnHide) OnHide.Call({SenderArg(this)});
}

void TCustomForm::WidgetActivated(bool active)
{
    MethodRef& m = active ? OnActivate : OnDeactivate;
    if (m) m.Call({SenderArg(this)});
}

void TCustomForm::WidgetGeometryChanged()
{
    // Only a top-level window reports a position that fits the form's bounds, so a widget placed
    // inside another one is passed over.
    if (!widget_ || !widget_->isWindow()) return;
    QRect g = widget_->geometry();
    QPoint pos = widget_->pos();
    ChangeBoundsQuietly(pos.x(), pos.y(), g.width(), g.height());
}

void TCustomForm::Paint(QPainter& p)
{
    if (!OnPaint) return;
    // Font and brush are set from the form each time, so nothing a handler changed during the last
    // painting carries over. The canvas draws through this painter only between Begin and End.
    canvas_->Font()->Assign(Font());
    canvas_->Brush()->SetColor(Color());
    canvas_->Begin(&p);
    OnPaint.Call({SenderArg(this)});
    canvas_->End();
}

void TCustomForm::GetChildren(const std::function<void(TComponent*)>& proc, TComponent* root)
{
    // Non-visual components first, then the controls by parent.
    for (TComponent* c : ComponentList())
        if (!c->HasParent()) proc(c);
    TCustomControl::GetChildren(proc, root);
}

void TCustomForm::Loaded()
{
    TCustomControl::Loaded();
    Realign();
}

TCustomForm* TCustomForm::GetParentForm(const TControl* c)
{
    while (c && c->Parent()) c = c->Parent();
    // The loop has climbed to the outermost parent, so a form nested in another form yields the
    // outer one, and a control whose top parent is not a form yields null.
    return const_cast<TCustomForm*>(As<TCustomForm>(c));
}

// ----- TApplication ----------------------------------------------------------------------

class TApplication::Filter : public QObject {
public:
    explicit Filter(TApplication* app) : app_(app) {}

protected:
    // Installed on the application object, so it sees events before their targets do. Hooks run in
    // the order they were added, and the first to return true stops both the later hooks and the
    // event.
    bool eventFilter(QObject* obj, QEvent* e) override
    {
        bool swallowed = false;
        Guarded([&] {
            if (e->type() == QEvent::ApplicationActivate && app_->OnActivate) app_->OnActivate();
            if (e->type() == QEvent::ApplicationDeactivate && app_->OnDeactivate) app_->OnDeactivate();
            // Because the loop walks a copy, a hook removed by an earlier one during the same
            // event is still called this once.
            auto hooks = app_->hooks_;  // a hook may remove itself
            for (auto& [id, hook] : hooks)
                if (hook(obj, e)) {
                    swallowed = true;
                    return;
                }
        })();
        return swallowed;
    }

private:
    TApplication* app_;
};

VCL_DEFINE_CLASS(TApplication, TComponent, NoProperties<TApplication>)

TApplication::TApplication(TComponent* owner) : TComponent(owner), filter_(new Filter(this))
{
    qApp->installEventFilter(filter_.get());
    // The platform's default error display: a modal box over the active window.
    ShowExceptionRoutine = [this](const QString& msg) {
        QMessageBox::critical(QApplication::activeWindow(), title_.isEmpty() ? QApplication::applicationName() : title_,
                              msg);
    };
}

TApplication::~TApplication()
{
    // qApp is null once the QApplication has been destroyed, and then there is nothing left to
    // detach from.
    if (qApp) qApp->removeEventFilter(filter_.get());
}

QString TApplication::Title() const { return title_; }

void TApplication::SetTitle(const QString& t)
{
    // Kept apart from Qt's application display name, which Qt would append to
    // every window's title: a window's title is its own caption.
    title_ = t;
}

QString TApplication::ExeName() const { return QApplication::applicationFilePath(); }

void TApplication::SetHintColor(TColor c)
{
    hintColor_ = c;
    QPalette pal = QToolTip::palette();
    pal.setColor(QPalette::ToolTipBase, ToQColor(c));
    QToolTip::setPalette(pal);
}

bool TApplication::Active() const { return QGuiApplication::applicationState() == Qt::ApplicationActive; }

void TApplication::ProcessMessages() { QCoreApplication::processEvents(QEventLoop::AllEvents); }

int TApplication::Run()
{
    if (mainForm_ && !terminated_) mainForm_->Show();
    // Tested again because a handler may call Terminate while the main form is being shown. Qt
    // ignores an exit made before the loop starts, so exec would then run on with nothing to end
    // it.
    if (terminated_) return 0;
    return QApplication::exec();
}

void TApplication::Terminate()
{
    terminated_ = true;
    // Ends the loop without asking the windows to close again: forms answer a
    // close from the window system with their own close protocol.
    QCoreApplication::exit(0);
}

void TApplication::HandleException(const std::exception& e)
{
    // The program's own exceptions carry their text as a QString; for other standard exceptions
    // what() is read as UTF-8.
    const auto* ex = dynamic_cast<const Exception*>(&e);
    const QString text = ex ? ex->Message() : QString::fromUtf8(e.what());
    if (ShowExceptionRoutine) ShowExceptionRoutine(text);
}

int TApplication::AddMessageHook(MessageHook hook)
{
    // Numbers go up from 1 and are not reused after removal, so an old handle cannot hit a newer
    // hook. Removing an unknown handle does nothing.
    int id = nextHook_++;
    hooks_.emplace_back(id, std::move(hook));
    return id;
}

void TApplication::RemoveMessageHook(int handle)
{
    hooks_.erase(std::remove_if(hooks_.begin(), hooks_.end(), [&](auto& h) { return h.first == handle; }), hooks_.end());
}

// ----- TScreen -----------------------------------------------------------------------------

VCL_DEFINE_CLASS(TScreen, TComponent, NoProperties<TScreen>)

static QScreen* Primary() { return QGuiApplication::primaryScreen(); }

// The three size queries fall back to 1024 by 768 when Qt reports no primary screen.
int TScreen::Width() const { return Primary() ? Primary()->geometry().width() : 1024; }
int TScreen::Height() const { return Primary() ? Primary()->geometry().height() : 768; }
QRect TScreen::WorkAreaRect() const { return Primary() ? Primary()->availableGeometry() : QRect(0, 0, 1024, 768); }

void TScreen::SetCursor(TCursor c)
{
    // Qt stacks override cursors, so the previous one is taken off before a new one goes on. This
    // object thus keeps at most one on the stack, and crDefault leaves none.
    if (cursor_ != crDefault) QApplication::restoreOverrideCursor();
    cursor_ = c;
    if (c != crDefault) QApplication::setOverrideCursor(QCursor(ToQtCursor(c)));
}

// Null when no window of the program is active or when the active one does not belong to a form,
// as with a message box.
TCustomForm* TScreen::ActiveForm() const
{
    QWidget* w = QApplication::activeWindow();
    return w ? As<TCustomForm>(TControl::FromWidget(w)) : nullptr;
}

TWinControl* TScreen::ActiveControl() const
{
    QWidget* w = QApplication::focusWidget();
    return w ? As<TWinControl>(TControl::FromWidget(w)) : nullptr;
}

int TScreen::FormCount() const { return int(LiveForms().size()); }

// Indexes follow the order of creation and shift down when an earlier form goes away. With two
// forms 0 and 1 are valid, while -1 and 2 throw.
TCustomForm* TScreen::Forms(int index) const
{
    if (index < 0 || index >= FormCount()) throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
    return LiveForms()[size_t(index)];
}

QStringList TScreen::Fonts() const { return QFontDatabase::families(); }

// Calling it again is harmless, since each object is made only if its pointer is still null.
void InitApplication()
{
    if (!Application) Application = new TApplication(nullptr);
    if (!Screen) Screen = new TScreen(nullptr);
}

void DoneApplication()
{
    FreeAndNil(Screen);
    FreeAndNil(Application);
}
