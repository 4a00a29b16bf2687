// Up-down buttons, the date and time picker and the month calendar.
#include "ComCtrls.h"
#include "ApplicationEvents.h"
#include "ControlWidgets.h"

#include <QBoxLayout>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QDateEdit>
#include <QDateTimeEdit>
#include <QHBoxLayout>
#include <QLocale>
#include <QToolButton>
#include <cmath>

// The explicit TObject* type makes the variant hold a plain TObject pointer whichever control
// raises the event.
static QVariant Sender(TObject* o) { return QVariant::fromValue<TObject*>(o); }

// Day zero of TDateTime. The conversions below use only its calendar date and count whole days
// from it, so a clock change between two dates cannot shift the result by an hour.
static const QDateTime kEpoch(QDate(1899, 12, 30), QTime(0, 0));

// The whole part is the number of days from the epoch and the fraction is the time of day. 31
// December 1899 at 06:00 gives 1 + 0.25 = 1.25, while 29 December 1899 at 06:00 gives -1 - 0.25 =
// -1.25, not -0.75. DateTimeToQt relies on this same layout.
TDateTime DateTimeFromQt(const QDateTime& dt)
{
    const qint64 days = kEpoch.date().daysTo(dt.date());
    const double fraction = dt.time().msecsSinceStartOfDay() / 86400000.0;
    // Before the epoch the fraction still counts forward from midnight, as Pascal stores it.
    return days >= 0 ? double(days) + fraction : double(days) - fraction;
}

QDateTime DateTimeToQt(TDateTime v)
{
    // Truncating toward zero, not flooring, is what undoes the sign rule of DateTimeFromQt: -1.25
    // splits into day -1 and fraction 0.25, which is 06:00 on 29 December 1899. Flooring would
    // give day -2 and the wrong time.
    double days = std::trunc(v);
    double fraction = std::fabs(v - days);
    QDate d = kEpoch.date().addDays(qint64(days));
    // Rounding absorbs the small error a double leaves in the milliseconds. A fraction just under
    // 1 can round up to 86400000, which is no valid time of day, so the modulo brings it back into
    // QTime's range.
    return QDateTime(d, QTime::fromMSecsSinceStartOfDay(int(std::lround(fraction * 86400000.0)) % 86400000));
}

namespace {
const TypeInfo* TypeUDClickEvent()
{
    static const TypeInfo* t = rtti::MakeEvent("TUDClickEvent", {{"Sender", "TObject"}, {"Button", "TUDBtnType"}});
    return t;
}
// Step passes AllowChange as true and reads it back from the argument list after the call, so a
// handler can refuse the change.
const TypeInfo* TypeUDChangingEvent()
{
    static const TypeInfo* t = rtti::MakeEvent("TUDChangingEvent", {{"Sender", "TObject"}, {"AllowChange", "Boolean", true}});
    return t;
}
} // namespace

// ----- TUpDown -------------------------------------------------------------------------------

