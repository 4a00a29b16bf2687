#pragma once
// The date box and its entry routine.
#include "BoxAceita.h"

#include <QDate>
#include <functional>

class QToolButton;

class TBoxAceitaData : public TBoxAceita {
    Q_OBJECT
public:
    explicit TBoxAceitaData(QWidget* parent = nullptr);
    QLineEdit* EData = nullptr;
    QToolButton* BCalendario = nullptr;  // drops a calendar that fills the edit

protected:
    QString Valida() const override;

};

// Puts a calendar button inside the right end of `edit` (it follows the
// edit's size); a date picked on the calendar that drops from it goes to
// `escolhe`. The calendar opens on the date the edit holds, if any.
QToolButton* PoeBotaoCalendario(QLineEdit* edit, std::function<void(QDate)> escolhe);

// A date as days since 30 December 1899, the fraction being the time of day.
using TDateTime = double;

// The text in the short date format, converted; nothing when it is not a date.
std::optional<TDateTime> LeData(const QString& texto);
QString TextoData(TDateTime data);

// `data` fills the edit when it is later than 1 January 1910; on OK it gets
// the typed date (time 0), on Cancel it stays. 1 for OK, 2 for Cancel.
uint16_t AceitaData(TDateTime& data);
