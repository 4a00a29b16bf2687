// Mouse handling and the selection: press, move, release, frame, insertion.
#include "RTDesigner.h"
#include "DesignOverlay.h"

#include <QApplication>

namespace {
// Carries a mouse gesture from press to release and keeps the selection and its markings in step.
// LeftPress records dragStart_ and chooses a drag state from what was hit, PointerMove measures
// dragOffset_ from that start and redraws the outline, and LeftRelease applies the result before
// it resets the state and the pointer clip. The selection methods show grab handles for one
// control and marks for several. Insertion creates a control, makes it the selection and records
// it for undo.
QVariant Obj(TObject* o) { return QVariant::fromValue<TObject*>(o); }
bool HasShift(qint64 s) { return s & (qint64(1) << ssShift); }
bool HasCtrl(qint64 s) { return s & (qint64(1) << ssCtrl); }
// Screen coordinates let the client areas of different controls be intersected, as LeftPress does
// for the clip.
QRect ScreenClient(TControl* c) { return QRect(c->ClientOrigin(), QSize(c->ClientWidth(), c->ClientHeight())); }
} // namespace

void TRTDesigner::ClearActiveControl()
{
    TCustomForm* f = HostForm();
    if (!f) return;
    f->SetActiveControl(nullptr);
    if (f->HasWidget()) {
        // Clearing ActiveControl may leave the Qt focus on a child widget, so the focus is moved
        // to the form's own widget as well.
        QWidget* focus = f->Widget()->focusWidget();
        if (focus && focus != f->Widget()) f->Widget()->setFocus(Qt::OtherFocusReason);
    }
}

void TRTDesigner::FocusBase()
{
    if (baseControl_ && baseControl_->Showing()) baseControl_->Widget()->setFocus(Qt::MouseFocusReason);
}

void TRTDesigner::ClipCursorTo(TControl* c, const QRect& screenRect)
{
    clipControl_ = c;
    clipRect_ = screenRect;
    // The clip holds a bare pointer, so the designer asks to be told if that control is freed. A
    // null control means no clip, as ClampToClip shows.
    if (c) c->FreeNotification(this);
}

void TRTDesigner::ReleaseClip()
{
    clipControl_ = nullptr;
    clipRect_ = QRect();
}

QPoint TRTDesigner::ClampToClip(const QPoint& p) const
{
    // An empty rectangle must leave here, because std::clamp needs its lower bound not to exceed
    // the upper. QRect's right edge is inclusive: left 0 and width 100 limit x to 0 through 99.
    if (!clipControl_ || clipRect_.isEmpty()) return p;
    return QPoint(std::clamp(p.x(), clipRect_.left(), clipRect_.right()),
                  std::clamp(p.y(), clipRect_.top(), clipRect_.bottom()));
}

bool TRTDesigner::SelectInsertedByHandler()
{
    TControl* c = insertedByHandler_;
    // Cleared at once so that one insertion is taken up only once, even if it is turned down
    // below.
    insertedByHandler_ = nullptr;
    // Only the base control or something inside it is accepted.
    if (!c || !baseControl_ || (c != baseControl_ && !baseControl_->ContainsControl(c))) return false;
    UnselectAll();
    SelectControl(c);
    ShowGrabHandles_(true);
    dragState_ = dsNone;
    return true;
}

