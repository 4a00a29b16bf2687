#pragma once
// The string-list dialog: edits the lines of a memo, the items of a list or
// the text of a query as one block of text.
#include <QDialog>

class QPlainTextEdit;
class QPushButton;
class TStrings;

class TBoxStrings : public QDialog {
    Q_OBJECT
public:
    explicit TBoxStrings(QWidget* parent = nullptr);

    QPlainTextEdit* MStrings = nullptr;
    QPushButton* BOk = nullptr;
    QPushButton* BCancela = nullptr;
    QPushButton* BConverter = nullptr;
};

// Edits `lista` in the dialog; true when confirmed (the lines are then
// replaced), false with the list untouched otherwise.
bool EditaStrings(TStrings* lista);
