// The engine's life, its properties and the dispatch of routed messages.
#include "RTDesigner.h"
#include "DesignOverlay.h"

#include <QApplication>
#include <QKeyEvent>


// Defines a function that builds one event's TypeInfo on its first call and returns the same
// pointer from then on. Sender is put in front of the listed parameters, so an event's argument
// list must begin with Self() and follow the order given here. A parameter marked true is one
// whose value the handler may change: ApplySize is the fourth after Sender, and FinishSize reads
// it back at index 4 of its list.
#define DESIGNER_EVENT(fn, name, ...)                                                       \
    static const TypeInfo* fn()                                                             \
    {                                                                                       \
        static const TypeInfo* t = rtti::MakeEvent(name, {{"Sender", "TObject"}, __VA_ARGS__}); \
        return t;                                                                           \
    }
static const TypeInfo* TypeNotify() { return rtti::TypeNotifyEvent(); }
static const TypeInfo* TypeDeletedNotify()
{
    static const TypeInfo* t = rtti::MakeEvent("TDeletedNotifyEvent", {{"Sender", "TObject"}});
    return t;
}
DESIGNER_EVENT(TypeAfterInsert, "TAfterInsertEvent", {"Control", "TControl"})
DESIGNER_EVENT(TypeApplySize, "TApplySizeEvent", {"SizedControl", "TControl"}, {"oldBounds", "TRect"},
               {"newBounds", "TRect"}, {"ApplySize", "Boolean", true})
DESIGNER_EVENT(TypeDeleteQuery, "TDeleteQueryEvent", {"DoDelete", "Boolean", true})
DESIGNER_EVENT(TypeSelectControl, "TSelectControlEvent", {"Control", "TControl"}, {"DoSelect", "Boolean", true})
DESIGNER_EVENT(TypeBaseCtlClick, "TBaseCtlClickEvent", {"ClearSelection", "Boolean", true},
               {"DrawSelectionFrame", "Boolean", true}, {"Shift", "TShiftState"}, {"X", "Integer"}, {"Y", "Integer"})
DESIGNER_EVENT(TypeCheckIfDesigning, "TCheckIfDesigningEvent", {"aObject", "TObject"}, {"X", "Integer"},
               {"Y", "Integer"}, {"IsDesigning", "Boolean", true})
DESIGNER_EVENT(TypeDblClick, "TRTDDblClick", {"Control", "TControl"})
DESIGNER_EVENT(TypeGetPopupMenu, "TGetPopupMenuEvent", {"Menu", "TPopupMenu", true})
DESIGNER_EVENT(TypeInsert, "TInsertEvent", {"Control", "TControl"}, {"aClass", "TControlClass", true})
DESIGNER_EVENT(TypeRTDMouse, "TRTDMouseEvent", {"Control", "TControl"}, {"Button", "TMouseButton"},
               {"Shift", "TShiftState"}, {"X", "Integer"}, {"Y", "Integer"})
DESIGNER_EVENT(TypeRTDMouseMove, "TRTDMouseMove", {"Control", "TControl"}, {"Shift", "TShiftState"},
               {"X", "Integer"}, {"Y", "Integer"}, {"BaseControlCoords", "TPoint"})
DESIGNER_EVENT(TypePopulateMenu, "TPopulateMenuEvent", {"Menu", "TPopupMenu", true})
DESIGNER_EVENT(TypeRemoveNotify, "TRemoveNotifyEvent", {"aControl", "TControl"})

