// Chart controls on Qt Charts and their series: titles, legend, axes, the
// points of each series and, for data charts, reading them from datasets.
#include "Chart.h"

#include "platform/controls/ControlWidgets.h"

#include <QPainter>
#include <QtCharts/QAreaSeries>
#include <QtCharts/QBarCategoryAxis>
#include <QtCharts/QBarSeries>
#include <QtCharts/QBarSet>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <QtCharts/QLegend>
#include <QtCharts/QLegendMarker>
#include <QtCharts/QLineSeries>
#include <QtCharts/QPieSeries>
#include <QtCharts/QScatterSeries>
#include <QtCharts/QValueAxis>

namespace {
constexpr TColor kChartPicksColor = TColor(0x20000000);
}

// ----- titles, legend, axes ----------------------------------------------------------------------

VCL_DEFINE_CLASS(TChartTitle, TPersistent, [](ClassBuilder<TChartTitle>& b) {
    b.Obj<&TChartTitle::Text, &TChartTitle::SetText>("Text", VCL_CLASS_TYPE(TStrings));
    b.Bool<&TChartTitle::Visible, &TChartTitle::SetVisible>("Visible", true);
})

TChartTitle::TChartTitle(std::function<void()> changed) : text_(new TStringList), changed_(std::move(changed))
{
    text_->OnChange = [this] { Changed(); };
}

TChartTitle::~TChartTitle() { text_->OnChange = nullptr; }

QString TChartTitle::Caption() const { return text_->ToStringList().join(u' '); }

void TChartTitle::Assign(TPersistent* source)
{
    if (auto* t = As<TChartTitle>(source)) {
        visible_ = t->visible_;
        text_->Assign(t->text_.get());
        Changed();
        return;
    }
    TPersistent::Assign(source);
}

VCL_DEFINE_CLASS(TChartLegend, TPersistent, [](ClassBuilder<TChartLegend>& b) {
    b.Enum<&TChartLegend::Alignment, &TChartLegend::SetAlignment>("Alignment", laRight);
    b.Bool<&TChartLegend::Visible, &TChartLegend::SetVisible>("Visible", true);
})

void TChartLegend::Assign(TPersistent* source)
{
    if (auto* l = As<TChartLegend>(source)) {
        visible_ = l->visible_;
        alignment_ = l->alignment_;
        if (changed_) changed_();
        return;
    }
    TPersistent::Assign(source);
}

VCL_DEFINE_CLASS(TChartAxis, TPersistent, [](ClassBuilder<TChartAxis>& b) {
    b.Bool<&TChartAxis::Automatic, &TChartAxis::SetAutomatic>("Automatic", true);
    b.Float<&TChartAxis::Maximum, &TChartAxis::SetMaximum>("Maximum").StoredIf([](const TObject* o) {
        return static_cast<const TChartAxis*>(o)->Maximum() != 0;
    });
    b.Float<&TChartAxis::Minimum, &TChartAxis::SetMinimum>("Minimum").StoredIf([](const TObject* o) {
        return static_cast<const TChartAxis*>(o)->Minimum() != 0;
    });
    b.Str<&TChartAxis::Title, &TChartAxis::SetTitle>("Title");
    b.Bool<&TChartAxis::Visible, &TChartAxis::SetVisible>("Visible", true);
})

void TChartAxis::Assign(TPersistent* source)
{
    if (auto* a = As<TChartAxis>(source)) {
        title_ = a->title_;
        visible_ = a->visible_;
        automatic_ = a->automatic_;
        minimum_ = a->minimum_;
        maximum_ = a->maximum_;
        Changed();
        return;
    }
    TPersistent::Assign(source);
}

// ----- series ----------------------------------------------------------------------------------

// Follows the dataset a series reads from; scrolling through it changes no point.
class TChartSeries::Link : public TDataLink {
public:
    explicit Link(TChartSeries* s) : series_(s) { source_.reset(new TDataSource(nullptr)); SetDataSource(source_.get()); }
    ~Link() override { SetDataSource(nullptr); }
    TDataSource* Source() const { return source_.get(); }

protected:
    // Opening is followed by a data set change, which reads the points; a close clears them.
    void ActiveChanged() override
    {
        if (!Active()) series_->CheckDataSource();
    }
    void DataSetChanged() override { Refresh(); }
    void DataSetScrolled(int) override {}
    void LayoutChanged() override { series_->CheckDataSource(); }
    void RecordChanged(TField*) override {}

private:
    void Refresh()
    {
        auto* chart = As<TDBChart>(series_->ParentChart());
        if (chart && chart->AutoRefresh()) series_->CheckDataSource();
    }
    TChartSeries* series_;
    struct Free {
        void operator()(TDataSource* s) const { s->Free(); }
    };
    std::unique_ptr<TDataSource, Free> source_;
};

