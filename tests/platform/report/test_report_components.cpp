// Report components: every class registered and creatable by name, a report
// designed with them streams out and in, and both copies prepare the same
// pages over SQLite data.
#include "ReportTestUtil.h"
#include "platform/controls/Forms.h"
#include "platform/controls/Registration.h"
#include "platform/report/ReportControls.h"
#include "platform/report/ReportFilterComponents.h"
#include "platform/streaming/FormFile.h"
#include "platform/streaming/TextForm.h"
#include "support/QtGTest.h"

#include <QFile>
#include <QImage>
#include <QProcess>
#include <gtest/gtest.h>

using namespace reporttest;

namespace {

// Streaming and creation by name both look classes up in the registry, so it is filled before each
// test. The registration calls are repeated for each test in a run and have to bear that.
struct ReportComponents : ::testing::Test {
    QTemporaryDir dir;
    void SetUp() override
    {
        controls::RegisterClasses();
        data::RegisterDataClasses();
        report::RegisterReportClasses();
    }
};


// Items grouped by GRUPO with a sum per group, a count at the end and page numbers.
void Design(TForm& f, const QString& database)
{
    // The form owns everything made here, including the components that have no place on it, so
    // one FindComponent call reaches any of them.
    f.SetName("FormForma");
    auto* conn = Make<TZConnection>(&f, nullptr, "Conexao");
    conn->SetProtocol("sqlite");
    conn->SetDatabase(database);
    conn->Connect();
    auto* q = Make<TZQuery>(&f, nullptr, "qryItens");
    q->SetConnection(conn);
    // A group ends when the value of GRUPO changes, so equal values must be adjacent. ID then
    // fixes the order inside a group, which the expected texts rely on.
    q->SQL()->SetText("SELECT ID, GRUPO, NOME, VALOR, DATA FROM ITENS ORDER BY GRUPO, ID");
    auto* ds = Make<TDataSource>(&f, nullptr, "dsItens");
    ds->SetDataSet(q);
    auto* r = Make<TRLReport>(&f, &f, "RLReport1");
    // The report reaches its rows through dsItens, then qryItens, then Conexao. The fields below
    // name just a column and take their data from the report.
    r->SetDataSource(ds);
    r->SetTitle("Relação de itens");
    r->Margins()->SetLeftMargin(15);

    TRLBand* header = NewBand(f, r, "Cabecalho", btHeader, 30);
    Make<TRLLabel>(&f, header, "Titulo", {0, 0, 300, 20})->SetCaption("Relação de itens — €");
    auto* page = Make<TRLSystemInfo>(&f, header, "Pagina", {500, 0, 200, 16});
    page->SetInfo(itPageNumber);
    page->SetTextProp("Página #/#");

    // The group stands on the report and carries its own header, detail and footer. The page
    // header, summary and page footer stay on the report, outside the grouping.
    auto* group = Make<TRLGroup>(&f, r, "RLGroup1");
    group->SetDataFields("GRUPO");
    TRLBand* gh = NewBand(f, group, "CabGrupo", btHeader, 20);
    auto* gname = Make<TRLDBText>(&f, gh, "NomeGrupo", {0, 0, 200, 16});
    gname->SetDataField("GRUPO");
    // The mark # is replaced by the field's value, which gives "Grupo: G01" for the first group.
    gname->SetTextProp("Grupo: #");
    TRLBand* detail = NewBand(f, group, "Detalhe", btDetail, 18);
    Make<TRLDBText>(&f, detail, "TextoId", {0, 0, 50, 16})->SetDataField("ID");
    Make<TRLDBText>(&f, detail, "TextoNome", {60, 0, 250, 16})->SetDataField("NOME");
    auto* valor = Make<TRLDBText>(&f, detail, "TextoValor", {320, 0, 100, 16});
    valor->SetDataField("VALOR");
    // In the mask the comma stands for the thousands separator and the point for the decimal one.
    // The printed text uses the local signs, so 1.5 comes out as "1,50".
    valor->SetDisplayMask("#,##0.00");
    valor->SetAlignment(taRightJustify);
    // One unit high at 17, the line fills the last row of a band 18 high.
    Make<TRLDraw>(&f, detail, "Linha", {0, 17, 700, 1})->SetDrawKind(dkLine);
    TRLBand* gf = NewBand(f, group, "RodGrupo", btFooter, 20);
    auto* soma = Make<TRLDBResult>(&f, gf, "SomaGrupo", {320, 0, 100, 16});
    soma->SetInfo(riSum);
    soma->SetDataField("VALOR");
    soma->SetDisplayMask("#,##0.00");
    // Without the reset the sum would run on: the second group would show 315,00, which is 82,50
    // plus 232,50, in place of its own 232,50.
    soma->SetResetAfterPrint(true);

    TRLBand* summary = NewBand(f, r, "Resumo", btSummary, 20);
    // Placed in the summary and never reset, so it counts the rows of the whole report and not
    // those of a group.
    auto* count = Make<TRLDBResult>(&f, summary, "Contagem", {0, 0, 200, 16});
    count->SetInfo(riCount);
    count->SetTextProp("Itens: #");
    TRLBand* footer = NewBand(f, r, "Rodape", btFooter, 20);
    Make<TRLMemo>(&f, footer, "Nota", {0, 0, 300, 16})->Lines()->SetText("Emitido pelo sistema");
    auto* code = Make<TRLBarcode>(&f, footer, "Codigo", {400, 0, 200, 20});
    code->SetCaption("VELMORA-123");
    Make<TRLExpressionParser>(&f, nullptr, "Expressao")->SetExpression("2 * 21");
}

// Joins the pages in order, so an index into the result counts from the first text of the first
// page.
QStringList AllTexts(report::PageStorage& pages)
{
    QStringList out;
    for (int i = 0; i < pages.PageCount(); ++i) out << Texts(pages.PageAt(i));
    return out;
}

} // namespace

