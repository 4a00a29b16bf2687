// The layout engine over SQLite data: pages, band order, page numbers, group
// breaks, sub-details, results, errors, cancelling and the page storage.
#include "ReportTestUtil.h"
#include "platform/report/engine/Items.h"
#include "support/QtGTest.h"

#include <QBuffer>
#include <gtest/gtest.h>

using namespace report;
using namespace reporttest;

// Runs the layout engine end to end and checks what lands on the pages. Most tests fill a small
// database, build a ReportDef tree of bands, sections and items over a query, pass it to Prepare
// and compare the texts of the resulting pages in print order. The definition holds bare pointers
// to its datasets, so a query has to live until Prepare returns. Bad input surfaces as
// EReportError, while cancelling yields a null result. One test leaves pages aside and evaluates
// expressions directly, and the last one watches how many rows a query keeps in memory while it is
// printed.
struct ReportEngine : ::testing::Test {};

// With 48 lines to a page, 120 records split into 48, 48 and 24, hence three pages. The footer's
// total is known only after the last page is laid out, so this also covers filling it in
// afterwards.
TEST_F(ReportEngine, PagesCarryHeaderDetailsAndFooterWithTheLastPageNumber)
{
    Db db(120);
    auto q = db.Query("qryItens", "SELECT ID, NOME FROM ITENS ORDER BY ID");
    ReportDef def;
    Simple(def, q.get());
    auto pages = Prepare(def);
    ASSERT_TRUE(pages);
    // A4 less margins: 1047 px; header 40 and footer 30 leave room for 48 lines of 20.
    ASSERT_EQ(pages->PageCount(), 3);
    int id = 0;
    for (int i = 0; i < pages->PageCount(); ++i) {
        const QStringList t = Texts(pages->PageAt(i));
        ASSERT_GE(t.size(), 2);
        EXPECT_EQ(t.first(), "Itens");
        EXPECT_EQ(t.last(), QStringLiteral("Página %1/3").arg(i + 1));
        // Between the header and the footer the texts alternate ID and name, so a step of two from
        // index 1 visits the IDs. The bound k + 1 < size keeps the footer out. Since id runs on
        // across pages, a record lost or repeated at a page break shows up here.
        for (int k = 1; k + 1 < t.size(); k += 2) EXPECT_EQ(t[k], QString::number(++id));
    }
    EXPECT_EQ(id, 120);
    // Lines sit below one another, and the footer at the page's foot.
    const Page p = pages->PageAt(0);
    EXPECT_NEAR(p.items[1].rect.top(), 10 * kPixelsPerMm + 40, 0.01);
    EXPECT_NEAR(p.items.back().rect.top(), (297 - 10) * kPixelsPerMm - 30, 0.01);
    // The raw page keeps the mark, so the count is filled when read.
    EXPECT_TRUE(pages->RawPageAt(0).items.back().lateBound);
}

