// Creates, shows and frees a form of 1,000 mixed controls (buttons, labels,
// panels, date pickers) and, side by side, the same widgets made directly with
// Qt. Rounds alternate; prints the median of each and the ratio (controls / Qt).
// Run with QT_QPA_PLATFORM=offscreen for figures free of a window manager;
// BENCH_PHASES=1 also prints the show and free times of each round.
#include "platform/controls/ComCtrls.h"
#include "platform/controls/ExtCtrls.h"
#include "platform/controls/Forms.h"
#include "platform/controls/StdCtrls.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateTimeEdit>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>
#include "../support/BenchTiming.h"

using bench::Millis;
using bench::Median;

using bench::Clock;

constexpr int kControls = 1000;
constexpr int kRounds = 7;

static QRect Cell(int i) { return QRect((i % 25) * 40, (i / 25) * 24, 38, 22); }

static void WithControls()
{
    auto* form = new TForm(nullptr);
    form->SetBounds(0, 0, 1010, 980);
    for (int i = 0; i < kControls; ++i) {
        TControl* c = nullptr;
        switch (i % 4) {
        case 0: c = new TButton(form); break;
        case 1: c = new TLabel(form); break;
        case 2: c = new TPanel(form); break;
        default: c = new TDateTimePicker(form); break;
        }
        const QRect r = Cell(i);
        c->SetBounds(r.x(), r.y(), r.width(), r.height());
        c->SetCaption(QStringLiteral("C%1").arg(i));
        c->SetParent(form);
    }
    auto t1 = Clock::now();
    form->Show();
    QApplication::processEvents();
    form->Widget()->repaint();
    auto t2 = Clock::now();
    delete form;
    QApplication::processEvents();
    auto t3 = Clock::now();
    if (getenv("BENCH_PHASES")) std::printf("  controls show %.1f free %.1f\n", std::chrono::duration<double, std::milli>(t2 - t1).count(), std::chrono::duration<double, std::milli>(t3 - t2).count());
}

static void WithQt()
{
    auto* form = new QWidget;
    form->setGeometry(0, 0, 1010, 980);
    for (int i = 0; i < kControls; ++i) {
        QWidget* w = nullptr;
        const QString text = QStringLiteral("C%1").arg(i);
        switch (i % 4) {
        case 0: w = new QPushButton(text, form); break;
        case 1: w = new QLabel(text, form); break;
        case 2: {
            auto* f = new QFrame(form);
            f->setFrameShape(QFrame::Panel);
            f->setFrameShadow(QFrame::Raised);
            new QLabel(text, f);
            w = f;
            break;
        }
        default: {
            // The picker is an optional check box beside a date edit.
            w = new QWidget(form);
            auto* layout = new QHBoxLayout(w);
            layout->setContentsMargins(0, 0, 0, 0);
            auto* check = new QCheckBox(w);
            check->hide();
            layout->addWidget(check);
            layout->addWidget(new QDateTimeEdit(QDateTime::currentDateTime(), w));
            break;
        }
        }
        w->setGeometry(Cell(i));
    }
    auto t1 = Clock::now();
    form->show();
    QApplication::processEvents();
    form->repaint();
    auto t2 = Clock::now();
    delete form;
    QApplication::processEvents();
    auto t3 = Clock::now();
    if (getenv("BENCH_PHASES")) std::printf("  qt show %.1f free %.1f\n", std::chrono::duration<double, std::milli>(t2 - t1).count(), std::chrono::duration<double, std::milli>(t3 - t2).count());
}

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    InitApplication();
    WithControls();  // warm both paths: fonts, styles, class tables
    WithQt();
    std::vector<double> controls, qt;
    for (int round = 0; round < kRounds; ++round) {
        controls.push_back(Millis(WithControls));
        qt.push_back(Millis(WithQt));
    }
    const double c = Median(controls), q = Median(qt);
    std::printf("form of %d controls, create + show + free, median of %d rounds\n", kControls, kRounds);
    std::printf("controls: %.1f ms\nQt:       %.1f ms\nratio:    %.2fx (target <= 1.5x)\n", c, q, c / q);
    DoneApplication();
    return 0;
}
