#pragma once
// What a chart control hands to the chart view module (ChartViewModule.cpp),
// which draws it with Qt Charts: the module is loaded with the first chart
// shown, so Qt Charts and its OpenGL libraries are not loaded at start-up.
#include <QColor>
#include <QString>
#include <vector>

class QChart;
class QWidget;

namespace dbcontrols::chartview {

struct SeriesDescription {
    enum class Kind { Bar, Line, Area, Pie, Point };
    struct Point {
        double x = 0, y = 0;
        QString label;
    };
    Kind kind = Kind::Bar;
    QString name;
    QColor color;
    bool marks = false;
    bool inLegend = true;
    std::vector<Point> points;
};

struct AxisDescription {
    QString title;
    bool visible = true;
    bool automatic = true;
    double minimum = 0, maximum = 0;
};

struct ChartDescription {
    QString title;
    QColor back;
    bool legendVisible = true;
    int legendAlignment = 0;  // a Qt::Alignment
    bool depth = false;       // the shadow of bars, areas and pies
    AxisDescription left, bottom;
    std::vector<SeriesDescription> series;  // the active ones, in order
};

// The module's entry points.
struct Functions {
    QWidget* (*createView)(QWidget* parent);
    void (*show)(QWidget* view, const ChartDescription* chart);  // replaces what the view showed
    QChart* (*chartOf)(QWidget* view);                    // nullptr for another widget
};
using GetFunctions = const Functions* (*)();
inline constexpr char kGetFunctionsName[] = "velmora_chart_view_functions";

} // namespace dbcontrols::chartview
