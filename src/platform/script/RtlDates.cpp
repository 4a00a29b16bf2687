// Date and time routines: TDateTime is days since 1899-12-30, the time of day
// its fraction. Texts follow the default (C locale) settings: "d/m/y" short
// dates with "-" as separator, "hh:nn:ss" times.
#include "Runtime.h"

#include <chrono>
#include <cmath>
#include <cstdio>

namespace script {

namespace {

// Indexed by month number minus 1, so January must stay first; MonthDayNames hands these lists out
// in the same order.
const char* const kLongMonths[] = {"January", "February", "March", "April", "May", "June", "July",
                                   "August", "September", "October", "November", "December"};
const char* const kShortMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
// Sunday comes first because DayOfWeekOf numbers it 1 and the formatter reads index DayOfWeekOf -
// 1. The short day names must keep the same order.
const char* const kLongDays[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
const char* const kShortDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};

// A century year is leap only when 400 divides it: 2000 is leap, 1900 is not.
bool IsLeap(int64_t y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }
// m indexes the table directly, so it must be 1 to 12. Encode and ParseDate test the month earlier
// in the same condition, before this call can run.
int DaysIn(int64_t y, int64_t m)
{
    static const int d[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && IsLeap(y) ? 29 : d[m - 1];
}

// Days from 1970-01-01 (civil calendar, proleptic Gregorian).
int64_t DaysFromCivil(int64_t y, int64_t m, int64_t d)
{
    // The year is taken to start in March, so January and February belong to the year before. That
    // puts the leap day at the very end of the year, where it shifts no later month.
    y -= m <= 2;
    // An era is 400 years, or 146097 days, after which the calendar repeats. Subtracting 399 first
    // makes the truncating division round down for negative years.
    int64_t era = (y >= 0 ? y : y - 399) / 400;
    int64_t yoe = y - era * 400;
    // Day of the March-based year, from 0. January is month 10 there, so 1 January gives (153 * 10
    // + 2) / 5 + 0 = 306.
    int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // 719468 is the day count of 1970-01-01 from the start of era 0. For that date era 4 gives
    // 584388 and doe is 135080, which add up to 719468, so the result is 0.
    return era * 146097 + doe - 719468;
}
// Inverse of DaysFromCivil: it splits the day number into era, year of era and March-based day of
// year, and moves back to a January start last. Day 0 gives era 4, yoe 369, doy 306, mp 10, and so
// 1970-01-01.
void CivilFromDays(int64_t z, int64_t& y, int64_t& m, int64_t& d)
{
    z += 719468;
    int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    int64_t doe = z - era * 146097;
    // The divisions take out the leap days that have built up, so that a plain division by 365
    // yields the year within the era, 0 to 399.
    int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    y = yoe + era * 400;
    int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    int64_t mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp + (mp < 10 ? 3 : -9);
    // January and February were counted in the March-based year before, so the calendar year is
    // one higher. This needs the final m, hence its place after the line above.
    y += m <= 2;
}
constexpr int64_t kEpochOffset = 25569;  // 1970-01-01 as a TDateTime

// Raises EConvertError for a date that does not exist, such as 30 February, and for years outside
// 1 to 9999. Otherwise the result is a whole number: 2024-03-05 gives 45356.
double Encode(int64_t y, int64_t m, int64_t d)
{
    if (y < 1 || y > 9999 || m < 1 || m > 12 || d < 1 || d > DaysIn(y, m))
        Raise("EConvertError", std::to_string(y) + "-" + std::to_string(m) + "-" + std::to_string(d) + " is not a valid date");
    return double(DaysFromCivil(y, m, d) + kEpochOffset);
}
// The result is a fraction of a day below 1: 18:00 is 64800000 ms of 86400000, or 0.75. Hour 24
// and second 60 are refused.
double EncodeT(int64_t h, int64_t n, int64_t s, int64_t ms)
{
    if (h < 0 || h > 23 || n < 0 || n > 59 || s < 0 || s > 59 || ms < 0 || ms > 999)
        Raise("EConvertError", std::to_string(h) + ":" + std::to_string(n) + ":" + std::to_string(s) + "." + std::to_string(ms) + " is not a valid time");
    return (double(h) * 3600000.0 + double(n) * 60000.0 + double(s) * 1000.0 + double(ms)) / 86400000.0;
}
void DecodeD(double dt, int64_t& y, int64_t& m, int64_t& d)
{
    // The day is cut towards zero, matching DecodeT, which takes the distance from that same whole
    // number as the time. So -1.25 is day -1 at 06:00.
    CivilFromDays(int64_t(std::trunc(dt)) - kEpochOffset, y, m, d);
}
void DecodeT(double dt, int64_t& h, int64_t& n, int64_t& s, int64_t& ms)
{
    double frac = std::fabs(dt - std::trunc(dt));
    // Times such as 1/24 have no exact binary form, so the milliseconds are rounded; cutting them
    // off could turn 01:00 into 00:59:59.999.
    int64_t total = int64_t(std::llround(frac * 86400000.0));
    // A fraction just under 1 can round up to a full day. The date has already been taken from the
    // whole part, so the time stays at 23:59:59.999 instead of becoming hour 24.
    if (total >= 86400000) total = 86399999;
    h = total / 3600000;
    n = total / 60000 % 60;
    s = total / 1000 % 60;
    ms = total % 1000;
}
// Adding 7 after the first remainder keeps the result positive for early dates. Day 0, 1899-12-30,
// gives -1, then 6, and so 7, a Saturday.
int DayOfWeekOf(double dt) { return int(((int64_t(std::floor(dt)) - 1) % 7 + 7) % 7) + 1; }  // 1 = Sunday

// w is a minimum width: 5 at width 2 becomes "05", while a longer number is kept whole.
std::string Pad(int64_t v, int w)
{
    char b[32];
    std::snprintf(b, sizeof b, "%0*lld", w, (long long)v);
    return b;
}

} // namespace

// Walks the format once, replacing runs of pattern letters and copying other characters. The
// composite patterns (c, t, ddddd, dddddd) call this function again with simpler formats that
// contain none of them, so the recursion ends after one level.
std::string FormatDateTimeStr(const std::string& fmt0, double dt)
{
    int64_t y, m, d, h, n, s, ms;
    DecodeD(dt, y, m, d);
    DecodeT(dt, h, n, s, ms);
    std::string out;
    // An empty format means the general one: the date, plus the time when there is one.
    std::string fmt = fmt0.empty() ? "c" : fmt0;
    // Lets "m" mean minutes after an hour. Separators leave it set, so "hh:mm" prints minutes,
    // while a year, month, day, minute or second field clears it.
    bool lastWasHour = false;
    // is there an am/pm marker? then hours are 12-hour
    std::string lower = ToLower(fmt);
    // Looked up over the whole format beforehand, because the marker normally stands after the
    // hours it changes.
    bool twelve = lower.find("am/pm") != std::string::npos || lower.find("a/p") != std::string::npos || lower.find("ampm") != std::string::npos;
    // The header has no increment: each branch moves i past what it used, and a new branch must do
    // so too or the loop will not end.
    for (size_t i = 0; i < fmt.size();) {
        char c = fmt[i];
        char lc = char(std::tolower((unsigned char)c));
        // Length of the run of one letter from i, in either case, so "YYyy" counts as 4. The
        // switch has already matched the letter at i, so the result is at least 1.
        auto run = [&](char ch) { size_t j = i; while (j < fmt.size() && std::tolower((unsigned char)fmt[j]) == ch) ++j; return j - i; };
        if (c == '"' || c == '\'') {
            // Quoted text is copied without its quotes and without reading pattern letters in it.
            // With no closing quote, the rest of the format is literal.
            size_t j = fmt.find(c, i + 1);
            out += fmt.substr(i + 1, (j == std::string::npos ? fmt.size() : j) - i - 1);
            i = j == std::string::npos ? fmt.size() : j + 1;
            continue;
        }
        // The markers are tested before the switch, which would otherwise copy the "a" and read
        // the "m" as a month. They are compared at the same index in lower, which must therefore
        // stay as long as fmt. A capital first letter replaces the two characters just added with
        // the upper-case form.
        if (lower.compare(i, 5, "am/pm") == 0) { out += h < 12 ? "am" : "pm"; if (fmt[i] == 'A') out = out.substr(0, out.size() - 2) + (h < 12 ? "AM" : "PM"); i += 5; continue; }
        if (lower.compare(i, 3, "a/p") == 0) { out += h < 12 ? (fmt[i] == 'A' ? "A" : "a") : (fmt[i] == 'A' ? "P" : "p"); i += 3; continue; }
        if (lower.compare(i, 4, "ampm") == 0) { out += h < 12 ? "AM" : "PM"; i += 4; continue; }
        size_t k;
        switch (lc) {
        case 'y':
            k = run('y');
            // One or two letters give the year within its century, so 2024 is "24"; three or more
            // give four digits.
            out += k <= 2 ? Pad(y % 100, 2) : Pad(y, 4);
            i += k; lastWasHour = false; continue;
        case 'm':
            k = run('m');
            // Only "m" and "mm" can be minutes; "mmm" and "mmmm" are month names even straight
            // after an hour.
            if (lastWasHour && k <= 2) out += k == 1 ? std::to_string(n) : Pad(n, 2);
            else if (k == 1) out += std::to_string(m);
            else if (k == 2) out += Pad(m, 2);
            else if (k == 3) out += kShortMonths[m - 1];
            else out += kLongMonths[m - 1];
            i += k; lastWasHour = false; continue;
        case 'd':
            // The length picks the form. For 5 March 2024: "5", "05", "Tue", "Tuesday", then the
            // short date "5-3-24" and, from six letters on, "5 March 2024".
            k = run('d');
            if (k == 1) out += std::to_string(d);
            else if (k == 2) out += Pad(d, 2);
            else if (k == 3) out += kShortDays[DayOfWeekOf(dt) - 1];
            else if (k == 4) out += kLongDays[DayOfWeekOf(dt) - 1];
            else if (k == 5) out += FormatDateTimeStr("d/m/y", dt);
            else out += FormatDateTimeStr("d mmmm yyyy", dt);
            i += k; lastWasHour = false; continue;
        case 'h': {
            k = run('h');
            // On the 12-hour clock both midnight and noon show as 12, and 13 shows as 1.
            int64_t hh = twelve ? (h % 12 == 0 ? 12 : h % 12) : h;
            out += k == 1 ? std::to_string(hh) : Pad(hh, 2);
            i += k; lastWasHour = true; continue;
        }
        case 'n':
            k = run('n');
            out += k == 1 ? std::to_string(n) : Pad(n, 2);
            i += k; lastWasHour = false; continue;
        case 's':
            k = run('s');
            out += k == 1 ? std::to_string(s) : Pad(s, 2);
            i += k; lastWasHour = false; continue;
        case 'z':
            k = run('z');
            // Fewer than three letters print the milliseconds without padding, so 7 is "7" with
            // "z" and "007" with "zzz".
            out += k >= 3 ? Pad(ms, 3) : std::to_string(ms);
            i += k; continue;
        case 't':
            k = run('t');
            out += FormatDateTimeStr(k == 1 ? "hh:nn" : "hh:nn:ss", dt);
            i += k; continue;
        case 'c':
            out += FormatDateTimeStr("d/m/y", dt);
            // A value with no fraction is treated as a date alone, so midnight is not printed.
            if (dt != std::trunc(dt)) out += " " + FormatDateTimeStr("hh:nn:ss", dt);
            ++i; continue;
        // "/" stands for the date separator, which is "-" here; a literal slash has to be quoted
        // in the format.
        case '/': out += '-'; ++i; continue;
        case ':': out += ':'; ++i; continue;
        default: out += c; ++i; continue;
        }
    }
    return out;
}

// Leaves out the half that carries nothing: 45356 gives "5-3-24", 0.75 gives "18:00:00" and
// 45356.75 gives "5-3-24 18:00:00". The whole-number test comes first, so 0 prints as a date.
std::string DateTimeToString(double dt)
{
    if (dt == std::trunc(dt)) return FormatDateTimeStr("d/m/y", dt);
    if (std::trunc(dt) == 0) return FormatDateTimeStr("hh:nn:ss", dt);
    return FormatDateTimeStr("d/m/y hh:nn:ss", dt);
}

namespace {

double F(Value* a, int i) { return ToFloat(a[i]); }
int64_t I(Value* a, int i) { return ToInt(a[i]); }
// Dates are returned as plain Float values; the entries in kDates declare them as RT::Date.
Value D(double v) { return Value::Float(v); }

double NowValue()
{
    using namespace std::chrono;
    auto ms = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
    // Milliseconds since 1970-01-01 become days, then move to the TDateTime origin.
    return double(ms) / 86400000.0 + double(kEpochOffset);
}

Value Now(Ctx&, Value*, int) { return D(NowValue()); }
Value DateFn(Ctx&, Value*, int) { return D(std::floor(NowValue())); }
Value TimeFn(Ctx&, Value*, int) { double n = NowValue(); return D(n - std::floor(n)); }
Value EncodeDate(Ctx&, Value* a, int) { return D(Encode(I(a, 0), I(a, 1), I(a, 2))); }
Value EncodeTime(Ctx&, Value* a, int) { return D(EncodeT(I(a, 0), I(a, 1), I(a, 2), I(a, 3))); }
Value EncodeDateTime(Ctx&, Value* a, int) { return D(Encode(I(a, 0), I(a, 1), I(a, 2)) + EncodeT(I(a, 3), I(a, 4), I(a, 5), I(a, 6))); }
// The parts are written through Deref into the caller's arguments 1 to 3. The mask 2 | 4 | 8 in
// kDates has just those argument bits set, so the two must change together; DecodeTime follows the
// same scheme with one more.
Value DecodeDate(Ctx&, Value* a, int)
{
    int64_t y, m, d;
    DecodeD(F(a, 0), y, m, d);
    Deref(a[1]) = Value::Int(y); Deref(a[2]) = Value::Int(m); Deref(a[3]) = Value::Int(d);
    return Value();
}
Value DecodeTime(Ctx&, Value* a, int)
{
    int64_t h, n, s, ms;
    DecodeT(F(a, 0), h, n, s, ms);
    Deref(a[1]) = Value::Int(h); Deref(a[2]) = Value::Int(n); Deref(a[3]) = Value::Int(s); Deref(a[4]) = Value::Int(ms);
    return Value();
}
Value FormatDateTime(Ctx&, Value* a, int) { return Value::Str(FormatDateTimeStr(ToStr(a[0]), F(a, 1))); }
Value DateToStr(Ctx&, Value* a, int) { return Value::Str(FormatDateTimeStr("d/m/y", F(a, 0))); }
Value TimeToStr(Ctx&, Value* a, int) { return Value::Str(FormatDateTimeStr("hh:nn:ss", F(a, 0))); }
Value DateTimeToStr(Ctx&, Value* a, int) { return Value::Str(DateTimeToString(F(a, 0))); }

// Reads day, month and an optional year, and returns false instead of raising, so each caller can
// word its own error. out is set only on success.
bool ParseDate(const std::string& s, double& out)
{
    int64_t p[3];
    int k = 0;
    size_t i = 0;
    while (i < s.size() && s[i] == ' ') ++i;
    while (k < 3) {
        if (i >= s.size() || !std::isdigit((unsigned char)s[i])) return false;
        int64_t v = 0;
        while (i < s.size() && std::isdigit((unsigned char)s[i])) v = v * 10 + (s[i++] - '0');
        p[k++] = v;
        // A separator is required after the day. After the month its absence ends the date, so
        // "5/3" is accepted, while "5/3/" fails on the missing digit.
        if (k < 3) { if (i < s.size() && (s[i] == '-' || s[i] == '/' || s[i] == '.')) ++i; else if (k == 2) break; else return false; }
    }
    if (k == 2) { p[2] = 0; }
    int64_t d = p[0], m = p[1], y = p[2];
    // Without a year the current one is used. A written year below 100 is placed in 1950 to 2049:
    // 24 becomes 2024 and 50 becomes 1950.
    if (k == 2) {
        int64_t yy, mm, dd;
        DecodeD(NowValue(), yy, mm, dd);
        y = yy;
    } else if (y < 100) y += y < 50 ? 2000 : 1900;
    if (y < 1 || y > 9999 || m < 1 || m > 12 || d < 1 || d > DaysIn(y, m)) return false;
    out = double(DaysFromCivil(y, m, d) + kEpochOffset);
    return true;
}
// Minutes and seconds may be left out and count as 0, so "7" is 07:00:00 and "7:5" is 07:05:00.
bool ParseTime(const std::string& s, double& out)
{
    int64_t p[3] = {0, 0, 0};
    int k = 0;
    size_t i = 0;
    while (i < s.size() && s[i] == ' ') ++i;
    while (k < 3 && i < s.size() && std::isdigit((unsigned char)s[i])) {
        int64_t v = 0;
        while (i < s.size() && std::isdigit((unsigned char)s[i])) v = v * 10 + (s[i++] - '0');
        p[k++] = v;
        if (i < s.size() && s[i] == ':') ++i; else break;
    }
    while (i < s.size() && s[i] == ' ') ++i;
    // The whole text has to be used up, apart from spaces around it. The ranges are tested here so
    // that EncodeT does not raise its own error.
    if (k == 0 || i != s.size() || p[0] > 23 || p[1] > 59 || p[2] > 59) return false;
    out = EncodeT(p[0], p[1], p[2], 0);
    return true;
}
Value StrToDate(Ctx&, Value* a, int)
{
    std::string s = ToStr(a[0]);
    double d;
    if (!ParseDate(s, d)) Raise("EConvertError", "\"" + s + "\" is not a valid date format");
    return D(d);
}
Value StrToTime(Ctx&, Value* a, int)
{
    std::string s = ToStr(a[0]);
    double d;
    if (!ParseTime(s, d)) Raise("EConvertError", "\"" + s + "\" is not a valid time");
    return D(d);
}
Value StrToDateTime(Ctx&, Value* a, int)
{
    std::string s = ToStr(a[0]);
    // Splits at the first space: "5-3-24 18:00" is 45356 + 0.75. With no space the whole text is
    // the date and t stays 0.
    size_t sp = s.find(' ');
    double d, t = 0;
    if (!ParseDate(s.substr(0, sp), d) || (sp != std::string::npos && !ParseTime(s.substr(sp + 1), t)))
        Raise("EConvertError", "\"" + s + "\" is not a valid date and time");
    return D(d + t);
}
Value IncMonth(Ctx&, Value* a, int n)
{
    double dt = F(a, 0);
    int64_t by = n > 1 ? I(a, 1) : 1;
    int64_t y, m, d;
    DecodeD(dt, y, m, d);
    // Months are counted from year 0, so adding them carries into the year by itself. 31 January
    // 2024 plus 1 is 24289, which is year 2024, month 2.
    int64_t total = y * 12 + (m - 1) + by;
    y = total / 12;
    m = total % 12 + 1;
    // A day the target month lacks becomes its last one, so 31 January 2024 plus a month is 29
    // February. Without this Encode would raise.
    if (d > DaysIn(y, m)) d = DaysIn(y, m);
    return D(Encode(y, m, d) + (dt - std::trunc(dt)));
}
Value IncYear(Ctx& c, Value* a, int n)
{
    // Goes through IncMonth to share its day limit: 29 February 2024 plus a year is 28 February
    // 2025.
    Value b[2] = {a[0], Value::Int((n > 1 ? I(a, 1) : 1) * 12)};
    return IncMonth(c, b, 2);
}
// n is the number of arguments given; a[1] is read only when it is there, and the step is 1
// otherwise. The other Inc routines do the same.
Value IncDay(Ctx&, Value* a, int n) { return D(F(a, 0) + double(n > 1 ? I(a, 1) : 1)); }
Value IncHour(Ctx&, Value* a, int n) { return D(F(a, 0) + double(n > 1 ? I(a, 1) : 1) / 24.0); }
Value IncMinute(Ctx&, Value* a, int n) { return D(F(a, 0) + double(n > 1 ? I(a, 1) : 1) / 1440.0); }
Value IncSecond(Ctx&, Value* a, int n) { return D(F(a, 0) + double(n > 1 ? I(a, 1) : 1) / 86400.0); }
Value DayOfWeek(Ctx&, Value* a, int) { return Value::Int(DayOfWeekOf(F(a, 0))); }
// Moves the Sunday-first 1 to 7 to Monday-first: Monday becomes 1 and Sunday 7.
Value DayOfTheWeek(Ctx&, Value* a, int) { int d = DayOfWeekOf(F(a, 0)); return Value::Int(d == 1 ? 7 : d - 1); }
// which follows the order of r, from 0 for the year to 6 for the milliseconds. It is not checked,
// so the wrappers below pass fixed numbers.
Value Part(Value* a, int which)
{
    int64_t y, m, d, h, n, s, ms;
    DecodeD(F(a, 0), y, m, d);
    DecodeT(F(a, 0), h, n, s, ms);
    int64_t r[] = {y, m, d, h, n, s, ms};
    return Value::Int(r[which]);
}
Value YearOf(Ctx&, Value* a, int) { return Part(a, 0); }
Value MonthOf(Ctx&, Value* a, int) { return Part(a, 1); }
Value DayOf(Ctx&, Value* a, int) { return Part(a, 2); }
Value HourOf(Ctx&, Value* a, int) { return Part(a, 3); }
Value MinuteOf(Ctx&, Value* a, int) { return Part(a, 4); }
Value SecondOf(Ctx&, Value* a, int) { return Part(a, 5); }
Value MilliSecondOf(Ctx&, Value* a, int) { return Part(a, 6); }
Value DayOfTheYear(Ctx&, Value* a, int)
{
    int64_t y, m, d;
    DecodeD(F(a, 0), y, m, d);
    // Counts from 1: 5 March 2024 is 45356 - 45292 + 1 = 65.
    return Value::Int(int64_t(std::trunc(F(a, 0))) - int64_t(Encode(y, 1, 1)) + 1);
}
// Counts full 24-hour spans in either direction, not calendar days: 23:00 to 01:00 the next day is
// 0. The small addition keeps a difference that falls just short of a whole number from losing
// one.
Value DaysBetween(Ctx&, Value* a, int) { return Value::Int(int64_t(std::trunc(std::fabs(F(a, 0) - F(a, 1)) + 1e-9))); }
Value HoursBetween(Ctx&, Value* a, int) { return Value::Int(int64_t(std::trunc(std::fabs(F(a, 0) - F(a, 1)) * 24 + 1e-9))); }
Value MinutesBetween(Ctx&, Value* a, int) { return Value::Int(int64_t(std::trunc(std::fabs(F(a, 0) - F(a, 1)) * 1440 + 1e-9))); }
// Scaling to seconds also magnifies the rounding error of the day numbers, so the tolerance is
// larger than for the coarser units. Near day 45000 neighbouring doubles lie about 6.3e-7 seconds
// apart.
Value SecondsBetween(Ctx&, Value* a, int) { return Value::Int(int64_t(std::trunc(std::fabs(F(a, 0) - F(a, 1)) * 86400 + 1e-6))); }
Value DaysInAMonth(Ctx&, Value* a, int) { return Value::Int(DaysIn(I(a, 0), I(a, 1))); }
Value DaysInMonth(Ctx&, Value* a, int) { int64_t y, m, d; DecodeD(F(a, 0), y, m, d); return Value::Int(DaysIn(y, m)); }
Value IsLeapYear(Ctx&, Value* a, int) { return Value::Bool(IsLeap(I(a, 0))); }
Value DateOf(Ctx&, Value* a, int) { return D(std::trunc(F(a, 0))); }
Value TimeOf(Ctx&, Value* a, int) { double d = F(a, 0); return D(d - std::trunc(d)); }
Value StartOfTheMonth(Ctx&, Value* a, int) { int64_t y, m, d; DecodeD(F(a, 0), y, m, d); return D(Encode(y, m, 1)); }
Value EndOfTheMonth(Ctx&, Value* a, int)
{
    int64_t y, m, d;
    DecodeD(F(a, 0), y, m, d);
    // The end is the month's last millisecond, not midnight of its last day.
    return D(Encode(y, m, DaysIn(y, m)) + EncodeT(23, 59, 59, 999));
}
Value CompareDate(Ctx&, Value* a, int)
{
    // Cutting off the time makes two moments of one day equal; CompareDateTime compares the full
    // values, with no tolerance.
    double x = std::trunc(F(a, 0)), y = std::trunc(F(a, 1));
    return Value::Int(x < y ? -1 : x > y ? 1 : 0);
}
Value CompareDateTime(Ctx&, Value* a, int)
{
    double x = F(a, 0), y = F(a, 1);
    return Value::Int(x < y ? -1 : x > y ? 1 : 0);
}
Value Today(Ctx&, Value*, int) { return D(std::floor(NowValue())); }
Value Yesterday(Ctx&, Value*, int) { return D(std::floor(NowValue()) - 1); }
Value Tomorrow(Ctx&, Value*, int) { return D(std::floor(NowValue()) + 1); }
// Works with an average year, not with calendar dates: 365 days give 0 and 366 give 1.
Value YearsBetween(Ctx&, Value* a, int) { return Value::Int(int64_t(std::trunc(std::fabs(F(a, 0) - F(a, 1)) / 365.25))); }
// 30.4375 is 365.25 / 12, so 30 days give 0 and 31 give 1.
Value MonthsBetween(Ctx&, Value* a, int) { return Value::Int(int64_t(std::trunc(std::fabs(F(a, 0) - F(a, 1)) / 30.4375))); }

// The two numbers are the fewest and the most arguments. Most routines index their arguments
// without looking at n, so these limits must match what each one reads.
const Builtin kDates[] = {
    {"Now", 0, 0, Now, RT::Date}, {"Date", 0, 0, DateFn, RT::Date}, {"Time", 0, 0, TimeFn, RT::Date},
    {"EncodeDate", 3, 3, EncodeDate, RT::Date}, {"EncodeTime", 4, 4, EncodeTime, RT::Date},
    {"EncodeDateTime", 7, 7, EncodeDateTime, RT::Date},
    {"DecodeDate", 4, 4, DecodeDate, RT::Void, 2 | 4 | 8}, {"DecodeTime", 5, 5, DecodeTime, RT::Void, 2 | 4 | 8 | 16},
    {"FormatDateTime", 2, 2, FormatDateTime, RT::Str}, {"DateToStr", 1, 1, DateToStr, RT::Str},
    {"TimeToStr", 1, 1, TimeToStr, RT::Str}, {"DateTimeToStr", 1, 1, DateTimeToStr, RT::Str},
    {"StrToDate", 1, 1, StrToDate, RT::Date}, {"StrToTime", 1, 1, StrToTime, RT::Date},
    {"StrToDateTime", 1, 1, StrToDateTime, RT::Date}, {"IncMonth", 1, 2, IncMonth, RT::Date},
    {"IncYear", 1, 2, IncYear, RT::Date}, {"IncDay", 1, 2, IncDay, RT::Date}, {"IncHour", 1, 2, IncHour, RT::Date},
    {"IncMinute", 1, 2, IncMinute, RT::Date}, {"IncSecond", 1, 2, IncSecond, RT::Date},
    {"DayOfWeek", 1, 1, DayOfWeek, RT::Int}, {"DayOfTheWeek", 1, 1, DayOfTheWeek, RT::Int},
    {"YearOf", 1, 1, YearOf, RT::Int}, {"MonthOf", 1, 1, MonthOf, RT::Int}, {"DayOf", 1, 1, DayOf, RT::Int},
    {"HourOf", 1, 1, HourOf, RT::Int}, {"MinuteOf", 1, 1, MinuteOf, RT::Int}, {"SecondOf", 1, 1, SecondOf, RT::Int},
    {"MilliSecondOf", 1, 1, MilliSecondOf, RT::Int}, {"DayOfTheYear", 1, 1, DayOfTheYear, RT::Int},
    {"DaysBetween", 2, 2, DaysBetween, RT::Int}, {"HoursBetween", 2, 2, HoursBetween, RT::Int},
    {"MinutesBetween", 2, 2, MinutesBetween, RT::Int}, {"SecondsBetween", 2, 2, SecondsBetween, RT::Int},
    {"YearsBetween", 2, 2, YearsBetween, RT::Int}, {"MonthsBetween", 2, 2, MonthsBetween, RT::Int},
    {"DaysInAMonth", 2, 2, DaysInAMonth, RT::Int}, {"DaysInMonth", 1, 1, DaysInMonth, RT::Int},
    {"IsLeapYear", 1, 1, IsLeapYear, RT::Bool}, {"DateOf", 1, 1, DateOf, RT::Date}, {"TimeOf", 1, 1, TimeOf, RT::Date},
    {"StartOfTheMonth", 1, 1, StartOfTheMonth, RT::Date}, {"EndOfTheMonth", 1, 1, EndOfTheMonth, RT::Date},
    {"CompareDate", 2, 2, CompareDate, RT::Int}, {"CompareDateTime", 2, 2, CompareDateTime, RT::Int},
    {"Today", 0, 0, Today, RT::Date}, {"Yesterday", 0, 0, Yesterday, RT::Date}, {"Tomorrow", 0, 0, Tomorrow, RT::Date},
};

} // namespace

void RegisterDateRoutines(std::unordered_map<std::string, const Builtin*>& into)
{
    // The map holds pointers; kDates has static storage, so pointers to its entries stay valid
    // while the program runs.
    AddBuiltins(into, kDates, std::size(kDates));
}

// 0 and 1 select the long and short month names, 2 and 3 the long and short day names; any other
// number gives an empty list.
std::vector<std::string> MonthDayNames(int which)
{
    std::vector<std::string> r;
    if (which == 0) for (auto* s : kLongMonths) r.push_back(s);
    if (which == 1) for (auto* s : kShortMonths) r.push_back(s);
    if (which == 2) for (auto* s : kLongDays) r.push_back(s);
    if (which == 3) for (auto* s : kShortDays) r.push_back(s);
    return r;
}

} // namespace script
