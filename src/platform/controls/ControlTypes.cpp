/*
 * Describes the shared control types to the run-time type system and translates cursors, modifier
 * states, keys and shortcuts between VCL numbering and Qt's. Each type function builds its
 * description on the first call and returns the same pointer from then on. Prototypes() keeps one
 * table of property records that belongs to no real control class, and controls::Prototype() looks
 * records up there when a descendant publishes a property. The key functions build on one another:
 * VirtualKeyFromQt holds the table, QtKeyFromVirtual searches it backwards, and the two shortcut
 * functions use one each.
 */
#include "ControlTypes.h"
#include "Controls.h"
#include "Menus.h"

#include <QKeySequence>

namespace rtti {

const TypeInfo* TypeCursor()
{
    // Static because MakeIntType is handed the map's address. A new cursor constant needs an entry
    // here for its name and a case in ToQtCursor for its shape.
    static const IdentMap map{{
        {crDefault, "crDefault"}, {crNone, "crNone"}, {crArrow, "crArrow"}, {crCross, "crCross"},
        {crIBeam, "crIBeam"}, {crSizeNESW, "crSizeNESW"}, {crSizeNS, "crSizeNS"}, {crSizeNWSE, "crSizeNWSE"},
        {crSizeWE, "crSizeWE"}, {crUpArrow, "crUpArrow"}, {crHourGlass, "crHourGlass"}, {crDrag, "crDrag"},
        {crNoDrop, "crNoDrop"}, {crHSplit, "crHSplit"}, {crVSplit, "crVSplit"}, {crMultiDrag, "crMultiDrag"},
        {crSQLWait, "crSQLWait"}, {crNo, "crNo"}, {crAppStart, "crAppStart"}, {crHelp, "crHelp"},
        {crHandPoint, "crHandPoint"}, {crSizeAll, "crSizeAll"},
    }};
    static const TypeInfo* t = MakeIntType("TCursor", &map);
    return t;
}

const TypeInfo* TypeModalResult()
{
    // With no identifier map, the values carry no names such as mrOk in this type.
    static const TypeInfo* t = MakeIntType("TModalResult", nullptr);
    return t;
}

const TypeInfo* TypeShortCut()
{
    // The range holds every key and flag combination: all three flags with the highest key byte
    // make 0xE0FF.
    static const TypeInfo* t = MakeIntRange("TShortCut", 0, 0xFFFF);
    return t;
}

const TypeInfo* TypeCaption()
{
    static const TypeInfo* t = MakeStringType("TCaption");
    return t;
}

// Defines one function per event type. Each braced group is a parameter's name and type, and the
// commas inside it survive because __VA_ARGS__ puts the pieces back together. A third value of
// true marks Key, Action and CanClose, which VCL handlers receive as var parameters and may
// change.
#define EVENT_TYPE(Fn, Name, ...) \
    const TypeInfo* Fn() { static const TypeInfo* t = MakeEvent(Name, {__VA_ARGS__}); return t; }
EVENT_TYPE(TypeMouseEvent, "TMouseEvent", {"Sender", "TObject"}, {"Button", "TMouseButton"}, {"Shift", "TShiftState"},
           {"X", "Integer"}, {"Y", "Integer"})
EVENT_TYPE(TypeMouseMoveEvent, "TMouseMoveEvent", {"Sender", "TObject"}, {"Shift", "TShiftState"}, {"X", "Integer"},
           {"Y", "Integer"})
EVENT_TYPE(TypeKeyEvent, "TKeyEvent", {"Sender", "TObject"}, {"Key", "Word", true}, {"Shift", "TShiftState"})
EVENT_TYPE(TypeKeyPressEvent, "TKeyPressEvent", {"Sender", "TObject"}, {"Key", "Char", true})
EVENT_TYPE(TypeCloseEvent, "TCloseEvent", {"Sender", "TObject"}, {"Action", "TCloseAction", true})
EVENT_TYPE(TypeCloseQueryEvent, "TCloseQueryEvent", {"Sender", "TObject"}, {"CanClose", "Boolean", true})
EVENT_TYPE(TypeDrawItemEvent, "TDrawItemEvent", {"Sender", "TObject"}, {"Index", "Integer"}, {"Rect", "TRect"},
           {"State", "TOwnerDrawState"})
#undef EVENT_TYPE

} // namespace rtti

// ----- the protected properties that descendants publish --------------------------------