VCL_DEFINE_CLASS(TUpDown, TWinControl, [](ClassBuilder<TUpDown>& b) {
    using namespace controls;
    b.Enum<&TUpDown::AlignButton, &TUpDown::SetAlignButton>("AlignButton", udRight);
    Publish(b, {"Anchors"});
    b.Obj<&TUpDown::Associate, &TUpDown::SetAssociate>("Associate", VCL_CLASS_TYPE(TWinControl));
    b.Bool<&TUpDown::ArrowKeys, &TUpDown::SetArrowKeys>("ArrowKeys", true);
    Publish(b, {"Enabled", "Constraints"});
    b.Int<&TUpDown::Increment, &TUpDown::SetIncrement>("Increment", 1);
    b.Int<&TUpDown::Min, &TUpDown::SetMin>("Min", 0);
    b.Int<&TUpDown::Max, &TUpDown::SetMax>("Max", 100);
    b.Enum<&TUpDown::Orientation, &TUpDown::SetOrientation>("Orientation", udVertical);
    Publish(b, {"ParentShowHint", "PopupMenu"});
    b.Int<&TUpDown::Position, &TUpDown::SetPosition>("Position", 0);
    Publish(b, {"ShowHint", "TabOrder", "TabStop"});
    b.Bool<&TUpDown::Thousands, &TUpDown::SetThousands>("Thousands", true);
    Publish(b, {"Visible"});
    b.Bool<&TUpDown::Wrap, &TUpDown::SetWrap>("Wrap", false);
    b.Event<&TUpDown::OnChanging>("OnChanging", TypeUDChangingEvent());
    // This publishes the OnClick field inherited from TControl, but with a type that has a second
    // argument: Step passes the button along with the sender. The type and that call must stay in
    // agreement.
    b.Event<&TControl::OnClick>("OnClick", TypeUDClickEvent());
    Publish(b, {"OnContextPopup", "OnEnter", "OnExit", "OnMouseDown", "OnMouseMove", "OnMouseUp"});
})

TUpDown::TUpDown(TComponent* owner) : TWinControl(owner)
{
    controlStyle_ = {csCaptureMouse, csDoubleClicks, csFixedWidth, csFixedHeight};
    SetBounds(0, 0, 17, 25);
}

// Builds two tool buttons in one box layout. The next button is added first, and Relayout depends
// on that order as well as on the object names, by which it finds the buttons again to give them
// their arrows.
QWidget* TUpDown::CreateWidget(QWidget* parent)
{
    auto* w = new QWidget(parent);
    auto* layout = new QBoxLayout(QBoxLayout::TopToBottom, w);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (TUDBtnType type : {btNext, btPrev}) {
        auto* b = new QToolButton(w);
        b->setObjectName(type == btNext ? QStringLiteral("next") : QStringLiteral("prev"));
        // A held button keeps emitting clicked, so Step runs once for each repeat and its events
        // fire each time.
        b->setAutoRepeat(true);
        // With Ignored the buttons' size hints count for nothing, so the two share whatever room
        // there is, even in a control as small as 17 by 25.
        b->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
        ControlEventFilter::AttachChild(b, this);
        QObject::connect(b, &QToolButton::clicked, w, Guarded([this, type] { Step(type); }));
        layout->addWidget(b);
    }
    return w;
}

void TUpDown::ApplyGeometry()
{
    TWinControl::ApplyGeometry();
    Relayout();
}

// Can be called at any time: without a widget it does nothing, and ApplyGeometry calls it again
// later. Only the layout direction and the arrows change, so the buttons and their connections
// survive a change of orientation.
void TUpDown::Relayout()
{
    if (!widget_) return;
    auto* layout = static_cast<QBoxLayout*>(widget_->layout());
    // Up (next) on top when vertical; the next arrow on the right when horizontal.
    layout->setDirection(orientation_ == udVertical ? QBoxLayout::TopToBottom : QBoxLayout::RightToLeft);
    auto* next = widget_->findChild<QToolButton*>(QStringLiteral("next"));
    auto* prev = widget_->findChild<QToolButton*>(QStringLiteral("prev"));
    next->setArrowType(orientation_ == udVertical ? Qt::UpArrow : Qt::RightArrow);
    prev->setArrowType(orientation_ == udVertical ? Qt::DownArrow : Qt::LeftArrow);
}

void TUpDown::SetOrientation(TUDOrientation o)
{
    orientation_ = o;
    Relayout();
}

// Raising Min above the position pulls the position up with it: at position 0, a Min of 10 moves
// it to 10 and rewrites the associate's text.
void TUpDown::SetMin(int v) { min_ = v; if (position_ < min_) SetPosition(min_); }
// A Max below Min leaves the position alone, since the range then counts as reversed and
// SetPosition and Step sort the two ends themselves.
void TUpDown::SetMax(int v) { max_ = v; if (position_ > max_ && max_ >= min_) SetPosition(max_); }

