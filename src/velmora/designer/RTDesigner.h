#pragma once
// TRTDesigner: turns a windowed control (the base control) into a design
// surface at run time. In edit mode it takes the input aimed at the base control
// and the controls designed on it, keeps a selection, moves and sizes controls
// with grab handles and outlines, inserts, deletes, copies, pastes and undoes,
// and tells its host every step through events.
//
// Event arguments (QVariantList, Sender first): controls and menus as TObject*,
// TShiftState as its bits (qint64), TMouseButton as int, TRect as QRect, TPoint
// as QPoint, Key as the virtual-key code; OnInsertQuery's aClass is a class name
// (empty: none). Var parameters are read back from the list.
#include "DesignServer.h"
#include "GrabHandle.h"
#include "KeySupport.h"
#include "UndoRecord.h"
#include "platform/controls/Forms.h"

#include <QPointer>
#include <array>
#include <vector>

class QWidget;
class DesignOverlay;

VCL_ENUM(TGrabHandleKind, gkHighContrast, gkClassic, gk3D)
VCL_ENUM(TRTDOption, rtdProportionalSizing, rtdCenterSizing, rtdSnapToGrid)
VCL_SET(TRTDOptions, TRTDOption)
enum TDragState { dsNone = 0, dsMoving = 1, dsSizing = 2, dsFraming = 3 };

inline const QString kRTDesignerVersion = QStringLiteral("2.1.11.31");

class TRTDesigner : public TComponent {
    VCL_DECLARE_CLASS(TRTDesigner)
public:
    explicit TRTDesigner(TComponent* owner);
    ~TRTDesigner() override;
    void BeforeDestruction() override;
    void Notification(TComponent* component, TOperation operation) override;

    // ---- published properties
    TWinControl* BaseControl() const { return baseControl_; }
    void SetBaseControl(TWinControl* v);
    bool EditMode() const { return editMode_; }
    void SetEditMode(bool v);
    TGrabHandleKind GrabHandleKind() const { return grabHandleKind_; }
    void SetGrabHandleKind(TGrabHandleKind k);
    int GridX = 8;
    int GridY = 8;
    TKeySupportObject* KeySupportOptions() const { return keySupport_.get(); }
    void SetKeySupportOptions(TKeySupportObject* k) { keySupport_->Assign(k); }
    TRTDOptions Options{rtdProportionalSizing, rtdSnapToGrid};
    bool ShowGrabHandles = true;
    bool ShowMultiSelection = true;
    uint8_t UndoLimit = 255;
    QString Version() const { return kRTDesignerVersion; }
    void SetVersion(const QString&) {}

    MethodRef OnAfterDeleteControl, AfterInsert, AfterMove, AfterSized, OnApplySize, OnDeleteQuery,
        BeforeSelectControl, OnBaseControlClick, OnCheckIfDesigning, OnDblClick, OnEditModeChange, OnGetPopupMenu,
        OnInsertQuery, OnKeyDown, OnKeyUp, OnMouseDown, OnMouseMove, OnMouseUp, OnPopulateDesignerMenu,
        OnRemoveControl, OnSelectionChanged, OnUndoChange;

    // ---- selection
    int SelectedCount() const { return int(selection_.size()); }
    TControl* Selected(int i) const;
    bool IsSelected(const TControl* c) const;
    void SelectControl(TControl* c);
    void UnselectControl(TControl* c);
    void UnselectAll();
    void SelectAll();
    bool InsertNewControl(TControl* target, int x, int y);
    // Called by an OnMouseDown handler that placed `c` itself: the press then
    // ends like one of the engine's own insertions, `c` selected with its
    // handles, nothing framed or dragged.
    void NoteInsertedByHandler(TControl* c) { insertedByHandler_ = c; }
    TControl* CreateControl(const ClassInfo* aClass, TWinControl* parent, int left, int top, const QString& name,
                            bool visible);
    virtual void SelectionChanged();

    // ---- handles, moving and sizing
    void RepositionGrabHandles();
    void UpdateGrabHandles();
    void AlignToGrid();
    void MoveSelectionBy(int dx, int dy);      // one-pixel keyboard moves
    void SizeSelectionBy(int dw, int dh);      // one-pixel keyboard sizes
    bool GrabHandlesExist() const { return handlesExist_; }
    TGrabHandle* GrabHandle(int position) const { return handles_[position]; }

    // ---- editing
    void CopyToClipboard();
    void PasteFromClipboard();
    void DeleteSelected();
    void Undo();
    void ClearUndo();
    void AddUndo(uint8_t kind);
    int UndoCount() const { return int(undo_.size()); }
    const TUndoObject* UndoRecord(int i) const { return undo_[size_t(i)].get(); }
    void BringSelectionToFront();
    void SendSelectionToBack();
    virtual void BuildDesignerMenu();
    TPopupMenu* DesignerMenu() const { return menu_; }