// VALOR is 1.5 times the ID here, so the group sums are 15 * 1.5 = 22.5, 40 * 1.5 = 60 and 23 *
// 1.5 = 34.5. The summary divides the whole 117 by 12 records and gives 9,75.
TEST_F(ReportEngine, GroupsBreakWithHeadersFootersAndResetResults)
{
    Db db(12, 5);  // G01: 1-5, G02: 6-10, G03: 11-12
    auto q = db.Query("qryItens", "SELECT ID, GRUPO, VALOR FROM ITENS ORDER BY GRUPO, ID");
    ReportDef def;
    def.name = "RLReport1";
    def.dataSet = q.get();
    Section& g = AddSection(def, Section::Group, "RLGroup1");
    g.groupFields = QStringList{"GRUPO"};
    Band& gh = AddBand(g, "CabGrupo", BandKind::Header);
    auto* name = Add<FieldItem>(gh, "NomeGrupo", {0, 0, 100, 16});
    name->dataSet = q.get();
    name->fieldName = "GRUPO";
    name->templ = "Grupo #";
    Band& d = AddBand(g, "Detalhe", BandKind::Detail);
    auto* id = Add<FieldItem>(d, "Id", {0, 0, 100, 16});
    id->dataSet = q.get();
    id->fieldName = "ID";
    // A break shows only when a record of the next group arrives, yet this footer must still print
    // the group just ended: G01 after record 5, not G02.
    Band& gf = AddBand(g, "RodGrupo", BandKind::Footer);
    auto* last = Add<FieldItem>(gf, "UltimoGrupo", {0, 0, 100, 16});
    last->dataSet = q.get();
    last->fieldName = "GRUPO";
    auto* sum = AddExpr(gf, "SomaGrupo", "sum(VALOR)", q.get());
    // Without the reset the second footer would carry on from the first and print 82.5 instead of
    // 60. The summary's own sum is separate and keeps running over all groups.
    sum->resetAfterPrint = true;
    Band& summary = AddBand(def, "Resumo", BandKind::Summary);
    AddExpr(summary, "Total", "sum(VALOR) / count()", q.get())->mask = "0.00";
    auto pages = Prepare(def);
    ASSERT_TRUE(pages);
    ASSERT_EQ(pages->PageCount(), 1);
    const QStringList expected = {"Grupo G01", "1", "2", "3", "4", "5", "G01", "22.5",
                                  "Grupo G02", "6", "7", "8", "9", "10", "G02", "60",
                                  "Grupo G03", "11", "12", "G03", "34.5", "9,75"};
    EXPECT_EQ(Texts(pages->PageAt(0)), expected);
}

// Records 4 and 5 both give 'baixo' (4 mod 4 = 0, 5 mod 4 = 1), but GRUPO changes between them.
// The second 'baixo' header in a row is therefore expected: a break in the outer group restarts
// the inner one even when the inner value stays the same.
TEST_F(ReportEngine, GroupsBreakOnAFormulaAndNest)
{
    Db db(8, 4);
    auto q = db.Query("qryItens", "SELECT ID, GRUPO FROM ITENS ORDER BY ID");
    ReportDef def;
    def.name = "RLReport1";
    def.dataSet = q.get();
    Section& outer = AddSection(def, Section::Group, "PorGrupo");
    outer.groupFields = QStringList{"GRUPO"};
    Add<FieldItem>(AddBand(outer, "CabGrupo", BandKind::Header), "G", {0, 0, 50, 16})->fieldName = "GRUPO";
    Section& inner = AddSection(outer, Section::Group, "PorParidade");
    inner.groupFormula = std::make_unique<Expression>(Expression::Parse("IF(ID mod 4 < 2, 'baixo', 'alto')"));
    auto* parity = AddExpr(AddBand(inner, "CabPar", BandKind::Header), "Par", "IF(ID mod 4 < 2, 'baixo', 'alto')", q.get());
    (void)parity;
    Add<FieldItem>(AddBand(inner, "Det", BandKind::Detail), "Id", {0, 0, 50, 16})->fieldName = "ID";
    // The children of the outer group include the nested section, which has no band, so the null
    // check is needed. The static_cast holds because the one band here contains nothing but a
    // FieldItem.
    for (Node& n : outer.children) if (n.band) for (auto& i : n.band->items) static_cast<FieldItem*>(i.get())->dataSet = q.get();
    // The parity header holds an expression item, not a FieldItem, so the cast is checked here and
    // that item is passed over. It got its dataset from AddExpr.
    for (Node& n : inner.children)
        if (n.band) for (auto& i : n.band->items) if (auto* f = dynamic_cast<FieldItem*>(i.get())) f->dataSet = q.get();
    auto pages = Prepare(def);
    ASSERT_TRUE(pages);
    const QStringList expected = {"G01", "baixo", "1", "alto", "2", "3", "baixo", "4",
                                  "G02", "baixo", "5", "alto", "6", "7", "baixo", "8"};
    EXPECT_EQ(Texts(pages->PageAt(0)), expected);
}

