/*
 * Declares controls whose state lives in plain members, so properties can be read and set before
 * any Qt widget exists. Simple setters just store; those that affect the display go on to refresh
 * tabs, layout or painting. Page control and tab sheet are friends and keep their shared links in
 * step through InsertPage and RemovePage. Status panels are collection items rather than controls,
 * and the bar that owns their collection draws them. The up-down, the date picker and the calendar
 * create their widgets through the CreateWidget override.
 */
#pragma once
// The common controls: page control and tab sheets, up-down, date and time
// picker, month calendar and status bar.
#include "Controls.h"
#include "platform/rtti/Collection.h"

#include <QDateTime>

class QTabBar;

VCL_ENUM(TTabPosition, tpTop, tpBottom, tpLeft, tpRight)
VCL_ENUM(TTabStyle, tsTabs, tsButtons, tsFlatButtons)
VCL_ENUM(TUDOrientation, udHorizontal, udVertical)
VCL_ENUM(TUDAlignButton, udLeft, udRight)
VCL_ENUM(TUDBtnType, btNext, btPrev)
VCL_ENUM(TDateTimeKind, dtkDate, dtkTime)
VCL_ENUM(TDTDateFormat, dfShort, dfLong)
VCL_ENUM(TDTDateMode, dmComboBox, dmUpDown)
VCL_ENUM(TDTCalAlignment, dtaLeft, dtaRight)
VCL_ENUM(TCalDayOfWeek, dowMonday, dowTuesday, dowWednesday, dowThursday, dowFriday, dowSaturday, dowSunday,
         dowLocaleDefault)
VCL_ENUM(TStatusPanelStyle, psText, psOwnerDraw)
VCL_ENUM(TStatusPanelBevel, pbNone, pbLowered, pbRaised)

// Dates as Pascal keeps them: days since 1899-12-30, the time as the fraction.
using TDateTime = double;
// By this convention 2.25 is 1900-01-01 at 06:00: two whole days and a quarter of the next.
TDateTime DateTimeFromQt(const QDateTime& dt);
QDateTime DateTimeToQt(TDateTime v);

namespace rtti {
// Describes OnChanging, whose second argument lets the handler refuse the switch.
const TypeInfo* TypeTabChangingEvent();
}

class TPageControl;

// One page of a page control. Its Visible state is driven by ShowAsActive according to the active
// page, while TabVisible concerns just the tab; a sheet can be active and shown although its tab
// is hidden.
class TTabSheet : public TWinControl {
    VCL_DECLARE_CLASS(TTabSheet)
public:
    explicit TTabSheet(TComponent* owner);
    ~TTabSheet() override;
    // Also run by the destructor, so a sheet leaves its page control whichever way it is
    // destroyed.
    void BeforeDestruction() override;

    TPageControl* PageControl() const { return pageControl_; }
    void SetPageControl(TPageControl* pc);
    // Position among all pages, hidden tabs included; -1 without a page control.
    int PageIndex() const;
    // Throws EListError when the index is out of range; without a page control it does nothing.
    void SetPageIndex(int index);
    int TabIndex() const;  // among the visible tabs; -1 when its tab is hidden
    bool TabVisible() const { return tabVisible_; }
    void SetTabVisible(bool v);
    int ImageIndex() const { return imageIndex_; }
    void SetImageIndex(int v) { imageIndex_ = v; }
    bool Highlighted() const { return highlighted_; }
    void SetHighlighted(bool v) { highlighted_ = v; }
    // Raised by ShowAsActive when the sheet's visibility really changes, but not during loading or
    // destruction. On a switch the new sheet's OnShow comes before the old one's OnHide.
    MethodRef OnHide, OnShow;