// Out-of-range values are clamped, not refused: with 0 to 100, setting 150 gives 100. Sorting the
// limits first matters because std::clamp is undefined when its low end is above its high end. No
// event fires here; OnChanging and OnClick come only from Step.
void TUpDown::SetPosition(int v)
{
    const int lo = std::min(min_, max_), hi = std::max(min_, max_);
    v = std::clamp(v, lo, hi);
    // An unchanged position still rewrites the associate's text, which may no longer show it.
    if (v == position_) { UpdateAssociate(); return; }
    position_ = v;
    UpdateAssociate();
}

// Handles one click or auto-repeat of an arrow. It works out the new position, asks OnChanging,
// stores and shows the result, and calls OnClick last, so that handler already sees the new
// position.
void TUpDown::Step(TUDBtnType button)
{
    if (!Enabled()) return;
    const int lo = std::min(min_, max_), hi = std::max(min_, max_);
    // With Min above Max the arrows run the other way, as the original's do.
    int delta = (button == btNext ? increment_ : -increment_) * (min_ <= max_ ? 1 : -1);
    int next = position_ + delta;
    // Wrapping jumps to the far end and drops the excess. With 0 to 100, position 98 and an
    // increment of 5, 103 becomes 0 when Wrap is on and 100 when it is off.
    if (next > hi) next = wrap_ ? lo : hi;
    if (next < lo) next = wrap_ ? hi : lo;
    // At a limit without Wrap nothing changes, so OnChanging is skipped, yet OnClick below is
    // still called.
    if (next != position_) {
        if (OnChanging) {
            QVariantList args{Sender(this), true};
            OnChanging.Invoke(args);
            // A refusal ends the whole step: the position and the text stay as they were, and
            // OnClick is not called.
            if (!args[1].toBool()) return;
        }
        position_ = next;
        UpdateAssociate();
    }
    if (OnClick) OnClick.Call({Sender(this), int(button)});
}

// A null associate is allowed and simply detaches, as both calls at the end return at once without
// one. A real one gets the control placed beside it and its text overwritten with the position.
void TUpDown::SetAssociate(TWinControl* c)
{
    if (c == this) throw EInvalidOperation(QStringLiteral("An up-down cannot be its own associate"));
    SetReference(associate_, c);
    PlaceNextToAssociate();
    UpdateAssociate();
}

void TUpDown::Notification(TComponent* c, TOperation op)
{
    TWinControl::Notification(c, op);
    // The associate is not owned here and may be destroyed first. Clearing the pointer keeps
    // UpdateAssociate from writing to a dead control.
    if (op == opRemove && c == associate_) associate_ = nullptr;
}

void TUpDown::UpdateAssociate()
{
    if (!associate_ || IsLoading()) return;
    // Thousands uses the default locale's number format, so 1234 appears as 1,234 under an English
    // locale and as 1234 with Thousands off.
    QString text = thousands_ ? QLocale().toString(position_) : QString::number(position_);
    associate_->SetText(text);
}

void TUpDown::PlaceNextToAssociate()
{
    // Bounds are relative to the parent, so copying the associate's coordinates makes sense only
    // when both controls share one.
    if (!associate_ || IsLoading() || associate_->Parent() != Parent()) return;
    const QRect a = associate_->BoundsRect();
    // QRect::right() is the last column inside the rectangle, hence the + 1. An associate at left
    // 40 and 50 wide has right() 89, so the control goes to 90; on the left side with a width of
    // 17 it goes to 40 - 17 = 23. The height follows the associate and the width is kept.
    SetBounds(alignButton_ == udRight ? a.right() + 1 : a.left() - Width(), a.top(), Width(), a.height());
}

// ----- TDateTimePicker ------------------------------------------------------------------------

