// Filter expression parser and evaluator. Values follow SQL's three-valued
// logic: a comparison with NULL is unknown, and an unknown row is filtered out.
#include "FilterExpression.h"

#include <QRegularExpression>
#include <algorithm>
#include <QTimeZone>
#include <cmath>

namespace data {

namespace {

// Turns a filter text into a tree of nodes and tests rows against it. The constructor of
// FilterExpression runs a Parser, which resolves names to column numbers or computed ids and
// builds the tree; Matches then asks the root for its Truth on a row, an array of values indexed
// by column. Nodes pass values up through Eval, or Peek where no copy is needed, and comparisons
// and IN lists meet in CompareValues. Constants and LIKE patterns cache work in mutable members,
// so one expression must not be evaluated by two threads at once.
bool IsNull(const QVariant& v) { return !v.isValid() || v.isNull(); }

bool IsNumber(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
    case QMetaType::Double: case QMetaType::Float: case QMetaType::Short: case QMetaType::UShort:
        return true;
    default: return false;
    }
}

bool IsTemporal(const QVariant& v)
{
    int t = v.typeId();
    return t == QMetaType::QDate || t == QMetaType::QDateTime || t == QMetaType::QTime;
}

QDateTime ToDateTime(const QVariant& v, bool* ok)
{
    // Wall-clock values: compared as they read, in UTC so no time zone rules apply.
    *ok = true;
    switch (v.typeId()) {
    case QMetaType::QDate: return QDateTime(v.toDate(), QTime(0, 0), Qt::UTC);
    case QMetaType::QDateTime: {
        QDateTime d = v.toDateTime();
        return QDateTime(d.date(), d.time(), Qt::UTC);
    }
    case QMetaType::QTime: return QDateTime(QDate(1899, 12, 30), v.toTime(), Qt::UTC);
    default: break;
    }
    // Values of other types are read as text in one of these forms, dates before times; a form
    // that does not match in full is passed over, and *ok ends false when none fits.
    QString s = v.toString().trimmed();
    for (const char* f : {"yyyy-MM-dd HH:mm:ss.zzz", "yyyy-MM-dd HH:mm:ss", "yyyy-MM-dd", "dd/MM/yyyy HH:mm:ss",
                          "dd/MM/yyyy", "yyyy-MM-ddTHH:mm:ss"}) {
        QDateTime d = QDateTime::fromString(s, QLatin1String(f));
        if (d.isValid()) return QDateTime(d.date(), d.time(), Qt::UTC);
    }
    for (const char* f : {"HH:mm:ss.zzz", "HH:mm:ss", "HH:mm"}) {
        QTime t = QTime::fromString(s, QLatin1String(f));
        if (t.isValid()) return QDateTime(QDate(1899, 12, 30), t, Qt::UTC);
    }
    *ok = false;
    return {};
}

} // namespace

namespace {
// Numbers as they are stored, read without QVariant's conversions: false for other types.
bool DirectNumber(const QVariant& v, qint64* i, double* d, bool* isDouble)
{
    const void* p = v.constData();
    *isDouble = false;
    switch (v.typeId()) {
    case QMetaType::Int: *i = *static_cast<const int*>(p); return true;
    case QMetaType::LongLong: *i = *static_cast<const qlonglong*>(p); return true;
    case QMetaType::Double: *d = *static_cast<const double*>(p); *isDouble = true; return true;
    default: return false;
    }
}
} // namespace