VCL_DEFINE_CLASS(TSeriesMarks, TPersistent, [](ClassBuilder<TSeriesMarks>& b) {
    b.Bool<&TSeriesMarks::Visible, &TSeriesMarks::SetVisible>("Visible", false);
})

void TSeriesMarks::Assign(TPersistent* source)
{
    if (auto* m = As<TSeriesMarks>(source)) {
        SetVisible(m->visible_);
        return;
    }
    TPersistent::Assign(source);
}

VCL_DEFINE_ABSTRACT_CLASS(TChartSeries, TComponent, [](ClassBuilder<TChartSeries>& b) {
    b.Bool<&TChartSeries::Active, &TChartSeries::SetActive>("Active", true);
    b.Obj<&TChartSeries::DataSource, &TChartSeries::SetDataSource>("DataSource", VCL_CLASS_TYPE(TDataSet));
    b.Obj<&TChartSeries::Marks, &TChartSeries::SetMarks>("Marks", VCL_CLASS_TYPE(TSeriesMarks));
    b.Obj<&TChartSeries::ParentChart, &TChartSeries::SetParentChart>("ParentChart", VCL_CLASS_TYPE(TCustomChart));
    b.Ord<&TChartSeries::SeriesColor, &TChartSeries::SetSeriesColor>("SeriesColor", rtti::TypeColor(),
                                                                     kChartPicksColor);
    b.Bool<&TChartSeries::ShowInLegend, &TChartSeries::SetShowInLegend>("ShowInLegend", true);
    b.Str<&TChartSeries::Title, &TChartSeries::SetTitle>("Title");
    b.Str<&TChartSeries::XLabelsSource, &TChartSeries::SetXLabelsSource>("XLabelsSource");
    b.Str<&TChartSeries::XValuesSource, &TChartSeries::SetXValuesSource>("XValuesSource");
    b.Str<&TChartSeries::YValuesSource, &TChartSeries::SetYValuesSource>("YValuesSource");
})
VCL_DEFINE_CLASS(TBarSeries, TChartSeries, NoProperties<TBarSeries>)
VCL_DEFINE_CLASS(TLineSeries, TChartSeries, NoProperties<TLineSeries>)
VCL_DEFINE_CLASS(TAreaSeries, TChartSeries, NoProperties<TAreaSeries>)
VCL_DEFINE_CLASS(TPieSeries, TChartSeries, NoProperties<TPieSeries>)
VCL_DEFINE_CLASS(TPointSeries, TChartSeries, NoProperties<TPointSeries>)

TChartSeries::TChartSeries(TComponent* owner) : TComponent(owner), marks_(new TSeriesMarks([this] { Changed(); })) {}

TChartSeries::~TChartSeries()
{
    link_.reset();
    if (chart_) chart_->RemoveSeries(this);
}

void TChartSeries::BeforeDestruction()
{
    link_.reset();
    SetParentChart(nullptr);
    TComponent::BeforeDestruction();
}

void TChartSeries::SetParentChart(TCustomChart* c)
{
    if (c == chart_) return;
    if (chart_) chart_->RemoveSeries(this);
    chart_ = nullptr;
    if (c) c->AddSeries(this);
    chart_ = c;
    CheckDataSource();
    Changed();
}

TComponent* TChartSeries::GetParentComponent() const { return chart_; }

void TChartSeries::SetParentComponent(TComponent* c)
{
    if (auto* chart = As<TCustomChart>(c)) SetParentChart(chart);
}

void TChartSeries::SetDataSource(TDataSet* ds)
{
    SetReference(dataSet_, ds);
    if (ds && !link_) link_ = std::make_unique<Link>(this);
    if (link_) link_->Source()->SetDataSet(ds);
    CheckDataSource();
}

void TChartSeries::Notification(TComponent* c, TOperation op)
{
    TComponent::Notification(c, op);
    if (op == opRemove && c == dataSet_) {
        dataSet_ = nullptr;
        if (link_) link_->Source()->SetDataSet(nullptr);
    }
}

