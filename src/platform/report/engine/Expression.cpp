// Parser and evaluator of report expressions.
#include "Expression.h"

#include <QDateTime>
#include <QHash>
#include <QLocale>
#include <cmath>

namespace report {

namespace {
QHash<QString, ReportFunction>& Functions()
{
    static QHash<QString, ReportFunction> table;
    return table;
}

enum class Agg { None, Count, Sum, Min, Max, Avg, First, Last };

Agg AggregateNamed(const QString& n)
{
    static const QHash<QString, Agg> names = {{"count", Agg::Count}, {"sum", Agg::Sum}, {"min", Agg::Min},
                                              {"max", Agg::Max},     {"avg", Agg::Avg}, {"first", Agg::First},
                                              {"last", Agg::Last}};
    return names.value(n, Agg::None);
}

// Booleans count as numbers, so true = 1 holds. A text of digits does not; Num converts it where
// arithmetic needs it.
bool IsNumber(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
    case QMetaType::Double: case QMetaType::Float: case QMetaType::Bool: case QMetaType::Short:
        return true;
    default:
        return false;
    }
}

bool IsNull(const QVariant& v) { return !v.isValid() || v.isNull(); }

// Null counts as 0. A text is read with a point as decimal sign: " 12.5 " gives 12.5, while "1,5"
// throws. The second argument only serves the message.
double Num(const QVariant& v, const QString& where)
{
    if (IsNull(v)) return 0;
    if (IsNumber(v)) return v.toDouble();
    bool ok = false;
    const double d = v.toString().trimmed().toDouble(&ok);
    if (!ok) throw EReportError(QStringLiteral("\"%1\" is not a number in %2").arg(v.toString(), where));
    return d;
}

// Whole results become integers, so 2.5 + 1.5 gives 4 as a qint64. The limit lies just below 2^53,
// up to which a double holds every integer exactly.
QVariant NumberResult(double d)
{
    if (std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < 9e15) return QVariant(qint64(d));
    return QVariant(d);
}

// Null sorts before every value and equals another null. Two numbers compare as numbers and two
// dates as dates; other pairs compare as text, with case taken into account.
int Compare(const QVariant& a, const QVariant& b)
{
    if (IsNull(a) || IsNull(b)) return IsNull(a) == IsNull(b) ? 0 : (IsNull(a) ? -1 : 1);
    if (IsNumber(a) && IsNumber(b)) {
        const double x = a.toDouble(), y = b.toDouble();
        return x < y ? -1 : x > y ? 1 : 0;
    }
    // Texts are kept out because QVariant also offers to convert a QString to a date, and two
    // plain texts would then never reach the text comparison below.
    if (a.canConvert<QDateTime>() && b.canConvert<QDateTime>() && a.typeId() != QMetaType::QString &&
        b.typeId() != QMetaType::QString) {
        const QDateTime x = a.toDateTime(), y = b.toDateTime();
        return x < y ? -1 : x > y ? 1 : 0;
    }
    return QString::compare(a.toString(), b.toString());
}

// Null is false, and so is a text that is empty, "0" or "false" after trimming, in either case;
// another text, such as "no", is true.
bool Truth(const QVariant& v)
{
    if (IsNull(v)) return false;
    if (v.typeId() == QMetaType::QString) {
        const QString s = v.toString().trimmed().toLower();
        return !(s.isEmpty() || s == "false" || s == "0");
    }
    return v.toBool();
}
} // namespace

// Stored in lower case because the parser lowers function names before the lookup. Register before
// parsing, since Primary rejects a name it does not find; a second registration under the same
// name replaces the first.
void RegisterReportFunction(const QString& name, ReportFunction f) { Functions().insert(name.toLower(), std::move(f)); }

// A node owns its operands through args. Aggregates keep their running state in the tree itself,
// so feeding records changes the expression, while Evaluate only reads that state.
struct Expression::Node {
    enum Kind { Const, Name, Unary, Binary, Call, Aggregate } kind = Const;
    QVariant value;   // constant
    QString name;     // name, operator or function
    std::vector<std::unique_ptr<Node>> args;
    // Aggregate state.
    Agg agg = Agg::None;
    qint64 count = 0;
    double sum = 0;
    QVariant acc;
};

