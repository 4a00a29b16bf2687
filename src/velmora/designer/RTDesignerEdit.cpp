// Keyboard shortcuts, undo, clipboard, removal, ordering and the popup menu.
#include "RTDesigner.h"
#include "DesignOverlay.h"
#include "platform/streaming/Reader.h"
#include "platform/streaming/TextForm.h"
#include "platform/streaming/Writer.h"

#include <QClipboard>
#include <QGuiApplication>

namespace {
// Turns key presses and right clicks into edits of the selection, and keeps the undo records and
// clipboard text through which controls are restored or copied. AddUndo streams whatever
// selection_ holds, so it has to run while the affected controls are selected: before a deletion,
// after a paste. Undo reads the newest record back. Both Undo and PasteFromClipboard give their
// reader NameHandler, which settles names and positions and fills renamed_, the list they nudge by
// one grid step afterwards. The popup menu comes from the host's handler or is rebuilt for the
// current selection.
QVariant Obj(TObject* o) { return QVariant::fromValue<TObject*>(o); }
constexpr int vkInsert = 0x2D, vkDelete = 0x2E, vkEscape = 0x1B, vkLeft = 0x25, vkUp = 0x26, vkRight = 0x27,
              vkDown = 0x28;
// The limit is 10,485,760; longer text is cut at that length, not rejected.
constexpr qsizetype kClipboardLimit = 0xA00000;  // characters taken from the clipboard
// The shift value is a set held in bits, where the member with ordinal i is bit i: ordinal 2 tests
// mask 4. The 64-bit one keeps the shift defined for ordinals above 31.
bool Has(qint64 shift, TShiftStateItem i) { return shift & (qint64(1) << i); }
} // namespace

// ----- TKeySupportObject and TUndoObject -------------------------------------------------

VCL_DEFINE_CLASS(TKeySupportObject, TPersistent, [](ClassBuilder<TKeySupportObject>& b) {
    // Letters are registered with ksoCtrl, while Del and Ins get ksoActive, which Matches accepts
    // with any modifiers.
    b.Enum<&TKeySupportObject::A, &TKeySupportObject::A>("A", ksoCtrl);
    b.Enum<&TKeySupportObject::C, &TKeySupportObject::C>("C", ksoCtrl);
    b.Enum<&TKeySupportObject::Del, &TKeySupportObject::Del>("Del", ksoActive);
    b.Enum<&TKeySupportObject::Ins, &TKeySupportObject::Ins>("Ins", ksoActive);
    b.Enum<&TKeySupportObject::N, &TKeySupportObject::N>("N", ksoCtrl);
    b.Enum<&TKeySupportObject::V, &TKeySupportObject::V>("V", ksoCtrl);
    b.Enum<&TKeySupportObject::X, &TKeySupportObject::X>("X", ksoCtrl);
    b.Enum<&TKeySupportObject::Z, &TKeySupportObject::Z>("Z", ksoCtrl);
})

void TKeySupportObject::Assign(TPersistent* source)
{
    // As gives null for a source of another class, and the base class then decides what to do with
    // it.
    auto* s = As<TKeySupportObject>(source);
    if (!s) return TPersistent::Assign(source);
    A = s->A; C = s->C; Del = s->Del; Ins = s->Ins; N = s->N; V = s->V; X = s->X; Z = s->Z;
}

bool TKeySupportObject::Matches(TKeySupportOptions option, qint64 shift)
{
    // Modifiers beyond the required ones are not looked at.
    switch (option) {
    case ksoActive: return true;
    case ksoCtrl: return Has(shift, ssCtrl);
    case ksoAlt: return Has(shift, ssAlt);
    case ksoCtrlAlt: return Has(shift, ssCtrl) && Has(shift, ssAlt);
    // Any other option value switches the shortcut off: run in KeyPress returns before it marks
    // the key handled or runs the command.
    default: return false;
    }
}

TUndoObject::TUndoObject() : Names(std::make_unique<TStringList>()) {}
TUndoObject::~TUndoObject() = default;

// ----- keyboard ----------------------------------------------------------------------------