    // The one way in and out of a page control; SetPageControl ends up here as well.
    void SetParent(TWinControl* parent) override;
    // The page control dictates the bounds: its AlignControls calls this with the display area for
    // each of its sheets.
    void PlaceInPageControl(const QRect& r) { ChangeBoundsQuietly(r.x(), r.y(), r.width(), r.height()); }
    void ShowAsActive(bool active);

protected:
    void ApplyText() override;
    QWidget* CreateWidget(QWidget* parent) override;

private:
    // InsertPage and RemovePage write pageControl_ directly.
    friend class TPageControl;
    // Not owned. Set when the sheet enters the page list and cleared when it leaves, so null means
    // the sheet is on no page control.
    TPageControl* pageControl_ = nullptr;
    bool tabVisible_ = true;
    int imageIndex_ = 0;
    bool highlighted_ = false;
};

// Keeps an ordered list of sheets, of which at most one is active. Two index ranges are in use and
// must not be mixed: page indexes count all sheets, tab indexes count just those with a visible
// tab. Changes made by the program skip OnChanging and OnChange; those made by the user go through
// UserSelectsTab and raise both.
class TPageControl : public TWinControl {
    VCL_DECLARE_CLASS(TPageControl)
public:
    explicit TPageControl(TComponent* owner);
    ~TPageControl() override;

    int PageCount() const { return int(pages_.size()); }
    TTabSheet* Pages(int index) const;  // throws EListError out of range
    TTabSheet* ActivePage() const { return activePage_; }
    // A sheet of another page control is refused silently, as the original does.
    void SetActivePage(TTabSheet* page);
    int ActivePageIndex() const;
    // -1 shows no page; other values out of range throw through Pages.
    void SetActivePageIndex(int index);
    // -1 when no page is active or when the active page's tab is hidden.
    int TabIndex() const;
    void SetTabIndex(int index);  // -1 shows no page; throws out of range
    TTabPosition TabPosition() const { return tabPosition_; }
    void SetTabPosition(TTabPosition p);
    bool MultiLine() const { return multiLine_; }
    void SetMultiLine(bool v);
    TTabStyle Style() const { return style_; }
    void SetStyle(TTabStyle s);
    int TabHeight() const { return tabHeight_; }
    void SetTabHeight(int v);
    int TabWidth() const { return tabWidth_; }
    void SetTabWidth(int v);
    bool HotTrack() const { return hotTrack_; }
    void SetHotTrack(bool v) { hotTrack_ = v; }
    bool RaggedRight() const { return raggedRight_; }
    void SetRaggedRight(bool v) { raggedRight_ = v; }
    bool ScrollOpposite() const { return scrollOpposite_; }
    void SetScrollOpposite(bool v) { scrollOpposite_ = v; }
    TComponent* Images() const { return images_; }
    // Goes through SetReference rather than a plain assignment, because the component belongs to
    // someone else.
    void SetImages(TComponent* c) { SetReference(images_, c); }
    MethodRef OnChange, OnChanging;

    // Goes round the end of the list and may return current itself when no other page qualifies.
    // Callers must compare the result, as RemovePage and SelectNextPage do.
    TTabSheet* FindNextPage(TTabSheet* current, bool forward, bool checkTabVisible) const;
    void SelectNextPage(bool forward);
    // Where the sheets go: the display area inside the tabs and the frame.
    QRect DisplayRect() const;
    // Makes the client area for child controls the same rectangle that the sheets get.
    QRect AdjustClientRect() const override { return DisplayRect(); }
    void AlignControls(TControl* control, QRect& rect) override;
    void Loaded() override;
    // Must follow each change to the page list, a caption, a tab's visibility or the active page.
    // Does nothing before the widget exists; InitWidget catches up.
    void UpdateTabs();

