/*
 * Keeps a scroll bar's range and position in its own fields and mirrors them to a QScrollBar.
 * Setters check and store a value, then ApplyRange pushes the whole state to the widget; user
 * actions come back through UserScrolled, where OnScroll may alter the position before OnChange
 * reports it. The updating_ counter is raised around the class's own writes to the widget, so that
 * their signals are not taken for user input. While a form loads, range checks wait for Loaded.
 */
#include "StdCtrls.h"
#include "ApplicationEvents.h"

#include <QScrollBar>

// Built once, on the first call. ScrollPos is the parameter a handler may change: UserScrolled
// reads it back after the event.
const TypeInfo* rtti::TypeScrollEvent()
{
    static const TypeInfo* t = MakeEvent("TScrollEvent", {{"Sender", "TObject"}, {"ScrollCode", "TScrollCode"},
                                                          {"ScrollPos", "Integer", true}});
    return t;
}

VCL_DEFINE_CLASS(TScrollBar, TWinControl, [](ClassBuilder<TScrollBar>& b) {
    using namespace controls;
    Publish(b, {"Align", "Anchors", "BiDiMode", "Constraints", "Ctl3D", "DragCursor", "DragKind", "DragMode",
                "Enabled"});
    b.Enum<&TScrollBar::Kind, &TScrollBar::SetKind>("Kind", sbHorizontal);
    b.Int<&TScrollBar::LargeChange, &TScrollBar::SetLargeChange>("LargeChange", 1);
    b.Int<&TScrollBar::Max, &TScrollBar::SetMax>("Max", 100);
    b.Int<&TScrollBar::Min, &TScrollBar::SetMin>("Min", 0);
    b.Int<&TScrollBar::PageSize, &TScrollBar::SetPageSize>("PageSize", 0);
    Publish(b, {"ParentBiDiMode", "ParentCtl3D", "ParentShowHint", "PopupMenu"});
    b.Int<&TScrollBar::Position, &TScrollBar::SetPosition>("Position", 0);
    Publish(b, {"ShowHint"});
    b.Int<&TScrollBar::SmallChange, &TScrollBar::SetSmallChange>("SmallChange", 1);
    Publish(b, {"TabOrder"});
    Publish(b, "TabStop", true);
    Publish(b, {"Visible"});
    b.Event<&TScrollBar::OnChange>("OnChange");
    Publish(b, {"OnContextPopup", "OnDragDrop", "OnDragOver", "OnEndDrag", "OnEnter", "OnExit", "OnKeyDown",
                "OnKeyPress", "OnKeyUp"});
    b.Event<&TScrollBar::OnScroll>("OnScroll", rtti::TypeScrollEvent());
    Publish(b, {"OnStartDrag"});
})

TScrollBar::TScrollBar(TComponent* owner) : TWinControl(owner)
{
    controlStyle_ = {csFramed, csDoubleClicks, csOpaque};
    SetBounds(0, 0, 121, 17);
    SetTabStop(true);
}

QWidget* TScrollBar::CreateWidget(QWidget* parent)
{
    auto* sb = new QScrollBar(kind_ == sbHorizontal ? Qt::Horizontal : Qt::Vertical, parent);
    // Qt emits this after moving sliderPosition but before updating value, so UserScrolled sees
    // the proposed position and can still replace it.
    QObject::connect(sb, &QAbstractSlider::actionTriggered, sb, Guarded([this, sb](int action) {
        if (updating_) return;
        TScrollCode code = scPosition;
        switch (action) {
        case QAbstractSlider::SliderSingleStepAdd: code = scLineDown; break;
        case QAbstractSlider::SliderSingleStepSub: code = scLineUp; break;
        case QAbstractSlider::SliderPageStepAdd: code = scPageDown; break;
        case QAbstractSlider::SliderPageStepSub: code = scPageUp; break;
        case QAbstractSlider::SliderToMinimum: code = scTop; break;
        case QAbstractSlider::SliderToMaximum: code = scBottom; break;
        case QAbstractSlider::SliderMove: code = scTrack; break;
        default: break;
        }
        UserScrolled(code, sb->sliderPosition());
    }));
    // Normally finds position_ already set by UserScrolled and returns, so one move raises
    // OnChange once; it acts only on a value that got here another way.
    QObject::connect(sb, &QAbstractSlider::valueChanged, sb, Guarded([this](int v) {
        if (updating_ || v == position_) return;
        position_ = v;
        Change();
    }));
    return sb;
}

void TScrollBar::InitWidget(QWidget* w)
{
    TWinControl::InitWidget(w);
    ApplyRange();
}