namespace {
using NodePtr = std::unique_ptr<Expression::Node>;

// Recursive descent with one method per precedence level, loosest first: or, and, not, comparison,
// plus and minus, times and divide, sign, primary. In 1+2*3, Add reads 1 and then lets Mul take
// 2*3 whole. The text is held by reference and must outlive the parser.
class Parser {
public:
    explicit Parser(const QString& t) : t_(t) {}

    NodePtr Run()
    {
        Skip();
        if (pos_ >= t_.size()) Fail(QStringLiteral("the expression is empty"));
        NodePtr n = Or();
        Skip();
        // Anything left over is an error: "1 2" stops after the 1 and fails at column 3, counted
        // from one.
        if (pos_ < t_.size()) Fail(QStringLiteral("unexpected \"%1\"").arg(t_.mid(pos_, 10)));
        return n;
    }

private:
    [[noreturn]] void Fail(const QString& what) const
    {
        throw EReportError(QStringLiteral("Expression \"%1\" does not parse at column %2: %3").arg(t_).arg(pos_ + 1).arg(what));
    }
    void Skip() { while (pos_ < t_.size() && t_[pos_].isSpace()) ++pos_; }
    // Matches whole words only, so a name such as "order" is not taken for "or" followed by "der".
    bool Word(const char* w)
    {
        Skip();
        const QLatin1String lw(w);
        if (t_.mid(pos_, lw.size()).compare(lw, Qt::CaseInsensitive) != 0) return false;
        const qsizetype end = pos_ + lw.size();
        if (end < t_.size() && (t_[end].isLetterOrNumber() || t_[end] == '_')) return false;
        pos_ = end;
        return true;
    }
    bool Sym(const char* s)
    {
        Skip();
        const QLatin1String ls(s);
        if (!t_.mid(pos_, ls.size()).startsWith(ls)) return false;
        pos_ += ls.size();
        return true;
    }
    static NodePtr Make(Expression::Node::Kind k, const QString& name, NodePtr a = nullptr, NodePtr b = nullptr)
    {
        auto n = std::make_unique<Expression::Node>();
        n->kind = k;
        n->name = name;
        if (a) n->args.push_back(std::move(a));
        if (b) n->args.push_back(std::move(b));
        return n;
    }
    NodePtr Or()
    {
        NodePtr l = And();
        while (Word("or")) l = Make(Expression::Node::Binary, "or", std::move(l), And());
        return l;
    }
    NodePtr And()
    {
        NodePtr l = Not();
        while (Word("and")) l = Make(Expression::Node::Binary, "and", std::move(l), Not());
        return l;
    }
    NodePtr Not()
    {
        if (Word("not")) return Make(Expression::Node::Unary, "not", Not());
        return Cmp();
    }
    NodePtr Cmp()
    {
        NodePtr l = Add();
        // Longer symbols are tried first, or "<" would match the start of "<=" and leave "="
        // behind. Just one comparison is taken per level, so in "a < b < c" the second "<" is left
        // over and Run rejects it.
        for (const char* op : {"<>", "<=", ">=", "=", "<", ">"})
            if (Sym(op)) return Make(Expression::Node::Binary, QString::fromLatin1(op), std::move(l), Add());
        return l;
    }
    // The loop makes operators of one level group to the left: 10-4-3 is (10-4)-3, which gives 3.
    NodePtr Add()
    {
        NodePtr l = Mul();
        for (;;) {
            if (Sym("+")) l = Make(Expression::Node::Binary, "+", std::move(l), Mul());
            else if (Sym("-")) l = Make(Expression::Node::Binary, "-", std::move(l), Mul());
            else return l;
        }
    }
    NodePtr Mul()
    {
        NodePtr l = Unary();
        for (;;) {
            if (Sym("*")) l = Make(Expression::Node::Binary, "*", std::move(l), Unary());
            else if (Sym("/")) l = Make(Expression::Node::Binary, "/", std::move(l), Unary());
            else if (Word("div")) l = Make(Expression::Node::Binary, "div", std::move(l), Unary());
            else if (Word("mod")) l = Make(Expression::Node::Binary, "mod", std::move(l), Unary());
            else return l;
        }
    }
    NodePtr Unary()
    {
        if (Sym("-")) return Make(Expression::Node::Unary, "-", Unary());
        if (Sym("+")) return Unary();
        return Primary();
    }
    NodePtr Primary()
    {
        Skip();
        if (pos_ >= t_.size()) Fail(QStringLiteral("the expression ends too soon"));
        const QChar c = t_[pos_];
        if (Sym("(")) {
            NodePtr n = Or();
            if (!Sym(")")) Fail(QStringLiteral("\")\" expected"));
            return n;
        }
        if (c == '\'' || c == '"') return String(c);
        if (c.isDigit()) return Number();
        // Everything up to the closing bracket is the name, unchanged, so [Unit Price] may hold
        // spaces.
        if (c == '[') {
            const qsizetype end = t_.indexOf(']', pos_);
            if (end < 0) Fail(QStringLiteral("\"]\" expected"));
            NodePtr n = Make(Expression::Node::Name, t_.mid(pos_ + 1, end - pos_ - 1));
            pos_ = end + 1;
            return n;
        }
        if (!(c.isLetter() || c == '_')) Fail(QStringLiteral("unexpected \"%1\"").arg(c));
        QString name = Ident();
        if (name.compare("true", Qt::CaseInsensitive) == 0 || name.compare("false", Qt::CaseInsensitive) == 0) {
            auto n = Make(Expression::Node::Const, {});
            n->value = name.compare("true", Qt::CaseInsensitive) == 0;
            return n;
        }
        while (pos_ < t_.size() && t_[pos_] == '.') {
            ++pos_;
            name += '.' + Ident();
        }
        if (!Sym("(")) return Make(Expression::Node::Name, name);
        const QString lower = name.toLower();
        const Agg agg = AggregateNamed(lower);
        NodePtr call = Make(agg != Agg::None ? Expression::Node::Aggregate : Expression::Node::Call, lower);
        call->agg = agg;
        if (!Sym(")")) {
            do call->args.push_back(Or());
            while (Sym(","));
            if (!Sym(")")) Fail(QStringLiteral("\")\" expected"));
        }
        if (lower == "if" && call->args.size() != 3) Fail(QStringLiteral("IF takes three arguments"));
        if (agg != Agg::None && call->args.size() > 1) Fail(QStringLiteral("%1 takes one argument").arg(name));
        // Unknown functions fail while parsing, not in the middle of printing.
        if (agg == Agg::None && lower != "if" && !Functions().contains(lower) && !Builtin(lower))
            Fail(QStringLiteral("unknown function \"%1\"").arg(name));
        return call;
    }
    // Must list the same names as CallBuiltin handles: a name missing here is refused by Primary,
    // and one listed only here fails when it is evaluated, unless it was registered.
    static bool Builtin(const QString& n)
    {
        static const QStringList names = {"upper", "lower", "trim", "length", "abs", "round", "trunc", "str", "copy", "formatfloat"};
        return names.contains(n);
    }
    QString Ident()
    {
        Skip();
        const qsizetype start = pos_;
        while (pos_ < t_.size() && (t_[pos_].isLetterOrNumber() || t_[pos_] == '_')) ++pos_;
        if (start == pos_) Fail(QStringLiteral("a name is expected"));
        return t_.mid(start, pos_ - start);
    }
    // A doubled quote stands for one quote character: 'it''s' reads as it's.
    NodePtr String(QChar q)
    {
        QString s;
        ++pos_;
        for (;;) {
            if (pos_ >= t_.size()) Fail(QStringLiteral("the text is not closed"));
            if (t_[pos_] == q) {
                if (pos_ + 1 < t_.size() && t_[pos_ + 1] == q) { s += q; pos_ += 2; continue; }
                ++pos_;
                break;
            }
            s += t_[pos_++];
        }
        auto n = Make(Expression::Node::Const, {});
        n->value = s;
        return n;
    }
    NodePtr Number()
    {
        const qsizetype start = pos_;
        while (pos_ < t_.size() && (t_[pos_].isDigit() || t_[pos_] == '.')) ++pos_;
        bool ok = false;
        const QString text = t_.mid(start, pos_ - start);
        auto n = Make(Expression::Node::Const, {});
        if (text.contains('.')) n->value = text.toDouble(&ok);
        else n->value = text.toLongLong(&ok);
        if (!ok) Fail(QStringLiteral("\"%1\" is not a number").arg(text));
        return n;
    }

