// Client-side filter expressions over a small table, and how a dataset takes
// a filter that does not parse.
#include "DataTestUtil.h"

namespace {

class Filter : public ::testing::Test {
protected:
    void SetUp() override
    {
        owner_.reset(new TComponent(nullptr));
        // The rows cover the awkward cases: a quote in a name and a missing date in row 3, a null
        // name in row 4, and in row 5 a lower-case name that begins like row 1's.
        ds_ = MakePeople(owner_.get(), {{1, "Ana", 10.5, QDate(1990, 1, 2)},
                                        {2, "Bruno", 0, QDate(1985, 5, 6)},
                                        {3, "O'Hara", -3.25, {}},
                                        {4, {}, 100, QDate(2000, 2, 29)},
                                        {5, "ana maria", 7, QDate(1970, 12, 31)}});
    }
    // Applies a filter and returns the codes of the visible rows joined by commas, or an empty
    // string when no row matches. Filtering is off while the text and options change, so both take
    // effect together. It stays on afterwards, and a later test relies on that.
    QString Matching(const QString& filter, TFilterOptions options = {})
    {
        ds_->SetFiltered(false);
        ds_->SetFilterOptions(options);
        ds_->SetFilter(filter);
        ds_->SetFiltered(true);
        return Column(ds_, "CODIGO").join(u',');
    }
    Owned<TComponent> owner_;
    TClientDataSet* ds_ = nullptr;
};

struct Case {
    const char* filter;
    const char* codes;
};

TEST_F(Filter, ExpressionsSelectTheRightRows)
{
    // LIKE respects case, so 'ana%' finds only row 5. '%a%' matches rows 1, 3 and 5, and its NOT
    // form still leaves out row 4, whose name is null. SUBSTRING counts from 1: three characters
    // from the second of "ana maria" are "na ", so 'nam' finds nothing.
    const Case cases[] = {
        {"CODIGO = 2", "2"},
        {"CODIGO <> 2 AND CODIGO < 4", "1,3"},
        {"codigo >= 4 or codigo <= 1", "1,4,5"},
        {"NOT (CODIGO > 1)", "1"},
        {"NOME = 'Ana'", "1"},
        {"NOME = 'O''Hara'", "3"},
        {"NOME LIKE 'ana%'", "5"},
        {"NOME NOT LIKE '%a%'", "2"},
        {"NOME LIKE '_runo'", "2"},
        {"NOME IS NULL", "4"},
        {"NOME IS NOT NULL AND NASC IS NULL", "3"},
        {"NOME <> 'x'", "1,2,3,5"},  // a NULL name is neither equal nor different
        {"SALDO * 2 > 20", "1,4"},
        {"SALDO - 1 < 0 AND SALDO + 1 > 0", "2"},
        {"SALDO / 2 = 5.25", "1"},
        {"-SALDO > 0", "3"},
        {"NASC > '1989-12-31'", "1,4"},
        {"NASC = '29/02/2000'", "4"},
        {"YEAR(NASC) = 1985", "2"},
        {"MONTH(NASC) = 12 AND DAY(NASC) = 31", "5"},
        {"UPPER(NOME) = 'ANA'", "1"},
        {"LOWER(NOME) = 'bruno'", "2"},
        {"SUBSTRING(NOME, 2, 3) = 'nam'", ""},
        {"SUBSTRING(NOME, 2, 3) = 'na '", "5"},
        {"TRIM('  x ') = 'x' AND CODIGO = 1", "1"},
        {"LENGTH(NOME) = 3", "1"},
        {"CODIGO IN (1, 3, 9)", "1,3"},
        {"CODIGO NOT IN (1, 3)", "2,4,5"},
        {"[NOME] = 'Bruno' OR \"CODIGO\" = 5", "2,5"},
        {"NOME || '!' = 'Ana!'", "1"},
        {"(CODIGO = 1 OR CODIGO = 2) AND SALDO > 1", "1"},
    };
    for (const Case& c : cases) EXPECT_EQ(Matching(c.filter), QString(c.codes)) << c.filter;
}

TEST_F(Filter, CaseInsensitiveOption)
{
    EXPECT_EQ(Matching("NOME = 'ANA'", TFilterOptions{foCaseInsensitive}), "1");
    // The option covers both = and LIKE. Row 5 is missing from the first result only because its
    // name is longer than 'ANA'.
    EXPECT_EQ(Matching("NOME LIKE 'ANA%'", TFilterOptions{foCaseInsensitive}), "1,5");
}

TEST_F(Filter, BadFiltersAreRefusedAndChangeNothing)
{
    ds_->SetFilter("CODIGO > 2");
    ds_->SetFiltered(true);
    // Moves from row 3 to row 4, so a refused filter that resets the cursor would be noticed.
    ds_->Next();
    // Each entry breaks the grammar or the name lookup in its own way, such as an unclosed string,
    // an unknown field, an unknown function or a missing argument.
    const char* bad[] = {"CODIGO >", "NOME = 'open", "CODIGO = 1 AND", "(CODIGO = 1", "SOBRENOME = 'x'",
                         "FOO(CODIGO) = 1", "UPPER() = 'x'", "CODIGO = 1 2", "CODIGO # 2"};
    for (const char* f : bad) {
        try {
            ds_->SetFilter(f);
            ADD_FAILURE() << "accepted: " << f;
        } catch (const EDatabaseError& e) {
            EXPECT_TRUE(e.Message().contains(QString(f))) << e.Message().toStdString();
        }
        // On an open dataset the text is parsed before it replaces the old filter, so the filter
        // and the current row both stay.
        EXPECT_EQ(ds_->Filter(), "CODIGO > 2") << f;
        EXPECT_EQ(ds_->FieldByName("CODIGO")->AsInteger(), 4) << f;
    }
    EXPECT_EQ(Column(ds_, "CODIGO"), QStringList({"3", "4", "5"}));
    try {
        ds_->SetFilter("SOBRENOME = 'x'");
    } catch (const EDatabaseError& e) {
        EXPECT_TRUE(e.Message().contains("SOBRENOME"));
    }
}

TEST_F(Filter, AFilterSetWhileClosedAppliesOnOpenAndABadOneKeepsItClosed)
{
    // No filter is active yet, so the packet carries all five rows.
    QByteArray packet = ds_->SaveToBytes();
    ds_->Close();
    ds_->SetFilter("SALDO > 5");
    ds_->SetFiltered(true);
    ds_->LoadFromBytes(packet);
    EXPECT_EQ(Column(ds_, "CODIGO"), QStringList({"1", "4", "5"}));
    EXPECT_EQ(ds_->RecordCount(), 3);
    ds_->Close();
    // A closed dataset takes the text without parsing it, so the error appears only on loading.
    ds_->SetFilter("SALDO >");
    EXPECT_THROW(ds_->LoadFromBytes(packet), EDatabaseError);
    EXPECT_FALSE(ds_->Active());
    // The bad text is still set, but it is not applied while filtering is off, so the load
    // succeeds.
    ds_->SetFiltered(false);
    ds_->LoadFromBytes(packet);
    EXPECT_EQ(ds_->RecordCount(), 5);
}

TEST_F(Filter, EditsThatLeaveTheFilterHideTheRow)
{
    Matching("SALDO > 5");
    ds_->First();
    ds_->Edit();
    // Row 1 drops from 10.5 to 1 and fails SALDO > 5, so posting hides it.
    ds_->FieldByName("SALDO")->SetAsFloat(1);
    ds_->Post();
    EXPECT_EQ(Column(ds_, "CODIGO"), QStringList({"4", "5"}));
    ds_->Append();
    ds_->FieldByName("CODIGO")->SetAsInteger(6);
    ds_->FieldByName("SALDO")->SetAsFloat(50);
    ds_->Post();
    EXPECT_EQ(ds_->FieldByName("CODIGO")->AsInteger(), 6);
    EXPECT_EQ(Column(ds_, "CODIGO"), QStringList({"4", "5", "6"}));
    ds_->SetFiltered(false);
    // Hidden rows are not deleted: five original rows plus the appended one make 6.
    EXPECT_EQ(ds_->RecordCount(), 6);
}

} // namespace
