// The designer engine on a form of 1,000 controls: a drag of 20 selected
// controls across 500 pointer moves, and a frame selection over the whole form.
// Side by side, in the same run, the same pointer events go to a plain Qt
// widget whose mouse handlers do nothing (the baseline), and to the same form
// with the engine's EditMode off. Rounds alternate; the medians are printed
// with the ratio engine / baseline.
//
// Each figure is taken twice: "dispatch" sends the events only; "+paint" also
// runs the event loop after every move, so the outline is drawn as on screen.
// Run with QT_QPA_PLATFORM=offscreen (the form fits the 800 x 600 offscreen
// screen); BENCH_ROUNDS=n changes the number of rounds (default 5),
// BENCH_MOVES=n the moves of a drag, BENCH_MODE=dispatch or paint runs one half.
#include "velmora/designer/DesignerRegistration.h"
#include "velmora/designer/RTDesigner.h"
#include "platform/controls/ExtCtrls.h"
#include "platform/controls/Forms.h"
#include "platform/controls/Registration.h"
#include "platform/controls/StdCtrls.h"

#include <QApplication>
#include <QPointer>
#include <QTest>
#include <QWidget>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>
#include "../support/BenchTiming.h"

using bench::Median;

using bench::Clock;

namespace {

constexpr int kControls = 1000;
constexpr int kColumns = 40;
constexpr int kSelected = 20;
int kMoves = 500;  // BENCH_MOVES changes it (a short run for a profiler)
constexpr int kFrameMoves = 20;
constexpr int kFormW = 760, kFormH = 570;
const QPoint kFrameStart(4, 4);                    // the empty margin: a press there starts a frame
const QPoint kFrameEnd(kFormW - 8, kFormH - 8);    // beyond the last control

QRect Cell(int i) { return QRect(20 + (i % kColumns) * 18, 20 + (i / kColumns) * 21, 16, 19); }

// Pointer offsets of the drag: a triangle wave on each axis, back and forth
// across a few hundred pixels, never leaving the form.
QPoint DragOffset(int i)
{
    auto tri = [](int k, int period, int amp) {
        const int t = k % period;
        return (t < period / 2 ? t : period - t) * amp * 2 / period;
    };
    return QPoint(tri(i, 100, 300) - 150, tri(i, 140, 200) - 100);
}

// The baseline: a window whose mouse handlers do nothing.
class PlainSurface : public QWidget {
protected:
    void mousePressEvent(QMouseEvent*) override {}
    void mouseMoveEvent(QMouseEvent*) override {}
    void mouseReleaseEvent(QMouseEvent*) override {}
};

// Sends input at points in a window's client coordinates to the widget a real
// pointer would reach: the one under the point, or the one that took the press
// while the button is held.
class Pointer {
public:
    explicit Pointer(QWidget* window) : window_(window) {}
    void Press(QPoint p)
    {
        grabber_ = Receiver(p);
        held_ = true;
        QTest::mousePress(grabber_, Qt::LeftButton, {}, grabber_->mapFrom(window_, p));
    }
    void MoveTo(QPoint p)
    {
        QWidget* t = Receiver(p);
        QTest::mouseMove(t, t->mapFrom(window_, p));
    }
    void Release(QPoint p)
    {
        QWidget* t = Receiver(p);
        held_ = false;
        QTest::mouseRelease(t, Qt::LeftButton, {}, t->mapFrom(window_, p));
    }

private:
    QWidget* Receiver(QPoint p)
    {
        if (held_ && grabber_) return grabber_;
        QWidget* t = window_->childAt(p);
        return t ? t : window_;
    }
    QWidget* window_;
    QPointer<QWidget> grabber_;
    bool held_ = false;
};

double Ms(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double, std::milli>(b - a).count(); }

struct DragTimes { double press = 0, move = 0, release = 0; };  // ms; move is per pointer move

DragTimes Drag(QWidget* window, QPoint from, bool paint)
{
    Pointer ptr(window);
    DragTimes t;
    auto t0 = Clock::now();
    ptr.Press(from);
    if (paint) QApplication::processEvents();
    auto t1 = Clock::now();
    for (int i = 1; i <= kMoves; ++i) {
        ptr.MoveTo(from + DragOffset(i));
        if (paint) QApplication::processEvents();
    }
    auto t2 = Clock::now();
    ptr.Release(from + DragOffset(kMoves));
    if (paint) QApplication::processEvents();
    auto t3 = Clock::now();
    t.press = Ms(t0, t1);
    t.move = Ms(t1, t2) / kMoves;
    t.release = Ms(t2, t3);
    return t;
}

// One frame gesture, from the empty corner to past the last control; ms in all.
double Frame(QWidget* window, bool paint)
{
    Pointer ptr(window);
    auto t0 = Clock::now();
    ptr.Press(kFrameStart);
    for (int i = 1; i <= kFrameMoves; ++i) {
        ptr.MoveTo(kFrameStart + (kFrameEnd - kFrameStart) * i / kFrameMoves);
        if (paint) QApplication::processEvents();
    }
    ptr.Release(kFrameEnd);
    if (paint) QApplication::processEvents();
    return Ms(t0, Clock::now());
}

struct Bench {
    TForm* form = nullptr;
    TRTDesigner* designer = nullptr;
    std::vector<TControl*> controls;
    PlainSurface* plain = nullptr;