    const QString& t_;
    qsizetype pos_ = 0;
};

QVariant Eval(const Expression::Node& n, const ExpressionEnv& env, const QString& text);

// Built-in names are tested before the registered table, so a registration cannot replace them.
// round takes halves away from zero, 2.5 to 3 and -2.5 to -3. copy counts from one: copy('report',
// 3, 2) gives "po".
QVariant CallBuiltin(const QString& f, const QVariantList& a, const QString& text)
{
    auto need = [&](int k) {
        if (a.size() != k) throw EReportError(QStringLiteral("%1 takes %2 argument(s) in \"%3\"").arg(f).arg(k).arg(text));
    };
    if (f == "upper") { need(1); return a[0].toString().toUpper(); }
    if (f == "lower") { need(1); return a[0].toString().toLower(); }
    if (f == "trim") { need(1); return a[0].toString().trimmed(); }
    if (f == "length") { need(1); return qint64(a[0].toString().size()); }
    if (f == "abs") { need(1); return NumberResult(std::fabs(Num(a[0], text))); }
    if (f == "round") { need(1); return qint64(std::llround(Num(a[0], text))); }
    if (f == "trunc") { need(1); return qint64(std::trunc(Num(a[0], text))); }
    if (f == "str") { need(1); return FormatValue(a[0]); }
    if (f == "copy") { need(3); return a[0].toString().mid(qsizetype(Num(a[1], text)) - 1, qsizetype(Num(a[2], text))); }
    if (f == "formatfloat") { need(2); return FormatValue(Num(a[1], text), a[0].toString()); }
    const auto it = Functions().constFind(f);
    if (it == Functions().constEnd()) throw EReportError(QStringLiteral("Unknown function \"%1\" in \"%2\"").arg(f, text));
    return (*it)(a);
}

QVariant Binary(const QString& op, const QVariant& a, const QVariant& b, const QString& text)
{
    if (op == "=") return Compare(a, b) == 0;
    if (op == "<>") return Compare(a, b) != 0;
    if (op == "<") return Compare(a, b) < 0;
    if (op == "<=") return Compare(a, b) <= 0;
    if (op == ">") return Compare(a, b) > 0;
    if (op == ">=") return Compare(a, b) >= 0;
    // A text on either side makes plus join: 'No ' + 5 gives "No 5", and '2' + 3 gives "23". The
    // other arithmetic operators convert such a text to a number instead.
    if (op == "+" && (a.typeId() == QMetaType::QString || b.typeId() == QMetaType::QString) && !(IsNumber(a) && IsNumber(b)))
        if (!IsNumber(a) || !IsNumber(b)) return a.toString() + b.toString();
    const double x = Num(a, text), y = Num(b, text);
    if (op == "+") return NumberResult(x + y);
    if (op == "-") return NumberResult(x - y);
    if (op == "*") return NumberResult(x * y);
    if (y == 0 && (op == "/" || op == "div" || op == "mod"))
        throw EReportError(QStringLiteral("Division by zero in \"%1\"").arg(text));
    if (op == "/") return x / y;
    // Both div and mod cut towards zero, so -7 div 2 gives -3 and -7 mod 2 gives -1.
    if (op == "div") return qint64(std::trunc(x / y));
    return qint64(std::fmod(std::trunc(x), std::trunc(y)));
}

QVariant Eval(const Expression::Node& n, const ExpressionEnv& env, const QString& text)
{
    using N = Expression::Node;
    switch (n.kind) {
    case N::Const:
        return n.value;
    case N::Name: {
        QVariant v;
        if (!env.resolve || !env.resolve(n.name, v))
            throw EReportError(QStringLiteral("Unknown name \"%1\" in \"%2\"").arg(n.name, text));
        return v;
    }
    case N::Unary: {
        const QVariant v = Eval(*n.args[0], env, text);
        if (n.name == "not") return !Truth(v);
        return NumberResult(-Num(v, text));
    }
    case N::Binary:
        // The right side is evaluated only when the left does not settle the answer, so "n <> 0
        // and 10 / n > 1" does not divide when n is 0.
        if (n.name == "and") return Truth(Eval(*n.args[0], env, text)) && Truth(Eval(*n.args[1], env, text));
        if (n.name == "or") return Truth(Eval(*n.args[0], env, text)) || Truth(Eval(*n.args[1], env, text));
        return Binary(n.name, Eval(*n.args[0], env, text), Eval(*n.args[1], env, text), text);
    case N::Call: {
        if (n.name == "if")  // only the branch taken is evaluated
            return Eval(*n.args[Truth(Eval(*n.args[0], env, text)) ? 1 : 2], env, text);
        QVariantList args;
        for (const auto& a : n.args) args << Eval(*a, env, text);
        return CallBuiltin(n.name, args, text);
    }
    // Returns what Fold has gathered, without evaluating the argument. Before the first record,
    // count and sum are 0 and the other aggregates are null.
    case N::Aggregate:
        switch (n.agg) {
        case Agg::Count: return n.count;
        case Agg::Sum: return NumberResult(n.sum);
        case Agg::Avg: return n.count ? QVariant(n.sum / double(n.count)) : QVariant();
        default: return n.acc;
        }
    }
    return {};
}

// Feeds one record into the outermost aggregates: in sum(a) / count() both sides are reached
// through the division. The argument is evaluated against the current record, so this must run
// once per record, before the cursor moves.
void Fold(Expression::Node& n, const ExpressionEnv& env, const QString& text)
{
    if (n.kind != Expression::Node::Aggregate) {
        for (auto& a : n.args) Fold(*a, env, text);
        return;
    }
    const QVariant v = n.args.empty() ? QVariant(1) : Eval(*n.args[0], env, text);
    // Nulls are skipped except by count, which counts them as well. The average thus divides by
    // the values present: 4, null and 8 give 12 / 2 = 6.
    if (n.agg != Agg::Count && IsNull(v)) return;
    switch (n.agg) {
    case Agg::Sum: case Agg::Avg: n.sum += Num(v, text); break;
    case Agg::Min: if (n.count == 0 || Compare(v, n.acc) < 0) n.acc = v; break;
    case Agg::Max: if (n.count == 0 || Compare(v, n.acc) > 0) n.acc = v; break;
    case Agg::First: if (n.count == 0) n.acc = v; break;
    case Agg::Last: n.acc = v; break;
    default: break;
    }
    // Raised after the switch, because min, max and first recognise their first value by a count
    // of 0.
    ++n.count;
}

void ResetNode(Expression::Node& n)
{
    n.count = 0;
    n.sum = 0;
    n.acc = QVariant();
    for (auto& a : n.args) ResetNode(*a);
}

bool AnyAggregate(const Expression::Node& n)
{
    if (n.kind == Expression::Node::Aggregate) return true;
    for (const auto& a : n.args) if (AnyAggregate(*a)) return true;
    return false;
}

void CollectNames(const Expression::Node& n, QStringList& out)
{
    if (n.kind == Expression::Node::Name) out << n.name;
    for (const auto& a : n.args) CollectNames(*a, out);
}
} // namespace