    // ---- derived notions and state
    TWinControl* DesignForm() const;
    TCustomForm* HostForm() const;
    bool IsDesignedControl(const TControl* c) const;
    bool IsActive() const;
    TDragState DragState() const { return dragState_; }
    bool Designing() const { return designing_; }
    TControl* HitControl() const { return hit_; }
    QPoint DragOffset() const { return dragOffset_; }
    // Outlines drawn now, in base-control client coordinates (drawing one twice erases it).
    std::vector<QRect> Outlines() const;
    // The rectangle the drag position is held in while the button is down (screen).
    QRect ClipRect() const { return clipRect_; }
    bool Clipped() const { return clipControl_ != nullptr; }

    // Server side: handles one routed message; returns Handled.
    bool ProcessMessage(DesignMessage& msg);
    void CancelDrag();
    void ShowGrabHandles_(bool show);    // show or hide the eight handles
    void DrawMultiSelectionMarks();
    // Mark squares drawn now (base-control coordinates), for checking.
    std::vector<QRect> MarkRects() const;

private:
    bool SelectInsertedByHandler();  // the control a handler placed, selected
    friend class TGrabHandle;
    friend class DesignOverlay;
    // routing and mouse (RTDesignerSelection.cpp)
    void LeftPress(const DesignMessage& msg, bool& handled);
    void PointerMove(const DesignMessage& msg);
    void LeftRelease(const DesignMessage& msg);
    void DoubleClick(bool& handled);
    void RightPress(const DesignMessage& msg, bool& handled);
    void SelectByFrame(const QRect& screenRect, bool ctrl);
    void SelectWithin(TWinControl* parent, const QRect& screenRect, bool ctrl);
    void SelectAllIn(TWinControl* parent);
    void DropNestedSelection();  // a control whose parent is selected goes with the parent
    void ClearActiveControl();
    void FocusBase();
    void ClipCursorTo(TControl* c, const QRect& screenRect);
    void ReleaseClip();
    QPoint ClampToClip(const QPoint& p) const;
    // handles and drag (RTDesignerDrag.cpp)
    void CreateGrabHandles();
    void FreeGrabHandles();
    void AttachGrabHandles(TControl* c);
    void RepaintMarkSpots(TControl* c, bool all);
    void StartSizing(TGrabHandle* h);
    QRect ComputeNewBounds() const;
    void DrawDragOutline();  // toggles the outline of the drag in progress
    void ToggleOutline(TControl* parentOf, const QRect& rectInParent);
    void FinishMove();
    void FinishSize();
    DesignOverlay* Overlay();
    QRect ToBase(TControl* parentControl, const QRect& r) const;
    // Holds the mouse on the base control for the whole of a drag: the pressed
    // grab handle hides itself, and Qt stops sending a hidden widget the moves
    // and the release of its press.
    void SyncMouseGrab();
    // keyboard and clipboard (RTDesignerEdit.cpp)
    void KeyPress(DesignMessage& msg, bool& handled);
    void KeyRelease(DesignMessage& msg);
    QString NameHandler(TComponent* c, const QString& proposed);
    TControl* FindDesignControl(const QString& name) const;
    void ShowPopupMenu(const QPoint& screenPos);

    QVariant Self() { return QVariant::fromValue<TObject*>(this); }

    TWinControl* baseControl_ = nullptr;
    bool editMode_ = false;
    TGrabHandleKind grabHandleKind_ = gkHighContrast;
    std::unique_ptr<TKeySupportObject> keySupport_;
    std::vector<TControl*> selection_;
    TDragState dragState_ = dsNone;
    TControl* insertedByHandler_ = nullptr;
    TControl* hit_ = nullptr;
    bool designing_ = false;
    bool destroying_ = false;
    QPoint dragStart_;
    QPoint dragOffset_;
    int sizeHandle_ = 0;
    QRect newBounds_;   // left, top, width, height as QRect::x/y/width/height (may be negative)
    std::array<TGrabHandle*, 8> handles_{};
    bool handlesExist_ = false;
    TPopupMenu* menu_ = nullptr;
    std::vector<std::unique_ptr<TUndoObject>> undo_;
    TControl* clipControl_ = nullptr;
    QRect clipRect_;
    std::vector<TComponent*> renamed_;
    TComponent* ownerWindow_ = nullptr;
    QPointer<DesignOverlay> overlay_;
    QPointer<QWidget> mouseGrab_;
};
