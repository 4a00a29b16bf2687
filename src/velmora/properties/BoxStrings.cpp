/*
 * Edits a string list as plain text in a modal dialog. EditaStrings joins the items into one text,
 * runs the dialog and writes the text back on Ok; until then the list itself is not touched. The
 * Converter button changes just the text in the memo, so Cancel discards that as well.
 */
#include "BoxStrings.h"
#include "platform/controls/ApplicationEvents.h"

#include "platform/rtti/Strings.h"
#include "velmora/app/Modal.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

TBoxStrings::TBoxStrings(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("BoxStrings"));
    setWindowTitle(QStringLiteral("Strings"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(540, 385);

    auto* raiz = new QVBoxLayout(this);
    auto* painel = new QFrame(this);
    painel->setFrameShape(QFrame::Panel);
    painel->setFrameShadow(QFrame::Sunken);
    auto* painelLayout = new QVBoxLayout(painel);
    painelLayout->setContentsMargins(2, 2, 2, 2);
    MStrings = new QPlainTextEdit(painel);
    MStrings->setObjectName(QStringLiteral("MStrings"));
    // Without wrapping, one line on screen is one item of the list.
    MStrings->setLineWrapMode(QPlainTextEdit::NoWrap);
    MStrings->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    MStrings->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    painelLayout->addWidget(MStrings);
    raiz->addWidget(painel);

    auto* botoes = new QHBoxLayout;
    BConverter = new QPushButton(QStringLiteral("Converter"), this);
    BOk = new QPushButton(QStringLiteral("&Ok"), this);
    BCancela = new QPushButton(QStringLiteral("&Cancela"), this);
    BConverter->setObjectName(QStringLiteral("BConverter"));
    BOk->setObjectName(QStringLiteral("BOk"));
    BCancela->setObjectName(QStringLiteral("BCancela"));
    BOk->setDefault(true);
    botoes->addWidget(BConverter);
    botoes->addStretch();
    botoes->addWidget(BOk);
    botoes->addWidget(BCancela);
    raiz->addLayout(botoes);

    connect(BOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(BCancela, &QPushButton::clicked, this, &QDialog::reject);
    // Upper-cases the whole text, not a selection. setPlainText also clears the memo's undo
    // history, so Cancel is the way back.
    connect(BConverter, &QPushButton::clicked, this, Guarded([this] { MStrings->setPlainText(MStrings->toPlainText().toUpper()); }));
}

bool EditaStrings(TStrings* lista)
{
    // A null list counts as not confirmed, and no dialog appears.
    if (!lista) return false;
    TBoxStrings caixa;
    // Items "a" and "b" become the two lines "a" and "b". An item that itself contains a line
    // break would come back as two.
    caixa.MStrings->setPlainText(lista->ToStringList().join(QLatin1Char('\n')));
    if (ExecutaModal(caixa) != QDialog::Accepted) return false;
    // Replaces the whole content, even when the text was confirmed unchanged.
    lista->SetText(caixa.MStrings->toPlainText());
    return true;
}
