/*
 * Builds and runs the program's message boxes: a fixed-size window over a gradient, with a badge,
 * a read-only memo and buttons. The constructor copies the appearance and lays out everything but
 * the buttons; DefineTexto then fills the memo and picks its scroll bar from the wrapped line
 * count. MostraBox takes ownership of a box made with new, runs it modally and frees it, so a
 * caller must not touch the box afterwards.
 */
#include "BoxMensagem.h"
#include "platform/rtti/Font.h"

#include "platform/controls/Forms.h"
#include "velmora/app/Modal.h"

#include <QApplication>
#include <QFrame>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextLayout>
#include <algorithm>

std::function<void()> SomMensagemRotina = [] { QApplication::beep(); };

std::function<void(const QString& texto)> MensagemSimplesRotina = [](const QString& texto) {
    QMessageBox::information(nullptr, Application ? Application->Title() : QString(), texto);
};

namespace {
class TSelo : public QWidget {
public:
    // Keeps a reference, not a copy, so the appearance must outlive the badge; TBoxMensagem
    // therefore passes its own aparencia_, not its constructor argument.
    TSelo(const TBoxMensagem::Aparencia& a, QWidget* parent) : QWidget(parent), a_(a)
    {
        setObjectName(QStringLiteral("Selo"));
        setGeometry(a.Selo);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(Qt::black, 1));
        p.setBrush(a_.Cor);
        // One pixel less in width and height keeps the outline inside the widget instead of
        // clipped at the right and bottom.
        p.drawEllipse(rect().adjusted(0, 0, -1, -1));
        QFont f(a_.FonteSimbolo);
        f.setBold(true);
        f.setPixelSize(a_.TamanhoSimbolo);
        p.setFont(f);
        p.setPen(a_.CorSimbolo);
        p.drawText(rect(), Qt::AlignCenter, a_.Simbolo);
    }

private:
    const TBoxMensagem::Aparencia& a_;
};
} // namespace

QColor CorGradiente(QColor inicio, QColor fim, int i, int n)
{
    // No steps: the start colour, and no division by zero.
    if (n == 0) return inicio;
    // From 0 to 200 at step 50 of 145 a channel becomes 68 (10000 / 145, truncated); from 200 to 0
    // it becomes 200 - 68 = 132. Multiplying before dividing keeps the small steps.
    auto canal = [&](int a, int b) { return (a + i * (b - a) / n) & 0xFF; };
    return QColor(canal(inicio.red(), fim.red()), canal(inicio.green(), fim.green()),
                  canal(inicio.blue(), fim.blue()));
}

TBoxMensagem::TBoxMensagem(const Aparencia& aparencia, QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint),
      aparencia_(aparencia)
{
    setFixedSize(aparencia_.Largura, 145);
    Selo = new TSelo(aparencia_, this);

    Moldura = new QFrame(this);
    Moldura->setObjectName(QStringLiteral("Bevel1"));
    Moldura->setFrameStyle(QFrame::Box | QFrame::Sunken);
    Moldura->setGeometry(80, 8, 457, 101);

    Memo1 = new QTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setGeometry(88, 16, 441, 85);
    Memo1->setFrameStyle(QFrame::NoFrame);
    Memo1->setReadOnly(true);
    Memo1->setFocusPolicy(Qt::NoFocus);
    Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QFont f = rtti::InterfaceFont(8);
    f.setBold(true);
    f.setPixelSize(13);
    Memo1->setFont(f);
    QPalette pal = Memo1->palette();
    pal.setColor(QPalette::Base, aparencia_.FundoMensagem);
    pal.setColor(QPalette::Text, aparencia_.TextoMensagem);
    Memo1->setPalette(pal);
    Memo1->viewport()->setAutoFillBackground(true);

    const QRect tela = screen() ? screen()->availableGeometry() : QRect();
    if (tela.isValid()) move(tela.center() - QPoint(width() / 2, height() / 2));
}

QPushButton* TBoxMensagem::CriaBotao(const QString& nome, const QString& texto, int left, const QString& dica)
{
    auto* b = new QPushButton(texto, this);
    b->setObjectName(nome);
    b->setGeometry(left, 116, 89, 25);
    QFont f = rtti::InterfaceFont(8);
    f.setPixelSize(11);
    b->setFont(f);
    QPalette pal = b->palette();
    pal.setColor(QPalette::ButtonText, Qt::black);
    b->setPalette(pal);
    b->setToolTip(dica);
    return b;
}

void TBoxMensagem::DefineTexto(const QString& titulo, const QString& mensagem)
{
    setWindowTitle(titulo.left(255));
    QString texto = mensagem;
    texto.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    Memo1->setPlainText(texto);
    // Alignment belongs to the block, and setPlainText makes one block per line, so each is
    // centred in turn.
    for (QTextBlock b = Memo1->document()->begin(); b.isValid(); b = b.next()) {
        QTextCursor c(b);
        QTextBlockFormat fmt = b.blockFormat();
        fmt.setAlignment(Qt::AlignHCenter);
        c.setBlockFormat(fmt);
    }
    // Counted once the text is in place: five lines hide the bar, six show it.
    Memo1->setVerticalScrollBarPolicy(LinhasExibidas() < 6 ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAlwaysOn);
}

int TBoxMensagem::LinhasExibidas() const
{
    // Lines as the memo shows them: a long line wraps into several, and the
    // empty line after a trailing break shows nothing.
    QTextDocument* doc = Memo1->document();
    // Setting the width by hand lets the lines be counted before the box is shown.
    doc->setTextWidth(Memo1->width() - 2 * Memo1->frameWidth());
    doc->size();  // lays the whole document out
    int linhas = 0;
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
        // The text "a", break, "b", break makes three blocks but counts as 2 lines; an empty
        // message still counts as 1, because its last block is also the first.
        if (!b.next().isValid() && b.text().isEmpty() && b != doc->begin()) break;
        linhas += b.layout() ? std::max(1, b.layout()->lineCount()) : 1;
    }
    return linhas;
}

void TBoxMensagem::paintEvent(QPaintEvent*)
{
    // Top to bottom from black to the box's colour, one row per step.
    QPainter p(this);
    const int n = height();
    for (int i = 0; i <= n; ++i) p.fillRect(0, i, width(), 1, CorGradiente(Qt::black, aparencia_.Cor, i, n));
}

int MostraBox(TBoxMensagem* box, bool beep)
{
    std::unique_ptr<TBoxMensagem> dono(box);
    int resultado = 0;
    try {
        if (beep && SomMensagemRotina) SomMensagemRotina();
        resultado = ExecutaModal(*box);
    } catch (...) {
        // Freed before the events run, so pending repaints find the box already gone; the
        // exception then goes on to the caller.
        dono.reset();
        QApplication::processEvents();
        throw;
    }
    dono.reset();
    QApplication::processEvents();
    return resultado;
}
