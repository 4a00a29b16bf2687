/*
 * Asks for a line of text through four boxes that differ in layout, length limit, upper-casing and
 * check. Each entry routine creates its box and passes it to Executa, which runs it through
 * MostraBoxAceita and copies the edit's text to the caller when the result is 1. Executa reads the
 * edit through Entrada, so each constructor has to call DefineEntrada.
 */
#include "UAceitaTexto.h"

#include <QLabel>
#include <QLineEdit>

namespace {
// A `maximo` of 0 keeps QLineEdit's own limit. The validator is a child of the edit and is freed
// with it.
QLineEdit* Edit(int maximo, bool maiusculas)
{
    auto* e = new QLineEdit;
    if (maximo > 0) e->setMaxLength(maximo);
    if (maiusculas) e->setValidator(new TMaiusculas(e));
    return e;
}

uint16_t Executa(TBoxAceita* box, QString& valor, int tamanhoMaximo)
{
    // Emptied before the box runs, so Cancel or an exception returns no old text.
    valor.clear();
    return MostraBoxAceita(box, [&](uint16_t resultado) {
        // A limit of 10 cuts a name of 50 characters to 10, while a limit of 300 still gives at
        // most 255. The max matters because left() with a negative length returns the whole
        // string; here a negative limit gives an empty one.
        if (resultado == 1) valor = box->Entrada->text().left(255).left(std::max(0, tamanhoMaximo));
    });
}
} // namespace

TBoxAceitaNomeDescricao::TBoxAceitaNomeDescricao(QWidget* parent)
    : TBoxAceita({.nome = QStringLiteral("boxAceitaNomeDescricao"),
                  .titulo = QStringLiteral("Nome/Descrição"),
                  .cliente = QSize(663, 134),
                  .rotulo = QStringLiteral("Informe o nome e/ou descrição"),
                  .entrada = QRect(24, 32, 625, 21),
                  .cancela = QPoint(501, 104),
                  .ok = QPoint(584, 104)},
                 parent)
{
    ENomeDescricao = Edit(50, true);
    DefineEntrada(ENomeDescricao, QStringLiteral("ENomeDescricao"), QStringLiteral("Informe o\nNome ou\na Descrição"));
    LNota = new QLabel(this);
    LNota->setObjectName(QStringLiteral("LNota"));
    LNota->setGeometry(24, 60, 625, 29);
    LNota->setText(QStringLiteral("Se você estiver procurando, coloque ponto ponto (..) no final do nome para procurar "
                                  "semelhante. Ex.: JOSE S.. procura todos os registros cujo nome começa com JOSE S."));
    LNota->setWordWrap(true);
    LNota->setAlignment(Qt::AlignCenter);
    QFont f = LNota->font();
    f.setBold(true);
    LNota->setFont(f);
    // Without the fill, the Window colour set below would not show.
    LNota->setAutoFillBackground(true);
    QPalette pal = LNota->palette();
    pal.setColor(QPalette::Window, QColor(0xF0, 0xFF, 0xFF));  // 16776176
    LNota->setPalette(pal);
}

QString TBoxAceitaNomeDescricao::Valida() const
{
    // Only an empty text is refused; blanks are not trimmed and count as a name.
    return ENomeDescricao->text().isEmpty() ? QStringLiteral("Informe o nome/descrição!") : QString();
}

TBoxAceitaDocumento::TBoxAceitaDocumento(QWidget* parent)
    : TBoxAceita({.nome = QStringLiteral("boxAceitaDocumento"),
                  .titulo = QStringLiteral("Documento"),
                  .cliente = QSize(182, 102),
                  .rotulo = QStringLiteral("Informe o Documento"),
                  .entrada = QRect(20, 32, 149, 21),
                  .cancela = QPoint(24, 72),
                  .ok = QPoint(104, 72)},
                 parent)
{
    EDocumento = Edit(0, false);
    // The edit takes far more than is returned: Executa cuts the text to 255 characters at most.
    EDocumento->setMaxLength(32767);
    DefineEntrada(EDocumento, QStringLiteral("EDocumento"), QStringLiteral("Informe\no Documento"));
}

QString TBoxAceitaDocumento::Valida() const
{
    return EDocumento->text().isEmpty() ? QStringLiteral("Informe o Documento!") : QString();
}

TBoxAceitaCodigo::TBoxAceitaCodigo(QWidget* parent)
    : TBoxAceita({.nome = QStringLiteral("boxAceitaCodigo"),
                  .titulo = QStringLiteral("Código"),
                  .cliente = QSize(168, 102),
                  .rotulo = QStringLiteral("Informe o Código"),
                  .entrada = QRect(28, 32, 113, 21),
                  .cancela = QPoint(8, 72),
                  .ok = QPoint(88, 72)},
                 parent)
{
    // Limited to 16 characters while typing, so a `tamanhoMaximo` of 16 or more cuts nothing.
    ECodigo = Edit(16, true);
    DefineEntrada(ECodigo, QStringLiteral("ECodigo"), QStringLiteral("Informe\no Código"));
}

QString TBoxAceitaCodigo::Valida() const
{
    return ECodigo->text().isEmpty() ? QStringLiteral("Informe o código!") : QString();
}

// Valida is not overridden, so "&Ok" accepts an empty text. With the guard off, the close icon
// works too and gives result 2. Both can leave `valor` empty, so only the result tells an empty
// lot number from a cancelled entry. Without the dialog border, the window also gets a system menu
// and a minimize button.
TBoxAceitaNumeroLote::TBoxAceitaNumeroLote(QWidget* parent)
    : TBoxAceita({.nome = QStringLiteral("boxAceitaNumeroLote"),
                  .titulo = QStringLiteral("Número do Lote"),
                  .cliente = QSize(236, 103),
                  .rotulo = QStringLiteral("Informe o Número do Lote"),
                  .entrada = QRect(32, 32, 161, 21),
                  .cancela = QPoint(64, 72),
                  .ok = QPoint(152, 72),
                  .bordaDialogo = false,
                  .guardaFechamento = false},
                 parent)
{
    ENumeroLote = Edit(0, true);
    ENumeroLote->setMaxLength(32767);
    DefineEntrada(ENumeroLote, QStringLiteral("ENumeroLote"), QStringLiteral("Informe o Número\ndo Lote"));
}

uint16_t AceitaNomeDescricao(QString& valor, int tamanhoMaximo)
{
    return Executa(new TBoxAceitaNomeDescricao(), valor, tamanhoMaximo);
}
uint16_t AceitaDocumento(QString& valor, int tamanhoMaximo) { return Executa(new TBoxAceitaDocumento(), valor, tamanhoMaximo); }
uint16_t AceitaCodigo(QString& valor, int tamanhoMaximo) { return Executa(new TBoxAceitaCodigo(), valor, tamanhoMaximo); }
uint16_t AceitaNumeroLote(QString& valor, int tamanhoMaximo)
{
    return Executa(new TBoxAceitaNumeroLote(), valor, tamanhoMaximo);
}
