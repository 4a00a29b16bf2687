/*
 * Switches the interface language and mirrors in IdiomaInterface the id that the language manager
 * settled on.
 */
#include "Idioma.h"
#include "platform/i18n/ControladorIdioma.h"
#include "platform/i18n/Idiomas.h"

int IdiomaInterface = 1046;

void DefineIdiomaInterface(int id)
{
    i18n::Idiomas().DefineAtual(id);
    IdiomaInterface = i18n::Idiomas().Atual();
}

void SegueIdiomaInterface(QWidget* janela) { i18n::AnexaControlador(janela); }
