#pragma once
// Script libraries of the controls: what scripts call on controls, forms, the
// application and the screen, plus colour and cursor names.

namespace controls {
// Registers the "Controls", "Forms", "StdCtrls", "ExtCtrls", "Graphics",
// "Dialogs" and "Windows" libraries. loadOnUses true: a script reaches them by naming the
// unit in its uses clause; false: every engine loads them.
void RegisterControlScriptLibraries(bool loadOnUses);
// Every script engine made afterwards shows ShowMessage, MessageDlg and
// InputBox as dialogs, keeps windows painted during a long run, and stops the
// run when the user presses Esc.
void InstallScriptDialogs();
} // namespace controls
