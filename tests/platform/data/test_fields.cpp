// Field classes: the registration list, sizes, conversions, display formats,
// and persistent fields streamed with the form that owns them.
#include "DataTestUtil.h"

#include <limits>

#include "platform/data/ZDataset.h"
#include "platform/rtti/PropAccess.h"
#include "platform/streaming/Reader.h"
#include "platform/streaming/TextForm.h"
#include "platform/streaming/Writer.h"

namespace {

// Covers data fields from two sides. One group of tests sets and reads values on fields of
// in-memory client datasets, checking text, numeric and date conversions, ranges and display
// formats. The other builds components under a Holder, an empty root with no properties of its
// own, writes the tree to a byte array with TWriter and reads it into a second Holder with
// TReader. Classes are registered before any test creates components by name or streams them,
// since both work from class names.
class Holder : public TComponent {
    VCL_DECLARE_CLASS(Holder)
public:
    using TComponent::TComponent;
};

} // namespace

VCL_DEFINE_CLASS(Holder, TComponent, NoProperties<Holder>)

namespace {

// One row of the class table: the name given to the class registry, the data type a new field must
// report, and whether its size may change.
struct ClassCase {
    const char* name;
    TFieldType type;
    // True when the class accepts only size 0 here and refuses 4; false when it must take and keep
    // 40.
    bool fixedSize;
};

TEST(Fields, EveryListedClassIsRegisteredWithItsTypeAndSizeRule)
{
    data::RegisterDataClasses();
    const ClassCase cases[] = {
        {"TStringField", ftString, false},   {"TWideStringField", ftWideString, false},
        {"TIntegerField", ftInteger, true},  {"TSmallintField", ftSmallint, true},
        {"TWordField", ftWord, true},        {"TLargeintField", ftLargeint, true},
        {"TAutoIncField", ftAutoInc, true},  {"TFloatField", ftFloat, true},
        {"TCurrencyField", ftCurrency, true}, {"TBCDField", ftBCD, false},
        {"TBooleanField", ftBoolean, true},  {"TDateField", ftDate, true},
        {"TTimeField", ftTime, true},        {"TDateTimeField", ftDateTime, true},
        {"TBytesField", ftBytes, false},     {"TVarBytesField", ftVarBytes, false},
        {"TBlobField", ftBlob, false},       {"TMemoField", ftMemo, false},
        {"TGraphicField", ftGraphic, false}, {"TArrayField", ftArray, false},
    };
    // Owns each component created below, so nothing is freed by hand, even when an assertion ends
    // the test early.
    Owned<TComponent> owner(new TComponent(nullptr));
    for (const ClassCase& c : cases) {
        auto* f = As<TField>(rtti::CreateComponent(c.name, owner.get()));
        // Fatal on purpose: a name that yields no TField gives null, and the lines below
        // dereference it.
        ASSERT_NE(f, nullptr) << c.name;
        EXPECT_EQ(f->DataType(), c.type) << c.name;
        // Zero must be accepted by both kinds of class, fixed or not.
        EXPECT_NO_THROW(f->SetSize(0)) << c.name;
        if (c.fixedSize) {
            // A try block instead of EXPECT_THROW, because the message text is checked too.
            // ADD_FAILURE records the miss and lets the loop go on to the next class.
            try {
                f->SetSize(4);
                ADD_FAILURE() << c.name << " took a size";
            } catch (const EDatabaseError& e) {
                EXPECT_EQ(e.Message(), "Invalid field size");
            }
            // A refused size must leave the old one in place.
            EXPECT_EQ(f->Size(), 0);
        } else {
            f->SetSize(40);
            EXPECT_EQ(f->Size(), 40) << c.name;
        }
    }
    // These are only looked up, not created, so the abstract dataset classes can be in the list as
    // well.
    for (const char* name : {"TDataSource", "TClientDataSet", "TZConnection", "TZAbstractDataset", "TZAbstractTable",
                             "TZTable", "TZQuery", "TZReadOnlyQuery", "TZStoredProc", "TZUpdateSQL"})
        EXPECT_NE(rtti::FindClass(name), nullptr) << name;
    // Types without a field class create nothing, as the fields editor expects.
    EXPECT_EQ(data::CreateField(ftTimeStamp, owner.get())->DataType(), ftTimeStamp);
    // No field class stands behind this type, so callers of CreateField have to expect null.
    EXPECT_EQ(data::CreateField(ftADT, owner.get()), nullptr);
    // A formatted memo is held by a blob field but keeps the type it was asked for instead of
    // falling back to the class's usual one.
    auto* memo = data::CreateField(ftFmtMemo, owner.get());
    EXPECT_TRUE(memo->Is<TBlobField>());
    EXPECT_EQ(memo->DataType(), ftFmtMemo);
}

TEST(Fields, AccessorsConvertAndFormat)
{
    Owned<TComponent> owner(new TComponent(nullptr));
    TClientDataSet* ds = MakePeople(owner.get(), {{7, "Zé", 1234.5, QDate(2024, 2, 29)}});
    TField* saldo = ds->FieldByName("SALDO");
    TField* nasc = ds->FieldByName("NASC");
    TField* codigo = ds->FieldByName("CODIGO");
    EXPECT_EQ(codigo->AsString(), "7");
    EXPECT_EQ(codigo->AsFloat(), 7.0);
    // 1234.5 gives 1234, which both truncation and rounding half to even produce, so this case
    // does not tell the two apart.
    EXPECT_EQ(saldo->AsInteger(), 1234);
    EXPECT_EQ(saldo->AsString(), "1234.5");
    EXPECT_EQ(nasc->AsString(), "2024-02-29");
    // A date read as a date and time falls at midnight.
    EXPECT_EQ(nasc->AsDateTime(), QDateTime(QDate(2024, 2, 29), QTime(0, 0)));
    EXPECT_EQ(saldo->Alignment(), faRightJustify);
    EXPECT_EQ(ds->FieldByName("NOME")->Alignment(), faLeftJustify);
    saldo->SetDisplayFormat("#,##0.00");
    EXPECT_EQ(saldo->DisplayText(), "1,234.50");
    // The part after the semicolon is for negative numbers. 1234.5 is positive and takes the first
    // part, which has no comma and so no thousands separator.
    saldo->SetDisplayFormat("0.0;(0.0)");
    EXPECT_EQ(saldo->DisplayText(), "1234.5");
    nasc->SetDisplayFormat("dd/mm/yyyy");
    EXPECT_EQ(nasc->DisplayText(), "29/02/2024");
    // Values can be assigned only in an edit state; the Cancel further down drops every change
    // made from here on.
    ds->Edit();
    nasc->SetAsString("2001-02-03");
    EXPECT_EQ(nasc->Value(), QVariant(QDate(2001, 2, 3)));
    saldo->SetAsString("2,5");  // a Brazilian decimal comma
    EXPECT_EQ(saldo->AsFloat(), 2.5);
    // For a date, empty text means null and is not a conversion error.
    nasc->SetAsString("");
    EXPECT_TRUE(nasc->IsNull());
    // Text that names no real day raises EConvertError, not the EDatabaseError used for sizes and
    // ranges.
    EXPECT_THROW(nasc->SetAsString("31/02/2001"), EConvertError);
    ds->Cancel();
    // Until a label is set, the field name stands in for it.
    EXPECT_EQ(ds->FieldByName("NOME")->DisplayLabel(), "NOME");
    ds->FieldByName("NOME")->SetDisplayLabel("Nome do cliente");
    EXPECT_EQ(ds->FieldByName("NOME")->DisplayName(), "Nome do cliente");
    EXPECT_EQ(ds->FieldByName("NOME")->DisplayWidth(), 20);

    // A number's text is what QString::number(v, 'g', 15) gives.
    ds->Edit();
    // The values sit around the points where 'g' changes notation: an exponent below -4 or of at
    // least 15 is written in scientific form. So 0.000123 stays plain while 1e-5 does not, and
    // 123456789012345678.0 is rounded to 1.23456789012346e+17. The smallest and largest doubles
    // and infinity cover the ends.
    for (double v : {0.1, 1.0 / 3, -2.5, 1e20, 1e21, 123456789012345678.0, 1e-5, 0.000123, 5e-324, 1.7976931348623157e308,
                     -0.0, 100.0, 99999999999999.9, std::numeric_limits<double>::infinity()}) {
        saldo->SetAsFloat(v);
        EXPECT_EQ(saldo->AsString(), QString::number(v, 'g', 15)) << v;
    }
    ds->Cancel();
}

// A smallint holds -32768 to 32767 and a word 0 to 65535. 40000 would fit the word but not the
// smallint, and -1 the reverse. The limits themselves must be accepted, and a refused value leaves
// the appended record open, so the later assignments and Post still work.
TEST(Fields, SmallIntegerRangesAreChecked)
{
    Owned<TComponent> owner(new TComponent(nullptr));
    auto* ds = new TClientDataSet(owner.get());
    ds->FieldDefs()->Add("S", ftSmallint);
    ds->FieldDefs()->Add("W", ftWord);
    ds->CreateDataSet();
    ds->Append();
    EXPECT_THROW(ds->FieldByName("S")->SetAsInteger(40000), EDatabaseError);
    EXPECT_THROW(ds->FieldByName("W")->SetAsInteger(-1), EDatabaseError);
    ds->FieldByName("W")->SetAsInteger(65535);
    ds->FieldByName("S")->SetAsInteger(-32768);
    ds->Post();
    EXPECT_EQ(ds->FieldByName("W")->AsInteger(), 65535);
}

TEST(Fields, PersistentFieldsTravelWithTheirForm)
{
    data::RegisterDataClasses();
    rtti::RegisterClass(Holder::StaticClass());
    Owned<Holder> form(new Holder(nullptr));
    form->SetName("Form1");
    // The query has no connection and is never opened, so its SQL and filter are only text to be
    // carried through the stream.
    auto* q = new TZQuery(form.get());
    q->SetName("Query1");
    q->SQL()->SetText("SELECT ID, NOME FROM CLIENTES");
    q->SetFilter("NOME = :NOME");
    q->SetCachedUpdates(true);
    auto* id = new TIntegerField(form.get());
    id->SetName("Query1ID");
    id->SetFieldName("ID");
    // The form owns the field while the dataset merely lists it. The order of these SetDataSet
    // calls gives the indexes checked after reading: ID 0, NOME 1, TOTAL 2.
    id->SetDataSet(q);
    auto* nome = new TStringField(form.get());
    nome->SetName("Query1NOME");
    nome->SetFieldName("NOME");
    nome->SetSize(40);
    nome->SetDisplayLabel("Nome");
    nome->SetDataSet(q);
    auto* calc = new TFloatField(form.get());
    calc->SetName("Query1TOTAL");
    calc->SetFieldName("TOTAL");
    calc->SetFieldKind(fkCalculated);
    calc->SetDisplayFormat("0.00");
    calc->SetDataSet(q);
    auto* src = new TDataSource(form.get());
    src->SetName("DataSource1");
    src->SetDataSet(q);

    QByteArray stream;
    TWriter w(stream);
    w.WriteRootComponent(form.get());
    // The binary stream is turned into form text so that class names and properties can be
    // searched for as they would be written in a form file.
    QByteArray text = streaming::ObjectsBinaryToText(stream);
    EXPECT_TRUE(text.contains("object Query1NOME: TStringField")) << text.toStdString();
    EXPECT_TRUE(text.contains("FieldKind = fkCalculated")) << text.toStdString();
    EXPECT_TRUE(text.contains("CachedUpdates = True")) << text.toStdString();
    // An integer field has a fixed size, so no Size line may follow its header.
    EXPECT_FALSE(text.contains("Query1ID: TIntegerField\n      Size")) << text.toStdString();

    Owned<Holder> copy(new Holder(nullptr));
    TReader r(stream);
    r.ReadRootComponent(copy.get());
    auto* q2 = FindComponentAs<TZQuery>(copy.get(), "Query1");
    ASSERT_NE(q2, nullptr);
    // Fatal, because the checks below index the fields up to 2.
    ASSERT_EQ(q2->FieldCount(), 3);
    EXPECT_EQ(q2->Fields()[1]->Name(), "Query1NOME");
    EXPECT_EQ(q2->Fields()[1]->Size(), 40);
    EXPECT_EQ(q2->Fields()[1]->DisplayLabel(), "Nome");
    EXPECT_EQ(q2->Fields()[1]->Owner(), copy.get());
    EXPECT_EQ(q2->Fields()[2]->FieldKind(), fkCalculated);
    EXPECT_EQ(q2->Fields()[2]->DisplayFormat(), "0.00");
    // A string list ends every line of its text with CR LF, including the last, so one line comes
    // back with the ending added.
    EXPECT_EQ(q2->SQL()->Text(), "SELECT ID, NOME FROM CLIENTES\r\n");
    EXPECT_EQ(q2->Filter(), "NOME = :NOME");
    EXPECT_TRUE(q2->CachedUpdates());
    // The reference must lead to the query read into the copy, not to the one in the first form.
    EXPECT_EQ(FindComponentAs<TDataSource>(copy.get(), "DataSource1")->DataSet(), q2);
    // A field freed while its dataset is closed leaves the dataset's list.
    q2->Fields()[0]->Free();
    EXPECT_EQ(q2->FieldCount(), 2);
}

TEST(Fields, ThePasswordNeverReachesAStream)
{
    data::RegisterDataClasses();
    rtti::RegisterClass(Holder::StaticClass());
    Owned<Holder> form(new Holder(nullptr));
    form->SetName("Form1");
    auto* c = new TZConnection(form.get());
    c->SetName("Conn");
    c->SetProtocol("postgresql");
    c->SetUser("ana");
    c->SetPassword("s3cr3t-pw");
    QByteArray stream;
    TWriter w(stream);
    w.WriteRootComponent(form.get());
    EXPECT_FALSE(stream.contains("s3cr3t-pw"));
    // The user name shows that the connection's properties were written at all; without it the
    // missing password would prove nothing.
    EXPECT_TRUE(stream.contains("ana"));
}

} // namespace