VCL_DEFINE_CLASS(TRTDesigner, TComponent, [](ClassBuilder<TRTDesigner>& b) {
    b.Obj<&TRTDesigner::BaseControl, &TRTDesigner::SetBaseControl>("BaseControl", VCL_CLASS_TYPE(TWinControl));
    // The last argument repeats the member's initial value in the class (EditMode false, GridX 8,
    // UndoLimit 255), so change the two together.
    b.Bool<&TRTDesigner::EditMode, &TRTDesigner::SetEditMode>("EditMode", false);
    b.Enum<&TRTDesigner::GrabHandleKind, &TRTDesigner::SetGrabHandleKind>("GrabHandleKind", gkHighContrast);
    b.Int<&TRTDesigner::GridX, &TRTDesigner::GridX>("GridX", 8);
    b.Int<&TRTDesigner::GridY, &TRTDesigner::GridY>("GridY", 8);
    b.Obj<&TRTDesigner::KeySupportOptions, &TRTDesigner::SetKeySupportOptions>(
        "KeySupportOptions", VCL_CLASS_TYPE(TKeySupportObject));
    b.SetProp<&TRTDesigner::Options, &TRTDesigner::Options>(
        "Options", int64_t(TRTDOptions{rtdProportionalSizing, rtdSnapToGrid}.Bits()));
    b.Bool<&TRTDesigner::ShowGrabHandles, &TRTDesigner::ShowGrabHandles>("ShowGrabHandles", true);
    b.Bool<&TRTDesigner::ShowMultiSelection, &TRTDesigner::ShowMultiSelection>("ShowMultiSelection", true);
    // The range has to stay within 0 to 255 because the member is a uint8_t.
    b.Ord<&TRTDesigner::UndoLimit, &TRTDesigner::UndoLimit>("UndoLimit", rtti::MakeIntRange("Byte", 0, 255), 255);
    // The setter ignores its value, so assigning Version has no effect.
    b.Str<&TRTDesigner::Version, &TRTDesigner::SetVersion>("Version").NoStore();
    b.Event<&TRTDesigner::OnAfterDeleteControl>("OnAfterDeleteControl", TypeDeletedNotify());
    b.Event<&TRTDesigner::AfterInsert>("AfterInsert", TypeAfterInsert());
    b.Event<&TRTDesigner::AfterMove>("AfterMove", TypeNotify());
    b.Event<&TRTDesigner::AfterSized>("AfterSized", TypeNotify());
    b.Event<&TRTDesigner::OnApplySize>("OnApplySize", TypeApplySize());
    b.Event<&TRTDesigner::OnDeleteQuery>("OnDeleteQuery", TypeDeleteQuery());
    b.Event<&TRTDesigner::BeforeSelectControl>("BeforeSelectControl", TypeSelectControl());
    b.Event<&TRTDesigner::OnBaseControlClick>("OnBaseControlClick", TypeBaseCtlClick());
    b.Event<&TRTDesigner::OnCheckIfDesigning>("OnCheckIfDesigning", TypeCheckIfDesigning());
    b.Event<&TRTDesigner::OnDblClick>("OnDblClick", TypeDblClick());
    b.Event<&TRTDesigner::OnEditModeChange>("OnEditModeChange", TypeNotify());
    b.Event<&TRTDesigner::OnGetPopupMenu>("OnGetPopupMenu", TypeGetPopupMenu());
    b.Event<&TRTDesigner::OnInsertQuery>("OnInsertQuery", TypeInsert());
    b.Event<&TRTDesigner::OnKeyDown>("OnKeyDown", rtti::TypeKeyEvent());
    b.Event<&TRTDesigner::OnKeyUp>("OnKeyUp", rtti::TypeKeyEvent());
    b.Event<&TRTDesigner::OnMouseDown>("OnMouseDown", TypeRTDMouse());
    b.Event<&TRTDesigner::OnMouseMove>("OnMouseMove", TypeRTDMouseMove());
    b.Event<&TRTDesigner::OnMouseUp>("OnMouseUp", TypeRTDMouse());
    b.Event<&TRTDesigner::OnPopulateDesignerMenu>("OnPopulateDesignerMenu", TypePopulateMenu());
    b.Event<&TRTDesigner::OnRemoveControl>("OnRemoveControl", TypeRemoveNotify());
    b.Event<&TRTDesigner::OnSelectionChanged>("OnSelectionChanged", TypeNotify());
    b.Event<&TRTDesigner::OnUndoChange>("OnUndoChange", TypeNotify());
})

