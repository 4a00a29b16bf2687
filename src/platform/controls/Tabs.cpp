/*
 * Draws and runs a strip of tabs, a notebook of stacked pages, a tree made from indented lines,
 * and a sectioned header. Each control keeps its strings in a list whose change callback brings
 * the rest of its state into line: it limits the tab index, makes or frees pages, rebuilds the
 * tree or resizes the widths. In the notebook the traffic runs both ways, as pages joining or
 * leaving rewrite the strings, and a counter stops the echo. Strip, pages and header paint
 * themselves, while the tree needs its Qt widget and is filled once that exists. Indices set
 * during loading are taken unchecked, and the notebook corrects its own once loading ends.
 */
#include "Tabs.h"
#include "ExtCtrls.h"  // Frame3D
#include "ApplicationEvents.h"
#include "Canvas.h"
#include "ControlWidgets.h"

#include <QPainter>
#include <QTreeWidget>


static QVariant Sender(TObject* o) { return QVariant::fromValue<TObject*>(o); }

// The descriptor is made once and shared. The parameter marked true is the one TTabSet::MouseDown
// reads back after the call.
static const TypeInfo* TypeTabSetChangeEvent()
{
    static const TypeInfo* t = rtti::MakeEvent("TTabChangeEvent", {{"Sender", "TObject"}, {"NewTab", "Integer"},
                                                                   {"AllowChange", "Boolean", true}});
    return t;
}

// ----- TTabSet ----------------------------------------------------------------------------------

VCL_DEFINE_CLASS(TTabSet, TCustomControl, [](ClassBuilder<TTabSet>& b) {
    using namespace controls;
    Publish(b, {"Align", "Anchors"});
    b.Bool<&TTabSet::AutoScroll, &TTabSet::SetAutoScroll>("AutoScroll", true);
    b.Ord<&TTabSet::BackgroundColor, &TTabSet::SetBackgroundColor>("BackgroundColor", rtti::TypeColor(), clBtnFace);
    Publish(b, {"Constraints"});
    b.Bool<&TTabSet::DitherBackground, &TTabSet::SetDitherBackground>("DitherBackground", true);
    Publish(b, {"DragCursor", "DragKind", "DragMode", "Enabled"});
    b.Int<&TTabSet::EndMargin, &TTabSet::SetEndMargin>("EndMargin", 5);
    Publish(b, {"Font", "ParentShowHint", "PopupMenu", "ShowHint"});
    b.Int<&TTabSet::StartMargin, &TTabSet::SetStartMargin>("StartMargin", 5);
    b.Ord<&TTabSet::SelectedColor, &TTabSet::SetSelectedColor>("SelectedColor", rtti::TypeColor(), clBtnFace);
    b.Enum<&TTabSet::Style, &TTabSet::SetStyle>("Style", tsStandard);
    b.Int<&TTabSet::TabHeight, &TTabSet::SetTabHeight>("TabHeight", 20);
    b.Obj<&TTabSet::Tabs, &TTabSet::SetTabs>("Tabs", VCL_CLASS_TYPE(TStrings));
    b.Int<&TTabSet::TabIndex, &TTabSet::SetTabIndex>("TabIndex", -1);
    b.Ord<&TTabSet::UnselectedColor, &TTabSet::SetUnselectedColor>("UnselectedColor", rtti::TypeColor(), clWindow);
    Publish(b, {"Visible"});
    b.Event<&TTabSet::OnChange>("OnChange", TypeTabSetChangeEvent());
    Publish(b, {"OnClick", "OnDragDrop", "OnDragOver"});
    b.Event<&TTabSet::OnDrawTab>("OnDrawTab");
    Publish(b, {"OnEndDrag", "OnEnter", "OnExit"});
    b.Event<&TTabSet::OnMeasureTab>("OnMeasureTab");
    Publish(b, {"OnMouseDown", "OnMouseMove", "OnMouseUp", "OnStartDrag"});
})

