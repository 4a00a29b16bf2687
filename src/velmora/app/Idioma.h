#pragma once
// The interface language id: 1046 (Brazilian Portuguese, the program's own
// texts) unless the login chose another. Texts that code sets by language
// read it; windows follow the language files through their controllers.
extern int IdiomaInterface;

// Makes `id` the current language when a language file provides it (else
// 1046) and keeps IdiomaInterface in step.
void DefineIdiomaInterface(int id);
