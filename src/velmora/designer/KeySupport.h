#pragma once
// Per-key options of the designer's shortcuts, and the undo record.
#include "platform/rtti/Component.h"
#include "platform/rtti/Strings.h"

#include <QByteArray>
#include <memory>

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

inline constexpr uint8_t ukMove = 1, ukSize = 2, ukDelete = 4, ukInsert = 5;

class TUndoObject {
public:
    TUndoObject();
    ~TUndoObject();
    std::unique_ptr<TStringList> Names;
    uint8_t Kind = 0;
    // Per control, in the order of Names: parent name, class name, the control as a root.
    QByteArray Data;
    // The class name of each recorded control, so a replay can be refused before it starts.
    QStringList ClassNames;
};
