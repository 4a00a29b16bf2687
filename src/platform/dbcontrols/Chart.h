#pragma once
// Charts on Qt Charts: a chart control holds series (bar, line, area, pie,
// point) that are components of the form, written inside their chart as
// fields are inside their dataset. A data chart's series read their points
// from a dataset's fields.
#include "platform/controls/Controls.h"
#include "platform/data/DB.h"

#include <QPointer>

class TCustomChart;
class TDataSource;

VCL_ENUM(TLegendAlignment, laLeft, laRight, laTop, laBottom)

class TChartTitle : public TPersistent {
    VCL_DECLARE_CLASS(TChartTitle)
public:
    explicit TChartTitle(std::function<void()> changed = {});
    ~TChartTitle() override;
    TStrings* Text() const { return text_.get(); }
    void SetText(TStrings* s) { text_->Assign(s); }
    bool Visible() const { return visible_; }
    void SetVisible(bool v) { visible_ = v; Changed(); }
    QString Caption() const;  // the lines as one text
    void Assign(TPersistent* source) override;

private:
    void Changed() { if (changed_) changed_(); }
    std::unique_ptr<TStringList> text_;
    bool visible_ = true;
    std::function<void()> changed_;
};

class TChartLegend : public TPersistent {
    VCL_DECLARE_CLASS(TChartLegend)
public:
    explicit TChartLegend(std::function<void()> changed = {}) : changed_(std::move(changed)) {}
    bool Visible() const { return visible_; }
    void SetVisible(bool v) { visible_ = v; if (changed_) changed_(); }
    TLegendAlignment Alignment() const { return alignment_; }
    void SetAlignment(TLegendAlignment a) { alignment_ = a; if (changed_) changed_(); }
    void Assign(TPersistent* source) override;

private:
    bool visible_ = true;
    TLegendAlignment alignment_ = laRight;
    std::function<void()> changed_;
};

class TChartAxis : public TPersistent {
    VCL_DECLARE_CLASS(TChartAxis)
public:
    explicit TChartAxis(std::function<void()> changed = {}) : changed_(std::move(changed)) {}
    const QString& Title() const { return title_; }
    void SetTitle(const QString& s) { title_ = s; Changed(); }
    bool Visible() const { return visible_; }
    void SetVisible(bool v) { visible_ = v; Changed(); }
    bool Automatic() const { return automatic_; }
    void SetAutomatic(bool v) { automatic_ = v; Changed(); }
    double Minimum() const { return minimum_; }
    void SetMinimum(double v) { minimum_ = v; Changed(); }
    double Maximum() const { return maximum_; }
    void SetMaximum(double v) { maximum_ = v; Changed(); }
    void Assign(TPersistent* source) override;

private:
    void Changed() { if (changed_) changed_(); }
    QString title_;
    bool visible_ = true, automatic_ = true;
    double minimum_ = 0, maximum_ = 0;
    std::function<void()> changed_;
};

// The marks of a series: each point's value written beside it.
class TSeriesMarks : public TPersistent {
    VCL_DECLARE_CLASS(TSeriesMarks)
public:
    explicit TSeriesMarks(std::function<void()> changed = {}) : changed_(std::move(changed)) {}
    bool Visible() const { return visible_; }
    void SetVisible(bool v) { visible_ = v; if (changed_) changed_(); }
    void Assign(TPersistent* source) override;

private:
    bool visible_ = false;
    std::function<void()> changed_;
};

// One series: its points, given in code or read from a dataset.
class TChartSeries : public TComponent {
    VCL_DECLARE_CLASS(TChartSeries)
public:
    explicit TChartSeries(TComponent* owner);
    ~TChartSeries() override;
    void BeforeDestruction() override;

    TCustomChart* ParentChart() const { return chart_; }
    void SetParentChart(TCustomChart* c);
    const QString& Title() const { return title_; }
    void SetTitle(const QString& s) { title_ = s; Changed(); }
    TColor SeriesColor() const { return color_; }
    void SetSeriesColor(TColor c) { color_ = c; Changed(); }
    bool Active() const { return active_; }
    void SetActive(bool v) { active_ = v; Changed(); }
    bool ShowInLegend() const { return showInLegend_; }
    void SetShowInLegend(bool v) { showInLegend_ = v; Changed(); }
    TSeriesMarks* Marks() const { return marks_.get(); }
    void SetMarks(TSeriesMarks* m) { marks_->Assign(m); }

    // Where the points come from: a dataset's fields (labels, X and Y values).
    TDataSet* DataSource() const { return dataSet_; }
    void SetDataSource(TDataSet* ds);
    const QString& XLabelsSource() const { return xLabels_; }
    void SetXLabelsSource(const QString& s) { xLabels_ = s; CheckDataSource(); }
    const QString& XValuesSource() const { return xValues_; }
    void SetXValuesSource(const QString& s) { xValues_ = s; CheckDataSource(); }
    const QString& YValuesSource() const { return yValues_; }
    void SetYValuesSource(const QString& s) { yValues_ = s; CheckDataSource(); }
    // Reads the points again from the dataset, when one is set and open.
    void CheckDataSource();

