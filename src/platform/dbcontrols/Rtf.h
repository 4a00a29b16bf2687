#pragma once
// Rich text as it is kept in memo fields: a reader and a writer for the
// common part of RTF (bold, italic, underline, sizes, colours from the colour
// table, paragraphs and line breaks, Windows-1252 and \u escapes). Pictures,
// tables and other destinations are skipped on reading.
#include <QString>

class QTextDocument;

namespace rtf {

// Whether a text is meant as RTF (it opens with the RTF group).
bool LooksLikeRtf(const QString& text);
// Fills a document from RTF text; false (and the document untouched) when the
// text is not well-formed RTF.
bool Read(const QString& text, QTextDocument* doc);
// The document as RTF, in Windows-1252 with \u escapes for the rest.
QString Write(const QTextDocument* doc);
// Whether a document carries any formatting beyond plain text in its default font.
bool HasFormatting(const QTextDocument* doc);

} // namespace rtf
