#include "DesignServer.h"
#include "RTDesigner.h"

#include "platform/controls/ApplicationEvents.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>
#include <algorithm>

namespace {
TDesignServer* g_server = nullptr;

DesignMsg MouseKind(QEvent::Type t, Qt::MouseButton b)
{
    const int col = b == Qt::LeftButton ? 0 : b == Qt::RightButton ? 1 : b == Qt::MiddleButton ? 2 : -1;
    if (col < 0) return DesignMsg::None;
    static const DesignMsg table[3][3] = {
        {DesignMsg::LButtonDown, DesignMsg::LButtonUp, DesignMsg::LButtonDblClk},
        {DesignMsg::RButtonDown, DesignMsg::RButtonUp, DesignMsg::RButtonDblClk},
        {DesignMsg::MButtonDown, DesignMsg::MButtonUp, DesignMsg::MButtonDblClk},
    };
    const int row = t == QEvent::MouseButtonPress ? 0 : t == QEvent::MouseButtonRelease ? 1 : 2;
    return table[col][row];
}
} // namespace

bool DesignMessage::IsPress() const
{
    switch (kind) {
    case DesignMsg::LButtonDown: case DesignMsg::LButtonDblClk: case DesignMsg::RButtonDown:
    case DesignMsg::RButtonDblClk: case DesignMsg::MButtonDown: case DesignMsg::MButtonDblClk:
        return true;
    default:
        return false;
    }
}

class TDesignServer::Filter : public QObject {
public:
    explicit Filter(TDesignServer* s) : server_(s) {}

protected:
    bool eventFilter(QObject* obj, QEvent* e) override
    {
        bool handled = false;
        Guarded([&] { handled = server_->Filtered(obj, e); })();
        return handled;
    }

private:
    TDesignServer* server_;
};

VCL_DEFINE_CLASS(TDesignServer, TComponent, [](ClassBuilder<TDesignServer>& b) {
    b.Event<&TDesignServer::OnActivate>("OnActivate");
    b.Event<&TDesignServer::OnDeactivate>("OnDeactivate");
    b.Event<&TDesignServer::OnMessage>("OnMessage", rtti::MakeEvent("TMessageEvent", {{"Sender", "TObject"},
                                                      {"Msg", "TMsg", true}, {"Handled", "Boolean", true}}));
})

TDesignServer::TDesignServer(TComponent* owner) : TComponent(owner), filter_(new Filter(this))
{
    HookApplication();
    // Controls that paint nothing of their own show an outline while designed.
    controls::DesignOutlineRoutine = [](const TControl* c) {
        if (!g_server) return false;
        for (TRTDesigner* d : g_server->designers_)
            if (d->EditMode() && d->IsDesignedControl(c)) return true;
        return false;
    };
}

TDesignServer::~TDesignServer()
{
    if (qApp) qApp->removeEventFilter(filter_.get());
    if (g_server == this) {
        g_server = nullptr;
        controls::DesignOutlineRoutine = nullptr;
    }
}

TDesignServer* TDesignServer::Instance()
{
    // Made once, without owner, and kept for the life of the process.
    if (!g_server) g_server = new TDesignServer(nullptr);
    return g_server;
}

bool TDesignServer::Exists() { return g_server != nullptr; }

void TDesignServer::RegisterDesigner(TRTDesigner* e)
{
    if (std::find(designers_.begin(), designers_.end(), e) == designers_.end()) designers_.push_back(e);
}

void TDesignServer::UnregisterDesigner(TRTDesigner* e)
{
    designers_.erase(std::remove(designers_.begin(), designers_.end(), e), designers_.end());
}

void TDesignServer::HookApplication()
{
    // The filter installed last runs first: installing again puts the server in front.
    if (!qApp) return;
    qApp->removeEventFilter(filter_.get());
    qApp->installEventFilter(filter_.get());
}

// Where the real pointer is now: with the pointer moved off to another program,
// the last mouse event this one saw no longer tells.
QPoint TDesignServer::CursorPos() const { return QCursor::pos(); }

bool TDesignServer::Filtered(QObject* obj, QEvent* e)
{
    const QEvent::Type t = e->type();
    if (t == QEvent::ApplicationActivate && obj == qApp) { ApplicationActivated(); return false; }
    if (t == QEvent::ApplicationDeactivate && obj == qApp) { ApplicationDeactivated(); return false; }

    DesignMessage msg;
    msg.target = obj;
    msg.event = e;
    switch (t) {
    case QEvent::ContextMenu:
        // A designed control's own context menu (an edit's undo/redo menu)
        // never shows: the right button belongs to the designer's menu.
        return obj->isWidgetType() && IsDesignedWidget(static_cast<QWidget*>(obj));
    case QEvent::MouseMove: case QEvent::MouseButtonPress: case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick: {
        if (!obj->isWidgetType()) return false;  // the window hands it on to the widget
        // While a menu is open the clicks are the menu's: one that closes it
        // must not open another on the control beneath.
        if (QApplication::activePopupWidget()) return false;
        auto* me = static_cast<QMouseEvent*>(e);
        const QPoint pos = me->globalPosition().toPoint();
        if (qint64(me->timestamp()) == lastMouseStamp_ && int(t) == lastMouseType_ && pos == lastMousePos_)
            return false;  // a parent being offered what its child ignored
        lastMouseStamp_ = qint64(me->timestamp());
        lastMouseType_ = int(t);
        lastMousePos_ = pos;
        msg.screenPos = pos;
        msg.shift = qint64(ShiftFromQt(me->modifiers(), me->buttons()).Bits());
        msg.kind = t == QEvent::MouseMove ? DesignMsg::MouseMove : MouseKind(t, me->button());
        if (t == QEvent::MouseButtonDblClick) msg.shift |= qint64(1) << ssDouble;
        break;
    }
    case QEvent::KeyPress: case QEvent::KeyRelease: {
        if (!obj->isWidgetType()) return false;
        if (e == lastKey_ && int(t) == lastKeyType_) return false;  // offered to a parent
        lastKey_ = e;
        lastKeyType_ = int(t);
        auto* ke = static_cast<QKeyEvent*>(e);
        msg.kind = t == QEvent::KeyPress ? DesignMsg::KeyDown : DesignMsg::KeyUp;
        msg.key = VirtualKeyFromQt(ke->key());
        msg.shift = qint64(ShiftFromQt(ke->modifiers(), QApplication::mouseButtons()).Bits());
        msg.screenPos = CursorPos();
        break;
    }
    case QEvent::Paint:
        if (!obj->isWidgetType()) return false;
        msg.kind = DesignMsg::Paint;
        msg.screenPos = CursorPos();
        break;
    default:
        lastKey_ = nullptr;
        return false;
    }
    if (msg.kind == DesignMsg::None) return false;
    return Route(msg);
}

