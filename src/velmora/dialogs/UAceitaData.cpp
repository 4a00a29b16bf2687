/*
 * Asks for a date and converts between day numbers and text in the locale's short format.
 * AceitaData fills the box, runs it through MostraBoxAceita and reads the edit back with LeData,
 * the same function that Valida uses for its check. PoeBotaoCalendario adds a drop-down calendar
 * to an edit and hands the picked date to a callback.
 */
#include "UAceitaData.h"

#include "platform/controls/ApplicationEvents.h"

#include <QCalendarWidget>
#include <QDate>
#include <QEvent>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QToolButton>
#include <QWidgetAction>

#include <cmath>

namespace {
// Day 0 of the count: 1 January 1900 is day 2, and earlier dates are negative.
const QDate kOrigem(1899, 12, 30);

QString FormatoCurto() { return QLocale().dateFormat(QLocale::ShortFormat); }
} // namespace

std::optional<TDateTime> LeData(const QString& texto)
{
    const QString limpo = texto.trimmed();
    QDate d = QLocale().toDate(limpo, FormatoCurto());
    if (!d.isValid()) {
        // A four-digit year where the format has two, as people type it.
        QString formato = FormatoCurto();
        // With a format such as "d/M/yy", "5/3/2024" fails the first reading and passes as
        // "d/M/yyyy".
        if (!formato.contains(QLatin1String("yyyy"))) formato.replace(QLatin1String("yy"), QLatin1String("yyyy"));
        d = QLocale().toDate(limpo, formato);
    }
    if (!d.isValid()) return std::nullopt;
    return TDateTime(kOrigem.daysTo(d));
}

QString TextoData(TDateTime data)
{
    // Drops NaN, infinities and huge values before the cast to an integer, which is undefined for
    // them.
    if (!std::isfinite(data) || std::fabs(data) > 3e6) return {};
    // Rounds down, also below zero: 3654.75 becomes 3654 and -1.25 becomes -2.
    const QDate d = kOrigem.addDays(qint64(std::floor(data)));
    return d.isValid() ? QLocale().toString(d, FormatoCurto()) : QString();
}

TBoxAceitaData::TBoxAceitaData(QWidget* parent)
    : TBoxAceita({.nome = QStringLiteral("boxAceitaData"),
                  .titulo = QStringLiteral("Data"),
                  .cliente = QSize(167, 102),
                  .rotulo = QStringLiteral("Informe a data"),
                  .entrada = QRect(24, 32, 113, 21),
                  .cancela = QPoint(8, 72),
                  .ok = QPoint(88, 72),
                  .esvaziaAoMostrar = false},
                 parent)
{
    EData = new QLineEdit;
    DefineEntrada(EData, QStringLiteral("EData"), QStringLiteral("Informe\na Data"));
    BCalendario = PoeBotaoCalendario(EData, [this](QDate d) {
        EData->setText(QLocale().toString(d, FormatoCurto()));
        EData->selectAll();
    });
}

namespace {
// Keeps the button at the edit's right end whatever size the edit takes.
class SegueEdit : public QObject {
public:
    SegueEdit(QLineEdit* edit, QToolButton* botao) : QObject(botao), edit_(edit), botao_(botao) { Posiciona(); }
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (o == edit_ && e->type() == QEvent::Resize) Posiciona();
        // Returning false lets the edit handle its own resize as well.
        return false;
    }
    void Posiciona()
    {
        // For an edit of 113 x 21 the button is 19 x 19 at x = 93, inside the 20 pixels that the
        // text margin keeps free.
        botao_->setGeometry(edit_->width() - 20, 1, 19, std::max(edit_->height() - 2, 1));
    }

private:
    QLineEdit* edit_;
    QToolButton* botao_;
};
} // namespace

QToolButton* PoeBotaoCalendario(QLineEdit* edit, std::function<void(QDate)> escolhe)
{
    auto* botao = new QToolButton(edit);
    botao->setObjectName(QStringLiteral("BCalendario"));
    botao->setText(QStringLiteral("..."));
    botao->setCursor(Qt::ArrowCursor);
    botao->setFocusPolicy(Qt::NoFocus);
    edit->setTextMargins(0, 0, 20, 0);
    // The filter is a child of the button, which is a child of the edit, so all go together.
    edit->installEventFilter(new SegueEdit(edit, botao));
    QObject::connect(botao, &QToolButton::clicked, botao, Guarded([edit, escolhe] {
        auto* menu = new QMenu(edit);
        menu->setAttribute(Qt::WA_DeleteOnClose);
        auto* calendario = new QCalendarWidget(menu);
        calendario->setObjectName(QStringLiteral("Calendario"));
        // A text that is no date leaves the calendar on its default selection.
        if (auto d = LeData(edit->text())) calendario->setSelectedDate(kOrigem.addDays(qint64(*d)));
        auto* acao = new QWidgetAction(menu);
        acao->setDefaultWidget(calendario);
        menu->addAction(acao);
        auto escolhido = Guarded([escolhe, menu](QDate d) {
            menu->close();
            escolhe(d);
        });
        // Both signals are needed: activated brings the Enter key, clicked a single mouse click.
        QObject::connect(calendario, &QCalendarWidget::activated, menu, escolhido);
        QObject::connect(calendario, &QCalendarWidget::clicked, menu, escolhido);
        menu->popup(edit->mapToGlobal(QPoint(0, edit->height())));
    }));
    return botao;
}

QString TBoxAceitaData::Valida() const { return LeData(EData->text()) ? QString() : QStringLiteral("Data Inválida!"); }

uint16_t AceitaData(TDateTime& data)
{
    auto* box = new TBoxAceitaData();
    // Later than 1 January 1910 (day 3654): shown; otherwise the edit starts empty.
    if (data > 3654.0) box->EData->setText(TextoData(data));
    // The box is still alive in this callback, so its edit can be read; any result other than 1
    // leaves `data` as it was.
    return MostraBoxAceita(box, [&](uint16_t resultado) {
        if (resultado == 1)
            if (auto d = LeData(box->EData->text())) data = *d;
    });
}
