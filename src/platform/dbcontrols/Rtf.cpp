// RTF reading and writing for rich memo fields.
#include "Rtf.h"
#include "platform/rtti/Windows1252.h"

#include <QColor>
#include <QFont>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <array>
#include <optional>
#include <vector>

namespace rtf {

namespace {

// Converts between RTF text and a QTextDocument in both directions. Reading walks the text once,
// keeps a stack of group states, gathers characters of equal formatting into a run and inserts
// each run through a cursor. Writing goes over the document twice, first to collect the colours
// and then to emit text with the control words that change between fragments. CharState is the
// common ground: the reader turns it into a Qt format and the writer derives it from one. Read
// fills a scratch document first, so a failed parse never reaches the caller's document.
QChar FromCp1252(int byte) { return QChar(rtti::Windows1252ToUnicode(static_cast<unsigned char>(byte))); }

// The Windows-1252 byte of a character, if it has one.
std::optional<int> ToCp1252(QChar c)
{
    // The converter answers '?' for a character outside the code page, so a '?' counts as a real
    // match just when the input was itself a question mark.
    const char b = rtti::UnicodeToWindows1252(c.unicode());
    if (b == '?' && c != u'?') return std::nullopt;
    return int(static_cast<unsigned char>(b));
}

// Character formatting as RTF sees it; unset size and colour follow the control's font.
struct CharState {
    bool bold = false, italic = false, underline = false;
    // RTF counts sizes in half points: \fs21 is 10.5 points.
    int halfPoints = -1;  // \fs; -1 for the default size
    int colour = 0;       // \cf; 0 for the default colour
    bool operator==(const CharState&) const = default;
};

// Paragraph alignment: \ql \qc \qr \qj.
Qt::Alignment AlignmentOf(const QString& word)
{
    return word == u"qc" ? Qt::AlignHCenter : word == u"qr" ? Qt::AlignRight : word == u"qj" ? Qt::AlignJustify
                                                                                        : Qt::AlignLeft;
}

// What an opening brace saves and the matching closing brace brings back. A nested group starts as
// a copy of its parent, so skipping a destination also covers the groups inside it.
struct GroupState {
    CharState chars;
    Qt::Alignment align = Qt::AlignLeft;
    int ucSkip = 1;
    bool skip = false;       // a destination whose text is not shown
    bool colours = false;    // inside the colour table
};

// Words that open a group with no body text. Word sets skip on meeting one, and it lasts until
// that group closes.
bool IsSkippedDestination(const QString& w)
{
    static const QStringList skipped = {
        QStringLiteral("fonttbl"),   QStringLiteral("stylesheet"), QStringLiteral("info"),
        QStringLiteral("pict"),      QStringLiteral("header"),     QStringLiteral("headerl"),
        QStringLiteral("headerr"),   QStringLiteral("headerf"),    QStringLiteral("footer"),
        QStringLiteral("footerl"),   QStringLiteral("footerr"),    QStringLiteral("footerf"),
        QStringLiteral("object"),    QStringLiteral("fldinst"),    QStringLiteral("listtable"),
        QStringLiteral("listoverridetable"), QStringLiteral("rsidtbl"), QStringLiteral("generator"),
        QStringLiteral("filetbl"),   QStringLiteral("revtbl"),     QStringLiteral("footnote"),
        QStringLiteral("xmlnstbl"),  QStringLiteral("themedata"),  QStringLiteral("latentstyles"),
        QStringLiteral("datastore"), QStringLiteral("colorschememapping"), QStringLiteral("pgdsctbl"),
    };
    return skipped.contains(w);
}

class Reader {
public:
    Reader(const QString& text, QTextDocument* out) : s_(text), cursor_(out) {}

