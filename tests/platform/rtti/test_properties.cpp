// Published properties: declaration order, typed and generic access, enum and
// set names, paths, defaults, and refused writes that leave the object alone.
#include "platform/rtti/Component.h"
#include "platform/rtti/Font.h"
#include "platform/rtti/PropAccess.h"

#include "support/QtGTest.h"
#include <gtest/gtest.h>

// Checks published properties on two component classes defined here: the class definitions tie
// members to property names, and the tests then read and write them by name or dotted path. They
// go from the order of the property list through conversion and refusal of values to stored
// defaults, references and events. Tests that change property values work on objects of their own.
// The class registry outlives a test, so the test that registers TDerived takes it out again.
VCL_ENUM(TAlignTest, alNoneT, alTopT, alBottomT)
VCL_ENUM(TSide, sdLeft, sdTop, sdRight, sdBottom)
VCL_SET(TSides, TSide)

namespace {

class TBase : public TComponent {
    VCL_DECLARE_CLASS(TBase)
public:
    using TComponent::TComponent;
    int Left() const { return left_; }
    void SetLeft(int v) { left_ = v; }
    QString caption;
    TAlignTest align = alNoneT;
    MethodRef onClick;

private:
    int left_ = 0;
};

class TDerived : public TBase {
    VCL_DECLARE_CLASS(TDerived)
public:
    // Starts at size 10, unlike a new TFont, which has size 8.
    TDerived(TComponent* owner) : TBase(owner) { font.SetSize(10); }
    TSides sides{sdLeft, sdTop};
    double ratio = 0;
    bool flag = true;
    int64_t big = 0;
    TFont font;
    // The getter is const but hands out a writable pointer, because a path such as "Font.Name"
    // reads the Font property first and then writes to the object it got.
    TFont* Font() const { return const_cast<TFont*>(&font); }
    // Copies the values into the embedded font. The object passed in stays with the caller, and
    // the address of font does not change.
    void SetFont(TFont* f) { font.Assign(f); }
    // Not owned. There is no setter here to track the target, yet the link test expects this
    // pointer to be cleared when the target is freed.
    TComponent* link = nullptr;
};

VCL_DEFINE_CLASS(TBase, TComponent, [](ClassBuilder<TBase>& b) {
    b.Int<&TBase::Left, &TBase::SetLeft>("Left");
    b.Str<&TBase::caption, &TBase::caption>("Caption");
    b.Enum<&TBase::align, &TBase::align>("Align", alNoneT);
    b.Event<&TBase::onClick>("OnClick");
})

VCL_DEFINE_CLASS(TDerived, TBase, [](ClassBuilder<TDerived>& b) {
    // The default repeats the initial value of the member. If the two drifted apart, an untouched
    // object would count as changed.
    b.SetProp<&TDerived::sides, &TDerived::sides>("Sides", TSides{sdLeft, sdTop}.Bits());
    b.Float<&TDerived::ratio, &TDerived::ratio>("Ratio");
    b.Bool<&TDerived::flag, &TDerived::flag>("Flag", true);
    b.Ord<&TDerived::big, &TDerived::big>("Big", rtti::TypeInt64(), 0);
    b.Obj<&TDerived::Font, &TDerived::SetFont>("Font", rtti::TypeFontClass());
    b.Obj<&TDerived::link, &TDerived::link>("Link", VCL_CLASS_TYPE(TComponent));
    b.Int<&TBase::Left, &TBase::SetLeft>("Left", 8);  // redeclared with a default
})

QStringList Names(const TObject* o)
{
    QStringList out;
    for (const PropInfo* p : rtti::GetPropList(o)) out << p->name;
    return out;
}

} // namespace

TEST(Properties, InheritedFirstInDeclarationOrder)
{
    TDerived d(nullptr);
    // Left is declared by both classes but is listed once, in the place where TBase put it. The
    // redeclaration replaces the inherited entry without moving it to the end.
    EXPECT_EQ(Names(&d), QStringList({"Name", "Tag", "Left", "Caption", "Align", "OnClick", "Sides", "Ratio", "Flag",
                                      "Big", "Font", "Link"}));
    const PropInfo* left = rtti::GetPropInfo(&d, "left");
    ASSERT_TRUE(left);
    EXPECT_EQ(left->defaultValue, 8);
    EXPECT_EQ(rtti::GetPropInfo(&d, "Left")->declaredIn, TDerived::StaticClass());
    // The base class still has no default for Left, so redeclaring it in TDerived must not alter
    // the entry of TBase.
    EXPECT_EQ(TBase::StaticClass()->FindProperty("Left")->defaultValue, NoDefault);
    EXPECT_TRUE(TDerived::StaticClass()->InheritsFrom("tcomponent"));
    EXPECT_FALSE(TBase::StaticClass()->InheritsFrom(TDerived::StaticClass()));
    EXPECT_EQ(rtti::GetPropInfo(&d, "Name")->IsStored(&d), false);
}

