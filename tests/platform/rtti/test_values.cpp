// Value types of published properties: string lists, fonts, collections, pictures.
#include "platform/rtti/Collection.h"
#include "platform/rtti/Filer.h"
#include "platform/rtti/Font.h"
#include "platform/rtti/Graphics.h"
#include "platform/rtti/PropAccess.h"
#include "platform/rtti/Strings.h"

#include <QTemporaryDir>
#include "support/QtGTest.h"
#include <gtest/gtest.h>

// Tries the value classes that properties hold: string lists, fonts, collections and pictures.
// Values are set, read back in another form and passed on to a second object, and change callbacks
// are counted to show how many notices an operation gives. Bad indexes, refused duplicates, a null
// font and damaged picture data have to throw. The picture test works on real image files and then
// hands the stored bytes from one picture to another through a small capturing filer.
TEST(Strings, TextAndCommaTextRoundTrip)
{
    TStringList l;
    int changes = 0;
    l.OnChange = [&] { ++changes; };
    // CR LF, a lone LF and a lone CR each end a line, which gives four items. Reading the text
    // back uses CR LF throughout and adds one after the last item.
    l.SetText("one\r\ntwo\nthree\rfour");
    EXPECT_EQ(l.Count(), 4);
    EXPECT_EQ(changes, 1);  // one notice for the whole update
    EXPECT_EQ(l.Text(), "one\r\ntwo\r\nthree\r\nfour\r\n");

    struct Case { QStringList items; QString comma; };
    // Items with a blank, a comma or a quote are quoted, and inner quotes are doubled. An empty
    // item among others is written as a pair of quotes, which keeps it apart from an empty list,
    // written as nothing at all.
    const Case cases[] = {
        {{"a", "b c", "d,e", "say \"hi\"", ""}, R"(a,"b c","d,e","say ""hi""","")"},
        {{"plain"}, "plain"},
        {{}, ""},
    };
    for (const Case& c : cases) {
        l.SetStrings(c.items);
        EXPECT_EQ(l.CommaText(), c.comma);
        TStringList back;
        back.SetCommaText(c.comma);
        EXPECT_EQ(back.ToStringList(), c.items) << c.comma.toStdString();
    }
    // Blanks separate items just as commas do, and runs of them add no empty items. The comma at
    // the end does start one more item, so the result is x, y, z and an empty string.
    l.SetCommaText("  x  y,z ,");
    EXPECT_EQ(l.ToStringList(), QStringList({"x", "y", "z", ""}));
}

TEST(Strings, NameValuePairsSortingAndBounds)
{
    TStringList l;
    l.SetStrings({"Host=db", "port=5432"});
    EXPECT_EQ(l.Values("PORT"), "5432");
    l.SetValue("Host", "local");
    l.SetValue("User", "ana");
    // Setting an empty value removes the line instead of leaving "port=" behind. Names match
    // without regard to case.
    l.SetValue("port", "");
    EXPECT_EQ(l.ToStringList(), QStringList({"Host=local", "User=ana"}));
    EXPECT_EQ(l.IndexOf("user=ANA"), 1);

    l.SetSorted(true);
    l.SetDuplicates(dupIgnore);
    // "Alpha" sorts before "Host=local" and goes to index 0. With dupIgnore, adding "alpha"
    // changes nothing and returns the index of the item already there, so the count stays at 3.
    EXPECT_EQ(l.Add("Alpha"), 0);
    EXPECT_EQ(l.Add("alpha"), 0);
    EXPECT_EQ(l.Count(), 3);
    l.SetDuplicates(dupError);
    EXPECT_THROW(l.Add("ALPHA"), EStringListError);
    // "x" is no duplicate. It is refused because a sorted list does not let the caller choose the
    // position.
    EXPECT_THROW(l.Insert(0, "x"), EStringListError);
    EXPECT_THROW(l.Get(3), EStringListError);
    EXPECT_THROW(l.Delete(-1), EStringListError);

    TStringList copy;
    copy.Assign(&l);
    EXPECT_TRUE(copy.Equals(&l));
}

TEST(Font, SizeAndHeightFollowEachOther)
{
    TFont f;
    EXPECT_EQ(f.Name(), "MS Sans Serif");
    EXPECT_EQ(f.Height(), -11);
    EXPECT_EQ(f.Size(), 8);
    struct Case { int size; int height; };
    // Height is the negative pixel height at 96 dots per inch, size * 96 / 72 rounded: 8 gives
    // 10.67 and so -11, 10 gives 13.33 and so -13. Going back, 11 * 72 / 96 is 8.25, which rounds
    // to 8 again.
    for (Case c : {Case{8, -11}, Case{10, -13}, Case{12, -16}, Case{9, -12}, Case{72, -96}}) {
        f.SetSize(c.size);
        EXPECT_EQ(f.Height(), c.height) << c.size;
        EXPECT_EQ(f.Size(), c.size) << c.size;
    }
    QStringList names;
    for (const PropInfo* p : rtti::GetPropList(&f)) names << p->name;
    EXPECT_EQ(names, QStringList({"Charset", "Color", "Height", "Name", "Pitch", "Size", "Style"}));

    int changes = 0;
    TFont g;
    g.OnChange = [&] { ++changes; };
    // f was left at size 72 by the loop, so this copy changes several properties of g at once and
    // must still give a single notice.
    g.Assign(&f);
    EXPECT_TRUE(g.Equals(f));
    EXPECT_EQ(changes, 1);
    g.Assign(&f);
    EXPECT_EQ(changes, 1);  // same value: no notice
    EXPECT_THROW(g.Assign(nullptr), EConvertError);
}

TEST(Font, WindowsDialogFontsShowAsTheUiFontAtTheirSize)
{
    TFont f;
    f.SetStyle({fsBold, fsUnderline});
    QFont q = f.ToQFont();
    // The Qt font is sized in pixels, taken from the default Height of -11 without its sign.
    EXPECT_EQ(q.pixelSize(), 11);
    EXPECT_TRUE(q.bold());
    EXPECT_TRUE(q.underline());
    EXPECT_FALSE(q.italic());
    f.SetName("Courier New");
    EXPECT_EQ(f.ToQFont().families().value(0), "Courier New");
}

namespace {
class TPanelItem : public TCollectionItem {
    VCL_DECLARE_CLASS(TPanelItem)
public:
    QString text;
    // Has to match the default of 50 given in the class definition, or a new item would count as
    // changed.
    int width = 50;
};
VCL_DEFINE_CLASS(TPanelItem, TCollectionItem, [](ClassBuilder<TPanelItem>& b) {
    b.Str<&TPanelItem::text, &TPanelItem::text>("Text");
    b.Int<&TPanelItem::width, &TPanelItem::width>("Width", 50);
})
} // namespace

TEST(Collection, ItemsKeepOrderIndexAndCopyByProperties)
{
    TCollection c(TPanelItem::StaticClass());
    int updates = 0;
    c.OnUpdate = [&](TCollectionItem*) { ++updates; };
    auto* a = static_cast<TPanelItem*>(c.Add());
    auto* b = static_cast<TPanelItem*>(c.Add());
    a->text = "A";
    b->text = "B";
    b->width = 80;
    // Two notices for two Add calls: writing the plain members text and width gives none.
    EXPECT_EQ(updates, 2);
    b->SetIndex(0);
    EXPECT_EQ(c.ItemAs<TPanelItem>(0)->text, "B");
    EXPECT_EQ(a->Index(), 1);

    TCollection copy(TPanelItem::StaticClass());
    // Copies items through their published properties, so a member that is missing from the class
    // definition would not come across.
    copy.Assign(&c);
    ASSERT_EQ(copy.Count(), 2);
    EXPECT_EQ(copy.ItemAs<TPanelItem>(0)->width, 80);
    EXPECT_EQ(copy.ItemAs<TPanelItem>(1)->text, "A");

    delete a;  // an item freed on its own leaves its collection
    EXPECT_EQ(c.Count(), 1);
    // With a gone, b has moved down to index 0. This frees it, and neither pointer may be used
    // from here on.
    c.Delete(0);
    EXPECT_EQ(c.Count(), 0);
    EXPECT_THROW(c.Items(0), EListError);
}

TEST(Picture, LoadsBySuffixAndStoresClassNameWithData)
{
    QTemporaryDir dir;
    QImage img(4, 3, QImage::Format_RGB32);
    img.fill(Qt::red);
    const QString bmp = dir.filePath("p.bmp"), png = dir.filePath("p.png");
    ASSERT_TRUE(img.save(bmp));
    ASSERT_TRUE(img.save(png));

    TPicture pic;
    pic.LoadFromFile(png);
    EXPECT_EQ(pic.Graphic()->ClassName(), "TPngImage");
    pic.LoadFromFile(bmp);
    EXPECT_EQ(pic.Graphic()->ClassName(), "TBitmap");
    EXPECT_EQ(pic.Width(), 4);
    EXPECT_EQ(pic.Image().pixelColor(1, 1), QColor(Qt::red));
    EXPECT_THROW(pic.LoadFromFile(dir.filePath("p.txt")), EInvalidGraphic);
    EXPECT_EQ(pic.Graphic()->ClassName(), "TBitmap");  // a refused load keeps the old picture

    // The stored data: a short string with the class, then a size and the BMP file.
    struct Capture : TFiler {
        ReadBinary reader;
        WriteBinary writer;
        bool has = false;
        void DefineProperty(const QString&, ReadProc, WriteProc, bool) override {}
        void DefineBinaryProperty(const QString&, ReadBinary r, WriteBinary w, bool h) override
        {
            // Keeps the callbacks, so the test can write and read the data without a real stream.
            reader = r; writer = w; has = h;
        }
    } filer;
    pic.DefineProperties(filer);
    ASSERT_TRUE(filer.has);
    QByteArray data = filer.writer();
    // One length byte and seven letters make 8 bytes, and four bytes of size follow, so the BMP
    // file starts at offset 12 with its "BM" mark.
    EXPECT_EQ(data.left(8), QByteArray("\x07TBitmap"));
    EXPECT_EQ(data.mid(12, 2), QByteArray("BM"));

    TPicture back;
    // Replaces the callbacks held by filer with those of back. The bytes from pic were taken
    // before this, and the reader below now fills back.
    back.DefineProperties(filer);
    filer.reader(data);
    EXPECT_EQ(back.Image().pixelColor(3, 2), QColor(Qt::red));
    // A complete header of 12 bytes whose size field, low byte first, reads 2,147,483,647 while no
    // data follows. The size has to be checked against what is there before it is used.
    EXPECT_THROW(filer.reader(QByteArray("\x07TBitmap\xff\xff\xff\x7f", 12)), EInvalidGraphic);
}