TRTDesigner::TRTDesigner(TComponent* owner) : TComponent(owner), ownerWindow_(owner)
{
    // The TComponent base has already put this engine in the owner's list, hence the test against
    // this. An engine without an owner skips the check.
    if (owner)
        for (TComponent* c : owner->ComponentList())
            if (c != this && c->Is<TRTDesigner>()) {
                // Leave the owner with its first engine only.
                owner->RemoveComponent(this);
                throw EComponentError(QStringLiteral("There should only be one RTDesigner on a form!"));
            }
    keySupport_ = std::make_unique<TKeySupportObject>();
    menu_ = new TPopupMenu(this);
    BuildDesignerMenu();
    // Registration comes last because a constructor that throws never runs ~TRTDesigner, and so
    // would never unregister.
    TDesignServer::Instance()->RegisterDesigner(this);
}

// Does its own work once, guarded by destroying_, since the destructor calls it again for an
// engine that is deleted directly. Edit mode has to be left before destroying_ is set: SetEditMode
// returns at once afterwards, and the drag, the selection and the grid would stay as they were.
void TRTDesigner::BeforeDestruction()
{
    if (!destroying_) {
        if (menu_) { TPopupMenu* m = menu_; menu_ = nullptr; m->Free(); }
        if (editMode_) SetEditMode(false);
        destroying_ = true;
        ReleaseClip();
        // With destroying_ set the engine no longer counts as dragging, so this gives back a mouse
        // grab still held.
        SyncMouseGrab();
    }
    TComponent::BeforeDestruction();
}

// The qualified call runs this class's own BeforeDestruction without virtual dispatch. The server
// is asked whether it exists before Instance() is used, because it may be gone before the last
// engine at shutdown.
TRTDesigner::~TRTDesigner()
{
    TRTDesigner::BeforeDestruction();
    selection_.clear();
    undo_.clear();
    if (overlay_) delete overlay_.data();
    if (TDesignServer::Exists()) TDesignServer::Instance()->UnregisterDesigner(this);
}

// Drops the pointers the engine keeps to a component that is being removed: the base control, the
// clip and hit controls, the handles and what they are attached to, the renamed list and the
// selection. These are plain pointers, so a new member that holds a component needs its own line
// here.
void TRTDesigner::Notification(TComponent* component, TOperation operation)
{
    TComponent::Notification(component, operation);
    if (operation != opRemove) return;
    if (component == baseControl_) {
        baseControl_ = nullptr;
        if (overlay_) overlay_->deleteLater();
        handlesExist_ = false;  // they were the base control's children and go with it
        handles_.fill(nullptr);
        SetBaseControl(nullptr);
    }
    if (component == clipControl_) clipControl_ = nullptr;
    if (component == hit_) hit_ = nullptr;
    for (TGrabHandle*& h : handles_)
        if (h == component) { h = nullptr; handlesExist_ = false; }
    for (TGrabHandle* h : handles_)
        if (h && h->Attached() == component) h->Attach(nullptr);
    renamed_.erase(std::remove(renamed_.begin(), renamed_.end(), component), renamed_.end());
    if (auto* c = As<TControl>(component); c && IsSelected(c)) UnselectControl(c);
}

