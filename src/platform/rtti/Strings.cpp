/*
 * Implements string list behaviour in two layers. TStrings builds searching, name=value access,
 * text and comma formats, assignment and streaming on a few virtual primitives such as Count, Get,
 * Insert and Delete, so these work for any subclass. TStringList supplies the primitives over a
 * vector and adds sorting, duplicate handling and change callbacks. Operations made of several
 * steps are bracketed by BeginUpdate and EndUpdate, which share a nesting counter; TStringList
 * stays silent while it is above zero and reports once at each end.
 */
#include "Strings.h"
#include "Filer.h"

#include <algorithm>

VCL_DEFINE_ABSTRACT_CLASS(TStrings, TPersistent, NoProperties<TStrings>)
VCL_DEFINE_CLASS(TStringList, TStrings, NoProperties<TStringList>)

void TStrings::Error(const QString& fmt, int index) const
{
    throw EStringListError(fmt.arg(index));
}

// Replaces a line using only the primitives, for subclasses without a direct way to change one.
// The object is read before Delete because deleting the line would lose the link to it.
void TStrings::Put(int index, const QString& s)
{
    TObject* obj = GetObject(index);
    BeginUpdate();
    Delete(index);
    InsertObject(index, s, obj);
    EndUpdate();
}

void TStrings::InsertObject(int index, const QString& s, TObject* obj)
{
    Insert(index, s);
    PutObject(index, obj);
}

int TStrings::Add(const QString& s)
{
    int n = Count();
    Insert(n, s);
    return n;
}

int TStrings::AddObject(const QString& s, TObject* obj)
{
    int i = Add(s);
    // The index must come from Add, since a sorted list may place the string anywhere. If Add
    // returns an existing duplicate, that item's object is replaced.
    PutObject(i, obj);
    return i;
}

void TStrings::AddStrings(const TStrings* other)
{
    if (!other) return;
    BeginUpdate();
    for (int i = 0; i < other->Count(); ++i) AddObject(other->Get(i), other->GetObject(i));
    EndUpdate();
}

void TStrings::Exchange(int a, int b)
{
    if (a == b) return;
    BeginUpdate();
    // Both strings and both objects are read before the first write, since Put(a) already
    // overwrites one side.
    QString sa = Get(a), sb = Get(b);
    TObject* oa = GetObject(a);
    TObject* ob = GetObject(b);
    Put(a, sb); PutObject(a, ob);
    Put(b, sa); PutObject(b, oa);
    EndUpdate();
}

void TStrings::Move(int from, int to)
{
    if (from == to) return;
    BeginUpdate();
    QString s = Get(from);
    TObject* o = GetObject(from);
    Delete(from);
    // The target index applies after the removal: moving 0 to 2 in a, b, c leaves b, c and inserts
    // at 2, giving b, c, a.
    InsertObject(to, s, o);
    EndUpdate();
}