// The detail dataset is tied to the master by ITEM = ID, so moving the master to another record
// changes which parts are read. Each master line is followed by its two parts and their count. The
// count resets after printing, otherwise the second master would show 4.
TEST_F(ReportEngine, SubDetailsPrintTheirRowsAfterEachMasterRecord)
{
    Db db(3);
    auto master = db.Query("qryItens", "SELECT ID FROM ITENS ORDER BY ID");
    auto parts = db.Query("qryPartes", "SELECT ITEM, PARTE FROM PARTES ORDER BY ITEM, PARTE");
    TDataSource src(nullptr);
    src.SetDataSet(master.get());
    parts->SetMasterSource(&src);
    parts->SetMasterFields("ID");
    parts->SetLinkedFields("ITEM");
    ReportDef def;
    def.name = "RLReport1";
    def.dataSet = master.get();
    auto* id = Add<FieldItem>(AddBand(def, "Det", BandKind::Detail), "Id", {0, 0, 50, 16});
    id->dataSet = master.get();
    id->fieldName = "ID";
    Section& sd = AddSection(def, Section::SubDetail, "RLSubDetail1");
    sd.dataSet = parts.get();
    auto* part = Add<FieldItem>(AddBand(sd, "DetParte", BandKind::Detail), "Parte", {20, 0, 100, 16});
    part->dataSet = parts.get();
    part->fieldName = "PARTE";
    AddExpr(AddBand(sd, "RodParte", BandKind::Footer), "Conta", "count()", parts.get())->resetAfterPrint = true;
    auto pages = Prepare(def);
    ASSERT_TRUE(pages);
    const QStringList expected = {"1", "parte 1.1", "parte 1.2", "2", "2", "parte 2.1", "parte 2.2", "2",
                                  "3", "parte 3.1", "parte 3.2", "2"};
    EXPECT_EQ(Texts(pages->PageAt(0)), expected);
}

TEST_F(ReportEngine, BadInputNamesTheComponentAndPreparesNothing)
{
    // Sixty records need two pages, as one holds 48. ID / (60 - ID) works for records 1 to 59 and
    // fails on the 60th, when a full page is already laid out, and the whole preparation must
    // still end in an exception.
    Db db(60);
    struct Case {
        const char* what;
        std::function<void(ReportDef&, TDataSet*)> spoil;
        const char* message;
    };
    const std::vector<Case> cases = {
        {"missing field",
         [](ReportDef& d, TDataSet*) { static_cast<FieldItem*>(d.children[1].band->items[1].get())->fieldName = "SOBRENOME"; },
         "TextoNome: field \"SOBRENOME\" not found in qryItens"},
        {"division by zero on the last page",
         [](ReportDef& d, TDataSet* ds) { AddExpr(*d.children[1].band, "Razao", "ID / (60 - ID)", ds); },
         "Razao: Division by zero in \"ID / (60 - ID)\""},
        {"unknown name",
         [](ReportDef& d, TDataSet* ds) { AddExpr(*d.children[1].band, "Conta", "PRECO * 2", ds); },
         "Conta: unknown name \"PRECO\""},
        {"undecodable picture",
         [](ReportDef& d, TDataSet* ds) {
             auto* img = Add<ImageItem>(*d.children[1].band, "Foto", {600, 0, 20, 16});
             img->dataSet = ds;
             img->fieldName = "NOME";
         },
         "Foto: the picture in field \"NOME\" cannot be decoded"},
    };
    for (const Case& c : cases) {
        // Query and definition are built anew for each case, since spoil changes the definition
        // and a failed preparation must not influence the next case.
        auto q = db.Query("qryItens", "SELECT ID, NOME FROM ITENS ORDER BY ID");
        ReportDef def;
        Simple(def, q.get());
        c.spoil(def, q.get());
        try {
            auto pages = Prepare(def);
            ADD_FAILURE() << c.what << ": prepared " << (pages ? pages->PageCount() : -1) << " pages";
        } catch (const EReportError& e) {
            EXPECT_TRUE(e.Message().contains(QString::fromUtf8(c.message))) << c.what << ": " << e.Message().toStdString();
        }
    }
    // Malformed text is refused while parsing, before there is any data to evaluate: first an
    // operator without its operand, then an IF with two arguments instead of three.
    EXPECT_THROW(Expression::Parse("1 + * 2"), EReportError);
    EXPECT_THROW(Expression::Parse("IF(1, 2)"), EReportError);
}