// Moves the design surface to another control. The drag is cancelled first, while the old base
// control is still set, because erasing its outline converts coordinates through that control.
// Undo records do not survive the change, and the overlay is deleted because it was made on the
// old control's client widget. During destruction the call just clears the pointer, whatever v is.
void TRTDesigner::SetBaseControl(TWinControl* v)
{
    if (destroying_) { baseControl_ = nullptr; return; }
    if (v == baseControl_) return;
    if (dragState_ != dsNone) CancelDrag();
    ClearUndo();
    if (overlay_) { delete overlay_.data(); }
    // Read before FreeGrabHandles resets the flag, so that handles are made on the new control
    // only if the old one had them.
    const bool recreate = handlesExist_;
    if (handlesExist_) FreeGrabHandles();
    if (baseControl_) baseControl_->RemoveFreeNotification(this);
    baseControl_ = v;
    if (v) {
        v->FreeNotification(this);
        v->Invalidate();
    }
    if (recreate && v) CreateGrabHandles();
    if (v && editMode_)
        if (DesignOverlay* o = Overlay()) o->ShowGrid(true);
}

// Has no test for an unchanged value, so setting the same mode again repeats the steps and calls
// OnEditModeChange once more. When leaving, the drag is cancelled before UnselectAll because the
// outlines to erase are worked out from the selected controls.
void TRTDesigner::SetEditMode(bool v)
{
    if (destroying_) return;
    if (!v && dragState_ != dsNone) CancelDrag();
    editMode_ = v;
    if (!v) UnselectAll();
    // Entering may create the overlay through Overlay(); leaving takes the one that exists, so
    // none is made just to hide a grid.
    if (baseControl_)
        if (DesignOverlay* o = v ? Overlay() : overlay_.data()) o->ShowGrid(v);
    if (baseControl_) baseControl_->Invalidate();
    if (OnEditModeChange) OnEditModeChange.Call({Self()});
    TDesignServer::Instance()->HookApplication();
}

void TRTDesigner::SetGrabHandleKind(TGrabHandleKind k)
{
    grabHandleKind_ = k;
    for (TGrabHandle* h : handles_)
        if (h) h->Invalidate();
    if (overlay_) overlay_->update();
}

// An index out of range gives nullptr, so Selected(0) also serves as the test for an empty
// selection, as in FinishSize.
TControl* TRTDesigner::Selected(int i) const
{
    return i >= 0 && i < SelectedCount() ? selection_[size_t(i)] : nullptr;
}

bool TRTDesigner::IsSelected(const TControl* c) const
{
    return std::find(selection_.begin(), selection_.end(), c) != selection_.end();
}

// Gives the component that owns the designed controls: the base control if it is a form, otherwise
// its owner. For a panel owned by a form this is the form. It is null if there is no base control
// or its owner is not a windowed control.
TWinControl* TRTDesigner::DesignForm() const
{
    if (!baseControl_) return nullptr;
    if (baseControl_->Is<TCustomForm>()) return baseControl_;
    return As<TWinControl>(baseControl_->Owner());
}

// Follows parents where DesignForm follows ownership, beginning with the base control itself.
TCustomForm* TRTDesigner::HostForm() const
{
    for (TControl* c = baseControl_; c; c = c->Parent())
        if (auto* f = As<TCustomForm>(c)) return f;
    return nullptr;
}

// Asks for two things: the design form owns the control, and the base control is somewhere above
// it. The walk begins at the parent, so the base control is not its own designed control. A button
// on a panel inside the base control passes if the form owns it; an inner part owned by a
// composite fails.
bool TRTDesigner::IsDesignedControl(const TControl* c) const
{
    if (!baseControl_ || !c || !c->Parent() || c->Owner() != DesignForm()) return false;
    for (const TWinControl* p = c->Parent(); p; p = p->Parent())
        if (p == baseControl_) return true;
    return false;
}

bool TRTDesigner::IsActive() const
{
    TCustomForm* f = HostForm();
    return f && f->Active();
}

