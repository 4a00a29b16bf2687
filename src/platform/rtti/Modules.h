#pragma once
// Parts of the program kept in modules of their own and loaded on first use,
// so that the libraries they need are not loaded when the program starts:
// beside the program when built, in the program's library folder when
// installed.
#include <QString>
#include <QtGlobal>

namespace rtti {
// The function `function` of the module `module` (a file name without
// extension), loading the module the first time; nullptr with the reason in
// `problem` when it cannot be had.
QFunctionPointer LoadModuleFunction(const QString& module, const char* function, QString& problem);
} // namespace rtti
