/*
 * Declares older-style tab, page, outline and header controls whose text lives in string lists
 * that report their own edits. The tab set and header override Paint to draw themselves, while the
 * outline supplies its own widget instead. Callers may replace a list through a setter or edit it
 * in place through the getter, and either way the list's change callback is what tells the
 * control. The notebook also keeps page controls beside its captions, so both sides have to be
 * kept in step.
 */
#pragma once
// The older tab and page controls kept for forms that still hold them: tab set,
// notebook with its pages, outline and header.
#include "Controls.h"
#include "platform/rtti/Strings.h"

VCL_ENUM(TTabSetTabStyle, tsStandard, tsOwnerDraw)
VCL_ENUM(TOutlineStyle, osPictureText, osPlusMinusPictureText, osPlusMinusText, osText, osTreePictureText, osTreeText)
VCL_ENUM(TOutlineOption, ooDrawTreeRoot, ooDrawFocusRect, ooStretchBitmaps)
VCL_SET(TOutlineOptions, TOutlineOption)

// A string list that tells its owner after every change.
class TNotifyStrings : public TStringList {
public:
    // The callback is moved into OnChange before the list has any lines, so even the first edit is
    // reported. Whatever it captures by pointer or reference must stay alive as long as the list
    // does.
    explicit TNotifyStrings(std::function<void()> changed) { OnChange = std::move(changed); }
};

class TTabSet : public TCustomControl {
    VCL_DECLARE_CLASS(TTabSet)
public:
    explicit TTabSet(TComponent* owner);
    ~TTabSet() override;
    // The list is lent, not handed over: the unique_ptr keeps ownership, so a caller may edit it
    // but must not free it.
    TStrings* Tabs() const { return tabs_.get(); }
    // Assign copies the lines into the list already held, so the change callback stays attached,
    // pointers from Tabs() stay valid, and the caller keeps its own list.
    void SetTabs(TStrings* s) { tabs_->Assign(s); }
    int TabIndex() const { return tabIndex_; }
    void SetTabIndex(int i);  // throws out of range; -1 selects nothing
    TColor BackgroundColor() const { return backgroundColor_; }
    void SetBackgroundColor(TColor c) { backgroundColor_ = c; Invalidate(); }
    TColor SelectedColor() const { return selectedColor_; }
    void SetSelectedColor(TColor c) { selectedColor_ = c; Invalidate(); }
    TColor UnselectedColor() const { return unselectedColor_; }
    void SetUnselectedColor(TColor c) { unselectedColor_ = c; Invalidate(); }
    bool DitherBackground() const { return dither_; }
    void SetDitherBackground(bool v) { dither_ = v; Invalidate(); }
    int StartMargin() const { return startMargin_; }
    void SetStartMargin(int v) { startMargin_ = v; Invalidate(); }
    int EndMargin() const { return endMargin_; }
    void SetEndMargin(int v) { endMargin_ = v; Invalidate(); }
    bool AutoScroll() const { return autoScroll_; }
    // Only stores the flag; unlike the setters for colours and margins, it asks for no repaint.
    void SetAutoScroll(bool v) { autoScroll_ = v; }
    TTabSetTabStyle Style() const { return style_; }
    void SetStyle(TTabSetTabStyle s) { style_ = s; Invalidate(); }
    int TabHeight() const { return tabHeight_; }
    void SetTabHeight(int v) { tabHeight_ = v; Invalidate(); }
    MethodRef OnChange, OnDrawTab, OnMeasureTab;

    QRect TabRect(int index) const;
    int TabAt(int x, int y) const;
    void Paint(QPainter& p) override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;

private:
    std::unique_ptr<TNotifyStrings> tabs_;
    // Starts at -1, the no-selection value, because a new set has no tab to point at.
    int tabIndex_ = -1;
    TColor backgroundColor_ = clBtnFace, selectedColor_ = clBtnFace, unselectedColor_ = clWindow;
    bool dither_ = true, autoScroll_ = true;
    int startMargin_ = 5, endMargin_ = 5, tabHeight_ = 20;
    TTabSetTabStyle style_ = tsStandard;
};

class TNotebook;

// One page of a notebook; the notebook owns it, the form owns what it holds.
class TPage : public TCustomControl {
    VCL_DECLARE_CLASS(TPage)
public:
    explicit TPage(TComponent* owner);
    ~TPage() override;
    void BeforeDestruction() override;
    void SetParent(TWinControl* parent) override;
    void Paint(QPainter& p) override;

protected:
    void ApplyText() override;
};

