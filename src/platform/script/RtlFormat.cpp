// Number formatting: Format, FormatFloat, FloatToStrF and Write(x:w:d), with
// the decimal rounding (half away from zero on 15 significant digits) that
// Pascal's run-time library uses.
#include "Runtime.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace script {

namespace {

// |d| as decimal digits d1 d2 ... and exponent e, value = 0.d1d2... * 10^e.
struct Decimal {
    // Holds no point and no leading zeros, except that zero is "0" with exp 1. 123.45 starts
    // "12345" with exp 3, and 0.05 starts "5" with exp -1.
    std::string digits;
    int exp = 0;
    bool neg = false;
};

// Rounding to 15 digits first hides the binary error: 1.005 is stored slightly too low but becomes
// "100500000000000", so two decimals give 1.01. d must be finite; FloatToStrFixed and
// FloatToStrExp deal with NaN and infinities before they come here.
Decimal ToDecimal(double d, int sig = 15)
{
    Decimal r;
    // Negative zero counts as unsigned.
    r.neg = std::signbit(d) && d != 0;
    d = std::fabs(d);
    if (d == 0) { r.digits = "0"; r.exp = 1; return r; }
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*e", sig - 1, d);
    std::string s = buf;
    size_t e = s.find('e');
    r.digits = s.substr(0, 1) + s.substr(2, e - 2);
    // printf puts one digit before the point and Decimal puts none, so the exponent is one higher.
    r.exp = std::atoi(s.c_str() + e + 1) + 1;
    return r;
}

// Rounds to `decimals` places after the point, half away from zero.
void RoundAt(Decimal& x, int keep)
{
    // keep = number of digits to keep from the start of `digits`
    if (keep < 0) { x.digits = "0"; x.exp = 1; return; }
    if (keep >= int(x.digits.size())) return;
    // The first dropped digit alone decides, and the sign plays no part, which is what makes
    // halves go away from zero.
    bool up = x.digits[size_t(keep)] >= '5';
    x.digits.resize(size_t(keep));
    if (up) {
        int i = keep - 1;
        // The carry runs left through the nines. 9.99 to one decimal keeps "99", which turns into
        // "00" and then "100" with exp 2, or 10.0; the string is then one digit longer than keep.
        while (i >= 0 && x.digits[size_t(i)] == '9') { x.digits[size_t(i)] = '0'; --i; }
        if (i < 0) { x.digits.insert(0, "1"); ++x.exp; }
        else ++x.digits[size_t(i)];
    }
    // With keep 0 and no rounding up nothing is left, as for 0.4 to no decimals, so the value
    // becomes a proper zero.
    if (x.digits.empty()) { x.digits = "0"; x.exp = 1; }
}

// Takes digits only, without a sign. A comma follows each digit that has a multiple of three
// digits after it, so "1234567" becomes "1,234,567".
std::string Group(const std::string& intPart)
{
    std::string out;
    int n = int(intPart.size());
    for (int i = 0; i < n; ++i) {
        out += intPart[size_t(i)];
        if ((n - 1 - i) % 3 == 0 && i != n - 1) out += ',';
    }
    return out;
}

// Integer and fraction digit strings of |d| rounded to `decimals` places.
void FixedParts(double d, int decimals, std::string& ip, std::string& fp, bool& neg)
{
    Decimal x = ToDecimal(d);
    // exp digits stand before the point, so this keeps them and the wanted decimals.
    RoundAt(x, x.exp + decimals);
    neg = x.neg;
    std::string all = x.digits;
    int e = x.exp;
    // Small values need the zeros that Decimal leaves out: 0.05 has "5" and exp -1, becomes "005",
    // and splits into "0" and "05".
    if (e <= 0) { all.insert(0, size_t(-e + 1), '0'); e = 1; }
    // Large values can have more places than the 15 digits held, so the rest are filled with zeros
    // to keep the substr calls below in range.
    if (int(all.size()) < e + decimals) all.append(size_t(e + decimals - int(all.size())), '0');
    ip = all.substr(0, size_t(e));
    fp = all.substr(size_t(e), size_t(decimals));
    size_t nz = ip.find_first_not_of('0');
    ip = nz == std::string::npos ? "0" : ip.substr(nz);
    // A value that rounds to zero loses its sign: -0.001 to two decimals is "0.00".
    if (ip == "0" && fp.find_first_not_of('0') == std::string::npos) neg = false;
}

} // namespace