namespace {
// A dataset whose source fails after a few rows, as a dropped connection would.
class FailingDataSet : public TDataSet {
public:
    using TDataSet::TDataSet;
    // Counts the fetches, so the dataset delivers IDs 1 to 70 and throws on the 71st call.
    // FetchRow never returns false, which leaves the exception as the only way this data can end.
    int rows = 0;
protected:
    void OpenSource() override { FieldDefs()->Add("ID", ftInteger); }
    bool FetchRow(QVariant* values) override
    {
        if (++rows > 70) throw EDatabaseError("connection lost");
        values[0] = rows;
        return true;
    }
};
} // namespace

// The dataset throws EDatabaseError, but the caller must receive an EReportError that names the
// report and keeps the original text. An error passed through unwrapped would miss the catch below
// and fail the test.
TEST_F(ReportEngine, ADataSetFailingHalfWayStopsThePreparation)
{
    FailingDataSet ds(nullptr);
    ds.SetName("qryQuebra");
    ReportDef def;
    def.name = "RLReport1";
    def.dataSet = &ds;
    Add<FieldItem>(AddBand(def, "Det", BandKind::Detail), "Id", {0, 0, 50, 16});
    static_cast<FieldItem*>(def.children[0].band->items[0].get())->dataSet = &ds;
    static_cast<FieldItem*>(def.children[0].band->items[0].get())->fieldName = "ID";
    try {
        Prepare(def);
        ADD_FAILURE() << "prepared";
    } catch (const EReportError& e) {
        EXPECT_TRUE(e.Message().contains("RLReport1")) << e.Message().toStdString();
        EXPECT_TRUE(e.Message().contains("connection lost")) << e.Message().toStdString();
    }
}

TEST_F(ReportEngine, LongReportsSpillPagesAndTheStreamReadsBackIdentically)
{
    Db db(1000);
    auto q = db.Query("qryItens", "SELECT ID, NOME FROM ITENS ORDER BY ID");
    ReportDef def;
    Simple(def, q.get());
    PrepareOptions options;
    // At most two pages may stay in memory, while 1000 records at 48 a page make 21. The resident
    // count is checked before any page is read back.
    options.memoryWindow = 2;
    int calls = 0;
    options.progress = [&](int, int) { ++calls; return true; };
    auto pages = Prepare(def, options);
    ASSERT_TRUE(pages);
    EXPECT_EQ(pages->PageCount(), 21);
    EXPECT_LE(pages->ResidentPages(), 2);
    EXPECT_GT(calls, 3);
    EXPECT_EQ(Texts(pages->PageAt(20)).last(), "Página 21/21");

    QBuffer buf;
    buf.open(QIODevice::ReadWrite);
    pages->Write(buf);
    // Writing leaves the buffer positioned at its end, and reading starts from the current
    // position, so it has to be rewound first.
    buf.seek(0);
    auto back = PageStorage::Read(buf);
    EXPECT_EQ(back->Title(), "Itens");
    ASSERT_EQ(back->PageCount(), pages->PageCount());
    // Raw pages are compared because they still carry the page-count marks, which shows that the
    // marks themselves survive the round trip and not just the filled-in text.
    for (int i = 0; i < pages->PageCount(); ++i) EXPECT_EQ(back->RawPageAt(i), pages->RawPageAt(i)) << i;

    // Damaged streams are refused with a message, never read as fewer pages.
    QByteArray bytes = buf.data();
    QBuffer cut;
    cut.setData(bytes.left(bytes.size() / 2));
    cut.open(QIODevice::ReadOnly);
    EXPECT_THROW(PageStorage::Read(cut), EReportError);
    bytes[5] = 99;  // a newer format version
    QBuffer newer(&bytes);
    newer.open(QIODevice::ReadOnly);
    EXPECT_THROW(PageStorage::Read(newer), EReportError);
}

