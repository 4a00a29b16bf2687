#pragma once
// The Fields tab of the property editor: the fields of every query and table
// of the design surface, one "dataset.field" line each, memo and blob fields
// marked with "*". A click on a line makes the next data-aware report text
// (or memo, for a marked line) dropped on the surface show that field.
#include <QWidget>

class QListWidget;
class TComponent;
class TFormPropriedades;

class TAbaCampos : public QWidget {
    Q_OBJECT
public:
    TAbaCampos(TFormPropriedades* inspetor, QWidget* parent);

    QListWidget* LCamposDisponiveis = nullptr;
    TComponent* DataSetCampos = nullptr;  // the dataset being listed, while the list is built

    // Rebuilds the list (each time the tab shows).
    void TabSheet3Show();
    void LCamposDisponiveisClick();

private:
    TFormPropriedades* inspetor_;
};
