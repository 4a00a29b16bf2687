// Client-side filter expressions over a small table, and how a dataset takes
// a filter that does not parse.
#include "DataTestUtil.h"

namespace {

// Runs filters over small in-memory tables and compares the key values of the rows left visible,
// joined with commas. The fixture builds five people anew for each test; the derived one adds
// orders with a calculated total and a client name looked up among those people. An open, filtered
// dataset judges a new filter when it is set, while a closed one judges it when data is loaded.
// Either way a refusal raises EDatabaseError, and the tests then check that filter, position or
// closed state is as it was.
class Filter : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The rows are picked for their edges: row 2 has a zero balance, row 3 a quote in the
        // name, a negative balance and no birth date, row 4 no name, and row 5 differs from row 1
        // in case and length.
        owner_.reset(new TComponent(nullptr));
        ds_ = MakePeople(owner_.get(), {{1, "Ana", 10.5, QDate(1990, 1, 2)},
                                        {2, "Bruno", 0, QDate(1985, 5, 6)},
                                        {3, "O'Hara", -3.25, {}},
                                        {4, {}, 100, QDate(2000, 2, 29)},
                                        {5, "ana maria", 7, QDate(1970, 12, 31)}});
    }
    // Sets the filter and returns the codes of the matching rows, or an empty string when none
    // match. The filter stays on afterwards, which the test on edits relies on.
    QString Matching(const QString& filter, TFilterOptions options = {})
    {
        // Switched off first, so that options and text change without being applied one at a time
        // to the visible rows.
        ds_->SetFiltered(false);
        ds_->SetFilterOptions(options);
        ds_->SetFilter(filter);
        ds_->SetFiltered(true);
        return Column(ds_, "CODIGO").join(u',');
    }
    Owned<TComponent> owner_;
    TClientDataSet* ds_ = nullptr;
};

// A filter and the keys of the rows it must show, in table order; empty text means no row at all.
struct Case {
    const char* filter;
    const char* codes;
};

TEST_F(Filter, ExpressionsSelectTheRightRows)
{
    // Comparisons with NULL are unknown, and a row shows only when the whole filter is true. For
    // NOT (NOME = 'x' AND CODIGO = 4), row 4 gives unknown AND true, which is unknown, and NOT
    // keeps it so: the row is hidden and 1,2,3,5 remain. Positions in SUBSTRING start at 1, so
    // characters 2 to 4 of "ana maria" are "na ". CODIGO >= 2.5 must compare as a fraction, since
    // cutting it to 2 would let row 2 in.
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
        // Unknown (a comparison with NULL) in AND, OR and NOT, as SQL has it.
        {"NOT (NOME = 'Ana')", "2,3,5"},
        {"NOME = 'x' OR CODIGO = 4", "4"},
        {"NOME = 'x' AND CODIGO = 4", ""},
        {"NOT (NOME = 'x' AND CODIGO = 4)", "1,2,3,5"},
        {"NOT (NOME = 'x' OR CODIGO <> 4)", ""},
        {"SALDO > 5 AND NOME LIKE '%a%'", "1,5"},
        {"NOT (NOME LIKE 'B%') AND NASC >= '1970-12-31'", "1,5"},
        {"SALDO > 5.5 AND SALDO < 100", "1,5"},
        {"CODIGO >= 2.5", "3,4,5"},
        {"NASC < '1990-01-02' OR NASC IS NULL", "2,3,5"},
    };
    for (const Case& c : cases) EXPECT_EQ(Matching(c.filter), QString(c.codes)) << c.filter;
}

// The option reaches both = and LIKE. Equality still needs the whole text, so "ana maria" matches
// only the pattern.
TEST_F(Filter, CaseInsensitiveOption)
{
    EXPECT_EQ(Matching("NOME = 'ANA'", TFilterOptions{foCaseInsensitive}), "1");
    EXPECT_EQ(Matching("NOME LIKE 'ANA%'", TFilterOptions{foCaseInsensitive}), "1,5");
}