void TRTDesigner::LeftPress(const DesignMessage& msg, bool& handled)
{
    // A release without any movement must see a zero offset, not the one from the previous drag.
    dragOffset_ = QPoint(0, 0);
    dragStart_ = msg.screenPos;
    TControl* hit = hit_;
    const QPoint p = hit->ScreenToClient(msg.screenPos);

    if (auto* h = As<TGrabHandle>(hit); h && h->Designer() == this) {
        designing_ = true;
        StartSizing(h);
    } else if (hit->Is<TGrabHandle>()) {
        return;  // another engine's handle
    } else if (hit == baseControl_) {
        designing_ = true;
        bool inserted = InsertNewControl(hit, p.x(), p.y());
        if (OnMouseDown) OnMouseDown.Call({Self(), Obj(hit), int(mbLeft), msg.shift, p.x(), p.y()});
        // The call stands on the left of || so that it runs even when a control was already
        // inserted; otherwise insertedByHandler_ would stay set for a later press.
        inserted = SelectInsertedByHandler() || inserted;
        if (!inserted) {
            // The two flags after the sender mean "clear the selection" and "start a frame". Both
            // start as true, so without a handler a press on the base does both.
            QVariantList args{Self(), true, true, msg.shift, p.x(), p.y()};
            if (OnBaseControlClick) OnBaseControlClick.Invoke(args);
            if (args.value(1).toBool()) UnselectAll();
            if (args.value(2).toBool()) dragState_ = dsFraming;
        }
    } else {
        designing_ = true;
        // The host can declare a control live at this point through the last argument. The
        // selection is then cleared and handled is left as it was.
        if (OnCheckIfDesigning) {
            QVariantList args{Self(), Obj(hit), p.x(), p.y(), true};
            OnCheckIfDesigning.Invoke(args);
            designing_ = args.value(4).toBool();
        }
        if (!designing_) { UnselectAll(); return; }
        ClearActiveControl();
        bool inserted = InsertNewControl(hit, p.x(), p.y());
        if (OnMouseDown) OnMouseDown.Call({Self(), Obj(hit), int(mbLeft), msg.shift, p.x(), p.y()});
        handled = true;
        inserted = SelectInsertedByHandler() || inserted;
        if (inserted) {
            dragState_ = dsNone;
            ShowGrabHandles_(true);
        } else {
            ShowGrabHandles_(false);
            dragState_ = dsMoving;
            // Removal needs at least two selected controls, so a Shift-click on the only selected
            // one leaves it selected.
            if (HasShift(msg.shift)) {
                // A Shift-click adds or removes; it never moves.
                if (!IsSelected(hit)) SelectControl(hit);
                else if (SelectedCount() >= 2) UnselectControl(hit);
                dragState_ = dsNone;
            } else {
                // Moving a container carries its children along, so a child selected beside it
                // would be moved twice.
                DropNestedSelection();
                ShowGrabHandles_(false);
                // Pressing an unselected control makes it the whole selection. Pressing one of
                // several selected controls keeps the group, so that they are dragged together.
                if (!IsSelected(hit)) {
                    UnselectAll();
                    SelectControl(hit);
                } else if (SelectedCount() == 1 && Selected(0) == hit) {
                    AttachGrabHandles(hit);
                }
                DrawDragOutline();
            }
        }
    }
    // End step: confine the pointer while the button is held.
    if ((dragState_ == dsMoving || dragState_ == dsSizing) && SelectedCount() > 0) {
        TControl* first = Selected(0);
        QRect r = first->Parent() ? ScreenClient(first->Parent()) : QRect();
        // The pointer stays where the parent and the base control overlap: a parent spanning x 100
        // to 299 and a base spanning 0 to 249 leave 100 to 249.
        if (baseControl_) r &= ScreenClient(baseControl_);
        ClipCursorTo(first->Parent(), r);
    } else if (dragState_ == dsFraming && baseControl_) {
        ClipCursorTo(baseControl_, ScreenClient(baseControl_));
    }
    FocusBase();
}

void TRTDesigner::PointerMove(const DesignMessage& msg)
{
    DrawDragOutline();  // erase
    // The erase above needs the old offset and the redraw below the new one, so the change has to
    // sit between them.
    dragOffset_ = msg.screenPos - dragStart_;
    if (Options.Contains(rtdSnapToGrid) && dragState_ != dsFraming) {
        // Rounds to the nearest grid step: with a grid of 8, a distance of 13 gives 1.625, then 2,
        // then 16, and -13 gives -16. An exact half goes to the even step in the default rounding
        // mode, so 4 gives 0 and 12 gives 16. Framing is exempt and follows the pointer exactly.
        auto snap = [](int d, int g) { return int(std::nearbyint(double(d) / g)) * g; };
        dragOffset_ = QPoint(snap(dragOffset_.x(), GridX), snap(dragOffset_.y(), GridY));
    }
    TControl* hit = hit_;
    const QPoint p = hit->ScreenToClient(msg.screenPos);
    // Without a drag the host is asked whether this control is being designed. If not, the method
    // returns before OnMouseMove is called.
    if (dragState_ == dsNone) {
        bool flag = true;
        if (hit != baseControl_ && OnCheckIfDesigning) {
            QVariantList args{Self(), Obj(hit), p.x(), p.y(), true};
            OnCheckIfDesigning.Invoke(args);
            flag = args.value(4).toBool();
        }
        if (!flag) return;
        ClearActiveControl();
    } else {
        DrawDragOutline();  // draw at the new offset
    }
    if (OnMouseMove && hit_) {
        // The handler gets the position twice, relative to the hit control and to the base
        // control. Without a base control the second is in screen coordinates.
        const QPoint bp = baseControl_ ? baseControl_->ScreenToClient(msg.screenPos) : msg.screenPos;
        OnMouseMove.Call({Self(), Obj(hit_), msg.shift, p.x(), p.y(), bp});
    }
}

