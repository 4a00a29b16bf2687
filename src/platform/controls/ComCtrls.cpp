#include "ComCtrls.h"
#include "ExtCtrls.h"  // Frame3D
#include "ApplicationEvents.h"
#include "Canvas.h"
#include "ControlWidgets.h"
// From ExtCtrls: the classic 3-D frame.

#include <QPainter>
#include <QStyleOption>
#include <QTabBar>

const TypeInfo* rtti::TypeTabChangingEvent()
{
    // The descriptor is built once, on first use. UserSelectsTab passes its arguments in this
    // order and reads AllowChange back after the call.
    static const TypeInfo* t = MakeEvent("TTabChangingEvent", {{"Sender", "TObject"}, {"AllowChange", "Boolean", true}});
    return t;
}

// Wraps the pointer as a TObject*, whatever its class, so event arguments carry one uniform
// pointer type.
static QVariant Sender(TObject* o) { return QVariant::fromValue<TObject*>(o); }

namespace {
// The page control's own widget: the tab frame under the sheets.
class PageFrame : public QWidget {
public:
    using QWidget::QWidget;
    // In widget coordinates; TPageControl::ApplyGeometry sets it and then asks for a repaint.
    QRect frame;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        QStyleOptionTabWidgetFrame opt;
        opt.initFrom(this);
        opt.rect = frame;
        style()->drawPrimitive(QStyle::PE_FrameTabWidget, &opt, &p, this);
    }
};

// Used while TabHeight is 0.
constexpr int kDefaultTabHeight = 20;
} // namespace

// ----- TTabSheet ---------------------------------------------------------------------------

VCL_DEFINE_CLASS(TTabSheet, TWinControl, [](ClassBuilder<TTabSheet>& b) {
    using namespace controls;
    Publish(b, {"BorderWidth", "Caption", "DragMode", "Enabled", "Font"});
    Publish(b, {"Constraints"});
    b.Bool<&TTabSheet::Highlighted, &TTabSheet::SetHighlighted>("Highlighted", false);
    b.Int<&TTabSheet::ImageIndex, &TTabSheet::SetImageIndex>("ImageIndex", 0);
    // The page control follows from the parent and the page index from the place in the page list,
    // so both are marked NoStore.
    b.Obj<&TTabSheet::PageControl, &TTabSheet::SetPageControl>("PageControl", VCL_CLASS_TYPE(TPageControl)).NoStore();
    b.Int<&TTabSheet::PageIndex, &TTabSheet::SetPageIndex>("PageIndex").NoStore();
    Publish(b, {"ParentFont", "ParentShowHint", "PopupMenu", "ShowHint"});
    b.Bool<&TTabSheet::TabVisible, &TTabSheet::SetTabVisible>("TabVisible", true);
    Publish(b, {"OnContextPopup", "OnDragDrop", "OnDragOver", "OnEndDrag", "OnEnter", "OnExit"});
    b.Event<&TTabSheet::OnHide>("OnHide");
    Publish(b, {"OnMouseDown", "OnMouseMove", "OnMouseUp", "OnResize"});
    b.Event<&TTabSheet::OnShow>("OnShow");
    Publish(b, {"OnStartDrag"});
})

TTabSheet::TTabSheet(TComponent* owner) : TWinControl(owner)
{
    controlStyle_ = {csAcceptsControls, csCaptureMouse, csClickEvents, csSetCaption, csDoubleClicks};
    SetVisible(false);  // the page control shows its active sheet
}

TTabSheet::~TTabSheet() { TTabSheet::BeforeDestruction(); }

// The sheet leaves the page list before the base class tears it down, so pages_ keeps no pointer
// to a dead sheet. RemovePage itself checks whether the page control is being destroyed too.
// Clearing pageControl_ makes this part do nothing when the destructor runs it again.
void TTabSheet::BeforeDestruction()
{
    if (pageControl_ && !pageControl_->IsDestroying()) pageControl_->RemovePage(this);
    else if (pageControl_) pageControl_->RemovePage(this);
    pageControl_ = nullptr;
    TWinControl::BeforeDestruction();
}