namespace {

// The definitions are streamed from a dataset that was never opened, then used to create one,
// which shows that they come back complete enough to build fields from.
TEST(Fields, ClientDataSetDefinitionsAndFileNameAreStreamed)
{
    data::RegisterDataClasses();
    rtti::RegisterClass(Holder::StaticClass());
    Owned<Holder> form(new Holder(nullptr));
    form->SetName("Form1");
    auto* cds = new TClientDataSet(form.get());
    cds->SetName("Parametros");
    cds->SetFileName("P_ParametrosDados.cds");
    cds->FieldDefs()->Add("DataInicial", ftDate);
    cds->FieldDefs()->Add("Estado", ftString, 2);
    QByteArray stream;
    TWriter w(stream);
    w.WriteRootComponent(form.get());
    QByteArray text = streaming::ObjectsBinaryToText(stream);
    EXPECT_TRUE(text.contains("FileName = 'P_ParametrosDados.cds'")) << text.toStdString();
    Owned<Holder> copy(new Holder(nullptr));
    TReader r(stream);
    r.ReadRootComponent(copy.get());
    auto* back = FindComponentAs<TClientDataSet>(copy.get(), "Parametros");
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->FileName(), "P_ParametrosDados.cds");
    ASSERT_EQ(back->FieldDefs()->Count(), 2);
    EXPECT_EQ(back->FieldDefs()->Items(1)->Name(), "Estado");
    EXPECT_EQ(back->FieldDefs()->Items(1)->Size(), 2);
    EXPECT_EQ(back->FieldDefs()->Items(0)->DataType(), ftDate);
    // Cleared before the dataset opens, so that the last check rests on the streamed definitions
    // and not on a file.
    back->SetFileName({});
    back->CreateDataSet();
    // Defined as "Estado" and found as "ESTADO": field names are matched without regard to case.
    EXPECT_EQ(back->FieldByName("ESTADO")->Size(), 2);
}

} // namespace
