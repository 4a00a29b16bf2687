// Chart controls and their series, drawn by the chart view module on Qt Charts: titles, legend, axes, the
// points of each series and, for data charts, reading them from datasets.
#include "Chart.h"

#include "platform/controls/ControlWidgets.h"

#include "ChartDescription.h"
#include "platform/rtti/Modules.h"

#include <QAbstractScrollArea>
#include <QLabel>

namespace {
// Marks a series without a colour of its own. It must equal the initial value of
// TChartSeries::color_, since SeriesQColor compares against it and the SeriesColor property is
// registered with it as default.
constexpr TColor kChartPicksColor = TColor(0x20000000);
}

// ----- titles, legend, axes ----------------------------------------------------------------------

VCL_DEFINE_CLASS(TChartTitle, TPersistent, [](ClassBuilder<TChartTitle>& b) {
    b.Obj<&TChartTitle::Text, &TChartTitle::SetText>("Text", VCL_CLASS_TYPE(TStrings));
    b.Bool<&TChartTitle::Visible, &TChartTitle::SetVisible>("Visible", true);
})

TChartTitle::TChartTitle(std::function<void()> changed) : text_(new TStringList), changed_(std::move(changed))
{
    // Edits made directly on the list reach the owner through this hook, which is why SetText
    // needs no Changed() of its own.
    text_->OnChange = [this] { Changed(); };
}

// Members are destroyed in reverse order, so changed_ goes before text_. Unhooking first keeps the
// list from calling back into a title that is being taken apart.
TChartTitle::~TChartTitle() { text_->OnChange = nullptr; }

// The lines "Sales" and "North" become the single title "Sales North".
QString TChartTitle::Caption() const { return text_->ToStringList().join(u' '); }

