#pragma once
// Per-key options of the designer's shortcuts.
#include "platform/rtti/Component.h"

VCL_ENUM(TKeySupportOptions, ksoNotActive, ksoActive, ksoCtrl, ksoAlt, ksoCtrlAlt)

class TKeySupportObject : public TPersistent {
    VCL_DECLARE_CLASS(TKeySupportObject)
public:
    TKeySupportOptions A = ksoCtrl, C = ksoCtrl, Del = ksoActive, Ins = ksoActive, N = ksoCtrl, V = ksoCtrl,
                       X = ksoCtrl, Z = ksoCtrl;
    void Assign(TPersistent* source) override;
    // Whether a key with this option acts with these modifiers held (TShiftState bits).
    static bool Matches(TKeySupportOptions option, qint64 shift);
};
