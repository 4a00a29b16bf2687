// Every registered component class: created with an owner (and a parent form
// for controls), every published property read and written back through the
// generic access, streamed out and in with the same text, and freed (the
// sanitizer build catches leaks). Classes added later are covered the same way.
#include "platform/controls/Forms.h"
#include "platform/rtti/Graphics.h"
#include "platform/rtti/Strings.h"
#include "platform/controls/Registration.h"
#include "platform/rtti/PropAccess.h"
#include "platform/streaming/Reader.h"
#include "platform/streaming/TextForm.h"
#include "platform/streaming/Writer.h"
#include "support/QtGTest.h"
#include "velmora/designer/DesignerRegistration.h"
#include "velmora/tools/ToolRegistration.h"

#include <QApplication>
#include <QDir>
#include <QPainter>
#include <gtest/gtest.h>

namespace {

// Googletest calls this while it registers the parameterized tests, before any SetUp has run, and
// PaletteScreenshot calls it again for the registration alone. The three register functions must
// therefore bear being repeated. Abstract classes are left out through CanCreate, because the test
// creates an instance of each name.
std::vector<std::string> ComponentClassNames()
{
    controls::RegisterClasses();
    RegisterToolComponents();
    RegisterDesignerComponents();
    std::vector<std::string> names;
    for (const ClassInfo* c : rtti::RegisteredClasses())
        if (c->IsComponentClass() && c->CanCreate()) names.push_back(c->Name().toStdString());
    // Sorting keeps the order of the tests independent of the order of registration.
    std::sort(names.begin(), names.end());
    return names;
}

// The component as the clipboard holds it: one object, its references by name.
QByteArray Stream(TComponent* c, TComponent* root)
{
    // The signature, one component and an end mark form a list of one, the shape that
    // ReadComponents takes in the round trip below.
    QByteArray bin;
    TWriter w(bin);
    w.SetRoot(root);
    w.WriteSignature();
    w.WriteComponent(c);
    w.WriteListEnd();
    return bin;
}

// Comparing text instead of bytes makes a failed round trip print the property that differs.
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

// Runs once per class name. The order matters: the properties are written back first, so the
// stream is taken from an object that has already been through its setters, and the copy is read
// into a second form so that two components named Subject1 never share an owner.
TEST_P(AllClassesTest, PropertiesWriteBackAndStreamRoundTrip)
{
    const QString className = QString::fromStdString(GetParam());
    const ClassInfo* cls = rtti::GetClass(className);
    TForm form(nullptr);
    form.SetName(QStringLiteral("Host"));
    form.SetBounds(0, 0, 400, 300);

    // The downcast holds because ComponentClassNames lets through component classes only.
    TComponent* c = static_cast<TComponent*>(cls->Create(&form));
    ASSERT_TRUE(c);
    EXPECT_EQ(c->ClassName(), className);
    c->SetName(QStringLiteral("Subject1"));
    auto* control = As<TControl>(c);
    // A form class is a control too, but it stands as a window of its own, so it is owned by the
    // host without being placed inside it.
    const bool embeddable = control && !c->Is<TCustomForm>();
    if (embeddable) control->SetParentComponent(&form);
    if (control) control->Widget();  // the widget exists and follows every write below

    for (const PropInfo* p : rtti::GetPropList(c)) {
        // Adds the property name to any failure in this turn of the loop.
        SCOPED_TRACE(p->name.toStdString());
        QVariant v;
        ASSERT_NO_THROW(v = rtti::GetPropValue(c, p));
        // A read-only property has still been read above, so a getter that throws is caught for it
        // as well.
        if (p->IsReadOnly()) continue;
        ASSERT_NO_THROW(rtti::SetPropValue(c, p, v));
        // Object and event properties are written back but not compared; for them the check is
        // that the setter does not throw.
        if (p->Kind() != TypeKind::Class && p->Kind() != TypeKind::Method)
            EXPECT_EQ(rtti::GetPropValue(c, p), v) << "writing back its own value changed it";
    }

    const QByteArray first = Stream(c, &form);
    TForm copyHost(nullptr);
    // The second host repeats the name and bounds of the first, so that the two streams can differ
    // only through the component itself.
    copyHost.SetName(QStringLiteral("Host"));
    copyHost.SetBounds(0, 0, 400, 300);
    TComponent* copy = nullptr;
    TReader reader(first);
    reader.SetRoot(&copyHost);
    // The parent is null for forms and for components that are not controls, matching how the
    // original was set up. The callback hands over the component read; `copy` stays null if none
    // was, and the assertion below stops the test.
    ASSERT_NO_THROW(reader.ReadComponents(&copyHost, embeddable ? &copyHost : nullptr,
                                          [&](TComponent* read) { copy = read; }));
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->ClassName(), className);
    EXPECT_EQ(Text(Stream(copy, &copyHost)), Text(first));

    // Freed before its owner on purpose: the component has to take itself off the form's list,
    // leaving it empty, or the form would later free it again.
    c->Free();
    EXPECT_EQ(form.ComponentCount(), 0);
}