    void Build()
    {
        form = new TForm(nullptr);
        form->SetName("FormBench");
        form->SetBounds(0, 0, kFormW, kFormH);
        for (int i = 0; i < kControls; ++i) {
            TControl* c = nullptr;
            switch (i % 4) {
            case 0: c = new TButton(form); break;
            case 1: c = new TLabel(form); break;
            case 2: c = new TPanel(form); break;
            default: c = new TCheckBox(form); break;
            }
            c->SetName(QStringLiteral("C%1").arg(i));
            const QRect r = Cell(i);
            c->SetBounds(r.x(), r.y(), r.width(), r.height());
            c->SetParent(form);
            controls.push_back(c);
        }
        form->Show();
        designer = new TRTDesigner(form);
        designer->SetBaseControl(form);
        plain = new PlainSurface;
        // Beside the screen, so that it never stands over the form where the
        // engine looks for the window under the pointer.
        plain->setGeometry(2 * kFormW, 0, kFormW, kFormH);
        plain->show();
        Activate(form->Widget());
    }

    static void Activate(QWidget* w)
    {
        w->raise();
        w->activateWindow();
        QApplication::setActiveWindow(w);
        if (!QTest::qWaitForWindowActive(w)) std::fprintf(stderr, "warning: window not active\n");
        QApplication::processEvents();
    }

    // The 20 dragged controls: a row's worth in the middle of the form.
    TControl* Dragged(int k) const { return controls[size_t(12 * kColumns + 10 + k)]; }
    QPoint DragFrom() const
    {
        TControl* c = Dragged(0);
        return c->ClientOrigin() - form->ClientOrigin() + QPoint(c->Width() / 2, c->Height() / 2);
    }

    void Reset()
    {
        designer->UnselectAll();
        for (int k = 0; k < kSelected; ++k) {
            const QRect r = Cell(12 * kColumns + 10 + k);
            Dragged(k)->SetBounds(r.x(), r.y(), r.width(), r.height());
        }
        designer->ClearUndo();
        QApplication::processEvents();
    }

    DragTimes EngineDrag(bool paint)
    {
        designer->SetEditMode(true);
        Reset();
        for (int k = 0; k < kSelected; ++k) designer->SelectControl(Dragged(k));
        QApplication::processEvents();
        DragTimes t = Drag(form->Widget(), DragFrom(), paint);
        if (designer->SelectedCount() != kSelected || designer->UndoCount() != 1 ||
            Dragged(kSelected - 1)->Left() == Cell(12 * kColumns + 10 + kSelected - 1).x())
            std::fprintf(stderr, "warning: the drag did not move the selection (%d selected, %d undo)\n",
                         designer->SelectedCount(), designer->UndoCount());
        return t;
    }

    double EngineFrame(bool paint)
    {
        designer->SetEditMode(true);
        Reset();
        const double ms = Frame(form->Widget(), paint);
        if (designer->SelectedCount() != kControls)
            std::fprintf(stderr, "warning: the frame selected %d controls\n", designer->SelectedCount());
        return ms;
    }

