/*
 * Declares components with plain public members that the tests fill, stream and compare. Embedded
 * objects are handed out by address, and the setters for fonts, string lists and columns copy into
 * them, so the component keeps ownership. References to other components go through SetReference
 * and are cleared in Notification when the target is removed. GetChildren decides what is listed
 * below a component: the grid and the sample root list what they own, a panel lists what is
 * parented to it. RegisterSampleClasses has to run before a reader can create these classes by
 * name.
 */
#pragma once
// Test components. The T*Gadget*/TSampleRoot classes mirror the reference
// tool's `sample` tree property for property; TPanelBox/TTestForm behave like
// parented controls on a form; TWidget carries the value kinds the sample lacks.
#include "platform/rtti/Collection.h"
#include "platform/rtti/Component.h"
#include "platform/rtti/Font.h"
#include "platform/rtti/Strings.h"

#include <QStringList>

// Values are stored by name in the stream, so renaming one changes the bytes and makes older
// streams unreadable.
VCL_ENUM(TShade, shNone, shLight, shDark)
VCL_ENUM(TEdge, edLeft, edTop, edRight, edBottom)
VCL_SET(TEdges, TEdge)

class TLineStyle : public TPersistent {
    VCL_DECLARE_CLASS(TLineStyle)
public:
    int color = 0;
    int width = 1;
    bool dashed = false;
};

class TGadget : public TComponent {
    VCL_DECLARE_CLASS(TGadget)
public:
    explicit TGadget(TComponent* owner) : TComponent(owner) {}
    int count = 0;
    // Spans the full 64-bit range, which lets one property exercise each integer tag.
    int64_t big = 0;
    QString caption;
    QString title;       // stored through DefineProperties, as a wide string
    QByteArray data;     // stored through DefineBinaryProperty
    bool enabled = false, visible = false;
    TShade shade = shNone;
    TEdges edges;
    double ratio = 0, price = 0;
    TStringList lines;
    TLineStyle line;
    TComponent* buddy = nullptr;
    MethodRef onClick;
    TStrings* Lines() const { return const_cast<TStringList*>(&lines); }
    void SetLines(TStrings* s) { lines.Assign(s); }
    TLineStyle* Line() const { return const_cast<TLineStyle*>(&line); }
    // Assigning a whole TLineStyle changes nothing. Streamed values arrive as nested properties
    // such as Line.Width, written into the object that Line() returns.
    void SetLine(TLineStyle*) {}
    TComponent* Buddy() const { return buddy; }
    void SetBuddy(TComponent* c) { SetReference(buddy, c); }
    void DefineProperties(TFiler& filer) override;
    void Notification(TComponent* c, TOperation op) override
    {
        // Counted before anything else, so the total includes notices that do not concern this
        // gadget's buddy.
        ++notifications;
        TComponent::Notification(c, op);
        // Without this the pointer would outlive the component it refers to.
        if (op == opRemove && c == buddy) buddy = nullptr;
    }
    // Shared by all gadgets and never reset here, so a test must zero it before it measures.
    static inline long notifications = 0;  // every gadget's, counted
};

class TGadgetColumn : public TCollectionItem {
    VCL_DECLARE_CLASS(TGadgetColumn)
public:
    QString caption;
    int width = 64;
    TShade shade = shNone;
};

class TGadgetGrid : public TComponent {
    VCL_DECLARE_CLASS(TGadgetGrid)
public:
    explicit TGadgetGrid(TComponent* owner) : TComponent(owner) {}
    // The item class given here is what Add() creates, which is why callers may cast the result to
    // TGadgetColumn.
    TCollection columns{TGadgetColumn::StaticClass(), this};
    int rows = 0;
    TCollection* Columns() const { return const_cast<TCollection*>(&columns); }
    void SetColumns(TCollection* c) { columns.Assign(c); }
    // Ignores the root argument and lists what the grid owns; its cells belong to the grid and not
    // to the form.
    void GetChildren(const std::function<void(TComponent*)>& proc, TComponent*) override
    {
        for (TComponent* c : ComponentList()) proc(c);
    }
    // Makes the grid the owner of children read below it, so Cell1 is found in Grid1 and not in
    // the form.
    TComponent* GetChildOwner() const override { return const_cast<TGadgetGrid*>(this); }
};

class TSampleRoot : public TComponent {
    VCL_DECLARE_CLASS(TSampleRoot)
public:
    explicit TSampleRoot(TComponent* owner) : TComponent(owner) {}
    QString caption;
    int version = 0;
    void GetChildren(const std::function<void(TComponent*)>& proc, TComponent*) override
    {
        for (TComponent* c : ComponentList()) proc(c);
    }
};

// A control-like component: it has a parent and lists its parented children.
class TPanelBox : public TComponent {
    VCL_DECLARE_CLASS(TPanelBox)
public:
    explicit TPanelBox(TComponent* owner) : TComponent(owner) {}
    // Children are not freed, since their owner does that; they merely lose their parent. The
    // pointer is cleared directly because SetParentComponent would erase from the list being
    // looped over. Leaving its own parent last keeps that parent from holding a dead pointer.
    ~TPanelBox() override
    {
        for (TComponent* c : children)
            if (auto* box = As<TPanelBox>(c)) box->parent = nullptr;
        SetParentComponent(nullptr);
    }
    int left = 0;
    TComponent* parent = nullptr;
    // Does not own its entries. SetParentComponent keeps it in step with parent, so neither should
    // be changed alone.
    std::vector<TComponent*> children;
    bool HasParent() const override { return true; }
    TComponent* GetParentComponent() const override { return parent; }
    void SetParentComponent(TComponent* p) override;
    void GetChildren(const std::function<void(TComponent*)>& proc, TComponent* root) override
    {
        // Parent and owner are separate: a child parented here but owned by something other than
        // root is skipped.
        for (TComponent* c : children)
            if (c->Owner() == root) proc(c);
    }
    // A complete read must bring this to exactly 1; a second call would mean a component was
    // finished twice.
    int loadedCalls = 0;
    void Loaded() override { TComponent::Loaded(); ++loadedCalls; }
};

class TTestForm : public TPanelBox {
    VCL_DECLARE_CLASS(TTestForm)
public:
    explicit TTestForm(TComponent* owner) : TPanelBox(owner) {}
    // A form sits at the top of the tree, so it takes back the true it inherits from TPanelBox.
    bool HasParent() const override { return false; }
};

VCL_ENUM(TKind, kdOne, kdTwo, kdThree)

// The value kinds of real controls: fonts, colours, Single/Currency/TDateTime.
class TWidget : public TPanelBox {
    VCL_DECLARE_CLASS(TWidget)
public:
    explicit TWidget(TComponent* owner) : TPanelBox(owner) {}
    TFont font;
    TFont* Font() const { return const_cast<TFont*>(&font); }
    void SetFont(TFont* f) { font.Assign(f); }
    // Must match the default in the property table, or an omitted colour would read back
    // differently.
    TColor color = clBtnFace;
    float scale = 0;
    double amount = 0, when = 0;
    TKind kind = kdOne;
    QString hint;
    TStringList items;
    TStrings* Items() const { return const_cast<TStringList*>(&items); }
    void SetItems(TStrings* s) { items.Assign(s); }
    TComponent* link = nullptr;
    void SetLink(TComponent* c) { SetReference(link, c); }
    TComponent* Link() const { return link; }
    void Notification(TComponent* c, TOperation op) override
    {
        TComponent::Notification(c, op);
        if (op == opRemove && c == link) link = nullptr;
    }
    MethodRef onChange;
};

// Registers every class above (idempotent).
void RegisterSampleClasses();
