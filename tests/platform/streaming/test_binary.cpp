// The binary stream: value tags, defaults, the tree, references, paste and
// undo reads, and clean failure on damaged streams.
#include "StreamTestUtil.h"
#include "platform/rtti/PropAccess.h"
#include "platform/streaming/FormFile.h"
#include "platform/streaming/TextForm.h"

#include "support/QtGTest.h"
#include <gtest/gtest.h>

using namespace streaming;

namespace {

class Streaming : public ::testing::Test {
protected:
    // Runs once before the first test of the suite; without it the reader could not find TGadget
    // or the other classes by name.
    static void SetUpTestSuite() { RegisterSampleClasses(); }
};

// Stream names are a length byte followed by the characters. That byte also keeps a search exact:
// Prop("Color") does not match inside Line.Color, where a dot comes before the C.
QByteArray Prop(const char* name) { return QByteArray(1, char(qstrlen(name))) + name; }

// The bytes that follow property `name` in `stream`, `n` of them.
QByteArray After(const QByteArray& stream, const char* name, int n)
{
    // Finds the first occurrence only, then skips the length byte and the name. A missing property
    // yields a readable marker that cannot equal the expected bytes.
    qsizetype at = stream.indexOf(Prop(name));
    return at < 0 ? QByteArray("<absent>") : stream.mid(at + 1 + qstrlen(name), n);
}

QByteArray Hex(const char* h) { return QByteArray::fromHex(h); }

} // namespace

TEST_F(Streaming, IntegersTakeTheSmallestTag)
{
    // The values sit on both sides of each size limit. Numbers are little-endian after the tag:
    // 127 fits in one byte, 128 needs two and becomes 80 00, and 2147483648 no longer fits in 32
    // bits and takes eight.
    struct Case { int64_t value; const char* bytes; } cases[] = {
        {0, "0200"}, {127, "027f"}, {-128, "0280"}, {128, "038000"}, {-129, "037fff"},
        {32767, "03ff7f"}, {32768, "0400800000"}, {-2147483648LL, "0400000080"},
        {2147483648LL, "130000008000000000"}, {-5000000000LL, "13000efad5feffffff"},
    };
    for (const Case& c : cases) {
        TGadget g(nullptr);
        g.big = c.value;
        // The expected text has two hex digits per byte, so half its length is the number of bytes
        // to compare.
        EXPECT_EQ(After(WriteRoot(&g), "Big", int(strlen(c.bytes) / 2)), Hex(c.bytes)) << c.value;
    }
}

TEST_F(Streaming, StoredPropertiesInDeclarationOrderWithoutDefaults)
{
    TGadget g(nullptr);
    g.SetName("G");
    // Setting the default explicitly must look the same as never setting it: Line.Width is absent
    // from the expected bytes.
    g.line.width = 1;  // its default
    QByteArray s = WriteRoot(&g);
    // No default: always written. Default or zero float/empty string/nil: left out.
    EXPECT_EQ(s, Hex("54504630") + "\x07TGadget\x01G" + Prop("Count") + Hex("0200") + Prop("Big") + Hex("0200") +
                     Prop("Enabled") + Hex("08") + Prop("Visible") + Hex("08") + Prop("Shade") + Hex("07") +
                     "\x06shNone" + Prop("Edges") + Hex("0b00") + Prop("Line.Color") + Hex("0200") + Hex("0000"));
}