TEST_F(ReportEngine, CancellingReturnsNoPages)
{
    Db db(600);
    auto q = db.Query("qryItens", "SELECT ID, NOME FROM ITENS ORDER BY ID");
    ReportDef def;
    Simple(def, q.get());
    PrepareOptions options;
    // Returning false asks the engine to stop. The 600 records would need 13 pages, so the refusal
    // at the third comes well before the end, and the pages already made are not handed out.
    options.progress = [](int, int pages) { return pages < 3; };
    EXPECT_EQ(Prepare(def, options), nullptr);
}

TEST_F(ReportEngine, ExpressionsEvaluateOnlyTheBranchTakenAndFoldAggregates)
{
    ExpressionEnv env;
    QVariant x = 0;
    // Returning false reports a name as unknown. The variable x is captured by reference, so each
    // evaluation or accumulation sees the value it holds at that moment.
    env.resolve = [&](const QString& n, QVariant& v) { if (n != "X") return false; v = x; return true; };
    // X is 0 here, so evaluating the untaken branch would divide by zero, as the next line shows
    // for the same division on its own.
    EXPECT_EQ(Expression::Parse("IF(X = 0, 'zero', 10 / X)").Evaluate(env), "zero");
    EXPECT_THROW(Expression::Parse("10 / X").Evaluate(env), EReportError);
    EXPECT_EQ(Expression::Parse("not (1 > 2) and ('a' + 'b' = 'ab')").Evaluate(env), true);
    RegisterReportFunction("dobro", [](const QVariantList& a) { return a[0].toInt() * 2; });
    // Registered as "dobro" and called as "Dobro": function names match regardless of case.
    EXPECT_EQ(Expression::Parse("Dobro(21)").Evaluate(env).toInt(), 42);
    Expression agg = Expression::Parse("max(X) - min(X) + first(X) * 100 + last(X) * 1000 + avg(X)");
    for (int v : {3, 9, 6}) {
        x = v;
        agg.Accumulate(env);
    }
    // For 3, 9 and 6: max less min is 6, first * 100 is 300, last * 1000 is 6000 and the average
    // 18 / 3 is 6, together 6312. The different weights make a mix-up of first and last visible.
    EXPECT_DOUBLE_EQ(agg.Evaluate(env).toDouble(), 6 + 300 + 6000 + 6);
    agg.Reset();
    EXPECT_EQ(Expression::Parse("count()").Evaluate(env).toInt(), 0);
    // The mask is written with ',' for thousands and '.' for decimals, while the output uses them
    // the other way round.
    EXPECT_EQ(FormatValue(1234.5, "#,##0.00"), "1.234,50");
}

TEST_F(ReportEngine, DetailGridsPrintRecordsSideBySideAndGreenBarsShadeEveryOtherLine)
{
    Db db(7);
    auto q = db.Query("qryItens", "SELECT ID FROM ITENS ORDER BY ID");
    ReportDef def;
    def.name = "RLReport1";
    def.dataSet = q.get();
    Band& grid = AddBand(def, "Grade", BandKind::Detail, 20);
    grid.columns = 3;
    grid.greenBar = true;
    auto* id = Add<FieldItem>(grid, "Id", {0, 0, 50, 16});
    id->dataSet = q.get();
    id->fieldName = "ID";
    Band& summary = AddBand(def, "Resumo", BandKind::Summary, 20);
    Add<LabelItem>(summary, "Fim", {0, 0, 50, 16})->caption = "fim";
    auto pages = Prepare(def);
    ASSERT_TRUE(pages);
    const Page p = pages->PageAt(0);
    // The printable width of 190 mm is shared equally by the three columns, about 239.4 px each.
    const double left = 10 * kPixelsPerMm, top = 10 * kPixelsPerMm, column = (210 - 20) * kPixelsPerMm / 3;
    std::vector<QPointF> at;
    int shaded = 0;
    for (const Primitive& x : p.items) {
        // Texts are gathered in print order, so indexes 0 to 6 are the records and index 7 is the
        // summary's label. The size check below must stop the test before these indexes are used.
        if (x.kind == PrimitiveKind::Text) at.push_back(x.rect.topLeft());
        if (x.kind == PrimitiveKind::Rectangle && x.filled) ++shaded;
    }
    ASSERT_EQ(at.size(), 8u);
    for (int i = 0; i < 7; ++i) {
        // Records fill a row from left to right before the next one starts: i = 4, the fifth
        // record, sits in column 1 of row 1.
        EXPECT_NEAR(at[size_t(i)].x(), left + (i % 3) * column, 0.01) << i;
        EXPECT_NEAR(at[size_t(i)].y(), top + (i / 3) * 20, 0.01) << i;
    }
    // The summary starts below the last, incomplete row of the grid.
    EXPECT_NEAR(at[7].y(), top + 3 * 20, 0.01);
    EXPECT_EQ(shaded, 3);  // records 2, 4 and 6
}