QWidget* TTabSheet::CreateWidget(QWidget* parent)
{
    auto* w = new QWidget(parent);
    w->setAutoFillBackground(false);
    return w;
}

// The order matters: the sheet leaves its old page control, gets the new parent, and joins the new
// list last, so that InsertPage realigns and shows sheets whose parent is already right. With a
// parent that is no page control, the sheet ends up in no list.
void TTabSheet::SetParent(TWinControl* parent)
{
    if (parent == Parent()) return;
    auto* pc = As<TPageControl>(parent);
    if (pageControl_) pageControl_->RemovePage(this);
    TWinControl::SetParent(parent);
    if (pc) pc->InsertPage(this);
}

// Goes through SetParent so that the parent and the page list cannot disagree.
void TTabSheet::SetPageControl(TPageControl* pc) { SetParent(pc); }

int TTabSheet::PageIndex() const
{
    if (!pageControl_) return -1;
    auto& v = pageControl_->pages_;
    return int(std::find(v.begin(), v.end(), this) - v.begin());
}

// index is the final position, counted over all pages, hidden tabs included. Moving A to 2 in A B
// C D first leaves B C D, then gives B C A D. The range is checked before the erase, so a refused
// index leaves the list as it was.
void TTabSheet::SetPageIndex(int index)
{
    if (!pageControl_) return;
    auto& v = pageControl_->pages_;
    if (index < 0 || index >= int(v.size()))
        throw EListError(QStringLiteral("Page index out of bounds (%1)").arg(index));
    v.erase(v.begin() + PageIndex());
    v.insert(v.begin() + index, this);
    pageControl_->UpdateTabs();
}

// Counts visible tabs, unlike PageIndex: in A, B, C with B's tab hidden, C has page index 2 but
// tab index 1.
int TTabSheet::TabIndex() const
{
    if (!pageControl_ || !tabVisible_) return -1;
    auto tabs = pageControl_->VisibleTabs();
    return int(std::find(tabs.begin(), tabs.end(), this) - tabs.begin());
}

// Affects the tab alone. The active sheet stays active and shown when its tab is hidden, and
// TabIndex then gives -1.
void TTabSheet::SetTabVisible(bool v)
{
    tabVisible_ = v;
    if (pageControl_) pageControl_->UpdateTabs();
}

// The caption is drawn on the tab, so a new text has to go to the tab bar.
void TTabSheet::ApplyText()
{
    if (pageControl_) pageControl_->UpdateTabs();
}

void TTabSheet::ShowAsActive(bool active)
{
    // ShowActive calls this for sheets that may already be in the right state; returning here
    // keeps OnShow and OnHide to real changes.
    if (active == Visible()) return;
    SetVisible(active);
    // Visibility is already set at this point; just the events are held back during loading and
    // destruction.
    if (IsLoading() || IsDestroying()) return;
    MethodRef& ev = active ? OnShow : OnHide;
    if (ev) ev.Call({Sender(this)});
}

// ----- TPageControl ------------------------------------------------------------------------