TEST_F(Streaming, ValueTagsFollowThePropertyType)
{
    OwnedComponent form(MakeRichForm());
    QByteArray s = WriteRoot(form.get());
    EXPECT_EQ(After(s, "Scale", 5), Hex("0f0000a03f"));                 // Single
    // Currency is a 64-bit integer scaled by 10000, so 12.34 becomes 123400, or 0x1E208, stored
    // low byte first.
    EXPECT_EQ(After(s, "Amount", 9), Hex("10") + Hex("08e2010000000000"));  // Currency 123400
    EXPECT_EQ(After(s, "When", 9), Hex("11") + Hex("0000000010f9e540"));  // TDateTime as Double
    // Extended takes ten bytes after its tag: 2.75 is 1.375 times 2, giving a mantissa that starts
    // with B0 and a biased exponent of 0x4000.
    EXPECT_EQ(After(s, "Ratio", 11), Hex("05") + Hex("000000000000" "00b00040"));
    // A colour with a known name is stored as that name; the widget's own 0x123456 has none and is
    // stored as an integer further down.
    EXPECT_EQ(After(s, "Font.Color", 7), "\x07\x05" "clRed");
    EXPECT_EQ(After(s, "Font.Charset", 17), "\x07\x0f" "DEFAULT_CHARSET");
    // A set is a run of names closed by an empty one, hence the single zero byte at the end.
    EXPECT_EQ(After(s, "Font.Style", 21), "\x0b\x06" "fsBold" "\x0b" "fsUnderline" + QByteArray(1, 0));
    EXPECT_EQ(After(s, "Color", 5), Hex("0456341200"));
    // The length counts UTF-16 units, not bytes: the greeting has five.
    EXPECT_EQ(After(s, "Hint", 5), Hex("1205000000"));                  // non-ASCII: wide string
    // 0x130 is 304, the length of Gadget1's caption; Gadget1 comes first in the stream, so its
    // Caption is the one found.
    EXPECT_EQ(After(s, "Caption", 5), Hex("0c30010000"));               // 304 bytes: long string
    EXPECT_EQ(After(s, "Link", 9), "\x07\x07" "Gadget1");
    EXPECT_EQ(After(s, "OnChange", 15), "\x07\x0d" "Widget1Change");
    EXPECT_EQ(After(s, "Data", 10), Hex("0a05000000") + QByteArray("\x00\x01\xFEzz", 5));
    EXPECT_EQ(After(s, "Items.Strings", 8), Hex("0106016106016200"));
    EXPECT_EQ(After(WriteRoot(form.get(), true), "Amount", 1), Hex("05"));
}

TEST_F(Streaming, RoundTripRebuildsTreeValuesAndReferences)
{
    OwnedComponent form(MakeRichForm());
    const QByteArray s = WriteRoot(form.get());
    TReader reader(s);
    OwnedComponent copy(reader.ReadRootComponent());
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->ClassName(), "TTestForm");
    EXPECT_EQ(copy->Name(), "Form1");
    EXPECT_EQ(copy->Tag(), -5);
    auto* g = FindComponentAs<TGadget>(copy.get(), "Gadget1");
    auto* panel = FindComponentAs<TPanelBox>(copy.get(), "Panel1");
    auto* w = FindComponentAs<TWidget>(copy.get(), "Widget1");
    auto* grid = FindComponentAs<TGadgetGrid>(copy.get(), "Grid1");
    // The checks below dereference these four pointers, so a missing component must end the test
    // here.
    ASSERT_TRUE(g && panel && w && grid);
    EXPECT_EQ(panel->parent, copy.get());
    EXPECT_EQ(w->parent, panel);
    EXPECT_EQ(g->count, 70000);
    EXPECT_EQ(g->big, -5000000000LL);
    EXPECT_EQ(g->caption, QString(300, u'x') + "it's");
    EXPECT_EQ(g->title, QString::fromUtf8("Ação ✓"));
    EXPECT_TRUE(g->enabled);
    EXPECT_EQ(g->shade, shDark);
    EXPECT_EQ(g->edges, (TEdges{edTop, edBottom}));
    EXPECT_EQ(g->ratio, 2.75);
    EXPECT_EQ(g->lines.ToStringList(), QStringList({"one", "", "três"}));
    EXPECT_EQ(g->line.width, 3);
    EXPECT_EQ(g->data, QByteArray("\x00\x01\xFEzz", 5));
    EXPECT_EQ(g->onClick.Name(), "Gadget1Click");
    // Together with the link below this closes a circle, so at least one of the two could be
    // resolved only after both components existed.
    EXPECT_EQ(g->buddy, w);
    EXPECT_EQ(w->link, g);
    EXPECT_EQ(w->font.Name(), "Arial");
    EXPECT_EQ(w->font.Size(), 12);
    EXPECT_EQ(w->font.Style(), (TFontStyles{fsBold, fsUnderline}));
    EXPECT_EQ(w->font.Color(), clRed);
    EXPECT_EQ(w->color, 0x123456);
    EXPECT_EQ(w->scale, 1.25f);
    EXPECT_EQ(w->amount, 12.34);
    EXPECT_EQ(w->when, 45000.5);
    EXPECT_EQ(w->kind, kdThree);
    EXPECT_EQ(w->hint, QString::fromUtf8("Olá €"));
    EXPECT_EQ(w->left, -3);
    ASSERT_EQ(grid->columns.Count(), 2);
    EXPECT_EQ(grid->columns.ItemAs<TGadgetColumn>(0)->caption, "Code");
    EXPECT_EQ(grid->columns.ItemAs<TGadgetColumn>(0)->width, 40);
    // This column was never given a width, so 64 comes from the constructor and not from the
    // stream.
    EXPECT_EQ(grid->columns.ItemAs<TGadgetColumn>(1)->width, 64);
    auto* cell = FindComponentAs<TGadget>(grid, "Cell1");  // owned by the grid, as its GetChildOwner says
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->buddy, panel);
    // The cast inside the loop is valid because the form, the panel and the widget all derive from
    // TPanelBox.
    for (TComponent* c : {copy.get(), static_cast<TComponent*>(panel), static_cast<TComponent*>(w)}) {
        EXPECT_EQ(static_cast<TPanelBox*>(c)->loadedCalls, 1) << c->Name().toStdString();
        EXPECT_FALSE(c->IsLoading());
    }
    EXPECT_FALSE(g->IsLoading());
    EXPECT_TRUE(reader.UnresolvedReferences().isEmpty());
    // Writing the copy again must give the same bytes, which covers the stored values that are not
    // compared one by one above.
    EXPECT_EQ(WriteRoot(copy.get()), s);
}