void TRTDesigner::LeftRelease(const DesignMessage& msg)
{
    // A press that the host declared live has nothing to finish here.
    if (!designing_) return;
    // The Shift state at release decides, so holding Shift when letting go cancels a move, a
    // sizing or a frame.
    if (!HasShift(msg.shift)) {
        switch (dragState_) {
        case dsMoving: FinishMove(); break;
        case dsSizing: FinishSize(); break;
        case dsFraming: {
            DrawDragOutline();  // erase the frame
            const QPoint a = baseControl_->ScreenToClient(dragStart_);
            const QPoint b = baseControl_->ScreenToClient(dragStart_ + dragOffset_);
            // The frame can be drawn in any direction, so its corner is the smaller of each
            // coordinate: from (50, 40) to (20, 10) gives corner (20, 10) and size 30 by 30.
            const QRect frame(QPoint(std::min(a.x(), b.x()), std::min(a.y(), b.y())),
                              QSize(std::abs(a.x() - b.x()), std::abs(a.y() - b.y())));
            // Shifted back to screen coordinates, which SelectWithin compares against. Ctrl
            // extends the search into containers.
            SelectByFrame(frame.translated(baseControl_->ClientOrigin()), HasCtrl(msg.shift));
            if (SelectedCount() == 1) ShowGrabHandles_(true);
            DrawMultiSelectionMarks();
            break;
        }
        default: break;
        }
    } else {
        DrawDragOutline();  // abandoned: erase and apply nothing
    }
    if (OnMouseUp && hit_) {
        const QPoint p = hit_->ScreenToClient(msg.screenPos);
        OnMouseUp.Call({Self(), Obj(hit_), int(mbLeft), msg.shift, p.x(), p.y()});
    }
    dragState_ = dsNone;
    if (overlay_) overlay_->ClearOutlines();
    DrawMultiSelectionMarks();
    ReleaseClip();
}

void TRTDesigner::DoubleClick(bool& handled)
{
    // For any other control handled is left alone.
    if (!IsDesignedControl(hit_)) return;
    handled = true;
    if (OnDblClick) OnDblClick.Call({Self(), Obj(hit_)});
}

void TRTDesigner::SelectWithin(TWinControl* parent, const QRect& screenRect, bool ctrl)
{
    for (int i = 0; i < parent->ControlCount(); ++i) {
        TControl* c = parent->Controls(i);
        if (c->Is<TGrabHandle>()) continue;
        const QRect r(c->ClientOrigin(), QSize(c->Width(), c->Height()));
        if (r.intersects(screenRect)) SelectControl(c);  // touching edges do not overlap
        // The children are tested even when the container itself lies outside the frame.
        if (ctrl)
            if (auto* w = As<TWinControl>(c)) SelectWithin(w, screenRect, ctrl);
    }
}

void TRTDesigner::SelectByFrame(const QRect& screenRect, bool ctrl)
{
    if (baseControl_) SelectWithin(baseControl_, screenRect, ctrl);
    SelectionChanged();
}

void TRTDesigner::SelectAllIn(TWinControl* parent)
{
    for (int i = 0; i < parent->ControlCount(); ++i) {
        TControl* c = parent->Controls(i);
        // Grab handles can be children of the same parent but are not part of the design.
        if (c->Is<TGrabHandle>()) continue;
        SelectControl(c);
        // Nested controls are selected too: a panel with two buttons adds three entries.
        if (auto* w = As<TWinControl>(c)) SelectAllIn(w);
    }
}

void TRTDesigner::SelectAll()
{
    if (baseControl_) SelectAllIn(baseControl_);
    SelectionChanged();
}

void TRTDesigner::DropNestedSelection()
{
    // Goes from the end so that erasing an entry leaves the lower indices valid.
    for (int i = SelectedCount() - 1; i >= 0; --i) {
        TControl* c = selection_[size_t(i)];
        if (c->Parent() && IsSelected(c->Parent())) selection_.erase(selection_.begin() + i);
    }
}

void TRTDesigner::SelectControl(TControl* c)
{
    // Null, duplicates, the base control and undesigned controls are ignored, so callers need not
    // check for them.
    if (!c || IsSelected(c) || c == baseControl_ || !IsDesignedControl(c)) return;
    // The host can refuse by setting the last argument to false; the selection is then unchanged.
    if (BeforeSelectControl) {
        QVariantList args{Self(), Obj(c), true};
        BeforeSelectControl.Invoke(args);
        if (!args.value(2).toBool()) return;
    }
    // The first control gets the grab handles. When a second one joins, the handles are hidden and
    // each selected control is marked instead.
    if (selection_.empty()) AttachGrabHandles(c);
    else if (selection_.size() == 1) ShowGrabHandles_(false);
    selection_.push_back(c);
    // selection_ holds bare pointers, so the designer asks for notice when the control is freed.
    c->FreeNotification(this);
    if (selection_.size() > 1) DrawMultiSelectionMarks();
    SelectionChanged();
}

