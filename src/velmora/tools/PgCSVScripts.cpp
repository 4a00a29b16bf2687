// The "PgCSV" script library and the published properties of TPgCSV.
#include "PgCSV.h"
#include "ToolRegistration.h"

#include "platform/data/DB.h"
#include "platform/script/Library.h"

const TypeInfo* TPgCSV::ProgressEventType()
{
    // Built on the first call and kept for the life of the program, so every caller gets the same
    // pointer. The trailing true marks StopIt as passed by reference, and its place as third
    // parameter is the index the script adapter below relies on.
    static const TypeInfo* t = rtti::MakeEvent(
        "TPgCSVProgressEvent",
        {{QStringLiteral("Sender"), QStringLiteral("TObject")}, {QStringLiteral("AProgress"), QStringLiteral("Integer")},
         {QStringLiteral("StopIt"), QStringLiteral("Boolean"), true}});
    return t;
}

const TypeInfo* TPgCSV::ExportErrorEventType()
{
    // Response is the fourth parameter and the one passed by reference. Its type is given only by
    // name, so the text has to match the enum declared in the header and the class the script
    // library defines under that name.
    static const TypeInfo* t = rtti::MakeEvent(
        "TPgCSVExportErrorEvent",
        {{QStringLiteral("Sender"), QStringLiteral("TObject")}, {QStringLiteral("Mess"), QStringLiteral("String")},
         {QStringLiteral("RecNo"), QStringLiteral("Integer")},
         {QStringLiteral("Response"), QStringLiteral("TPgCSVErrorResponse"), true}});
    return t;
}

// The defaults passed here repeat the member initialisers in the header, for example 1024 for
// BufferSize and a comma for Seprator. Change both together, or the declared default no longer
// tells what a new component holds. The string properties declare no default here, although
// IgnoreString and DateFormat start out with a text.
VCL_DEFINE_CLASS(TPgCSV, TComponent, [](ClassBuilder<TPgCSV>& b) {
    b.Obj<&TPgCSV::Dataset, &TPgCSV::SetDataset>("Dataset", VCL_CLASS_TYPE(TDataSet));
    b.Str<&TPgCSV::CSVMap, &TPgCSV::SetCSVMap>("CSVMap");
    b.Str<&TPgCSV::CSVFile, &TPgCSV::SetCSVFile>("CSVFile");
    b.Ord<&TPgCSV::Seprator, &TPgCSV::SetSeprator>("Seprator", rtti::TypeChar(), u',');
    b.Ord<&TPgCSV::FieldIndicator, &TPgCSV::SetFieldIndicator>("FieldIndicator", rtti::TypeChar(), u'$');
    b.Bool<&TPgCSV::AutoOpen, &TPgCSV::SetAutoOpen>("AutoOpen", true);
    b.Str<&TPgCSV::IgnoreString, &TPgCSV::SetIgnoreString>("IgnoreString");
    b.Ord<&TPgCSV::Delimiter, &TPgCSV::SetDelimiter>("Delimiter", rtti::TypeChar(), u'"');
    b.Bool<&TPgCSV::EmptyTable, &TPgCSV::SetEmptyTable>("EmptyTable", false);
    b.Bool<&TPgCSV::UseDelimiter, &TPgCSV::SetUseDelimiter>("UseDelimiter", true);
    b.Bool<&TPgCSV::SilentExport, &TPgCSV::SetSilentExport>("SilentExport", false);
    b.Str<&TPgCSV::DateFormat, &TPgCSV::SetDateFormat>("DateFormat");
    b.Bool<&TPgCSV::TrimData, &TPgCSV::SetTrimData>("TrimData", false);
    b.Int<&TPgCSV::DefaultInt, &TPgCSV::SetDefaultInt>("DefaultInt", 0);
    b.Int<&TPgCSV::BufferSize, &TPgCSV::SetBufferSize>("BufferSize", 1024);
    b.Event<&TPgCSV::BeforeOpenTable>("BeforeOpenTable");
    b.Event<&TPgCSV::AfterOpenTable>("AfterOpenTable");
    b.Event<&TPgCSV::BeforeCloseTable>("BeforeCloseTable");
    b.Event<&TPgCSV::AfterCloseTable>("AfterCloseTable");
    b.Event<&TPgCSV::BeforeEmptyTable>("BeforeEmptyTable");
    b.Event<&TPgCSV::AfterEmptyTable>("AfterEmptyTable");
    b.Event<&TPgCSV::BeforeImport>("BeforeImport");
    b.Event<&TPgCSV::AfterImport>("AfterImport");
    b.Event<&TPgCSV::BeforeExport>("BeforeExport");
    b.Event<&TPgCSV::AfterExport>("AfterExport");
    b.Event<&TPgCSV::OnAddRecord>("OnAddRecord");
    // These three events carry parameters beyond the sender, so they need their own event type;
    // the events above are registered without one.
    b.Event<&TPgCSV::ExportProgress>("ExportProgress", TPgCSV::ProgressEventType());
    b.Event<&TPgCSV::ImportProgress>("ImportProgress", TPgCSV::ProgressEventType());
    b.Event<&TPgCSV::ExportError>("ExportError", TPgCSV::ExportErrorEventType());
})