TEST_F(Streaming, ByteStringsDecodeAsUtf8ElseWindows1252)
{
    // The first text is valid UTF-8. In the other two, E9 followed by a space and a leading 93 are
    // not, so the whole string falls back to Windows-1252, where 80 is the euro sign.
    struct Case { QByteArray bytes; QString text; } cases[] = {
        {"caf\xC3\xA9", QString::fromUtf8("café")},
        {"caf\xE9 \x80", QString::fromUtf8("café €")},
        {"\x93quoted\x94", QString::fromUtf8("“quoted”")},
    };
    for (const Case& c : cases) {
        QByteArray s;
        ValueWriter w(s);
        // The stream is built by hand because the writer stores non-ASCII text as a wide string
        // and would never produce these bytes.
        w.WriteSignature();
        w.WriteShortStr("TGadget");
        w.WriteShortStr("G");
        w.WriteShortStr("Caption");
        w.WriteValueType(ValueType::String);
        w.WriteShortStr(c.bytes);
        // The first end closes the properties and the second the empty list of children; both are
        // required.
        w.WriteListEnd();
        w.WriteListEnd();
        OwnedComponent g(TReader(s).ReadRootComponent());
        EXPECT_EQ(static_cast<TGadget*>(g.get())->caption, c.text);
    }
}

TEST_F(Streaming, UnknownClassOrPropertyNamesItAndTheOffset)
{
    OwnedComponent form(MakeRichForm());
    QByteArray s = WriteRoot(form.get());
    QByteArray badClass = s;
    // The replacement has the same length, so the offset found in the undamaged stream also holds
    // for the damaged one. It points at the length byte before the class name.
    badClass.replace("\x0bTGadgetGrid", "\x0bTGadgetGrix");
    qsizetype classAt = s.indexOf("\x0bTGadgetGrid");
    try {
        OwnedComponent c(TReader(badClass).ReadRootComponent());
        FAIL() << "read a missing class";
    } catch (const EClassNotFound& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Class TGadgetGrix not found (stream offset %1)").arg(classAt));
    }
    QByteArray badProp = s;
    badProp.replace(Prop("Rows"), Prop("Rowz"));
    try {
        OwnedComponent c(TReader(badProp).ReadRootComponent());
        FAIL() << "read a missing property";
    } catch (const EReadError& e) {
        // The offset is where the property's name begins, and the message gives the owning
        // component as well, since Rowz alone would not say which object was being read.
        EXPECT_EQ(e.Message(), QStringLiteral("Error reading Grid1.Rowz: Property Rowz does not exist (stream offset %1)")
                                   .arg(s.indexOf(Prop("Rows"))));
    }
}

