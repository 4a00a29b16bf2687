// Grab handles, selection marks, outlines, moving and sizing.
#include "RTDesigner.h"
#include "DesignOverlay.h"

#include <cmath>

namespace {
// Gives 2 for both 1.5 and 2.5, so with a grid of 8 the positions 12 and 20 both go to 16.
int RoundEven(double v) { return int(std::nearbyint(v)); }  // the default rounding: a half to even
} // namespace

// Creates the overlay on first need and raises it on each call. The result can be null, without a
// base control or during destruction, so callers test it.
DesignOverlay* TRTDesigner::Overlay()
{
    if (!overlay_ && baseControl_ && !destroying_)
        overlay_ = new DesignOverlay(this, baseControl_->ClientWidget());
    if (overlay_) overlay_->KeepOnTop();
    return overlay_;
}

void TRTDesigner::CreateGrabHandles()
{
    if (!baseControl_) return;
    for (int i = 0; i < 8; ++i) {
        // The array index is also the handle's position, which ComputeNewBounds later reads as the
        // edge or corner being dragged.
        handles_[size_t(i)] = new TGrabHandle(this, i);
        handles_[size_t(i)]->SetParent(baseControl_);
        handles_[size_t(i)]->FreeNotification(this);  // a parent being freed takes its handles along
    }
    handlesExist_ = true;
}

void TRTDesigner::FreeGrabHandles()
{
    for (TGrabHandle*& h : handles_) {
        TGrabHandle* x = h;
        // Cleared before Free, so that Notification no longer finds the handle in the array.
        h = nullptr;
        if (x) x->Free();
    }
    handlesExist_ = false;
}

// Moves the eight handles to a control's parent, since they are placed as its siblings. Reposition
// comes last because it needs the new attachment. With a null control the handles keep their
// parent.
void TRTDesigner::AttachGrabHandles(TControl* c)
{
    if (destroying_) return;
    if (!handlesExist_) CreateGrabHandles();
    if (!handlesExist_) return;
    for (TGrabHandle* h : handles_) {
        h->Attach(c);
        if (c && c->Parent()) h->SetParent(c->Parent());
        h->Reposition();
    }
    // Bringing a control to front restacks every sibling: on a big form do it
    // only when the handles are not already the topmost controls.
    TWinControl* p = handles_[0]->Parent();
    // The handles count as topmost if they are the last eight children in array order: with 20
    // children, indexes 12 to 19.
    bool onTop = p && p->ControlCount() >= 8;
    for (int i = 0; onTop && i < 8; ++i) onTop = p->Controls(p->ControlCount() - 8 + i) == handles_[size_t(i)];
    if (!onTop)
        for (TGrabHandle* h : handles_) h->BringToFront();
}

void TRTDesigner::ShowGrabHandles_(bool show)
{
    if (destroying_ || !handlesExist_) return;
    if (SelectedCount() > 1 && show) DrawMultiSelectionMarks();
    for (TGrabHandle* h : handles_) h->SetVisible(show && ShowGrabHandles && h->Attached());
    if (SelectedCount() == 1) RepaintMarkSpots(Selected(0), false);
}

void TRTDesigner::RepositionGrabHandles()
{
    if (!handlesExist_) return;
    for (TGrabHandle* h : handles_) h->Reposition();
}

void TRTDesigner::UpdateGrabHandles()
{
    if (SelectedCount() > 1) DrawMultiSelectionMarks();
    RepositionGrabHandles();
}

void TRTDesigner::DrawMultiSelectionMarks()
{
    if (destroying_ || !baseControl_) return;
    // With fewer than two controls selected an overlay is not created, but an existing one is
    // repainted so that old marks disappear.
    if (SelectedCount() >= 2 || overlay_) {
        if (DesignOverlay* o = Overlay()) o->update();
    }
}

void TRTDesigner::RepaintMarkSpots(TControl*, bool)
{
    // The marks live on the overlay: repainting it brings the spots back to what lies beneath.
    if (overlay_ && !destroying_) overlay_->update();
}

// Shifts the rectangle by the distance between the two client origins: a parent whose client area
// starts at 30, 20 within the base control turns 5, 5 into 35, 25.
QRect TRTDesigner::ToBase(TControl* parentControl, const QRect& r) const
{
    if (!baseControl_ || !parentControl) return r;
    return r.translated(parentControl->ClientOrigin() - baseControl_->ClientOrigin());
}

