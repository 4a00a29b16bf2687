#pragma once
// Hidden window that keeps the parameter values table open from start-up to
// exit. It is never shown.
#include <QWidget>

class TFormParametrosValores : public QWidget {
    Q_OBJECT
public:
    explicit TFormParametrosValores(QWidget* parent = nullptr);
};

extern TFormParametrosValores* FormParametrosValores;