TTabSet::TTabSet(TComponent* owner)
    : TCustomControl(owner), tabs_(new TNotifyStrings([this] {
          // Runs after every edit of the strings. An index past the end falls back to the last
          // tab: with tab 4 selected and 3 left, it becomes 2, and an empty list gives -1.
          // OnChange is not asked.
          if (tabIndex_ >= tabs_->Count()) tabIndex_ = tabs_->Count() - 1;
          Invalidate();
      }))
{
    controlStyle_ = {csCaptureMouse, csDoubleClicks, csOpaque, csClickEvents};
    SetBounds(0, 0, 185, 21);
}

TTabSet::~TTabSet() = default;

void TTabSet::SetTabIndex(int i)
{
    // While loading, any index is accepted, because the tabs may not have been read yet. An index
    // that matches no tab just means that none is painted as selected.
    if (i < -1 || i >= tabs_->Count())
        if (!IsLoading()) throw EListError(QStringLiteral("Tab index out of bounds (%1)").arg(i));
    tabIndex_ = i;
    Invalidate();
}

// Adds up the widths of the tabs before this one, each being its text width plus 16. With a start
// margin of 5 and a first text of 30 pixels, tab 0 covers 46 pixels from x 5 and tab 1 starts at
// 51. An index without a tab gives an empty rectangle. Paint and TabAt both use this, so drawing
// and hit testing agree.
QRect TTabSet::TabRect(int index) const
{
    QFontMetrics fm(Font()->ToQFont());
    int x = startMargin_;
    for (int i = 0; i < tabs_->Count(); ++i) {
        int w = fm.horizontalAdvance(tabs_->Get(i)) + 16;
        if (i == index) return QRect(x, 0, w, std::min(Height(), tabHeight_));
        x += w;
    }
    return {};
}

// Tests the whole rectangle, so the corners cut off by the slanted sides count as part of the tab.
// Returns -1 beside the tabs.
int TTabSet::TabAt(int x, int y) const
{
    for (int i = 0; i < tabs_->Count(); ++i)
        if (TabRect(i).contains(x, y)) return i;
    return -1;
}

// The only place that asks OnChange; SetTabIndex called from code switches without it. Clicks
// beside the tabs, on the current tab or with another button end after the base class has handled
// them.
void TTabSet::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    TCustomControl::MouseDown(button, shift, x, y);
    int i = TabAt(x, y);
    if (button != mbLeft || i < 0 || i == tabIndex_) return;
    if (OnChange) {
        // The permission starts as true, so a handler that leaves it alone allows the switch.
        // Setting it to false keeps the old tab.
        QVariantList args{Sender(this), i, true};
        OnChange.Invoke(args);
        if (!args[2].toBool()) return;
    }
    // The handler may have edited the tabs meanwhile; SetTabIndex checks the index against the
    // list as it is now.
    SetTabIndex(i);
}

void TTabSet::Paint(QPainter& p)
{
    p.fillRect(ClientRect(), ToQColor(backgroundColor_));
    // Lays a sparse pattern of highlight dots over the plain background, whose colour shows
    // through between them.
    if (dither_) p.fillRect(ClientRect(), QBrush(ToQColor(clBtnHighlight), Qt::Dense6Pattern));
    p.setFont(Font()->ToQFont());
    p.setPen(ToQColor(clBtnShadow));
    p.drawLine(0, 0, Width(), 0);
    for (int i = 0; i < tabs_->Count(); ++i) {
        // QRect's right() is left plus width minus 1: a tab at x 5 that is 46 wide has its top
        // edge from 5 to 50 and, drawn in by 4 on each side, its bottom edge from 9 to 46.
        QRect r = TabRect(i);
        bool sel = i == tabIndex_;
        // Tabs hang from the top edge, trapezoids as the original draws them.
        QPolygon shape({QPoint(r.left(), r.top()), QPoint(r.left() + 4, r.bottom()), QPoint(r.right() - 4, r.bottom()),
                        QPoint(r.right(), r.top())});
        p.setBrush(ToQColor(sel ? selectedColor_ : unselectedColor_));
        p.setPen(ToQColor(clWindowFrame));
        p.drawPolygon(shape);
        p.setPen(ToQColor(Font()->Color()));
        p.drawText(r, Qt::AlignCenter, tabs_->Get(i));
    }
}