void TChartSeries::CheckDataSource()
{
    if (!As<TDBChart>(chart_) || !dataSet_ || IsLoading()) return;
    points_.clear();
    TDataSet* ds = dataSet_;
    TField* y = ds->Active() ? ds->FindField(yValues_) : nullptr;
    if (y) {
        TField* x = ds->FindField(xValues_);
        TField* label = ds->FindField(xLabels_);
        // Every row, read without moving the dataset's record.
        while (ds->FetchMoreRecords(4096) > 0) {}
        const int n = ds->FetchedRecordCount();
        points_.reserve(size_t(n));
        for (int i = 1; i <= n; ++i) {
            const QVariant yv = ds->FieldValueAt(i, y);
            const double xv = x ? ds->FieldValueAt(i, x).toDouble() : double(i - 1);
            points_.push_back({xv, yv.toDouble(), label ? label->DisplayTextOf(ds->FieldValueAt(i, label)) : QString()});
        }
    }
    Changed();
}

int TChartSeries::Add(double y, const QString& label) { return AddXY(double(points_.size()), y, label); }

int TChartSeries::AddXY(double x, double y, const QString& label)
{
    points_.push_back({x, y, label});
    Changed();
    return int(points_.size()) - 1;
}

void TChartSeries::Clear()
{
    points_.clear();
    Changed();
}

void TChartSeries::Changed()
{
    if (chart_ && !IsLoading()) chart_->SeriesChanged();
}

// ----- the chart control -----------------------------------------------------------------------

namespace {
template <class C>
void ChartProps(ClassBuilder<C>& b)
{
    using namespace controls;
    Publish(b, {"Align", "Anchors"});
    b.template Ord<&TCustomChart::BackColor, &TCustomChart::SetBackColor>("BackColor", rtti::TypeColor(), clWhite);
    b.template Obj<&TCustomChart::BottomAxis, &TCustomChart::SetBottomAxis>("BottomAxis", VCL_CLASS_TYPE(TChartAxis));
    Publish(b, {"Color", "Constraints", "DragCursor", "DragKind", "DragMode", "Enabled"});
    b.template Obj<&TCustomChart::LeftAxis, &TCustomChart::SetLeftAxis>("LeftAxis", VCL_CLASS_TYPE(TChartAxis));
    b.template Obj<&TCustomChart::Legend, &TCustomChart::SetLegend>("Legend", VCL_CLASS_TYPE(TChartLegend));
    Publish(b, {"ParentColor", "ParentShowHint", "PopupMenu", "ShowHint", "TabOrder", "TabStop"});
    b.template Obj<&TCustomChart::Title, &TCustomChart::SetTitle>("Title", VCL_CLASS_TYPE(TChartTitle));
    b.template Bool<&TCustomChart::View3D, &TCustomChart::SetView3D>("View3D", true);
    Publish(b, {"Visible"});
    Publish(b, {"OnClick", "OnDblClick", "OnDragDrop", "OnDragOver", "OnEndDrag", "OnEnter", "OnExit",
                "OnMouseDown", "OnMouseMove", "OnMouseUp", "OnResize", "OnStartDrag"});
}
} // namespace

VCL_DEFINE_ABSTRACT_CLASS(TCustomChart, TCustomControl, NoProperties<TCustomChart>)
VCL_DEFINE_CLASS(TChart, TCustomChart, [](ClassBuilder<TChart>& b) { ChartProps(b); })
VCL_DEFINE_CLASS(TDBChart, TCustomChart, [](ClassBuilder<TDBChart>& b) {
    ChartProps(b);
    b.Bool<&TDBChart::AutoRefresh, &TDBChart::SetAutoRefresh>("AutoRefresh", true);
})

TCustomChart::TCustomChart(TComponent* owner)
    : TCustomControl(owner),
      title_(new TChartTitle([this] { Rebuild(); })),
      legend_(new TChartLegend([this] { Rebuild(); })),
      leftAxis_(new TChartAxis([this] { Rebuild(); })),
      bottomAxis_(new TChartAxis([this] { Rebuild(); }))
{
    controlStyle_.Exclude(csAcceptsControls);
    controlStyle_.Exclude(csSetCaption);
    SetBounds(0, 0, 400, 250);
    title_->Text()->SetStrings({QStringLiteral("TChart")});
}

TCustomChart::~TCustomChart()
{
    for (TChartSeries* s : std::vector<TChartSeries*>(series_)) s->SetParentChart(nullptr);
}