std::string FloatToStrFixed(double d, int decimals, bool thousands)
{
    if (std::isnan(d)) return "Nan";
    if (std::isinf(d)) return d > 0 ? "+Inf" : "-Inf";
    // From 1e18 on the exponent form is used, whatever number of decimals was asked for.
    if (std::fabs(d) >= 1e18) return FloatToStrExp(d, 15, 3);
    std::string ip, fp;
    bool neg;
    FixedParts(d, decimals, ip, fp, neg);
    std::string s = thousands ? Group(ip) : ip;
    if (decimals > 0) s += "." + fp;
    return neg ? "-" + s : s;
}

std::string FloatToStrExp(double d, int precision, int expDigits)
{
    if (std::isnan(d)) return "Nan";
    if (std::isinf(d)) return d > 0 ? "+Inf" : "-Inf";
    if (precision < 1) precision = 1;
    // At most 17 digits are taken from the double; further places asked for are filled with zeros.
    Decimal x = ToDecimal(d, std::min(precision, 17));
    while (int(x.digits.size()) < precision) x.digits += '0';
    // Decimal starts with 0.d and the text with d, hence one less. 12345.678 at precision 5 has
    // exp 5 and prints as "1.2346E+004".
    int exp = d == 0 ? 0 : x.exp - 1;
    std::string s = x.digits.substr(0, 1);
    if (precision > 1) s += "." + x.digits.substr(1, size_t(precision - 1));
    char eb[16];
    std::snprintf(eb, sizeof eb, "%0*d", expDigits, std::abs(exp));
    s += std::string("E") + (exp < 0 ? "-" : "+") + eb;
    return x.neg ? "-" + s : s;
}

std::string WriteFloat(double d, int width, int decimals)
{
    if (decimals >= 0) {
        std::string s = FloatToStrFixed(d, decimals, false);
        if (d < 0 && s[0] != '-') s.insert(0, "-");  // Write keeps the sign of a value rounded to zero
        if (int(s.size()) < width) s.insert(0, size_t(width - int(s.size())), ' ');
        return s;
    }
    // Eight characters go to the sign or blank, the first digit, the point and "E+ddd". Width 12
    // leaves 4 decimals, as in " 1.2346E+004"; a negative width gives 16.
    int after = width < 0 ? 16 : std::max(1, width - 8);
    std::string s = FloatToStrExp(d, after + 1, 3);
    // The blank takes the place of a minus, so positive and negative numbers line up.
    if (s[0] != '-') s.insert(0, " ");
    if (int(s.size()) < width) s.insert(0, size_t(width - int(s.size())), ' ');
    return s;
}