// Takes a message through fixed stages: the edit-mode test, clamping to the clip rectangle, the
// hit test, the change from an inner part to its composite, and then the handler for its kind.
// hit_ must be settled before the switch, since handlers that get no message, such as DoubleClick,
// have no position to work from. Only the presses, the double clicks and KeyDown can make the
// result true.
bool TRTDesigner::ProcessMessage(DesignMessage& msg)
{
    bool handled = false;
    if (!editMode_) return false;
    if (msg.kind == DesignMsg::Paint) {
        // Every widget's paint comes here: no hit test (a walk over all the
        // controls), or a repaint of a big form costs the square of its controls.
        if (baseControl_ && overlay_) overlay_->KeepOnTop();
        return false;
    }
    // Relies on the mouse kinds lying together in DesignMsg from MouseMove to MButtonDblClk. The
    // position is changed in the message itself, so the hit test and the handlers see the clamped
    // point.
    if (clipControl_ && msg.kind >= DesignMsg::MouseMove && msg.kind <= DesignMsg::MButtonDblClk)
        msg.screenPos = ClampToClip(msg.screenPos);  // the pointer cannot leave the clip rectangle
    TControl* hit = TDesignServer::ControlAtScreen(msg.screenPos);
    hit_ = hit;
    if (!hit) return false;
    // Another form under the pointer is left alone unless a drag is going on.
    if (hit->Is<TCustomForm>() && hit != baseControl_ && dragState_ == dsNone) return false;
    if (hit != baseControl_ && !hit->Is<TGrabHandle>() && dragState_ == dsNone) {
        // A part of a composite control stands for the composite.
        TControl* c = hit;
        while (c && c->Owner() != DesignForm()) c = c->Parent();
        // No ancestor is owned by the design form, so the control is not part of the design and
        // the message passes on unhandled.
        if (!c) return false;
        hit_ = hit = c;
    }
    if (!(hit == baseControl_ || hit->Is<TGrabHandle>() || IsDesignedControl(hit))) {
        // A drag must still see its release wherever the pointer is.
        if (dragState_ == dsNone) return false;
        hit_ = hit = baseControl_;
    }

    switch (msg.kind) {
    case DesignMsg::MouseMove: PointerMove(msg); break;
    case DesignMsg::LButtonDown: LeftPress(msg, handled); break;
    case DesignMsg::LButtonUp: LeftRelease(msg); break;
    case DesignMsg::LButtonDblClk: case DesignMsg::RButtonDblClk: DoubleClick(handled); break;
    case DesignMsg::RButtonDown: RightPress(msg, handled); break;
    case DesignMsg::RButtonUp:
        if (OnMouseDown && hit_) {
            const QPoint p = hit_->ScreenToClient(msg.screenPos);
            OnMouseDown.Call({Self(), QVariant::fromValue<TObject*>(hit_), int(mbRight), msg.shift, p.x(), p.y()});
        }
        break;
    case DesignMsg::KeyDown:
        if (designing_) KeyPress(msg, handled);
        break;
    case DesignMsg::KeyUp: {
        // A key release reaches the engine only while no control on the host form is active.
        TCustomForm* f = HostForm();
        if (f && !f->ActiveControl()) KeyRelease(msg);
        break;
    }
    default: break;
    }
    // The handler may have begun or ended a drag, so the grab is brought into line after it.
    SyncMouseGrab();
    return handled;
}

// Compares the grab that should be held with the one in mouseGrab_ and acts only on a difference,
// so it can be called after any change of state.
void TRTDesigner::SyncMouseGrab()
{
    const bool dragging = dragState_ != dsNone && editMode_ && baseControl_ && !destroying_;
    if (dragging && !mouseGrab_) {
        QWidget* w = baseControl_->Widget();
        // Qt lets only visible widgets grab the mouse; otherwise mouseGrab_ stays null and the
        // next call tries again.
        if (w && w->isVisible()) {
            w->grabMouse();
            mouseGrab_ = w;
        }
    } else if (!dragging && mouseGrab_) {
        QWidget* w = mouseGrab_;
        mouseGrab_ = nullptr;
        // Another widget may have taken the grab in the meantime, and that one must keep it. If
        // the grabbing widget was destroyed, the QPointer is already null and this branch is not
        // entered.
        if (QWidget::mouseGrabber() == w) w->releaseMouse();
    }
}