VCL_DEFINE_CLASS(TPageControl, TWinControl, [](ClassBuilder<TPageControl>& b) {
    using namespace controls;
    b.Obj<&TPageControl::ActivePage, &TPageControl::SetActivePage>("ActivePage", VCL_CLASS_TYPE(TTabSheet));
    Publish(b, {"Align", "Anchors", "BiDiMode", "Constraints", "DragCursor", "DragKind", "DragMode", "Enabled",
                "Font"});
    b.Bool<&TPageControl::HotTrack, &TPageControl::SetHotTrack>("HotTrack", false);
    b.Obj<&TPageControl::Images, &TPageControl::SetImages>("Images", VCL_CLASS_TYPE(TComponent));
    b.Bool<&TPageControl::MultiLine, &TPageControl::SetMultiLine>("MultiLine", false);
    Publish(b, {"ParentBiDiMode", "ParentFont", "ParentShowHint", "PopupMenu"});
    b.Bool<&TPageControl::RaggedRight, &TPageControl::SetRaggedRight>("RaggedRight", false);
    b.Bool<&TPageControl::ScrollOpposite, &TPageControl::SetScrollOpposite>("ScrollOpposite", false);
    Publish(b, {"ShowHint"});
    b.Enum<&TPageControl::Style, &TPageControl::SetStyle>("Style", tsTabs);
    b.Int<&TPageControl::TabHeight, &TPageControl::SetTabHeight>("TabHeight", 0);
    // Derived from the active page, hence NoStore; -1 is what TabIndex returns when no page is
    // active.
    b.Int<&TPageControl::TabIndex, &TPageControl::SetTabIndex>("TabIndex", -1).NoStore();
    Publish(b, {"TabOrder"});
    b.Enum<&TPageControl::TabPosition, &TPageControl::SetTabPosition>("TabPosition", tpTop);
    Publish(b, "TabStop", true);
    b.Int<&TPageControl::TabWidth, &TPageControl::SetTabWidth>("TabWidth", 0);
    Publish(b, {"Visible"});
    b.Event<&TPageControl::OnChange>("OnChange");
    b.Event<&TPageControl::OnChanging>("OnChanging", rtti::TypeTabChangingEvent());
    Publish(b, {"OnContextPopup", "OnDragDrop", "OnDragOver", "OnEndDrag", "OnEnter", "OnExit", "OnMouseDown",
                "OnMouseMove", "OnMouseUp", "OnResize", "OnStartDrag"});
})

TPageControl::TPageControl(TComponent* owner) : TWinControl(owner)
{
    controlStyle_ = {csDoubleClicks, csCaptureMouse, csClickEvents};
    SetTabStop(true);
    SetBounds(0, 0, 289, 193);
}

// Members are destroyed before the base class destructor runs, so leaving the teardown to it would
// have the sheets call RemovePage on a page list that no longer exists.
TPageControl::~TPageControl()
{
    // The sheets go first, while the page list they leave is still here.
    TWinControl::BeforeDestruction();
}

TTabSheet* TPageControl::Pages(int index) const
{
    if (index < 0 || index >= PageCount()) throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
    return pages_[size_t(index)];
}

// Appends the sheet without activating it: unless it is the active page already, ShowActive hides
// it. The back pointer is set first because the sheet's own index methods depend on it.
void TPageControl::InsertPage(TTabSheet* page)
{
    page->pageControl_ = this;
    pages_.push_back(page);
    UpdateTabs();
    Realign();
    ShowActive();
}

void TPageControl::RemovePage(TTabSheet* page)
{
    auto it = std::find(pages_.begin(), pages_.end(), page);
    if (it == pages_.end()) return;
    // The successor is looked up before the erase, while the page still has a position to search
    // from. Removing active C from A B C wraps round to A. A lone page finds itself, which counts
    // as no successor. Pages with hidden tabs qualify as well.
    if (page == activePage_) {
        // The next sheet takes its place, as the original does.
        TTabSheet* next = IsDestroying() ? nullptr : FindNextPage(page, true, false);
        activePage_ = next == page ? nullptr : next;
    }
    pages_.erase(it);
    page->pageControl_ = nullptr;
    // During destruction the list is kept correct, but no tabs are rebuilt and no other sheet is
    // shown.
    if (IsDestroying()) return;
    UpdateTabs();
    ShowActive();
}

// Null is accepted and leaves no sheet shown. OnChanging and OnChange are not raised here, since
// they belong to UserSelectsTab, but the sheets' OnShow and OnHide are. activePage_ is set before
// UpdateTabs, which reads the current tab from it.
void TPageControl::SetActivePage(TTabSheet* page)
{
    if (page && page->PageControl() != this) return;
    if (page == activePage_) return;
    activePage_ = page;
    UpdateTabs();
    ShowActive();
}

void TPageControl::ShowActive()
{
    if (IsDestroying()) return;
    // The new sheet shows before the old one hides, so the area never flashes empty.
    if (activePage_) activePage_->ShowAsActive(true);
    for (TTabSheet* p : pages_)
        if (p != activePage_) p->ShowAsActive(false);
    // Sheets share the same area, so the active one is put on top of its siblings. Before its
    // widget exists there is nothing to raise.
    if (activePage_ && activePage_->HasWidget()) activePage_->Widget()->raise();
}