namespace {

using script::MethodCall;
using script::ResultKind;

// The cast is unchecked. It holds because the methods using it are defined on the TPgCSV script
// class only.
TPgCSV* Self(MethodCall& m) { return static_cast<TPgCSV*>(m.Self()); }

class PgCSVLibrary final : public script::TatScripterLibrary {
public:
    QString LibraryName() const override { return QStringLiteral("PgCSV"); }
    void Init(script::LibraryDefiner& d) override
    {
        script::ClassDefiner& c = d.DefineClass(QStringLiteral("TPgCSV"));
        // Takes one argument, the owner. The dynamic_cast gives null when the script passes nil or
        // an object that is not a TComponent, and the new component is then created with a null
        // owner.
        c.DefineConstructor(QStringLiteral("Create"), 1, [](MethodCall& m) {
            TObject* owner = m.Arg(0).value<TObject*>();
            auto* o = dynamic_cast<TComponent*>(owner);
            m.SetResult(QVariant::fromValue<TObject*>(new TPgCSV(o)));
        });
        c.DefineMethod(QStringLiteral("CSVToDataset"), 0, ResultKind::None, [](MethodCall& m) { Self(m)->CSVToDataset(); });
        c.DefineMethod(QStringLiteral("DatasetToCSV"), 0, ResultKind::None, [](MethodCall& m) { Self(m)->DatasetToCSV(); });
        // The script's by-reference StopIt and Response come back as the component reads them.
        d.DefineEventAdapter(QStringLiteral("TPgCSVProgressEvent"), [](const script::ScriptProcCaller& call, QVariantList& args) {
            while (args.size() < 3) args << QVariant(false);
            // Index 2 is StopIt. It is made a Boolean before the call so that the script starts
            // from a value of the declared type, even when the slot was only just filled in above.
            args[2] = args[2].toBool();
            call(args);
            // A script may leave another type in the variable; an integer 1, for instance, goes
            // back as true.
            args[2] = args[2].toBool();
        });
        d.DefineEventAdapter(QStringLiteral("TPgCSVExportErrorEvent"), [](const script::ScriptProcCaller& call, QVariantList& args) {
            while (args.size() < 4) args << QVariant(int(pgcsvAbort));
            args[3] = args[3].toInt();
            call(args);
            // Only pgcsvIgnore survives as itself. Whatever else the handler leaves there, such as
            // 7, turns into pgcsvAbort, so an unclear answer ends in the stricter response.
            args[3] = args[3].toInt() == pgcsvIgnore ? int(pgcsvIgnore) : int(pgcsvAbort);
        });
        // The response type, so that handlers may declare their parameter by its name.
        d.DefineClass(QStringLiteral("TPgCSVErrorResponse"));
        // Registered as plain integers because the adapter above compares the response as an
        // integer.
        d.AddConstant(QStringLiteral("pgcsvAbort"), int(pgcsvAbort));
        d.AddConstant(QStringLiteral("pgcsvIgnore"), int(pgcsvIgnore));
    }
};

} // namespace

// PgCSVLibrary lives in the unnamed namespace, so other source files can reach it only through
// this function.
void RegisterToolScriptLibraries()
{
    script::RegisterScripterLibrary<PgCSVLibrary>(false);
}
