#pragma once
// The new-field dialog of the fields editor.
#include <QDialog>

class TBoxCampoNovo : public QDialog {
    Q_OBJECT
public:
    explicit TBoxCampoNovo(QWidget* parent = nullptr);
};

extern TBoxCampoNovo* BoxCampoNovo;