// ----- TNotebook and TPage ---------------------------------------------------------------------

VCL_DEFINE_CLASS(TPage, TCustomControl, [](ClassBuilder<TPage>& b) {
    using namespace controls;
    Publish(b, {"Caption"});
    b.Int<&TControl::helpContext, &TControl::helpContext>("HelpContext", 0);
})

TPage::TPage(TComponent* owner) : TCustomControl(owner)
{
    controlStyle_ = {csAcceptsControls, csCaptureMouse, csClickEvents, csDoubleClicks, csOpaque};
    // A page starts hidden; the notebook's ShowActive decides which one is seen.
    SetVisible(false);
}

// Takes the page off the notebook's list while it is still a TPage. If BeforeDestruction ran
// earlier, RemovePage ignores a page it no longer lists.
TPage::~TPage() { TPage::BeforeDestruction(); }

void TPage::BeforeDestruction()
{
    // The page must leave the list before it goes, or pageControls_ would keep a pointer to a
    // deleted object.
    if (auto* nb = As<TNotebook>(Parent())) nb->RemovePage(this);
    TCustomControl::BeforeDestruction();
}

// Moves the page between notebooks: off the old one's list while Parent() still names it, then the
// base change, then onto the new list. AddPage lays out and shows pages, so the parent must be set
// by then. The early return keeps a page from being listed twice.
void TPage::SetParent(TWinControl* parent)
{
    if (parent == Parent()) return;
    if (auto* nb = As<TNotebook>(Parent())) nb->RemovePage(this);
    TCustomControl::SetParent(parent);
    if (auto* nb = As<TNotebook>(parent)) nb->AddPage(this);
}

void TPage::ApplyText()
{
    // A page's caption is also its string in Pages, so the strings are written afresh from the
    // captions.
    if (auto* nb = As<TNotebook>(Parent())) nb->SyncCaptions();
}

void TPage::Paint(QPainter& p)
{
    p.fillRect(ClientRect(), ToQColor(Color()));
    if (IsDesigning()) {
        p.setPen(QPen(ToQColor(clBtnShadow), 1, Qt::DashLine));
        // drawRect covers one pixel more than the rectangle's size in each direction; taking 1 off
        // keeps the right and bottom dashes inside the page.
        p.drawRect(ClientRect().adjusted(0, 0, -1, -1));
    }
}

VCL_DEFINE_CLASS(TNotebook, TCustomControl, [](ClassBuilder<TNotebook>& b) {
    using namespace controls;
    // Not stored, because it is worked out from PageIndex and the captions.
    b.Str<&TNotebook::ActivePage, &TNotebook::SetActivePage>("ActivePage").NoStore();
    Publish(b, {"Align", "Anchors", "Color", "Constraints", "Ctl3D", "DragCursor", "DragKind", "DragMode", "Enabled",
                "Font"});
    b.Int<&TNotebook::PageIndex, &TNotebook::SetPageIndex>("PageIndex", 0);
    // Not stored either: the strings only mirror the captions of the pages, and those are handed
    // out by GetChildren.
    b.Obj<&TNotebook::Pages, &TNotebook::SetPages>("Pages", VCL_CLASS_TYPE(TStrings)).NoStore();
    Publish(b, {"ParentColor", "ParentCtl3D", "ParentFont", "ParentShowHint", "PopupMenu", "ShowHint", "TabOrder",
                "TabStop", "Visible", "OnClick", "OnContextPopup", "OnDblClick", "OnDragDrop", "OnDragOver",
                "OnEndDrag", "OnEnter", "OnExit", "OnMouseDown", "OnMouseMove", "OnMouseUp"});
    b.Event<&TNotebook::OnPageChanged>("OnPageChanged");
    Publish(b, {"OnStartDrag"});
})

