#pragma once
#include <QtCore/qnamespace.h>

// The interface language id: 1046 (Brazilian Portuguese, the program's own
// texts) unless the login chose another. Texts that code sets by language
// read it; windows follow the language files through their controllers.
extern int IdiomaInterface;

class QWidget;

// The window's texts follow the interface's language from now on, as those
// of the windows made at start-up do; for a window made when first needed.
void SegueIdiomaInterface(QWidget* janela);

// A window kept for the rest of the program in `janela`, made the first time
// it is asked for: it never ends the program and follows the interface's language.
template <class T>
T* JanelaSobDemanda(T*& janela)
{
    if (!janela) {
        janela = new T();
        janela->setAttribute(Qt::WA_QuitOnClose, false);
        SegueIdiomaInterface(janela);
    }
    return janela;
}

// Makes `id` the current language when a language file provides it (else
// 1046) and keeps IdiomaInterface in step.
void DefineIdiomaInterface(int id);