    // The user picked a tab: asks OnChanging, switches, raises OnChange.
    bool UserSelectsTab(int tabIndex);

protected:
    QWidget* CreateWidget(QWidget* parent) override;
    void InitWidget(QWidget* w) override;
    void ApplyGeometry() override;

private:
    // TTabSheet calls InsertPage and RemovePage, and reorders pages_ in SetPageIndex.
    friend class TTabSheet;
    void InsertPage(TTabSheet* page);
    void RemovePage(TTabSheet* page);
    // Brings the visibility of all sheets in line with activePage_.
    void ShowActive();
    std::vector<TTabSheet*> VisibleTabs() const;
    // In page order, not owned through this list. Sheets remove themselves before they die.
    std::vector<TTabSheet*> pages_;
    // Null or a member of pages_; RemovePage picks a successor before the active sheet leaves the
    // list.
    TTabSheet* activePage_ = nullptr;
    // Null until CreateWidget; owned by the control's widget.
    QTabBar* tabBar_ = nullptr;
    TTabPosition tabPosition_ = tpTop;
    bool multiLine_ = false;
    TTabStyle style_ = tsTabs;
    // 0 means the default: 20 pixels for the height, and no fixed width.
    int tabHeight_ = 0, tabWidth_ = 0;
    bool hotTrack_ = false, raggedRight_ = false, scrollOpposite_ = false;
    TComponent* images_ = nullptr;
    // Above 0 while UpdateTabs changes the tab bar, so that the bar's signals are not taken for
    // clicks by the user.
    int syncing_ = 0;
};

// A pair of arrows that steps a number and can be tied to another control. The initial Position 0
// lies within the initial range 0..100.
class TUpDown : public TWinControl {
    VCL_DECLARE_CLASS(TUpDown)
public:
    explicit TUpDown(TComponent* owner);
    TWinControl* Associate() const { return associate_; }
    void SetAssociate(TWinControl* c);
    int Min() const { return min_; }
    void SetMin(int v);
    int Max() const { return max_; }
    void SetMax(int v);
    int Position() const { return position_; }
    void SetPosition(int v);  // clamped into Min..Max
    int Increment() const { return increment_; }
    void SetIncrement(int v) { increment_ = v; }
    TUDOrientation Orientation() const { return orientation_; }
    void SetOrientation(TUDOrientation o);
    bool Wrap() const { return wrap_; }
    void SetWrap(bool v) { wrap_ = v; }
    TUDAlignButton AlignButton() const { return alignButton_; }
    // The side decides where the arrows stand, so they are placed again at once.
    void SetAlignButton(TUDAlignButton a) { alignButton_ = a; PlaceNextToAssociate(); }
    bool ArrowKeys() const { return arrowKeys_; }
    void SetArrowKeys(bool v) { arrowKeys_ = v; }
    bool Thousands() const { return thousands_; }
    // The setting concerns the text of the associated control, which is therefore rewritten at
    // once.
    void SetThousands(bool v) { thousands_ = v; UpdateAssociate(); }
    MethodRef OnChanging;  // OnClick (inherited) carries the arrow pressed
    // OnClick is raised by Step for the arrow pressed, so an ordinary mouse click must not raise
    // it a second time.
    bool ClickFromMouse() const override { return false; }

    // A press of one of the arrows: steps Position (asking OnChanging) and raises OnClick.
    void Step(TUDBtnType button);
    void Notification(TComponent* c, TOperation op) override;

protected:
    QWidget* CreateWidget(QWidget* parent) override;
    void ApplyGeometry() override;

private:
    void UpdateAssociate();
    void PlaceNextToAssociate();
    void Relayout();
    // Not owned; null while no control is associated.
    TWinControl* associate_ = nullptr;
    int min_ = 0, max_ = 100, position_ = 0, increment_ = 1;
    TUDOrientation orientation_ = udVertical;
    bool wrap_ = false;
    TUDAlignButton alignButton_ = udRight;
    bool arrowKeys_ = true, thousands_ = true;
};

