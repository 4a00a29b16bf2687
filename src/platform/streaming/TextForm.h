#pragma once
// The text form of component streams ("object Button1: TButton ... end") and
// its conversion to and from the binary stream, one object at a time, so that
// several objects may follow one another (the clipboard's format).
//
// Text is written in one layout: LF line ends, two spaces per level (the
// indentation stops growing past MaxIndentLevel, so deep nesting cannot blow
// the text up), strings never split, floats as a leading sign place, one
// digit, 20 decimals and a four-digit exponent. Byte strings keep their bytes:
// printable ones and those from 128 up stand inside the quotes as they are,
// control characters as #n, so they read back as the same bytes. Reading also
// takes the other common layout (CRLF, long strings split into pieces joined
// by +, ')' and '}' right after the last item), any decimal or exponent
// spelling of floats and a leading UTF-8 byte-order mark.
#include <QByteArray>
#include <QString>
#include <functional>

namespace streaming {

inline constexpr int MaxIndentLevel = 24;

// What the binary-to-text direction guarantees. Both refuse, with an EReadError
// naming the stream offset, what text cannot hold at all: names, identifiers,
// set elements and property names that the parser would not read back as
// they are, NaN and infinite floats, unknown object flags. Exact also refuses
// values that would come back in another encoding (an integer stored wider
// than it needs, a long string of 255 bytes or fewer, a wide string of ASCII
// only, UTF-8 strings, doubles, floats the text would round), so that the text
// converts back to the very same bytes.
enum class TextFidelity { Equivalent, Exact };

// Receives the text in pieces as it is made.
using TextSink = std::function<void(const QByteArray& piece)>;

// Converts the object at `pos` (signature first) and appends its text; `pos`
// moves past it. Throws EReadError naming the stream offset on damaged data.
void ObjectBinaryToText(const QByteArray& binary, qsizetype& pos, QByteArray& text,
                        TextFidelity fidelity = TextFidelity::Equivalent);
// The same, handing the text to `sink` in pieces of a few tens of kilobytes
// instead of building it whole.
void ObjectBinaryToText(const QByteArray& binary, qsizetype& pos, const TextSink& sink, TextFidelity fidelity);
// Converts the object text at `pos` and appends its binary stream (signature
// first); `pos` moves past its final `end`. Throws EParserError naming the line
// and column on text that is not component text.
void ObjectTextToBinary(const QByteArray& text, qsizetype& pos, QByteArray& binary);

// Every object of a binary run (until at most one byte, the end marker, is left).
QByteArray ObjectsBinaryToText(const QByteArray& binary);
// Every object of a text, followed by the end-of-list marker.
QByteArray ObjectsTextToBinary(const QByteArray& text);

// " 1.50000000000000000000E+0000": the text form of a float value.
QByteArray FormatFloat(long double v);

} // namespace streaming
