// The chart view: a module of its own on Qt Charts, loaded with the first
// chart a form makes, so that Qt Charts and the OpenGL libraries it needs are
// not loaded when the program starts. It draws what a chart control describes.
#include "ChartDescription.h"

#include <QImage>
#include <cmath>
#include <QSet>
#include <QPainter>
#include <QtCharts/QAreaSeries>
#include <QtCharts/QAbstractBarSeries>
#include <QtCharts/QBarCategoryAxis>
#include <QtCharts/QBarSeries>
#include <QtCharts/QBarSet>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <QtCharts/QLegend>
#include <QtCharts/QLegendMarker>
#include <QtCharts/QLineSeries>
#include <QtCharts/QPieSeries>
#include <QtCharts/QPieSlice>
#include <QtCharts/QScatterSeries>
#include <QtCharts/QValueAxis>

using dbcontrols::chartview::ChartDescription;
using dbcontrols::chartview::SeriesDescription;

namespace {
// The colours a chart's series fill with: their pixels make the shadow.
QSet<QRgb> SeriesColours(QChart* chart)
{
    // Only bar sets, area series and pie slices are collected; line and scatter series add
    // nothing, so they cast no shadow. Alpha is forced to 0xFF because the lookup in paintEvent
    // compares whole 32-bit pixels, and a fully drawn shape is opaque there.
    QSet<QRgb> out;
    for (QAbstractSeries* s : chart->series()) {
        if (auto* b = qobject_cast<QAbstractBarSeries*>(s))
            for (QBarSet* set : b->barSets()) out << (set->color().rgb() | 0xFF000000u);
        else if (auto* a = qobject_cast<QAreaSeries*>(s))
            out << (a->color().rgb() | 0xFF000000u);
        else if (auto* pie = qobject_cast<QPieSeries*>(s))
            for (QPieSlice* slice : pie->slices()) out << (slice->color().rgb() | 0xFF000000u);
    }
    return out;
}

// The chart's view; with depth it draws the chart over an offset grey shadow
// of its bars, areas and slices (never of its titles, labels or grid).
class ChartView : public QChartView {
public:
    using QChartView::QChartView;
    void SetDepth(bool on)
    {
        // Show calls this after every chart swap. The repaint is asked of the viewport because a
        // scroll area draws its content there.
        depth_ = on;
        viewport()->update();
    }

protected:
    void paintEvent(QPaintEvent* e) override
    {
        if (!depth_ || !chart()) {
            QChartView::paintEvent(e);
            return;
        }
        // The off-screen images are sized in device pixels but painted in logical ones: a 400 x
        // 250 viewport at ratio 1.5 gets a 600 x 375 image, and setting the ratio on the image
        // lets the painter keep using viewport coordinates.
        const qreal dpr = viewport()->devicePixelRatioF();
        QImage drawn(viewport()->size() * dpr, QImage::Format_ARGB32);
        drawn.setDevicePixelRatio(dpr);
        // A new QImage holds undefined pixels, so it must be cleared. What the chart leaves
        // untouched stays transparent, and the shadow drawn underneath shows through there.
        drawn.fill(Qt::transparent);
        {
            // The inner block ends this painter before the image's pixels are read below.
            QPainter p(&drawn);
            p.setRenderHints(renderHints());
            scene()->render(&p, QRectF(viewport()->rect()), mapToScene(viewport()->rect()).boundingRect());
        }
        // The series are drawn without antialiasing, so their pixels are
        // exactly their colours; the shadow takes those inside the plot area.
        const QSet<QRgb> colours = SeriesColours(chart());
        QImage shadow(drawn.size(), QImage::Format_ARGB32);
        shadow.setDevicePixelRatio(dpr);
        shadow.fill(Qt::transparent);
        // The plot area goes from chart to scene to viewport coordinates and is then scaled by the
        // ratio, since the loops index image pixels. Cutting it to the image's rectangle keeps the
        // scan lines and columns in bounds; an empty result means the loops do not run.
        const QRectF plot = mapFromScene(chart()->mapToScene(chart()->plotArea())).boundingRect();
        const QRect area = QRectF(plot.topLeft() * dpr, plot.size() * dpr).toAlignedRect().intersected(drawn.rect());
        // Black at alpha 70 of 255, blended over the back colour. ARGB32 is not premultiplied, so
        // the value can be written into the shadow image as it is.
        const QRgb grey = qRgba(0, 0, 0, 70);
        for (int y = area.top(); y <= area.bottom(); ++y) {
            const auto* from = reinterpret_cast<const QRgb*>(drawn.constScanLine(y));
            auto* to = reinterpret_cast<QRgb*>(shadow.scanLine(y));
            for (int x = area.left(); x <= area.right(); ++x)
                if (colours.contains(from[x])) to[x] = grey;
        }
        // The order matters: back colour, then shadow, then chart. The chart's own background is
        // switched off by Show when depth is on, otherwise it would be part of the drawn image and
        // cover the shadow.
        QPainter p(viewport());
        p.fillRect(viewport()->rect(), chart()->backgroundBrush());
        p.drawImage(QPoint(kDepth, kDepth), shadow);
        p.drawImage(QPoint(0, 0), drawn);
    }

private:
    // Offset of the shadow to the right and down, in logical pixels: at ratio 2 it covers 8 device
    // pixels.
    static constexpr int kDepth = 4;
    bool depth_ = false;
};

QWidget* CreateView(QWidget* parent)
{
    auto* view = new ChartView(parent);
    // Antialiasing would blend the edges of the shapes into colours that SeriesColours does not
    // hold, and paintEvent would leave them out of the shadow.
    view->setRenderHint(QPainter::Antialiasing, false);
    return view;
}

QChart* ChartOf(QWidget* widget)
{
    // Any other widget, such as the label a control shows when the module is not available, gives
    // nullptr. Rebuild relies on this to tell whether there is a view to draw in.
    auto* view = qobject_cast<QChartView*>(widget);
    return view ? view->chart() : nullptr;
}

void Show(QWidget* widget, const ChartDescription* plan)
{
    // ChartView has no Q_OBJECT of its own, so qobject_cast could not tell it from a plain
    // QChartView; dynamic_cast can.
    auto* view = dynamic_cast<ChartView*>(widget);
    if (!view) return;
    // A whole new chart is built from the plan and swapped in at the end; nothing of the previous
    // one is reused. The plan is only read during this call.
    auto* chart = new QChart;
    chart->setTitle(plan->title);
    chart->setBackgroundBrush(plan->back);
    // With depth the view paints the back colour and the chart's shadow itself.
    if (plan->depth) chart->setBackgroundVisible(false);
    chart->legend()->setVisible(plan->legendVisible);
    chart->legend()->setAlignment(Qt::Alignment(plan->legendAlignment));

    // Shared by all bar series: position k takes its text from the first bar series that has a
    // point k. With "Jan", "Feb" in the first and three points in the second, the third category
    // is the second series' label, or "3" when that is empty.
    QStringList categories;
    bool bars = false, xy = false;
    std::vector<QAbstractSeries*> plotted;
    for (const SeriesDescription& sp : plan->series) {
        const SeriesDescription* s = &sp;
        const QColor color = s->color;
        const QString& name = s->name;
        QAbstractSeries* q = nullptr;
        switch (s->kind) {
        case SeriesDescription::Kind::Bar: {
            // The legend marker of a bar series shows the set's label, so the name has to be given
            // here as well as to the series below.
            auto* set = new QBarSet(name);
            set->setColor(color);
            QList<qreal> values;
            values.reserve(int(s->points.size()));
            for (int k = 0; k < int(s->points.size()); ++k) {
                // Bars are placed by their position in the series; a point's x is not used.
                values << s->points[size_t(k)].y;
                if (categories.size() <= k)
                    categories << (s->points[size_t(k)].label.isEmpty() ? QString::number(k + 1) : s->points[size_t(k)].label);
            }
            set->append(values);
            auto* bs = new QBarSeries;
            bs->append(set);
            if (s->marks) {
                bs->setLabelsVisible(true);
                bs->setLabelsPosition(QAbstractBarSeries::LabelsOutsideEnd);
                bs->setLabelsFormat(QStringLiteral("@value"));
            }
            q = bs;
            bars = true;
            break;
        }
        case SeriesDescription::Kind::Pie: {
            // The description's single colour is not applied to a pie: its slices take their
            // colours from the chart's theme, and SeriesColours reads them back from there. A
            // slice without a label is named by its value, so 12.5 gives "12.5".
            auto* ps = new QPieSeries;
            for (int k = 0; k < int(s->points.size()); ++k)
                ps->append(s->points[size_t(k)].label.isEmpty() ? QString::number(s->points[size_t(k)].y) : s->points[size_t(k)].label,
                           s->points[size_t(k)].y);
            // This sets the labels of the slices already present, so it has to follow the appends.
            if (s->marks) ps->setLabelsVisible(true);
            q = ps;
            break;
        }
        default: {
            // Line, Area and Point share this path, since each needs a QXYSeries filled with the
            // points.
            QList<QPointF> pts;
            pts.reserve(int(s->points.size()));
            for (int k = 0; k < int(s->points.size()); ++k) pts << QPointF(s->points[size_t(k)].x, s->points[size_t(k)].y);
            QXYSeries* line = s->kind == SeriesDescription::Kind::Point ? static_cast<QXYSeries*>(new QScatterSeries)
                                                                           : new QLineSeries;
            line->replace(pts);
            line->setColor(color);
            if (s->marks) {
                line->setPointLabelsFormat(QStringLiteral("@yPoint"));
                line->setPointLabelsVisible(true);
                line->setPointLabelsClipping(false);
            }
            if (s->kind == SeriesDescription::Kind::Area) {
                // The line built above becomes the area's upper edge. The cast holds because only
                // Kind::Point makes a scatter series; an area always gets a QLineSeries.
                auto* area = new QAreaSeries(static_cast<QLineSeries*>(line));
                area->setColor(color);
                if (s->marks) {
                    area->setPointLabelsFormat(QStringLiteral("@yPoint"));
                    area->setPointLabelsVisible(true);
                    area->setPointLabelsClipping(false);
                }
                q = area;
            } else q = line;
            xy = true;
            break;
        }
        }
        q->setName(name);
        // The legend has markers for a series only once the chart holds it, so hiding them comes
        // after this call.
        chart->addSeries(q);
        if (!s->inLegend)
            for (QLegendMarker* m : chart->legend()->markers(q)) m->setVisible(false);
        if (q->type() != QAbstractSeries::SeriesTypePie) plotted.push_back(q);
    }
    // Pies use no axes, so a chart of pies alone gets none.
    if (!plotted.empty()) {
        QAbstractAxis* xAxis;
        // Categories serve only a chart of bars alone. As soon as a line, area or point series is
        // present, x must be numeric and the category texts are not used.
        if (bars && !xy) {
            auto* cat = new QBarCategoryAxis;
            cat->append(categories);
            xAxis = cat;
        } else xAxis = new QValueAxis;
        xAxis->setTitleText(plan->bottom.title);
        xAxis->setVisible(plan->bottom.visible);
        auto* yAxis = new QValueAxis;
        yAxis->setTitleText(plan->left.title);
        yAxis->setVisible(plan->left.visible);
        if (!plan->left.automatic) yAxis->setRange(plan->left.minimum, plan->left.maximum);
        // A category axis has no numeric range: the cast gives nullptr and the fixed minimum and
        // maximum are ignored.
        if (!plan->bottom.automatic)
            if (auto* v = qobject_cast<QValueAxis*>(xAxis)) v->setRange(plan->bottom.minimum, plan->bottom.maximum);
        chart->addAxis(xAxis, Qt::AlignBottom);
        chart->addAxis(yAxis, Qt::AlignLeft);
        // Every plotted series shares the same two axes, and so the same scale. An axis can be
        // attached only after both it and the series were added to the chart.
        for (QAbstractSeries* q : plotted) {
            q->attachAxis(xAxis);
            q->attachAxis(yAxis);
        }
        // A range the chart finds itself ends on round numbers, with ticks on them.
        const auto nice = [](QValueAxis* v) {
            // Whole-number labels need both the first tick and the step to be whole: 0 to 20 with
            // 5 ticks has step 5 and is written without decimals, while 0 to 1 with 5 ticks has
            // step 0.25 and keeps the default format. A single tick gives step 0, which avoids
            // dividing by zero.
            v->applyNiceNumbers();
            const double step = v->tickCount() > 1 ? (v->max() - v->min()) / (v->tickCount() - 1) : 0;
            if (step >= 1 && std::floor(step) == step && std::floor(v->min()) == v->min()) v->setLabelFormat(QStringLiteral("%.0f"));
        };
        if (plan->left.automatic) nice(yAxis);
        if (auto* v = qobject_cast<QValueAxis*>(xAxis); v && plan->bottom.automatic) nice(v);
    }
    // setChart hands the view the new chart but does not delete the one it had; that becomes the
    // caller's, so it is fetched first and deleted after the swap.
    QChart* old = view->chart();
    view->setChart(chart);
    delete old;
    view->SetDepth(plan->depth);
}

// The initialisers follow the member order of Functions: createView, show, chartOf.
const dbcontrols::chartview::Functions kFunctions{CreateView, Show, ChartOf};
} // namespace

// The name must stay equal to kGetFunctionsName, by which the control side looks it up; extern "C"
// keeps it unmangled. The table is static, so the pointer stays valid while the module is loaded.
extern "C" Q_DECL_EXPORT const dbcontrols::chartview::Functions* velmora_chart_view_functions() { return &kFunctions; }
