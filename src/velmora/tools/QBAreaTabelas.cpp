// The work area of the query builder and the boxes it holds.
#include "QBuilder.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

QBCaixaTabela::QBCaixaTabela(int i, const QString& titulo, const QStringList& campos, QWidget* pai)
    : QFrame(pai), indice(i)
{
    // The name is set once from the index given at construction: 2 gives Caixa2.
    setObjectName(QStringLiteral("Caixa%1").arg(i));
    setFrameShape(QFrame::Box);
    setAutoFillBackground(true);
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(2, 2, 2, 2);
    v->setSpacing(1);
    auto* h = new QHBoxLayout;
    Titulo = new QLabel(titulo, this);
    Titulo->setObjectName(QStringLiteral("Titulo"));
    Titulo->setCursor(Qt::SizeAllCursor);
    Titulo->setToolTip(QStringLiteral("Arraste para mover a tabela"));
    QFont f = Titulo->font();
    f.setBold(true);
    Titulo->setFont(f);
    BFechar = new QPushButton(QStringLiteral("×"), this);
    BFechar->setObjectName(QStringLiteral("BFechar"));
    BFechar->setToolTip(QStringLiteral("Retira a tabela da consulta"));
    BFechar->setFixedSize(18, 18);
    h->addWidget(Titulo, 1);
    h->addWidget(BFechar);
    v->addLayout(h);
    LCampos = new QListWidget(this);
    LCampos->setObjectName(QStringLiteral("LCampos"));
    LCampos->setSelectionMode(QAbstractItemView::NoSelection);
    LCampos->setToolTip(QStringLiteral("Clique marca o campo; arraste até um campo de outra tabela para juntá-las"));
    for (const QString& c : campos) {
        // Passing the list as parent both appends the item and hands its ownership to the list.
        auto* it = new QListWidgetItem(c, LCampos);
        // Ticked by a click on the row (the dialog does it), so a press can also start a join.
        it->setFlags(Qt::ItemIsEnabled);
        // Setting a state is what makes Qt draw the check box; an item without one shows plain
        // text.
        it->setCheckState(Qt::Unchecked);
    }
    // Shows ten rows at most, so 25 fields give a ten-row list that scrolls. With no fields the
    // row hint is -1, but it is multiplied by 0 and only the frame and margin remain.
    const int linhas = std::min<int>(int(campos.size()), 10);
    LCampos->setFixedHeight(LCampos->sizeHintForRow(0) * linhas + 2 * LCampos->frameWidth() + 2);
    v->addWidget(LCampos);
    // At least 160 pixels wide; a long title widens the box.
    resize(std::max(160, sizeHint().width()), sizeHint().height());
}

QListWidgetItem* QBCaixaTabela::Item(const QString& campo) const
{
    // The comparison is exact and case-sensitive, and callers must expect null when the field is
    // not listed.
    for (int i = 0; i < LCampos->count(); ++i)
        if (LCampos->item(i)->text() == campo) return LCampos->item(i);
    return nullptr;
}

QBAreaTabelas::QBAreaTabelas(QWidget* pai) : QWidget(pai)
{
    setObjectName(QStringLiteral("AreaTabelas"));
    setAutoFillBackground(true);
    // The area fills itself with the Window colour, so that role is given the Base colour used
    // behind text entry.
    QPalette p = palette();
    p.setColor(QPalette::Window, p.color(QPalette::Base));
    setPalette(p);
    setMinimumSize(1200, 800);
}

void QBAreaTabelas::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // Pinta is optional. What it draws lies beneath the table boxes, because Qt paints a parent
    // before its children.
    if (Pinta) Pinta(p);
}