// Returns -1, 0 or 1. Values that have no common order return 0 with *comparable false, so callers
// must test the flag before using a 0. The order of the branches sets the rules for mixed types:
// numbers, then dates, then number against text, then booleans, and text comparison last.
int CompareValues(const QVariant& a, const QVariant& b, bool caseInsensitive, bool* comparable)
{
    *comparable = true;
    {
        qint64 ia = 0, ib = 0;
        double da = 0, db = 0;
        bool fa, fb;
        if (DirectNumber(a, &ia, &da, &fa) && DirectNumber(b, &ib, &db, &fb)) {
            // Two integers are compared as integers, since double would make neighbours above 2^53
            // equal; a mixed pair is compared as double.
            if (!fa && !fb) return ia < ib ? -1 : ia > ib ? 1 : 0;
            const double x = fa ? da : double(ia), y = fb ? db : double(ib);
            return x < y ? -1 : x > y ? 1 : 0;
        }
    }
    if (a.typeId() == QMetaType::QDate && b.typeId() == QMetaType::QDate) {
        const QDate& x = *static_cast<const QDate*>(a.constData());
        const QDate& y = *static_cast<const QDate*>(b.constData());
        return x < y ? -1 : x > y ? 1 : 0;
    }
    if (IsNumber(a) && IsNumber(b)) {
        if (a.typeId() != QMetaType::Double && b.typeId() != QMetaType::Double) {
            qint64 x = a.toLongLong(), y = b.toLongLong();
            return x < y ? -1 : x > y ? 1 : 0;
        }
        double x = a.toDouble(), y = b.toDouble();
        return x < y ? -1 : x > y ? 1 : 0;
    }
    if (a.typeId() == QMetaType::QDate && b.typeId() == QMetaType::QDate) {
        QDate x = a.toDate(), y = b.toDate();
        return x < y ? -1 : x > y ? 1 : 0;
    }
    // One temporal side makes the other be read as a date: a QDate of 2024-03-05 equals the text
    // "05/03/2024". Text that is no date makes the pair not comparable instead of falling through
    // to text order.
    if (IsTemporal(a) || IsTemporal(b)) {
        bool ok1, ok2;
        QDateTime x = ToDateTime(a, &ok1), y = ToDateTime(b, &ok2);
        if (ok1 && ok2) return x < y ? -1 : x > y ? 1 : 0;
        *comparable = false;
        return 0;
    }
    // Text that reads as a number is compared by value: 9 is below "10", though as text it would
    // sort above. A boolean counts as 1 or 0. If a side does not read as a number, the later
    // branches decide.
    if (IsNumber(a) || IsNumber(b)) {
        bool ok1, ok2;
        double x = a.toString().toDouble(&ok1), y = b.toString().toDouble(&ok2);
        if (a.typeId() == QMetaType::Bool) { x = a.toBool(); ok1 = true; }
        if (b.typeId() == QMetaType::Bool) { y = b.toBool(); ok2 = true; }
        if (ok1 && ok2) return x < y ? -1 : x > y ? 1 : 0;
    }
    if (a.typeId() == QMetaType::Bool || b.typeId() == QMetaType::Bool) {
        auto truth = [](const QVariant& v) {
            // Text matches a boolean by leading letters, so "t" is true and "FAL" is false; text
            // that is neither yields -1 and the pair is not comparable.
            if (v.typeId() == QMetaType::Bool) return int(v.toBool());
            QString u = v.toString().trimmed().toUpper();
            return u.isEmpty() ? -1 : QStringLiteral("TRUE").startsWith(u) ? 1 : QStringLiteral("FALSE").startsWith(u) ? 0 : -1;
        };
        int x = truth(a), y = truth(b);
        if (x < 0 || y < 0) { *comparable = false; return 0; }
        return x - y;
    }
    int c = QString::compare(a.toString(), b.toString(), caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive);
    return c < 0 ? -1 : c > 0 ? 1 : 0;
}

// ----- nodes -----------------------------------------------------------------------------

class FilterNode {
public:
    virtual ~FilterNode() = default;
    virtual QVariant Eval(const QVariant* row) const = 0;
    // The value where the node keeps it (a row column, a constant), read
    // without a copy; nullptr when it has to be computed.
    virtual const QVariant* Peek(const QVariant*) const { return nullptr; }
    // The value as a condition: 1 true, 0 false, -1 unknown (NULL).
    virtual int Truth(const QVariant* row) const
    {
        const QVariant v = Eval(row);
        return IsNull(v) ? -1 : v.toBool() ? 1 : 0;
    }
};

