#pragma once
// Where the program keeps "velmora.ini" and the maker's data shown in the
// title and the about box.
#include <QString>

inline constexpr const char* NomeFabricante = "Oficina Velmora de Software";
inline constexpr const char* EnderecoWebFabricante = "www.velmora.org";
inline constexpr const char* ContatoFabricante = "contato@velmora.org";

// "velmora.ini" beside the program when that folder is writable (a portable
// install), otherwise in the user's configuration folder.
QString CaminhoIni(const QString& pastaPrograma);
QString CaminhoIni();  // for the running program
bool IniPortatil();    // true when CaminhoIni() lies beside the program
