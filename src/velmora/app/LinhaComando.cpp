/*
 * Defines the argument list the program shares, empty until something fills it.
 */
#include "LinhaComando.h"

QStringList ArgumentosPrograma;