TEST_F(ReportComponents, EveryReportClassIsRegisteredAndMadeByName)
{
    for (const char* name : {"TRLReport", "TRLBand", "TRLDetailGrid", "TRLGroup", "TRLSubDetail", "TRLLabel",
                             "TRLAngleLabel", "TRLDBText", "TRLMemo", "TRLDBMemo", "TRLRichText", "TRLDBRichText",
                             "TRLImage", "TRLDBImage", "TRLSystemInfo", "TRLDraw", "TRLPanel", "TRLDBResult",
                             "TRLBarcode", "TRLDBBarcode", "TRLExpressionParser"}) {
        const ClassInfo* ci = rtti::FindClass(QString::fromLatin1(name));
        ASSERT_NE(ci, nullptr) << name;
        // Made without an owner, hence the explicit Free at the end of the pass.
        auto* c = static_cast<TComponent*>(ci->Create(nullptr));
        ASSERT_NE(c, nullptr) << name;
        // Catches a class registered under a name that is not its own.
        EXPECT_EQ(c->ClassName(), QString::fromLatin1(name));
        c->Free();
    }
}

TEST_F(ReportComponents, ADesignedReportStreamsAndBothCopiesPrepareTheSamePages)
{
    // 23 rows by 10 give groups of 10, 10 and 3, so the last group is a partial one.
    const QString db = MakeDatabase(dir, 23, 10);
    TForm form(nullptr);
    Design(form, db);
    auto pages = As<TRLReport>(form.FindComponent("RLReport1"))->Prepare();
    ASSERT_TRUE(pages);
    const QStringList texts = AllTexts(*pages);
    // Group headers, details, sums per group (1.5 * (1+...+10) = 82.5), the count, pages.
    EXPECT_EQ(texts.mid(0, 2), (QStringList{"Relação de itens — €", "Página 1/1"}));
    // These follow the two header texts, so they start at index 2: the group header and then the
    // first detail row, field by field.
    EXPECT_EQ(texts.mid(2, 4), (QStringList{"Grupo: G01", "1", "Item ação 1", "1,50"}));
    // The sums are looked for anywhere, so this does not say where in the sequence each footer was
    // printed.
    EXPECT_TRUE(texts.contains("82,50")) << texts.join('|').toStdString();
    EXPECT_TRUE(texts.contains("232,50"));  // 1.5 * (11+...+20)
    EXPECT_TRUE(texts.contains("99,00"));   // 1.5 * (21+22+23)
    EXPECT_TRUE(texts.contains("Itens: 23"));
    EXPECT_TRUE(texts.contains("Emitido pelo sistema"));
    EXPECT_TRUE(texts.contains("VELMORA-123"));  // the barcode's readable text
    EXPECT_EQ(As<TRLExpressionParser>(form.FindComponent("Expressao"))->Value().toInt(), 42);

    const QByteArray file = streaming::WriteFormFile(&form);
    // The form file starts with a resource header. The offset skips it, since the converter
    // expects the bare form data.
    const QByteArray text = streaming::ObjectsBinaryToText(file.mid(streaming::FormResourceDataOffset(file)));
    // Enumerations are written by identifier and references by component name, so these lines also
    // show that the data source is stored as a link and not as a copy.
    for (const char* expected : {"DataFields = 'GRUPO'", "Info = riSum", "ResetAfterPrint = True", "DisplayMask = '#,##0.00'",
                                 "Info = itPageNumber", "DrawKind = dkLine", "object RLGroup1: TRLGroup",
                                 "DataSource = dsItens", "Expression = '2 * 21'"})
        EXPECT_TRUE(text.contains(expected)) << expected << "\n" << text.constData();
    TForm copy(nullptr);
    streaming::ReadFormFile(file, &copy);
    // Whether the connection comes back open is left to the reader; it is opened here just when
    // needed, as the copy has to read the same rows.
    if (auto* c = As<TZConnection>(copy.FindComponent("Conexao")); !c->Connected()) c->Connect();
    auto again = As<TRLReport>(copy.FindComponent("RLReport1"))->Prepare();
    ASSERT_TRUE(again);
    // The counts must agree before the loop, which asks both for the same page numbers.
    ASSERT_EQ(again->PageCount(), pages->PageCount());
    // Whole pages are compared, with places and sources as well as texts, so a property lost in
    // streaming shows up when it affects the output.
    for (int i = 0; i < pages->PageCount(); ++i) EXPECT_EQ(again->PageAt(i), pages->PageAt(i)) << "page " << i + 1;
}