// Pattern formatting: "#,##0.00", "0.###", "0.00E+00", sections split by ';'.
std::string FormatFloatPattern(const std::string& pattern, double value)
{
    std::vector<std::string> sections(1);
    char q = 0;
    for (char c : pattern) {
        // A ";" inside quotes does not split. The quotes stay in the section because the analysis
        // below needs them to find literals.
        if (q) { if (c == q) q = 0; sections.back() += c; continue; }
        if (c == '"' || c == '\'') { q = c; sections.back() += c; continue; }
        if (c == ';') { sections.emplace_back(); continue; }
        sections.back() += c;
    }
    std::string sec = sections[0];
    bool neg = value < 0;
    bool signDone = false;
    // The negative section gets the absolute value and no automatic minus, so it must show the
    // sign itself: -5 with "0;(0)" gives "(5)".
    if (neg && sections.size() > 1 && !sections[1].empty()) { sec = sections[1]; value = -value; signDone = true; }
    // Tests the value before rounding, so a small number that merely prints as zero keeps its own
    // section.
    if (value == 0 && sections.size() > 2 && !sections[2].empty()) sec = sections[2];
    if (sec.empty()) return FloatToStrG(value);

    // analyse the placeholder part
    int intZeros = 0, intHashes = 0, fracZeros = 0, fracHashes = 0, expZeros = 0;
    bool thousands = false, point = false, expo = false, expPlus = false;
    std::string prefix, suffix;
    bool inNumber = false, afterNumber = false;
    for (size_t i = 0; i < sec.size(); ++i) {
        char c = sec[i];
        if (c == '"' || c == '\'') {
            size_t j = sec.find(c, i + 1);
            std::string lit = sec.substr(i + 1, (j == std::string::npos ? sec.size() : j) - i - 1);
            (inNumber || afterNumber ? suffix : prefix) += lit;
            if (inNumber) { afterNumber = true; inNumber = false; }
            // Stops on the closing quote; the loop's own ++i steps past it.
            i = j == std::string::npos ? sec.size() : j;
            continue;
        }
        // The number ends at the first other character or quoted text; placeholder characters
        // after that are copied as plain text.
        if (!afterNumber && (c == '0' || c == '#' || c == ',' || c == '.')) {
            inNumber = true;
            if (c == '.') { if (!point) point = true; continue; }
            // A comma anywhere before the point turns grouping on; its position does not matter.
            if (c == ',') { if (!point) thousands = true; continue; }
            // Only the counts are kept: "#,##0.00" gives three hashes and one zero before the
            // point and two zeros after it.
            if (point) (c == '0' ? fracZeros : fracHashes)++;
            else (c == '0' ? intZeros : intHashes)++;
            continue;
        }
        // An "E" starts an exponent only inside the number and with a sign after it; otherwise it
        // is ordinary text.
        if (inNumber && !afterNumber && (c == 'E' || c == 'e') && i + 1 < sec.size() && (sec[i + 1] == '+' || sec[i + 1] == '-')) {
            expo = true;
            expPlus = sec[i + 1] == '+';
            i += 2;
            while (i < sec.size() && sec[i] == '0') { ++expZeros; ++i; }
            --i;
            continue;
        }
        if (inNumber) { afterNumber = true; inNumber = false; }
        (afterNumber ? suffix : prefix) += c;
    }
    int maxFrac = fracZeros + fracHashes;
    std::string body;
    if (expo) {
        // The pattern's whole-number places, at least one, are always filled. 12345 with
        // "0.00E+00" keeps 3 digits, "123", and gives "1.23E+04".
        int sig = std::max(1, intZeros + intHashes) + maxFrac;
        Decimal x = ToDecimal(value, 15);
        int exp = value == 0 ? 0 : x.exp - std::max(1, intZeros + intHashes);
        RoundAt(x, sig);
        // Worked out again because rounding can raise x.exp: 9.999 in the same pattern becomes
        // "1000" with exp 2, so the exponent is 1. The trimming below removes the extra zero,
        // giving "1.00E+01".
        if (value != 0) exp = x.exp - std::max(1, intZeros + intHashes);
        while (int(x.digits.size()) < sig) x.digits += '0';
        int intDigits = std::max(1, intZeros + intHashes);
        std::string ip = x.digits.substr(0, size_t(intDigits));
        std::string fp = x.digits.substr(size_t(intDigits));
        while (int(fp.size()) > fracZeros && !fp.empty() && fp.back() == '0') fp.pop_back();
        body = ip + (fp.empty() ? "" : "." + fp);
        char eb[16];
        std::snprintf(eb, sizeof eb, "%0*d", std::max(1, expZeros), std::abs(exp));
        // A minus is always shown, a plus only when the pattern says "E+".
        body += std::string("E") + (exp < 0 ? "-" : (expPlus ? "+" : "")) + eb;
    } else {
        std::string ip, fp;
        bool n2;
        FixedParts(value, maxFrac, ip, fp, n2);
        while (int(fp.size()) > fracZeros && !fp.empty() && fp.back() == '0') fp.pop_back();
        // Without a "0" before the point a lone zero is dropped, so 0.5 with "#.##" is ".5".
        if (ip == "0" && intZeros == 0) ip = "";
        while (int(ip.size()) < intZeros) ip.insert(0, "0");
        // Grouping comes after the zero padding so that the added zeros are grouped too: 5 with
        // "0,000" is "0,005".
        if (thousands && !ip.empty()) ip = Group(ip);
        body = ip + (fp.empty() ? "" : "." + fp);
        // A pattern of hashes alone would print nothing for zero.
        if (body.empty()) body = "0";
    }
    std::string out = prefix + body + suffix;
    // The minus goes before the prefix: -5 with "$0" is "-$5".
    if (neg && !signDone) out = "-" + out;
    return out;
}

[[noreturn]] static void FormatArgError(const std::string& fmt)
{
    Raise("EConvertError", "Invalid argument index in format \"" + fmt + "\"");
}

