#pragma once
// The property editor tool window.
#include <QWidget>

class TFormPropriedades : public QWidget {
    Q_OBJECT
public:
    explicit TFormPropriedades(QWidget* parent = nullptr);
};

extern TFormPropriedades* FormPropriedades;
