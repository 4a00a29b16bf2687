#pragma once
// Every dialog of this module runs its modal loop through ExecutaModal, so
// tests can answer the dialog in place of a person.
#include <QDialog>
#include <functional>

// Runs `dialogo` modally and returns its modal result. Replaceable.
extern std::function<int(QDialog& dialogo)> ExecutaModalRotina;

int ExecutaModal(QDialog& dialogo);