namespace {

using NodePtr = std::unique_ptr<FilterNode>;

// The reverse of Truth: unknown becomes a null variant, so a condition can be used as an operand
// without losing its NULL.
QVariant FromTruth(int t) { return t < 0 ? QVariant() : QVariant(t == 1); }

// A node's value for a row: where it is kept, or computed into `scratch`.
const QVariant& ValueOf(const FilterNode& n, const QVariant* row, QVariant& scratch)
{
    // The reference points into the row, the node or scratch, so it holds only as long as they do,
    // and two operands need two scratch variants.
    if (const QVariant* v = n.Peek(row)) return *v;
    scratch = n.Eval(row);
    return scratch;
}

// A text value without a copy when it is one.
const QString& TextOf(const QVariant& v, QString& scratch)
{
    if (v.typeId() == QMetaType::QString) return *static_cast<const QString*>(v.constData());
    scratch = v.toString();
    return scratch;
}

struct Const : FilterNode {
    QVariant v;
    mutable QVariant asDate;  // the text read as a date, once
    mutable bool dateTried = false;
    explicit Const(QVariant x) : v(std::move(x)) {}
    QVariant Eval(const QVariant*) const override { return v; }
    const QVariant* Peek(const QVariant*) const override { return &v; }
    // Gives the constant as a date for comparison with temporal values, parsing at the first call
    // and falling back to the plain value when it is no date.
    const QVariant& DateValue() const
    {
        if (!dateTried) {
            dateTried = true;
            bool ok;
            QDateTime d = ToDateTime(v, &ok);
            // Text of up to 10 characters at midnight becomes a QDate, so comparing it with a date
            // column takes the short path in CompareValues. "2024-03-05" becomes a QDate,
            // "2024-03-05 10:30:00" stays a QDateTime.
            if (ok) asDate = d.time() == QTime(0, 0) && v.toString().trimmed().size() <= 10 ? QVariant(d.date()) : QVariant(d);
        }
        return asDate.isValid() ? asDate : v;
    }
};

// The row must hold at least col + 1 values; the index is not checked here.
struct Column : FilterNode {
    int col;
    explicit Column(int c) : col(c) {}
    QVariant Eval(const QVariant* row) const override { return row[col]; }
    const QVariant* Peek(const QVariant* row) const override { return row + col; }
};

// A calculated or lookup field: its value comes from the dataset for each row.
struct Computed : FilterNode {
    int id;
    const FilterExpression::ValueOf* valueOf;
    Computed(int i, const FilterExpression::ValueOf* v) : id(i), valueOf(v) {}
    QVariant Eval(const QVariant* row) const override { return (*valueOf)(row, id); }
};

// The order matters: IsCondition tests op <= Or, so comparisons, And and Or must stand before the
// operators that yield a value.
enum class Op { Eq, Ne, Lt, Le, Gt, Ge, And, Or, Add, Sub, Mul, Div, Concat };

struct Binary : FilterNode {
    Op op;
    NodePtr l, r;
    bool ci;
    // These point at the operands when they are constants, else they are null. They are declared
    // after l and r because members are initialised in declaration order and both casts read the
    // moved-in operands.
    const Const* lConst;
    const Const* rConst;
    Binary(Op o, NodePtr a, NodePtr b, bool c)
        : op(o), l(std::move(a)), r(std::move(b)), ci(c), lConst(dynamic_cast<const Const*>(l.get())),
          rConst(dynamic_cast<const Const*>(r.get()))
    {
    }
    bool IsCondition() const { return op <= Op::Or; }
    int Truth(const QVariant* row) const override
    {
        // AND and OR stop at the left side when it settles the result. Otherwise unknown counts
        // unless the other side decides: unknown AND false is 0, unknown OR true is 1, unknown AND
        // true stays -1.
        if (op == Op::And || op == Op::Or) {
            const int a = l->Truth(row);
            if (op == Op::And && a == 0) return 0;
            if (op == Op::Or && a == 1) return 1;
            const int b = r->Truth(row);
            if (op == Op::And) return b == 0 ? 0 : (a < 0 || b < 0) ? -1 : 1;
            return b == 1 ? 1 : (a < 0 || b < 0) ? -1 : 0;
        }
        // For arithmetic the base class takes the truth of Eval's value. Eval calls Truth back for
        // conditions alone, so the two do not recurse endlessly.
        if (!IsCondition()) return FilterNode::Truth(row);
        // Columns and constants are compared where they are, without copies.
        QVariant sa, sb;
        const QVariant* a = &ValueOf(*l, row, sa);
        const QVariant* b = &ValueOf(*r, row, sb);
        // A comparison with NULL is unknown even for <>, so "Field = NULL" matches no row and IS
        // NULL is needed.
        if (IsNull(*a) || IsNull(*b)) return -1;
        // A date written as text is read once, not for every row.
        if (rConst && b->typeId() == QMetaType::QString && IsTemporal(*a)) b = &rConst->DateValue();
        if (lConst && a->typeId() == QMetaType::QString && IsTemporal(*b)) a = &lConst->DateValue();
        bool ok;
        const int c = CompareValues(*a, *b, ci, &ok);
        // Values that cannot be compared count as different, not as unknown: a date against 'abc'
        // is false for = and true for <>.
        if (!ok) return op == Op::Ne;
        switch (op) {
        case Op::Eq: return c == 0;
        case Op::Ne: return c != 0;
        case Op::Lt: return c < 0;
        case Op::Le: return c <= 0;
        case Op::Gt: return c > 0;
        default: return c >= 0;
        }
    }
    QVariant Eval(const QVariant* row) const override
    {
        if (IsCondition()) return FromTruth(Truth(row));
        QVariant a = l->Eval(row), b = r->Eval(row);
        if (IsNull(a) || IsNull(b)) return {};
        switch (op) {
        case Op::Concat: return a.toString() + b.toString();
        default: break;
        }
        // + joins when a text operand is present and one side does not read as a number: 'a' + 1
        // gives "a1". '2' + '3' falls through to the addition in double at the end and gives 5.
        if (op == Op::Add && (a.typeId() == QMetaType::QString || b.typeId() == QMetaType::QString) && !(IsNumber(a) && IsNumber(b))) {
            bool ok1, ok2;
            a.toString().toDouble(&ok1);
            b.toString().toDouble(&ok2);
            if (!(ok1 && ok2)) return a.toString() + b.toString();
        }
        // A number added to or taken from a date counts days: 2024-03-01 - 1 is 2024-02-29. A
        // QDate stays a QDate, which keeps later comparisons between dates.
        if (IsTemporal(a) && IsNumber(b) && (op == Op::Add || op == Op::Sub)) {
            qint64 days = b.toLongLong() * (op == Op::Add ? 1 : -1);
            if (a.typeId() == QMetaType::QDate) return a.toDate().addDays(days);
            return a.toDateTime().addDays(days);
        }
        // Integer arithmetic is used when neither side is a double or text. Division is excluded,
        // so 7 / 2 gives 3.5 and not 3.
        bool integral = !(a.typeId() == QMetaType::Double || b.typeId() == QMetaType::Double || a.typeId() == QMetaType::QString
                          || b.typeId() == QMetaType::QString) && op != Op::Div;
        if (integral) {
            qint64 x = a.toLongLong(), y = b.toLongLong();
            switch (op) {
            case Op::Add: return x + y;
            case Op::Sub: return x - y;
            default: return x * y;
            }
        }
        double x = a.toDouble(), y = b.toDouble();
        switch (op) {
        case Op::Add: return x + y;
        case Op::Sub: return x - y;
        case Op::Mul: return x * y;
        // Division by zero gives NULL, so a comparison with the result is unknown.
        default: return y == 0 ? QVariant() : QVariant(x / y);
        }
    }
};

struct Not : FilterNode {
    NodePtr e;
    explicit Not(NodePtr x) : e(std::move(x)) {}
    QVariant Eval(const QVariant* row) const override { return FromTruth(Truth(row)); }
    int Truth(const QVariant* row) const override
    {
        const int t = e->Truth(row);
        // Unknown stays unknown, so NOT does not let in rows whose comparison met a NULL.
        return t < 0 ? -1 : 1 - t;
    }
};

struct Negate : FilterNode {
    NodePtr e;
    explicit Negate(NodePtr x) : e(std::move(x)) {}
    QVariant Eval(const QVariant* row) const override
    {
        QVariant v = e->Eval(row);
        if (IsNull(v)) return {};
        if (v.typeId() == QMetaType::Double) return -v.toDouble();
        return -v.toLongLong();
    }
};

struct IsNullTest : FilterNode {
    NodePtr e;
    bool negated;
    IsNullTest(NodePtr x, bool n) : e(std::move(x)), negated(n) {}
    QVariant Eval(const QVariant* row) const override { return Truth(row) == 1; }
    // Gives 1 or 0 and never -1, which turns NULL into a definite answer. Comparing with negated
    // flips the test: NULL under IS NOT NULL is true != true, so 0.
    int Truth(const QVariant* row) const override
    {
        QVariant scratch;
        return IsNull(ValueOf(*e, row, scratch)) != negated ? 1 : 0;
    }
};

struct Like : FilterNode {
    NodePtr e, pattern;
    bool negated, ci;
    // None means that no pattern has been looked at yet. The four plain kinds compare with
    // literal; Regex is for patterns with a wildcard left inside.
    enum class Kind { None, Exact, Prefix, Suffix, Contains, Regex };
    mutable Kind kind = Kind::None;
    mutable QString lastPattern, literal, rePattern;
    mutable QRegularExpression re;
    const bool constPattern;
    Like(NodePtr x, NodePtr p, bool n, bool c)
        : e(std::move(x)), pattern(std::move(p)), negated(n), ci(c), constPattern(dynamic_cast<const Const*>(pattern.get()))
    {
    }
    QVariant Eval(const QVariant* row) const override { return FromTruth(Truth(row)); }
    int Truth(const QVariant* row) const override
    {
        QVariant sv, sp;
        const QVariant& v = ValueOf(*e, row, sv);
        const QVariant& p = ValueOf(*pattern, row, sp);
        if (IsNull(v) || IsNull(p)) return -1;
        // A constant pattern is looked at once; one computed per row each time it changes.
        QString psScratch;
        const QString& ps = constPattern && kind != Kind::None ? lastPattern : TextOf(p, psScratch);
        if (kind == Kind::None || (!constPattern && ps != lastPattern)) {
            lastPattern = ps;
            // Plain prefixes, suffixes and infixes need no regular expression.
            QString inner = ps;
            // A lone "%" counts as leading only; the size test keeps it from being counted twice.
            // It becomes Suffix with an empty literal, which fits any text, while "ABC%" becomes
            // Prefix with "ABC".
            bool lead = inner.startsWith(u'%'), trail = inner.endsWith(u'%') && inner.size() > (lead ? 1 : 0);
            if (lead) inner.remove(0, 1);
            if (trail) inner.chop(1);
            static const QRegularExpression wild(QStringLiteral("[%_*?]"));
            if (!inner.contains(wild)) {
                literal = inner;
                kind = lead && trail ? Kind::Contains : lead ? Kind::Suffix : trail ? Kind::Prefix : Kind::Exact;
            } else kind = Kind::Regex;
        }
        QString textScratch;
        const QString& text = TextOf(v, textScratch);
        if (kind != Kind::Regex) {
            Qt::CaseSensitivity cs = ci ? Qt::CaseInsensitive : Qt::CaseSensitive;
            bool m = kind == Kind::Prefix ? text.startsWith(literal, cs)
                   : kind == Kind::Suffix ? text.endsWith(literal, cs)
                   : kind == Kind::Contains ? text.contains(literal, cs)
                                            : text.compare(literal, cs) == 0;
            return m != negated ? 1 : 0;
        }
        // rePattern is kept apart from lastPattern because lastPattern has already been updated by
        // this point and could not show that re is out of date.
        if (!re.isValid() || re.pattern().isEmpty() || rePattern != ps) {
            rePattern = ps;
            // Characters other than wildcards are escaped, so 'A.C_' matches "A.CX" but not
            // "ABCX". Anchoring makes the expression cover the full text, and the dot option lets
            // % run across line breaks.
            QString rx;
            for (QChar c : ps) {
                if (c == u'%' || c == u'*') rx += QStringLiteral(".*");
                else if (c == u'_' || c == u'?') rx += u'.';
                else rx += QRegularExpression::escape(QString(c));
            }
            re = QRegularExpression(QRegularExpression::anchoredPattern(rx),
                                    QRegularExpression::DotMatchesEverythingOption
                                        | (ci ? QRegularExpression::CaseInsensitiveOption : QRegularExpression::NoPatternOption));
        }
        return re.match(text).hasMatch() != negated ? 1 : 0;
    }
};

struct InList : FilterNode {
    NodePtr e;
    std::vector<NodePtr> items;
    bool negated, ci;
    InList(NodePtr x, std::vector<NodePtr> i, bool n, bool c) : e(std::move(x)), items(std::move(i)), negated(n), ci(c) {}
    QVariant Eval(const QVariant* row) const override
    {
        QVariant v = e->Eval(row);
        if (IsNull(v)) return {};
        for (const NodePtr& i : items) {
            bool ok;
            QVariant w = i->Eval(row);
            // ok is read after the call that sets it. It has to be tested because CompareValues
            // returns 0 for values that cannot be compared, which must not count as found.
            if (!IsNull(w) && CompareValues(v, w, ci, &ok) == 0 && ok) return !negated;
        }
        return negated;
    }
};

struct Call : FilterNode {
    QString name;
    std::vector<NodePtr> args;
    QVariant Eval(const QVariant* row) const override
    {
        std::vector<QVariant> a;
        // Arguments are evaluated before the name is looked at. The parser has checked their
        // number against Functions, so a[0] and a[1] exist where they are used below.
        for (const NodePtr& n : args) a.push_back(n->Eval(row));
        // Tested before the null check since they take no arguments; the clock is read anew for
        // each call, so the value can move on between rows.
        if (name == u"GETDATE" || name == u"NOW") return QDateTime::currentDateTime();
        if (name == u"TODAY") return QDate::currentDate();
        for (const QVariant& v : a)
            if (IsNull(v)) return {};
        if (name == u"UPPER") return a[0].toString().toUpper();
        if (name == u"LOWER") return a[0].toString().toLower();
        if (name == u"TRIM") return a[0].toString().trimmed();
        if (name == u"TRIMLEFT" || name == u"LTRIM") {
            QString s = a[0].toString();
            qsizetype i = 0;
            while (i < s.size() && s[i].isSpace()) ++i;
            return s.mid(i);
        }
        if (name == u"TRIMRIGHT" || name == u"RTRIM") {
            QString s = a[0].toString();
            while (!s.isEmpty() && s.back().isSpace()) s.chop(1);
            return s;
        }
        if (name == u"SUBSTRING") {
            QString s = a[0].toString();
            // Positions count from 1, and a start below 1 is raised to 1. SUBSTRING('ABCDE', 2, 3)
            // takes mid(1, 3), "BCD". A negative length is raised to 0, because mid reads -1 as
            // "to the end".
            qsizetype from = std::max<qint64>(a[1].toLongLong(), 1) - 1;
            return a.size() > 2 ? s.mid(from, std::max<qint64>(a[2].toLongLong(), 0)) : s.mid(from);
        }
        if (name == u"LENGTH" || name == u"LEN") return qint64(a[0].toString().size());
        bool ok;
        // The functions left work on a date or time, given as such or as readable text:
        // YEAR('2024-03-05') is 2024. Other input gives NULL.
        QDateTime d = ToDateTime(a[0], &ok);
        if (!ok) return {};
        if (name == u"YEAR") return d.date().year();
        if (name == u"MONTH") return d.date().month();
        if (name == u"DAY") return d.date().day();
        if (name == u"HOUR") return d.time().hour();
        if (name == u"MINUTE") return d.time().minute();
        if (name == u"SECOND") return d.time().second();
        if (name == u"DATE") return d.date();
        if (name == u"TIME") return d.time();
        return {};
    }
};

struct FuncSpec { const char* name; int minArgs, maxArgs; };
// Names are in upper case because the parser looks them up by the upper-cased word. A new function
// needs an entry here and a branch in Call::Eval; a one-argument function with the entry alone
// would parse but give NULL.
constexpr FuncSpec Functions[] = {
    {"UPPER", 1, 1}, {"LOWER", 1, 1}, {"TRIM", 1, 1}, {"TRIMLEFT", 1, 1}, {"TRIMRIGHT", 1, 1}, {"LTRIM", 1, 1},
    {"RTRIM", 1, 1}, {"SUBSTRING", 2, 3}, {"LENGTH", 1, 1}, {"LEN", 1, 1}, {"YEAR", 1, 1}, {"MONTH", 1, 1},
    {"DAY", 1, 1}, {"HOUR", 1, 1}, {"MINUTE", 1, 1}, {"SECOND", 1, 1}, {"DATE", 1, 1}, {"TIME", 1, 1},
    {"GETDATE", 0, 0}, {"NOW", 0, 0}, {"TODAY", 0, 0},
};

// ----- parser ----------------------------------------------------------------------------

enum class Tok { End, Number, String, Ident, Field, Op, LParen, RParen, Comma };

// Recursive descent with one token of lookahead. Methods call each other from loosest to tightest
// binding: Or, And, NotExpr, Comparison, Additive, Multiplicative, Unary, Primary. On entry tok_
// is the first token of the part to read, which the constructor's Advance sets up for the first
// call, and on return it is the first one after that part.
class Parser {
public:
    Parser(const QString& text, const FilterExpression::ColumnOf& columnOf, bool ci,
           const FilterExpression::ComputedOf& computedOf, const FilterExpression::ValueOf* valueOf)
        : s_(text), columnOf_(columnOf), computedOf_(computedOf), valueOf_(valueOf), ci_(ci) { Advance(); }