// Deleting a band or a group closes the gap it leaves, as the stack is laid
// out again when the report is read back: what is saved is what reopens.
TEST_F(ReportComponents, ABandOrGroupDeletedLetsTheOthersCloseTheGap)
{
    TForm f(nullptr);
    auto* r = Make<TRLReport>(&f, &f, "RLReport1");
    TRLBand* header = NewBand(f, r, "Cabecalho", btHeader, 30);
    auto* group = Make<TRLGroup>(&f, r, "Grupo");
    TRLBand* detail = NewBand(f, group, "Detalhe", btDetail, 18);
    TRLBand* footer = NewBand(f, r, "Rodape", btFooter, 20);
    // Kept as a number because the header is gone by the time it is compared.
    const int top = header->Top();
    ASSERT_GT(footer->Top(), detail->Top());

    header->Free();
    EXPECT_EQ(group->Top(), top);
    // The detail goes before the group that holds it, while its pointer is still good. Once both
    // are freed nothing but the footer is left, and it must stand where the header stood.
    detail->Free();
    group->Free();
    EXPECT_EQ(footer->Top(), top);
    f.SetName("FormForma");
    const QByteArray saved = streaming::WriteFormFile(&f);
    TForm g(nullptr);
    streaming::ReadFormFile(saved, &g);
    // Byte equality is what proves the gap was closed before saving: a position left over from the
    // old stack would be laid out anew on reading and saved with another number.
    EXPECT_EQ(streaming::WriteFormFile(&g), saved);
}

TEST_F(ReportComponents, AMissingFieldIsReportedBeforeAnyPage)
{
    const QString db = MakeDatabase(dir, 5);
    TForm form(nullptr);
    Design(form, db);
    As<TRLDBText>(form.FindComponent("TextoNome"))->SetDataField("SOBRENOME");
    // A try block and not EXPECT_THROW, because the message matters. The failure line is reached
    // just when Prepare returns normally.
    try {
        As<TRLReport>(form.FindComponent("RLReport1"))->Prepare();
        ADD_FAILURE() << "prepared";
    } catch (const EReportError& e) {
        // The message names the component, the field and the data set, which is enough to find the
        // mistake in a form.
        EXPECT_EQ(e.Message(), "TextoNome: field \"SOBRENOME\" not found in qryItens");
    }
    // The field is put right first; otherwise its error could be raised again in place of the one
    // expected from the formula.
    As<TRLDBText>(form.FindComponent("TextoNome"))->SetDataField("NOME");
    // The plus has no right operand, so the formula cannot be parsed.
    As<TRLGroup>(form.FindComponent("RLGroup1"))->SetDataFormula("GRUPO +");
    try {
        As<TRLReport>(form.FindComponent("RLReport1"))->Prepare();
        ADD_FAILURE() << "prepared";
    } catch (const EReportError& e) {
        // Just the start is compared, which leaves the parser's own explanation free to change.
        EXPECT_TRUE(e.Message().startsWith("RLGroup1: Expression \"GRUPO +\" does not parse")) << e.Message().toStdString();
    }
}