TNotebook::TNotebook(TComponent* owner)
    : TCustomControl(owner), pages_(new TNotifyStrings([this] { PagesEdited(); }))
{
    controlStyle_ = {csCaptureMouse, csClickEvents, csDoubleClicks, csOpaque};
    SetBounds(0, 0, 150, 150);
    // Adding the string calls PagesEdited, which makes the page to go with it, so a notebook made
    // outside loading starts with one page.
    pages_->Add(QStringLiteral("Default"));
}

// Called here while pages_ and pageControls_ still exist, since a page torn down during this call
// comes back to RemovePage.
TNotebook::~TNotebook() { TWinControl::BeforeDestruction(); }

void TNotebook::SetPages(TStrings* s) { pages_->Assign(s); }

TPage* TNotebook::PageControl(int index) const
{
    if (index < 0 || index >= PageCount()) throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
    return pageControls_[size_t(index)];
}

void TNotebook::AddPage(TPage* page)
{
    // Pages read from a form replace the default page made with the notebook.
    if (IsLoading() && !clearedForLoad_) {
        // Set before the old pages go, so only the first page of a load clears the list. The loop
        // below ends because Free takes a page through BeforeDestruction to RemovePage, which
        // shortens pageControls_.
        clearedForLoad_ = true;
        while (!pageControls_.empty()) pageControls_.back()->Free();
    }
    pageControls_.push_back(page);
    SyncCaptions();
    Realign();
    ShowActive();
}

void TNotebook::RemovePage(TPage* page)
{
    auto it = std::find(pageControls_.begin(), pageControls_.end(), page);
    if (it == pageControls_.end()) return;
    pageControls_.erase(it);
    // While the notebook is being destroyed or loaded, dropping the pointer is enough. Loaded does
    // the rest after a load.
    if (IsDestroying() || IsLoading()) return;
    // Removing the last of 3 pages while it is active moves the index from 2 to 1. With no pages
    // left the index is 0, not -1, so users of pageIndex_ must still check it against PageCount().
    if (pageIndex_ >= PageCount()) pageIndex_ = std::max(0, PageCount() - 1);
    SyncCaptions();
    ShowActive();
}

// Writes the strings from the captions. SetStrings sets off the change callback, and the raised
// counter makes PagesEdited ignore it; otherwise the two would call each other.
void TNotebook::SyncCaptions()
{
    ++syncing_;
    QStringList captions;
    for (TPage* p : pageControls_) captions << p->Caption();
    pages_->SetStrings(captions);
    --syncing_;
}

// Makes the pages fit the edited strings by position, not by name. If A, B, C becomes A, C, the
// third page is freed and the second is renamed to C, keeping its controls.
void TNotebook::PagesEdited()
{
    if (syncing_ || IsLoading() || IsDestroying()) return;
    const QStringList wanted = pages_->ToStringList();  // new pages resync the list on the way
    // Surplus pages are freed from the end. Each Free also rewrites pages_ through RemovePage, so
    // from here on only the copy in wanted holds the edit.
    const int n = int(wanted.size());
    while (PageCount() > n) pageControls_.back()->Free();
    for (int i = 0; i < n; ++i) {
        if (i >= PageCount()) {
            auto* page = new TPage(this);
            // SetParent leads to AddPage, which appends the page to pageControls_; the caption
            // line below depends on that entry.
            page->SetParent(this);
        }
        ++syncing_;
        pageControls_[size_t(i)]->SetCaption(wanted[i]);
        --syncing_;
    }
    SyncCaptions();
}

