/*
 * Carries Qt input to the controls and Qt paint requests to their Paint methods. Attach records
 * which control a widget belongs to and installs one shared filter; Qt then calls eventFilter,
 * which runs Route under an exception guard. Route finds the control and calls its mouse, key or
 * focus methods. Mouse and focus events still go on to the widget afterwards, while a key handler
 * can stop a key by clearing it.
 */
#include "ControlWidgets.h"
#include "ApplicationEvents.h"
#include "Controls.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

// ----- widgets --------------------------------------------------------------------------

PaintedWidget::PaintedWidget(TControl* control, QWidget* parent) : QWidget(parent), control_(control) {}

void PaintedWidget::paintEvent(QPaintEvent*)
{
    // The pointer is null after Detach(), so a widget that outlives its control paints nothing.
    if (!control_) return;
    QPainter p(this);
    if (auto* g = As<TGraphicControl>(control_)) g->Paint(p);
    else if (auto* c = As<TCustomControl>(control_)) c->Paint(p);
}

// An invalid colour leaves the palette as it is; `fill` alone decides whether Qt paints the
// background.
void SetWidgetBackground(QWidget* w, const QColor& c, bool fill)
{
    QPalette pal = w->palette();
    if (c.isValid()) pal.setColor(QPalette::Window, c);
    w->setPalette(pal);
    w->setAutoFillBackground(fill);
}

// ----- input routing --------------------------------------------------------------------

ControlEventFilter* ControlEventFilter::Instance()
{
    static ControlEventFilter* f = new ControlEventFilter;
    return f;
}

QHash<const QWidget*, TControl*>& ControlEventFilter::Owners()
{
    static QHash<const QWidget*, TControl*> owners;
    return owners;
}

// When the destroyed signal arrives, the QWidget part of the object is already gone, so the lambda
// may use `w` only as a key.
void ControlEventFilter::Attach(QWidget* w, TControl* c)
{
    Owners().insert(w, c);
    // The entry goes with the widget, however the widget goes.
    QObject::connect(w, &QObject::destroyed, Guarded([w] { Owners().remove(w); }));
    w->installEventFilter(Instance());
}

// Removes only the map entry; the filter stays installed on the widget.
void ControlEventFilter::Detach(QWidget* w) { Owners().remove(w); }

// Makes no entry in Owners(): the control is found through TControl::FromWidget. The property
// marks the child so that Route raises no enter or exit for it.
void ControlEventFilter::AttachChild(QWidget* child, TControl*)
{
    child->setProperty("vclChild", true);
    child->installEventFilter(Instance());
}

namespace {

TMouseButton ButtonOf(Qt::MouseButton b)
{
    switch (b) {
    case Qt::RightButton: return mbRight;
    case Qt::MiddleButton: return mbMiddle;
    default: return mbLeft;
    }
}

// A mouse event that a child did not take travels on to its parent widget;
// the control under the pointer has had it already then.
struct Delivered {
    // Becomes null when the widget is deleted, so a new object at the same address is not taken
    // for it.
    QPointer<QObject> target;
    QEvent::Type type = QEvent::None;
    quint64 timestamp = 0;
};
Delivered gLastMouse;

// True when the last event had the same type and timestamp and went to a widget inside this one.
// For example, a press on a label that Qt passes up to its panel is not reported again for the
// panel. The same widget never counts as a repeat.
bool AlreadyDelivered(QObject* obj, QMouseEvent* e)
{
    if (gLastMouse.type != e->type() || gLastMouse.timestamp != e->timestamp() || !gLastMouse.target) return false;
    auto* last = qobject_cast<QWidget*>(gLastMouse.target.data());
    auto* here = qobject_cast<QWidget*>(obj);
    return last && here && here != last && here->isAncestorOf(last);
}

// Keys go to windowed controls only, so this climbs from a graphic control to its nearest windowed
// parent.
TWinControl* KeyTarget(TControl* c)
{
    for (TControl* x = c; x; x = x->Parent())
        if (auto* w = As<TWinControl>(x)) return w;
    return nullptr;
}

} // namespace