namespace {
// A colour taken from the parent is not stored; only one the control holds for itself is. The same
// rule serves the font and the hint flag below. The casts are unchecked, so the object must be a
// TControl.
bool ColorStored(const TObject* o) { return !static_cast<const TControl*>(o)->ParentColor(); }
bool FontStored(const TObject* o) { return !static_cast<const TControl*>(o)->ParentFont(); }
bool ShowHintStored(const TObject* o) { return !static_cast<const TControl*>(o)->ParentShowHint(); }
// A negative order means the control has no place in a tab order, so there is nothing to store.
// Needs a TWinControl, unlike the three tests above.
bool TabOrderStored(const TObject* o) { return static_cast<const TWinControl*>(o)->TabOrder() >= 0; }

// Builds the table once, on first use, and never frees it, so references to its records stay valid
// until the program ends. The defaults given here are what a descendant inherits unless it
// publishes the property with a default of its own.
const ClassInfo& Prototypes()
{
    static ClassInfo* info = [] {
        auto* ci = new ClassInfo(QStringLiteral("(published by descendants)"), nullptr, nullptr);
        ClassBuilder<TControl> b(*ci);
        b.Enum<&TControl::Align, &TControl::SetAlign>("Align", alNone);
        b.SetProp<&TControl::Anchors, &TControl::SetAnchors>("Anchors", TAnchors{akLeft, akTop}.Bits());
        b.Bool<&TControl::AutoSize, &TControl::SetAutoSize>("AutoSize", false);
        // A field without a setter is named twice, once for reading and once for writing, so
        // assigning it runs no control code. The drag and Ctl3D fields work the same way.
        b.Enum<&TControl::biDiMode, &TControl::biDiMode>("BiDiMode", bdLeftToRight);
        b.Str<&TControl::Caption, &TControl::SetCaption>("Caption", rtti::TypeCaption());
        // The default alone does not decide storing: ColorStored also looks at ParentColor, so the
        // colour and the flag must be kept in step by the control.
        b.Ord<&TControl::Color, &TControl::SetColor>("Color", rtti::TypeColor(), clWindow).StoredIf(ColorStored);
        b.Obj<&TControl::Constraints, &TControl::SetConstraints>("Constraints", VCL_CLASS_TYPE(TSizeConstraints));
        b.Ord<&TControl::dragCursor, &TControl::dragCursor>("DragCursor", rtti::TypeCursor(), crDrag);
        b.Enum<&TControl::dragKind, &TControl::dragKind>("DragKind", dkDrag);
        b.Enum<&TControl::dragMode, &TControl::dragMode>("DragMode", dmManual);
        b.Bool<&TControl::Enabled, &TControl::SetEnabled>("Enabled", true);
        b.Obj<&TControl::Font, &TControl::SetFont>("Font", rtti::TypeFontClass()).StoredIf(FontStored);
        b.Bool<&TControl::parentBiDiMode, &TControl::parentBiDiMode>("ParentBiDiMode", true);
        b.Bool<&TControl::ParentColor, &TControl::SetParentColor>("ParentColor", true);
        b.Bool<&TControl::ParentFont, &TControl::SetParentFont>("ParentFont", true);
        b.Bool<&TControl::ParentShowHint, &TControl::SetParentShowHint>("ParentShowHint", true);
        b.Obj<&TControl::PopupMenu, &TControl::SetPopupMenu>("PopupMenu", VCL_CLASS_TYPE(TPopupMenu));
        b.Bool<&TControl::ShowHint, &TControl::SetShowHint>("ShowHint", false).StoredIf(ShowHintStored);
        b.Str<&TControl::Text, &TControl::SetTextProp>("Text", rtti::TypeCaption());
        b.Bool<&TControl::Visible, &TControl::SetVisible>("Visible", true);
        b.Event<&TControl::OnCanResize>("OnCanResize");
        b.Event<&TControl::OnClick>("OnClick");
        b.Event<&TControl::OnConstrainedResize>("OnConstrainedResize");
        b.Event<&TControl::OnContextPopup>("OnContextPopup");
        b.Event<&TControl::OnDblClick>("OnDblClick");
        b.Event<&TControl::OnDragDrop>("OnDragDrop");
        b.Event<&TControl::OnDragOver>("OnDragOver");
        b.Event<&TControl::OnEndDrag>("OnEndDrag");
        b.Event<&TControl::OnMouseDown>("OnMouseDown", rtti::TypeMouseEvent());
        b.Event<&TControl::OnMouseMove>("OnMouseMove", rtti::TypeMouseMoveEvent());
        b.Event<&TControl::OnMouseUp>("OnMouseUp", rtti::TypeMouseEvent());
        b.Event<&TControl::OnResize>("OnResize");
        b.Event<&TControl::OnStartDrag>("OnStartDrag");
        // A second builder adds to the same table, so one lookup finds properties of both classes.
        // The records from here on use TWinControl members, so only its descendants may publish
        // them.
        ClassBuilder<TWinControl> w(*ci);
        w.Int<&TWinControl::BorderWidth, &TWinControl::SetBorderWidth>("BorderWidth", 0);
        w.Bool<&TWinControl::ctl3D, &TWinControl::ctl3D>("Ctl3D", true);
        w.Bool<&TWinControl::parentCtl3D, &TWinControl::parentCtl3D>("ParentCtl3D", true);
        w.Int<&TWinControl::TabOrder, &TWinControl::SetTabOrder>("TabOrder", -1).StoredIf(TabOrderStored);
        w.Bool<&TWinControl::TabStop, &TWinControl::SetTabStop>("TabStop", false);
        w.Event<&TWinControl::OnEnter>("OnEnter");
        w.Event<&TWinControl::OnExit>("OnExit");
        w.Event<&TWinControl::OnKeyDown>("OnKeyDown", rtti::TypeKeyEvent());
        w.Event<&TWinControl::OnKeyPress>("OnKeyPress", rtti::TypeKeyPressEvent());
        w.Event<&TWinControl::OnKeyUp>("OnKeyUp", rtti::TypeKeyEvent());
        return ci;
    }();
    return *info;
}
} // namespace