VCL_DEFINE_CLASS(TDateTimePicker, TWinControl, [](ClassBuilder<TDateTimePicker>& b) {
    using namespace controls;
    Publish(b, {"Anchors", "BiDiMode"});
    b.Enum<&TDateTimePicker::CalAlignment, &TDateTimePicker::SetCalAlignment>("CalAlignment", dtaLeft);
    Publish(b, {"Constraints"});
    b.Float<&TDateTimePicker::Date, &TDateTimePicker::SetDate>("Date", rtti::TypeDateTime());
    b.Float<&TDateTimePicker::Time, &TDateTimePicker::SetTime>("Time", rtti::TypeDateTime());
    Publish(b, {"Color"});
    b.Bool<&TDateTimePicker::ShowCheckbox, &TDateTimePicker::SetShowCheckbox>("ShowCheckbox", false);
    b.Bool<&TDateTimePicker::Checked, &TDateTimePicker::SetChecked>("Checked", true);
    b.Enum<&TDateTimePicker::DateFormat, &TDateTimePicker::SetDateFormat>("DateFormat", dfShort);
    b.Enum<&TDateTimePicker::DateMode, &TDateTimePicker::SetDateMode>("DateMode", dmComboBox);
    Publish(b, {"DragCursor", "DragKind", "DragMode", "Enabled", "Font"});
    b.Enum<&TDateTimePicker::Kind, &TDateTimePicker::SetKind>("Kind", dtkDate);
    b.Float<&TDateTimePicker::MaxDate, &TDateTimePicker::SetMaxDate>("MaxDate", rtti::TypeDateTime());
    b.Float<&TDateTimePicker::MinDate, &TDateTimePicker::SetMinDate>("MinDate", rtti::TypeDateTime());
    b.Bool<&TDateTimePicker::ParseInput, &TDateTimePicker::SetParseInput>("ParseInput", false);
    Publish(b, {"ParentBiDiMode", "ParentColor", "ParentFont", "ParentShowHint", "PopupMenu", "ShowHint",
                "TabOrder"});
    Publish(b, "TabStop", true);
    Publish(b, {"Visible"});
    b.Event<&TDateTimePicker::OnChange>("OnChange");
    Publish(b, {"OnClick"});
    b.Event<&TDateTimePicker::OnCloseUp>("OnCloseUp");
    Publish(b, {"OnContextPopup"});
    b.Event<&TDateTimePicker::OnDropDown>("OnDropDown");
    Publish(b, {"OnDblClick", "OnDragDrop", "OnDragOver", "OnEndDrag", "OnEnter", "OnExit", "OnKeyDown",
                "OnKeyPress", "OnKeyUp", "OnStartDrag"});
    b.Event<&TDateTimePicker::OnUserInput>("OnUserInput");
})

TDateTimePicker::TDateTimePicker(TComponent* owner)
    : TWinControl(owner), value_(DateTimeFromQt(QDateTime::currentDateTime()))
{
    controlStyle_ = {csCaptureMouse, csClickEvents, csDoubleClicks, csFixedHeight};
    SetTabStop(true);
    SetColor(clWindow);
    SetBounds(0, 0, 186, 21);
}

static void CheckRange(TDateTime v)
{
    // Qt's dates reach further, but the year must stay a four-digit one.
    if (!(v >= -657434.0 && v <= 2958465.99999999))
        throw EConvertError(QStringLiteral("Invalid date/time value (%1)").arg(v));
}

// The setters for date and time and the user's edits all end here, so the limits are checked in
// one place. The checks come before the assignment: when one throws, value_ and the widget keep
// the old value.
void TDateTimePicker::SetDateTime(TDateTime v)
{
    CheckRange(v);
    // A limit of 0 means no limit. Limits work on whole days: with MinDate 45000.5, a value of
    // 45000.25 still passes because it is compared with 45000.
    if (minDate_ != 0 && v < std::trunc(minDate_)) throw EConvertError(QStringLiteral("Date is before MinDate"));
    // Only the day of the value is compared, so with MaxDate 45000 a value of 45000.75, late on
    // the last day, is accepted.
    if (maxDate_ != 0 && std::trunc(v) > maxDate_) throw EConvertError(QStringLiteral("Date is after MaxDate"));
    value_ = v;
    ApplyValue();
}