void TRTDesigner::KeyPress(DesignMessage& msg, bool& handled)
{
    // Kept so that the end of the method can tell a key the host set to 0 from one that arrived as
    // 0.
    const int original = msg.key;
    int key = msg.key;
    // The handler can replace the key through its argument. A changed shift is not read back, so
    // the shortcuts below test msg.shift.
    if (OnKeyDown) {
        QVariantList args{Self(), key, msg.shift};
        OnKeyDown.Invoke(args);
        key = args.value(1).toInt();
    }
    const qint64 shift = msg.shift;
    TKeySupportObject* ks = keySupport_.get();
    // Marks the key handled before the command runs, so it stays handled even if the command
    // throws.
    auto run = [&](TKeySupportOptions option, auto&& command) {
        if (!TKeySupportObject::Matches(option, shift)) return;
        handled = true;
        command();
    };
    switch (key) {
    case vkEscape:
        if (SelectedCount() == 1) {
            TControl* c = Selected(0);
            // Directly on a form, or without a parent, there is no container to climb to, so
            // Escape just clears the selection.
            if (!c->Parent() || c->Parent()->Is<TCustomForm>()) {
                UnselectAll();
                return;
            }
            // Escape climbs one level. Selecting the parent first means UnselectControl finds one
            // control left and moves the grab handles to it. If the parent is the base control,
            // SelectControl ignores it and the selection ends empty.
            SelectControl(c->Parent());
            UnselectControl(c);
        }
        break;
    case vkLeft: case vkUp: case vkRight: case vkDown: {
        // Left gives (-1, 0) and Down gives (0, 1). Ctrl is tested before Shift, so Ctrl+Shift
        // moves and does not size; an arrow without either changes nothing here.
        const int dx = key == vkLeft ? -1 : key == vkRight ? 1 : 0;
        const int dy = key == vkUp ? -1 : key == vkDown ? 1 : 0;
        if (Has(shift, ssCtrl)) MoveSelectionBy(dx, dy);
        else if (Has(shift, ssShift)) SizeSelectionBy(dx, dy);
        break;
    }
    case vkInsert:
        run(ks->Ins, [&] {
            // The single selected control is the target, otherwise the base control. If the target
            // does not accept children, InsertNewControl uses its parent.
            TControl* target = SelectedCount() == 1 ? Selected(0) : baseControl_;
            if (target) InsertNewControl(target, 0, 0);
        });
        break;
    case vkDelete:
        run(ks->Del, [&] {
            DeleteSelected();
            if (OnAfterDeleteControl) OnAfterDeleteControl.Call({Self()});
        });
        break;
    case 'A': run(ks->A, [&] { SelectAll(); }); break;
    case 'C': run(ks->C, [&] { CopyToClipboard(); }); break;
    case 'N': run(ks->N, [&] { UnselectAll(); }); break;
    case 'V': run(ks->V, [&] { PasteFromClipboard(); }); break;
    // The copy has to come first because DeleteSelected frees the controls. If OnDeleteQuery
    // refuses the deletion, the copy stays on the clipboard.
    case 'X': run(ks->X, [&] { CopyToClipboard(); DeleteSelected(); }); break;
    case 'Z': run(ks->Z, [&] { Undo(); }); break;
    default: break;
    }
    // A key the host cleared reaches no control.
    msg.key = key;
    if (key == 0 && original != 0) handled = true;
    // While a designed control is the form's active control, every key that gets this far counts
    // as handled, whether or not a shortcut matched.
    if (TCustomForm* f = HostForm(); f && IsDesignedControl(f->ActiveControl())) handled = true;
}

void TRTDesigner::KeyRelease(DesignMessage& msg)
{
    if (!OnKeyUp) return;
    QVariantList args{Self(), msg.key, msg.shift};
    OnKeyUp.Invoke(args);
    msg.key = args.value(1).toInt();
}

// ----- undo ---------------------------------------------------------------------------------

void TRTDesigner::AddUndo(uint8_t kind)
{
    if (qsizetype(undo_.size()) >= qsizetype(UndoLimit) - 1)
        while (undo_.size() > size_t(UndoLimit)) undo_.erase(undo_.begin());
    auto rec = std::make_unique<TUndoObject>();
    rec->Kind = kind;
    TWriter w(rec->Data);
    // Each control adds one entry to Names and ClassNames and three items to the stream: parent
    // name, class name, control. Undo reads them in exactly this order. A missing parent is
    // written as an empty string so the layout stays the same.
    for (TControl* c : selection_) {
        rec->Names->Add(c->Name());
        rec->ClassNames << c->ClassName();
        w.WriteString(c->Parent() ? c->Parent()->Name() : QString());
        w.WriteString(c->ClassName());
        w.WriteRootComponent(c);
    }
    w.WriteListEnd();
    // The record joins the list only when complete, so an exception during streaming leaves no
    // partial record behind.
    undo_.push_back(std::move(rec));
    if (OnUndoChange) OnUndoChange.Call({Self()});
}