    // Runs the whole parse once. It returns false for text before the first brace, unbalanced
    // braces, a bad escape or number, or anything but blanks after the outermost group; runs
    // inserted up to then stay in the target document.
    bool Run()
    {
        std::vector<GroupState> stack;
        GroupState cur;
        bool opened = false;
        while (i_ < s_.size()) {
            const QChar c = s_[i_];
            if (c == u'{') {
                if (opened && stack.empty()) return false;  // text after the closing brace
                // The state is copied, not reset, so the inner group inherits formatting and its
                // own changes vanish at the closing brace.
                stack.push_back(cur);
                opened = true;
                ++i_;
            } else if (c == u'}') {
                if (stack.empty()) return false;
                Flush();
                cur = stack.back();
                stack.pop_back();
                ++i_;
                if (stack.empty()) break;
            } else if (!opened) {
                return false;
            } else if (c == u'\\') {
                if (!ControlWord(cur)) return false;
            } else {
                ++i_;
                // Raw line breaks only lay out the RTF source; paragraphs come from \par or a
                // backslash before the break.
                if (c == u'\r' || c == u'\n' || c == QChar(0)) continue;
                if (cur.colours) {
                    if (c == u';') {
                        // A semicolon ends a colour entry, and an entry without components is
                        // stored as an invalid colour, meaning the default. For "\colortbl
                        // ;\red255\green0\blue0;" the table becomes {invalid, red}, so \cf1 is
                        // red.
                        colours_.push_back(haveColour_ ? QColor(red_, green_, blue_) : QColor());
                        red_ = green_ = blue_ = 0;
                        haveColour_ = false;
                    }
                    continue;
                }
                Text(cur, c);
            }
        }
        // Whatever follows the closing brace may only be blank.
        for (; i_ < s_.size(); ++i_)
            if (!s_[i_].isSpace() && s_[i_] != QChar(0)) return false;
        if (!stack.empty() || !opened) return false;
        Flush();
        return true;
    }

private:
    // Handles one backslash sequence and leaves i_ just past it. A non-letter is a one-character
    // symbol; otherwise it is a word of ASCII letters with an optional number. False means the
    // text is cut short or a number cannot be read.
    bool ControlWord(GroupState& cur)
    {
        ++i_;  // the backslash
        if (i_ >= s_.size()) return false;
        const QChar c = s_[i_];
        if (!c.isLetter() || c.unicode() > 0x7F) {
            ++i_;
            switch (c.unicode()) {
            case u'\'': {
                // Two hex digits must follow: \'e9 gives byte 0xE9, which is é.
                if (i_ + 2 > s_.size()) return false;
                bool ok = false;
                const int byte = s_.mid(i_, 2).toInt(&ok, 16);
                if (!ok) return false;
                i_ += 2;
                if (!cur.skip && !cur.colours) Text(cur, FromCp1252(byte));
                return true;
            }
            case u'\\': case u'{': case u'}':
                if (!cur.skip && !cur.colours) Text(cur, c);
                return true;
            case u'~': if (!cur.skip) Text(cur, QChar(0xA0)); return true;
            case u'_': if (!cur.skip) Text(cur, u'-'); return true;
            case u'*': cur.skip = true; return true;  // a destination this reader does not know
            // Acts like \par. With a CR LF pair the CR ends the paragraph here and the LF is then
            // ignored by Run, so just one paragraph end is counted.
            case u'\r': case u'\n': if (!cur.skip) Paragraph(); return true;
            default: return true;  // \- \| \: and the like show nothing
            }
        }
        const qsizetype start = i_;
        while (i_ < s_.size() && s_[i_].isLetter() && s_[i_].unicode() < 0x80) ++i_;
        const QString word = s_.mid(start, i_ - start);
        std::optional<int> param;
        const qsizetype numStart = i_;
        if (i_ < s_.size() && (s_[i_] == u'-' || s_[i_].isDigit())) {
            ++i_;
            while (i_ < s_.size() && s_[i_].isDigit()) ++i_;
            bool ok = false;
            const int v = s_.mid(numStart, i_ - numStart).toInt(&ok);
            // A lone minus counts as no parameter, while digits that do not fit an int make the
            // whole text malformed.
            if (!ok && s_.mid(numStart, i_ - numStart) != u"-") return false;
            if (ok) param = v;
        }
        // One space after a word is its delimiter and not text; a second space would be shown.
        if (i_ < s_.size() && s_[i_] == u' ') ++i_;
        Word(cur, word, param);
        return true;
    }

