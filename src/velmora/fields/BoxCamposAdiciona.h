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

extern TBoxCamposAdiciona* BoxCamposAdiciona;