// Unlike AddUndo and Undo, this does not call OnUndoChange.
void TRTDesigner::ClearUndo() { undo_.clear(); }

TControl* TRTDesigner::FindDesignControl(const QString& name) const
{
    // The base control is compared directly, ignoring case, so it is found even if it is not among
    // the components the form owns, as when it is the form itself.
    if (baseControl_ && baseControl_->Name().compare(name, Qt::CaseInsensitive) == 0) return baseControl_;
    TWinControl* owner = DesignForm();
    return owner ? As<TControl>(owner->FindComponent(name)) : nullptr;
}

void TRTDesigner::Undo()
{
    if (undo_.empty() || !baseControl_) return;
    // rec points into undo_, so the record must stay there until the replay is done. It is popped
    // at the end, and an exception on the way leaves it in the list.
    TUndoObject* rec = undo_.back().get();
    // A control that must be made again needs its class: refuse before anything changes.
    for (int i = 0; i < rec->Names->Count(); ++i)
        if (!FindDesignControl(rec->Names->Strings(i))) rtti::GetClass(rec->ClassNames.value(i));

    // Moves, sizes and deletions are undone by restoring the streamed state, an insertion by
    // freeing the control. Any other kind changes no control and is only popped.
    const bool replay = rec->Kind == ukMove || rec->Kind == ukSize || rec->Kind == ukDelete;
    // Starting from an empty selection leaves just the restored controls selected afterwards.
    if (replay) UnselectAll();
    renamed_.clear();
    TReader r(rec->Data);
    r.SetRoot(baseControl_);
    r.SetOwner(DesignForm());
    r.SetParent(baseControl_);
    r.OnSetName = [this](TComponent* c, const QString& n) { return NameHandler(c, n); };
    if (replay || rec->Kind == ukInsert) {
        for (int i = 0; i < rec->Names->Count(); ++i) {
            const QString name = rec->Names->Strings(i);
            // A control that still exists gets its old state read over it. For a deleted Button1
            // this is null, so it is created again under its old name and then filled from the
            // stream.
            TControl* c = FindDesignControl(name);
            // The string is read even when the control exists, because skipping it would put the
            // stream out of step. A parent that is gone is replaced by the base control.
            auto* parent = As<TWinControl>(FindDesignControl(r.ReadString()));
            if (!parent) parent = baseControl_;
            const QString className = r.ReadString();
            if (!c) c = CreateControl(rtti::GetClass(className), parent, 0, 0, name, true);
            r.SetOwner(DesignForm());
            r.SetParent(parent);  // reading keeps the control where it is among its siblings
            r.ReadRootComponent(c);
            if (c->Parent() != parent) c->SetParent(parent);
            if (replay) {
                SelectControl(c);
            } else {
                // NameHandler may have selected the control during the read, so it must leave
                // selection_ before it is freed.
                UnselectControl(c);
                c->Free();
            }
        }
        UpdateGrabHandles();
        if (SelectedCount() == 1) ShowGrabHandles_(true);
    }
    for (TComponent* comp : renamed_)
        if (auto* c = As<TControl>(comp)) c->SetBounds(c->Left() + GridX, c->Top() + GridY, c->Width(), c->Height());
    renamed_.clear();
    undo_.pop_back();
    if (OnUndoChange) OnUndoChange.Call({Self()});
}