std::vector<QRect> TRTDesigner::MarkRects() const
{
    std::vector<QRect> out;
    if (SelectedCount() < 2 || !ShowMultiSelection || dragState_ != dsNone || !baseControl_) return out;
    for (TControl* c : selection_) {
        const QRect r(c->ClientOrigin() - baseControl_->ClientOrigin(), QSize(c->ClientWidth(), c->ClientHeight()));
        const int left = r.x(), top = r.y(), right = r.x() + r.width(), bottom = r.y() + r.height();
        // A client area of 100 x 40 at 10, 10 gets its marks at 10, 10, at 105, 10, at 105, 45 and
        // at 10, 45, so they lie inside its corners.
        for (QPoint p : {QPoint(left, top), QPoint(right - 5, top), QPoint(right - 5, bottom - 5), QPoint(left, bottom - 5)})
            out.push_back(QRect(p, QSize(5, 5)));
    }
    return out;
}

std::vector<QRect> TRTDesigner::Outlines() const
{
    if (!overlay_) return {};
    std::vector<QRect> all = overlay_->Rects();
    all.insert(all.end(), overlay_->Frames().begin(), overlay_->Frames().end());
    return all;
}

void TRTDesigner::ToggleOutline(TControl* parentOf, const QRect& rectInParent)
{
    if (DesignOverlay* o = Overlay()) o->ToggleRect(ToBase(parentOf, rectInParent));
}

// Draws on one call and erases on the next, provided that the drag state, the offset and the
// controls' bounds are the same both times. Erase before changing any of them, or the old outline
// stays.
void TRTDesigner::DrawDragOutline()
{
    switch (dragState_) {
    case dsMoving:
        for (TControl* c : selection_) ToggleOutline(c->Parent(), c->BoundsRect().translated(dragOffset_));
        break;
    case dsSizing:
        if (TControl* c = Selected(0)) ToggleOutline(c->Parent(), ComputeNewBounds());
        break;
    case dsFraming:
        if (baseControl_)
            if (DesignOverlay* o = Overlay()) {
                const QPoint a = baseControl_->ScreenToClient(dragStart_);
                o->ToggleFrame(QRect(a, QSize(dragOffset_.x(), dragOffset_.y())));
            }
        break;
    default: break;
    }
}

// The handle and the state are set first because DrawDragOutline picks its case by the state and
// ComputeNewBounds reads the handle.
void TRTDesigner::StartSizing(TGrabHandle* h)
{
    sizeHandle_ = h->Position();
    dragState_ = dsSizing;
    if (SelectedCount() == 1) ShowGrabHandles_(false);
    else for (TControl* c : selection_) RepaintMarkSpots(c, true);
    DrawDragOutline();
}

// Works out the bounds from the control's present ones and the drag offset, changing nothing.
// Width and height may come out negative; FinishSize limits them.
QRect TRTDesigner::ComputeNewBounds() const
{
    TControl* c = Selected(0);
    if (!c) return QRect();
    int L = c->Left(), T = c->Top(), W = c->Width(), H = c->Height();
    int a = dragOffset_.x(), b = dragOffset_.y();
    const int k = sizeHandle_;
    // Corner handles keep the ratio; a control without height has none to keep.
    if (Options.Contains(rtdProportionalSizing) && (k % 2 == 0) && H != 0) {
        // The axis dragged further outwards leads and the other follows. For a 100 x 50 control R
        // is 2; dragging handle 4 by 20, 5 makes b 10, and the result is 120 x 60. On handles 2
        // and 6 the signs differ because outwards is positive on one axis and negative on the
        // other.
        const double R = double(W) / H;
        switch (k) {
        case 0: if (-a > -b) b = RoundEven(a / R); else a = RoundEven(b * R); break;
        case 2: if (a > -b) b = -RoundEven(a / R); else a = -RoundEven(b * R); break;
        case 4: if (a > b) b = RoundEven(a / R); else a = RoundEven(b * R); break;
        case 6: if (-a > b) b = -RoundEven(a / R); else a = -RoundEven(b * R); break;
        }
    }
    const bool centre = Options.Contains(rtdCenterSizing);
    // Sizing about the centre moves the opposite edge as well, so the size changes by twice the
    // offset: 10 to the right on handle 3 takes 10 off the left and adds 20 to the width.
    const int m = centre ? 2 : 1;
    const bool left = k == 0 || k == 6 || k == 7, right = k == 2 || k == 3 || k == 4;
    const bool top = k == 0 || k == 1 || k == 2, bottom = k == 4 || k == 5 || k == 6;
    if (left) { L += a; W -= m * a; }
    if (right) { if (centre) L -= a; W += m * a; }
    if (top) { T += b; H -= m * b; }
    if (bottom) { if (centre) T -= b; H += m * b; }
    return QRect(L, T, W, H);
}

