/*
 * Gives the controls one set of VCL names and numbers, with functions that convert cursors, shift
 * states and keys to and from Qt's. Cursors, modal results and shortcuts are all plain int, so the
 * compiler does not stop one being passed for another; their separate TypeInfo functions tell them
 * apart at run time.
 */
#pragma once
// Enumerations, sets and event types shared by the controls.
#include "platform/rtti/Colors.h"
#include "platform/rtti/TypeInfo.h"

// The enumerators share one scope, so no two types may use the same name. That is why
// TFormBorderStyle has fbsNone and fbsSingle beside TBorderStyle's bsNone and bsSingle, and passes
// its published names as a string.
VCL_ENUM(TAlign, alNone, alTop, alBottom, alLeft, alRight, alClient, alCustom)
VCL_ENUM(TAlignment, taLeftJustify, taRightJustify, taCenter)
VCL_ENUM(TVerticalAlignment, taAlignTop, taAlignBottom, taVerticalCenter)
VCL_ENUM(TAnchorKind, akLeft, akTop, akRight, akBottom)
VCL_SET(TAnchors, TAnchorKind)
VCL_ENUM(TBorderStyle, bsNone, bsSingle)
VCL_ENUM_NAMED(TFormBorderStyle, "bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin",
               fbsNone, fbsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin)
VCL_ENUM(TBevelCut, bvNone, bvLowered, bvRaised, bvSpace)
VCL_ENUM(TBevelKind, bkNone, bkTile, bkSoft, bkFlat)
VCL_ENUM(TBiDiMode, bdLeftToRight, bdRightToLeft, bdRightToLeftNoAlign, bdRightToLeftReadingOnly)
VCL_ENUM(TDragMode, dmManual, dmAutomatic)
VCL_ENUM(TDragKind, dkDrag, dkDock)
VCL_ENUM(THelpType, htKeyword, htContext)
VCL_ENUM(TMouseButton, mbLeft, mbRight, mbMiddle)
VCL_ENUM(TShiftStateItem, ssShift, ssAlt, ssCtrl, ssLeft, ssRight, ssMiddle, ssDouble)
VCL_SET(TShiftState, TShiftStateItem)
VCL_ENUM(TCloseAction, caNone, caHide, caFree, caMinimize)
VCL_ENUM(TScrollStyle, ssNone, ssHorizontal, ssVertical, ssBoth)
VCL_ENUM(TEditCharCase, ecNormal, ecUpperCase, ecLowerCase)
VCL_ENUM(TTextLayout, tlTop, tlCenter, tlBottom)
VCL_ENUM(TWindowState, wsNormal, wsMinimized, wsMaximized)
VCL_ENUM(TFormStyle, fsNormal, fsMDIChild, fsMDIForm, fsStayOnTop)
VCL_ENUM(TPosition, poDesigned, poDefault, poDefaultPosOnly, poDefaultSizeOnly, poScreenCenter, poDesktopCenter,
         poMainFormCenter, poOwnerFormCenter)
VCL_ENUM(TBorderIcon, biSystemMenu, biMinimize, biMaximize, biHelp)
VCL_SET(TBorderIcons, TBorderIcon)

namespace rtti {
// The returned descriptions are shared and live until the program ends; callers must not delete
// them.
const TypeInfo* TypeCursor();
const TypeInfo* TypeModalResult();
const TypeInfo* TypeShortCut();
const TypeInfo* TypeCaption();

// Event types.
const TypeInfo* TypeMouseEvent();
const TypeInfo* TypeMouseMoveEvent();
const TypeInfo* TypeKeyEvent();
const TypeInfo* TypeKeyPressEvent();
const TypeInfo* TypeCloseEvent();
const TypeInfo* TypeCloseQueryEvent();
const TypeInfo* TypeDrawItemEvent();
} // namespace rtti

using TCursor = int;
// The numbers have a gap at -5, so they cannot serve as consecutive indexes.
inline constexpr TCursor crDefault = 0, crNone = -1, crArrow = -2, crCross = -3, crIBeam = -4, crSizeNESW = -6,
    crSizeNS = -7, crSizeNWSE = -8, crSizeWE = -9, crUpArrow = -10, crHourGlass = -11, crDrag = -12, crNoDrop = -13,
    crHSplit = -14, crVSplit = -15, crMultiDrag = -16, crSQLWait = -17, crNo = -18, crAppStart = -19, crHelp = -20,
    crHandPoint = -21, crSizeAll = -22;

using TModalResult = int;
// The values from mrOk to mrNo equal the Windows dialog results IDOK to IDNO.
inline constexpr TModalResult mrNone = 0, mrOk = 1, mrCancel = 2, mrAbort = 3, mrRetry = 4, mrIgnore = 5, mrYes = 6,
    mrNo = 7, mrAll = 8, mrNoToAll = 9, mrYesToAll = 10;

using TShortCut = int;  // virtual key in the low byte, scShift/scCtrl/scAlt above
// Single bits above the key byte, combined with OR: Ctrl+Shift+S is 0x4000 + 0x2000 + 0x53 =
// 0x6053.
inline constexpr int scShift = 0x2000, scCtrl = 0x4000, scAlt = 0x8000;

#include <Qt>
class QCursor;
Qt::CursorShape ToQtCursor(TCursor c);
// Key events carry no buttons, so their callers leave the second argument out.
TShiftState ShiftFromQt(Qt::KeyboardModifiers mods, Qt::MouseButtons buttons = {});
int VirtualKeyFromQt(int qtKey);  // Windows virtual-key code of a Qt key
QString ShortCutToText(TShortCut sc);
TShortCut TextToShortCut(const QString& text);