// Every truncation and every single damaged byte either reads or fails with an
// exception; the sanitizers catch any crash or leak on the way.
TEST_F(Streaming, DamagedStreamsFailCleanly)
{
    OwnedComponent form(MakeRichForm());
    const QByteArray s = WriteRoot(form.get());
    int failures = 0;
    auto attempt = [&](const QByteArray& data, TComponent* into) {
        try {
            TReader r(data);
            TComponent* c = r.ReadRootComponent(into);
            // A root passed in belongs to the caller and must survive the attempt; only a root the
            // reader created is freed here.
            if (!into) c->Free();
        } catch (const Exception&) {
            ++failures;
        }
    };
    for (qsizetype n = 0; n < s.size(); ++n) attempt(s.left(n), nullptr);
    // A stream cut short anywhere must fail, including the empty one, so there are as many
    // failures as there are lengths from 0 to size - 1.
    EXPECT_EQ(failures, s.size());
    // Starts behind the four signature bytes. Some damaged bytes still give a readable stream, so
    // the failures are not counted from here on.
    for (qsizetype i = 4; i < s.size(); ++i) {
        QByteArray d = s;
        // Subtracting from 0xFF flips every bit, so the byte is certain to change.
        d[i] = char(0xFF - uchar(d[i]));
        attempt(d, nullptr);
    }
    // Into an existing root: what the failing component created is freed again.
    TTestForm target(nullptr);
    // Cuts the stream inside Grid1, after Gadget1, Panel1 and Widget1 have been read in full.
    attempt(s.left(s.indexOf(Prop("Rows"))), &target);
    EXPECT_EQ(target.ComponentCount(), 3);  // Gadget1, Panel1, Widget1; not the half-read Grid1
    EXPECT_FALSE(target.FindComponent("Grid1"));
    // Components completed before the failure are kept and still get their one Loaded call.
    EXPECT_EQ(FindComponentAs<TWidget>(&target, "Widget1")->loadedCalls, 1);
}

// Paste: components with owner, parent, a renaming name handler and a
// per-component callback; references inside the pasted group follow the renames.
TEST_F(Streaming, ReadComponentsWithOwnerParentAndNameHandler)
{
    OwnedComponent form(MakeRichForm());
    auto* panel = FindComponentAs<TPanelBox>(form.get(), "Panel1");
    QByteArray clip;
    TWriter w(clip);
    // The components are written singly, so the writer has to be told which form they belong to.
    w.SetRoot(form.get());
    for (const char* n : {"Gadget1", "Widget1"}) {
        // On the clipboard each component carries its own signature, and one list end after the
        // loop closes the group.
        w.WriteSignature();
        w.WriteComponent(form->FindComponent(n));
    }
    w.WriteListEnd();
    EXPECT_EQ(ObjectsTextToBinary(ObjectsBinaryToText(clip)), clip);

    TReader r(clip);
    QStringList proposed, top;
    r.OnSetName = [&](TComponent* c, const QString& name) {
        proposed << name;
        QString n = name;
        // Tries numbers until the name is free or already belongs to c. Gadget1 is taken by the
        // original, so the loop drops the T of TGadget, tries Gadget1 again and settles on
        // Gadget2.
        for (int i = 1; form->FindComponent(n) && form->FindComponent(n) != c; ++i)
            n = c->ClassName().mid(1) + QString::number(i);
        return n;
    };
    r.ReadComponents(form.get(), panel, [&](TComponent* c) { top << c->Name(); });
    EXPECT_EQ(proposed, QStringList({"Gadget1", "Widget1"}));
    EXPECT_EQ(top, QStringList({"Gadget2", "Widget2"}));
    auto* g2 = FindComponentAs<TGadget>(form.get(), "Gadget2");
    auto* w2 = FindComponentAs<TWidget>(form.get(), "Widget2");
    ASSERT_TRUE(g2 && w2);
    EXPECT_EQ(w2->parent, panel);
    // The stream says Gadget1, and a component of that name still exists in the form. The link
    // must nevertheless follow the rename to the pasted Gadget2.
    EXPECT_EQ(w2->link, g2);
    EXPECT_EQ(g2->buddy, w2);
    EXPECT_EQ(w2->loadedCalls, 1);
}