// Edits one date and time value, of which Kind selects the date or the time part.
class TDateTimePicker : public TWinControl {
    VCL_DECLARE_CLASS(TDateTimePicker)
public:
    explicit TDateTimePicker(TComponent* owner);
    TDateTime DateTime() const { return value_; }
    void SetDateTime(TDateTime v);
    TDateTime Date() const { return value_; }  // stored whole, as the original does
    void SetDate(TDateTime v);                // keeps the time of day
    TDateTime Time() const { return value_; }
    void SetTime(TDateTime v);                // keeps the date
    TDateTimeKind Kind() const { return kind_; }
    void SetKind(TDateTimeKind k);
    TDTDateFormat DateFormat() const { return dateFormat_; }
    void SetDateFormat(TDTDateFormat f);
    TDTDateMode DateMode() const { return dateMode_; }
    void SetDateMode(TDTDateMode m);
    bool ShowCheckbox() const { return showCheckbox_; }
    void SetShowCheckbox(bool v);
    bool Checked() const { return checked_; }
    void SetChecked(bool v);
    TDateTime MinDate() const { return minDate_; }
    void SetMinDate(TDateTime v);
    TDateTime MaxDate() const { return maxDate_; }
    void SetMaxDate(TDateTime v);
    TDTCalAlignment CalAlignment() const { return calAlignment_; }
    void SetCalAlignment(TDTCalAlignment a) { calAlignment_ = a; }
    bool ParseInput() const { return parseInput_; }
    void SetParseInput(bool v) { parseInput_ = v; }
    MethodRef OnChange, OnCloseUp, OnDropDown, OnUserInput;

protected:
    QWidget* CreateWidget(QWidget* parent) override;
    void InitWidget(QWidget* w) override;

private:
    void ApplyValue();
    void ApplyFormat();
    void UserChanged(TDateTime v);
    // Holds day and time of day together: the whole part is the day, the fraction the time. The
    // three getters return this same number, so a caller who wants just one part has to split it.
    TDateTime value_;
    TDateTimeKind kind_ = dtkDate;
    TDTDateFormat dateFormat_ = dfShort;
    TDTDateMode dateMode_ = dmComboBox;
    bool showCheckbox_ = false, checked_ = true;
    TDateTime minDate_ = 0, maxDate_ = 0;
    TDTCalAlignment calAlignment_ = dtaLeft;
    bool parseInput_ = false;
    int syncing_ = 0;
};

// Shows a month for picking a date. Date is the selected day and EndDate the other end when a
// range is selected.
class TMonthCalendar : public TWinControl {
    VCL_DECLARE_CLASS(TMonthCalendar)
public:
    explicit TMonthCalendar(TComponent* owner);
    TDateTime Date() const { return date_; }
    void SetDate(TDateTime v);
    TDateTime EndDate() const { return endDate_; }
    void SetEndDate(TDateTime v) { endDate_ = v; }
    bool MultiSelect() const { return multiSelect_; }
    void SetMultiSelect(bool v) { multiSelect_ = v; }
    int MaxSelectRange() const { return maxSelectRange_; }
    void SetMaxSelectRange(int v) { maxSelectRange_ = v; }
    TCalDayOfWeek FirstDayOfWeek() const { return firstDay_; }
    void SetFirstDayOfWeek(TCalDayOfWeek d);
    bool ShowToday() const { return showToday_; }
    void SetShowToday(bool v) { showToday_ = v; }
    bool ShowTodayCircle() const { return showTodayCircle_; }
    void SetShowTodayCircle(bool v) { showTodayCircle_ = v; }
    bool WeekNumbers() const { return weekNumbers_; }
    void SetWeekNumbers(bool v);
    MethodRef OnGetMonthInfo;
    bool ClickFromMouse() const override { return false; }

protected:
    QWidget* CreateWidget(QWidget* parent) override;
    void InitWidget(QWidget* w) override;

private:
    TDateTime date_, endDate_ = 0;
    bool multiSelect_ = false;
    int maxSelectRange_ = 31;
    TCalDayOfWeek firstDay_ = dowLocaleDefault;
    bool showToday_ = true, showTodayCircle_ = true, weekNumbers_ = false;
    int syncing_ = 0;
};

