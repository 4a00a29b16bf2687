#pragma once
// The glue between controls and their Qt widgets: the event filter that turns
// Qt input into control events, and the widget that paints through a control.
#include <QHash>
#include <QObject>
#include <QWidget>

class TControl;

class ControlEventFilter : public QObject {
public:
    static ControlEventFilter* Instance();
    // Marks `w` as the widget of `c` and routes its input to `c`.
    static void Attach(QWidget* w, TControl* c);
    // Children of composite widgets (a combo box's editor) route to the same control.
    static void AttachChild(QWidget* child, TControl* c);
    static void Detach(QWidget* w);
    // The control of each attached widget.
    static QHash<const QWidget*, TControl*>& Owners();

protected:
    bool eventFilter(QObject* obj, QEvent* event) override;

private:
    bool Route(QObject* obj, QEvent* event);
};

// A plain widget whose painting is the control's Paint().
class PaintedWidget : public QWidget {
public:
    PaintedWidget(TControl* control, QWidget* parent);
    void Detach() { control_ = nullptr; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    TControl* control_;
};

// Background painting that stays inside a control's bounds in its parent.
void SetWidgetBackground(QWidget* w, const QColor& c, bool fill);