    bool usesComputed = false;

    NodePtr Parse()
    {
        NodePtr n = Or();
        // Rejects leftovers such as the second comparison in A = B = C, which Comparison does not
        // take.
        if (tok_ != Tok::End) Fail(QStringLiteral("end of expression"));
        return n;
    }

private:
    [[noreturn]] void Fail(const QString& expected) const
    {
        QString found = tok_ == Tok::End ? QStringLiteral("end of text") : QStringLiteral("'%1'").arg(text_);
        throw EDatabaseError(QStringLiteral("Filter expression \"%1\": %2 expected at position %3, found %4")
                                 .arg(s_, expected).arg(tokPos_ + 1).arg(found));
    }

    void Advance()
    {
        while (pos_ < s_.size() && s_[pos_].isSpace()) ++pos_;
        tokPos_ = pos_;
        text_.clear();
        if (pos_ >= s_.size()) { tok_ = Tok::End; return; }
        QChar c = s_[pos_];
        if (c == u'\'') {
            ++pos_;
            for (;;) {
                if (pos_ >= s_.size()) { tok_ = Tok::End; Fail(QStringLiteral("closing quote")); }
                if (s_[pos_] == u'\'') {
                    // A doubled quote stands for one quote: 'it''s' is read as it's.
                    if (pos_ + 1 < s_.size() && s_[pos_ + 1] == u'\'') { text_ += u'\''; pos_ += 2; continue; }
                    ++pos_;
                    break;
                }
                text_ += s_[pos_++];
            }
            tok_ = Tok::String;
            return;
        }
        // Brackets or double quotes allow names with spaces and names equal to keywords, since
        // IsWord looks at Ident tokens alone.
        if (c == u'[' || c == u'"') {
            QChar close = c == u'[' ? u']' : u'"';
            qsizetype end = s_.indexOf(close, pos_ + 1);
            if (end < 0) { tok_ = Tok::End; Fail(QStringLiteral("closing %1").arg(close)); }
            text_ = s_.mid(pos_ + 1, end - pos_ - 1);
            pos_ = end + 1;
            tok_ = Tok::Field;
            return;
        }
        // Takes digits and points loosely; "1.2.3" becomes one token that Primary rejects. A sign
        // is left to Unary.
        if (c.isDigit() || (c == u'.' && pos_ + 1 < s_.size() && s_[pos_ + 1].isDigit())) {
            while (pos_ < s_.size() && (s_[pos_].isDigit() || s_[pos_] == u'.')) text_ += s_[pos_++];
            if (pos_ < s_.size() && (s_[pos_] == u'e' || s_[pos_] == u'E')) {
                text_ += s_[pos_++];
                if (pos_ < s_.size() && (s_[pos_] == u'+' || s_[pos_] == u'-')) text_ += s_[pos_++];
                while (pos_ < s_.size() && s_[pos_].isDigit()) text_ += s_[pos_++];
            }
            tok_ = Tok::Number;
            return;
        }
        // Points belong to the word, so Table.Field reaches the column lookup as one name.
        if (c.isLetter() || c == u'_') {
            while (pos_ < s_.size() && (s_[pos_].isLetterOrNumber() || s_[pos_] == u'_' || s_[pos_] == u'.')) text_ += s_[pos_++];
            tok_ = Tok::Ident;
            return;
        }
        ++pos_;
        text_ = c;
        if (c == u'(') { tok_ = Tok::LParen; return; }
        if (c == u')') { tok_ = Tok::RParen; return; }
        if (c == u',') { tok_ = Tok::Comma; return; }
        if (QStringLiteral("<>!|").contains(c) && pos_ < s_.size()) {
            QString two = QString(c) + s_[pos_];
            if (two == u"<>" || two == u"<=" || two == u">=" || two == u"!=" || two == u"||") { text_ = two; ++pos_; }
        }
        if (QStringLiteral("=<>+-*/").contains(text_[0]) || text_.size() == 2) { tok_ = Tok::Op; return; }
        tok_ = Tok::Op;
        Fail(QStringLiteral("an operand"));
    }

