#pragma once
// A language file (".lng"): INI-style text in UTF-8.
//
//   ; comment
//   [Idioma]            header: the language's id and its name
//   Id=1033
//   Nome=English
//   [frmLogin]          one section per window, named like the window
//   Caption=Velmora Login            (the window itself)
//   lblType.Caption=Type:            Component.Property=text
//   [Constantes]        texts the program asks for by name
//
// In values, \n, \r, \t and \\ stand for a line feed, a carriage return, a
// tab and a backslash.
#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

namespace i18n {

inline constexpr const char* SecaoCabecalho = "Idioma";
inline constexpr const char* SecaoConstantes = "Constantes";

using Entradas = QList<QPair<QString, QString>>;  // key, text, in file order

struct ArquivoIdioma {
    QString Caminho;
    int Id = 0;
    QString Nome;
    QHash<QString, Entradas> Secoes;  // by section name, without the header
};

// Reads a language file. Any line it cannot understand, a missing header or
// an id that is not a positive number makes the whole file unusable: false,
// with one line per problem in `problemas` (file name and line number).
bool LeArquivoIdioma(const QString& caminho, ArquivoIdioma& saida, QStringList& problemas);

// The file's text for `arquivo` (header first, sections sorted), as LeArquivoIdioma reads it back.
QByteArray EscreveArquivoIdioma(const ArquivoIdioma& arquivo);

QString DecodificaValor(const QString& bruto);
QString CodificaValor(const QString& texto);

} // namespace i18n