void TNotebook::SetPageIndex(int i)
{
    // The pages may not all be there yet, so the index is stored unchecked and Loaded limits it.
    if (IsLoading()) { pageIndex_ = i; return; }
    if (i < 0 || i >= PageCount()) throw EListError(QStringLiteral("Page index out of bounds (%1)").arg(i));
    if (i == pageIndex_) return;
    pageIndex_ = i;
    ShowActive();
    // Fired only for a real change made after loading, and once the new page is already visible.
    if (OnPageChanged) OnPageChanged.Call({Sender(this)});
}

QString TNotebook::ActivePage() const
{
    // The check is needed because the index is 0 even when there are no pages; the name is then
    // empty.
    return pageIndex_ >= 0 && pageIndex_ < PageCount() ? pageControls_[size_t(pageIndex_)]->Caption() : QString();
}

// With equal captions the first page wins. An unknown caption throws and leaves the active page
// alone.
void TNotebook::SetActivePage(const QString& caption)
{
    for (int i = 0; i < PageCount(); ++i)
        if (pageControls_[size_t(i)]->Caption() == caption) { SetPageIndex(i); return; }
    throw EListError(QStringLiteral("Page '%1' not found").arg(caption));
}

void TNotebook::ShowActive()
{
    // Pages come and go one by one during loading, so visibility waits for Loaded.
    if (IsLoading() || IsDestroying()) return;
    for (int i = 0; i < PageCount(); ++i) pageControls_[size_t(i)]->SetVisible(i == pageIndex_);
}

// Pages are handed out in index order, so adding them again in that order gives each its old
// index.
void TNotebook::GetChildren(const std::function<void(TComponent*)>& proc, TComponent*)
{
    for (TPage* p : pageControls_) proc(p);
}

void TNotebook::AlignControls(TControl* control, QRect& rect)
{
    // Every page gets the full area, hidden ones included, so switching pages needs no new layout.
    for (TPage* p : pageControls_) p->SetBounds(rect.x(), rect.y(), rect.width(), rect.height());
    TCustomControl::AlignControls(control, rect);
}

void TNotebook::Loaded()
{
    TCustomControl::Loaded();
    // Cleared so that another load would again replace the pages present at its start.
    clearedForLoad_ = false;
    // Index 7 with 3 pages becomes 2. The inner max matters when there are no pages: an upper
    // bound of -1 below the lower bound 0 is not allowed for std::clamp.
    pageIndex_ = std::clamp(pageIndex_, 0, std::max(0, PageCount() - 1));
    SyncCaptions();
    Realign();
    ShowActive();
}

// ----- TOutline ---------------------------------------------------------------------------------

VCL_DEFINE_CLASS(TOutline, TWinControl, [](ClassBuilder<TOutline>& b) {
    using namespace controls;
    Publish(b, {"Align", "Anchors"});
    b.Enum<&TOutline::BorderStyle, &TOutline::SetBorderStyle>("BorderStyle", bsSingle);
    Publish(b, {"Color", "Constraints", "Ctl3D", "DragCursor", "DragMode", "Enabled", "Font"});
    b.Int<&TOutline::ItemHeight, &TOutline::SetItemHeight>("ItemHeight", 0);
    b.Obj<&TOutline::Lines, &TOutline::SetLines>("Lines", VCL_CLASS_TYPE(TStrings));
    b.SetProp<&TOutline::Options, &TOutline::SetOptions>("Options", TOutlineOptions{ooDrawTreeRoot, ooDrawFocusRect}.Bits());
    b.Enum<&TOutline::OutlineStyle, &TOutline::SetOutlineStyle>("OutlineStyle", osTreePictureText);
    Publish(b, {"ParentColor", "ParentCtl3D", "ParentFont", "ParentShowHint", "PopupMenu"});
    b.Enum<&TOutline::ScrollBars, &TOutline::SetScrollBars>("ScrollBars", ssBoth);
    Publish(b, {"ShowHint", "TabOrder"});
    Publish(b, "TabStop", true);
    Publish(b, {"Visible", "OnClick"});
    b.Event<&TOutline::OnCollapse>("OnCollapse");
    Publish(b, {"OnDblClick", "OnDragDrop", "OnDragOver"});
    b.Event<&TOutline::OnDrawItem>("OnDrawItem");
    Publish(b, {"OnEndDrag", "OnEnter", "OnExit"});
    b.Event<&TOutline::OnExpand>("OnExpand");
    Publish(b, {"OnKeyDown", "OnKeyPress", "OnKeyUp", "OnMouseDown", "OnMouseMove", "OnMouseUp", "OnStartDrag"});
})