// One field of the status bar. The setters for what the bar draws call Changed, which is how an
// edit leads to a repaint; the two BiDi setters store their value without it, as Paint does not
// read them.
class TStatusPanel : public TCollectionItem {
    VCL_DECLARE_CLASS(TStatusPanel)
public:
    TAlignment Alignment() const { return alignment_; }
    void SetAlignment(TAlignment a) { alignment_ = a; Changed(); }
    TStatusPanelBevel Bevel() const { return bevel_; }
    void SetBevel(TStatusPanelBevel b) { bevel_ = b; Changed(); }
    TBiDiMode BiDiMode() const { return biDiMode_; }
    void SetBiDiMode(TBiDiMode m) { biDiMode_ = m; }
    bool ParentBiDiMode() const { return parentBiDiMode_; }
    void SetParentBiDiMode(bool v) { parentBiDiMode_ = v; }
    TStatusPanelStyle Style() const { return style_; }
    void SetStyle(TStatusPanelStyle s) { style_ = s; Changed(); }
    const QString& Text() const { return text_; }
    void SetText(const QString& t) { text_ = t; Changed(); }
    int Width() const { return width_; }
    void SetWidth(int w);
    // A panel without text falls back on the collection item's own name, so it does not appear
    // blank.
    QString DisplayName() const override { return text_.isEmpty() ? TCollectionItem::DisplayName() : text_; }

private:
    TAlignment alignment_ = taLeftJustify;
    TStatusPanelBevel bevel_ = pbLowered;
    TBiDiMode biDiMode_ = bdLeftToRight;
    bool parentBiDiMode_ = true;
    TStatusPanelStyle style_ = psText;
    QString text_;
    // Ignored for the last panel, which PanelRect stretches to the end of the bar.
    int width_ = 50;
};

// Draws its panels, or one simple text, in Paint. Setters whose value Paint reads call Invalidate;
// AutoHint and UseSystemFont are just stored.
class TStatusBar : public TCustomControl {
    VCL_DECLARE_CLASS(TStatusBar)
public:
    explicit TStatusBar(TComponent* owner);
    ~TStatusBar() override;
    TCollection* Panels() const { return panels_.get(); }
    // The bar keeps its own collection object, with the update hook set in the constructor, and p
    // is just handed to Assign. Ownership of p does not pass to the bar.
    void SetPanels(TCollection* p) { panels_->Assign(p); }
    TStatusPanel* Panel(int index) const { return panels_->ItemAs<TStatusPanel>(index); }
    bool SimplePanel() const { return simplePanel_; }
    void SetSimplePanel(bool v) { simplePanel_ = v; Invalidate(); }
    const QString& SimpleText() const { return simpleText_; }
    void SetSimpleText(const QString& t) { simpleText_ = t; Invalidate(); }
    bool SizeGrip() const { return sizeGrip_; }
    void SetSizeGrip(bool v) { sizeGrip_ = v; Invalidate(); }
    bool AutoHint() const { return autoHint_; }
    void SetAutoHint(bool v) { autoHint_ = v; }
    bool UseSystemFont() const { return useSystemFont_; }
    void SetUseSystemFont(bool v) { useSystemFont_ = v; }
    // OnDrawPanel receives the bar, the panel and the panel's rectangle, and can draw on the bar's
    // canvas during the call.
    MethodRef OnDrawPanel, OnHint;

    // Throws EListError when the index is out of range. Reading it afresh matters after a resize,
    // since the last panel's width depends on the bar's.
    QRect PanelRect(int index) const;
    void Paint(QPainter& p) override;

private:
    std::unique_ptr<TCollection> panels_;
    bool simplePanel_ = false;
    QString simpleText_;
    bool sizeGrip_ = true, autoHint_ = false, useSystemFont_ = true;
};
