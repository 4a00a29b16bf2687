/*
 * Publishes the properties of the streaming test classes and registers the classes that a stream
 * names. Each definition maps property names to members or accessors, and the writer follows that
 * order, so moving a line changes the bytes the tests expect. A default given here lets the writer
 * leave out an equal value, which a reader then takes from the freshly constructed object. TGadget
 * adds two values outside the published table through DefineProperties, and TPanelBox keeps parent
 * and child links in step.
 */
#include "SampleClasses.h"
#include "platform/rtti/Colors.h"
#include "platform/rtti/Filer.h"

VCL_DEFINE_CLASS(TLineStyle, TPersistent, [](ClassBuilder<TLineStyle>& b) {
    b.Int<&TLineStyle::color, &TLineStyle::color>("Color");
    // The default must equal the member's initial value. A width of 1 is not written, so a reader
    // sees 1 only because a new TLineStyle starts with it.
    b.Int<&TLineStyle::width, &TLineStyle::width>("Width", 1);
    b.Bool<&TLineStyle::dashed, &TLineStyle::dashed>("Dashed", false);
})

VCL_DEFINE_CLASS(TGadget, TComponent, [](ClassBuilder<TGadget>& b) {
    // Without a default the value is written even when it is 0.
    b.Int<&TGadget::count, &TGadget::count>("Count");
    b.Ord<&TGadget::big, &TGadget::big>("Big", rtti::TypeInt64());
    b.Str<&TGadget::caption, &TGadget::caption>("Caption");
    b.Ord<&TGadget::enabled, &TGadget::enabled>("Enabled", rtti::TypeBoolean());
    b.Ord<&TGadget::visible, &TGadget::visible>("Visible", rtti::TypeBoolean());
    // NoDefault forces the value out even at shNone, unlike Shade of TGadgetColumn below, which is
    // left out there.
    b.Enum<&TGadget::shade, &TGadget::shade>("Shade", NoDefault);
    b.SetProp<&TGadget::edges, &TGadget::edges>("Edges", NoDefault);
    b.Float<&TGadget::ratio, &TGadget::ratio>("Ratio");
    b.Float<&TGadget::price, &TGadget::price>("Price", rtti::TypeCurrency());
    b.Obj<&TGadget::Lines, &TGadget::SetLines>("Lines", VCL_CLASS_TYPE(TStrings));
    b.Obj<&TGadget::Line, &TGadget::SetLine>("Line", VCL_CLASS_TYPE(TLineStyle));
    b.Obj<&TGadget::Buddy, &TGadget::SetBuddy>("Buddy", VCL_CLASS_TYPE(TComponent));
    b.Event<&TGadget::onClick>("OnClick");
})

void TGadget::DefineProperties(TFiler& filer)
{
    // Drop this call and whatever the base class stores for itself is lost.
    TComponent::DefineProperties(filer);
    // Takes a name, a reader, a writer and a flag saying whether there is anything to write. The
    // title goes out as a wide string even if it is plain ASCII, and an empty one is skipped.
    filer.DefineProperty(
        QStringLiteral("Title"), [this](const StreamValue& v) { title = v.AsString(); },
        [this] {
            StreamValue v;
            v.type = ValueType::WString;
            v.wide = title;
            return v;
        },
        !title.isEmpty());
    filer.DefineBinaryProperty(
        QStringLiteral("Data"), [this](const QByteArray& d) { data = d; }, [this] { return data; }, !data.isEmpty());
}

VCL_DEFINE_CLASS(TGadgetColumn, TCollectionItem, [](ClassBuilder<TGadgetColumn>& b) {
    b.Str<&TGadgetColumn::caption, &TGadgetColumn::caption>("Caption");
    b.Int<&TGadgetColumn::width, &TGadgetColumn::width>("Width", 64);
    b.Enum<&TGadgetColumn::shade, &TGadgetColumn::shade>("Shade", shNone);
})

VCL_DEFINE_CLASS(TGadgetGrid, TComponent, [](ClassBuilder<TGadgetGrid>& b) {
    b.Obj<&TGadgetGrid::Columns, &TGadgetGrid::SetColumns>("Columns", VCL_CLASS_TYPE(TCollection));
    b.Int<&TGadgetGrid::rows, &TGadgetGrid::rows>("Rows");
})

VCL_DEFINE_CLASS(TSampleRoot, TComponent, [](ClassBuilder<TSampleRoot>& b) {
    b.Str<&TSampleRoot::caption, &TSampleRoot::caption>("Caption");
    b.Int<&TSampleRoot::version, &TSampleRoot::version>("Version");
})

void TPanelBox::SetParentComponent(TComponent* p)
{
    // Setting the same parent again must not add this box to the child list twice.
    if (parent == p) return;
    // The old parent has to drop this box before the pointer is overwritten, since afterwards the
    // old list could not be found.
    if (auto* old = As<TPanelBox>(parent)) std::erase(old->children, this);
    parent = p;
    // A parent that is not a TPanelBox is remembered but has no list to join.
    if (auto* box = As<TPanelBox>(p)) box->children.push_back(this);
}

VCL_DEFINE_CLASS(TPanelBox, TComponent, [](ClassBuilder<TPanelBox>& b) {
    b.Int<&TPanelBox::left, &TPanelBox::left>("Left", 0);
})

VCL_DEFINE_CLASS(TTestForm, TPanelBox, NoProperties<TTestForm>)

VCL_DEFINE_CLASS(TWidget, TPanelBox, [](ClassBuilder<TWidget>& b) {
    b.Obj<&TWidget::Font, &TWidget::SetFont>("Font", rtti::TypeFontClass());
    b.Ord<&TWidget::color, &TWidget::color>("Color", rtti::TypeColor(), clBtnFace);
    // The type given here, not the C++ member type, picks the stream tag: amount and when are both
    // doubles but are stored as Currency and TDateTime.
    b.Float<&TWidget::scale, &TWidget::scale>("Scale", rtti::TypeSingle());
    b.Float<&TWidget::amount, &TWidget::amount>("Amount", rtti::TypeCurrency());
    b.Float<&TWidget::when, &TWidget::when>("When", rtti::TypeDateTime());
    b.Enum<&TWidget::kind, &TWidget::kind>("Kind", kdOne);
    b.Str<&TWidget::hint, &TWidget::hint>("Hint");
    b.Obj<&TWidget::Items, &TWidget::SetItems>("Items", VCL_CLASS_TYPE(TStrings));
    b.Obj<&TWidget::Link, &TWidget::SetLink>("Link", VCL_CLASS_TYPE(TComponent));
    b.Event<&TWidget::onChange>("OnChange");
})

void RegisterSampleClasses()
{
    // TLineStyle and TGadgetColumn are not in this list: the first is part of its gadget and the
    // second is created by the grid's collection.
    rtti::RegisterClasses({TGadget::StaticClass(), TGadgetGrid::StaticClass(), TSampleRoot::StaticClass(),
                           TPanelBox::StaticClass(), TTestForm::StaticClass(), TWidget::StaticClass()});
}
