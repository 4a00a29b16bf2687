// What scripts call on reports beyond their published properties: showing
// the preview and printing.
#include "Report.h"

#include "platform/script/Library.h"

namespace report {

namespace {

using script::ClassDefiner;
using script::MethodCall;
using script::ResultKind;

// The cast is unchecked. It holds because the methods using it are defined on the TRLReport script
// class alone, so an object of another class must not be given them.
TRLReport* Self(MethodCall& m) { return static_cast<TRLReport*>(m.Self()); }

class RLReportLibrary final : public script::TatScripterLibrary {
public:
    QString LibraryName() const override { return QStringLiteral("RLReport"); }
    void Init(script::LibraryDefiner& d) override
    {
        ClassDefiner& c = d.DefineClass(QStringLiteral("TRLReport"));
        c.DefineMethod("Preview", 0, ResultKind::None, [](MethodCall& m) { Self(m)->Preview(); });
        // Print hands its result back to the script, so a script can tell whether it went through;
        // Preview is defined without a result.
        c.DefineMethod("Print", 0, ResultKind::Boolean, [](MethodCall& m) { m.SetResult(Self(m)->Print()); });
    }
};

} // namespace

// loadOnUses is passed on unchanged to the script registry.
void RegisterReportScriptLibraries(bool loadOnUses)
{
    script::RegisterScripterLibrary<RLReportLibrary>(loadOnUses);
}

} // namespace report