TOutline::TOutline(TComponent* owner) : TWinControl(owner), lines_(new TNotifyStrings([this] { Rebuild(); }))
{
    controlStyle_ = {csCaptureMouse, csClickEvents, csDoubleClicks, csOpaque};
    SetTabStop(true);
    SetColor(clWindow);
    SetParentColor(false);
    SetBounds(0, 0, 121, 97);
}

TOutline::~TOutline() = default;

// Each leading tab or space counts as one level, so two tabs give 2 and four spaces give 4.
// Rebuild only compares levels, so the steps need not be even.
int TOutline::LevelOf(const QString& line)
{
    int level = 0;
    while (level < line.size() && (line[level] == QLatin1Char('\t') || line[level] == QLatin1Char(' '))) ++level;
    return level;
}

QWidget* TOutline::CreateWidget(QWidget* parent)
{
    auto* tree = new QTreeWidget(parent);
    tree->setHeaderHidden(true);
    // Mouse events of a Qt item view arrive at its viewport, so the control has to listen there.
    ControlEventFilter::AttachChild(tree->viewport(), this);
    QObject::connect(tree, &QTreeWidget::itemExpanded, tree, Guarded([this] { if (OnExpand) OnExpand.Call({Sender(this), SelectedItem()}); }));
    QObject::connect(tree, &QTreeWidget::itemCollapsed, tree, Guarded([this] { if (OnCollapse) OnCollapse.Call({Sender(this), SelectedItem()}); }));
    return tree;
}

// SetBorderStyle and Rebuild have no effect on a tree that does not exist yet, so both are
// repeated once it does.
void TOutline::InitWidget(QWidget* w)
{
    TWinControl::InitWidget(w);
    SetBorderStyle(borderStyle_);
    Rebuild();
}

void TOutline::SetBorderStyle(TBorderStyle s)
{
    borderStyle_ = s;
    if (widget_) static_cast<QTreeWidget*>(widget_.data())->setFrameShape(s == bsSingle ? QFrame::StyledPanel : QFrame::NoFrame);
}

// Turns the indented lines into a tree. The stack holds the chain of possible parents, and entries
// at the same or a deeper level are popped before each line. With levels 0, 1, 2, 1 the last line
// pops two entries and becomes a second child of the first. The tree is emptied first, so
// expansion and the current item are lost.
void TOutline::Rebuild()
{
    if (!widget_) return;
    auto* tree = static_cast<QTreeWidget*>(widget_.data());
    tree->clear();
    tree->setRootIsDecorated(options_.Contains(ooDrawTreeRoot) && outlineStyle_ != osText && outlineStyle_ != osPictureText);
    std::vector<std::pair<int, QTreeWidgetItem*>> stack;  // level, item
    for (int i = 0; i < lines_->Count(); ++i) {
        const QString line = lines_->Get(i);
        const int level = LevelOf(line);
        while (!stack.empty() && stack.back().first >= level) stack.pop_back();
        // With an empty stack the item goes to the top level, even if its line is indented. Either
        // way its parent takes ownership.
        auto* item = stack.empty() ? new QTreeWidgetItem(tree) : new QTreeWidgetItem(stack.back().second);
        item->setText(0, line.mid(level));
        // Stores the line number counted from 1, which leaves 0 free for SelectedItem to mean no
        // item.
        item->setData(0, Qt::UserRole, i + 1);
        stack.emplace_back(level, item);
    }
}