    struct Point {
        double x, y;
        QString label;
    };
    int Count() const { return int(points_.size()); }
    const Point& Points(int i) const { return points_[size_t(i)]; }
    int Add(double y, const QString& label = {});
    int AddXY(double x, double y, const QString& label = {});
    void Clear();
    // The chart's kind, for the editor and the Qt series made from it.
    enum class Kind { Bar, Line, Area, Pie, Point };
    virtual Kind SeriesKind() const = 0;

    // Written inside its chart; one without a chart is written with its owner's other components.
    bool HasParent() const override { return chart_ != nullptr; }
    TComponent* GetParentComponent() const override;
    void SetParentComponent(TComponent* c) override;
    void Notification(TComponent* c, TOperation op) override;

private:
    class Link;
    void Changed();
    TCustomChart* chart_ = nullptr;
    QString title_;
    TColor color_ = TColor(0x20000000);  // the chart picks one
    bool active_ = true, showInLegend_ = true;
    TDataSet* dataSet_ = nullptr;
    QString xLabels_, xValues_, yValues_;
    std::vector<Point> points_;
    std::unique_ptr<TSeriesMarks> marks_;
    std::unique_ptr<Link> link_;
};

#define VELMORA_SERIES_CLASS(Cls, K)                      \
    class Cls : public TChartSeries {                     \
        VCL_DECLARE_CLASS(Cls)                            \
    public:                                               \
        using TChartSeries::TChartSeries;                 \
        Kind SeriesKind() const override { return K; }    \
    };

VELMORA_SERIES_CLASS(TBarSeries, Kind::Bar)
VELMORA_SERIES_CLASS(TLineSeries, Kind::Line)
VELMORA_SERIES_CLASS(TAreaSeries, Kind::Area)
VELMORA_SERIES_CLASS(TPieSeries, Kind::Pie)
VELMORA_SERIES_CLASS(TPointSeries, Kind::Point)

class TCustomChart : public TCustomControl {
    VCL_DECLARE_CLASS(TCustomChart)
public:
    explicit TCustomChart(TComponent* owner);
    ~TCustomChart() override;
    void BeforeDestruction() override;

    TChartTitle* Title() const { return title_.get(); }
    void SetTitle(TChartTitle* t) { title_->Assign(t); }
    TChartLegend* Legend() const { return legend_.get(); }
    void SetLegend(TChartLegend* l) { legend_->Assign(l); }
    TChartAxis* LeftAxis() const { return leftAxis_.get(); }
    void SetLeftAxis(TChartAxis* a) { leftAxis_->Assign(a); }
    TChartAxis* BottomAxis() const { return bottomAxis_.get(); }
    void SetBottomAxis(TChartAxis* a) { bottomAxis_->Assign(a); }
    // Drawn with depth: a chart with bars, areas or a pie casts a shadow.
    bool View3D() const { return view3D_; }
    void SetView3D(bool v) { view3D_ = v; Rebuild(); }
    TColor BackColor() const { return backColor_; }
    void SetBackColor(TColor c) { backColor_ = c; Rebuild(); }

    int SeriesCount() const { return int(series_.size()); }
    TChartSeries* Series(int i) const { return series_[size_t(i)]; }
    void AddSeries(TChartSeries* s);
    void RemoveSeries(TChartSeries* s);
    void SeriesChanged() { Rebuild(); }
    // The Qt chart as it shows now (rebuilt when anything changes).
    class QChart* QtChart() const;
    // The colour a series without one of its own is drawn with.
    QColor SeriesQColor(int index) const;

    void GetChildren(const std::function<void(TComponent*)>& proc, TComponent* root) override;
    void Loaded() override;

protected:
    QWidget* CreateWidget(QWidget* parent) override;
    void InitWidget(QWidget* w) override;
    void Rebuild();

private:
    std::unique_ptr<TChartTitle> title_;
    std::unique_ptr<TChartLegend> legend_;
    std::unique_ptr<TChartAxis> leftAxis_, bottomAxis_;
    std::vector<TChartSeries*> series_;
    bool view3D_ = true;
    TColor backColor_ = clWhite;
    int building_ = 0;
};

class TChart : public TCustomChart {
    VCL_DECLARE_CLASS(TChart)
public:
    using TCustomChart::TCustomChart;
};

// A chart whose series read their points from datasets; AutoRefresh follows
// every change of the data.
class TDBChart : public TCustomChart {
    VCL_DECLARE_CLASS(TDBChart)
public:
    using TCustomChart::TCustomChart;
    bool AutoRefresh() const { return autoRefresh_; }
    void SetAutoRefresh(bool v) { autoRefresh_ = v; }
    void RefreshData();

private:
    bool autoRefresh_ = true;
};

namespace dbcontrols {
// The chart editor: series, their kind, source fields, titles and colours.
// Texts are Portuguese unless the language is 1033. Returns whether the user
// confirmed; the chart changes only then. Anything but a chart does nothing.
bool EditChart(TComponent* chart, int languageId);
// Replaceable for tests: runs the editor dialog modally (by default exec()).
extern std::function<int(class QDialog*)> RunChartEditorRoutine;
} // namespace dbcontrols
