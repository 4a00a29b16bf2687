// Published properties of the dataset, data source and database classes, and
// the list of classes that form files may hold.
#include "DB.h"
#include "DBClient.h"
#include "ZDataset.h"

// Describes the handler signature shared by the dataset events: one argument, DataSet, of class
// TDataSet. It is reachable through the data namespace, so class definitions elsewhere can use the
// same descriptor instead of building a second one.
const TypeInfo* data::DataSetNotifyEventType()
{
    // Built on the first call and kept for the life of the program, so each caller gets the same
    // pointer and no start-up order between source files matters.
    static const TypeInfo* t = rtti::MakeEvent("TDataSetNotifyEvent", {{QStringLiteral("DataSet"), QStringLiteral("TDataSet")}});
    return t;
}

namespace {
// Used for OnDataChange alone, whose handler receives the Field as well as the Sender, so it stays
// local to this file.
const TypeInfo* DataChangeEventType()
{
    static const TypeInfo* t = rtti::MakeEvent(
        "TDataChangeEvent", {{QStringLiteral("Sender"), QStringLiteral("TObject")}, {QStringLiteral("Field"), QStringLiteral("TField")}});
    return t;
}
} // namespace

// The definition names the class, its base and a function that lists the published properties.
// Each entry ties a getter and setter to the name in quotes, which is separate from the C++ member
// name and has to be kept when a member is renamed.
VCL_DEFINE_CLASS(TFieldDef, TCollectionItem, [](ClassBuilder<TFieldDef>& b) {
    b.Str<&TFieldDef::Name, &TFieldDef::SetName>("Name");
    b.Enum<&TFieldDef::DataType, &TFieldDef::SetDataType>("DataType", ftUnknown);
    b.Int<&TFieldDef::Precision, &TFieldDef::SetPrecision>("Precision", 0);
    b.Int<&TFieldDef::Size, &TFieldDef::SetSize>("Size", 0);
})
VCL_DEFINE_CLASS(TFieldDefs, TCollection, NoProperties<TFieldDefs>)

VCL_DEFINE_ABSTRACT_CLASS(TDataSet, TComponent, [](ClassBuilder<TDataSet>& b) {
    // These entries are declared once on the abstract base; the Z dataset classes below name
    // TDataSet as an ancestor and add only what is their own.
    b.Str<&TDataSet::Filter, &TDataSet::SetFilter>("Filter");
    b.Bool<&TDataSet::Filtered, &TDataSet::SetFiltered>("Filtered", false);
    b.SetProp<&TDataSet::FilterOptions, &TDataSet::SetFilterOptions>("FilterOptions", 0);
    b.Bool<&TDataSet::Active, &TDataSet::SetActive>("Active", false);
    // Fetched once and passed to each event below, so a handler that takes a single DataSet
    // argument fits any of them.
    const TypeInfo* ev = data::DataSetNotifyEventType();
    b.Event<&TDataSet::BeforeOpen>("BeforeOpen", ev);
    b.Event<&TDataSet::AfterOpen>("AfterOpen", ev);
    b.Event<&TDataSet::BeforeClose>("BeforeClose", ev);
    b.Event<&TDataSet::AfterClose>("AfterClose", ev);
    b.Event<&TDataSet::BeforeInsert>("BeforeInsert", ev);
    b.Event<&TDataSet::AfterInsert>("AfterInsert", ev);
    b.Event<&TDataSet::BeforeEdit>("BeforeEdit", ev);
    b.Event<&TDataSet::AfterEdit>("AfterEdit", ev);
    b.Event<&TDataSet::BeforePost>("BeforePost", ev);
    b.Event<&TDataSet::AfterPost>("AfterPost", ev);
    b.Event<&TDataSet::BeforeCancel>("BeforeCancel", ev);
    b.Event<&TDataSet::AfterCancel>("AfterCancel", ev);
    b.Event<&TDataSet::BeforeDelete>("BeforeDelete", ev);
    b.Event<&TDataSet::AfterDelete>("AfterDelete", ev);
    b.Event<&TDataSet::BeforeScroll>("BeforeScroll", ev);
    b.Event<&TDataSet::AfterScroll>("AfterScroll", ev);
    b.Event<&TDataSet::BeforeRefresh>("BeforeRefresh", ev);
    b.Event<&TDataSet::AfterRefresh>("AfterRefresh", ev);
    b.Event<&TDataSet::OnCalcFields>("OnCalcFields", ev);
    b.Event<&TDataSet::OnNewRecord>("OnNewRecord", ev);
})

VCL_DEFINE_CLASS(TDataSource, TComponent, [](ClassBuilder<TDataSource>& b) {
    b.Bool<&TDataSource::AutoEdit, &TDataSource::SetAutoEdit>("AutoEdit", true);
    // The reference is typed by the abstract TDataSet, so a data source can point at a query, a
    // table or another descendant.
    b.Obj<&TDataSource::DataSet, &TDataSource::SetDataSet>("DataSet", VCL_CLASS_TYPE(TDataSet));
    b.Bool<&TDataSource::Enabled, &TDataSource::SetEnabled>("Enabled", true);
    // No event type is passed here or for OnUpdateData, so both use the builder's default, while
    // OnDataChange needs its own type for the extra Field argument.
    b.Event<&TDataSource::OnStateChange>("OnStateChange");
    b.Event<&TDataSource::OnDataChange>("OnDataChange", DataChangeEventType());
    b.Event<&TDataSource::OnUpdateData>("OnUpdateData");
})

VCL_DEFINE_CLASS(TParam, TCollectionItem, [](ClassBuilder<TParam>& b) {
    b.Enum<&TParam::DataType, &TParam::SetDataType>("DataType", ftUnknown);
    b.Str<&TParam::Name, &TParam::SetName>("Name");
    b.Enum<&TParam::ParamType, &TParam::SetParamType>("ParamType", ptUnknown);
})
VCL_DEFINE_CLASS(TParams, TCollection, NoProperties<TParams>)