TEST_F(ReportComponents, BandEventsSkipBandsAndOnNeedDataDrivesAReportWithoutData)
{
    TForm form(nullptr);
    // No data source is set, so the number of rows depends on the handler below alone.
    auto* r = Make<TRLReport>(&form, &form, "RLReport1");
    TRLBand* detail = NewBand(form, r, "Detalhe", btDetail, 20);
    auto* label = Make<TRLLabel>(&form, detail, "Linha", {0, 0, 200, 16});
    int n = 0;
    // args[1] answers whether there is another row. n goes 1, 2, 3 with yes and 4 with no, so
    // three rows are offered. n is captured by reference, so the other handler sees the current
    // row's number.
    r->OnNeedData = MethodRef("NeedData", [&](QVariantList& args) { args[1] = ++n <= 3; });
    // args[1] is the text to print and args[2] whether to print it. For n = 2 the answer is no, so
    // "linha 2" is formed but does not reach the page.
    label->BeforePrint = MethodRef("LinhaBeforePrint", [&](QVariantList& args) {
        args[1] = QStringLiteral("linha %1").arg(n);
        args[2] = n != 2;  // the second line is not printed
    });
    auto pages = r->Prepare();
    ASSERT_TRUE(pages);
    EXPECT_EQ(Texts(pages->PageAt(0)), (QStringList{"linha 1", "linha 3"}));
}

TEST_F(ReportComponents, FilterComponentsRegisterUnderTheirNamesAndStream)
{
    // The list of filters is shared by the whole program, so the test measures growth and not an
    // absolute size.
    const size_t before = report::SaveFilters().size();
    TForm form(nullptr);
    form.SetName("FormDados");
    auto* pdf = Make<TRLPDFFilter>(&form, nullptr, "RLPDFFilter1");
    pdf->SetDisplayName("Documento PDF");
    auto* draft = Make<TRLDraftFilter>(&form, nullptr, "Matricial");
    draft->SetEjectMethod(ejForceWithCode);
    Make<TRLXLSFilter>(&form, nullptr, "RLXLSFilter1")->SetDisplayName("Planilha OpenOffice/Excel");
    // Making the components is enough to register them; nothing else is called for it.
    EXPECT_EQ(report::SaveFilters().size(), before + 3);
    EXPECT_EQ(report::FindSaveFilter(".pdf"), pdf->Filter());
    const QByteArray file = streaming::WriteFormFile(&form);
    const QByteArray text = streaming::ObjectsBinaryToText(file.mid(streaming::FormResourceDataOffset(file)));
    EXPECT_TRUE(text.contains("EjectMethod = ejForceWithCode")) << text.constData();
    TForm copy(nullptr);
    streaming::ReadFormFile(file, &copy);
    // Both forms are alive, so the three filters read back stand in the list beside the first
    // three.
    EXPECT_EQ(report::SaveFilters().size(), before + 6);
    auto* again = As<TRLDraftFilter>(copy.FindComponent("Matricial"));
    ASSERT_NE(again, nullptr);
    // The component's ejForceWithCode has to arrive in the filter it drives as FormFeed, after
    // passing through the stream.
    EXPECT_EQ(again->Draft()->eject, report::DraftFilter::Eject::FormFeed);
    EXPECT_EQ(As<TRLXLSFilter>(copy.FindComponent("RLXLSFilter1"))->DisplayName(), "Planilha OpenOffice/Excel");
    // A failure names the component.
    report::PageStorage pages;
    pages.NewPage(210, 297);
    try {
        // The folder "nada" was never made, so the file cannot be created. Save is called on the
        // filter itself, and the message must still begin with the component's name.
        pdf->Filter()->Save(pages, dir.filePath("nada/x.pdf"));
        ADD_FAILURE() << "written";
    } catch (const EReportError& e) {
        EXPECT_TRUE(e.Message().startsWith("RLPDFFilter1: cannot write")) << e.Message().toStdString();
    }
}