class TNotebook : public TCustomControl {
    VCL_DECLARE_CLASS(TNotebook)
public:
    explicit TNotebook(TComponent* owner);
    ~TNotebook() override;
    // The page captions; adding or removing lines adds or removes pages.
    TStrings* Pages() const { return pages_.get(); }
    void SetPages(TStrings* s);
    int PageIndex() const { return pageIndex_; }
    void SetPageIndex(int i);  // throws out of range
    QString ActivePage() const;
    void SetActivePage(const QString& caption);  // unknown captions are refused
    // Counts page controls, not captions. While an edit of the captions is still being carried
    // over to the pages, this can differ from the line count of Pages().
    int PageCount() const { return int(pageControls_.size()); }
    TPage* PageControl(int index) const;
    MethodRef OnPageChanged;

    // TWinControl's version passes on only children whose owner is root. Pages belong to the
    // notebook itself, so that test would leave them out when the root is the form.
    void GetChildren(const std::function<void(TComponent*)>& proc, TComponent* root) override;
    // Names the notebook as owner for the children read under it. The const_cast is needed because
    // the method is const but has to return a mutable component.
    TComponent* GetChildOwner() const override { return const_cast<TNotebook*>(this); }
    // Called from TWinControl::Realign with the client area already reduced by the border width.
    void AlignControls(TControl* control, QRect& rect) override;
    void Loaded() override;

private:
    // Lets a page reach the private AddPage and RemovePage.
    friend class TPage;
    void AddPage(TPage* page);
    void RemovePage(TPage* page);
    void SyncCaptions();
    void PagesEdited();
    void ShowActive();
    std::unique_ptr<TNotifyStrings> pages_;
    // Plain pointers, so erasing an entry frees nothing. A page that is destroyed has to be taken
    // out as well, or PageControl would hand out a dangling pointer.
    std::vector<TPage*> pageControls_;
    // Starts at 0 while the page list starts empty, so until a page is added this index has
    // nothing behind it.
    int pageIndex_ = 0;
    int syncing_ = 0;
    bool clearedForLoad_ = false;
};

// An outline: the lines are the items, indented by tabs or spaces for depth.
class TOutline : public TWinControl {
    VCL_DECLARE_CLASS(TOutline)
public:
    explicit TOutline(TComponent* owner);
    ~TOutline() override;
    TStrings* Lines() const { return lines_.get(); }
    void SetLines(TStrings* s) { lines_->Assign(s); }
    TOutlineStyle OutlineStyle() const { return outlineStyle_; }
    void SetOutlineStyle(TOutlineStyle s) { outlineStyle_ = s; Rebuild(); }
    TOutlineOptions Options() const { return options_; }
    void SetOptions(TOutlineOptions o) { options_ = o; Rebuild(); }
    int ItemHeight() const { return itemHeight_; }
    // Stores the height without calling Rebuild, unlike the style and option setters above.
    void SetItemHeight(int v) { itemHeight_ = v; }
    TBorderStyle BorderStyle() const { return borderStyle_; }
    void SetBorderStyle(TBorderStyle s);
    TScrollStyle ScrollBars() const { return scrollBars_; }
    void SetScrollBars(TScrollStyle s) { scrollBars_ = s; }
    int SelectedItem() const;  // 1-based, 0 for none, as the original counts
    MethodRef OnExpand, OnCollapse, OnDrawItem;
    // Static, so it has no particular outline to look at and works from the line it is given.
    static int LevelOf(const QString& line);

protected:
    QWidget* CreateWidget(QWidget* parent) override;
    void InitWidget(QWidget* w) override;
    // Base is the role Qt fills item views and text fields with, where plain widgets use Window.
    QPalette::ColorRole ColorRole() const override { return QPalette::Base; }

private:
    void Rebuild();
    std::unique_ptr<TNotifyStrings> lines_;
    TOutlineStyle outlineStyle_ = osTreePictureText;
    TOutlineOptions options_{ooDrawTreeRoot, ooDrawFocusRect};
    int itemHeight_ = 0;
    TBorderStyle borderStyle_ = bsSingle;
    TScrollStyle scrollBars_ = ssBoth;
};

class THeader : public TCustomControl {
    VCL_DECLARE_CLASS(THeader)
public:
    explicit THeader(TComponent* owner);
    ~THeader() override;
    TStrings* Sections() const { return sections_.get(); }
    void SetSections(TStrings* s) { sections_->Assign(s); }
    int SectionWidth(int index) const;
    void SetSectionWidth(int index, int width);
    bool AllowResize() const { return allowResize_; }
    void SetAllowResize(bool v) { allowResize_ = v; }
    TBorderStyle BorderStyle() const { return borderStyle_; }
    void SetBorderStyle(TBorderStyle s) { borderStyle_ = s; Invalidate(); }
    MethodRef OnSized, OnSizing;

    void Paint(QPainter& p) override;

private:
    std::unique_ptr<TNotifyStrings> sections_;
    // Kept apart from the texts in sections_ and matched to them by index alone. Changing the list
    // does not by itself resize this vector, so a section can exist before it has an entry here.
    std::vector<int> widths_;
    bool allowResize_ = true;
    TBorderStyle borderStyle_ = bsSingle;
};