QString TRTDesigner::NameHandler(TComponent* c, const QString& proposed)
{
    QString name = proposed;
    if (TWinControl* owner = DesignForm()) {
        int counter = 0;
        // Finding c itself under the name is no clash. If Button1 is taken by another component, a
        // TButton tries Button1, then Button2, and keeps the first free name.
        for (TComponent* other = owner->FindComponent(name); other && other != c; other = owner->FindComponent(name))
            name = c->ClassName().mid(1) + QString::number(++counter);
    }
    if (auto* ctl = As<TControl>(c); ctl && baseControl_) {
        // Off any non-windowed control already at that spot, a grid step at a time.
        QPoint p(ctl->Left(), ctl->Top());
        auto occupied = [&](const QPoint& at) {
            for (int i = 0; i < baseControl_->ControlCount(); ++i) {
                TControl* o = baseControl_->Controls(i);
                if (o != ctl && o->Visible() && !o->Is<TWinControl>() && o->BoundsRect().contains(at)) return true;
            }
            return false;
        };
        // With grid steps of 8, a control at (16, 16) over a 40 by 13 label there tries (24, 24),
        // still inside, and stops at (32, 32). The loop is skipped when both steps are 0, since
        // the point would never move, and the guard bounds it otherwise.
        for (int guard = 0; guard < 10000 && (GridX || GridY) && occupied(p); ++guard) p += QPoint(GridX, GridY);
        ctl->SetBounds(p.x(), p.y(), ctl->Width(), ctl->Height());
    }
    // Only changed names are listed; the caller moves these controls one more grid step once
    // reading has finished.
    if (name != proposed) renamed_.push_back(c);
    if (auto* ctl = As<TControl>(c)) SelectControl(ctl);
    return name;
}

// ----- clipboard and removal ---------------------------------------------------------------------

void TRTDesigner::CopyToClipboard()
{
    if (selection_.empty()) return;
    // A container is streamed together with its children, so a child selected beside its parent
    // would be copied twice.
    DropNestedSelection();
    DrawMultiSelectionMarks();
    QByteArray binary;
    TWriter w(binary);
    w.SetRoot(DesignForm());
    for (TControl* c : selection_) {
        // Each control is a stream of its own with a signature in front, and one list end after
        // the last tells the reader to stop.
        w.WriteSignature();
        w.WriteComponent(c);
    }
    w.WriteListEnd();
    const QByteArray text = streaming::ObjectsBinaryToText(binary);
    QGuiApplication::clipboard()->setText(QString::fromUtf8(text));
}

void TRTDesigner::PasteFromClipboard()
{
    if (!baseControl_) return;
    // A single selected container receives the pasted controls. With a label or several controls
    // selected, they go to the base control.
    TWinControl* target = baseControl_;
    if (SelectedCount() == 1)
        if (auto* w = As<TWinControl>(Selected(0)); w && w->ControlStyle().Contains(csAcceptsControls)) target = w;
    // Converting first: text that is not component text fails before the selection is touched.
    const QString text = QGuiApplication::clipboard()->text().left(kClipboardLimit);
    const QByteArray binary = streaming::ObjectsTextToBinary(text.toUtf8());
    // Clearing first makes the pasted controls the whole selection, which is what AddUndo records
    // below.
    UnselectAll();
    renamed_.clear();
    TReader r(binary);
    r.SetRoot(DesignForm());
    r.OnSetName = [this](TComponent* c, const QString& n) { return NameHandler(c, n); };
    try {
        r.ReadComponents(DesignForm(), target, [this](TComponent* c) {
            if (auto* ctl = As<TControl>(c)) SelectControl(ctl);
        });
    } catch (...) {
        // After a failed read the list could hold pointers to controls that no longer exist, so it
        // is emptied before the error goes on.
        renamed_.clear();
        throw;
    }
    for (TComponent* comp : renamed_)
        if (auto* c = As<TControl>(comp)) c->SetBounds(c->Left() + GridX, c->Top() + GridY, c->Width(), c->Height());
    renamed_.clear();
    UpdateGrabHandles();
    if (SelectedCount() == 1) ShowGrabHandles_(true);
    // Comes after the renaming and the nudge, so the record carries the final names and positions.
    // Undo finds the controls by those names.
    AddUndo(ukInsert);
    designing_ = true;
}