std::string FormatString(const std::string& fmt, const Value* args, int n)
{
    std::string out;
    // Position of the next argument, shared by the specifiers and by "*" in a width or precision.
    int next = 0;
    for (size_t i = 0; i < fmt.size(); ++i) {
        char c = fmt[i];
        if (c != '%') { out += c; continue; }
        if (++i >= fmt.size()) break;
        if (fmt[i] == '%') { out += '%'; continue; }
        // %[index:][-][width][.prec]type
        size_t start = i;
        int index = -1;
        {
            size_t j = i;
            while (j < fmt.size() && std::isdigit((unsigned char)fmt[j])) ++j;
            // Digits are an index only when a colon follows; otherwise i stays put and they are
            // read again as the width.
            if (j < fmt.size() && fmt[j] == ':' && j > i) { index = std::atoi(fmt.c_str() + i); i = j + 1; }
            else if (j < fmt.size() && fmt[j] == ':' && fmt[i] == '*') {}
        }
        (void)start;
        bool left = false;
        if (i < fmt.size() && fmt[i] == '-') { left = true; ++i; }
        int width = -1, prec = -1;
        // Reads digits, or takes the value from the next argument for "*". With neither, the
        // variable keeps its -1, meaning not given.
        auto number = [&](int& into) {
            if (i < fmt.size() && fmt[i] == '*') {
                if (next >= n) FormatArgError(fmt);
                into = int(ToInt(args[next++]));
                ++i;
                return;
            }
            if (i < fmt.size() && std::isdigit((unsigned char)fmt[i])) {
                into = 0;
                while (i < fmt.size() && std::isdigit((unsigned char)fmt[i])) into = into * 10 + (fmt[i++] - '0');
            }
        };
        number(width);
        if (i < fmt.size() && fmt[i] == '.') { ++i; prec = 0; number(prec); }
        if (i >= fmt.size()) break;
        char type = char(std::tolower((unsigned char)fmt[i]));
        // An index moves the running position too: after "%1:s" a plain "%s" reads argument 2.
        if (index >= 0) next = index;
        if (next >= n) FormatArgError(fmt);
        // The cast is only there for Deref; the argument must not be changed through it.
        const Value& a = Deref(const_cast<Value&>(args[next++]));
        std::string s;
        bool isInt = a.t == VT::Int || a.t == VT::Bool;
        bool isFloat = a.t == VT::Float || a.t == VT::Cur || a.t == VT::Date;
        switch (type) {
        case 'd': case 'u': {
            if (!isInt && a.t != VT::Empty) FormatArgError(fmt);
            int64_t v = ToInt(a);
            // Negative numbers are shown by their low 32 bits, so -1 prints as 4294967295.
            if (type == 'u' && v < 0) v = int64_t(uint32_t(v));
            // Negating as unsigned also works for the lowest 64-bit value, which has no positive
            // counterpart.
            std::string digits = std::to_string(v < 0 ? -(unsigned long long)v : (unsigned long long)v);
            // The zeros go in before the sign is added, so "%.4d" of -7 is "-0007".
            if (prec > 0 && int(digits.size()) < prec) digits.insert(0, size_t(prec - int(digits.size())), '0');
            s = (v < 0 ? "-" : "") + digits;
            break;
        }
        case 'x': {
            if (!isInt) FormatArgError(fmt);
            char b[32];
            std::snprintf(b, sizeof b, "%llX", (unsigned long long)ToInt(a));
            s = b;
            if (prec > 0 && int(s.size()) < prec) s.insert(0, size_t(prec - int(s.size())), '0');
            break;
        }
        case 'f': case 'n': case 'm': case 'e': case 'g': {
            if (!isFloat && !isInt) FormatArgError(fmt);
            // An Int is not converted for the float types: "%f" with an Int 5 raises.
            if (isInt && a.t == VT::Int) FormatArgError(fmt);
            double v = ToFloat(a);
            if (type == 'f') s = FloatToStrFixed(v, prec < 0 ? 2 : prec, false);
            else if (type == 'n') s = FloatToStrFixed(v, prec < 0 ? 2 : prec, true);
            else if (type == 'm') {
                // The absolute value is formatted so that the minus can be put in front, with the
                // currency sign last: "-1,234.50$".
                std::string t = FloatToStrFixed(std::fabs(v), prec < 0 ? 2 : prec, true);
                s = v < 0 ? "-" + t + "$" : t + "$";
            } else if (type == 'e') s = FloatToStrExp(v, prec < 0 ? 17 : prec, 3);
            else s = FloatToStrG(v, prec < 0 || prec > 15 ? 15 : std::max(prec, 1));
            break;
        }
        case 's':
            if (!(a.t == VT::Str || a.t == VT::Char || a.t == VT::Empty)) FormatArgError(fmt);
            s = ToStr(a);
            // For strings the precision is a maximum length: "%.3s" of "Pascal" is "Pas".
            if (prec >= 0 && int(s.size()) > prec) s.resize(size_t(prec));
            break;
        case 'p': {
            char b[32];
            std::snprintf(b, sizeof b, "%016llX", (unsigned long long)ToInt(a));
            s = b;
            break;
        }
        default: FormatArgError(fmt);
        }
        // The width only pads; text that is longer is never cut.
        if (width > int(s.size())) {
            if (left) s.append(size_t(width - int(s.size())), ' ');
            else s.insert(0, size_t(width - int(s.size())), ' ');
        }
        out += s;
    }
    return out;
}

} // namespace script