namespace {
// MasterSource and friends are published by the query and table classes.
template <class C> void MasterProps(ClassBuilder<C>& b)
{
    // The word template is required because the type of b depends on C; without it the compiler
    // would read the following < as a less-than sign. The accessors are TDataSet members, so C
    // must derive from TDataSet.
    b.template Str<&TDataSet::LinkedFields, &TDataSet::SetLinkedFields>("LinkedFields");
    b.template Str<&TDataSet::MasterFields, &TDataSet::SetMasterFields>("MasterFields");
    b.template Obj<&TDataSet::MasterSource, &TDataSet::SetMasterSource>("MasterSource", VCL_CLASS_TYPE(TDataSource));
}
} // namespace

// Holds what read-only and updatable datasets share: TZReadOnlyQuery derives from it directly, the
// others through TZAbstractDataset.
VCL_DEFINE_CLASS(TZAbstractRODataset, TDataSet, [](ClassBuilder<TZAbstractRODataset>& b) {
    b.Obj<&TZAbstractRODataset::Connection, &TZAbstractRODataset::SetConnection>("Connection", VCL_CLASS_TYPE(TZConnection));
    b.Bool<&TZAbstractRODataset::ParamCheck, &TZAbstractRODataset::SetParamCheck>("ParamCheck", true);
    b.Obj<&TZAbstractRODataset::Params, &TZAbstractRODataset::SetParams>("Params", VCL_CLASS_TYPE(TParams));
    b.Obj<&TZAbstractRODataset::SQL, &TZAbstractRODataset::SetSQL>("SQL", VCL_CLASS_TYPE(TStrings));
    // The accessors belong to TDataSet, but the property is absent from TDataSet's list above and
    // is published from this level down.
    b.Bool<&TDataSet::CachedUpdates, &TDataSet::SetCachedUpdates>("CachedUpdates", false);
})
VCL_DEFINE_CLASS(TZAbstractDataset, TZAbstractRODataset, [](ClassBuilder<TZAbstractDataset>& b) {
    // Published here and not one level up, which keeps it off TZReadOnlyQuery.
    b.Obj<&TZAbstractDataset::UpdateObject, &TZAbstractDataset::SetUpdateObject>("UpdateObject", VCL_CLASS_TYPE(TZUpdateSQL));
})
VCL_DEFINE_CLASS(TZQuery, TZAbstractDataset, [](ClassBuilder<TZQuery>& b) { MasterProps(b); })
VCL_DEFINE_CLASS(TZReadOnlyQuery, TZAbstractRODataset, [](ClassBuilder<TZReadOnlyQuery>& b) { MasterProps(b); })
VCL_DEFINE_CLASS(TZAbstractTable, TZAbstractDataset, [](ClassBuilder<TZAbstractTable>& b) {
    b.Str<&TZAbstractTable::TableName, &TZAbstractTable::SetTableName>("TableName");
})
VCL_DEFINE_CLASS(TZTable, TZAbstractTable, [](ClassBuilder<TZTable>& b) { MasterProps(b); })
VCL_DEFINE_CLASS(TZStoredProc, TZAbstractDataset, [](ClassBuilder<TZStoredProc>& b) {
    // Unlike the query and table classes, this one does not call MasterProps, so it adds no
    // master-detail properties.
    b.Str<&TZStoredProc::StoredProcName, &TZStoredProc::SetStoredProcName>("StoredProcName");
})
VCL_DEFINE_CLASS(TZUpdateSQL, TComponent, [](ClassBuilder<TZUpdateSQL>& b) {
    b.Obj<&TZUpdateSQL::DeleteSQL, &TZUpdateSQL::SetDeleteSQL>("DeleteSQL", VCL_CLASS_TYPE(TStrings));
    b.Obj<&TZUpdateSQL::InsertSQL, &TZUpdateSQL::SetInsertSQL>("InsertSQL", VCL_CLASS_TYPE(TStrings));
    b.Obj<&TZUpdateSQL::ModifySQL, &TZUpdateSQL::SetModifySQL>("ModifySQL", VCL_CLASS_TYPE(TStrings));
})

void data::RegisterDataClasses()
{
    // Defining a class above does not put it in this list, so a new component or field class needs
    // an entry here too. TFieldDef, TParam, their collections, TDataSet and TZAbstractRODataset
    // are defined above but not listed.
    rtti::RegisterClasses({
        // data access
        TDataSource::StaticClass(), TClientDataSet::StaticClass(), TZConnection::StaticClass(),
        TZAbstractDataset::StaticClass(), TZAbstractTable::StaticClass(), TZTable::StaticClass(), TZQuery::StaticClass(),
        TZReadOnlyQuery::StaticClass(), TZStoredProc::StaticClass(), TZUpdateSQL::StaticClass(),
        // dataset fields
        TStringField::StaticClass(), TWideStringField::StaticClass(), TIntegerField::StaticClass(),
        TSmallintField::StaticClass(), TWordField::StaticClass(), TLargeintField::StaticClass(),
        TAutoIncField::StaticClass(), TFloatField::StaticClass(), TCurrencyField::StaticClass(),
        TBCDField::StaticClass(), TBooleanField::StaticClass(), TDateField::StaticClass(), TTimeField::StaticClass(),
        TDateTimeField::StaticClass(), TBytesField::StaticClass(), TVarBytesField::StaticClass(),
        TBlobField::StaticClass(), TMemoField::StaticClass(), TGraphicField::StaticClass(), TArrayField::StaticClass(),
    });
}