void TDateTimePicker::SetDate(TDateTime v)
{
    CheckRange(v);
    const double time = std::fabs(value_ - std::trunc(value_));
    // The kept time must take the sign of the new date. With value_ at 45000.75, setting the date
    // to -1 gives -1 - 0.75 = -1.75, which is 18:00 on that day; adding it would give -0.25, a
    // different day.
    SetDateTime(std::trunc(v) + (v < 0 ? -time : time));
}

// The counterpart of SetDate: the day comes from value_ and only the fraction of the argument is
// used. With value_ at -2.25, a time of 0.5 gives -2 - 0.5 = -2.5.
void TDateTimePicker::SetTime(TDateTime v)
{
    CheckRange(v);
    const double date = std::trunc(value_);
    const double time = std::fabs(v - std::trunc(v));
    SetDateTime(date + (date < 0 ? -time : time));
}

void TDateTimePicker::SetKind(TDateTimeKind k) { kind_ = k; ApplyFormat(); }
void TDateTimePicker::SetDateFormat(TDTDateFormat f) { dateFormat_ = f; ApplyFormat(); }
void TDateTimePicker::SetDateMode(TDTDateMode m) { dateMode_ = m; ApplyFormat(); }
void TDateTimePicker::SetShowCheckbox(bool v) { showCheckbox_ = v; ApplyValue(); }
void TDateTimePicker::SetChecked(bool v) { checked_ = v; ApplyValue(); }

void TDateTimePicker::SetMinDate(TDateTime v)
{
    // Zero on either side means that limit is off, so there is nothing to compare. Equal limits
    // are allowed and leave a single day.
    if (v != 0 && maxDate_ != 0 && v > maxDate_) throw EInvalidOperation(QStringLiteral("MinDate must not be after MaxDate"));
    minDate_ = v;
    ApplyFormat();
}

void TDateTimePicker::SetMaxDate(TDateTime v)
{
    if (v != 0 && minDate_ != 0 && v < minDate_) throw EInvalidOperation(QStringLiteral("MaxDate must not be before MinDate"));
    maxDate_ = v;
    ApplyFormat();
}

// Makes a plain container with a check box and a date edit. The check box is always created and
// ApplyValue shows or hides it, so ShowCheckbox can change without rebuilding the widget.
// ApplyFormat and ApplyValue find both children by type, so a second one of either type would make
// those lookups ambiguous.
QWidget* TDateTimePicker::CreateWidget(QWidget* parent)
{
    auto* w = new QWidget(parent);
    auto* layout = new QHBoxLayout(w);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    auto* check = new QCheckBox(w);
    // A date edit starts with the locale's short date format, the usual one here,
    // so most pickers never pay for changing the format.
    auto* edit = new QDateEdit(w);
    edit->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    layout->addWidget(check);
    layout->addWidget(edit);
    ControlEventFilter::AttachChild(check, this);
    ControlEventFilter::AttachChild(edit, this);
    QObject::connect(edit, &QDateTimeEdit::dateTimeChanged, w, Guarded([this](const QDateTime& dt) {
        // Qt emits this signal for changes made by code as well. ApplyFormat and ApplyValue raise
        // syncing_ while they work, so only the user's edits pass and OnChange does not fire for
        // assignments from the program.
        if (!syncing_) UserChanged(DateTimeFromQt(dt));
    }));
    QObject::connect(check, &QCheckBox::toggled, w, Guarded([this](bool on) {
        if (syncing_) return;
        checked_ = on;
        // Enables or disables the edit to match the new check state. It runs before OnChange so
        // that the handler finds the control already updated.
        ApplyValue();
        if (OnChange) OnChange.Call({Sender(this)});
    }));
    return w;
}