    DragTimes OffDrag(bool paint)
    {
        designer->SetEditMode(false);
        Reset();
        DragTimes t = Drag(form->Widget(), DragFrom(), paint);
        designer->SetEditMode(true);
        return t;
    }

    double OffFrame(bool paint)
    {
        designer->SetEditMode(false);
        Reset();
        const double ms = Frame(form->Widget(), paint);
        designer->SetEditMode(true);
        return ms;
    }

    // The plain window takes the input with the engine off, so only the
    // application-wide filter stands between the event and the empty handler.
    DragTimes PlainDrag(bool paint)
    {
        designer->SetEditMode(false);
        DragTimes t = Drag(plain, DragFrom(), paint);
        designer->SetEditMode(true);
        return t;
    }

    double PlainFrame(bool paint)
    {
        designer->SetEditMode(false);
        const double ms = Frame(plain, paint);
        designer->SetEditMode(true);
        return ms;
    }
};

struct Series { std::vector<double> press, move, release, frame; };

void Add(Series& s, const DragTimes& d, double frame)
{
    s.press.push_back(d.press);
    s.move.push_back(d.move);
    s.release.push_back(d.release);
    s.frame.push_back(frame);
}

void Report(const char* mode, const Series& eng, const Series& off, const Series& plain)
{
    auto row = [](const char* what, const std::vector<double>& e, const std::vector<double>& o,
                  const std::vector<double>& p, double scale, const char* unit) {
        const double me = Median(e) * scale, mo = Median(o) * scale, mp = Median(p) * scale;
        std::printf("  %-22s engine %10.3f %s   edit-off %9.3f %s   plain %9.3f %s   ratio %8.1f\n", what, me,
                    unit, mo, unit, mp, unit, mp > 0 ? me / mp : 0.0);
    };
    std::printf("%s\n", mode);
    row("per pointer move", eng.move, off.move, plain.move, 1000.0, "us");
    row("drag press", eng.press, off.press, plain.press, 1.0, "ms");
    row("drag release (20 moved)", eng.release, off.release, plain.release, 1.0, "ms");
    row("frame selection", eng.frame, off.frame, plain.frame, 1.0, "ms");
    const double perMove = Median(eng.move);
    std::printf("  target: under 2 ms per move -> %s (%.3f ms)\n", perMove < 2.0 ? "met" : "NOT met", perMove);
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    InitApplication();
    controls::RegisterClasses();
    RegisterDesignerComponents();
    const int rounds = std::max(1, std::atoi(qEnvironmentVariable("BENCH_ROUNDS", "5").toLatin1().constData()));

    Bench b;
    b.Build();
    kMoves = std::max(1, std::atoi(qEnvironmentVariable("BENCH_MOVES", "500").toLatin1().constData()));
    std::printf("form: %d controls (buttons, labels, panels, check boxes); drag: %d selected, %d moves; "
                "frame: %d moves over the form; %d rounds, medians\n",
                kControls, kSelected, kMoves, kFrameMoves, rounds);

    const QString mode = qEnvironmentVariable("BENCH_MODE");
    for (bool paint : {false, true}) {
        if (!mode.isEmpty() && mode != QLatin1String(paint ? "paint" : "dispatch")) continue;
        // Warm every path once: styles, fonts, the overlay, the handles.
        b.EngineDrag(paint), b.EngineFrame(paint), b.OffDrag(paint), b.OffFrame(paint);
        b.PlainDrag(paint), b.PlainFrame(paint);
        Series eng, off, plain;
        for (int r = 0; r < rounds; ++r) {
            // Each baseline runs right after the engine, on the same form state.
            const DragTimes ed = b.EngineDrag(paint);
            Add(eng, ed, b.EngineFrame(paint));
            const DragTimes od = b.OffDrag(paint);
            Add(off, od, b.OffFrame(paint));
            const DragTimes pd = b.PlainDrag(paint);
            Add(plain, pd, b.PlainFrame(paint));
        }
        Report(paint ? "dispatch +paint (event loop run after every move):" : "dispatch (events sent, nothing painted):",
               eng, off, plain);
    }
    b.designer->SetEditMode(false);
    b.Reset();
    delete b.plain;
    b.form->Free();
    return 0;
}