// Counts from 1, so the matching string is at result minus 1 in Lines. Without a widget or a
// current item the result is 0.
int TOutline::SelectedItem() const
{
    if (!widget_) return 0;
    QTreeWidgetItem* item = static_cast<QTreeWidget*>(widget_.data())->currentItem();
    return item ? item->data(0, Qt::UserRole).toInt() : 0;
}

// ----- THeader ----------------------------------------------------------------------------------

VCL_DEFINE_CLASS(THeader, TCustomControl, [](ClassBuilder<THeader>& b) {
    using namespace controls;
    Publish(b, {"Align"});
    b.Bool<&THeader::AllowResize, &THeader::SetAllowResize>("AllowResize", true);
    Publish(b, {"Anchors"});
    b.Enum<&THeader::BorderStyle, &THeader::SetBorderStyle>("BorderStyle", bsSingle);
    Publish(b, {"Constraints", "Enabled", "Font", "ParentFont", "ParentShowHint", "PopupMenu"});
    b.Obj<&THeader::Sections, &THeader::SetSections>("Sections", VCL_CLASS_TYPE(TStrings));
    Publish(b, {"ShowHint", "Visible"});
    Publish(b, {"OnContextPopup"});
    b.Event<&THeader::OnSized>("OnSized");
    b.Event<&THeader::OnSizing>("OnSizing");
})

THeader::THeader(TComponent* owner)
    : TCustomControl(owner), sections_(new TNotifyStrings([this] {
          // Keeps one width per section. New entries get 80, and a shorter list loses widths from
          // the end. Widths belong to positions, so they do not move along with a string that
          // changes place.
          widths_.resize(size_t(sections_->Count()), 80);
          Invalidate();
      }))
{
    controlStyle_ = {csCaptureMouse, csClickEvents, csDoubleClicks, csOpaque};
    SetColor(clBtnFace);
    SetBounds(0, 0, 250, 25);
}

THeader::~THeader() = default;

int THeader::SectionWidth(int index) const
{
    if (index < 0 || index >= int(widths_.size())) throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
    return widths_[size_t(index)];
}

void THeader::SetSectionWidth(int index, int width)
{
    // Called only for its range check, which throws before anything is changed; the result is not
    // needed.
    SectionWidth(index);
    if (width < 0) throw EInvalidOperation(QStringLiteral("Section width cannot be negative (%1)").arg(width));
    widths_[size_t(index)] = width;
    Invalidate();
}

void THeader::Paint(QPainter& p)
{
    p.fillRect(ClientRect(), ToQColor(Color()));
    p.setFont(Font()->ToQFont());
    int x = 0;
    // In a 250-pixel header with three widths of 80, the last section starts at 160 and is drawn
    // 90 wide. A stored width of 200 would be kept and run past the edge. Only the drawing
    // stretches; widths_ stays as it was.
    for (int i = 0; i < sections_->Count(); ++i) {
        // The last section runs to the right edge.
        int w = i == sections_->Count() - 1 ? std::max(widths_[size_t(i)], Width() - x) : widths_[size_t(i)];
        QRect r(x, 0, w, Height());
        QRect inner = r;
        Frame3D(p, inner, clBtnHighlight, clBtnShadow, 1);
        p.setPen(ToQColor(Font()->Color()));
        p.drawText(inner.adjusted(2, 0, -2, 0), Qt::AlignLeft | Qt::AlignVCenter, sections_->Get(i));
        x += w;
    }
    // Drawn last, so the border lies over the outer edges of the sections.
    if (borderStyle_ == bsSingle) {
        QRect r = ClientRect();
        Frame3D(p, r, clWindowFrame, clWindowFrame, 1);
    }
}
