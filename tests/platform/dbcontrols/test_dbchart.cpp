// Charts: a data chart over a query has one point per row and follows posted
// changes; the chart editor, worked by real input, speaks Portuguese unless
// the language is 1033 and changes the chart only on OK.
#include "DbControlsTestUtil.h"

#include "platform/dbcontrols/Chart.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QListWidget>
#include <QPushButton>
#include <QtCharts/QBarCategoryAxis>
#include <QtCharts/QBarSeries>
#include <QtCharts/QBarSet>
#include <QtCharts/QValueAxis>
#include <QtCharts/QChart>
#include <QtCharts/QLineSeries>
#include <QtCharts/QPieSeries>
#include <QtCharts/QPieSlice>

namespace {

// Adds chart and series builders to the database window and plays the user of the chart editor.
// The editor hook is global, so TearDown must put the plain exec back, or a later test would run a
// lambda holding a dead fixture.
struct ChartWindow : DbWindow {
    TDBChart* MakeChart()
    {
        auto* chart = new TDBChart(form);
        chart->SetName(QStringLiteral("DBChart1"));
        chart->SetParent(form);
        chart->SetBounds(10, 10, 500, 300);
        return chart;
    }
    // Sets the chart and the column names before the query, so the series already knows what to
    // read when the data arrives. A null labels leaves the series without a label column. Column
    // names may differ in case from the SELECT: SALDO finds saldo.
    template <class S> S* MakeSeries(TCustomChart* chart, const char* name, const char* y, const char* labels)
    {
        auto* s = new S(form);
        s->SetName(QString::fromLatin1(name));
        s->SetParentChart(chart);
        s->SetYValuesSource(QString::fromLatin1(y));
        if (labels) s->SetXLabelsSource(QString::fromLatin1(labels));
        s->SetDataSource(query);
        return s;
    }
    // The chart editor, run by a person: `work` does what they do, then OK or Cancel.
    void AnswerEditor(std::function<void(QDialog*)> work, bool ok)
    {
        // The hook outlives this call, so work is copied into it. Lambdas that capture a test's
        // locals by reference stay valid because EditChart is called in the same test.
        dbcontrols::RunChartEditorRoutine = [this, work, ok](QDialog* d) {
            // Shown with show, not exec, so no nested event loop blocks and work can act on the
            // dialog right here. The button clicked at the end sets the result, which is returned
            // just as exec would return it.
            d->show();
            EXPECT_TRUE(realinput::Activate(d));
            title = d->windowTitle();
            work(d);
            auto* b = d->findChild<QPushButton*>(ok ? QStringLiteral("BOk") : QStringLiteral("BCancelar"));
            realinput::Click(b, QPoint(b->width() / 2, b->height() / 2));
            return d->result();
        };
    }
    void TearDown() override
    {
        dbcontrols::RunChartEditorRoutine = [](QDialog* d) { return d->exec(); };
        DbWindow::TearDown();
    }
    QString title;
};

TEST_F(ChartWindow, ADataChartHasOnePointPerRowAndFollowsPostedChanges)
{
    auto* chart = MakeChart();
    auto* bars = MakeSeries<TBarSeries>(chart, "Series1", "SALDO", "NOME");
    ShowForm();
    // The series is already bound, but the query is still closed, so there are no rows to turn
    // into points.
    EXPECT_EQ(bars->Count(), 0);
    query->Open();
    ASSERT_EQ(bars->Count(), 3);
    EXPECT_EQ(bars->Points(0).label, "Ana");
    EXPECT_DOUBLE_EQ(bars->Points(2).y, -3.25);
    EXPECT_EQ(query->RecNo(), 1) << "reading the points leaves the record alone";

    QChart* qc = chart->QtChart();
    ASSERT_EQ(qc->series().size(), 1);
    auto* qbars = qobject_cast<QBarSeries*>(qc->series()[0]);
    ASSERT_TRUE(qbars);
    EXPECT_EQ(qbars->barSets()[0]->count(), 3);
    // The labels read from NOME become the categories of the horizontal axis, in row order.
    auto* axis = qobject_cast<QBarCategoryAxis*>(qc->axes(Qt::Horizontal).value(0));
    ASSERT_TRUE(axis);
    EXPECT_EQ(axis->categories(), QStringList({"Ana", "Bruno", "Carla"}));

    query->Append();
    query->FieldByName("CODIGO")->SetAsInteger(4);
    query->FieldByName("NOME")->SetAsString(QStringLiteral("Dora"));
    query->FieldByName("SALDO")->SetAsFloat(7);
    query->Post();
    EXPECT_EQ(bars->Count(), 4) << "a posted row is a new point";
    // The count must be right straight after Post, and moving through the records afterwards must
    // not add the rows a second time, hence the same check after Next and First.
    query->Next();
    query->First();
    EXPECT_EQ(bars->Count(), 4);
    query->Close();
    EXPECT_EQ(bars->Count(), 0);
}

TEST_F(ChartWindow, EditorSpeaksPortugueseAndChangesNothingOnCancel)
{
    auto* chart = MakeChart();
    MakeSeries<TBarSeries>(chart, "Series1", "SALDO", "NOME");
    ShowForm();
    query->Open();
    QStringList kinds;
    AnswerEditor([&](QDialog* d) {
        auto* kind = d->findChild<QComboBox*>(QStringLiteral("ETipo"));
        for (int i = 0; i < kind->count(); ++i) kinds << kind->itemText(i);
        auto* remove = d->findChild<QPushButton*>(QStringLiteral("BRemover"));
        // Removes the chart's single series inside the dialog. The count of 1 after Cancel shows
        // that the editor's changes stay out of the chart until OK.
        realinput::Click(remove, QPoint(5, 5));
    }, false);
    EXPECT_FALSE(dbcontrols::EditChart(chart, 1046));
    EXPECT_EQ(title, "Editar Gráfico");
    EXPECT_EQ(kinds, QStringList({"Barras", "Linhas", "Área", "Pizza", "Pontos"}));
    EXPECT_EQ(chart->SeriesCount(), 1) << "cancel keeps the series";

    // This run does nothing but cancel; it is there for the title that the hook stores.
    AnswerEditor([](QDialog*) {}, false);
    dbcontrols::EditChart(chart, 1033);
    EXPECT_EQ(title, "Edit Chart");
    EXPECT_FALSE(dbcontrols::EditChart(query, 1046)) << "not a chart: nothing";
}

TEST_F(ChartWindow, EditorAddsASeriesReadingTheChosenFields)
{
    auto* chart = MakeChart();
    MakeSeries<TBarSeries>(chart, "Series1", "SALDO", "NOME");
    ShowForm();
    query->Open();
    AnswerEditor([](QDialog* d) {
        auto click = [](QWidget* w) { realinput::Click(w, QPoint(w->width() / 2, w->height() / 2)); };
        // Opens a combo with a click and clicks the row that holds the text. The text must match
        // an entry exactly, including case. A failed assertion leaves this lambda alone, so the
        // steps after it still run.
        auto pick = [&](const char* name, const QString& text) {
            auto* c = d->findChild<QComboBox*>(QString::fromLatin1(name));
            // An editable combo opens its list from the arrow.
            realinput::Click(c, QPoint(c->isEditable() ? c->width() - 8 : c->width() / 2, c->height() / 2));
            // Gives the list time to open and be laid out before its visibility and the row's
            // position are used.
            QTest::qWait(30);
            QAbstractItemView* v = c->view();
            const int row = c->findText(text);
            ASSERT_GE(row, 0) << name;
            ASSERT_TRUE(v->isVisible()) << name << " opens its list";
            realinput::Click(v->viewport(), v->visualRect(v->model()->index(row, 0)).center());
        };
        // Does what TypeOver does, but finds the widget by its object name in the dialog, where
        // there is no TControl to pass.
        auto type = [&](const char* name, const QString& text) {
            auto* e = d->findChild<QWidget*>(QString::fromLatin1(name));
            click(e);
            realinput::KeyTo(e, Qt::Key_A, Qt::ControlModifier);
            realinput::TypeTo(e, text);
        };
        type("ETituloGrafico", QStringLiteral("Saldos"));
        // Has to come before the series fields: the kind, title, colour and columns set below go
        // to the series just added, which the test then finds at index 1, while the first one
        // stays.
        click(d->findChild<QPushButton*>(QStringLiteral("BAdicionar")));
        pick("ETipo", QStringLiteral("Linhas"));
        type("ETituloSerie", QStringLiteral("Evolução"));
        // The entry is the colour's hex name, #0000ff for blue, and comes back from the series as
        // clBlue.
        pick("ECor", QColor(Qt::blue).name());
        // The list offers the dataset by its component name, the one SetUp gave the query.
        pick("EDados", QStringLiteral("Clientes"));
        pick("EValoresY", QStringLiteral("saldo"));
        pick("EValoresX", QStringLiteral("codigo"));
    }, true);
    ASSERT_TRUE(dbcontrols::EditChart(chart, 1046));
    EXPECT_EQ(chart->Title()->Caption(), "Saldos");
    ASSERT_EQ(chart->SeriesCount(), 2);
    auto* line = As<TLineSeries>(chart->Series(1));
    ASSERT_TRUE(line);
    // The editor names the new series itself, with the number after the existing Series1.
    EXPECT_EQ(line->Name(), "Series2");
    EXPECT_EQ(line->Title(), "Evolução");
    EXPECT_EQ(line->SeriesColor(), clBlue);
    EXPECT_EQ(line->DataSource(), query);
    ASSERT_EQ(line->Count(), 3);
    // X is read from codigo, which runs 1, 2, 3, so the point at index 1 has x 2. Y is read from
    // saldo, so the first point has Ana's 10.5.
    EXPECT_DOUBLE_EQ(line->Points(1).x, 2);
    EXPECT_DOUBLE_EQ(line->Points(0).y, 10.5);
    EXPECT_EQ(chart->QtChart()->title(), "Saldos");
    EXPECT_EQ(chart->QtChart()->series().size(), 2);
}

TEST_F(ChartWindow, MarksShowTheValues)
{
    auto* chart = MakeChart();
    auto* bars = MakeSeries<TBarSeries>(chart, "Series1", "SALDO", "NOME");
    auto* line = MakeSeries<TLineSeries>(chart, "Series2", "SALDO", nullptr);
    // The pie is filled by hand instead of from the query, with one point without a label and one
    // with.
    auto* pie = new TPieSeries(form);
    pie->SetParentChart(chart);
    pie->Add(12.5);
    pie->Add(7, QStringLiteral("sete"));
    ShowForm();
    query->Open();
    for (TChartSeries* s : {static_cast<TChartSeries*>(bars), static_cast<TChartSeries*>(line),
                            static_cast<TChartSeries*>(pie)})
        s->Marks()->SetVisible(true);
    // The Qt series come in the order in which the series were given to the chart: bars, line,
    // pie.
    const QList<QAbstractSeries*> shown = chart->QtChart()->series();
    ASSERT_EQ(shown.size(), 3);
    auto* qbars = qobject_cast<QBarSeries*>(shown[0]);
    ASSERT_TRUE(qbars);
    EXPECT_TRUE(qbars->isLabelsVisible());
    EXPECT_EQ(qbars->labelsFormat(), "@value") << "each bar's value";
    auto* qline = qobject_cast<QLineSeries*>(shown[1]);
    ASSERT_TRUE(qline);
    EXPECT_TRUE(qline->pointLabelsVisible());
    EXPECT_EQ(qline->pointLabelsFormat(), "@yPoint");
    auto* qpie = qobject_cast<QPieSeries*>(shown[2]);
    ASSERT_TRUE(qpie);
    ASSERT_EQ(qpie->slices().size(), 2);
    EXPECT_TRUE(qpie->slices()[0]->isLabelVisible());
    // A slice without a label shows its value, 12.5; the slice of 7 has a label, and that is shown
    // instead of the number.
    EXPECT_EQ(qpie->slices()[0]->label(), "12.5");
    EXPECT_EQ(qpie->slices()[1]->label(), "sete");

    bars->Marks()->SetVisible(false);
    // The Qt series is asked for again, so the check holds even if the chart builds new Qt series
    // when a setting changes.
    EXPECT_FALSE(qobject_cast<QBarSeries*>(chart->QtChart()->series()[0])->isLabelsVisible());
}

TEST_F(ChartWindow, View3DDrawsDepthBesideTheBars)
{
    auto* chart = new TChart(form);
    chart->SetParent(form);
    chart->SetBounds(10, 10, 400, 300);
    // A legend would carry a marker in the series colour, which the pixel scan below could take
    // for the bar.
    chart->Legend()->SetVisible(false);
    auto* bars = new TBarSeries(form);
    bars->SetParentChart(chart);
    bars->SetSeriesColor(clBlue);
    bars->Add(10);
    ShowForm();
    // The column just right of the bar, halfway up it: the back colour, or the bar's shadow.
    auto besideTheBar = [&] {
        QApplication::processEvents();
        const QImage img = chart->Widget()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const int y = img.height() / 2;
        // The scan keeps the last blue column of the middle row, and the sample is taken two
        // pixels further right, past a blended edge. With no blue at all, right stays -1 and the
        // expectation below fails.
        int right = -1;
        for (int x = 0; x < img.width(); ++x) {
            const QColor c = img.pixelColor(x, y);
            if (c.blue() > 200 && c.red() < 60 && c.green() < 60) right = x;
        }
        EXPECT_GT(right, 0) << "the bar is drawn";
        return img.pixelColor(right + 2, y);
    };
    chart->SetView3D(false);
    const QColor flat = besideTheBar();
    EXPECT_GT(flat.lightness(), 240) << "the white back colour";
    chart->SetView3D(true);
    const QColor deep = besideTheBar();
    // White has lightness 255 and pure blue has saturation 255, so a low value for both means
    // neither the background nor the bar was sampled.
    EXPECT_LT(deep.lightness(), 220) << "a shadow";
    EXPECT_LT(deep.saturation(), 40) << "grey, not the bar's colour";
}

TEST_F(ChartWindow, DepthShadowsOnlyTheSeriesAndAxesEndOnRoundNumbers)
{
    auto* chart = new TChart(form);
    chart->SetParent(form);
    chart->SetBounds(10, 10, 400, 300);
    chart->Legend()->SetVisible(false);
    chart->Title()->Text()->SetText(QStringLiteral("Vendas por mês"));
    auto* bars = new TBarSeries(form);
    bars->SetParentChart(chart);
    bars->SetSeriesColor(clBlue);
    bars->Add(4385.1, QStringLiteral("jan"));
    bars->Add(3288.8, QStringLiteral("fev"));
    ShowForm();
    auto grab = [&] {
        QApplication::processEvents();
        return chart->Widget()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    };
    chart->SetView3D(false);
    const QImage flat = grab();
    chart->SetView3D(true);
    const QImage deep = grab();
    // The images are compared pixel by pixel, so they must have the same size.
    ASSERT_EQ(flat.size(), deep.size());
    // Outside the plot area (the title above it, the value labels left of
    // it) nothing is darker than without depth: no grey copy of any text.
    const QRectF plot = chart->QtChart()->plotArea();
    // The area left out is the plot grown by two pixels at the left and top and by six at the
    // right and bottom, so depth spilling over its edge is not counted. Elsewhere a pixel counts
    // when its lightness drops by more than 20: from 255 to 234 counts, to 235 does not.
    int darker = 0;
    for (int y = 0; y < flat.height(); ++y)
        for (int x = 0; x < flat.width(); ++x)
            if (!plot.adjusted(-2, -2, 6, 6).contains(QPointF(x, y))
                && QColor(deep.pixel(x, y)).lightness() + 20 < QColor(flat.pixel(x, y)).lightness())
                ++darker;
    EXPECT_EQ(darker, 0);
    // The value axis the chart sized itself ends on a round number, labelled without decimals.
    auto* values = qobject_cast<QValueAxis*>(chart->QtChart()->axes(Qt::Vertical).value(0));
    ASSERT_TRUE(values);
    // The highest bar is 4385.1, so a range taken straight from the data would not end on 5000.
    // The axis starts at 0 as both values are positive.
    EXPECT_EQ(values->max(), 5000);
    EXPECT_EQ(values->min(), 0);
    EXPECT_EQ(values->labelFormat(), QStringLiteral("%.0f"));
}

} // namespace