// With Min 0, Max 100 and PageSize 10, Qt's maximum becomes 100 - 9 = 91; with PageSize 0 it stays
// 100. The range goes in before the value, since Qt clamps a value to the range in force. Without
// a widget nothing happens, and InitWidget applies the fields later.
void TScrollBar::ApplyRange()
{
    auto* sb = static_cast<QScrollBar*>(widget_.data());
    if (!sb) return;
    ++updating_;
    sb->setOrientation(kind_ == sbHorizontal ? Qt::Horizontal : Qt::Vertical);
    // Qt's maximum is the last thumb position; the page is part of Max here.
    sb->setRange(min_, std::max(min_, max_ - std::max(0, pageSize_ - 1)));
    // A page size above zero takes the place of LargeChange as the page step.
    sb->setPageStep(pageSize_ > 0 ? pageSize_ : largeChange_);
    sb->setSingleStep(smallChange_);
    sb->setValue(position_);
    --updating_;
}

void TScrollBar::SetKind(TScrollBarKind k)
{
    if (k == kind_) return;
    kind_ = k;
    // Turning the bar swaps its sides, so 121 by 17 becomes 17 by 121. A loading form brings its
    // own bounds, which must not be swapped.
    if (!IsLoading()) SetBounds(Left(), Top(), Height(), Width());
    ApplyRange();
}

void TScrollBar::SetParams(int position, int min, int max)
{
    if (IsLoading()) {
        // Max may be read before Min; Loaded() checks the whole.
        position_ = position; min_ = min; max_ = max;
        return;
    }
    // A bad range throws before any field changes, whereas a position outside a good range is
    // clamped: 150 in 0..100 becomes 100.
    if (max < min || max < pageSize_)
        throw EInvalidOperation(QStringLiteral("Scroll bar property out of range (Min %1, Max %2, PageSize %3)")
                                    .arg(min).arg(max).arg(pageSize_));
    position = std::clamp(position, min, max);
    const bool changed = position != position_;
    position_ = position; min_ = min; max_ = max;
    ApplyRange();
    if (changed) Change();
}

void TScrollBar::SetPageSize(int v)
{
    // The page may cover the whole range and no more: 0..100 holds 101 positions, so 101 is the
    // largest size accepted.
    if (!IsLoading() && (v < 0 || v > max_ - min_ + 1))
        throw EInvalidOperation(QStringLiteral("Scroll bar property out of range (PageSize %1)").arg(v));
    pageSize_ = v;
    ApplyRange();
}

void TScrollBar::SetSmallChange(int v)
{
    // Checked even while loading, as the limits do not depend on other properties.
    if (v < 1 || v > 32767) throw EInvalidOperation(QStringLiteral("SmallChange must be between 1 and 32767 (%1)").arg(v));
    smallChange_ = v;
    ApplyRange();
}

void TScrollBar::SetLargeChange(int v)
{
    if (v < 1 || v > 32767) throw EInvalidOperation(QStringLiteral("LargeChange must be between 1 and 32767 (%1)").arg(v));
    largeChange_ = v;
    ApplyRange();
}

void TScrollBar::Loaded()
{
    TWinControl::Loaded();
    // Max is repaired first because both clamps below need a lower bound that is not above the
    // upper one. Min 10 with Max 5 gives Max 10, a page of at most 1 and position 10. OnChange is
    // not raised.
    if (max_ < min_) max_ = min_;
    pageSize_ = std::clamp(pageSize_, 0, max_ - min_ + 1);
    position_ = std::clamp(position_, min_, max_);
    ApplyRange();
}

// OnScroll runs for each action, even one that moves nothing, such as a line up at Min; OnChange
// follows only if the position differs.
void TScrollBar::UserScrolled(TScrollCode code, int pos)
{
    if (OnScroll) {
        QVariantList args{QVariant::fromValue<TObject*>(this), int(code), pos};
        OnScroll.Invoke(args);
        const int wanted = args[2].toInt();
        // The handler chose another position, so the thumb is moved there before Qt takes over the
        // value.
        if (wanted != pos && widget_) {
            ++updating_;
            static_cast<QScrollBar*>(widget_.data())->setSliderPosition(wanted);
            --updating_;
        }
        pos = wanted;
    }
    // Clamped after the handler, whose answer can be any number.
    pos = std::clamp(pos, min_, max_);
    if (pos != position_) {
        position_ = pos;
        Change();
    }
}

// Callers store position_ first, so a handler that reads Position gets the new value.
void TScrollBar::Change()
{
    if (OnChange) OnChange.Call({QVariant::fromValue<TObject*>(this)});
}
