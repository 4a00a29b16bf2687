// Naming, ownership, freeing order and free notification of components.
#include "platform/rtti/Component.h"
#include "platform/rtti/PropAccess.h"

#include "support/QtGTest.h"
#include <gtest/gtest.h>

namespace {

// Checks the bookkeeping of TComponent with TWatcher, a subclass that logs its own name to the
// vector behind gFreed when destroyed and keeps the notifications it gets in seen. Owners live on
// the stack or are freed by hand, and the components made with new under them are left to the
// owner to delete. gFreed is null except in the test of the freeing order, so watchers destroyed
// elsewhere log nothing and do not touch a vector that is gone.
std::vector<QString>* gFreed = nullptr;

class TWatcher : public TComponent {
    VCL_DECLARE_CLASS(TWatcher)
public:
    using TComponent::TComponent;
    ~TWatcher() override
    {
        if (gFreed) gFreed->push_back(Name());
    }
    TComponent* Target() const { return target_; }
    // Nothing in this class resets target_ when the component goes; the tests count on
    // SetReference and the inherited Notification for that.
    void SetTarget(TComponent* c) { SetReference(target_, c); }
    std::vector<std::pair<QString, TOperation>> seen;
    void Notification(TComponent* c, TOperation op) override
    {
        seen.emplace_back(c->Name(), op);
        TComponent::Notification(c, op);
    }

private:
    TComponent* target_ = nullptr;
};

VCL_DEFINE_CLASS(TWatcher, TComponent, [](ClassBuilder<TWatcher>& b) {
    b.Obj<&TWatcher::Target, &TWatcher::SetTarget>("Target", VCL_CLASS_TYPE(TComponent));
})

} // namespace

TEST(Component, NamesAreValidIdentifiersUniqueIgnoringCase)
{
    TComponent owner(nullptr);
    auto* a = new TComponent(&owner);
    a->SetName("Button1");
    auto* b = new TComponent(&owner);

    try {
        b->SetName("BUTTON1");
        FAIL() << "duplicate accepted";
    } catch (const EComponentError& e) {
        EXPECT_EQ(e.Message(), "A component named BUTTON1 already exists");
    }
    EXPECT_EQ(b->Name(), "");

    // One name for each way to be invalid: a leading digit, a space, a letter outside ASCII, a
    // hyphen and a dot. A refused name must leave the old one in place.
    for (const char* bad : {"1abc", "a b", "é", "a-b", "a.b"}) {
        EXPECT_THROW(b->SetName(bad), EComponentError) << bad;
        EXPECT_EQ(b->Name(), "") << bad;
    }
    b->SetName("_ok9");
    a->SetName("button1");  // renaming itself in another case is not a clash
    EXPECT_EQ(owner.FindComponent("BUTTON1"), a);
    EXPECT_EQ(owner.FindComponent("_OK9"), b);
    EXPECT_EQ(owner.FindComponent("none"), nullptr);
    b->SetName("");  // unnamed components are allowed
    EXPECT_EQ(owner.FindComponent(""), nullptr);
}

TEST(Component, OwnerKeepsCreationOrderAndFreesLastFirst)
{
    std::vector<QString> freed;
    gFreed = &freed;
    auto* owner = new TWatcher(nullptr);
    owner->SetName("Owner");
    for (const char* n : {"A", "B", "C"}) (new TWatcher(owner))->SetName(n);
    ASSERT_EQ(owner->ComponentCount(), 3);
    EXPECT_EQ(owner->Components(1)->Name(), "B");
    EXPECT_EQ(owner->Components(2)->ComponentIndex(), 2);
    EXPECT_THROW(owner->Components(3), EListError);

    // Moving index 0 to 2 turns A, B, C into B, C, A; freeing from the end then gives A, C, B.
    owner->Components(0)->SetComponentIndex(2);
    EXPECT_EQ(owner->Components(2)->Name(), "A");

    owner->Free();
    gFreed = nullptr;
    // TWatcher logs its name before the base destructor runs, so Owner can come last only if Free
    // has deleted the owned components before the owner's own destructor starts.
    EXPECT_EQ(freed, (std::vector<QString>{"A", "C", "B", "Owner"}));
}

TEST(Component, FreeingARemovesItFromItsOwnerAndClearsReferences)
{
    TComponent form(nullptr);
    auto* target = new TComponent(&form);
    target->SetName("DataSource1");
    auto* sibling = new TWatcher(&form);  // same owner: told through the owner
    sibling->SetTarget(target);
    TWatcher outsider(nullptr);           // other owner: told through free notification
    outsider.SetTarget(target);

    EXPECT_TRUE(target->ComponentState().Contains(csFreeNotification));
    target->Free();

    EXPECT_EQ(form.ComponentCount(), 1);
    EXPECT_EQ(sibling->Target(), nullptr);
    EXPECT_EQ(outsider.Target(), nullptr);
    EXPECT_EQ(outsider.seen.back(), (std::pair<QString, TOperation>{"DataSource1", opRemove}));
}

TEST(Component, OwnedComponentsSeeTheDestroyingState)
{
    // Writes to a bool outside itself because the object is gone when the test looks. When its
    // destructor runs it must be marked as destroying and already be detached from its owner.
    struct TRecorder : TComponent {
        bool* out;
        TRecorder(TComponent* o, bool* s) : TComponent(o), out(s) {}
        ~TRecorder() override { *out = IsDestroying() && !Owner(); }
    };
    bool seen = false;
    {
        TComponent owner(nullptr);
        new TRecorder(&owner, &seen);
    }
    EXPECT_TRUE(seen);
}

TEST(Component, InsertingMovesOwnershipAndChecksTheName)
{
    TComponent a(nullptr), b(nullptr);
    auto* c = new TComponent(&a);
    c->SetName("X");
    (new TComponent(&b))->SetName("x");
    // X clashes with the x already in b, and the refusal must leave c where it was, still owned by
    // a.
    EXPECT_THROW(b.InsertComponent(c), EComponentError);
    EXPECT_EQ(c->Owner(), &a);
    c->SetName("Y");
    b.InsertComponent(c);
    EXPECT_EQ(c->Owner(), &b);
    EXPECT_EQ(a.ComponentCount(), 0);
    EXPECT_EQ(b.ComponentCount(), 2);
}

// Names are looked up by a lower-case key: the same key Qt's toLower gives,
// whether the name is plain ASCII or not.
TEST(LowerCaseKey, IsToLowerForAsciiAndOtherNames)
{
    // The signs next to A-Z and a-z in ASCII (@, [, backquote, {) would show a range test that is
    // off by one; the accented names have the other letter first, in the middle or at the end.
    for (const QString& nome : {QString(), QStringLiteral("edit1"), QStringLiteral("TForm1"), QStringLiteral("DBGrid1_Z9"),
                                QStringLiteral("ABCXYZ@[`{"), QStringLiteral("Ação"), QStringLiteral("abcÉ"),
                                QStringLiteral("Xİ"), QStringLiteral("ÀB")}) {
        SCOPED_TRACE(nome.toStdString());
        EXPECT_EQ(rtti::LowerCaseKey(nome), nome.toLower());
    }
    TComponent dono(nullptr);
    auto* filho = new TComponent(&dono);
    filho->SetName(QStringLiteral("BotaoOK"));
    EXPECT_EQ(dono.FindComponent(QStringLiteral("botaook")), filho);
    EXPECT_EQ(dono.FindComponent(QStringLiteral("BOTAOOK")), filho);
    EXPECT_EQ(dono.FindComponent(QStringLiteral("BotaoO")), nullptr);
}