// Finds the record by name for Publish. An unknown name ends the program through qFatal, so a
// misspelt property shows up as soon as the class that publishes it is registered.
const PropInfo& controls::Prototype(const char* name)
{
    const PropInfo* p = Prototypes().FindPropertyExact(QString::fromLatin1(name));
    if (!p) qFatal("no published prototype for property %s", name);
    return *p;
}

// ----- Qt mappings --------------------------------------------------------------------------

Qt::CursorShape ToQtCursor(TCursor c)
{
    // Several VCL cursors share a Qt shape, so the mapping cannot be reversed. crDefault, crArrow
    // and any number without a case become the plain arrow.
    switch (c) {
    case crNone: return Qt::BlankCursor;
    case crCross: return Qt::CrossCursor;
    case crIBeam: return Qt::IBeamCursor;
    case crSizeNESW: return Qt::SizeBDiagCursor;
    case crSizeNS: return Qt::SizeVerCursor;
    case crSizeNWSE: return Qt::SizeFDiagCursor;
    case crSizeWE: return Qt::SizeHorCursor;
    case crUpArrow: return Qt::UpArrowCursor;
    case crHourGlass:
    case crSQLWait: return Qt::WaitCursor;
    case crDrag:
    case crMultiDrag: return Qt::DragMoveCursor;
    case crNoDrop:
    case crNo: return Qt::ForbiddenCursor;
    case crHSplit: return Qt::SplitHCursor;
    case crVSplit: return Qt::SplitVCursor;
    case crAppStart: return Qt::BusyCursor;
    case crHelp: return Qt::WhatsThisCursor;
    case crHandPoint: return Qt::PointingHandCursor;
    case crSizeAll: return Qt::SizeAllCursor;
    default: return Qt::ArrowCursor;
    }
}

// Collects modifiers and held buttons into one set. ssDouble is not derived here, because Qt
// reports a double click as an event type; the event filter adds it.
TShiftState ShiftFromQt(Qt::KeyboardModifiers mods, Qt::MouseButtons buttons)
{
    TShiftState s;
    if (mods & Qt::ShiftModifier) s.Include(ssShift);
    if (mods & Qt::AltModifier) s.Include(ssAlt);
    if (mods & Qt::ControlModifier) s.Include(ssCtrl);
    if (buttons & Qt::LeftButton) s.Include(ssLeft);
    if (buttons & Qt::RightButton) s.Include(ssRight);
    if (buttons & Qt::MiddleButton) s.Include(ssMiddle);
    return s;
}