TEST(Properties, RegistryCreatesByNameOnlyWhenRegistered)
{
    EXPECT_EQ(rtti::FindClass("TDerived"), nullptr);
    rtti::RegisterClass(TDerived::StaticClass());
    // The second registration is deliberate: it must have no effect, so that the single
    // UnregisterClass below is enough to remove the class.
    rtti::RegisterClass(TDerived::StaticClass());
    EXPECT_EQ(rtti::FindClass("tderived"), TDerived::StaticClass());
    TComponent owner(nullptr);
    TComponent* c = rtti::CreateComponent("TDerived", &owner);
    EXPECT_EQ(c->ClassName(), "TDerived");
    EXPECT_EQ(c->Owner(), &owner);
    EXPECT_THROW(rtti::CreateComponent("TNoSuchThing", &owner), EClassNotFound);
    rtti::UnregisterClass(TDerived::StaticClass());
    EXPECT_EQ(rtti::FindClass("TDerived"), nullptr);
}

TEST(Properties, GenericAccessConvertsEveryKind)
{
    TDerived d(nullptr);
    d.SetName("Thing1");
    struct Case { const char* path; QVariant in; QVariant out; };
    // Ordinals, enums, sets and colours all read back as qint64, whatever form was written. The
    // Big case is hexadecimal and equals 2 to the power of 40, a value that a 32-bit path would
    // lose.
    const Case cases[] = {
        {"Left", 42, qint64(42)},
        {"Left", "-7", qint64(-7)},
        {"Caption", "Olá", "Olá"},
        {"Align", "altopt", qint64(alTopT)},
        {"Align", 2, qint64(alBottomT)},
        {"Sides", "[sdRight, sdBottom]", qint64(TSides{sdRight, sdBottom}.Bits())},
        {"Sides", "[]", qint64(0)},
        {"Ratio", "2.5", 2.5},
        {"Flag", false, false},
        {"Flag", "True", true},
        {"Big", "$10000000000", qint64(0x10000000000)},
        {"Font.Name", "Arial", "Arial"},
        {"Font.Style", "[fsBold,fsItalic]", qint64(TFontStyles{fsBold, fsItalic}.Bits())},
        {"Font.Color", "clYellow", qint64(clYellow)},
        {"Font.Charset", "ANSI_CHARSET", qint64(0)},
    };
    // The cases run in order on one object, so a later one overwrites an earlier one for the same
    // path. The two checks after the loop rely on that: the last Align case wrote 2, which is
    // alBottomT.
    for (const Case& c : cases) {
        rtti::SetPathValue(&d, c.path, c.in);
        EXPECT_EQ(rtti::GetPathValue(&d, c.path), c.out) << c.path << " <- " << c.in.toString().toStdString();
    }
    EXPECT_EQ(rtti::GetEnumProp(&d, rtti::GetPropInfo(&d, "Align")), "alBottomT");
    EXPECT_EQ(rtti::GetSetProp(&d.font, rtti::GetPropInfo(&d.font, "Style")), "[fsBold,fsItalic]");
}

TEST(Properties, RefusedWritesNameTheValueAndChangeNothing)
{
    TDerived d(nullptr);
    d.SetName("Thing1");
    struct Case { const char* path; QVariant in; const char* fragment; };
    // Covers values that cannot be parsed and values that parse but do not fit. Align 3 is one
    // past the last ordinal, 2; bit 5 lies outside a set of four members; 2 to the power of 40
    // exceeds an Integer; and 1.5 must be refused, not cut to 1. One bad name among good ones
    // refuses the whole set.
    const Case cases[] = {
        {"Align", "alMiddle", "'alMiddle' for property Align of Thing1: TDerived"},
        {"Align", 3, "'3' for property Align"},
        {"Sides", "[sdLeft,sdNowhere]", "sdNowhere"},
        {"Sides", qint64(1) << 5, "property Sides"},
        {"Left", "12abc", "'12abc' for property Left"},
        {"Left", qint64(1) << 40, "property Left"},
        {"Left", 1.5, "'1.5' for property Left"},
        {"Ratio", "abc", "'abc' for property Ratio"},
        {"Font.Charset", 300, "property Charset"},
        {"Font.Color", "clNoColour", "'clNoColour'"},
    };
    for (const Case& c : cases) {
        // Resolving the path first gives the object that really holds the property, for
        // "Font.Color" the font and not d, so the value can be compared before and after the
        // refused write.
        rtti::PropPath pp = rtti::ResolvePath(&d, c.path);
        QVariant before = rtti::GetPropValue(pp.object, pp.prop);
        try {
            rtti::SetPathValue(&d, c.path, c.in);
            ADD_FAILURE() << c.path << " accepted " << c.in.toString().toStdString();
        } catch (const EPropertyError& e) {
            EXPECT_TRUE(e.Message().contains(QLatin1String(c.fragment))) << e.Message().toStdString();
        }
        EXPECT_EQ(rtti::GetPropValue(pp.object, pp.prop), before) << c.path;
    }
    // Three ways for a path to break: an unknown name on a valid object, a step through a property
    // that is not an object, and a step through a link that is null.
    EXPECT_THROW(rtti::ResolvePath(&d, "Font.Nope"), EPropertyError);
    EXPECT_THROW(rtti::ResolvePath(&d, "Left.X"), EPropertyError);
    EXPECT_THROW(rtti::ResolvePath(&d, "Link.Name"), EPropertyError);  // nil on the way
    TComponent plain(nullptr);
    // An object of the wrong class is refused too: a plain TComponent is not a font.
    EXPECT_THROW(rtti::SetPropValue(&d, "Font", QVariant::fromValue<TObject*>(&plain)), EPropertyError);
}