// The format and limits go in before the value, because QDateTimeEdit keeps its value within its
// current range and a new format can alter the value it holds.
void TDateTimePicker::InitWidget(QWidget* w)
{
    TWinControl::InitWidget(w);
    ApplyFormat();
    ApplyValue();
}

// SetDate or SetTime may throw when the new value breaks a limit, and then OnChange is not called.
// Both write the result back to the edit through ApplyValue, with syncing_ raised so that it does
// not come back here.
void TDateTimePicker::UserChanged(TDateTime v)
{
    // The edit shows only the date or only the time; the other part stays.
    if (kind_ == dtkDate) SetDate(v); else SetTime(v);
    if (OnChange) OnChange.Call({Sender(this)});
}

void TDateTimePicker::ApplyFormat()
{
    if (!widget_) return;
    auto* edit = widget_->findChild<QDateTimeEdit*>();
    // A counter rather than a flag, so that a nested update cannot end the guard of the outer one.
    // A new format or limit can move the edit's value and emit a change that is not the user's.
    ++syncing_;
    QLocale loc;
    // The locale's long time format can end in a time zone field, " t", which is removed because a
    // TDateTime holds no zone.
    const QString format = kind_ == dtkTime ? loc.timeFormat(QLocale::LongFormat).remove(QLatin1String(" t"))
                                            : loc.dateFormat(dateFormat_ == dfLong ? QLocale::LongFormat : QLocale::ShortFormat);
    if (edit->displayFormat() != format) edit->setDisplayFormat(format);
    edit->setCalendarPopup(kind_ == dtkDate && dateMode_ == dmComboBox);
    if (minDate_ != 0) edit->setMinimumDate(DateTimeToQt(minDate_).date()); else edit->clearMinimumDate();
    if (maxDate_ != 0) edit->setMaximumDate(DateTimeToQt(maxDate_).date()); else edit->clearMaximumDate();
    --syncing_;
}

void TDateTimePicker::ApplyValue()
{
    if (!widget_) return;
    ++syncing_;
    auto* edit = widget_->findChild<QDateTimeEdit*>();
    auto* check = widget_->findChild<QCheckBox*>();
    edit->setDateTime(DateTimeToQt(value_));
    check->setVisible(showCheckbox_);
    check->setChecked(checked_);
    // The check state matters only while the box is shown: with ShowCheckbox off, the edit stays
    // enabled even if Checked is false.
    edit->setEnabled(!showCheckbox_ || checked_);
    --syncing_;
}

// ----- TMonthCalendar ---------------------------------------------------------------------------

VCL_DEFINE_CLASS(TMonthCalendar, TWinControl, [](ClassBuilder<TMonthCalendar>& b) {
    using namespace controls;
    Publish(b, {"Align", "Anchors", "AutoSize", "BiDiMode", "BorderWidth", "Color", "Constraints"});
    b.Float<&TMonthCalendar::Date, &TMonthCalendar::SetDate>("Date", rtti::TypeDateTime());
    Publish(b, {"DragCursor", "DragKind", "DragMode", "Enabled"});
    b.Float<&TMonthCalendar::EndDate, &TMonthCalendar::SetEndDate>("EndDate", rtti::TypeDateTime());
    b.Enum<&TMonthCalendar::FirstDayOfWeek, &TMonthCalendar::SetFirstDayOfWeek>("FirstDayOfWeek", dowLocaleDefault);
    Publish(b, {"Font"});
    b.Int<&TMonthCalendar::MaxSelectRange, &TMonthCalendar::SetMaxSelectRange>("MaxSelectRange", 31);
    b.Bool<&TMonthCalendar::MultiSelect, &TMonthCalendar::SetMultiSelect>("MultiSelect", false);
    Publish(b, {"ParentBiDiMode", "ParentFont", "ParentShowHint", "PopupMenu", "ShowHint"});
    b.Bool<&TMonthCalendar::ShowToday, &TMonthCalendar::SetShowToday>("ShowToday", true);
    b.Bool<&TMonthCalendar::ShowTodayCircle, &TMonthCalendar::SetShowTodayCircle>("ShowTodayCircle", true);
    Publish(b, {"TabOrder"});
    Publish(b, "TabStop", true);
    Publish(b, {"Visible"});
    b.Bool<&TMonthCalendar::WeekNumbers, &TMonthCalendar::SetWeekNumbers>("WeekNumbers", false);
    Publish(b, {"OnClick", "OnContextPopup", "OnDblClick", "OnDragDrop", "OnDragOver", "OnEndDrag", "OnEnter",
                "OnExit"});
    b.Event<&TMonthCalendar::OnGetMonthInfo>("OnGetMonthInfo");
    Publish(b, {"OnKeyDown", "OnKeyPress", "OnKeyUp", "OnStartDrag"});
})