bool ControlEventFilter::eventFilter(QObject* obj, QEvent* event)
{
    // A handler's exception stops here, before Qt's own frames.
    bool handled = false;
    // If a handler throws, `handled` stays false and the widget gets the event as usual.
    Guarded([&] { handled = Route(obj, event); })();
    return handled;
}

bool ControlEventFilter::Route(QObject* obj, QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::FocusIn:
    case QEvent::FocusOut: break;
    default: return false;  // the filter sees every event; most are none of ours
    }
    auto* w = qobject_cast<QWidget*>(obj);
    if (!w) return false;
    TControl* c = TControl::FromWidget(w);
    if (!c || c->IsDestroying()) return false;

    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove: {
        auto* me = static_cast<QMouseEvent*>(event);
        if (AlreadyDelivered(obj, me)) return false;
        // Recorded before the Enabled test, so an event over a disabled control is not passed to a
        // parent's control instead.
        gLastMouse = {obj, event->type(), me->timestamp()};
        // Goes through screen coordinates because the event may come from an inner child. A point
        // (3, 4) in an editor placed at (20, 5) becomes (23, 9) in the control.
        const QPoint p = c->HasWidget() ? c->Widget()->mapFromGlobal(me->globalPosition().toPoint()) : me->position().toPoint();
        const TShiftState shift = ShiftFromQt(me->modifiers(), me->buttons());
        if (!c->Enabled()) return false;
        if (event->type() == QEvent::MouseButtonPress) {
            c->MouseDown(ButtonOf(me->button()), shift, p.x(), p.y());
        } else if (event->type() == QEvent::MouseButtonRelease) {
            c->MouseUp(ButtonOf(me->button()), shift, p.x(), p.y());
            // A press that is dragged outside the client area before release gives MouseUp but no
            // Click.
            if (me->button() == Qt::LeftButton && c->ClickFromMouse() && c->ClientRect().contains(p)) c->Click();
        } else if (event->type() == QEvent::MouseButtonDblClick) {
            if (c->ControlStyle().Contains(csDoubleClicks)) c->DblClick();
            // Qt sends the double click in place of the second press, so MouseDown has to be
            // raised here too.
            c->MouseDown(ButtonOf(me->button()), shift + TShiftState{ssDouble}, p.x(), p.y());
        } else {
            c->MouseMove(shift, p.x(), p.y());
        }
        return false;
    }
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        // Only the focused widget's control hears a key, as on the original platform;
        // the key travelling on to parent widgets is not heard again.
        if (w != QApplication::focusWidget()) return false;
        TWinControl* target = KeyTarget(c);
        if (!target) return false;
        auto* ke = static_cast<QKeyEvent*>(event);
        int vk = VirtualKeyFromQt(ke->key());
        const TShiftState shift = ShiftFromQt(ke->modifiers());
        bool swallow = false;
        if (event->type() == QEvent::KeyPress) {
            // The key is passed by reference, and a handler sets it to 0 to swallow it. Keys
            // without a code skip this step, since their 0 would look swallowed.
            if (vk) {
                target->DispatchKeyDown(vk, shift);
                swallow = vk == 0;
            }
            // Control characters such as Enter or Backspace are not printable and raise no key
            // press event.
            if (!swallow && !ke->text().isEmpty() && ke->text()[0].isPrint()) {
                QChar ch = ke->text()[0];
                target->DispatchKeyPress(ch);
                swallow = ch.isNull();
            }
        } else if (vk) {
            target->DispatchKeyUp(vk, shift);
            swallow = vk == 0;
        }
        return swallow;
    }
    // Focus on an inner child of a composite widget is skipped, so it does not count as entering
    // the control.
    case QEvent::FocusIn:
        if (auto* t = As<TWinControl>(c); t && !w->property("vclChild").toBool()) t->DoEnter();
        return false;
    case QEvent::FocusOut:
        if (auto* t = As<TWinControl>(c); t && !w->property("vclChild").toBool()) t->DoExit();
        return false;
    default: return false;
    }
}