TEST(Properties, DefaultsDecideWhatIsStored)
{
    TDerived d(nullptr);
    auto isDefault = [&](const char* name) { return rtti::IsDefaultValue(&d, rtti::GetPropInfo(&d, name)); };
    EXPECT_TRUE(isDefault("Sides"));
    EXPECT_TRUE(isDefault("Flag"));
    EXPECT_FALSE(isDefault("Left"));  // 0 differs from the redeclared default 8
    d.SetLeft(8);
    EXPECT_TRUE(isDefault("Left"));
    // Caption declares no default, so an empty string counts as one. An event likewise counts as
    // default until it is assigned.
    EXPECT_TRUE(isDefault("Caption"));
    EXPECT_TRUE(isDefault("OnClick"));
    // A method name with an empty second argument is enough to count as assigned.
    d.onClick.Assign("Thing1Click", {});
    EXPECT_FALSE(isDefault("OnClick"));
    d.sides = {};
    EXPECT_FALSE(isDefault("Sides"));  // an empty set differs from [sdLeft,sdTop]
    EXPECT_TRUE(rtti::IsDefaultValue(&d.font, rtti::GetPropInfo(&d.font, "Pitch")));
    EXPECT_FALSE(rtti::IsDefaultValue(&d.font, rtti::GetPropInfo(&d.font, "Style")));  // always stored
}

TEST(Properties, ComponentReferencesAreClearedWhenTheTargetGoes)
{
    TComponent form(nullptr);
    auto* d = new TDerived(&form);
    auto* target = new TComponent(&form);
    // Goes through the property system and not through the field, since link has no setter that
    // could register the reference.
    rtti::SetPropValue(d, "Link", QVariant::fromValue<TObject*>(target));
    EXPECT_EQ(d->link, target);
    target->Free();
    EXPECT_EQ(d->link, nullptr);
}

TEST(Events, AssignChainInvokeAndClear)
{
    TDerived d(nullptr);
    QStringList log;
    const PropInfo* p = rtti::GetPropInfo(&d, "OnClick");
    ASSERT_EQ(p->Kind(), TypeKind::Method);
    EXPECT_EQ(p->type->params.front().name, "Sender");

    // The handler gets the argument list by reference, so the 13 it stores is what the chained
    // handler sees next.
    rtti::SetMethodProp(&d, p, MethodRef("First", [&](QVariantList& a) { log << "first" << a[1].toString(); a[1] = 13; }));
    MethodRef m = rtti::GetMethodProp(&d, p);
    m.Chain([&](QVariantList& a) { log << "second" << a[1].toString(); });
    // The handler was chained onto the local reference m, which is then written back to the
    // property. The name stays that of the first handler.
    rtti::SetMethodProp(&d, p, m);

    // The second argument starts as 65. The first handler logs 65 and sets 13, the second logs 13,
    // and the returned list holds the final 13.
    QVariantList result = d.onClick.Call({QVariant::fromValue<TObject*>(&d), 65});
    EXPECT_EQ(log, QStringList({"first", "65", "second", "13"}));
    EXPECT_EQ(result[1].toInt(), 13);  // var parameters come back changed
    EXPECT_EQ(d.onClick.Name(), "First");

    d.onClick.Clear();
    EXPECT_FALSE(d.onClick.IsAssigned());
    // Calling a cleared event must do nothing: either handler would read a[1] from this empty
    // list, and the log has to stay at four entries.
    d.onClick.Call({});
    EXPECT_EQ(log.size(), 4);
}