void TRTDesigner::UnselectControl(TControl* c)
{
    // Runs while c is still in the list, so its own marks are repainted too. Nothing is painted
    // during destruction.
    if (!destroying_)
        for (TControl* s : selection_) RepaintMarkSpots(s, true);
    auto it = std::find(selection_.begin(), selection_.end(), c);
    if (it != selection_.end()) selection_.erase(it);
    // Going from two controls to one brings the grab handles back on the one that remains.
    if (selection_.size() == 1) {
        AttachGrabHandles(selection_[0]);
        ShowGrabHandles_(true);
    } else if (selection_.empty()) {
        // Detaches the handles so that they no longer refer to the control that has just left.
        AttachGrabHandles(nullptr);
        ShowGrabHandles_(false);
    }
    SelectionChanged();
}

void TRTDesigner::UnselectAll()
{
    // A single control shows handles, not marks, so only a larger selection has mark spots to
    // repaint.
    if (selection_.size() > 1)
        for (TControl* s : selection_) RepaintMarkSpots(s, false);
    selection_.clear();
    ShowGrabHandles_(false);
    SelectionChanged();
}

void TRTDesigner::SelectionChanged()
{
    if (overlay_) overlay_->update();
    if (OnSelectionChanged) OnSelectionChanged.Call({Self()});
    // A designed control must not keep the keyboard focus while something is selected.
    if (!selection_.empty())
        if (TCustomForm* f = HostForm(); f && IsDesignedControl(f->ActiveControl())) ClearActiveControl();
}

bool TRTDesigner::InsertNewControl(TControl* target, int x, int y)
{
    // The pointer clip is lifted while host handlers run; the last step sets it again.
    TControl* keptClip = clipControl_;
    const QRect keptRect = clipRect_;
    ReleaseClip();
    bool result = false;
    auto* parent = As<TWinControl>(target);
    if (!parent || !parent->ControlStyle().Contains(csAcceptsControls)) {
        if (!target->Parent()) return false;
        // A target that cannot hold children passes the position to its parent: a click at (5, 6)
        // on a label placed at (30, 40) becomes (35, 46).
        const QPoint p = target->Parent()->ScreenToClient(target->ClientToScreen(QPoint(x, y)));
        x = p.x();
        y = p.y();
        parent = target->Parent();
    }
    QVariantList args{Self(), Obj(parent), QString()};
    if (OnInsertQuery) OnInsertQuery.Invoke(args);
    // The host names the class to insert through the last argument. An empty name means there is
    // nothing to insert, and the result is false.
    const QString className = args.value(2).toString();
    if (!className.isEmpty()) {
        designing_ = true;
        TControl* c = CreateControl(rtti::GetClass(className), parent, x, y, QString(), true);
        // The new control has to be the selection before AddUndo runs, because AddUndo records
        // what is selected.
        UnselectAll();
        SelectControl(c);
        ShowGrabHandles_(true);
        AddUndo(ukInsert);
        if (AfterInsert) AfterInsert.Call({Self(), Obj(c)});
        result = true;
    }
    if (keptClip) ClipCursorTo(keptClip, keptRect);
    return result;
}

TControl* TRTDesigner::CreateControl(const ClassInfo* aClass, TWinControl* parent, int left, int top,
                                     const QString& name, bool visible)
{
    // Rejects a null class and any class not derived from TControl, which the static_cast below
    // depends on.
    if (!aClass || !aClass->InheritsFrom(TControl::StaticClass()))
        throw EClassNotFound(QStringLiteral("Class %1 is not a control class").arg(aClass ? aClass->Name() : "nil"));
    TWinControl* owner = DesignForm();
    auto* c = static_cast<TControl*>(aClass->Create(owner));
    // If naming or placing fails, the new control is freed, so no half-prepared component stays
    // with the form.
    try {
        QString n = name;
        if (n.isEmpty()) {
            const QString base = aClass->Name().mid(1);
            // Drops the first letter of the class name and takes the lowest free number: a TButton
            // becomes Button2 when Button1 and Button3 exist.
            for (int i = 1;; ++i)
                if (!owner || !owner->FindComponent(base + QString::number(i))) { n = base + QString::number(i); break; }
        }
        c->SetName(n);
        // A coordinate of -1 means "keep what the constructor set", so a control cannot be placed
        // at -1 through this method.
        if (left != -1) c->SetLeft(left);
        if (top != -1) c->SetTop(top);
        c->SetParent(parent);
        c->SetVisible(visible);
    } catch (...) {
        c->Free();
        throw;
    }
    return c;
}
