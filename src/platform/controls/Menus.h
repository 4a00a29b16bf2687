#pragma once
// Menus: items form a tree under a main or popup menu; the Qt menus are built
// from the tree when shown, so items can change freely in between.
#include "ControlTypes.h"
#include "platform/rtti/Component.h"

#include <QPointer>

class QMenu;
class QMenuBar;
class TMenu;

class TMenuItem : public TComponent {
    VCL_DECLARE_CLASS(TMenuItem)
public:
    explicit TMenuItem(TComponent* owner);
    void BeforeDestruction() override;

    const QString& Caption() const { return caption_; }
    void SetCaption(const QString& s) { caption_ = s; }
    bool Checked() const { return checked_; }
    void SetChecked(bool v);
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool v) { enabled_ = v; }
    bool Visible() const { return visible_; }
    void SetVisible(bool v) { visible_ = v; }
    TShortCut ShortCut() const { return shortCut_; }
    void SetShortCut(TShortCut s) { shortCut_ = s; }
    int GroupIndex() const { return groupIndex_; }
    void SetGroupIndex(int v) { groupIndex_ = v; }
    bool RadioItem() const { return radioItem_; }
    void SetRadioItem(bool v) { radioItem_ = v; }
    bool AutoCheck() const { return autoCheck_; }
    void SetAutoCheck(bool v) { autoCheck_ = v; }
    QString hint;
    int imageIndex = -1;
    bool IsLine() const { return caption_ == QLatin1String("-"); }
    MethodRef OnClick;

    int Count() const { return int(items_.size()); }
    TMenuItem* Items(int index) const;
    void Add(TMenuItem* item);
    void Insert(int index, TMenuItem* item);
    void Remove(TMenuItem* item);
    void Delete(int index);
    void Clear();  // frees the sub-items
    int IndexOf(const TMenuItem* item) const;
    TMenuItem* ParentItem() const { return parent_; }
    TMenuItem* Find(const QString& caption) const;  // by caption without '&'
    virtual void Click();

    bool HasParent() const override { return true; }
    TComponent* GetParentComponent() const override;
    void SetParentComponent(TComponent* c) override;
    void GetChildren(const std::function<void(TComponent*)>& proc, TComponent* root) override;

    // Appends this item's Qt form to `menu`.
    void BuildInto(QMenu* menu);

private:
    friend class TMenu;
    QString caption_;
    bool checked_ = false, enabled_ = true, visible_ = true, radioItem_ = false, autoCheck_ = false;
    TShortCut shortCut_ = 0;
    int groupIndex_ = 0;
    TMenuItem* parent_ = nullptr;
    TMenu* menu_ = nullptr;  // set on the root item
    std::vector<TMenuItem*> items_;
};

class TMenu : public TComponent {
    VCL_DECLARE_CLASS(TMenu)
public:
    explicit TMenu(TComponent* owner);
    ~TMenu() override;
    TMenuItem* Items() const { return items_; }
    void GetChildren(const std::function<void(TComponent*)>& proc, TComponent* root) override;

private:
    TMenuItem* items_;
};

class TMainMenu : public TMenu {
    VCL_DECLARE_CLASS(TMainMenu)
public:
    using TMenu::TMenu;
    bool autoMerge = false;
    // Fills a menu bar from the items.
    void BuildMenuBar(QMenuBar* bar);
};

VCL_ENUM(TPopupAlignment, paLeft, paRight, paCenter)

class TPopupMenu : public TMenu {
    VCL_DECLARE_CLASS(TPopupMenu)
public:
    using TMenu::TMenu;
    bool AutoPopup() const { return autoPopup_; }
    void SetAutoPopup(bool v) { autoPopup_ = v; }
    TPopupAlignment alignment = paLeft;
    MethodRef OnPopup;
    TComponent* PopupComponent() const { return popupComponent_; }
    void SetPopupComponent(TComponent* c) { popupComponent_ = c; }
    // Shows the menu at a screen point; OnPopup runs first.
    virtual void Popup(int x, int y);
    // The Qt menu of the current items (built anew each call; the caller owns it).
    QMenu* BuildQMenu(QWidget* parent = nullptr);

private:
    bool autoPopup_ = true;
    TComponent* popupComponent_ = nullptr;
};