    // Applies a control word to the current group. The order of the tests matters: the colour
    // table sets skip as well, so its components must be handled before the early return for
    // skipped groups.
    void Word(GroupState& cur, const QString& w, std::optional<int> param)
    {
        if (w == u"colortbl") {
            cur.colours = true;
            cur.skip = true;
            return;
        }
        if (cur.colours) {
            // haveColour_ is set even for a value of 0, which keeps black (\red0\green0\blue0)
            // apart from an empty entry.
            if (w == u"red") red_ = std::clamp(param.value_or(0), 0, 255), haveColour_ = true;
            else if (w == u"green") green_ = std::clamp(param.value_or(0), 0, 255), haveColour_ = true;
            else if (w == u"blue") blue_ = std::clamp(param.value_or(0), 0, 255), haveColour_ = true;
            return;
        }
        if (IsSkippedDestination(w)) {
            cur.skip = true;
            return;
        }
        if (w == u"uc") {
            cur.ucSkip = std::max(0, param.value_or(1));
            return;
        }
        if (cur.skip) return;
        CharState& ch = cur.chars;
        // A toggle without a number switches on, as does any nonzero number: \b and \b1 start
        // bold, \b0 ends it.
        const bool on = param.value_or(1) != 0;
        if (w == u"b") ch.bold = on;
        else if (w == u"i") ch.italic = on;
        else if (w == u"ul") ch.underline = on;
        else if (w == u"ulnone") ch.underline = false;
        else if (w == u"fs") ch.halfPoints = param && *param > 0 ? *param : -1;
        else if (w == u"cf") ch.colour = std::max(0, param.value_or(0));
        else if (w == u"plain") ch = CharState();
        else if (w == u"pard") cur.align = Qt::AlignLeft;
        else if (w == u"ql" || w == u"qc" || w == u"qr" || w == u"qj") {
            cur.align = AlignmentOf(w);
            paragraphAlign_ = cur.align;  // it holds for the paragraph being read
        }
        else if (w == u"par") Paragraph();
        else if (w == u"line") Text(cur, QChar::LineSeparator);
        else if (w == u"tab") Text(cur, u'\t');
        else if (w == u"emdash") Text(cur, QChar(0x2014));
        else if (w == u"endash") Text(cur, QChar(0x2013));
        else if (w == u"bullet") Text(cur, QChar(0x2022));
        else if (w == u"lquote") Text(cur, QChar(0x2018));
        else if (w == u"rquote") Text(cur, QChar(0x2019));
        else if (w == u"ldblquote") Text(cur, QChar(0x201C));
        else if (w == u"rdblquote") Text(cur, QChar(0x201D));
        else if (w == u"u" && param) {
            Text(cur, QChar(char16_t(*param < 0 ? *param + 65536 : *param)), true);
            skipChars_ = cur.ucSkip;
        }
    }

    // A character of text; the stand-ins after a \u are dropped.
    void Text(const GroupState& cur, QChar c, bool fromUnicode = false)
    {
        if (cur.skip) return;
        if (!fromUnicode && skipChars_ > 0) {
            --skipChars_;
            return;
        }
        // A run has a single format, so a change of formatting first inserts what was gathered
        // under the old one.
        if (!(cur.chars == pendingState_) && !pending_.isEmpty()) Flush();
        pendingState_ = cur.chars;
        // Each owed paragraph end becomes a block now that text has arrived. After "a\par\par b"
        // two blocks are inserted, leaving one empty paragraph between a and b.
        for (; paragraphs_ > 0; --paragraphs_) {
            Flush();
            cursor_.insertBlock();
            paragraphAlign_ = cur.align;
        }
        paragraphAlign_ = cur.align;
        pending_ += c;
    }

    // Paragraph ends are kept until text follows, so the closing \par adds no empty line.
    void Paragraph()
    {
        // The finished paragraph goes in with its own alignment, before a following \qc or \qr can
        // change paragraphAlign_.
        Flush();
        skipChars_ = 0;
        ++paragraphs_;
    }