int TPageControl::ActivePageIndex() const { return activePage_ ? activePage_->PageIndex() : -1; }

void TPageControl::SetActivePageIndex(int index)
{
    if (index == -1) { SetActivePage(nullptr); return; }
    // Pages throws for an index out of range, so the active page is then unchanged.
    SetActivePage(Pages(index));
}

std::vector<TTabSheet*> TPageControl::VisibleTabs() const
{
    std::vector<TTabSheet*> tabs;
    for (TTabSheet* p : pages_)
        if (p->TabVisible()) tabs.push_back(p);
    return tabs;
}

int TPageControl::TabIndex() const { return activePage_ ? activePage_->TabIndex() : -1; }

void TPageControl::SetTabIndex(int index)
{
    auto tabs = VisibleTabs();
    if (index < -1 || index >= int(tabs.size()))
        throw EListError(QStringLiteral("Tab index out of bounds (%1)").arg(index));
    SetActivePage(index < 0 ? nullptr : tabs[size_t(index)]);
}

// Walks the pages in a circle, at most once round, and tries current itself last. When current is
// null or not in the list, the start is chosen so that the first step lands on an end: with 3
// pages, forward goes from 2 to 0, backward from 0 to 2. Returns null when there are no pages, or
// when visible tabs are asked for and none exists.
TTabSheet* TPageControl::FindNextPage(TTabSheet* current, bool forward, bool checkTabVisible) const
{
    if (pages_.empty()) return nullptr;
    const int n = PageCount();
    auto it = std::find(pages_.begin(), pages_.end(), current);
    int start = it == pages_.end() ? (forward ? n - 1 : 0) : int(it - pages_.begin());
    int i = start;
    for (int step = 0; step < n; ++step) {
        // Adding n before subtracting keeps the left operand of % from going negative.
        i = forward ? (i + 1) % n : (i + n - 1) % n;
        if (!checkTabVisible || pages_[size_t(i)]->TabVisible()) return pages_[size_t(i)];
    }
    return nullptr;
}

// Switches as a user's click would, so OnChanging can refuse it and OnChange follows.
void TPageControl::SelectNextPage(bool forward)
{
    TTabSheet* next = FindNextPage(activePage_, forward, true);
    if (next && next != activePage_) UserSelectsTab(next->TabIndex());
}

// tabIndex counts visible tabs, as the tab bar does. Returns true only when the page was switched;
// an index out of range, the current tab or a refusal gives false.
bool TPageControl::UserSelectsTab(int tabIndex)
{
    auto tabs = VisibleTabs();
    if (tabIndex < 0 || tabIndex >= int(tabs.size()) || tabs[size_t(tabIndex)] == activePage_) return false;
    if (OnChanging) {
        // AllowChange starts as true, so a handler that leaves it alone permits the switch.
        QVariantList args{Sender(this), true};
        OnChanging.Invoke(args);
        if (!args[1].toBool()) {
            UpdateTabs();  // the tab bar goes back to the page still shown
            return false;
        }
    }
    SetActivePage(tabs[size_t(tabIndex)]);
    if (OnChange) OnChange.Call({Sender(this)});
    return true;
}

// The tab bar and frame move first, then Realign fits the sheets to the new display area.
void TPageControl::SetTabPosition(TTabPosition p) { tabPosition_ = p; ApplyGeometry(); Realign(); }
void TPageControl::SetMultiLine(bool v) { multiLine_ = v; UpdateTabs(); }
void TPageControl::SetStyle(TTabStyle s) { style_ = s; UpdateTabs(); }

void TPageControl::SetTabHeight(int v)
{
    // 0 is allowed and selects the default height.
    if (v < 0) throw EInvalidOperation(QStringLiteral("TabHeight cannot be negative (%1)").arg(v));
    tabHeight_ = v;
    ApplyGeometry();
    Realign();
}

void TPageControl::SetTabWidth(int v)
{
    if (v < 0) throw EInvalidOperation(QStringLiteral("TabWidth cannot be negative (%1)").arg(v));
    tabWidth_ = v;
    UpdateTabs();
}

