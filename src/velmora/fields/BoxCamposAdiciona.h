#pragma once
// The dialog that adds a dataset's fields to the fields editor.
#include <QDialog>

class TBoxCamposAdiciona : public QDialog {
    Q_OBJECT
public:
    explicit TBoxCamposAdiciona(QWidget* parent = nullptr);
};

extern TBoxCamposAdiciona* BoxCamposAdiciona;