    // Inserts the gathered run with pendingState_, not the current group's state, which may
    // already have moved on. Does nothing when no text is waiting, so callers may call it freely.
    void Flush()
    {
        if (pending_.isEmpty()) return;
        QTextCharFormat f;
        if (pendingState_.bold) f.setFontWeight(QFont::Bold);
        if (pendingState_.italic) f.setFontItalic(true);
        if (pendingState_.underline) f.setFontUnderline(true);
        if (pendingState_.halfPoints > 0) f.setFontPointSize(pendingState_.halfPoints / 2.0);
        // Index 0, an index past the table and an empty entry all leave the foreground unset, so
        // the text follows the control's colour.
        if (pendingState_.colour > 0 && pendingState_.colour < int(colours_.size()) &&
            colours_[size_t(pendingState_.colour)].isValid())
            f.setForeground(colours_[size_t(pendingState_.colour)]);
        cursor_.insertText(pending_, f);
        pending_.clear();
        if ((cursor_.blockFormat().alignment() & Qt::AlignHorizontal_Mask) != paragraphAlign_) {
            QTextBlockFormat b;
            b.setAlignment(paragraphAlign_);
            cursor_.mergeBlockFormat(b);
        }
    }

    // A reference, not a copy: the text must outlive the reader. In Read the trimmed temporary
    // lasts until the full expression with Run() ends.
    const QString& s_;
    qsizetype i_ = 0;
    QTextCursor cursor_;
    QString pending_;
    CharState pendingState_;
    // Paragraph ends read but not yet inserted as blocks.
    int paragraphs_ = 0;
    // The alignment Flush gives the block it writes into.
    Qt::Alignment paragraphAlign_ = Qt::AlignLeft;
    int skipChars_ = 0;
    std::vector<QColor> colours_;  // the colour table; \cf indexes it
    int red_ = 0, green_ = 0, blue_ = 0;
    bool haveColour_ = false;
};

// The reverse of Flush: reduces a Qt format to what RTF can express here. A colour missing from
// the table falls back to index 0.
CharState StateOf(const QTextCharFormat& f, const std::vector<QColor>& colours)
{
    CharState s;
    // RTF bold is just on or off, so DemiBold and heavier weights count as bold.
    s.bold = f.fontWeight() >= QFont::DemiBold;
    s.italic = f.fontItalic();
    s.underline = f.fontUnderline();
    if (f.hasProperty(QTextFormat::FontPointSize) && f.fontPointSize() > 0)
        s.halfPoints = int(std::lround(f.fontPointSize() * 2));
    if (f.hasProperty(QTextFormat::ForegroundBrush) && f.foreground().style() != Qt::NoBrush) {
        const QColor c = f.foreground().color();
        for (size_t i = 1; i < colours.size(); ++i)
            if (colours[i] == c) s.colour = int(i);
    }
    return s;
}

// Writes text so that the reader gets it back, except control characters below 0x20 other than
// tab, which are dropped. The no-break space is tested before the code page, which would otherwise
// write it as a hex escape.
void AppendEscaped(QString& out, const QString& text)
{
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u == u'\\' || u == u'{' || u == u'}') out += u'\\', out += c;
        else if (u == u'\t') out += QStringLiteral("\\tab ");
        else if (u == QChar::LineSeparator) out += QStringLiteral("\\line ");
        else if (u == 0xA0) out += QStringLiteral("\\~");
        else if (u < 0x20) continue;
        else if (u < 0x80) out += c;
        else if (const auto b = ToCp1252(c)) out += QStringLiteral("\\'%1").arg(*b, 2, 16, QLatin1Char('0'));
        else out += QStringLiteral("\\u%1?").arg(int(int16_t(u)));
    }
}

} // namespace

// Checks the prefix alone, ignoring blanks around the text; whether the rest is well formed shows
// when it is parsed.
bool LooksLikeRtf(const QString& text)
{
    const QString t = text.trimmed();
    return t.startsWith(QLatin1String("{\\rtf"));
}

bool Read(const QString& text, QTextDocument* doc)
{
    if (!LooksLikeRtf(text)) return false;
    QTextDocument built;
    built.setDefaultFont(doc->defaultFont());
    if (!Reader(text.trimmed(), &built).Run()) return false;
    // Cleared only after the parse has succeeded, which is what keeps the document untouched on
    // failure.
    doc->clear();
    QTextCursor(doc).insertFragment(QTextDocumentFragment(&built));
    return true;
}