// Leaves 4 pixels on the sides without tabs and a band on the side with them. At the initial 289
// by 193 with tabs on top, the band is 20 + 4 = 24 and the result is 281 by 165 at (4, 24). A
// control with no pages still reserves the band. Sizes too small for the margins give a width or
// height of 0, not a negative one.
QRect TPageControl::DisplayRect() const
{
    const int band = (tabHeight_ > 0 ? tabHeight_ : kDefaultTabHeight) + 4;
    const int w = Width(), h = Height();
    QRect r;
    // Sheets whose tabs are all hidden take the whole control: the program
    // switches them itself.
    if (!pages_.empty() && VisibleTabs().empty()) return QRect(4, 4, std::max(0, w - 8), std::max(0, h - 8));
    switch (tabPosition_) {
    case tpBottom: r = QRect(4, 4, w - 8, h - band - 4); break;
    case tpLeft: r = QRect(band, 4, w - band - 4, h - 8); break;
    case tpRight: r = QRect(4, 4, w - band - 4, h - 8); break;
    default: r = QRect(4, band, w - 8, h - band - 4); break;
    }
    return QRect(r.x(), r.y(), std::max(0, r.width()), std::max(0, r.height()));
}

void TPageControl::AlignControls(TControl* control, QRect& rect)
{
    // Hidden sheets are placed too, so each already has its size when it becomes active. They take
    // the display area whatever rect holds.
    for (TTabSheet* p : pages_) p->PlaceInPageControl(DisplayRect());
    TWinControl::AlignControls(control, rect);
}

void TPageControl::Loaded()
{
    TWinControl::Loaded();
    UpdateTabs();
    ShowActive();
}

// Qt's parent-child ownership deletes the tab bar together with the frame widget. The bar's own
// base line is off because PageFrame paints the frame.
QWidget* TPageControl::CreateWidget(QWidget* parent)
{
    auto* w = new PageFrame(parent);
    tabBar_ = new QTabBar(w);
    tabBar_->setDrawBase(false);
    tabBar_->setExpanding(false);
    ControlEventFilter::AttachChild(tabBar_, this);
    // currentChanged also fires when the program adds tabs or sets the current one. The syncing_
    // test lets through just the changes that UpdateTabs did not cause. With w as context object,
    // the connection ends when the widget goes.
    QObject::connect(tabBar_, &QTabBar::currentChanged, w, Guarded([this](int index) {
        if (!syncing_) UserSelectsTab(index);
    }));
    return w;
}

void TPageControl::InitWidget(QWidget* w)
{
    TWinControl::InitWidget(w);
    // UpdateTabs returns early until the tab bar exists, so pages added before that get their tabs
    // here.
    UpdateTabs();
}

void TPageControl::ApplyGeometry()
{
    TWinControl::ApplyGeometry();
    if (!widget_ || !tabBar_) return;
    // Two pixels less than the band in DisplayRect, because the frame reaches 2 pixels beyond the
    // display area. At the initial size with tabs at the bottom, the frame ends at y 170 and the
    // bar fills 171 to 192, the control's last row.
    const int band = (tabHeight_ > 0 ? tabHeight_ : kDefaultTabHeight) + 2;
    QRect frame = DisplayRect().adjusted(-2, -2, 2, 2);
    // The cast relies on CreateWidget making a PageFrame; change the two together.
    static_cast<PageFrame*>(widget_.data())->frame = frame;
    QRect bar;
    switch (tabPosition_) {
    case tpBottom: tabBar_->setShape(QTabBar::RoundedSouth); bar = QRect(2, frame.bottom() + 1, Width() - 4, band); break;
    case tpLeft: tabBar_->setShape(QTabBar::RoundedWest); bar = QRect(0, 2, band, Height() - 4); break;
    case tpRight: tabBar_->setShape(QTabBar::RoundedEast); bar = QRect(frame.right() + 1, 2, band, Height() - 4); break;
    default: tabBar_->setShape(QTabBar::RoundedNorth); bar = QRect(2, 2, Width() - 4, band); break;
    }
    tabBar_->setGeometry(bar);
    widget_->update();
}