TEST_F(ReportEngine, GroupsMayStartPagesAndANextReportContinuesTheNumbering)
{
    Db db(9, 3);
    auto q = db.Query("qryItens", "SELECT ID, GRUPO FROM ITENS ORDER BY ID");
    auto q2 = db.Query("qryOutra", "SELECT ID, NOME FROM ITENS WHERE ID <= 2 ORDER BY ID");
    ReportDef def;
    Simple(def, q.get());
    def.children.erase(def.children.begin() + 1);  // the detail moves into the group
    Section& g = AddSection(def, Section::Group, "PorGrupo");
    g.groupFields = QStringList{"GRUPO"};
    g.newPagePerGroup = true;
    auto* id = Add<FieldItem>(AddBand(g, "Det", BandKind::Detail), "Id", {0, 0, 50, 16});
    id->dataSet = q.get();
    id->fieldName = "ID";
    ReportDef second;
    Simple(second, q2.get());
    second.name = "RLReport2";
    // A plain pointer to a local definition, so second must stay alive until Prepare returns. Both
    // reports share one page count: three group pages and one more make the last footer read 4/4.
    def.next = &second;
    auto pages = Prepare(def);
    ASSERT_TRUE(pages);
    ASSERT_EQ(pages->PageCount(), 4);
    EXPECT_EQ(Texts(pages->PageAt(0)), (QStringList{"Itens", "1", "2", "3", "Página 1/4"}));
    EXPECT_EQ(Texts(pages->PageAt(2)), (QStringList{"Itens", "7", "8", "9", "Página 3/4"}));
    EXPECT_EQ(Texts(pages->PageAt(3)), (QStringList{"Itens", "1", "Item ação 1", "2", "Item ação 2", "Página 4/4"}));
}

TEST_F(ReportEngine, CompletionFillsTheRestOfThePageWithEmptyFrames)
{
    Db db(3);
    auto q = db.Query("qryItens", "SELECT ID FROM ITENS ORDER BY ID");
    ReportDef def;
    def.name = "RLReport1";
    def.dataSet = q.get();
    Band& d = AddBand(def, "Det", BandKind::Detail, 100);
    d.completion = true;
    Add<ShapeItem>(d, "Moldura", {0, 0, 700, 100});
    auto* id = Add<FieldItem>(d, "Id", {5, 5, 50, 16});
    id->dataSet = q.get();
    id->fieldName = "ID";
    // The height is chosen tightly: 1046.93 - 47 leaves 999.93 px, so a tenth frame of 100 misses
    // by less than a tenth of a pixel. Three frames carry records and six are filler, whose field
    // must print no text.
    AddBand(def, "Rodape", BandKind::Footer, 47);
    auto pages = Prepare(def);
    ASSERT_TRUE(pages);
    ASSERT_EQ(pages->PageCount(), 1);
    const Page p = pages->PageAt(0);
    // 1046.9 px less a 47 px footer holds nine frames of 100, three of them with a record.
    EXPECT_EQ(std::count_if(p.items.begin(), p.items.end(), [](const Primitive& x) { return x.kind == PrimitiveKind::Rectangle; }), 9);
    EXPECT_EQ(Texts(p), (QStringList{"1", "2", "3"}));
}

