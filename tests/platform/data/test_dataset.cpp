// The dataset engine through an in-memory client dataset: navigation, editing
// states, events, bookmarks, controls, master-detail, calculated and lookup fields.
#include "DataTestUtil.h"

#include "platform/data/RowStore.h"
#include "platform/rtti/PropAccess.h"

#include <limits>
#include <random>

namespace {

// Gives each test its own open dataset of five people, standing on the first row. ds_ is a plain
// pointer to a dataset created with owner_ as its owner, so tests must not keep it beyond the
// fixture.
class Engine : public ::testing::Test {
protected:
    void SetUp() override
    {
        owner_.reset(new TComponent(nullptr));
        // The gaps are deliberate: Carla has no date and row 4 has no name, and MakePeople leaves
        // those fields unset. CODIGO equals the row number, so the tests can tell rows by it.
        ds_ = MakePeople(owner_.get(), {{1, "Ana", 10.5, QDate(1990, 1, 2)},
                                        {2, "Bruno", 0, QDate(1985, 5, 6)},
                                        {3, "Carla", -3.25, {}},
                                        {4, {}, 100, QDate(2000, 2, 29)},
                                        {5, "Eva", 7, QDate(1970, 12, 31)}});
    }
    Owned<TComponent> owner_;
    TClientDataSet* ds_ = nullptr;
};

TEST_F(Engine, NavigatesWithBofEofAndRecNo)
{
    EXPECT_TRUE(ds_->Bof());
    EXPECT_FALSE(ds_->Eof());
    EXPECT_EQ(ds_->RecNo(), 1);
    ds_->Next();
    EXPECT_FALSE(ds_->Bof());
    EXPECT_EQ(ds_->FieldByName("nome")->AsString(), "Bruno");
    // MoveBy returns the rows really moved: from record 2 only 3 steps are left to record 5.
    // Running into the end is what sets Eof.
    EXPECT_EQ(ds_->MoveBy(10), 3);
    EXPECT_TRUE(ds_->Eof());
    EXPECT_EQ(ds_->RecNo(), 5);
    // One step back clears Eof again and lands on record 4.
    ds_->Prior();
    EXPECT_FALSE(ds_->Eof());
    EXPECT_EQ(ds_->FieldByName("CODIGO")->AsInteger(), 4);
    // The same towards the start: from record 4 there are 3 rows to go, reported as -3.
    EXPECT_EQ(ds_->MoveBy(-10), -3);
    EXPECT_TRUE(ds_->Bof());
    // Last sets Eof at once, without a further Next, while the last row stays current and
    // readable.
    ds_->Last();
    EXPECT_TRUE(ds_->Eof());
    EXPECT_EQ(ds_->FieldByName("CODIGO")->AsInteger(), 5);
    ds_->SetRecNo(3);
    EXPECT_EQ(ds_->FieldByName("NOME")->AsString(), "Carla");
    EXPECT_EQ(ds_->RecordCount(), 5);
    // Column moves the cursor through the whole dataset and leaves it at the end, so it comes
    // after the position checks.
    EXPECT_EQ(Column(ds_, "CODIGO"), QStringList({"1", "2", "3", "4", "5"}));
}

// With no rows, RecNo is 0 and a field reads as null instead of throwing. Moving on does nothing,
// but Delete needs a row and throws.
TEST_F(Engine, EmptyDatasetIsAtBothEnds)
{
    Owned<TComponent> o(new TComponent(nullptr));
    TClientDataSet* e = MakePeople(o.get(), {});
    EXPECT_TRUE(e->Bof());
    EXPECT_TRUE(e->Eof());
    EXPECT_TRUE(e->IsEmpty());
    EXPECT_EQ(e->RecNo(), 0);
    EXPECT_TRUE(e->FieldByName("NOME")->IsNull());
    EXPECT_THROW(e->Delete(), EDatabaseError);
    e->Next();
    EXPECT_TRUE(e->Eof());
}

TEST_F(Engine, EditPostCancelInsertAppendDelete)
{
    ds_->SetRecNo(2);
    ds_->Edit();
    EXPECT_EQ(ds_->State(), dsEdit);
    ds_->FieldByName("NOME")->SetAsString("Beto");
    EXPECT_TRUE(ds_->Modified());
    // An edit not yet posted already counts as pending, even without cached updates, and Cancel
    // takes it back.
    EXPECT_TRUE(ds_->UpdatesPending());
    ds_->Cancel();
    EXPECT_EQ(ds_->FieldByName("NOME")->AsString(), "Bruno");
    EXPECT_FALSE(ds_->UpdatesPending());

    ds_->Edit();
    ds_->FieldByName("NOME")->SetAsString("Beto");
    ds_->Post();
    EXPECT_EQ(ds_->State(), dsBrowse);
    EXPECT_EQ(ds_->FieldByName("NOME")->AsString(), "Beto");

    ds_->Insert();  // before the current record (2)
    ds_->FieldByName("CODIGO")->SetAsInteger(9);
    ds_->Post();
    // The new row takes the place of the row it was inserted before, so it is record 2 and the old
    // record 2 becomes 3.
    EXPECT_EQ(ds_->RecNo(), 2);
    ds_->Append();
    ds_->FieldByName("CODIGO")->SetAsInteger(10);
    ds_->Post();
    EXPECT_EQ(Column(ds_, "CODIGO"), QStringList({"1", "9", "2", "3", "4", "5", "10"}));

    // Record 3 is now the row with CODIGO 2, as 9 was inserted ahead of it.
    ds_->SetRecNo(3);
    ds_->Delete();
    EXPECT_EQ(ds_->FieldByName("CODIGO")->AsInteger(), 3);  // the next record becomes current
    // The last row, 10, has no row after it, so on its deletion the one before it, 5, becomes
    // current.
    ds_->Last();
    ds_->Delete();
    EXPECT_EQ(ds_->FieldByName("CODIGO")->AsInteger(), 5);
    EXPECT_EQ(Column(ds_, "CODIGO"), QStringList({"1", "9", "3", "4", "5"}));

    // A cancelled Append must leave no empty row behind.
    ds_->Append();
    ds_->Cancel();
    EXPECT_EQ(ds_->RecordCount(), 5);
}

TEST_F(Engine, FieldWritesAreChecked)
{
    TField* nome = ds_->FieldByName("NOME");
    EXPECT_THROW(nome->SetAsString("x"), EDatabaseError);  // browse state
    ds_->Edit();
    // The text cannot become an integer. The failed write has to leave the old value, 1, in place.
    EXPECT_THROW(ds_->FieldByName("CODIGO")->SetAsString("doze"), EConvertError);
    EXPECT_EQ(ds_->FieldByName("CODIGO")->AsInteger(), 1);
    nome->SetAsString(QString(30, u'x'));
    EXPECT_EQ(nome->AsString().size(), 20);  // cut to the width
    ds_->Cancel();
    nome->SetReadOnly(true);
    ds_->Edit();
    // This time the dataset is in edit state, so the refusal comes from the read-only flag and not
    // from the state as in the first check.
    EXPECT_THROW(nome->SetAsString("y"), EDatabaseError);
    ds_->Cancel();
}

// The required value is checked by Post, not by Append. After the refusal the new row is still
// open with what was typed, so filling in the name and posting again is enough.
TEST_F(Engine, RequiredFieldKeepsTheInsertOpen)
{
    ds_->FieldByName("NOME")->SetRequired(true);
    ds_->Append();
    ds_->FieldByName("CODIGO")->SetAsInteger(6);
    try {
        ds_->Post();
        FAIL() << "post without a required value";
    } catch (const EDatabaseError& e) {
        EXPECT_TRUE(e.Message().contains("NOME")) << e.Message().toStdString();
    }
    EXPECT_EQ(ds_->State(), dsInsert);
    ds_->FieldByName("NOME")->SetAsString("Fabio");
    ds_->Post();
    EXPECT_EQ(ds_->RecordCount(), 6);
}

// A bookmark marks the row and not its number: the row with CODIGO 4 is record 4, then record 5
// once a row is inserted at the front. After the row is deleted the bookmark is invalid, and going
// to it throws instead of landing on a neighbour.
TEST_F(Engine, BookmarksFollowTheirRow)
{
    ds_->SetRecNo(4);
    TBookmark b = ds_->GetBookmark();
    ds_->First();
    ds_->Insert();
    ds_->FieldByName("CODIGO")->SetAsInteger(0);
    ds_->Post();
    ds_->GotoBookmark(b);
    EXPECT_EQ(ds_->FieldByName("CODIGO")->AsInteger(), 4);
    EXPECT_EQ(ds_->RecNo(), 5);
    ds_->Delete();
    EXPECT_FALSE(ds_->BookmarkValid(b));
    EXPECT_THROW(ds_->GotoBookmark(b), EDatabaseError);
}

TEST_F(Engine, EventsRunInOrderAndABeforeHandlerCanRefuse)
{
    // The handlers below hold a reference to this local list, while ds_ lives on until the fixture
    // goes. No event may run them once the test body has ended.
    QStringList log;
    ds_->BeforeEdit = Recorder(log, "BeforeEdit");
    ds_->AfterEdit = Recorder(log, "AfterEdit");
    ds_->BeforePost = Recorder(log, "BeforePost");
    ds_->AfterPost = Recorder(log, "AfterPost");
    ds_->BeforeScroll = Recorder(log, "BeforeScroll");
    ds_->AfterScroll = Recorder(log, "AfterScroll");
    ds_->BeforeClose = Recorder(log, "BeforeClose");
    ds_->AfterClose = Recorder(log, "AfterClose");
    // Runs for each new row, so the Append below starts with SALDO 1.5 before anything is typed.
    ds_->OnNewRecord = MethodRef("New", [this](QVariantList&) { ds_->FieldByName("SALDO")->SetAsFloat(1.5); });
    ds_->Edit();
    ds_->FieldByName("SALDO")->SetAsFloat(2);
    ds_->Next();  // posts first
    // The post events come before the scroll events: Next has to save the open edit while the row
    // is still current.
    EXPECT_EQ(log, QStringList({"BeforeEdit", "AfterEdit", "BeforePost", "AfterPost", "BeforeScroll", "AfterScroll"}));
    ds_->Append();
    EXPECT_EQ(ds_->FieldByName("SALDO")->AsFloat(), 1.5);
    ds_->Cancel();

    // Replaces the recorder. An exception from a Before handler stops the operation, so the edit
    // stays open and has to be cancelled.
    ds_->BeforePost = MethodRef("Refuse", [](QVariantList&) { throw EDatabaseError("no"); });
    ds_->Edit();
    ds_->FieldByName("SALDO")->SetAsFloat(3);
    EXPECT_THROW(ds_->Post(), EDatabaseError);
    EXPECT_EQ(ds_->State(), dsEdit);
    ds_->Cancel();
    // Drops what the Append, Cancel and Edit above have logged, so that only the close events are
    // compared.
    log.clear();
    ds_->SetFileName({});
    ds_->Close();
    EXPECT_EQ(log, QStringList({"BeforeClose", "AfterClose"}));
}

TEST_F(Engine, DefinitionsOutliveTheOpenAndNamesAreChecked)
{
    ds_->Close();
    EXPECT_EQ(ds_->FieldDefs()->Count(), 4);
    EXPECT_EQ(ds_->FieldDefs()->Items(1)->Name(), "NOME");
    EXPECT_EQ(ds_->FieldDefs()->Items(1)->Size(), 20);
    EXPECT_EQ(ds_->FieldDefs()->Items(3)->DataType(), ftDate);
    TStringList names;
    // The dataset is closed here, so the names can only come from the definitions.
    ds_->GetFieldNames(&names);
    EXPECT_EQ(names.ToStringList(), QStringList({"CODIGO", "NOME", "SALDO", "NASC"}));
    EXPECT_EQ(ds_->FindField("NOME"), nullptr);  // default fields go with the close
    // No definitions are added again: the four kept through the close are enough to build the
    // fields.
    ds_->CreateDataSet();
    EXPECT_NE(ds_->FindField("nome"), nullptr);
    EXPECT_EQ(ds_->FindField("SOBRENOME"), nullptr);
    try {
        // FindField answers an unknown name with null, whereas FieldByName throws and must name
        // the field.
        ds_->FieldByName("SOBRENOME");
        FAIL();
    } catch (const EDatabaseError& e) {
        EXPECT_TRUE(e.Message().contains("SOBRENOME"));
    }
}

TEST(FieldDefs, NamesAreFoundAndRefusedTwiceInAnyCase)
{
    TFieldDefs defs;
    defs.Add("Codigo", ftInteger);
    defs.Add(QStringLiteral("Descri\u00E7\u00E3o"), ftString, 30);
    defs.Add("Kg", ftFloat);
    EXPECT_EQ(defs.IndexOf("CODIGO"), 0);
    EXPECT_EQ(defs.IndexOf("codigo"), 0);
    // Only whole names match: one letter less or one more is not found.
    EXPECT_EQ(defs.IndexOf("Codig"), -1);
    EXPECT_EQ(defs.IndexOf("Codigos"), -1);
    EXPECT_EQ(defs.IndexOf(QStringLiteral("DESCRI\u00C7\u00C3O")), 1);
    // Case is ignored but accents are not, so the plain spelling is another name.
    EXPECT_EQ(defs.IndexOf("DESCRICAO"), -1);
    EXPECT_EQ(defs.IndexOf(QStringLiteral("\u212Ag")), 2);  // the Kelvin sign folds to k
    // A refused Add must leave nothing behind; the count of 4 at the end proves it for all three
    // refusals.
    EXPECT_THROW(defs.Add("cOdIgO", ftString), EDatabaseError);
    EXPECT_THROW(defs.Add(QStringLiteral("descri\u00E7\u00C3o"), ftString), EDatabaseError);
    // A renamed definition is found by its new name only.
    defs.Items(0)->SetName("Numero");
    EXPECT_EQ(defs.IndexOf("codigo"), -1);
    EXPECT_EQ(defs.IndexOf("NUMERO"), 0);
    EXPECT_THROW(defs.Add("numero", ftInteger), EDatabaseError);
    // The old name is free again after the rename. The new definition goes to the end, at index 3,
    // behind Numero, the accented name and Kg.
    defs.Add("Codigo", ftInteger);
    EXPECT_EQ(defs.IndexOf("CODIGO"), 3);
    EXPECT_EQ(defs.Count(), 4);
}

TEST_F(Engine, DisabledControlsHearOneChangeAtTheEnd)
{
    auto* src = new TDataSource(owner_.get());
    src->SetDataSet(ds_);
    int changes = 0;
    // Set after the dataset is attached, so the changes caused by attaching are not counted.
    src->OnDataChange = MethodRef("Changed", [&](QVariantList&) { ++changes; });
    ds_->DisableControls();
    ds_->Next();
    ds_->Next();
    ds_->Edit();
    ds_->FieldByName("NOME")->SetAsString("Z");
    ds_->Post();
    // Two moves, an edit, a field write and a post have happened by now, and none of them was
    // passed on.
    EXPECT_EQ(changes, 0);
    // However many changes were held back, enabling reports them as one. After that each move is
    // heard again, which makes 2.
    ds_->EnableControls();
    EXPECT_EQ(changes, 1);
    ds_->Next();
    EXPECT_EQ(changes, 2);
    // Freed here because its handler refers to the local counter, which ends before the fixture's
    // owner does.
    src->Free();
}

// Counts the two virtual notifications and hands each on to the base class, so the link still
// behaves as a plain TFieldDataLink.
class ProbeLink : public TFieldDataLink {
public:
    int active = 0, editing = 0;

protected:
    void ActiveChanged() override { ++active; TFieldDataLink::ActiveChanged(); }
    void EditingChanged() override { ++editing; TFieldDataLink::EditingChanged(); }
};

TEST_F(Engine, FieldDataLinkFollowsItsField)
{
    auto* src = new TDataSource(owner_.get());
    ProbeLink link;
    QStringList seen;
    // The field may be missing while the link is not attached to an open dataset, hence the null
    // check.
    link.OnDataChange = [&] { seen << (link.Field() ? link.Field()->AsString() : QString("-")); };
    // The name is set before there is a dataset to look in, so the link has to find its field
    // later, when the dataset arrives at the source.
    link.SetFieldName("NOME");
    link.SetDataSource(src);
    src->SetDataSet(ds_);
    ASSERT_NE(link.Field(), nullptr);
    // Attaching a dataset that is already open counts as one activation; the Close at the end
    // makes the second.
    EXPECT_EQ(link.active, 1);
    ds_->Next();
    EXPECT_EQ(seen.back(), "Bruno");
    EXPECT_TRUE(link.Edit());
    EXPECT_EQ(link.editing, 1);
    ds_->FieldByName("NOME")->SetAsString("B2");
    // The link hears the write to the field at once, before Post.
    EXPECT_EQ(seen.back(), "B2");
    ds_->Post();
    // Entering edit state was the first editing change, and leaving it through Post is the second.
    EXPECT_EQ(link.editing, 2);
    src->SetAutoEdit(false);
    // With AutoEdit off, the link may not put a browsing dataset into edit state, and says so by
    // returning false.
    EXPECT_FALSE(link.Edit());
    ds_->Close();
    EXPECT_EQ(link.Field(), nullptr);
    EXPECT_EQ(link.active, 2);
}

TEST_F(Engine, LocateAndLookup)
{
    // The stored name is Carla, so the search succeeds only because case is ignored; the same
    // search without the option fails.
    EXPECT_TRUE(ds_->Locate("NOME", {"carla"}, TLocateOptions{loCaseInsensitive}));
    EXPECT_EQ(ds_->FieldByName("CODIGO")->AsInteger(), 3);
    EXPECT_FALSE(ds_->Locate("NOME", {"carla"}));
    EXPECT_EQ(ds_->FieldByName("CODIGO")->AsInteger(), 3);  // stays put
    // With a partial key, Ev is enough to find Eva, the row with CODIGO 5.
    EXPECT_TRUE(ds_->Locate("NOME", {"Ev"}, TLocateOptions{loPartialKey}));
    EXPECT_EQ(ds_->FieldByName("CODIGO")->AsInteger(), 5);
    // Lookup returns a value from another row without moving the cursor: the next line still finds
    // 5.
    EXPECT_EQ(ds_->Lookup("CODIGO", {2}, "NOME").toString(), "Bruno");
    EXPECT_EQ(ds_->FieldByName("CODIGO")->AsInteger(), 5);
    // A field that does not exist is an error and not just a search without a result.
    EXPECT_THROW(ds_->Locate("NADA", {1}), EDatabaseError);
}

TEST_F(Engine, CalculatedAndLookupFields)
{
    // Orders whose client name is looked up and whose total is calculated.
    auto* orders = new TClientDataSet(owner_.get());
    orders->SetName("Pedidos");
    // Fields are created by hand and attached before CreateDataSet, which then takes its
    // definitions from them. TOTAL and NOMECLIENTE are given their kind before they are attached.
    auto* num = new TIntegerField(owner_.get());
    num->SetFieldName("NUM");
    num->SetDataSet(orders);
    auto* cli = new TIntegerField(owner_.get());
    cli->SetFieldName("CLIENTE");
    cli->SetDataSet(orders);
    auto* qty = new TFloatField(owner_.get());
    qty->SetFieldName("QTD");
    qty->SetDataSet(orders);
    auto* total = new TFloatField(owner_.get());
    total->SetFieldName("TOTAL");
    total->SetFieldKind(fkCalculated);
    total->SetDataSet(orders);
    auto* name = new TStringField(owner_.get());
    name->SetFieldName("NOMECLIENTE");
    name->SetFieldKind(fkLookup);
    // The value of CLIENTE in the order is searched in CODIGO of ds_, and the NOME of the row
    // found is the result. CLIENTE 2 gives Bruno and CLIENTE 5 gives Eva.
    name->SetLookupDataSet(ds_);
    name->SetKeyFields("CLIENTE");
    name->SetLookupKeyFields("CODIGO");
    name->SetLookupResultField("NOME");
    name->SetDataSet(orders);
    orders->OnCalcFields = MethodRef("Calc", [&](QVariantList&) { total->SetAsFloat(qty->AsFloat() * 2); });
    orders->CreateDataSet();
    // Five fields are attached, but the calculated and the lookup field hold no data of their own
    // and get no definition.
    EXPECT_EQ(orders->FieldDefs()->Count(), 3);  // only the data fields
    orders->Append();
    cli->SetAsInteger(2);
    qty->SetAsFloat(4);
    // Calculated again as soon as QTD is written, before Post: 4 * 2 = 8.
    EXPECT_EQ(total->AsFloat(), 8);
    orders->Post();
    orders->Append();
    cli->SetAsInteger(5);
    qty->SetAsFloat(1);
    orders->Post();
    orders->First();
    EXPECT_EQ(name->AsString(), "Bruno");
    EXPECT_EQ(total->AsFloat(), 8);
    // Moving to the second order must refresh both derived fields: client 5 is Eva, and 1 * 2 = 2.
    orders->Next();
    EXPECT_EQ(name->AsString(), "Eva");
    EXPECT_EQ(total->AsFloat(), 2);
    // OnCalcFields may write this field, but a write from outside is refused. The dataset is also
    // just browsing here.
    EXPECT_THROW(total->SetAsFloat(1), EDatabaseError);
}

TEST_F(Engine, MasterDetailFollowsTheMaster)
{
    auto* src = new TDataSource(owner_.get());
    src->SetDataSet(ds_);
    auto* phones = new TClientDataSet(owner_.get());
    phones->FieldDefs()->Add("CODIGO", ftInteger);
    phones->FieldDefs()->Add("FONE", ftString, 15);
    phones->CreateDataSet();
    // The two phones of client 1 are not next to each other, so the detail has to filter and
    // cannot just take a run of rows.
    for (auto [c, f] : std::vector<std::pair<int, const char*>>{{1, "111"}, {2, "222"}, {1, "112"}, {3, "333"}}) {
        phones->Append();
        phones->FieldByName("CODIGO")->SetAsInteger(c);
        phones->FieldByName("FONE")->SetAsString(f);
        phones->Post();
    }
    phones->SetMasterFields("CODIGO");
    phones->SetMasterSource(src);
    ds_->First();
    EXPECT_EQ(Column(phones, "FONE"), QStringList({"111", "112"}));
    ds_->Next();
    EXPECT_EQ(Column(phones, "FONE"), QStringList({"222"}));
    ds_->Last();
    // The last client, 5, has no phone: the detail is then empty and does not fall back to showing
    // everything.
    EXPECT_TRUE(phones->IsEmpty());
    // Without a master the filter goes and the four phones are visible again.
    phones->SetMasterSource(nullptr);
    EXPECT_EQ(phones->RecordCount(), 4);
    // src shows ds_ itself, so this link would make the dataset its own master.
    EXPECT_THROW(ds_->SetMasterSource(src), EDatabaseError);  // itself
}

} // namespace

