#include "UAceitaData.h"

#include "platform/controls/ApplicationEvents.h"

#include <QCalendarWidget>
#include <QDate>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QToolButton>
#include <QWidgetAction>

#include <cmath>

namespace {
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
        if (!formato.contains(QLatin1String("yyyy"))) formato.replace(QLatin1String("yy"), QLatin1String("yyyy"));
        d = QLocale().toDate(limpo, formato);
    }
    if (!d.isValid()) return std::nullopt;
    return TDateTime(kOrigem.daysTo(d));
}

QString TextoData(TDateTime data)
{
    if (!std::isfinite(data) || std::fabs(data) > 3e6) return {};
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
    // The calendar button sits inside the edit's right end.
    BCalendario = new QToolButton(EData);
    BCalendario->setObjectName(QStringLiteral("BCalendario"));
    BCalendario->setText(QStringLiteral("..."));
    BCalendario->setCursor(Qt::ArrowCursor);
    BCalendario->setFocusPolicy(Qt::NoFocus);
    BCalendario->setGeometry(EData->width() - 20, 1, 19, EData->height() - 2);
    EData->setTextMargins(0, 0, 20, 0);
    connect(BCalendario, &QToolButton::clicked, this, Guarded([this] { MostraCalendario(); }));
}

void TBoxAceitaData::MostraCalendario()
{
    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    auto* calendario = new QCalendarWidget(menu);
    calendario->setObjectName(QStringLiteral("Calendario"));
    if (auto d = LeData(EData->text())) calendario->setSelectedDate(kOrigem.addDays(qint64(*d)));
    auto* acao = new QWidgetAction(menu);
    acao->setDefaultWidget(calendario);
    menu->addAction(acao);
    connect(calendario, &QCalendarWidget::activated, menu, Guarded([this, menu](QDate d) {
        EData->setText(QLocale().toString(d, FormatoCurto()));
        EData->selectAll();
        menu->close();
    }));
    connect(calendario, &QCalendarWidget::clicked, menu, Guarded([this, menu](QDate d) {
        EData->setText(QLocale().toString(d, FormatoCurto()));
        menu->close();
    }));
    menu->popup(EData->mapToGlobal(QPoint(0, EData->height())));
}

QString TBoxAceitaData::Valida() const { return LeData(EData->text()) ? QString() : QStringLiteral("Data Inválida!"); }

uint16_t AceitaData(TDateTime& data)
{
    auto* box = new TBoxAceitaData();
    // Later than 1 January 1910 (day 3654): shown; otherwise the edit starts empty.
    if (data > 3654.0) box->EData->setText(TextoData(data));
    return MostraBoxAceita(box, [&](uint16_t resultado) {
        if (resultado == 1)
            if (auto d = LeData(box->EData->text())) data = *d;
    });
}