TEST_F(Filter, BadFiltersAreRefusedAndChangeNothing)
{
    ds_->SetFilter("CODIGO > 2");
    ds_->SetFiltered(true);
    // Rows 3, 4 and 5 are visible; moving to 4 puts the cursor off the first row, so a refusal
    // that reset the position would be noticed.
    ds_->Next();
    // The texts fail at different stages: an unclosed string or parenthesis, a missing operand, an
    // unknown field or function, a call without its argument, and leftover text after a complete
    // expression.
    const char* bad[] = {"CODIGO >", "NOME = 'open", "CODIGO = 1 AND", "(CODIGO = 1", "SOBRENOME = 'x'",
                         "FOO(CODIGO) = 1", "UPPER() = 'x'", "CODIGO = 1 2", "CODIGO # 2"};
    for (const char* f : bad) {
        try {
            ds_->SetFilter(f);
            ADD_FAILURE() << "accepted: " << f;
        } catch (const EDatabaseError& e) {
            // The message must quote the refused filter, so that a user can see which one it was.
            EXPECT_TRUE(e.Message().contains(QString(f))) << e.Message().toStdString();
        }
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
    // Saved while the dataset is still open; loading this packet is what opens it again below.
    QByteArray packet = ds_->SaveToBytes();
    ds_->Close();
    ds_->SetFilter("SALDO > 5");
    ds_->SetFiltered(true);
    ds_->LoadFromBytes(packet);
    EXPECT_EQ(Column(ds_, "CODIGO"), QStringList({"1", "4", "5"}));
    // The count covers the visible rows only, 3 of the 5 loaded.
    EXPECT_EQ(ds_->RecordCount(), 3);
    ds_->Close();
    // A closed dataset takes even text that cannot be parsed; the refusal comes from the load.
    ds_->SetFilter("SALDO >");
    EXPECT_THROW(ds_->LoadFromBytes(packet), EDatabaseError);
    EXPECT_FALSE(ds_->Active());
    // With filtering off the bad text is still set but no longer stops the load, and all five rows
    // appear.
    ds_->SetFiltered(false);
    ds_->LoadFromBytes(packet);
    EXPECT_EQ(ds_->RecordCount(), 5);
}

TEST_F(Filter, EditsThatLeaveTheFilterHideTheRow)
{
    // Called for its effect: rows 1, 4 and 5 stay visible and the filter remains on.
    Matching("SALDO > 5");
    ds_->First();
    ds_->Edit();
    // A balance of 1 fails SALDO > 5, so row 1 disappears on Post.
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
    // Row 1 was hidden, not deleted: five original rows and the appended one make 6.
    EXPECT_EQ(ds_->RecordCount(), 6);
}

// Orders whose total is calculated and whose client name is looked up in the
// people table, for filters that name those fields.
class ComputedFilter : public Filter {
protected:
    // The base must run first, as it creates the owner and the people table that the lookup field
    // reads.
    void SetUp() override
    {
        Filter::SetUp();
        orders_ = new TClientDataSet(owner_.get());
        orders_->SetName("Pedidos");
        // Gives a field its name and kind before attaching it to the orders, and hands it back so
        // that the caller can keep a pointer.
        auto field = [&](TField* f, const char* name, TFieldKind kind = fkData) {
            f->SetFieldName(name);
            f->SetFieldKind(kind);
            f->SetDataSet(orders_);
            return f;
        };
        field(new TIntegerField(owner_.get()), "NUM");
        cli_ = field(new TIntegerField(owner_.get()), "CLIENTE");
        qty_ = field(new TFloatField(owner_.get()), "QTD");
        total_ = field(new TFloatField(owner_.get()), "TOTAL", fkCalculated);
        TField* name = field(new TStringField(owner_.get()), "NOMECLIENTE", fkLookup);
        // CLIENTE is searched for in the people's CODIGO and the NOME found there becomes the
        // value, so order 10 with client 2 reads "Bruno".
        name->SetLookupDataSet(ds_);
        name->SetKeyFields("CLIENTE");
        name->SetLookupKeyFields("CODIGO");
        name->SetLookupResultField("NOME");
        // Logs before it may throw, so a failing row leaves a trace too. An entry such as "calc 4
        // 1" means quantity 4, calculated while the dataset was in calc state.
        orders_->OnCalcFields = MethodRef("Calc", [this](QVariantList&) {
            log_ << QStringLiteral("calc %1 %2").arg(qty_->AsFloat()).arg(orders_->State() == dsCalcFields);
            if (failOn_ == qty_->AsFloat()) throw Exception(QStringLiteral("preço indisponível"));
            total_->SetAsFloat(qty_->AsFloat() * 2);
        });
        orders_->CreateDataSet();
        for (auto [num, client, qty] : std::vector<std::tuple<int, int, double>>{{10, 2, 4}, {11, 5, 1}, {12, 1, 3}, {13, 2, 10}}) {
            orders_->Append();
            orders_->FieldByName("NUM")->SetAsInteger(num);
            cli_->SetAsInteger(client);
            qty_->SetAsFloat(qty);
            orders_->Post();
        }
        orders_->First();
        // Attached only after the rows are in and the cursor is on the first, so filling the table
        // logs no scroll.
        orders_->AfterScroll = Recorder(log_, "scroll");
    }
    // Unlike Matching, this does not switch filtering off first, so from the second call on the
    // new filter replaces an active one.
    QString Orders(const QString& filter)
    {
        orders_->SetFilter(filter);
        orders_->SetFiltered(true);
        return Column(orders_, "NUM").join(u',');
    }
    TClientDataSet* orders_ = nullptr;
    TField *cli_ = nullptr, *qty_ = nullptr, *total_ = nullptr;
    QStringList log_;
    // The quantity whose calculation must fail; no order uses -1, so by default none does.
    double failOn_ = -1;
};

TEST_F(ComputedFilter, CalculatedAndLookupFieldsCanBeFiltered)
{
    // Totals are twice the quantity: 8, 2, 6 and 20. In the case with OR, order 11 matches by its
    // client's name and order 12 because 6 + 3 is 9. Every order has an existing client, so the IS
    // NULL case finds nothing.
    const Case cases[] = {
        {"TOTAL > 6", "10,13"},
        {"TOTAL = 6", "12"},
        {"NOMECLIENTE = 'Bruno'", "10,13"},
        {"UPPER(NOMECLIENTE) LIKE 'ANA%'", "11,12"},
        {"NOMECLIENTE IS NULL", ""},
        {"TOTAL > 6 AND QTD < 5", "10"},
        {"NOMECLIENTE = 'ana maria' OR TOTAL + QTD = 9", "11,12"},
        {"NUM >= 11 AND NOT (NOMECLIENTE = 'Bruno')", "11,12"},
        {"CLIENTE = 2 AND TOTAL >= 20", "13"},
    };
    for (const Case& c : cases) EXPECT_EQ(Orders(c.filter), QString(c.codes)) << c.filter;
    orders_->SetFiltered(false);
    EXPECT_EQ(Column(orders_, "NUM").join(u','), "10,11,12,13");
}

TEST_F(ComputedFilter, RowsAreCalculatedWithoutMovingTheCurrentRecord)
{
    // Record 2 is order 11, whose total of 2 fails the filter, so the cursor has to move to order
    // 10.
    orders_->SetRecNo(2);
    log_.clear();
    orders_->SetFilter("TOTAL >= 6");
    orders_->SetFiltered(true);
    // Every row was calculated in calc state before the one scroll to the first visible row.
    ASSERT_FALSE(log_.isEmpty());
    const qsizetype scroll = log_.indexOf("scroll");
    // The index of the first scroll is also the number of entries before it, and there must be
    // room for all four orders.
    ASSERT_GE(scroll, 4);
    for (const char* row : {"calc 4 1", "calc 1 1", "calc 3 1", "calc 10 1"})
        EXPECT_TRUE(log_.mid(0, scroll).contains(row)) << row << " " << log_.join(u'|').toStdString();
    EXPECT_EQ(orders_->FieldByName("NUM")->AsInteger(), 10);
    EXPECT_EQ(total_->AsFloat(), 8);

    // A row posted while the filter is on is judged by its own calculated value;
    // the record the fields show stays the posted one.
    orders_->Append();
    orders_->FieldByName("NUM")->SetAsInteger(14);
    cli_->SetAsInteger(3);
    // The total becomes 4, below the 6 required.
    qty_->SetAsFloat(2);
    orders_->Post();
    EXPECT_NE(orders_->FieldByName("NUM")->AsInteger(), 14);  // hidden at once
    orders_->Append();
    orders_->FieldByName("NUM")->SetAsInteger(15);
    // The total becomes 14, so this row stays visible and current.
    qty_->SetAsFloat(7);
    orders_->Post();
    EXPECT_EQ(orders_->FieldByName("NUM")->AsInteger(), 15);
    EXPECT_EQ(total_->AsFloat(), 14);
    EXPECT_EQ(Column(orders_, "NUM").join(u','), "10,12,13,15");
}

TEST_F(ComputedFilter, ACalculationThatFailsLeavesTheFilterAsItWas)
{
    Orders("QTD > 2");
    orders_->SetRecNo(2);
    // Quantity 1 belongs to order 11, which the present filter hides. The new filter must still be
    // tried on it, and so is refused.
    failOn_ = 1;
    // In the second filter the name test is true for order 11, so AND cannot be settled without
    // TOTAL and the failing calculation is reached.
    for (const char* filter : {"TOTAL > 6", "NOMECLIENTE <> 'x' AND TOTAL > 0"}) {
        try {
            orders_->SetFilter(filter);
            ADD_FAILURE() << "accepted: " << filter;
        } catch (const EDatabaseError& e) {
            // The handler throws a plain Exception; it must arrive as an EDatabaseError naming the
            // filter, the field and the original reason.
            for (const QString& part : {QString(filter), QStringLiteral("TOTAL"), QStringLiteral("preço indisponível")})
                EXPECT_TRUE(e.Message().contains(part)) << e.Message().toStdString();
        }
        EXPECT_EQ(orders_->Filter(), "QTD > 2");
        EXPECT_EQ(orders_->FieldByName("NUM")->AsInteger(), 12);
    }
    EXPECT_EQ(Column(orders_, "NUM").join(u','), "10,12,13");

    // Turning a filter on: refused the same way, the dataset stays unfiltered.
    orders_->SetFiltered(false);
    // Accepted although order 11 still fails, because with filtering off no row is judged yet.
    orders_->SetFilter("TOTAL < 100");
    orders_->SetRecNo(3);
    EXPECT_THROW(orders_->SetFiltered(true), EDatabaseError);
    EXPECT_FALSE(orders_->Filtered());
    EXPECT_EQ(orders_->FieldByName("NUM")->AsInteger(), 12);

    // Opening with such a filter leaves the dataset closed.
    failOn_ = -1;
    QByteArray packet = orders_->SaveToBytes();
    orders_->Close();
    orders_->SetFiltered(true);
    // Set only after saving and closing, so that just the load meets the failure, at order 10 with
    // its quantity of 4.
    failOn_ = 4;
    EXPECT_THROW(orders_->LoadFromBytes(packet), EDatabaseError);
    EXPECT_FALSE(orders_->Active());
    failOn_ = -1;
    // The same packet loads once the calculation works, and every total is under 100, so all
    // orders show.
    orders_->LoadFromBytes(packet);
    EXPECT_EQ(Column(orders_, "NUM").join(u','), "10,11,12,13");
}

} // namespace