// Undo: state recorded as a root component read back into the same object.
TEST_F(Streaming, ReadIntoExistingRootKeepsIdentity)
{
    OwnedComponent form(MakeRichForm());
    auto* w = FindComponentAs<TWidget>(form.get(), "Widget1");
    QByteArray record = WriteRoot(w);
    EXPECT_EQ(record.count("TWidget"), 1);  // its own properties only
    // Both values are changed after recording, so the checks below can pass only if the read
    // really restores them.
    w->left = 99;
    w->SetLink(nullptr);
    TReader r(record);
    // Gadget1 is not part of the record. Without an owner to search, the stored Link would have
    // nothing to resolve against.
    r.SetOwner(form.get());
    EXPECT_EQ(r.ReadRootComponent(w), w);
    EXPECT_EQ(w->left, -3);
    EXPECT_EQ(w->link, form->FindComponent("Gadget1"));  // found through the owner

    TTestForm surface(nullptr);
    surface.SetName("FormForma");
    ReadFormFile(WriteFormFile(form.get()), &surface);
    // The stored name replaces the one the surface had before.
    EXPECT_EQ(surface.Name(), "Form1");
    // Cell1 is not counted, as it belongs to Grid1.
    EXPECT_EQ(surface.ComponentCount(), 4);
    EXPECT_EQ(surface.loadedCalls, 1);
    EXPECT_EQ(WriteRoot(&surface), WriteRoot(form.get()));
}

TEST_F(Streaming, FormFileEnvelope)
{
    QByteArray stream = "TPF0xyz";
    QByteArray file = WrapFormResource("FormForma", stream);
    // The name is stored in upper case and closed by a zero byte; the four bytes before the stream
    // are its size, 7, low byte first.
    EXPECT_EQ(file, Hex("ff0a00") + "FORMFORMA" + Hex("00" "3010" "07000000") + stream);
    EXPECT_EQ(FormResourceDataOffset(file), file.size() - stream.size());
    QByteArray longName = WrapFormResource(QString(70, u'a'), stream);
    // A name of 70 letters is cut to 63, which with its closing zero fills 64 bytes.
    EXPECT_EQ(longName.mid(3, 64), QByteArray(63, 'A') + '\0');
    // The first two headers each have one wrong byte at the start, and the third ends before its
    // name.
    for (QByteArray bad : {Hex("fe0a00410030100000000054504630"), Hex("ff0b00410030100000000054504630"), Hex("ff0a00")}) {
        try {
            FormResourceDataOffset(bad);
            FAIL() << bad.toHex().toStdString();
        } catch (const EReadError& e) {
            EXPECT_EQ(e.Message(), "Invalid stream format");
        }
    }
}

// A value of the wrong kind names the component, the property and where it is.
TEST_F(Streaming, WrongValueNamesComponentPropertyAndOffset)
{
    struct Case {
        const char* property;
        StreamValue value;
        const char* why;
    } cases[] = {
        {"Count", StreamValue::Text("ten"), "an integer was expected, found a string"},
        {"Caption", StreamValue::Int(7), "a string was expected, found an integer"},
        {"Shade", StreamValue::Ident("shPurple"), "one of the names of TShade was expected, found an identifier 'shPurple'"},
        {"Buddy", StreamValue::Int(1), "a component name or a collection was expected, found an integer"},
        {"Line.Width", StreamValue::Bool(true), "an integer was expected, found a boolean"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.property);
        QByteArray s;
        ValueWriter w(s);
        w.WriteSignature();
        w.WriteShortStr("TGadget");
        w.WriteShortStr("Gadget7");
        // Taken before the property name is written, since that is the offset the error reports,
        // not the position of the value.
        const qsizetype at = s.size();
        w.WriteShortStr(c.property);
        w.WriteValue(c.value);
        w.WriteListEnd();
        w.WriteListEnd();
        try {
            OwnedComponent g(TReader(s).ReadRootComponent());
            ADD_FAILURE() << "read";
        } catch (const EReadError& e) {
            EXPECT_EQ(e.Message(), QStringLiteral("Error reading Gadget7.%1: Invalid property value: %2 (stream offset %3)")
                                       .arg(QString::fromLatin1(c.property))
                                       .arg(QString::fromLatin1(c.why))
                                       .arg(at))
                << e.Message().toStdString();
        }
    }
}