TEST_F(ReportComponents, RichTextPrintsItsPlainTextAndPreviewShowsThePreparedPages)
{
    TForm form(nullptr);
    auto* r = Make<TRLReport>(&form, &form, "RLReport1");
    r->SetShowProgress(false);
    r->SetTitle("Ricos");
    TRLBand* detail = NewBand(form, r, "Detalhe", btDetail, 60);
    auto* rtf = Make<TRLRichText>(&form, detail, "TextoRtf", {0, 0, 300, 20});
    // Once C++ quoting is removed, \'e1 is the byte E1, which is á in the ANSI code page, and \par
    // ends a paragraph. The bold group leaves just its word, which gives "Olá mundo", a line break
    // and "segunda".
    rtf->Lines()->SetText("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 Ol\\'e1 {\\b mundo}\\par segunda}");
    auto* html = Make<TRLRichText>(&form, detail, "TextoHtml", {0, 30, 300, 20});
    // The same component also takes HTML: the tags go and "Ação forte" remains.
    html->Lines()->SetText("<p>Ação <b>forte</b></p>");
    auto* angle = Make<TRLAngleLabel>(&form, detail, "Inclinado", {400, 0, 20, 60});
    angle->SetCaption("90 graus");
    angle->SetAngle(90);
    std::shared_ptr<report::PageStorage> shown;
    QString title;
    // The routine is a global hook. The replacement refers to locals of this test, so the old one
    // must be put back before they go out of scope.
    auto saved = report::PreviewRoutine;
    report::PreviewRoutine = [&](TRLReport* rep, std::shared_ptr<report::PageStorage> pages) {
        title = rep->Title();
        // Sharing ownership keeps the pages alive after the preview call returns.
        shown = pages;
    };
    r->Preview();
    report::PreviewRoutine = saved;
    ASSERT_TRUE(shown);
    // The preview gets the very storage the report keeps, not a second preparation.
    EXPECT_EQ(shown.get(), r->PreparedPages());
    EXPECT_EQ(title, "Ricos");
    const report::Page p = shown->PageAt(0);
    EXPECT_EQ(Texts(p), (QStringList{"Olá mundo\nsegunda", "Ação forte", "90 graus"}));
    // Index 2 holds because the three texts are the first items of the page. The slant is a
    // property of the printed item, and its text stays in reading order.
    EXPECT_EQ(p.items[2].angle, 90);
}

