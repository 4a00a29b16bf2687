#pragma once
// Runs a script file without a display: WriteLn goes to standard output; a
// failure prints "line, column: message" on standard error.
namespace script {

// Returns the process exit code: 0 on success.
int RunScriptFile(const char* path);

} // namespace script