// References that name nothing, or a component of the wrong class, are listed
// with the component and the property that held them.
TEST_F(Streaming, UnresolvedReferencesNameComponentAndProperty)
{
    OwnedComponent form(MakeRichForm());
    QByteArray s = WriteRoot(form.get());
    // Widget1.Link names Gadget1; Gadget1.Buddy names Widget1; Cell1.Buddy Panel1.
    s.replace("\x07\x07Gadget1", "\x07\x07Gadget9");
    // The pattern includes the identifier tag and the length byte, so it changes references but
    // not the component's own name. Equal lengths keep the rest of the stream readable.
    s.replace("\x07\x06Panel1", "\x07\x06Panel9");
    TReader reader(s);
    OwnedComponent copy(reader.ReadRootComponent());
    std::vector<std::tuple<QString, QString, QString>> got;
    for (const TReader::Unresolved& u : reader.UnresolvedList()) got.emplace_back(u.component, u.property, u.name);
    // Sorted so that the comparison does not depend on the order in which the reader lists them.
    std::sort(got.begin(), got.end());
    const std::vector<std::tuple<QString, QString, QString>> expected = {
        {"Cell1", "Buddy", "Panel9"},
        {"Widget1", "Link", "Gadget9"},
    };
    EXPECT_EQ(got, expected);
    EXPECT_EQ(reader.UnresolvedReferences().size(), 2);
    // An unresolved link stays null; the read itself still succeeds.
    EXPECT_EQ(FindComponentAs<TWidget>(copy.get(), "Widget1")->link, nullptr);
}

// A read that fails after many components frees them in work proportional to
// their number: removing each one must not be announced to all the others.
TEST_F(Streaming, FailureLateInALargeStreamCostsNoMoreThanItsSize)
{
    const int n = 3000;
    QByteArray s;
    ValueWriter w(s);
    w.WriteSignature();
    w.WriteShortStr("TTestForm");
    w.WriteShortStr("Big");
    // Ends only the properties of Big. Its list of children stays open until the last line of the
    // stream, and Box is nested in the same way.
    w.WriteListEnd();
    w.WriteShortStr("TPanelBox");
    w.WriteShortStr("Box");
    w.WriteListEnd();
    for (int i = 0; i < n; ++i) {
        w.WriteShortStr("TGadget");
        w.WriteShortStr("G" + QByteArray::number(i));
        w.WriteShortStr("Buddy");
        // The gadgets form a ring in which G0 names G1 and G2999 names G0 again, so each one holds
        // a reference when the read fails.
        w.WriteValue(StreamValue::Ident("G" + QByteArray::number((i + 1) % n)));
        w.WriteListEnd();
        w.WriteListEnd();
    }
    // The unknown class starts here, behind all 3000 gadgets, which makes this the offset the
    // error must report.
    const qsizetype at = s.size();
    w.WriteShortStr("TNoSuchClass");
    w.WriteShortStr("X");
    w.WriteListEnd();
    w.WriteListEnd();
    w.WriteListEnd();  // Box's children
    w.WriteListEnd();  // Big's children

    // A created root: everything goes.
    TGadget::notifications = 0;
    try {
        OwnedComponent c(TReader(s).ReadRootComponent());
        ADD_FAILURE() << "read";
    } catch (const EClassNotFound& e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("offset %1").arg(at))) << e.Message().toStdString();
    }
    // Allows four notices per gadget, 12000 in all. Telling every remaining gadget about each
    // removal would take millions.
    EXPECT_LE(TGadget::notifications, 4L * n);

    // An existing root: the half-read panel goes with its gadgets, what the
    // root had stays.
    TTestForm target(nullptr);
    // Present before the read, so it must survive the failure as the target's only component.
    auto* keep = new TGadget(&target);
    keep->SetName("Keep");
    TGadget::notifications = 0;
    EXPECT_THROW(TReader(s).ReadRootComponent(&target), EClassNotFound);
    EXPECT_LE(TGadget::notifications, 4L * n);
    EXPECT_EQ(target.ComponentCount(), 1);
    EXPECT_EQ(target.Components(0), keep);
}

TEST_F(Streaming, ComponentCensusCountsWithoutCreating)
{
    OwnedComponent form(MakeRichForm());
    const QByteArray s = WriteRoot(form.get());
    const ComponentCensus c = CountComponents(s, 0);
    // Counting goes through nested levels, while busiest names the component with the most below
    // it.
    EXPECT_EQ(c.total, 6);  // the form, the four it owns and Cell1, which Grid1 owns
    EXPECT_EQ(c.busiest, "Form1");
    // Damage stops the count quietly where it is.
    const ComponentCensus half = CountComponents(s.left(s.size() / 2), 0);
    // Half a stream still holds the form's own header, so at least one component is counted, and
    // damage can never add to the total.
    EXPECT_GE(half.total, 1);
    EXPECT_LE(half.total, c.total);
    EXPECT_EQ(CountComponents("nonsense", 0).total, 0);
}
