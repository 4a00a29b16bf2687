#pragma once

namespace velmora {
// The program's main block; returns the process exit code.
int RunVelmora(int argc, char** argv);
}
