#include "platform/script/ScriptCli.h"
#include "velmora/app/startup/Startup.h"

#include <QCoreApplication>
#include <cstring>

int main(int argc, char** argv)
{
    // velmora --script FILE.pas: runs a script without a display
    if (argc == 3 && std::strcmp(argv[1], "--script") == 0) {
        QCoreApplication app(argc, argv);
        return script::RunScriptFile(argv[2]);
    }
    return velmora::RunVelmora(argc, argv);
}
