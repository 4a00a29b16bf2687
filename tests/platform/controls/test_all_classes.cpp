// Every registered component class: created with an owner (and a parent form
// for controls), every published property read and written back through the
// generic access, streamed out and in with the same text, and freed (the
// sanitizer build catches leaks). Classes added later are covered the same way.
#include "platform/controls/Forms.h"
#include "platform/controls/Registration.h"
#include "platform/rtti/PropAccess.h"
#include "platform/streaming/Reader.h"
#include "platform/streaming/TextForm.h"
#include "platform/streaming/Writer.h"
#include "support/QtGTest.h"
#include "velmora/designer/DesignerRegistration.h"
#include "velmora/tools/ToolRegistration.h"

#include <gtest/gtest.h>

namespace {

std::vector<std::string> ComponentClassNames()
{
    controls::RegisterClasses();
    RegisterToolComponents();
    RegisterDesignerComponents();
    std::vector<std::string> names;
    for (const ClassInfo* c : rtti::RegisteredClasses())
        if (c->IsComponentClass() && c->CanCreate()) names.push_back(c->Name().toStdString());
    std::sort(names.begin(), names.end());
    return names;
}

// The component as the clipboard holds it: one object, its references by name.
QByteArray Stream(TComponent* c, TComponent* root)
{
    QByteArray bin;
    TWriter w(bin);
    w.SetRoot(root);
    w.WriteSignature();
    w.WriteComponent(c);
    w.WriteListEnd();
    return bin;
}

QByteArray Text(const QByteArray& bin)
{
    qsizetype pos = 0;
    QByteArray text;
    streaming::ObjectBinaryToText(bin, pos, text);
    return text;
}

struct AllClassesTest : ::testing::TestWithParam<std::string> {
    void SetUp() override { InitApplication(); }
};

TEST_P(AllClassesTest, PropertiesWriteBackAndStreamRoundTrip)
{
    const QString className = QString::fromStdString(GetParam());
    const ClassInfo* cls = rtti::GetClass(className);
    TForm form(nullptr);
    form.SetName(QStringLiteral("Host"));
    form.SetBounds(0, 0, 400, 300);

    TComponent* c = static_cast<TComponent*>(cls->Create(&form));
    ASSERT_TRUE(c);
    EXPECT_EQ(c->ClassName(), className);
    c->SetName(QStringLiteral("Subject1"));
    auto* control = As<TControl>(c);
    const bool embeddable = control && !c->Is<TCustomForm>();
    if (embeddable) control->SetParentComponent(&form);
    if (control) control->Widget();  // the widget exists and follows every write below

    for (const PropInfo* p : rtti::GetPropList(c)) {
        SCOPED_TRACE(p->name.toStdString());
        QVariant v;
        ASSERT_NO_THROW(v = rtti::GetPropValue(c, p));
        if (p->IsReadOnly()) continue;
        ASSERT_NO_THROW(rtti::SetPropValue(c, p, v));
        if (p->Kind() != TypeKind::Class && p->Kind() != TypeKind::Method)
            EXPECT_EQ(rtti::GetPropValue(c, p), v) << "writing back its own value changed it";
    }

    const QByteArray first = Stream(c, &form);
    TForm copyHost(nullptr);
    copyHost.SetName(QStringLiteral("Host"));
    copyHost.SetBounds(0, 0, 400, 300);
    TComponent* copy = nullptr;
    TReader reader(first);
    reader.SetRoot(&copyHost);
    ASSERT_NO_THROW(reader.ReadComponents(&copyHost, embeddable ? &copyHost : nullptr,
                                          [&](TComponent* read) { copy = read; }));
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->ClassName(), className);
    EXPECT_EQ(Text(Stream(copy, &copyHost)), Text(first));

    c->Free();
    EXPECT_EQ(form.ComponentCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(Registered, AllClassesTest, ::testing::ValuesIn(ComponentClassNames()),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

} // namespace