    bool IsWord(const char* w) const { return tok_ == Tok::Ident && text_.compare(QLatin1String(w), Qt::CaseInsensitive) == 0; }
    bool IsOp(const char* o) const { return tok_ == Tok::Op && text_ == QLatin1String(o); }

    // Groups from the left and leaves AND to the level below, so A OR B AND C means A OR (B AND
    // C).
    NodePtr Or()
    {
        NodePtr l = And();
        while (IsWord("OR")) { Advance(); l = std::make_unique<Binary>(Op::Or, std::move(l), And(), ci_); }
        return l;
    }
    NodePtr And()
    {
        NodePtr l = NotExpr();
        while (IsWord("AND")) { Advance(); l = std::make_unique<Binary>(Op::And, std::move(l), NotExpr(), ci_); }
        return l;
    }
    // NOT takes the whole comparison after it: NOT A = 1 means NOT (A = 1).
    NodePtr NotExpr()
    {
        if (IsWord("NOT")) { Advance(); return std::make_unique<Not>(NotExpr()); }
        return Comparison();
    }
    NodePtr Comparison()
    {
        NodePtr l = Additive();
        static const std::pair<const char*, Op> ops[] = {{"=", Op::Eq}, {"<>", Op::Ne}, {"!=", Op::Ne}, {"<", Op::Lt},
                                                          {"<=", Op::Le}, {">", Op::Gt}, {">=", Op::Ge}};
        for (auto& [t, op] : ops)
            if (IsOp(t)) { Advance(); return std::make_unique<Binary>(op, std::move(l), Additive(), ci_); }
        if (IsWord("IS")) {
            Advance();
            bool neg = false;
            if (IsWord("NOT")) { neg = true; Advance(); }
            if (!IsWord("NULL")) Fail(QStringLiteral("NULL"));
            Advance();
            return std::make_unique<IsNullTest>(std::move(l), neg);
        }
        bool neg = false;
        if (IsWord("NOT")) { neg = true; Advance(); if (!IsWord("LIKE") && !IsWord("IN")) Fail(QStringLiteral("LIKE or IN")); }
        // The pattern is an Additive, so it may be put together per row, as in A LIKE B || '%'.
        if (IsWord("LIKE")) { Advance(); return std::make_unique<Like>(std::move(l), Additive(), neg, ci_); }
        if (IsWord("IN")) {
            Advance();
            if (tok_ != Tok::LParen) Fail(QStringLiteral("'('"));
            Advance();
            std::vector<NodePtr> items;
            items.push_back(Additive());
            while (tok_ == Tok::Comma) { Advance(); items.push_back(Additive()); }
            if (tok_ != Tok::RParen) Fail(QStringLiteral("')'"));
            Advance();
            return std::make_unique<InList>(std::move(l), std::move(items), neg, ci_);
        }
        return l;
    }
    // Groups from the left: 10 - 4 - 3 is (10 - 4) - 3, which is 3.
    NodePtr Additive()
    {
        NodePtr l = Multiplicative();
        for (;;) {
            Op op;
            if (IsOp("+")) op = Op::Add;
            else if (IsOp("-")) op = Op::Sub;
            else if (IsOp("||")) op = Op::Concat;
            else return l;
            Advance();
            l = std::make_unique<Binary>(op, std::move(l), Multiplicative(), ci_);
        }
    }
    NodePtr Multiplicative()
    {
        NodePtr l = Unary();
        for (;;) {
            Op op;
            if (IsOp("*")) op = Op::Mul;
            else if (IsOp("/")) op = Op::Div;
            else return l;
            Advance();
            l = std::make_unique<Binary>(op, std::move(l), Unary(), ci_);
        }
    }
    NodePtr Unary()
    {
        if (IsOp("-")) { Advance(); return std::make_unique<Negate>(Unary()); }
        if (IsOp("+")) { Advance(); return Unary(); }
        return Primary();
    }
    NodePtr Primary()
    {
        switch (tok_) {
        case Tok::Number: {
            QString t = text_;
            Advance();
            bool ok;
            // Literals without point or exponent stay integers so that integer arithmetic and
            // comparison apply; one too large for qint64 falls through to double.
            if (!t.contains(u'.') && !t.contains(u'e', Qt::CaseInsensitive)) {
                qint64 n = t.toLongLong(&ok);
                if (ok) return std::make_unique<Const>(n);
            }
            double d = t.toDouble(&ok);
            if (!ok) Fail(QStringLiteral("a number"));
            return std::make_unique<Const>(d);
        }
        case Tok::String: {
            QString t = text_;
            Advance();
            return std::make_unique<Const>(t);
        }
        case Tok::LParen: {
            Advance();
            NodePtr n = Or();
            if (tok_ != Tok::RParen) Fail(QStringLiteral("')'"));
            Advance();
            return n;
        }
        case Tok::Field: return FieldRef();
        case Tok::Ident: {
            if (IsWord("NULL")) { Advance(); return std::make_unique<Const>(QVariant()); }
            if (IsWord("TRUE")) { Advance(); return std::make_unique<Const>(true); }
            if (IsWord("FALSE")) { Advance(); return std::make_unique<Const>(false); }
            QString upper = text_.toUpper();
            // Looks past blanks for a '(' without using up a token. A word followed by one is a
            // function; otherwise it is a field, so a column named Date can be used without
            // brackets.
            qsizetype save = pos_;
            while (save < s_.size() && s_[save].isSpace()) ++save;
            if (save < s_.size() && s_[save] == u'(') {
                const FuncSpec* spec = nullptr;
                for (const FuncSpec& f : Functions)
                    if (upper == QLatin1String(f.name)) spec = &f;
                if (!spec) throw EDatabaseError(QStringLiteral("Filter expression \"%1\": unknown function %2").arg(s_, text_));
                Advance();
                Advance();
                auto call = std::make_unique<Call>();
                call->name = upper;
                if (tok_ != Tok::RParen) {
                    call->args.push_back(Or());
                    while (tok_ == Tok::Comma) { Advance(); call->args.push_back(Or()); }
                }
                if (tok_ != Tok::RParen) Fail(QStringLiteral("')'"));
                if (int(call->args.size()) < spec->minArgs || int(call->args.size()) > spec->maxArgs)
                    throw EDatabaseError(QStringLiteral("Filter expression \"%1\": wrong number of arguments for %2").arg(s_, upper));
                Advance();
                return call;
            }
            return FieldRef();
        }
        default: Fail(QStringLiteral("an operand"));
        }
    }
    // Stored columns come before computed fields of the same name. Computed fields are looked up
    // only if both callbacks are set, and a negative number from either lookup means the name is
    // unknown there.
    NodePtr FieldRef()
    {
        int col = columnOf_(text_);
        if (col < 0 && computedOf_ && *valueOf_) {
            int id = computedOf_(text_);
            if (id >= 0) {
                Advance();
                usesComputed = true;
                return std::make_unique<Computed>(id, valueOf_);
            }
        }
        if (col < 0) throw EDatabaseError(QStringLiteral("Filter expression \"%1\": field '%2' not found").arg(s_, text_));
        Advance();
        if (std::find(columns.begin(), columns.end(), col) == columns.end()) columns.push_back(col);
        return std::make_unique<Column>(col);
    }

public:
    std::vector<int> columns;

private:
    QString s_;
    const FilterExpression::ColumnOf& columnOf_;
    const FilterExpression::ComputedOf& computedOf_;
    const FilterExpression::ValueOf* valueOf_;
    bool ci_;
    qsizetype pos_ = 0, tokPos_ = 0;
    Tok tok_ = Tok::End;
    QString text_;
};

} // namespace

FilterExpression::FilterExpression(const QString& text, const ColumnOf& columnOf, bool caseInsensitive,
                                   const ComputedOf& computedOf, ValueOf valueOf)
    : valueOf_(std::move(valueOf))
{
    // Passes the address of the member, not of the parameter, which has been moved from; the
    // Computed nodes keep it, so the member must stay in place while the tree lives. columnOf and
    // computedOf are used during parsing only.
    Parser p(text, columnOf, caseInsensitive, computedOf, &valueOf_);
    root_ = p.Parse();
    usesComputed_ = p.usesComputed;
    columns_ = std::move(p.columns);
}

// Defined where FilterNode is complete, which deleting the tree through root_ requires.
FilterExpression::~FilterExpression() = default;

bool FilterExpression::Matches(const QVariant* row) const
{
    return root_->Truth(row) == 1;
}

} // namespace data