Expression::~Expression() = default;
Expression::Expression(Expression&&) noexcept = default;

Expression Expression::Parse(const QString& text)
{
    Expression e;
    e.text_ = text;
    // The parser refers to e.text_, so the text must be stored first. The nodes keep their own
    // strings, so the result can be moved afterwards.
    e.root_ = Parser(e.text_).Run();
    return e;
}

QVariant Expression::Evaluate(const ExpressionEnv& env) const { return Eval(*root_, env, text_); }
void Expression::Accumulate(const ExpressionEnv& env) { Fold(*root_, env, text_); }
void Expression::Reset() { ResetNode(*root_); }
bool Expression::HasAggregates() const { return AnyAggregate(*root_); }
QStringList Expression::Names() const
{
    QStringList out;
    CollectNames(*root_, out);
    return out;
}

QString FormatValue(const QVariant& v, const QString& mask)
{
    if (IsNull(v)) return {};
    const int type = v.typeId();
    if (type == QMetaType::QDate || type == QMetaType::QDateTime || type == QMetaType::QTime) {
        if (mask.isEmpty()) {
            if (type == QMetaType::QDate) return v.toDate().toString(QStringLiteral("dd/MM/yyyy"));
            if (type == QMetaType::QTime) return v.toTime().toString(QStringLiteral("HH:mm:ss"));
            const QDateTime dt = v.toDateTime();
            return dt.time() == QTime(0, 0) ? dt.toString(QStringLiteral("dd/MM/yyyy")) : dt.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
        }
        QString m = mask;
        // Masks write months as mm and minutes as nn, where Qt wants MM and mm: "dd/mm/yyyy hh:nn"
        // becomes "dd/MM/yyyy hh:mm". In the other order the minutes would turn into months as
        // well.
        m.replace(QStringLiteral("mm"), QStringLiteral("MM")).replace(QStringLiteral("nn"), QStringLiteral("mm"));
        return v.toDateTime().toString(m);
    }
    // Tested ahead of the numeric part, because IsNumber accepts booleans too.
    if (type == QMetaType::Bool) return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    if (!IsNumber(v) || mask.isEmpty()) {
        if (type == QMetaType::Double) return QString::number(v.toDouble(), 'g', 15);
        return v.toString();
    }
    // A numeric mask: "#,##0.00", "0.000", "R$ #,##0.00". Detail lines format
    // thousands of values with one mask, so the mask is read once.
    struct Parsed { QString mask, prefix, suffix; int decimals = 0; bool grouping = false; bool valid = false; };
    thread_local Parsed last;
    if (last.mask != mask || mask.isEmpty()) {
        Parsed p;
        p.mask = mask;
        qsizetype firstDigit = -1, lastDigit = -1;
        for (qsizetype i = 0; i < mask.size(); ++i)
            if (mask[i] == '#' || mask[i] == '0') {
                if (firstDigit < 0) firstDigit = i;
                lastDigit = i;
            }
        // The number's pattern runs from the first to the last # or 0, and the rest is literal
        // text. "R$ #,##0.00" gives the prefix "R$ ", grouping and 8 - 5 - 1 = 2 decimals, so
        // 1234.5 prints as "R$ 1.234,50".
        if (firstDigit >= 0) {
            const QString pattern = mask.mid(firstDigit, lastDigit - firstDigit + 1);
            const qsizetype dot = pattern.indexOf('.');
            p.decimals = dot < 0 ? 0 : int(pattern.size() - dot - 1);
            p.grouping = pattern.contains(',');
            p.prefix = mask.left(firstDigit);
            p.suffix = mask.mid(lastDigit + 1);
            p.valid = true;
        }
        last = p;
    }
    // A mask without # or 0 has no place for the number and is returned as it stands.
    if (!last.valid) return mask;
    // Output follows Brazilian rules whatever the system locale: comma for decimals, point for
    // thousands. The second locale drops the thousands separator, for masks without a comma.
    thread_local QLocale grouped(QLocale::Portuguese, QLocale::Brazil);
    thread_local QLocale plain = [] {
        QLocale l(QLocale::Portuguese, QLocale::Brazil);
        l.setNumberOptions(QLocale::OmitGroupSeparator);
        return l;
    }();
    return last.prefix + (last.grouping ? grouped : plain).toString(v.toDouble(), 'f', last.decimals) + last.suffix;
}

} // namespace report
