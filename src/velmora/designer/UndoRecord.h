#pragma once
// One step of the designer's undo list: the kind of change and the streams of
// the controls it touched.
#include "platform/rtti/Strings.h"

#include <QByteArray>
#include <QStringList>
#include <memory>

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