TMonthCalendar::TMonthCalendar(TComponent* owner)
    : TWinControl(owner), date_(std::trunc(DateTimeFromQt(QDateTime::currentDateTime())))
{
    controlStyle_ = {csCaptureMouse, csClickEvents, csDoubleClicks, csOpaque};
    SetTabStop(true);
    SetBounds(0, 0, 191, 154);
}

// The value is stored as given, time included, while the calendar shows only its day. Before the
// widget exists the date is just kept, and InitWidget applies it later.
void TMonthCalendar::SetDate(TDateTime v)
{
    CheckRange(v);
    date_ = v;
    if (widget_) {
        ++syncing_;
        static_cast<QCalendarWidget*>(widget_.data())->setSelectedDate(DateTimeToQt(v).date());
        --syncing_;
    }
}

void TMonthCalendar::SetFirstDayOfWeek(TCalDayOfWeek d)
{
    firstDay_ = d;
    if (!widget_) return;
    auto* cal = static_cast<QCalendarWidget*>(widget_.data());
    // Qt numbers the days from Monday = 1, so the enumeration has to start with Monday at 0 for
    // the + 1 to hold. The locale default has no such number and is looked up instead.
    cal->setFirstDayOfWeek(d == dowLocaleDefault ? QLocale().firstDayOfWeek() : Qt::DayOfWeek(int(d) + 1));
}

void TMonthCalendar::SetWeekNumbers(bool v)
{
    weekNumbers_ = v;
    if (widget_)
        static_cast<QCalendarWidget*>(widget_.data())
            ->setVerticalHeaderFormat(v ? QCalendarWidget::ISOWeekNumbers : QCalendarWidget::NoVerticalHeader);
}

QWidget* TMonthCalendar::CreateWidget(QWidget* parent)
{
    auto* cal = new QCalendarWidget(parent);
    // QCalendarWidget is made of inner widgets that receive the mouse and keyboard input
    // themselves, so each of them is attached to the control, not just the outer one.
    for (QWidget* child : cal->findChildren<QWidget*>()) ControlEventFilter::AttachChild(child, this);
    QObject::connect(cal, &QCalendarWidget::clicked, cal, Guarded([this](QDate d) {
        if (syncing_) return;
        // A clicked day is stored as midnight, so a time of day set earlier through SetDate is
        // dropped. The date is stored before Click, so the handler reads the new one.
        date_ = DateTimeFromQt(QDateTime(d, QTime(0, 0)));
        Click();
    }));
    return cal;
}

// Runs the setters again with the values already stored, which carries over what was set before
// the widget existed. They reach the calendar only through widget_, so it must be set by this
// point.
void TMonthCalendar::InitWidget(QWidget* w)
{
    TWinControl::InitWidget(w);
    SetDate(date_);
    SetFirstDayOfWeek(firstDay_);
    SetWeekNumbers(weekNumbers_);
}