bool TDesignServer::Route(DesignMessage& msg)
{
    if (OnMessage) {
        QVariantList args{QVariant::fromValue<TObject*>(this), int(msg.event ? msg.event->type() : 0), false};
        OnMessage.Invoke(args);
        if (args.value(2).toBool()) return true;
    }
    bool handled = false;
    try {
        // A drag in progress belongs to its engine alone.
        for (TRTDesigner* d : designers_)
            if (d->DragState() != dsNone) {
                handled = d->ProcessMessage(msg);
                if (handled && msg.event) msg.event->accept();
                return handled;
            }
        auto list = designers_;  // an engine may be freed by a handler
        for (TRTDesigner* d : list) {
            if (std::find(designers_.begin(), designers_.end(), d) == designers_.end()) continue;
            TWinControl* base = d->BaseControl();
            if (d->EditMode() && !d->IsActive() && base && msg.IsPress()) {
                TControl* c = ControlAtScreen(msg.screenPos);
                if (!c) continue;
                if (c == base || c->Owner() == d->DesignForm()) {
                    // Focus activates the design window, so this very press is processed below.
                    QWidget* w = base->Widget();
                    if (QWidget* win = w->window()) {
                        win->activateWindow();
                        QApplication::setActiveWindow(win);
                    }
                    w->setFocus(Qt::MouseFocusReason);
                }
            }
            if (d->EditMode() && d->IsActive() && base && base->Showing()) {
                if (d->ProcessMessage(msg)) handled = true;
            }
        }
    } catch (const std::exception& ex) {
        if (Application) Application->HandleException(ex);
        else qWarning("%s", ex.what());
    }
    if (handled && msg.event) msg.event->accept();
    return handled;
}

bool TDesignServer::IsDesignedWidget(QWidget* w) const
{
    // The nearest control that owns the widget or one of its parents.
    TControl* c = nullptr;
    for (QWidget* x = w; x && !c; x = x->parentWidget()) c = TControl::FromWidget(x);
    if (!c) return false;
    for (TRTDesigner* d : designers_)
        if (d->EditMode() && d->BaseControl()) {
            if (c == d->BaseControl() || d->IsDesignedControl(c)) return true;
            for (TControl* p = c; p; p = p->Parent())
                if (d->IsDesignedControl(p)) return true;
        }
    return false;
}

void TDesignServer::ApplicationActivated()
{
    if (OnActivate) OnActivate.Call({QVariant::fromValue<TObject*>(this)});
    for (TRTDesigner* d : designers_)
        if (d->IsActive() && d->EditMode()) {
            if (d->SelectedCount() == 1) d->ShowGrabHandles_(true);
            d->DrawMultiSelectionMarks();
        }
}

void TDesignServer::ApplicationDeactivated()
{
    if (OnDeactivate) OnDeactivate.Call({QVariant::fromValue<TObject*>(this)});
    for (TRTDesigner* d : designers_)
        if (d->EditMode() && (d->IsActive() || d->DragState() != dsNone)) d->CancelDrag();
}

TControl* TDesignServer::ControlAtScreen(const QPoint& screenPos)
{
    QWidget* w = QApplication::widgetAt(screenPos);
    if (!w) {
        // Platforms without a window lookup: the topmost visible window that holds the point.
        const auto tops = QApplication::topLevelWidgets();
        for (auto it = tops.rbegin(); it != tops.rend() && !w; ++it)
            if ((*it)->isVisible() && (*it)->geometry().contains(screenPos)) {
                QWidget* child = (*it)->childAt((*it)->mapFromGlobal(screenPos));
                w = child ? child : *it;
            }
    }
    TControl* c = w ? TControl::FromWidget(w) : nullptr;
    // Descend through the children by their bounds, last (topmost) first.
    while (auto* wc = As<TWinControl>(c)) {
        TControl* found = nullptr;
        for (int i = wc->ControlCount() - 1; i >= 0 && !found; --i) {
            TControl* ch = wc->Controls(i);
            const QRect r(ch->ClientOrigin(), QSize(ch->Width(), ch->Height()));
            if (r.contains(screenPos)) found = ch;
        }
        if (!found) break;
        c = found;
        if (!found->Is<TWinControl>()) break;
    }
    return c;
}