void TChartTitle::Assign(TPersistent* source)
{
    if (auto* t = As<TChartTitle>(source)) {
        // Only the values are copied. The callback stays the target's own, so the chart that owns
        // this title is the one redrawn.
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
    // A maximum or minimum of 0 is not stored; the fields start at 0, so reading the form back
    // gives the same axis.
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
        // The fields are set directly and reported once, so copying an axis causes one
        // notification instead of the five its setters would give.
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
    // A data link attaches to a data source, while a series names its dataset directly. Each link
    // therefore owns a private TDataSource, and SetDataSource of the series only changes the
    // dataset behind it.
    explicit Link(TChartSeries* s) : series_(s) { source_.reset(new TDataSource(nullptr)); SetDataSource(source_.get()); }
    // Detaches while source_ still exists; the member is destroyed after this body has run.
    ~Link() override { SetDataSource(nullptr); }
    TDataSource* Source() const { return source_.get(); }

protected:
    // Opening is followed by a data set change, which reads the points; a close clears them.
    void ActiveChanged() override
    {
        // A close does not depend on AutoRefresh: CheckDataSource finds the dataset inactive and
        // leaves the series empty. An opening is left to DataSetChanged, so with AutoRefresh off
        // it reads nothing by itself.
        if (!Active()) series_->CheckDataSource();
    }
    void DataSetChanged() override { Refresh(); }
    void DataSetScrolled(int) override {}
    // The fields may be different ones now, so the points are read again whatever AutoRefresh
    // says.
    void LayoutChanged() override { series_->CheckDataSource(); }
    void RecordChanged(TField*) override {}

private:
    void Refresh()
    {
        // A series in a plain TChart, or in no chart, gives nullptr here and ignores data changes.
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
        // Goes through the setter so that the series is told and the chart redrawn.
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
    // The link goes first, so no dataset event can reach a series that is being destroyed. After
    // BeforeDestruction has run, chart_ is already null and the removal is skipped.
    link_.reset();
    if (chart_) chart_->RemoveSeries(this);
}

void TChartSeries::BeforeDestruction()
{
    link_.reset();
    // Takes the series out of its chart while it is still a complete object. With chart_ null, the
    // CheckDataSource and Changed calls made on the way do nothing.
    SetParentChart(nullptr);
    TComponent::BeforeDestruction();
}

void TChartSeries::SetParentChart(TCustomChart* c)
{
    // The old chart lets go before the new one takes the series, so it is never in two lists.
    // AddSeries draws it with the points it has; once chart_ is set, CheckDataSource can see
    // whether this is a data chart and replace them.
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
    // A parent that is not a chart is ignored and the series keeps the chart it has.
    if (auto* chart = As<TCustomChart>(c)) SetParentChart(chart);
}

void TChartSeries::SetDataSource(TDataSet* ds)
{
    SetReference(dataSet_, ds);
    // The link is made with the first dataset, so a series filled in code has none. Once made it
    // stays, with an empty source when the dataset is taken away.
    if (ds && !link_) link_ = std::make_unique<Link>(this);
    if (link_) link_->Source()->SetDataSet(ds);
    // With ds null this returns at once: the points last read stay in the series until Clear() or
    // another dataset replaces them.
    CheckDataSource();
}

void TChartSeries::Notification(TComponent* c, TOperation op)
{
    TComponent::Notification(c, op);
    if (op == opRemove && c == dataSet_) {
        // Cleared before the source is told, so that any callback from the link finds no dataset
        // and returns instead of reading one that is going away.
        dataSet_ = nullptr;
        if (link_) link_->Source()->SetDataSet(nullptr);
    }
}

void TChartSeries::CheckDataSource()
{
    // Only a data chart's series read from a dataset; in a plain TChart the points added in code
    // are kept. During loading the field names may not all be set yet, so the chart's Loaded()
    // calls this again. Returning here leaves the points as they are, while going on always
    // replaces them.
    if (!As<TDBChart>(chart_) || !dataSet_ || IsLoading()) return;
    points_.clear();
    TDataSet* ds = dataSet_;
    // A closed dataset or an unknown Y field leaves y null: the series ends up empty and is still
    // redrawn by the Changed() at the end.
    TField* y = ds->Active() ? ds->FindField(yValues_) : nullptr;
    if (y) {
        TField* x = ds->FindField(xValues_);
        TField* label = ds->FindField(xLabels_);
        // Every row, read without moving the dataset's record.
        while (ds->FetchMoreRecords(4096) > 0) {}
        // The loop above fetches in blocks until no more rows arrive, so this count covers the
        // whole dataset. Records are numbered from 1, hence the loop from 1 to n.
        const int n = ds->FetchedRecordCount();
        points_.reserve(size_t(n));
        for (int i = 1; i <= n; ++i) {
            const QVariant yv = ds->FieldValueAt(i, y);
            // Without an X field the points are numbered from 0: record 1 gets x 0, record 2 gets
            // x 1.
            const double xv = x ? ds->FieldValueAt(i, x).toDouble() : double(i - 1);
            // The label is the field's display text, not its raw value. A Y value that QVariant
            // cannot turn into a number is plotted as 0.
            points_.push_back({xv, yv.toDouble(), label ? label->DisplayTextOf(ds->FieldValueAt(i, label)) : QString()});
        }
    }
    Changed();
}

// The next x is the number of points present: 0 for an empty series, 3 after three points.
int TChartSeries::Add(double y, const QString& label) { return AddXY(double(points_.size()), y, label); }

int TChartSeries::AddXY(double x, double y, const QString& label)
{
    points_.push_back({x, y, label});
    Changed();
    // The index of the new point, valid for Points() until the points are cleared or read again.
    return int(points_.size()) - 1;
}

void TChartSeries::Clear()
{
    points_.clear();
    Changed();
}

void TChartSeries::Changed()
{
    // Silent while loading, since the chart redraws once in its own Loaded(). A series without a
    // chart has nothing to redraw.
    if (chart_ && !IsLoading()) chart_->SeriesChanged();
}

// ----- the chart control -----------------------------------------------------------------------

namespace {
template <class C>
void ChartProps(ClassBuilder<C>& b)
{
    using namespace controls;
    // Shared by TChart and TDBChart. The chart's own properties are registered between the
    // inherited ones so that the names run alphabetically, with the events last.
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

// The base publishes nothing itself; each concrete chart class does so through ChartProps.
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
    // The pieces above report changes to Rebuild, which stops while there is no widget, so
    // defaults can be set here without drawing.
    title_->Text()->SetStrings({QStringLiteral("TChart")});
}

TCustomChart::~TCustomChart()
{
    // Walks a copy, because each SetParentChart(nullptr) erases its series from series_ through
    // RemoveSeries.
    for (TChartSeries* s : std::vector<TChartSeries*>(series_)) s->SetParentChart(nullptr);
}

void TCustomChart::BeforeDestruction()
{
    // Removed on its own (not with its form), the chart takes its series along.
    const bool alone = !Owner() || !Owner()->IsDestroying();
    // A copy for two reasons: detaching empties series_, and the list is still needed afterwards
    // to free the series.
    std::vector<TChartSeries*> series = series_;
    for (TChartSeries* s : series) s->SetParentChart(nullptr);
    // When the owner is itself being destroyed it frees its components, and freeing them here too
    // would destroy them twice. A series without an owner belongs to whoever made it and is only
    // detached.
    if (alone)
        for (TChartSeries* s : series)
            if (s->Owner()) s->Free();
    TCustomControl::BeforeDestruction();
}

void TCustomChart::AddSeries(TChartSeries* s)
{
    // Adding a series twice has no effect on the list. This does not set the series' own chart
    // pointer, so attaching goes through TChartSeries::SetParentChart, which keeps both sides in
    // step.
    if (std::find(series_.begin(), series_.end(), s) == series_.end()) series_.push_back(s);
    Rebuild();
}

void TCustomChart::RemoveSeries(TChartSeries* s)
{
    series_.erase(std::remove(series_.begin(), series_.end(), s), series_.end());
    // The series are detached during destruction too, when there is no point in drawing the rest.
    if (!IsDestroying()) Rebuild();
}

void TCustomChart::GetChildren(const std::function<void(TComponent*)>& proc, TComponent* root)
{
    // Only series owned by root are reported as children.
    for (TChartSeries* s : series_)
        if (s->Owner() == root) proc(s);
    TCustomControl::GetChildren(proc, root);
}

void TCustomChart::Loaded()
{
    TCustomControl::Loaded();
    // Reads and redraws were held back during loading and are made up for here. This must follow
    // the base call, since Rebuild returns while IsLoading() holds; the last Rebuild also covers
    // charts whose series read nothing.
    for (TChartSeries* s : series_) s->CheckDataSource();
    Rebuild();
}

namespace {
// The chart view module, loaded with the first chart made; nullptr (the
// reason in `problem`) when it is missing.
const dbcontrols::chartview::Functions* ChartViewModule(QString& problem)
{
    static const dbcontrols::chartview::Functions* functions = nullptr;
    static QString failure;
    // The module is tried once per run. Success is remembered in functions and failure in the
    // non-empty message, so later charts get the same answer without another attempt.
    if (!functions && failure.isEmpty()) {
        auto get = reinterpret_cast<dbcontrols::chartview::GetFunctions>(
            rtti::LoadModuleFunction(QStringLiteral("velmora_charts"), dbcontrols::chartview::kGetFunctionsName, failure));
        if (get) functions = get();
        else failure = QStringLiteral("Os gráficos não estão disponíveis: o módulo não pôde ser carregado (%1).").arg(failure);
    }
    problem = failure;
    return functions;
}
} // namespace

QWidget* TCustomChart::CreateWidget(QWidget* parent)
{
    QString problem;
    if (const auto* module = ChartViewModule(problem)) {
        QWidget* view = module->createView(parent);
        // In a scroll area the mouse events arrive at the viewport, not at the view itself, so the
        // viewport has to be attached for the control to receive them.
        if (auto* area = qobject_cast<QAbstractScrollArea*>(view)) ControlEventFilter::AttachChild(area->viewport(), this);
        return view;
    }
    // Without the module the control still takes its place and says why it is empty.
    auto* label = new QLabel(problem, parent);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

void TCustomChart::InitWidget(QWidget* w)
{
    TCustomControl::InitWidget(w);
    // First drawing: changes made before there was a widget were dropped by Rebuild.
    Rebuild();
}

QChart* TCustomChart::QtChart() const
{
    QString problem;
    const auto* module = ChartViewModule(problem);
    // nullptr without the module, before the widget exists, and when the widget is the label that
    // stands in for the view.
    return module && widget_ ? module->chartOf(widget_.data()) : nullptr;
}

QColor TCustomChart::SeriesQColor(int index) const
{
    // The index is not checked and must lie in 0 to SeriesCount() - 1. It counts inactive series
    // too, so switching one off does not recolour the others. The palette has 12 colours and
    // repeats: index 0 is red, and so is index 12.
    const TChartSeries* s = series_[size_t(index)];
    if (s->SeriesColor() != kChartPicksColor) return ToQColor(s->SeriesColor());
    static const TColor palette[] = {clRed, clGreen, clYellow, clBlue, clFuchsia, clTeal, clNavy, clMaroon, clLime,
                                     clPurple, clOlive, clAqua};
    return ToQColor(palette[size_t(index) % std::size(palette)]);
}

void TCustomChart::Rebuild()
{
    QString problem;
    const auto* module = ChartViewModule(problem);
    // chartOf is null for the label shown without the module. The building_ counter stops
    // re-entry: a change reported while a plan is being made or shown does not start a second
    // rebuild.
    if (!module || !widget_ || !module->chartOf(widget_.data()) || IsLoading() || IsDestroying() || building_) return;
    ++building_;
    using dbcontrols::chartview::SeriesDescription;
    dbcontrols::chartview::ChartDescription plan;
    // The description has no flag for a hidden title; an empty text stands for it.
    plan.title = title_->Visible() ? title_->Caption() : QString();
    plan.back = ToQColor(backColor_);
    // Depth is for the shapes that read as solid (bars, areas, pie slices); a
    // chart of lines and points stays flat.
    for (const TChartSeries* s : series_)
        plan.depth = plan.depth || (view3D_ && s->Active() && s->SeriesKind() != TChartSeries::Kind::Line &&
                                    s->SeriesKind() != TChartSeries::Kind::Point);
    plan.legendVisible = legend_->Visible();
    // Indexed by the legend's alignment, so the order must follow TLegendAlignment: laRight is 1
    // and picks Qt::AlignRight.
    const Qt::Alignment where[] = {Qt::AlignLeft, Qt::AlignRight, Qt::AlignTop, Qt::AlignBottom};
    plan.legendAlignment = int(where[int(legend_->Alignment())]);
    auto axis = [](const TChartAxis* a) {
        dbcontrols::chartview::AxisDescription r;
        r.title = a->Title();
        r.visible = a->Visible();
        r.automatic = a->Automatic();
        r.minimum = a->Minimum();
        r.maximum = a->Maximum();
        return r;
    };
    plan.left = axis(leftAxis_.get());
    plan.bottom = axis(bottomAxis_.get());
    for (int i = 0; i < int(series_.size()); ++i) {
        TChartSeries* s = series_[size_t(i)];
        // Skipped series still use up their i, which keeps the automatic colours of the rest
        // stable.
        if (!s->Active()) continue;
        SeriesDescription q;
        // The cast works only while both Kind enums list the same names in the same order, Pie
        // being 3 in each. A new kind has to be added to both at the same place.
        q.kind = SeriesDescription::Kind(int(s->SeriesKind()));
        // An untitled series appears under its component name.
        q.name = s->Title().isEmpty() ? s->Name() : s->Title();
        q.color = SeriesQColor(i);
        q.marks = s->Marks()->Visible();
        q.inLegend = s->ShowInLegend();
        q.points.reserve(size_t(s->Count()));
        for (int k = 0; k < s->Count(); ++k) q.points.push_back({s->Points(k).x, s->Points(k).y, s->Points(k).label});
        plan.series.push_back(std::move(q));
    }
    // The plan is a local and ends with this call, so the module must not keep the pointer; Show
    // copies what it needs into the new chart.
    module->show(widget_.data(), &plan);
    --building_;
}

void TDBChart::RefreshData()
{
    // Works whatever AutoRefresh says, and is the way to update the points when it is off. Series
    // without a dataset keep theirs.
    for (int i = 0; i < SeriesCount(); ++i) Series(i)->CheckDataSource();
}
