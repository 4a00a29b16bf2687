// Every data-aware class and chart streams with its form: written, read into
// a new form and written again gives the same text, references included, and
// every published property reads and writes back through the generic access.
#include "DbControlsTestUtil.h"

#include "platform/dbcontrols/Chart.h"
#include "platform/dbcontrols/DBGrids.h"
#include "platform/dbcontrols/DBNavigator.h"

#include "platform/rtti/PropAccess.h"
#include "platform/streaming/Reader.h"
#include "platform/streaming/TextForm.h"
#include "platform/streaming/Writer.h"

namespace {

// Writes the component tree to binary in memory. It is called twice on the same form, once for the
// reference text and once for the reader, so nothing may change the form between the two calls.
QByteArray Stream(TComponent* root)
{
    QByteArray bin;
    TWriter w(bin);
    w.WriteRootComponent(root);
    return bin;
}

// The position is passed as a named variable starting at zero because the converter works from it.
// Comparing text and not bytes lets a failed test show which property differs.
QByteArray Text(const QByteArray& bin)
{
    qsizetype pos = 0;
    QByteArray text;
    streaming::ObjectBinaryToText(bin, pos, text);
    return text;
}

// Each name serves twice: it is looked up in the class registry and it becomes the suffix of the
// test's name. A class missing from this list is not tested here.
std::vector<std::string> DbClassNames()
{
    const std::vector<std::string> all = {"TDBGrid", "TDBNavigator", "TDBText", "TDBEdit", "TDBMemo", "TDBImage",
                                          "TDBListBox", "TDBComboBox", "TDBCheckBox", "TDBRadioGroup",
                                          "TDBLookupListBox", "TDBLookupComboBox", "TDBRichEdit", "TChart",
                                          "TDBChart"};
    return all;
}

// The base fixture supplies form, source and query; the parameter adds the class name to test.
class DbStreaming : public DbWindow, public ::testing::WithParamInterface<std::string> {};

TEST_P(DbStreaming, RoundTripsWithItsForm)
{
    const QString name = QString::fromStdString(GetParam());
    // The lookup has to succeed before going on, since cls is dereferenced from here to the last
    // check.
    const ClassInfo* cls = rtti::FindClass(name);
    ASSERT_TRUE(cls) << "registered";
    auto* c = static_cast<TControl*>(cls->Create(form));
    // The name is what finds the component again in the copy, so it has to be set before the form
    // is streamed.
    c->SetName(QStringLiteral("Subject1"));
    c->SetParentComponent(form);
    c->Widget();
    c->SetBounds(20, 30, 200, 120);
    // Runs before the settings below, so what is written back is the state after creation, naming
    // and placing. A setter that alters or refuses the value its own getter gave fails here, with
    // the property named by the trace.
    for (const PropInfo* p : rtti::GetPropList(c)) {
        SCOPED_TRACE(p->name.toStdString());
        QVariant v;
        ASSERT_NO_THROW(v = rtti::GetPropValue(c, p));
        if (p->IsReadOnly()) continue;
        ASSERT_NO_THROW(rtti::SetPropValue(c, p, v));
        // Class and method properties are written back too, but their values are not compared.
        if (p->Kind() != TypeKind::Class && p->Kind() != TypeKind::Method)
            EXPECT_EQ(rtti::GetPropValue(c, p), v) << "writing back its own value changed it";
    }
    // Settings a form file would carry.
    auto set = [c](const char* prop, const QVariant& v) {
        if (c->ClassType()->FindProperty(QString::fromLatin1(prop))) rtti::SetPropValue(c, QString::fromLatin1(prop), v);
    };
    set("DataSource", QVariant::fromValue<TObject*>(source));
    set("DataField", QStringLiteral("NOME"));
    set("ListSource", QVariant::fromValue<TObject*>(source));
    set("KeyField", QStringLiteral("CODIGO"));
    set("ListField", QStringLiteral("NOME"));
    set("ValueChecked", QStringLiteral("S"));
    set("Hint", QStringLiteral("dica"));
    // Two columns on purpose: the first has its own width, colours and font style, the second just
    // a field name. After reading, the first must keep its settings and the second must still have
    // none.
    if (auto* g = As<TDBGrid>(c)) {
        TColumn* col = g->Columns()->Add();
        col->SetFieldName(QStringLiteral("NOME"));
        col->Title()->SetCaption(QStringLiteral("Nome do cliente"));
        col->SetWidth(140);
        col->SetColor(clYellow);
        col->Font()->SetStyle(TFontStyles{fsBold});
        col->Title()->SetColor(clAqua);
        col->Title()->Font()->SetColor(clBlue);
        g->Columns()->Add()->SetFieldName(QStringLiteral("SALDO"));
        g->SetOptions(g->Options().Include(dgRowSelect));
    }
    if (auto* r = As<TDBRadioGroup>(c)) {
        r->Items()->SetStrings({QStringLiteral("Sim"), QStringLiteral("Não")});
        r->Values()->SetStrings({QStringLiteral("S"), QStringLiteral("N")});
    }
    // The series is owned by the form but placed in the chart, so the reader has to restore both
    // relations.
    if (auto* chart = As<TCustomChart>(c)) {
        auto* s = new TLineSeries(form);
        s->SetName(QStringLiteral("Series1"));
        s->SetParentChart(chart);
        s->SetDataSource(query);
        s->SetYValuesSource(QStringLiteral("SALDO"));
        s->SetSeriesColor(clRed);
        s->Marks()->SetVisible(true);
        chart->Title()->Text()->SetStrings({QStringLiteral("Saldos")});
        chart->LeftAxis()->SetTitle(QStringLiteral("R$"));
    }
    if (auto* n = As<TDBNavigator>(c)) n->SetVisibleButtons(TButtonSet{nbFirst, nbNext, nbPost});

    // Taken after the last setting, this is the text the copy has to reproduce.
    const QByteArray first = Text(Stream(form));
    EXPECT_TRUE(first.contains("Subject1")) << first.toStdString();

    TForm copy(nullptr);
    TReader reader(Stream(form));
    ASSERT_NO_THROW(reader.ReadRootComponent(&copy));
    // Equal texts alone would not reveal a property that is never written, as it would be absent
    // from both. The checks on live objects below cover that for the settings that matter most.
    EXPECT_EQ(Text(Stream(&copy)), first);
    auto* read = copy.FindComponent(QStringLiteral("Subject1"));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->ClassName(), name);
    if (auto* chart = As<TCustomChart>(read)) {
        ASSERT_EQ(chart->SeriesCount(), 1) << "the series comes back inside its chart";
        // The reference must point to the copy's own query. One still pointing into the first form
        // would be written with the same name and pass the text comparison.
        EXPECT_EQ(chart->Series(0)->DataSource(), copy.FindComponent(QStringLiteral("Clientes")));
        EXPECT_TRUE(chart->Series(0)->Marks()->Visible());
    }
    if (auto* g = As<TDBGrid>(read)) {
        ASSERT_EQ(g->Columns()->Count(), 2);
        const TColumn* styled = g->Columns()->Items(0);
        EXPECT_EQ(styled->Color(), clYellow);
        EXPECT_TRUE(styled->Font()->Style().Contains(fsBold));
        EXPECT_EQ(styled->Title()->Color(), clAqua);
        EXPECT_EQ(styled->Title()->Font()->Color(), clBlue);
        const TColumn* plain = g->Columns()->Items(1);
        EXPECT_FALSE(plain->FontStored() || plain->ColorStored() || plain->Title()->FontStored())
            << "an unset column follows the grid's font and colour";
    }
    // Classes without a DataSource, such as the charts' series holders, are let through; for the
    // others the reference must resolve to the copy's DS, not to source.
    if (cls->FindProperty(QStringLiteral("DataSource")))
        EXPECT_EQ(rtti::GetPropValue(read, QStringLiteral("DataSource")).value<TObject*>(),
                  copy.FindComponent(QStringLiteral("DS")));
}

// Test names may hold letters, digits and underscores, which the class names satisfy as they are.
INSTANTIATE_TEST_SUITE_P(Classes, DbStreaming, ::testing::ValuesIn(DbClassNames()),
                         [](const auto& info) { return info.param; });

} // namespace
