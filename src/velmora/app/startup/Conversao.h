#pragma once
// "velmora --convert IN OUT": a form file to its text form and back, so forms
// can live in version control and be compared with ordinary diff tools. The
// input is recognised by its content (form file, bare "TPF0" stream or text),
// the output by its extension: ".kvf" a form file, ".txt" or ".kvt" text.
// The text is always written in one layout, so the same form gives the same text.
#include <QByteArray>
#include <QString>

// The text form of a form file, a bare stream or a text (normalised); throws
// EReadError or EParserError naming what is wrong.
QByteArray TextoDaForma(const QByteArray& conteudo);
// The form file of the same input, its resource named after the root component.
QByteArray ArquivoDaForma(const QByteArray& conteudo);

// Converts IN to OUT; 0 on success, 1 on a conversion or file error, 2 on an
// unknown output extension. `erro` receives the message.
int ConverteForma(const QString& entrada, const QString& saida, QString& erro);
