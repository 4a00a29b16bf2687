/*
 * Runs dialogs through a replaceable function, exec() by default; it must not be left empty, since
 * calling an empty one throws.
 */
#include "Modal.h"

std::function<int(QDialog&)> ExecutaModalRotina = [](QDialog& dialogo) { return dialogo.exec(); };

int ExecutaModal(QDialog& dialogo) { return ExecutaModalRotina(dialogo); }