QString Write(const QTextDocument* doc)
{
    // The colour table: index 0 is the default colour.
    std::vector<QColor> colours{QColor()};
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat f = it.fragment().charFormat();
            if (!f.hasProperty(QTextFormat::ForegroundBrush) || f.foreground().style() == Qt::NoBrush) continue;
            const QColor c = f.foreground().color();
            // The search starts after index 0, the invalid entry for the default colour, and keeps
            // each colour once, in order of first use.
            if (std::find(colours.begin() + 1, colours.end(), c) == colours.end()) colours.push_back(c);
        }
    QString out = QStringLiteral("{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1{\\fonttbl{\\f0\\fnil ");
    AppendEscaped(out, doc->defaultFont().family());
    out += QStringLiteral(";}}");
    if (colours.size() > 1) {
        // The leading semicolon is the empty entry for index 0, so the first real colour is \cf1.
        out += QStringLiteral("{\\colortbl ;");
        for (size_t i = 1; i < colours.size(); ++i)
            out += QStringLiteral("\\red%1\\green%2\\blue%3;")
                       .arg(colours[i].red())
                       .arg(colours[i].green())
                       .arg(colours[i].blue());
        out += u'}';
    }
    out += QStringLiteral("\r\n\\pard ");
    // The formatting last written. It carries over from block to block, since \par and \pard leave
    // character formatting alone.
    CharState now;
    Qt::Alignment align = Qt::AlignLeft;
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
        // Written between blocks, not after the last, so three blocks give two \par and read back
        // as three.
        if (b != doc->begin()) out += QStringLiteral("\\par\r\n");
        const Qt::Alignment blockAlign = b.blockFormat().alignment() & Qt::AlignHorizontal_Mask;
        // Anything other than centre, right or justify is treated as left, the state \pard returns
        // to.
        const Qt::Alignment shown =
            blockAlign & (Qt::AlignHCenter | Qt::AlignRight | Qt::AlignJustify) ? blockAlign : Qt::AlignLeft;
        if (shown != align) {
            out += shown == Qt::AlignHCenter ? QStringLiteral("\\pard\\qc ")
                   : shown == Qt::AlignRight ? QStringLiteral("\\pard\\qr ")
                   : shown == Qt::AlignJustify ? QStringLiteral("\\pard\\qj ")
                                               : QStringLiteral("\\pard ");
            align = shown;
        }
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment frag = it.fragment();
            const CharState want = StateOf(frag.charFormat(), colours);
            if (!(want == now)) {
                QString words;
                // The default size has no number to write, so \plain resets everything and the
                // other attributes are then compared afresh. Going from bold at \fs24 to bold at
                // the default size gives "\plain\b ".
                if (want.halfPoints < 0 && now.halfPoints >= 0) {
                    words += QStringLiteral("\\plain");
                    now = CharState();
                }
                if (want.bold != now.bold) words += want.bold ? QStringLiteral("\\b") : QStringLiteral("\\b0");
                if (want.italic != now.italic) words += want.italic ? QStringLiteral("\\i") : QStringLiteral("\\i0");
                if (want.underline != now.underline)
                    words += want.underline ? QStringLiteral("\\ul") : QStringLiteral("\\ulnone");
                if (want.halfPoints != now.halfPoints) words += QStringLiteral("\\fs%1").arg(want.halfPoints);
                if (want.colour != now.colour) words += QStringLiteral("\\cf%1").arg(want.colour);
                // The space ends the last control word; without it, text such as "old" after \b
                // would read as the word \bold.
                out += words + u' ';
                now = want;
            }
            AppendEscaped(out, frag.text());
        }
    }
    out += QStringLiteral("\r\n}");
    return out;
}

// True at the first non-left alignment or formatted fragment. An explicit point size or foreground
// counts even when it equals the default.
bool HasFormatting(const QTextDocument* doc)
{
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
        if (b.blockFormat().alignment() & (Qt::AlignHCenter | Qt::AlignRight | Qt::AlignJustify)) return true;
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat f = it.fragment().charFormat();
            if (f.fontWeight() >= QFont::DemiBold || f.fontItalic() || f.fontUnderline() ||
                f.hasProperty(QTextFormat::FontPointSize) ||
                (f.hasProperty(QTextFormat::ForegroundBrush) && f.foreground().style() != Qt::NoBrush))
                return true;
        }
    }
    return false;
}

} // namespace rtf
