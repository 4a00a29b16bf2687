/*
 * Reads delimited text from a device record by record, writes single values back as UTF-8, and
 * turns typed numbers and dates into values. Next pulls lines through ReadLine, which scans a byte
 * buffer topped up by Fill and hands the finished line to Decode; a quoted value makes Next ask
 * for further lines. The reader keeps its place in the buffer, the line count and the last problem
 * between calls, so records come out in file order only. The writing and parsing functions share
 * none of that state.
 */
#include "CsvText.h"
#include "platform/rtti/Windows1252.h"

#include <QIODevice>
#include <QStringDecoder>
#include <charconv>

namespace csv {

// The device is held by reference and must outlive the reader. The floor of 64 keeps a zero or
// negative size from asking for no bytes, which Fill would take as the end of the file.
Reader::Reader(QIODevice& in, QChar separator, QChar delimiter, int bufferSize)
    : in_(in), sep_(separator), delim_(delimiter), chunk_(qMax(bufferSize, 64))
{
}

// Moves the unread bytes to the front and appends one chunk, so pointers into the buffer taken
// before the call are no longer valid. A read error ends the input just as the end of the file
// does.
bool Reader::Fill()
{
    if (eof_) return false;
    if (pos_ > 0) { buf_.remove(0, pos_); pos_ = 0; }
    const qsizetype had = buf_.size();
    buf_.resize(had + chunk_);
    const qint64 got = in_.read(buf_.data() + had, chunk_);
    buf_.resize(had + qMax<qint64>(got, 0));
    if (got <= 0) eof_ = true;
    return got > 0;
}

// The encoding is chosen for this piece alone, so one file may mix UTF-8 and Windows-1252 lines.
QString Reader::Decode(const char* p, qsizetype n)
{
    bool ascii = true;
    for (qsizetype i = 0; i < n && ascii; ++i) ascii = static_cast<unsigned char>(p[i]) < 0x80;
    if (ascii) return QString::fromLatin1(p, n);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString s = utf8(QByteArrayView(p, n));
    if (!utf8.hasError()) return s;
    return rtti::FromWindows1252(p, n);
}

bool Reader::ReadLine(QString& line)
{
    for (;;) {
        // Taken anew on every pass, because Fill moves or reallocates the buffer.
        const char* start = buf_.constData() + pos_;
        const qsizetype avail = buf_.size() - pos_;
        qsizetype i = 0;
        while (i < avail && start[i] != '\n' && start[i] != '\r') ++i;
        if (i == avail) {
            if (!eof_) { Fill(); continue; }
            if (avail == 0) return false;  // the last line had its line end
        } else if (start[i] == '\r' && i + 1 == avail && !eof_) {
            Fill();  // the CR may be the first half of CR LF
            continue;
        }
        const char* p = start;
        qsizetype n = i;
        // The mark is skipped only on the first line; i still counts its three bytes, so the
        // position moves past them too.
        if (first_) {
            first_ = false;
            if (n >= 3 && static_cast<unsigned char>(p[0]) == 0xEF && static_cast<unsigned char>(p[1]) == 0xBB
                && static_cast<unsigned char>(p[2]) == 0xBF) {
                p += 3;
                n -= 3;
            }
        }
        line = Decode(p, n);
        qsizetype used = i;
        // A last line without a line end adds nothing here; CR LF counts as one ending, not as an
        // extra empty line.
        if (i < avail) used += (start[i] == '\r' && i + 1 < avail && start[i + 1] == '\n') ? 2 : 1;
        pos_ += used;
        ++line_;
        return true;
    }
}

// With ';' and '"', the line a;"b;c" gives a and b;c. An empty line gives one empty value, and a
// separator at the end of a line adds an empty last value.
bool Reader::Next(QStringList& values)
{
    values.clear();
    problem_.clear();
    QString line;
    if (!ReadLine(line)) return false;
    // Set once per record, before a quoted value can pull in more lines and advance line_.
    recordLine_ = line_;
    qsizetype i = 0;
    for (;;) {
        if (!delim_.isNull() && i < line.size() && line[i] == delim_) {
            QString value;
            ++i;
            for (;;) {
                if (i >= line.size()) {
                    // The value goes on in the next line of the file.
                    QString more;
                    if (!ReadLine(more)) {
                        // The unfinished value is still delivered and the call returns true; the
                        // caller learns of it only through Problem().
                        problem_ = QStringLiteral("valor entre %1 sem o %1 de fechamento").arg(delim_);
                        values << value;
                        return true;
                    }
                    // Whatever ending the file used, a line break inside a value becomes a single
                    // LF.
                    value += QLatin1Char('\n');
                    line = more;
                    i = 0;
                    continue;
                }
                // The text up to the next delimiter goes in at once.
                const qsizetype j = line.indexOf(delim_, i);
                if (j < 0) {
                    value += QStringView(line).mid(i);
                    i = line.size();
                    continue;
                }
                if (j > i) {
                    if (value.isEmpty()) value = line.mid(i, j - i);
                    else value += QStringView(line).mid(i, j - i);
                    i = j;
                }
                // Must come before the test for a closing delimiter: in "a"";b" the pair is text,
                // though a separator follows it.
                if (i + 1 < line.size() && line[i + 1] == delim_) { value += delim_; i += 2; continue; }
                if (i + 1 >= line.size() || line[i + 1] == sep_) { ++i; break; }
                // A lone delimiter inside a value stays: older files did not double it.
                value += delim_;
                ++i;
            }
            values << value;
            if (i >= line.size()) return true;
            ++i;  // the separator
            continue;
        }
        const qsizetype j = line.indexOf(sep_, i);
        if (j < 0) {
            values << line.mid(i);
            return true;
        }
        values << line.mid(i, j - i);
        i = j + 1;
    }
}

namespace {
// Text appended as UTF-8; ASCII, the usual case, a byte a character.
void AppendUtf8(QByteArray& out, QStringView s)
{
    // Room for the worst case, three bytes per UTF-16 unit (a surrogate pair takes four for two
    // units); the surplus is cut off at the end.
    const qsizetype at = out.size();
    out.resize(at + s.size() * 3);
    char* p = out.data() + at;
    for (qsizetype i = 0; i < s.size(); ++i) {
        const char16_t c = s[i].unicode();
        if (c >= 0x80) {
            QStringEncoder utf8(QStringEncoder::Utf8, QStringEncoder::Flag::Stateless);
            p = utf8.appendToBuffer(p, s.mid(i));
            break;
        }
        *p++ = char(c);
    }
    out.resize(p - out.constData());
}
} // namespace

void AppendValueUtf8(QByteArray& out, QStringView value, QChar separator, QChar delimiter, bool always)
{
    bool quote = always;
    bool inner = false;  // a delimiter inside, to be doubled
    if (!delimiter.isNull())
        for (QChar c : value) {
            if (c == delimiter) { inner = true; quote = true; break; }
            if (!quote && (c == separator || c == u'\n' || c == u'\r')) quote = true;
        }
    // Without a delimiter nothing can be enclosed, so even `always` has no effect.
    if (!quote || delimiter.isNull()) { AppendUtf8(out, value); return; }
    const QStringView d(&delimiter, 1);
    AppendUtf8(out, d);
    if (inner) {
        qsizetype from = 0;
        for (qsizetype i = value.indexOf(delimiter); i >= 0; i = value.indexOf(delimiter, i + 1)) {
            // For a"b the pieces are a" and then "b, which together give a""b.
            AppendUtf8(out, value.mid(from, i + 1 - from));  // the delimiter once here, once more next
            from = i;
        }
        AppendUtf8(out, value.mid(from));
    } else {
        AppendUtf8(out, value);
    }
    AppendUtf8(out, d);
}

namespace {
// A plain number ("-12.5", "3e4") read without Qt's general number parsing;
// false for anything else, which goes the general way.
bool PlainNumber(QStringView t, double& out)
{
    if (t.isEmpty() || t.size() > 64) return false;
    char buf[64];
    for (qsizetype i = 0; i < t.size(); ++i) {
        const char16_t c = t[i].unicode();
        // std::from_chars takes no leading plus, so "+5" is left to the general way; barring other
        // letters also keeps out "inf" and "nan".
        if (!((c >= u'0' && c <= u'9') || c == u'.' || c == u'-' || c == u'e' || c == u'E' || (c == u'+' && i > 0)))
            return false;
        buf[i] = char(c);
    }
    const char* end = buf + t.size();
    const auto [ptr, ec] = std::from_chars(buf, end, out);
    // Both tests are needed: "1-2" converts without error but stops after the 1.
    return ec == std::errc() && ptr == end;
}
} // namespace

// A lone comma is the decimal mark, so "1,234" is 1.234, not a thousand.
bool ParseNumber(const QString& text, double& out)
{
    bool ok = false;
    // Most numbers carry no comma: read them as they are.
    if (!text.contains(u',')) {
        const QStringView t = QStringView(text).trimmed();
        if (PlainNumber(t, out)) return true;
        out = t.toDouble(&ok);
        return ok;
    }
    QString t = text.trimmed();
    if (t.isEmpty()) return false;
    const qsizetype comma = t.lastIndexOf(u','), dot = t.lastIndexOf(u'.');
    if (comma >= 0 && dot >= 0) {
        // The later mark is the decimal one; the other groups thousands.
        const QChar grouping = comma > dot ? u'.' : u',';
        // "1.234,5" loses its dot and becomes 1234.5; "1,234.5" loses its comma and gives the
        // same.
        t.remove(grouping);
        t.replace(u',', u'.');
    } else if (comma >= 0) {
        // Several commas and no dot, as in "1,234,567", are refused rather than guessed at.
        if (t.count(u',') > 1) return false;
        t.replace(u',', u'.');
    }
    out = t.toDouble(&ok);
    return ok;
}

// "DD/MM/YYYY" becomes "d/M/yyyy", which accepts both 5/3/2024 and 05/03/2024. Other letters are
// quoted so that Qt takes them literally. Text that does not fit gives an invalid date.
QDate ParseDate(const QString& text, const QString& shortDateFormat)
{
    // d, m and y of the short date format become Qt's lenient one-letter forms.
    QString loose, full;
    bool twoDigitYear = false;
    for (qsizetype i = 0; i < shortDateFormat.size();) {
        const QChar c = shortDateFormat[i].toLower();
        qsizetype n = 1;
        while (i + n < shortDateFormat.size() && shortDateFormat[i + n].toLower() == c) ++n;
        if (c == u'd') { loose += n <= 2 ? QStringLiteral("d") : QString(n, u'd'); }
        else if (c == u'm') { loose += n <= 2 ? QStringLiteral("M") : QString(n, u'M'); }
        else if (c == u'y') { loose += n <= 2 ? QStringLiteral("yy") : QStringLiteral("yyyy"); twoDigitYear = n <= 2; }
        else if (c.isLetter()) { loose += QLatin1Char('\'') + QString(n, shortDateFormat[i]) + QLatin1Char('\''); }
        else { loose += QString(n, shortDateFormat[i]); }
        i += n;
    }
    const QString t = text.trimmed();
    if (twoDigitYear) {
        QDate d = QDate::fromString(t, loose);
        if (d.isValid()) {
            const int now = QDate::currentDate().year();
            // Only the last two digits count. In 2024, 73 stays 2073, while 74 passes the limit
            // and becomes 1974; in 2080, 10 gives 2110.
            int year = now / 100 * 100 + d.year() % 100;
            if (year > now + 49) year -= 100;
            else if (year <= now - 50) year += 100;
            return QDate(year, d.month(), d.day());
        }
        // A year typed in full under a two-digit format gets a second try with four digits.
        full = loose;
        full.replace(QStringLiteral("yy"), QStringLiteral("yyyy"));
        return QDate::fromString(t, full);
    }
    return QDate::fromString(t, loose);
}

} // namespace csv
