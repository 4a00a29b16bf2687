#pragma once
// The dialog in which the user picks, among a dataset's field definitions
// that have no field yet, the ones to add. The fields editor fills its list
// before showing it and reads the chosen items after it closed with OK.
#include <QDialog>
#include <QStringList>

class QListWidget;
class QPushButton;

class TBoxCamposAdiciona : public QDialog {
    Q_OBJECT
public:
    explicit TBoxCamposAdiciona(QWidget* parent = nullptr);

    QListWidget* LCamposDisponiveis = nullptr;
    QPushButton *BOk = nullptr, *BCancela = nullptr;

    // The chosen items, in list order.
    QStringList Selecionados() const;

protected:
    void showEvent(QShowEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
};

// Made the first time the dialog is asked for, not at start-up: nullptr until then.
extern TBoxCamposAdiciona* BoxCamposAdiciona;
// The add-fields dialog, made on the first call with the settings of the
// other long-lived windows (it never ends the program; its texts follow the
// interface's language).
TBoxCamposAdiciona* CaixaCamposAdiciona();