void TRTDesigner::DeleteSelected()
{
    // The handler can set the second argument to false, which cancels the deletion before anything
    // has changed.
    if (OnDeleteQuery) {
        QVariantList args{Self(), true};
        OnDeleteQuery.Invoke(args);
        if (!args.value(1).toBool()) return;
    }
    // Freeing a container frees its children too, so a selected child must not stay in the list to
    // be freed again. Doing this before AddUndo also keeps it from being recorded twice.
    DropNestedSelection();
    AddUndo(ukDelete);
    for (int i = SelectedCount() - 1; i >= 0; --i) {
        // Host handlers run inside the loop and may shrink the selection. If three controls become
        // one after the first pass, index 1 is skipped and index 0 is still deleted.
        if (i >= SelectedCount()) continue;
        TControl* c = selection_[size_t(i)];
        // Leaves the selection while still alive, so neither selection_ nor the handles refer to
        // freed memory, and OnRemoveControl still receives a live control.
        UnselectControl(c);
        if (OnRemoveControl) OnRemoveControl.Call({Self(), Obj(c)});
        c->Free();
    }
    selection_.clear();
    designing_ = false;
}

void TRTDesigner::BringSelectionToFront()
{
    // Each call puts its control above the earlier ones, so the last one selected ends on top.
    for (TControl* c : selection_) c->BringToFront();
}

void TRTDesigner::SendSelectionToBack()
{
    // Runs backwards to keep the same relative order: for A, B, C it sends C, B, then A, leaving A
    // lowest and C highest of the three.
    for (auto it = selection_.rbegin(); it != selection_.rend(); ++it) (*it)->SendToBack();
}

// ----- popup menu ------------------------------------------------------------------------------

void TRTDesigner::RightPress(const DesignMessage& msg, bool& handled)
{
    DrawDragOutline();  // erase
    if (overlay_) overlay_->ClearOutlines();
    // A right press abandons a drag in progress without applying it.
    dragState_ = dsNone;
    ReleaseClip();
    if (hit_->Is<TGrabHandle>()) {
        UnselectAll();
        return;
    }
    // The base control clears the selection. A control that is already selected keeps the whole
    // group, so the menu commands apply to all of it.
    if (hit_ == baseControl_) {
        UnselectAll();
    } else if (!IsSelected(hit_)) {
        UnselectAll();
        SelectControl(hit_);
        ShowGrabHandles_(true);
    }
    ShowPopupMenu(msg.screenPos);
    handled = true;
}

void TRTDesigner::ShowPopupMenu(const QPoint& screenPos)
{
    // A host handler replaces the built menu entirely; if it leaves the argument null, no menu
    // appears.
    if (OnGetPopupMenu) {
        QVariantList args{Self(), Obj(nullptr)};
        OnGetPopupMenu.Invoke(args);
        if (auto* m = As<TPopupMenu>(args.value(1).value<TObject*>())) m->Popup(screenPos.x(), screenPos.y());
        return;
    }
    BuildDesignerMenu();
    if (menu_) menu_->Popup(screenPos.x(), screenPos.y());
}

void TRTDesigner::BuildDesignerMenu()
{
    if (!menu_) return;
    TMenuItem* items = menu_->Items();
    // Goes from the end so that removals do not shift the indices still to come. Each item is
    // detached before it is freed.
    for (int i = items->Count() - 1; i >= 0; --i) {
        TMenuItem* item = items->Items(i);
        items->Remove(item);
        item->Free();
    }
    if (SelectedCount() > 0) {
        struct Entry { const char* caption; const char* name; void (TRTDesigner::*command)(); };
        static const Entry entries[] = {
            {"&Align to grid", "PopAlignToGrid", &TRTDesigner::AlignToGrid},
            {"&Bring to front", "PopBringToFront", &TRTDesigner::BringSelectionToFront},
            {"&Send to back", "PopSendToBack", &TRTDesigner::SendSelectionToBack},
        };
        for (const Entry& e : entries) {
            // The items of the previous build were freed above, so these fixed names can be used
            // again.
            auto* item = new TMenuItem(this);
            item->SetName(QString::fromLatin1(e.name));
            item->SetCaption(QString::fromUtf8(e.caption));
            auto command = e.command;
            item->OnClick.Assign(QString::fromLatin1(e.name) + "Click", [this, command](QVariantList&) { (this->*command)(); });
            items->Add(item);
        }
    }
    QVariantList args{Self(), Obj(menu_)};
    if (OnPopulateDesignerMenu) OnPopulateDesignerMenu.Invoke(args);
    // The host may hand back a different menu. It becomes menu_, and the next build empties it.
    if (auto* m = As<TPopupMenu>(args.value(1).value<TObject*>())) menu_ = m;
}