namespace {

TEST(DataSource, TellsStateChangesAndGoesQuietWhenDisabled)
{
    Owned<TComponent> owner(new TComponent(nullptr));
    TClientDataSet* ds = MakePeople(owner.get(), {{1, "Ana", 1, {}}, {2, "Bia", 2, {}}});
    auto* src = new TDataSource(owner.get());
    QStringList states;
    int changes = 0;
    // The state is recorded by its enum name, so a failure shows readable names.
    src->OnStateChange = MethodRef("State", [&](QVariantList&) { states << rtti::TypeOf<TDataSetState>()->EnumName(src->State()); });
    src->OnDataChange = MethodRef("Data", [&](QVariantList&) { ++changes; });
    src->SetDataSet(ds);
    ds->Edit();
    ds->Cancel();
    ds->Close();
    // Attaching an open dataset is the first change, from inactive to browse. Cancel returns to
    // browse, and Close ends in inactive.
    EXPECT_EQ(states, QStringList({"dsBrowse", "dsEdit", "dsBrowse", "dsInactive"}));
    ds->CreateDataSet();
    // Counted from here, since attaching, editing and reopening have already raised the counter.
    int before = changes;
    src->SetEnabled(false);
    // A disabled source reports itself inactive although its dataset is open.
    EXPECT_EQ(src->State(), dsInactive);
    ds->Append();
    ds->Cancel();
    EXPECT_EQ(changes, before);
    src->SetEnabled(true);
    // Enabling must tell at least once, as the controls may have missed changes. The exact number
    // is left open.
    EXPECT_GT(changes, before);
    ds->Free();  // the source forgets a freed dataset
    EXPECT_EQ(src->DataSet(), nullptr);
    // The handlers refer to locals that are destroyed before owner, and the source lives as long
    // as owner does.
    src->OnStateChange.Clear();
    src->OnDataChange.Clear();
}

// Random edits, inserts, appends and deletes, checked after each step against
// a plain list of the same rows; then the same run with cached updates, which
// a cancel must take back to the rows as they were.
TEST(EngineModel, RowsMatchAPlainListThroughEditsInsertsAndDeletes)
{
    for (bool cached : {false, true}) {
        SCOPED_TRACE(cached ? "cached updates" : "direct");
        Owned<TComponent> o(new TComponent(nullptr));
        std::vector<std::tuple<int, QString, double, QDate>> start;
        for (int i = 1; i <= 30; ++i) start.push_back({i, QString::number(i), 0, {}});
        TClientDataSet* ds = MakePeople(o.get(), start);
        std::vector<QString> model;
        for (int i = 1; i <= 30; ++i) model.push_back(QString::number(i));
        // The names before the first random step, which CancelUpdates has to bring back.
        const std::vector<QString> asRead = model;
        // Switched on only after the 30 starting rows are posted, so those do not count as pending
        // changes.
        ds->SetCachedUpdates(cached);
        TField* nome = ds->FieldByName("NOME");
        // Fixed seeds make every run repeat the same steps, so a failing step number can be
        // reproduced. The two passes use different seeds and so different sequences.
        std::mt19937 random(cached ? 7 : 3);
        // Mirrors the cursor, counted from 0 while RecNo counts from 1: pos 4 stands for record 5.
        size_t pos = 0;
        // The starting names are 1 to 30, so names from 100 on are unique and a row in the wrong
        // place cannot pass by chance.
        int next = 100;
        for (int step = 0; step < 400; ++step) {
            const int op = int(random() % 6);
            const QString name = QString::number(next++);
            if (op == 0 && !model.empty()) {  // move
                pos = random() % model.size();
                ds->SetRecNo(int(pos) + 1);
            } else if (op == 1 && !model.empty()) {  // edit
                ds->Edit();
                nome->SetAsString(name);
                ds->Post();
                model[pos] = name;
            } else if (op == 2) {  // insert before the current row
                ds->Insert();
                nome->SetAsString(name);
                ds->Post();
                if (model.empty()) pos = 0;
                // pos stays as it is, because the new row takes that place and becomes current.
                model.insert(model.begin() + std::ptrdiff_t(pos), name);
            } else if (op == 3) {
                ds->Append();
                nome->SetAsString(name);
                ds->Post();
                model.push_back(name);
                pos = model.size() - 1;
            } else if (!model.empty()) {
                // Operations 4 and 5 both come here, so deletes are as frequent as inserts and
                // appends together and the list does not just grow.
                ds->Delete();
                model.erase(model.begin() + std::ptrdiff_t(pos));
                // Deleting the last row moves the cursor back: with 3 rows and pos 2, two rows are
                // left and pos becomes 1. Elsewhere the next row slides into pos.
                if (pos >= model.size() && pos > 0) --pos;
            }
            // ASSERT ends the test at the first difference, since later steps would only repeat
            // it.
            ASSERT_EQ(ds->RecordCount(), int(model.size())) << "step " << step;
            if (!model.empty()) {
                ASSERT_EQ(nome->AsString(), model[pos]) << "step " << step;
            }
        }
        QStringList expected;
        for (const QString& n : model) expected << n;
        EXPECT_EQ(Column(ds, "NOME"), expected);
        // Direct posts leave nothing pending, while cached ones wait until they are applied or
        // cancelled.
        EXPECT_EQ(ds->UpdatesPending(), cached);
        if (cached) {
            ds->CancelUpdates();
            QStringList read;
            for (const QString& n : asRead) read << n;
            EXPECT_EQ(Column(ds, "NOME"), read);
            EXPECT_FALSE(ds->UpdatesPending());
        }
    }
}

// Rows are kept as compact cells: each value must come back exactly as it was
// stored, type included, and the texts of rows let go must give their room back.
TEST(RowCells, ValuesComeBackAsStoredAndFreedTextsGiveTheirRoomBack)
{
    const QString longText = QString(20000, u'x') + QStringLiteral("fim");
    // Includes several kinds of nothing that must stay apart: an invalid variant, a typed null
    // integer, an invalid date, a null string and an empty string. The byte array is given its
    // length of 5 because it begins with a zero byte.
    const QVariant values[] = {
        QVariant(), QVariant(42), QVariant(std::numeric_limits<int>::min()), QVariant(qlonglong(1) << 40), QVariant(-0.125),
        QVariant(true), QVariant(false), QVariant(QDate(2024, 2, 29)), QVariant(QDate()), QVariant(QTime(23, 59, 58, 999)),
        QVariant(QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5))), QVariant(QString()), QVariant(QString("")),
        QVariant(QString("a\u00e7\u00e3o")), QVariant(QString("\u20ac 5 \u65e5\u672c")), QVariant(longText),
        QVariant(QByteArray("\0bin\xff", 5)), QVariant(QMetaType::fromType<int>()), QVariant(QStringList{"a", "b"}),
        QVariant(uint(7)),
    };
    data::RowStore store;
    const int width = int(std::size(values));
    store.SetWidth(width);
    data::Cell* row = store.NewRow();
    // StoreRow is given no count, so the array must hold as many values as the width that was set.
    store.StoreRow(row, values);
    for (int i = 0; i < width; ++i) {
        const QVariant back = data::RowStore::Value(row[i]);
        // Compared separately, because QVariant treats numbers of different types as equal when
        // their values match.
        EXPECT_EQ(back.typeId(), values[i].typeId()) << i;
        EXPECT_EQ(back.isNull(), values[i].isNull()) << i;
        EXPECT_EQ(back, values[i]) << i;
        if (values[i].typeId() == QMetaType::QString) {
            // QVariant's own isNull does not look into the string it holds, so null and empty
            // strings need this check.
            EXPECT_EQ(back.toString().isNull(), values[i].toString().isNull()) << i;
        }
    }
    // A cell written again takes the new value, of another kind too.
    store.Store(row[13], QVariant(QString("\u00fcber")));
    // Cell 1 changes from an integer to a text, and cell 15 below from a text of 20003 characters
    // to a floating-point number.
    store.Store(row[1], QVariant(QString("era um n\u00famero")));
    store.Store(row[15], QVariant(1.5));
    EXPECT_EQ(data::RowStore::Value(row[13]).toString(), QString("\u00fcber"));
    EXPECT_EQ(data::RowStore::Value(row[1]).toString(), QString("era um n\u00famero"));
    EXPECT_EQ(data::RowStore::Value(row[15]), QVariant(1.5));
    store.FreeRow(row);

    // A one-way walk: each row's texts go when the row does, so the room held stays flat.
    data::RowStore walk;
    walk.SetWidth(2);
    std::vector<data::Cell*> held;
    size_t most = 0;
    for (int i = 0; i < 200000; ++i) {
        data::Cell* r = walk.NewRow();
        // One text is plain ASCII; the other starts with the euro sign, which lies outside
        // Latin-1.
        const QVariant v[] = {QVariant(QStringLiteral("linha numero %1").arg(i)), QVariant(QStringLiteral("\u20ac%1").arg(i))};
        walk.StoreRow(r, v);
        held.push_back(r);
        // Keeps two rows after each round and frees the oldest first, the way a one-way cursor
        // lets go of rows.
        if (held.size() > 2) {
            walk.FreeRow(held.front());
            held.erase(held.begin());
        }
        most = std::max(most, walk.ArenaBytes());
    }
    // The last row must still read correctly after so much room has been used again.
    EXPECT_EQ(data::RowStore::Value(held.back()[0]).toString(), "linha numero 199999");
    // The limit is 196608 bytes, while the first column alone goes through more than 2.8 million
    // characters. Staying below it is possible only if freed room is reused.
    EXPECT_LE(most, 3u * 65536u);
}

} // namespace