void TCustomChart::BeforeDestruction()
{
    // Removed on its own (not with its form), the chart takes its series along.
    const bool alone = !Owner() || !Owner()->IsDestroying();
    std::vector<TChartSeries*> series = series_;
    for (TChartSeries* s : series) s->SetParentChart(nullptr);
    if (alone)
        for (TChartSeries* s : series)
            if (s->Owner()) s->Free();
    TCustomControl::BeforeDestruction();
}

void TCustomChart::AddSeries(TChartSeries* s)
{
    if (std::find(series_.begin(), series_.end(), s) == series_.end()) series_.push_back(s);
    Rebuild();
}

void TCustomChart::RemoveSeries(TChartSeries* s)
{
    series_.erase(std::remove(series_.begin(), series_.end(), s), series_.end());
    if (!IsDestroying()) Rebuild();
}

void TCustomChart::GetChildren(const std::function<void(TComponent*)>& proc, TComponent* root)
{
    for (TChartSeries* s : series_)
        if (s->Owner() == root) proc(s);
    TCustomControl::GetChildren(proc, root);
}

void TCustomChart::Loaded()
{
    TCustomControl::Loaded();
    for (TChartSeries* s : series_) s->CheckDataSource();
    Rebuild();
}

namespace {
// The chart's view; with depth it draws the chart over an offset grey shadow
// of everything the chart shows.
class ChartView : public QChartView {
public:
    using QChartView::QChartView;
    void SetDepth(bool on)
    {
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
        const qreal dpr = viewport()->devicePixelRatioF();
        QImage drawn(viewport()->size() * dpr, QImage::Format_ARGB32_Premultiplied);
        drawn.setDevicePixelRatio(dpr);
        drawn.fill(Qt::transparent);
        {
            QPainter p(&drawn);
            p.setRenderHints(renderHints());
            scene()->render(&p, QRectF(viewport()->rect()), mapToScene(viewport()->rect()).boundingRect());
        }
        QImage shadow = drawn;
        {
            QPainter p(&shadow);
            p.setCompositionMode(QPainter::CompositionMode_SourceIn);
            p.fillRect(QRect(QPoint(0, 0), viewport()->size()), QColor(0, 0, 0, 70));
        }
        QPainter p(viewport());
        p.fillRect(viewport()->rect(), chart()->backgroundBrush());
        p.drawImage(QPoint(kDepth, kDepth), shadow);
        p.drawImage(QPoint(0, 0), drawn);
    }

private:
    static constexpr int kDepth = 4;
    bool depth_ = false;
};
} // namespace

QWidget* TCustomChart::CreateWidget(QWidget* parent)
{
    auto* view = new ChartView(parent);
    view->setRenderHint(QPainter::Antialiasing, false);
    ControlEventFilter::AttachChild(view->viewport(), this);
    return view;
}

void TCustomChart::InitWidget(QWidget* w)
{
    TCustomControl::InitWidget(w);
    Rebuild();
}

QChart* TCustomChart::QtChart() const
{
    auto* view = qobject_cast<QChartView*>(widget_.data());
    return view ? view->chart() : nullptr;
}

QColor TCustomChart::SeriesQColor(int index) const
{
    const TChartSeries* s = series_[size_t(index)];
    if (s->SeriesColor() != kChartPicksColor) return ToQColor(s->SeriesColor());
    static const TColor palette[] = {clRed, clGreen, clYellow, clBlue, clFuchsia, clTeal, clNavy, clMaroon, clLime,
                                     clPurple, clOlive, clAqua};
    return ToQColor(palette[size_t(index) % std::size(palette)]);
}