namespace {
// Makes the query's count of loaded rows callable from the test.
struct ProbeQuery : TZReadOnlyQuery {
    using TZReadOnlyQuery::TZReadOnlyQuery;
    size_t Held() const { return LoadedRowCount(); }
};
} // namespace

TEST_F(ReportEngine, ADataSetTheReportOpensIsReadOneWayAndClosedAfter)
{
    Db db(600, 7);
    TComponent owner(nullptr);
    auto* q = new ProbeQuery(&owner);
    q->SetName("qryItens");
    q->SetConnection(db.conn.get());
    q->SQL()->SetText("SELECT ID, GRUPO FROM ITENS ORDER BY ID");
    size_t mostHeld = 0;
    auto grouped = [q, &mostHeld](ReportDef& def) {
        def.name = "RLReport1";
        def.dataSet = q;
        Section& g = AddSection(def, Section::Group, "RLGroup1");
        g.groupFields = QStringList{"GRUPO"};
        Band& d = AddBand(g, "Detalhe", BandKind::Detail, 10);
        auto* id = Add<FieldItem>(d, "Id", {0, 0, 100, 8});
        id->dataSet = q;
        id->fieldName = "ID";
        // Samples the loaded rows just before a detail prints, while the report is still reading,
        // because nothing could be measured once the query is closed. Returning true lets the band
        // print.
        d.beforePrint = [q, &mostHeld] {
            mostHeld = std::max(mostHeld, q->Held());
            return true;
        };
        // The footer looks back at the group's last record.
        auto* last = Add<FieldItem>(AddBand(g, "RodGrupo", BandKind::Footer, 10), "UltimoId", {0, 0, 100, 8});
        last->dataSet = q;
        last->fieldName = "ID";
        last->templ = "fim #";
    };
    // Builds a fresh definition for each run and clears the high-water mark, so the three
    // scenarios below can be compared. A null result gives an empty list, which then fails the
    // comparison instead of crashing.
    auto prepared = [&grouped, &mostHeld] {
        mostHeld = 0;
        ReportDef def;
        grouped(def);
        auto pages = Prepare(def);
        QStringList t;
        for (int i = 0; pages && i < pages->PageCount(); ++i) t << Texts(pages->PageAt(i));
        return t;
    };

    const QStringList t = prepared();
    EXPECT_EQ(t.count(), 600 + 86);  // every record, and a footer per group of 7 (the last one of 5)
    EXPECT_EQ(t.mid(0, 8), (QStringList{"1", "2", "3", "4", "5", "6", "7", "fim 7"}));
    EXPECT_EQ(t.last(), "fim 600");
    // A group's end is noticed only after the following row is read, so the footer needs the
    // previous row kept. A few rows suffice for that, however long the report is.
    EXPECT_LE(mostHeld, 3u);
    EXPECT_FALSE(q->Active());
    EXPECT_FALSE(q->IsUniDirectional());
    q->Open();
    q->Last();
    q->First();  // both ways again
    EXPECT_EQ(q->FieldByName("ID")->AsInteger(), 1);

    // Open already: read as it is and left open.
    q->Next();
    // The query stands on its second record and Last() has already loaded all 600 rows. The output
    // must still equal the first run, so printing starts from the first record and not from the
    // current one.
    EXPECT_EQ(prepared(), t);
    EXPECT_EQ(mostHeld, 600u);
    EXPECT_TRUE(q->Active());
    q->Close();

    // A lookup field that searches it keeps it whole, and open as before.
    auto* lookup = new TStringField(&owner);
    lookup->SetLookupDataSet(q);
    EXPECT_EQ(prepared(), t);
    EXPECT_EQ(mostHeld, 600u);
    ASSERT_TRUE(q->Active());
    q->First();
    EXPECT_EQ(q->FieldByName("ID")->AsInteger(), 1);
}