// Returns 0 for a key without an entry, and callers take 0 as "no key". Letters and digits pass
// through unchanged because Qt and Windows both use their ASCII codes.
int VirtualKeyFromQt(int k)
{
    if (k >= Qt::Key_A && k <= Qt::Key_Z) return k;  // 'A'..'Z' match VK codes
    if (k >= Qt::Key_0 && k <= Qt::Key_9) return k;
    // Function keys are consecutive on both sides: F5 is four after F1, so it gives 0x70 + 4 =
    // 0x74.
    if (k >= Qt::Key_F1 && k <= Qt::Key_F24) return 0x70 + (k - Qt::Key_F1);
    switch (k) {
    case Qt::Key_Backspace: return 0x08;
    // Qt reports Shift+Tab as a key of its own, Key_Backtab. Both give the Tab code, and the Shift
    // state tells them apart.
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return 0x09;
    case Qt::Key_Return:
    case Qt::Key_Enter: return 0x0D;
    case Qt::Key_Shift: return 0x10;
    case Qt::Key_Control: return 0x11;
    case Qt::Key_Alt: return 0x12;
    case Qt::Key_Pause: return 0x13;
    case Qt::Key_CapsLock: return 0x14;
    case Qt::Key_Escape: return 0x1B;
    case Qt::Key_Space: return 0x20;
    case Qt::Key_PageUp: return 0x21;
    case Qt::Key_PageDown: return 0x22;
    case Qt::Key_End: return 0x23;
    case Qt::Key_Home: return 0x24;
    case Qt::Key_Left: return 0x25;
    case Qt::Key_Up: return 0x26;
    case Qt::Key_Right: return 0x27;
    case Qt::Key_Down: return 0x28;
    case Qt::Key_Print: return 0x2C;
    case Qt::Key_Insert: return 0x2D;
    case Qt::Key_Delete: return 0x2E;
    case Qt::Key_Help: return 0x2F;
    case Qt::Key_Menu: return 0x5D;
    case Qt::Key_NumLock: return 0x90;
    case Qt::Key_ScrollLock: return 0x91;
    case Qt::Key_Semicolon: return 0xBA;
    case Qt::Key_Equal: return 0xBB;
    case Qt::Key_Comma: return 0xBC;
    case Qt::Key_Minus: return 0xBD;
    case Qt::Key_Period: return 0xBE;
    case Qt::Key_Slash: return 0xBF;
    default: return 0;
    }
}

// Inverse of VirtualKeyFromQt for the keys listed, found by trying each candidate through that
// function, so the codes are written down only once. Where two Qt keys share a code, the listed
// one wins: 0x09 gives Key_Tab and 0x0D gives Key_Return. Any other code gives 0.
static int QtKeyFromVirtual(int vk)
{
    if ((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9')) return vk;
    // 0x87 is 0x70 + 23, the code of F24.
    if (vk >= 0x70 && vk <= 0x87) return Qt::Key_F1 + (vk - 0x70);
    for (int k : {int(Qt::Key_Backspace), int(Qt::Key_Tab), int(Qt::Key_Return), int(Qt::Key_Escape),
                  int(Qt::Key_Space), int(Qt::Key_PageUp), int(Qt::Key_PageDown), int(Qt::Key_End),
                  int(Qt::Key_Home), int(Qt::Key_Left), int(Qt::Key_Up), int(Qt::Key_Right), int(Qt::Key_Down),
                  int(Qt::Key_Insert), int(Qt::Key_Delete)})
        if (VirtualKeyFromQt(k) == vk) return k;
    return 0;
}

// Splits the number into key and flags and lets Qt write the text. For example, 0x4043 is scCtrl
// plus 0x43, the letter C, and gives "Ctrl+C". A shortcut of 0, or a key that QtKeyFromVirtual
// does not know, gives an empty string.
QString ShortCutToText(TShortCut sc)
{
    int k = QtKeyFromVirtual(sc & 0xFF);
    if (!k) return QString();
    int mods = 0;
    if (sc & scShift) mods |= Qt::SHIFT;
    if (sc & scCtrl) mods |= Qt::CTRL;
    if (sc & scAlt) mods |= Qt::ALT;
    // Portable text is the same in every language and on every platform, and TextToShortCut reads
    // the same format.
    return QKeySequence(k | mods).toString(QKeySequence::PortableText);
}

// Reads "Ctrl+C" as 0x43 with scCtrl, which is 0x4043. Empty text and keys without a virtual-key
// code give 0, the value for no shortcut.
TShortCut TextToShortCut(const QString& text)
{
    QKeySequence seq = QKeySequence::fromString(text, QKeySequence::PortableText);
    if (seq.isEmpty()) return 0;
    // A Qt sequence can hold several key strokes, but a TShortCut has room for one, so only the
    // first counts.
    QKeyCombination kc = seq[0];
    int vk = VirtualKeyFromQt(kc.key());
    if (!vk) return 0;
    TShortCut sc = vk;
    if (kc.keyboardModifiers() & Qt::ShiftModifier) sc |= scShift;
    if (kc.keyboardModifiers() & Qt::ControlModifier) sc |= scCtrl;
    if (kc.keyboardModifiers() & Qt::AltModifier) sc |= scAlt;
    return sc;
}