void TPageControl::UpdateTabs()
{
    if (!tabBar_ || !widget_) return;
    ++syncing_;
    auto tabs = VisibleTabs();
    while (tabBar_->count() > int(tabs.size())) tabBar_->removeTab(tabBar_->count() - 1);
    // Qt's tab bar measures a tab's text again whenever it is set, even to the
    // same text: only new or changed titles are handed over.
    for (size_t i = 0; i < tabs.size(); ++i) {
        const QString caption = tabs[i]->Caption();
        if (int(i) >= tabBar_->count()) tabBar_->addTab(caption);
        else if (tabBar_->tabText(int(i)) != caption) tabBar_->setTabText(int(i), caption);
    }
    tabBar_->setCurrentIndex(TabIndex());
    tabBar_->setUsesScrollButtons(!multiLine_);
    if (tabWidth_ > 0) tabBar_->setStyleSheet(QStringLiteral("QTabBar::tab { width: %1px; }").arg(tabWidth_));
    const bool semAbas = !pages_.empty() && tabs.empty();
    if (tabBar_->isHidden() != semAbas) {
        tabBar_->setHidden(semAbas);
        ApplyGeometry();
        Realign();
    }
    --syncing_;
}

// ----- TStatusBar --------------------------------------------------------------------------

VCL_DEFINE_CLASS(TStatusPanel, TCollectionItem, [](ClassBuilder<TStatusPanel>& b) {
    b.Enum<&TStatusPanel::Alignment, &TStatusPanel::SetAlignment>("Alignment", taLeftJustify);
    b.Enum<&TStatusPanel::Bevel, &TStatusPanel::SetBevel>("Bevel", pbLowered);
    b.Enum<&TStatusPanel::BiDiMode, &TStatusPanel::SetBiDiMode>("BiDiMode", bdLeftToRight);
    b.Bool<&TStatusPanel::ParentBiDiMode, &TStatusPanel::SetParentBiDiMode>("ParentBiDiMode", true);
    b.Enum<&TStatusPanel::Style, &TStatusPanel::SetStyle>("Style", psText);
    b.Str<&TStatusPanel::Text, &TStatusPanel::SetText>("Text");
    b.Int<&TStatusPanel::Width, &TStatusPanel::SetWidth>("Width");
})

void TStatusPanel::SetWidth(int w)
{
    // Checked before the assignment, so a refused width leaves the panel unchanged.
    if (w < 0) throw EInvalidOperation(QStringLiteral("Panel width cannot be negative (%1)").arg(w));
    width_ = w;
    Changed();
}

VCL_DEFINE_CLASS(TStatusBar, TCustomControl, [](ClassBuilder<TStatusBar>& b) {
    using namespace controls;
    Publish(b, "Align", alBottom);
    Publish(b, {"Anchors"});
    b.Bool<&TStatusBar::AutoHint, &TStatusBar::SetAutoHint>("AutoHint", false);
    Publish(b, {"BiDiMode", "BorderWidth"});
    Publish(b, "Color", clBtnFace);
    Publish(b, {"DragCursor", "DragKind", "DragMode", "Enabled", "Font", "Constraints"});
    b.Obj<&TStatusBar::Panels, &TStatusBar::SetPanels>("Panels", VCL_CLASS_TYPE(TCollection));
    Publish(b, {"ParentBiDiMode"});
    Publish(b, "ParentColor", false);
    Publish(b, {"ParentFont", "ParentShowHint", "PopupMenu", "ShowHint"});
    b.Bool<&TStatusBar::SimplePanel, &TStatusBar::SetSimplePanel>("SimplePanel", false);
    b.Str<&TStatusBar::SimpleText, &TStatusBar::SetSimpleText>("SimpleText");
    b.Bool<&TStatusBar::SizeGrip, &TStatusBar::SetSizeGrip>("SizeGrip", true);
    b.Bool<&TStatusBar::UseSystemFont, &TStatusBar::SetUseSystemFont>("UseSystemFont", true);
    Publish(b, {"Visible", "OnClick", "OnContextPopup", "OnDblClick", "OnDragDrop", "OnDragOver"});
    b.Event<&TStatusBar::OnDrawPanel>("OnDrawPanel");
    Publish(b, {"OnEndDrag"});
    b.Event<&TStatusBar::OnHint>("OnHint");
    Publish(b, {"OnMouseDown", "OnMouseMove", "OnMouseUp", "OnResize", "OnStartDrag"});
})