// The outline is erased before SetBounds, as it is computed from the controls' old bounds, and the
// undo record is added before them too. A zero offset adds no record and does not call AfterMove.
void TRTDesigner::FinishMove()
{
    DrawDragOutline();  // erase
    const int dx = dragOffset_.x(), dy = dragOffset_.y();
    const bool moved = dx != 0 || dy != 0;
    if (moved) AddUndo(ukMove);
    for (TControl* c : selection_) {
        c->SetBounds(c->Left() + dx, c->Top() + dy, c->Width(), c->Height());
        RepaintMarkSpots(c, false);
    }
    if (SelectedCount() == 1) {
        UpdateGrabHandles();
        ShowGrabHandles_(true);
    }
    DrawMultiSelectionMarks();
    if (moved && AfterMove) AfterMove.Call({Self()});
    UpdateGrabHandles();
    ShowGrabHandles_(SelectedCount() == 1);
}

// The handler of OnApplySize can refuse the new size through ApplySize. Changes it makes to
// newBounds are not read back. Either way the handles come back at the end.
void TRTDesigner::FinishSize()
{
    DrawDragOutline();  // erase
    TControl* c = Selected(0);
    if (!c) return;
    const QRect nb = ComputeNewBounds();
    QVariantList args{Self(), QVariant::fromValue<TObject*>(c), c->BoundsRect(), nb, true};
    if (OnApplySize) OnApplySize.Invoke(args);
    if (args.value(4).toBool()) {
        if (c->BoundsRect() != nb) AddUndo(ukSize);
        // Controls here cannot take a negative size: a handle dragged across the
        // opposite edge leaves the control empty on that axis.
        c->SetBounds(nb.x(), nb.y(), std::max(0, nb.width()), std::max(0, nb.height()));
        RepaintMarkSpots(c, true);
        UpdateGrabHandles();
        if (AfterSized) AfterSized.Call({Self()});
    }
    ShowGrabHandles_(true);
}

// dragState_ is reset only after the outline is erased, since DrawDragOutline chooses by it, and
// before SyncMouseGrab, which would otherwise keep the grab. The marks come last because MarkRects
// gives none during a drag.
void TRTDesigner::CancelDrag()
{
    DrawDragOutline();  // erase
    if (overlay_) overlay_->ClearOutlines();
    if (SelectedCount() == 1) ShowGrabHandles_(true);
    dragState_ = dsNone;
    ReleaseClip();
    SyncMouseGrab();
    DrawMultiSelectionMarks();
}

// Rounds only the left and top to the nearest grid point; the sizes stay.
void TRTDesigner::AlignToGrid()
{
    AddUndo(ukMove);
    for (TControl* c : selection_)
        c->SetBounds(RoundEven(double(c->Left()) / GridX) * GridX, RoundEven(double(c->Top()) / GridY) * GridY,
                     c->Width(), c->Height());
    if (AfterMove) AfterMove.Call({Self()});
    UpdateGrabHandles();
    if (baseControl_) baseControl_->Invalidate();
    DrawMultiSelectionMarks();
}

void TRTDesigner::MoveSelectionBy(int dx, int dy)
{
    for (TControl* c : selection_) c->SetBounds(c->Left() + dx, c->Top() + dy, c->Width(), c->Height());
    UpdateGrabHandles();
    if (AfterMove) AfterMove.Call({Self()});
}

// Each size stops at zero: a width of 2 changed by -3 becomes 0.
void TRTDesigner::SizeSelectionBy(int dw, int dh)
{
    for (TControl* c : selection_) {
        c->SetBounds(c->Left(), c->Top(), std::max(0, c->Width() + dw), std::max(0, c->Height() + dh));
        c->Refresh();
    }
    UpdateGrabHandles();
    if (AfterSized) AfterSized.Call({Self()});
}
