/*
 * Replaces Qt's tooltips with balloons by filtering the events of the whole application. Enter and
 * Leave events lead to Reavalia, which finds the control under the pointer and starts a
 * single-shot timer; when it fires, Mostra checks the control again and shows the balloon. A
 * click, key or wheel turn stops the timer, and only a change of control starts it again.
 */
#include "DicasBalao.h"
#include "ImagemProduto.h"
#include "platform/controls/Forms.h"

#include <QApplication>
#include <QBuffer>
#include <QCursor>
#include <QEvent>
#include <QPalette>
#include <QToolTip>
#include <QWidget>

namespace {
// The control whose hint counts at `w`: the nearest one, going up to the window, that has one.
QWidget* DonoDaDica(QWidget* w)
{
    // The window itself is still examined, but the search stops there, so a dialog does not take
    // the hint of its parent window.
    for (; w; w = w->isWindow() ? nullptr : w->parentWidget())
        if (!w->toolTip().isEmpty()) return w;
    return nullptr;
}

QString IconeEmLinha()
{
    static const QString icone = [] {
        QByteArray png;
        QBuffer b(&png);
        b.open(QIODevice::WriteOnly);
        IconeProduto().pixmap(16, 16).save(&b, "PNG");
        return QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png.toBase64());
    }();
    return icone;
}
} // namespace

TDicasBalao::TDicasBalao(QObject* parent) : QObject(parent), Cabecalho(QStringLiteral("Velmora"))
{
    espera_.setSingleShot(true);
    connect(&espera_, &QTimer::timeout, this, &TDicasBalao::Mostra);
    QPalette pal = QToolTip::palette();
    pal.setColor(QPalette::ToolTipBase, QColor(Qt::yellow));
    pal.setColor(QPalette::ToolTipText, QColor(Qt::black));
    QToolTip::setPalette(pal);
    if (qApp) qApp->installEventFilter(this);
}

TDicasBalao::~TDicasBalao()
{
    if (qApp) qApp->removeEventFilter(this);
}

QString TDicasBalao::TextoBalao(const QString& dica) const
{
    // The hint is escaped before its line ends become <br>, or the tags would show as text. "\r\n"
    // is replaced before "\n" so that no stray "\r" remains.
    return QStringLiteral("<table cellspacing=\"2\"><tr><td valign=\"top\"><img src=\"%1\" width=\"16\" height=\"16\"></td>"
                          "<td><b>%2</b><br>%3</td></tr></table>")
        .arg(IconeEmLinha(), Cabecalho.toHtmlEscaped(),
             dica.toHtmlEscaped().replace(QStringLiteral("\r\n"), QStringLiteral("<br>")).replace(u'\n', QStringLiteral("<br>")));
}

bool TDicasBalao::eventFilter(QObject* objeto, QEvent* evento)
{
    switch (evento->type()) {
    case QEvent::ToolTip:
        // Qt's own hint would come later and stay longer: ours takes its place.
        if (auto* w = qobject_cast<QWidget*>(objeto); w && !w->toolTip().isEmpty()) return true;
        break;
    case QEvent::Enter:
    case QEvent::Leave:
        if (objeto->isWidgetType()) Reavalia();
        break;
    case QEvent::MouseButtonPress:
    case QEvent::KeyPress:
    case QEvent::Wheel:
        espera_.stop();
        if (mostrado_) QToolTip::hideText();
        mostrado_ = true;  // not again until the pointer goes to another control
        break;
    default:
        break;
    }
    return QObject::eventFilter(objeto, evento);
}

void TDicasBalao::Reavalia()
{
    // The pointer's position decides, not the event's object, since a Leave event names the
    // control just left.
    QWidget* novo = DonoDaDica(QApplication::widgetAt(QCursor::pos()));
    if (novo == alvo_) return;
    alvo_ = novo;
    mostrado_ = false;
    espera_.stop();
    if (Application && !Application->ShowHint()) return;
    if (alvo_) espera_.start(Application ? Application->HintPause() : HintPause);
}

void TDicasBalao::Mostra()
{
    // During the wait the control may have been destroyed, which empties the QPointer, or hidden,
    // or have lost its hint.
    if (!alvo_ || !alvo_->isVisible() || alvo_->toolTip().isEmpty()) return;
    if (!alvo_->rect().contains(alvo_->mapFromGlobal(QCursor::pos()))) return;
    mostrado_ = true;
    QToolTip::showText(QCursor::pos(), TextoBalao(alvo_->toolTip()), alvo_, {},
                       Application ? Application->HintHidePause() : HintHidePause);
}