// A custom drawing is the polygon of its DrawData corners stretched over its
// bounds: in the prepared page, in a PDF rendered back by poppler, as a
// picture in HTML and RTF; the corners stream with the form, and a corner
// that does not read is a message naming the drawing.
TEST_F(ReportComponents, ACustomDrawingIsItsCornersStretchedOverItsBounds)
{
    TForm form(nullptr);
    form.SetName("FormForma");
    auto* r = Make<TRLReport>(&form, &form, "RLReport1");
    TRLBand* detail = NewBand(form, r, "Detalhe", btDetail, 100);
    auto* draw = Make<TRLDraw>(&form, detail, "Seta", {100, 10, 200, 80});
    draw->SetDrawKind(dkCustom);
    // Corners are in units of their own, here 0 to 10 each way. In a box of 200 by 80 one unit is
    // 20 across and 8 down, so "10 5" lands at 200, 40. The blank line adds no corner.
    draw->DrawData()->SetText("0 0\n10 5\n\n0 10\n");  // a triangle pointing right
    // Filled with black so that the rendered page has ink to measure.
    draw->Brush()->SetStyle(bsSolid);
    draw->Brush()->SetColor(clBlack);
    int n = 0;
    // Yes to the first request and no afterwards, so the detail prints once. n has to go back to
    // zero before the report is prepared again.
    r->OnNeedData = MethodRef("NeedData", [&](QVariantList& args) { args[1] = n++ == 0; });
    auto pages = r->Prepare();
    ASSERT_TRUE(pages);
    // Held in a local because shape, found next, is an iterator into its items.
    const report::Page page = pages->PageAt(0);
    auto shape = std::find_if(page.items.begin(), page.items.end(), [](const report::Primitive& p) { return p.source == "Seta"; });
    ASSERT_NE(shape, page.items.end());
    EXPECT_EQ(shape->kind, report::PrimitiveKind::Polygon);
    const QRectF box = shape->rect;
    EXPECT_EQ(box.size(), QSizeF(200, 80));
    // Three corners: top left, the middle of the right side and bottom left, in the order of the
    // data lines.
    EXPECT_EQ(shape->points, (std::vector<QPointF>{box.topLeft(), QPointF(box.right(), box.center().y()), box.bottomLeft()}));

    // PDF: ink inside the triangle, none in the corner it leaves out.
    report::PdfFilter pdf;
    pdf.Save(*pages, dir.filePath("seta.pdf"));
    QProcess render;
    // At 96 dots per inch one pixel equals one unit of the page, so the coordinates of box serve
    // directly in the picture. With -singlefile the output is named seta.png, without a page
    // number. The test needs pdftoppm to be installed.
    render.start("pdftoppm", {"-r", "96", "-png", "-singlefile", dir.filePath("seta.pdf"), dir.filePath("seta")});
    ASSERT_TRUE(render.waitForFinished(30000));
    const QImage shot(dir.filePath("seta.png"));
    // Also catches a run of the tool that finished without writing a picture.
    ASSERT_FALSE(shot.isNull());
    // At 60 across, the triangle reaches from 12 to 68 down, so 40 is well inside. At 180 across
    // it starts at 36, so 8 is outside. The limits 64 and 200 leave room for smoothing at the
    // edges.
    EXPECT_LT(qGray(shot.pixel((box.topLeft() + QPointF(60, 40)).toPoint())), 64);
    EXPECT_GT(qGray(shot.pixel((box.topLeft() + QPointF(180, 8)).toPoint())), 200);

    // HTML and RTF carry it as a picture where it stands.
    report::HtmlFilter html;
    html.Save(*pages, dir.filePath("seta.htm"));
    QFile h(dir.filePath("seta.htm"));
    ASSERT_TRUE(h.open(QIODevice::ReadOnly));
    // The expected place is the box's left side less 1.5, with one decimal: a left of 100 would be
    // written as "left:98.5px;".
    EXPECT_TRUE(h.readAll().contains(QStringLiteral("<img style=\"left:%1px;").arg(box.left() - 1.5, 0, 'f', 1).toUtf8()));
    report::RtfFilter rtf;
    rtf.Save(*pages, dir.filePath("seta.rtf"));
    QFile t(dir.filePath("seta.rtf"));
    ASSERT_TRUE(t.open(QIODevice::ReadOnly));
    // Each PNG in an RTF file is marked by this control word, so one mark means the drawing went
    // in once.
    EXPECT_EQ(t.readAll().count("\\pngblip"), 1);

    const QByteArray file = streaming::WriteFormFile(&form);
    const QByteArray text = streaming::ObjectsBinaryToText(file.mid(streaming::FormResourceDataOffset(file)));
    // simplified() turns line breaks and indents into single spaces, so the list can be compared
    // as one line. The blank line is kept in the stream as an empty string.
    const QByteArray corners = text.mid(text.indexOf("DrawData.Strings = ("), 120).simplified();
    EXPECT_TRUE(corners.startsWith("DrawData.Strings = ( '0 0' '10 5' '' '0 10' )")) << text.constData();
    TForm copy(nullptr);
    streaming::ReadFormFile(file, &copy);
    auto* again = As<TRLDraw>(copy.FindComponent("Seta"));
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(again->DrawData()->Equals(draw->DrawData()));
    EXPECT_EQ(again->DrawKind(), dkCustom);

    struct Bad { const char* data; const char* message; };
    // Lines are counted from 1, and the message quotes the one at fault. The last case has nothing
    // wrong in its line; it fails because one point makes no shape.
    for (const Bad& b : {Bad{"0 0\n10 x", "Seta: DrawData line 2 is not a point \"x y\" (10 x)"},
                         Bad{"0 0\n-1 4", "Seta: DrawData line 2 has a negative coordinate (-1 4)"},
                         Bad{"5 5", "Seta: DrawData needs at least two points, it has 1"}}) {
        draw->DrawData()->SetText(b.data);
        // An earlier Prepare has already raised n, so without this the handler would answer no at
        // once and offer no row.
        n = 0;
        try {
            r->Prepare();
            ADD_FAILURE() << "prepared " << b.data;
        } catch (const EReportError& e) {
            // The whole message is compared, so any change of its wording has to be made here too.
            EXPECT_EQ(e.Message(), QString::fromUtf8(b.message));
        }
    }
}