void TCustomChart::Rebuild()
{
    auto* view = qobject_cast<QChartView*>(widget_.data());
    if (!view || IsLoading() || IsDestroying() || building_) return;
    ++building_;
    auto* chart = new QChart;
    chart->setTitle(title_->Visible() ? title_->Caption() : QString());
    chart->setBackgroundBrush(ToQColor(backColor_));
    // Depth is for the shapes that read as solid (bars, areas, pie slices); a
    // chart of lines and points stays flat. The view then paints the back
    // colour and the chart's shadow itself.
    bool depth = false;
    for (const TChartSeries* s : series_)
        depth = depth || (view3D_ && s->Active() && s->SeriesKind() != TChartSeries::Kind::Line &&
                          s->SeriesKind() != TChartSeries::Kind::Point);
    if (depth) chart->setBackgroundVisible(false);
    chart->legend()->setVisible(legend_->Visible());
    const Qt::Alignment where[] = {Qt::AlignLeft, Qt::AlignRight, Qt::AlignTop, Qt::AlignBottom};
    chart->legend()->setAlignment(where[int(legend_->Alignment())]);

    QStringList categories;
    bool bars = false, xy = false;
    std::vector<QAbstractSeries*> plotted;
    for (int i = 0; i < int(series_.size()); ++i) {
        TChartSeries* s = series_[size_t(i)];
        if (!s->Active()) continue;
        const QColor color = SeriesQColor(i);
        const QString name = s->Title().isEmpty() ? s->Name() : s->Title();
        QAbstractSeries* q = nullptr;
        switch (s->SeriesKind()) {
        case TChartSeries::Kind::Bar: {
            auto* set = new QBarSet(name);
            set->setColor(color);
            QList<qreal> values;
            values.reserve(s->Count());
            for (int k = 0; k < s->Count(); ++k) {
                values << s->Points(k).y;
                if (categories.size() <= k)
                    categories << (s->Points(k).label.isEmpty() ? QString::number(k + 1) : s->Points(k).label);
            }
            set->append(values);
            auto* bs = new QBarSeries;
            bs->append(set);
            if (s->Marks()->Visible()) {
                bs->setLabelsVisible(true);
                bs->setLabelsPosition(QAbstractBarSeries::LabelsOutsideEnd);
                bs->setLabelsFormat(QStringLiteral("@value"));
            }
            q = bs;
            bars = true;
            break;
        }
        case TChartSeries::Kind::Pie: {
            auto* ps = new QPieSeries;
            for (int k = 0; k < s->Count(); ++k)
                ps->append(s->Points(k).label.isEmpty() ? QString::number(s->Points(k).y) : s->Points(k).label,
                           s->Points(k).y);
            if (s->Marks()->Visible()) ps->setLabelsVisible(true);
            q = ps;
            break;
        }
        default: {
            QList<QPointF> pts;
            pts.reserve(s->Count());
            for (int k = 0; k < s->Count(); ++k) pts << QPointF(s->Points(k).x, s->Points(k).y);
            QXYSeries* line = s->SeriesKind() == TChartSeries::Kind::Point ? static_cast<QXYSeries*>(new QScatterSeries)
                                                                           : new QLineSeries;
            line->replace(pts);
            line->setColor(color);
            if (s->Marks()->Visible()) {
                line->setPointLabelsFormat(QStringLiteral("@yPoint"));
                line->setPointLabelsVisible(true);
                line->setPointLabelsClipping(false);
            }
            if (s->SeriesKind() == TChartSeries::Kind::Area) {
                auto* area = new QAreaSeries(static_cast<QLineSeries*>(line));
                area->setColor(color);
                if (s->Marks()->Visible()) {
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
        chart->addSeries(q);
        if (!s->ShowInLegend())
            for (QLegendMarker* m : chart->legend()->markers(q)) m->setVisible(false);
        if (q->type() != QAbstractSeries::SeriesTypePie) plotted.push_back(q);
    }
    if (!plotted.empty()) {
        QAbstractAxis* xAxis;
        if (bars && !xy) {
            auto* cat = new QBarCategoryAxis;
            cat->append(categories);
            xAxis = cat;
        } else xAxis = new QValueAxis;
        xAxis->setTitleText(bottomAxis_->Title());
        xAxis->setVisible(bottomAxis_->Visible());
        auto* yAxis = new QValueAxis;
        yAxis->setTitleText(leftAxis_->Title());
        yAxis->setVisible(leftAxis_->Visible());
        if (!leftAxis_->Automatic()) yAxis->setRange(leftAxis_->Minimum(), leftAxis_->Maximum());
        if (!bottomAxis_->Automatic())
            if (auto* v = qobject_cast<QValueAxis*>(xAxis)) v->setRange(bottomAxis_->Minimum(), bottomAxis_->Maximum());
        chart->addAxis(xAxis, Qt::AlignBottom);
        chart->addAxis(yAxis, Qt::AlignLeft);
        for (QAbstractSeries* q : plotted) {
            q->attachAxis(xAxis);
            q->attachAxis(yAxis);
        }
    }
    QChart* old = view->chart();
    view->setChart(chart);
    delete old;
    static_cast<ChartView*>(view)->SetDepth(depth);
    --building_;
}

void TDBChart::RefreshData()
{
    for (int i = 0; i < SeriesCount(); ++i) Series(i)->CheckDataSource();
}
