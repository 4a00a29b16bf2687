#pragma once
// The picture editor dialog.
#include <QDialog>

class TBoxImage : public QDialog {
    Q_OBJECT
public:
    explicit TBoxImage(QWidget* parent = nullptr);
};

extern TBoxImage* BoxImage;
