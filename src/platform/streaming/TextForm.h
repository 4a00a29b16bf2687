#pragma once
// The text form of component streams ("object Button1: TButton ... end") and
// its conversion to and from the binary stream, one object at a time, so that
// several objects may follow one another (the clipboard's format).
//
// Text is written in one layout: LF line ends, two spaces per level, strings
// never split, floats as a leading sign place, one digit, 20 decimals and a
// four-digit exponent. Reading also takes the other common layout (CRLF, long
// strings split into pieces joined by +, ')' and '}' right after the last item)
// and any decimal or exponent spelling of floats.
#include <QByteArray>
#include <QString>

namespace streaming {

// Converts the object at `pos` (signature first) and appends its text; `pos`
// moves past it. Throws EReadError naming the stream offset on damaged data.
void ObjectBinaryToText(const QByteArray& binary, qsizetype& pos, QByteArray& text);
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
