// Runs one script file the way "velmora --script" does; the conformance cases use it.
#include "platform/script/ScriptCli.h"

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: run_script FILE.pas\n");
        return 2;
    }
    return script::RunScriptFile(argv[1]);
}