int TStrings::IndexOf(const QString& s) const
{
    for (int i = 0, n = Count(); i < n; ++i)
        if (Get(i).compare(s, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

int TStrings::IndexOfName(const QString& name) const
{
    for (int i = 0, n = Count(); i < n; ++i) {
        QString s = Get(i);
        int p = s.indexOf(u'=');
        // A line without an equals sign has no name and never matches. Only the first sign
        // separates, so "a=b=c" has the name "a" and the value "b=c".
        if (p >= 0 && QStringView(s).left(p).compare(name, Qt::CaseInsensitive) == 0) return i;
    }
    return -1;
}

int TStrings::IndexOfObject(TObject* obj) const
{
    for (int i = 0, n = Count(); i < n; ++i)
        if (GetObject(i) == obj) return i;
    return -1;
}

QString TStrings::Names(int index) const
{
    QString s = Get(index);
    int p = s.indexOf(u'=');
    return p >= 0 ? s.left(p) : QString();
}

QString TStrings::ValueFromIndex(int index) const
{
    QString s = Get(index);
    int p = s.indexOf(u'=');
    return p >= 0 ? s.mid(p + 1) : QString();
}

QString TStrings::Values(const QString& name) const
{
    int i = IndexOfName(name);
    return i >= 0 ? ValueFromIndex(i) : QString();
}

void TStrings::SetValue(const QString& name, const QString& value)
{
    int i = IndexOfName(name);
    // An empty value removes the entry, and does nothing if the name is absent, so this method
    // never stores "name=" with nothing after it.
    if (value.isEmpty()) {
        if (i >= 0) Delete(i);
        return;
    }
    if (i < 0) Add(name + u'=' + value);
    else Put(i, name + u'=' + value);
}

QString TStrings::Text() const
{
    QString out;
    for (int i = 0, n = Count(); i < n; ++i) {
        out += Get(i);
        out += LineBreak;
    }
    return out;
}

// A break ends a line and does not start another, so "a\r\nb\r\n" gives two lines and the output
// of Text() splits back without an extra empty one. Breaks in a row do keep the empty lines
// between them.
static QStringList SplitLines(const QString& text)
{
    QStringList lines;
    int start = 0, n = int(text.size());
    for (int i = 0; i < n; ++i) {
        QChar c = text[i];
        if (c == u'\r' || c == u'\n') {
            lines << text.mid(start, i - start);
            // Skips the second half of a CR LF pair, which would otherwise count as a further
            // empty line.
            if (c == u'\r' && i + 1 < n && text[i + 1] == u'\n') ++i;
            start = i + 1;
        }
    }
    if (start < n) lines << text.mid(start);
    return lines;
}

void TStrings::SetText(const QString& text)
{
    BeginUpdate();
    Clear();
    for (const QString& line : SplitLines(text)) Add(line);
    EndUpdate();
}

QString TStrings::CommaText() const
{
    QString out;
    for (int i = 0, n = Count(); i < n; ++i) {
        if (i) out += u',';
        QString s = Get(i);
        // An empty item is written as a quoted pair so that it stays visible, even as the only
        // item. Blanks, control characters, commas and quotes also force quoting, with inner
        // quotes doubled: the items a b and x"y become "a b","x""y".
        bool quote = s.isEmpty();
        for (QChar c : s)
            if (c <= u' ' || c == u',' || c == u'"') { quote = true; break; }
        if (quote) {
            s.replace(QStringLiteral("\""), QStringLiteral("\"\""));
            out += u'"' + s + u'"';
        } else {
            out += s;
        }
    }
    return out;
}

// Reads what CommaText writes, and looser input too. Outside quotes a blank ends an item just as a
// comma does, so a b,c gives three items, while a,,b gives an empty one in the middle. Inside
// quotes a doubled quote stands for one, and a missing closing quote makes the item run to the end
// of the text.
void TStrings::SetCommaText(const QString& text)
{
    BeginUpdate();
    Clear();
    int i = 0, n = int(text.size());
    auto skipBlanks = [&] { while (i < n && text[i] <= u' ') ++i; };
    skipBlanks();
    while (i < n) {
        QString item;
        if (text[i] == u'"') {
            ++i;
            while (i < n) {
                if (text[i] == u'"') {
                    if (i + 1 < n && text[i + 1] == u'"') { item += u'"'; i += 2; continue; }
                    ++i;
                    break;
                }
                item += text[i++];
            }
        } else {
            while (i < n && text[i] > u' ' && text[i] != u',') item += text[i++];
        }
        Add(item);
        skipBlanks();
        if (i < n && text[i] == u',') {
            ++i;
            skipBlanks();
            if (i >= n) Add(QString());  // a trailing comma stands for one more empty item
        }
    }
    EndUpdate();
}

QStringList TStrings::ToStringList() const
{
    QStringList out;
    out.reserve(Count());
    for (int i = 0, n = Count(); i < n; ++i) out << Get(i);
    return out;
}

void TStrings::SetStrings(const QStringList& lines)
{
    BeginUpdate();
    Clear();
    for (const QString& s : lines) Add(s);
    EndUpdate();
}

void TStrings::BeginUpdate()
{
    // Only the outermost call reports, so nested updates merge into one. The counter is already
    // raised when SetUpdateState runs, so Updating() is true inside it.
    if (updateCount_++ == 0) SetUpdateState(true);
}

void TStrings::EndUpdate()
{
    // The counter stops at zero, so a surplus call has no effect. It reaches zero before
    // SetUpdateState(false), so a handler called from there sees Updating() as false.
    if (updateCount_ > 0 && --updateCount_ == 0) SetUpdateState(false);
}

bool TStrings::Equals(const TStrings* other) const
{
    if (!other || other->Count() != Count()) return false;
    for (int i = 0, n = Count(); i < n; ++i)
        if (Get(i) != other->Get(i)) return false;
    return true;
}

void TStrings::Assign(TPersistent* source)
{
    if (auto* s = As<TStrings>(source)) {
        // Assigning a list to itself must stop here, because Clear below would empty the source
        // before it is copied.
        if (s == this) return;
        BeginUpdate();
        Clear();
        AddStrings(s);
        EndUpdate();
        return;
    }
    // For a source that is not a string list, the base class asks the source to write itself here
    // through AssignTo, which throws EConvertError unless overridden.
    TPersistent::Assign(source);
}

void TStrings::DefineProperties(TFiler& filer)
{
    filer.DefineProperty(
        QStringLiteral("Strings"),
        [this](const StreamValue& v) {
            // The type is checked before Clear, so a value that is not a list leaves the present
            // lines untouched.
            if (v.type != ValueType::List) throw EReadError(QStringLiteral("Invalid property value: Strings needs a list"));
            BeginUpdate();
            Clear();
            for (const StreamValue& item : v.items) Add(item.AsString());
            EndUpdate();
        },
        [this] {
            std::vector<StreamValue> items;
            for (int i = 0, n = Count(); i < n; ++i) items.push_back(StreamValue::Text(Get(i)));
            return StreamValue::ListOf(std::move(items));
        },
        Count() > 0);
}

// ----- TStringList ----------------------------------------------------------------

void TStringList::CheckIndex(int index, bool allowEnd) const
{
    // allowEnd admits index == Count(), which is valid for inserting after the last item but not
    // for reading or deleting.
    if (index < 0 || index > Count() || (!allowEnd && index == Count()))
        Error(QStringLiteral("List index out of bounds (%1)"), index);
}

void TStringList::Changing()
{
    if (!Updating() && OnChanging) OnChanging();
}

void TStringList::Changed()
{
    if (!Updating() && OnChange) OnChange();
}

void TStringList::SetUpdateState(bool updating)
{
    // Calls the handlers directly: Changing() would stay silent here, as the update counter is
    // already above zero.
    if (updating) { if (OnChanging) OnChanging(); }
    else if (OnChange) OnChange();
}

QString TStringList::Get(int index) const
{
    CheckIndex(index);
    return items_[size_t(index)].s;
}

void TStringList::Put(int index, const QString& s)
{
    if (sorted_) throw EStringListError(QStringLiteral("Operation not allowed on sorted list"));
    CheckIndex(index);
    Changing();
    items_[size_t(index)].s = s;
    Changed();
}

TObject* TStringList::GetObject(int index) const
{
    CheckIndex(index);
    return items_[size_t(index)].obj;
}

void TStringList::PutObject(int index, TObject* obj)
{
    CheckIndex(index);
    Changing();
    items_[size_t(index)].obj = obj;
    Changed();
}

void TStringList::Insert(int index, const QString& s) { InsertObject(index, s, nullptr); }

void TStringList::InsertObject(int index, const QString& s, TObject* obj)
{
    // A caller may not choose the position in a sorted list, since that could break the order Find
    // depends on. Add works out the position itself.
    if (sorted_) throw EStringListError(QStringLiteral("Operation not allowed on sorted list"));
    CheckIndex(index, true);
    Changing();
    items_.insert(items_.begin() + index, Item{s, obj});
    Changed();
}

int TStringList::Add(const QString& s)
{
    if (!sorted_) {
        int n = Count();
        InsertObject(n, s, nullptr);
        return n;
    }
    int index;
    // Find sets index even when nothing matches, to the place where the string belongs, so the
    // insertion below keeps the order. With dupAccept a new equal string goes in front of the
    // existing ones.
    if (Find(s, index)) {
        if (duplicates_ == dupIgnore) return index;
        if (duplicates_ == dupError) throw EStringListError(QStringLiteral("String list does not allow duplicates"));
    }
    Changing();
    items_.insert(items_.begin() + index, Item{s, nullptr});
    Changed();
    return index;
}

void TStringList::Delete(int index)
{
    CheckIndex(index);
    Changing();
    items_.erase(items_.begin() + index);
    Changed();
}

void TStringList::Clear()
{
    // Clearing an empty list triggers no notification of its own.
    if (items_.empty()) return;
    Changing();
    items_.clear();
    Changed();
}

void TStringList::Exchange(int a, int b)
{
    CheckIndex(a);
    CheckIndex(b);
    Changing();
    std::swap(items_[size_t(a)], items_[size_t(b)]);
    Changed();
}

int TStringList::Compare(const QString& a, const QString& b) const
{
    return a.compare(b, caseSensitive_ ? Qt::CaseSensitive : Qt::CaseInsensitive);
}

int TStringList::IndexOf(const QString& s) const
{
    if (sorted_) {
        int i;
        return Find(s, i) ? i : -1;
    }
    for (int i = 0, n = Count(); i < n; ++i)
        if (Compare(items_[size_t(i)].s, s) == 0) return i;
    return -1;
}

// Needs items already ordered by Compare. On a miss, index is the insertion point, which may equal
// Count().
bool TStringList::Find(const QString& s, int& index) const
{
    int lo = 0, hi = Count() - 1;
    bool found = false;
    while (lo <= hi) {
        int mid = (lo + hi) / 2;
        int c = Compare(items_[size_t(mid)].s, s);
        if (c < 0) lo = mid + 1;
        else {
            hi = mid - 1;
            if (c == 0) {
                found = true;
                // Without accepted duplicates one match is enough: lo = mid with hi = mid - 1 ends
                // the loop at that item. With dupAccept the search goes on to the left for the
                // first equal item: in a, b, b, b, c it hits index 2, then 0, then 1, and returns
                // 1.
                if (duplicates_ != dupAccept) lo = mid;
            }
        }
    }
    index = lo;
    return found;
}

void TStringList::Sort()
{
    Changing();
    // The stable sort keeps items that compare equal in their previous order, such as "A" and "a"
    // when case is ignored.
    std::stable_sort(items_.begin(), items_.end(), [this](const Item& a, const Item& b) { return Compare(a.s, b.s) < 0; });
    Changed();
}

void TStringList::SetSorted(bool v)
{
    if (sorted_ == v) return;
    if (v) Sort();
    sorted_ = v;
}

void TStringList::SetCaseSensitive(bool v)
{
    if (caseSensitive_ == v) return;
    caseSensitive_ = v;
    // A sorted list must be reordered at once, because Find compares by the new rule and its
    // binary search would miss items left in the old order.
    if (sorted_) Sort();
}

void TStringList::SetText(const QString& text) { TStrings::SetText(text); }
