#pragma once
// The fields editor of a dataset component.
#include <QWidget>

class TFormCampos : public QWidget {
    Q_OBJECT
public:
    explicit TFormCampos(QWidget* parent = nullptr);
};

extern TFormCampos* FormCampos;