TStatusBar::TStatusBar(TComponent* owner) : TCustomControl(owner), panels_(new TCollection(TStatusPanel::StaticClass(), this))
{
    controlStyle_ = {csCaptureMouse, csClickEvents, csDoubleClicks, csOpaque};
    panels_->SetPropName(QStringLiteral("Panels"));
    // Repaints the bar when the collection reports an update. The bar owns the collection, so the
    // captured pointer stays valid as long as the collection does.
    panels_->OnUpdate = [this](TCollectionItem*) { Invalidate(); };
    SetColor(clBtnFace);
    SetBounds(0, 0, 185, 19);
    SetAlign(alBottom);
}

TStatusBar::~TStatusBar() = default;

// Panels stand side by side with 2 pixels between them, below a 2-pixel top margin. With three
// panels of width 50 on a bar 185 wide, they start at 0, 52 and 104, and the last gets 81 instead
// of 50. If the earlier panels already fill the bar, the last width is 0.
QRect TStatusBar::PanelRect(int index) const
{
    if (index < 0 || index >= panels_->Count()) throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
    int x = 0;
    for (int i = 0; i < index; ++i) x += Panel(i)->Width() + 2;
    // The last panel takes what is left, as the original does.
    int w = index == panels_->Count() - 1 ? std::max(0, Width() - x) : Panel(index)->Width();
    return QRect(x, 2, w, Height() - 2);
}

void TStatusBar::Paint(QPainter& p)
{
    p.fillRect(ClientRect(), ToQColor(Color()));
    p.setFont(Font()->ToQFont());
    auto text = [&](QRect r, const QString& s, TAlignment a) {
        int flags = Qt::AlignVCenter | (a == taCenter ? Qt::AlignHCenter : a == taRightJustify ? Qt::AlignRight : Qt::AlignLeft);
        // Set for each text, because the drawing in between may leave another pen behind.
        p.setPen(ToQColor(Font()->Color()));
        p.drawText(r.adjusted(2, 0, -2, 0), flags, s);
    };
    // The simple text also stands in when there are no panels, whatever SimplePanel says.
    if (simplePanel_ || panels_->Count() == 0) {
        text(ClientRect(), simpleText_, taLeftJustify);
    } else {
        for (int i = 0; i < panels_->Count(); ++i) {
            TStatusPanel* panel = Panel(i);
            QRect r = PanelRect(i);
            if (panel->Bevel() != pbNone) {
                // Raised and lowered differ just in which colour goes to the top left and which to
                // the bottom right.
                bool lowered = panel->Bevel() == pbLowered;
                Frame3D(p, r, lowered ? clBtnShadow : clBtnHighlight, lowered ? clBtnHighlight : clBtnShadow, 1);
            }
            if (panel->Style() == psOwnerDraw) {
                // Without a handler, an owner-drawn panel shows its bevel and no text.
                if (OnDrawPanel) {
                    // The handler draws through the bar's canvas, which holds this painter just
                    // for the duration of the call.
                    Canvas()->Begin(&p);
                    OnDrawPanel.Call({Sender(this), Sender(panel), r});
                    Canvas()->End();
                }
            } else {
                text(r, panel->Text(), panel->Alignment());
            }
        }
    }
    if (sizeGrip_) {
        // Three diagonal ridges in the corner.
        p.setPen(ToQColor(clBtnShadow));
        // Each line joins the bottom edge to the right edge. For i = 4 on a bar of 185 by 19, it
        // runs from (181, 18) to (184, 15).
        for (int i = 4; i <= 12; i += 4) p.drawLine(Width() - i, Height() - 1, Width() - 1, Height() - i);
    }
}