// A form holding one of every palette control, saved for a person to look at.
TEST(PaletteScreenshot, OneOfEveryPaletteControl)
{
    // A plain TEST has no fixture to do this, and the widgets and painting below need the
    // application.
    InitApplication();
    // Called for its registrations; the returned names are not used.
    ComponentClassNames();
    const char* palette[] = {
        "TLabel", "TEdit", "TMemo", "TButton", "TCheckBox", "TRadioButton", "TListBox", "TComboBox", "TScrollBar",
        "TGroupBox", "TRadioGroup", "TPanel", "TBitBtn", "TSpeedButton", "TMaskEdit", "TStringGrid", "TImage",
        "TShape", "TBevel", "TScrollBox", "TCheckListBox", "TPageControl", "TUpDown", "TDateTimePicker",
        "TMonthCalendar", "TStatusBar", "TBotaoActivePage", "TDrawGrid", "TPaintBox", "TTabSet", "TNotebook",
        "TOutline", "THeader", "TFileListBox", "TDirectoryListBox", "TDriveComboBox", "TFilterComboBox",
        "TMediaPlayer", "TMUGradient"};
    TForm form(nullptr);
    form.SetName(QStringLiteral("Paleta"));
    form.SetCaption(QStringLiteral("Paleta"));
    form.SetBounds(0, 0, 1040, 980);
    QImage pic(40, 30, QImage::Format_RGB32);
    pic.fill(Qt::white);
    {
        // The inner block destroys the painter, which ends the painting, before the image is given
        // to a control.
        QPainter p(&pic);
        p.setBrush(Qt::darkCyan);
        p.drawEllipse(4, 2, 32, 26);
    }
    QImage glyph(16, 16, QImage::Format_RGB32);
    glyph.fill(QColor(255, 0, 255));
    {
        QPainter p(&glyph);
        p.fillRect(3, 3, 10, 10, Qt::darkGreen);
    }
    int x = 8, y = 8, rowHeight = 0, made = 0;
    for (const char* name : palette) {
        const ClassInfo* cls = rtti::FindClass(QString::fromLatin1(name));
        // A name that is not registered, or is no control, is passed over silently; the count of
        // at least 20 after the loop keeps that from emptying the picture.
        if (!cls || !cls->InheritsFrom(TControl::StaticClass())) continue;
        auto* c = static_cast<TControl*>(cls->Create(&form));
        // Skips the leading T and adds a number: "TLabel" becomes "Label1".
        c->SetName(QString::fromLatin1(name + 1) + QStringLiteral("1"));
        // An aligned control would be placed by its parent and ignore the grid position given
        // below.
        if (c->Align() != alNone) c->SetAlign(alNone);
        if (c->Width() > 240) c->SetWidth(240);
        if (c->Height() > 170) c->SetHeight(170);
        // Starts a new row when the control would pass x = 1030. With controls 240 wide, x runs 8,
        // 258, 508, 758; the fifth would end at 1248, so it goes back to 8, below the tallest of
        // the row just finished.
        if (x + c->Width() > 1030) {
            x = 8;
            y += rowHeight + 10;
            rowHeight = 0;
        }
        c->SetLeft(x);
        c->SetTop(y);
        c->SetParentComponent(&form);
        // The properties are looked up by name, so one loop serves classes that have them and
        // classes that don't. The kind and the cast are both checked because Items need not be a
        // string list.
        if (const PropInfo* items = rtti::GetPropInfo(c, QStringLiteral("Items"));
            items && items->Kind() == TypeKind::Class)
            if (auto* s = As<TStrings>(rtti::GetObjectProp(c, items))) s->SetCommaText(QStringLiteral("um,dois,tres"));
        if (const PropInfo* lines = rtti::GetPropInfo(c, QStringLiteral("Lines")))
            if (auto* s = As<TStrings>(rtti::GetObjectProp(c, lines))) s->SetCommaText(QStringLiteral("Linha1,Linha2"));
        if (const PropInfo* p = rtti::GetPropInfo(c, QStringLiteral("Picture")))
            if (auto* pc = As<TPicture>(rtti::GetObjectProp(c, p))) pc->SetImage(pic);
        if (const PropInfo* p = rtti::GetPropInfo(c, QStringLiteral("Glyph")))
            if (auto* g = As<TBitmap>(rtti::GetObjectProp(c, p))) g->SetImage(glyph);
        if (const PropInfo* p = rtti::GetPropInfo(c, QStringLiteral("Brush")))
            rtti::SetPathValue(c, QStringLiteral("Brush.Color"), QVariant::fromValue<qint64>(clYellow));
        x += c->Width() + 10;
        rowHeight = std::max(rowHeight, c->Height());
        ++made;
    }
    EXPECT_GE(made, 20);
    form.Show();
    // Lets the pending show, layout and paint events run before the window is captured.
    QApplication::processEvents();
    const QImage shot = form.Widget()->grab().toImage();
    ASSERT_FALSE(shot.isNull());
    const QString dir = QStringLiteral(VELMORA_BINARY_DIR "/screenshots");
    QDir().mkpath(dir);
    EXPECT_TRUE(shot.save(dir + QStringLiteral("/all_controls.png")));
}

// The class name becomes the test's suffix, so a failure names its class. Googletest accepts only
// letters, digits and underscores there, and no duplicates.
INSTANTIATE_TEST_SUITE_P(Registered, AllClassesTest, ::testing::ValuesIn(ComponentClassNames()),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

} // namespace
