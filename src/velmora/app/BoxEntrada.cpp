/*
 * Builds one fixed-layout window that serves first as the start-up splash and, reshaped, as the
 * about box. The constructor creates the controls of both forms, leaving the button and the
 * settings text outside the splash's client area. Start-up code moves the bar through
 * AvancaProgresso, which reaches the window by the shared pointer BoxEntrada and does nothing
 * while it is null. MostraSobre points that same pointer at a fresh window, turns it into the
 * about box before running it modally, then deletes it and clears the pointer.
 */
#include "BoxEntrada.h"
#include "platform/controls/ApplicationEvents.h"

#include "Configuracao.h"
#include "ImagemProduto.h"
#include "Modal.h"

#include <QDir>
#include <QFrame>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>

TBoxEntrada* BoxEntrada = nullptr;
std::function<void()> MostraSobreRotina = MostraSobre;

namespace {
// The parent owns the label, and the coordinates are relative to that parent, not to the whole
// window.
QLabel* Rotulo(QWidget* pai, const QString& nome, const QString& texto, int left, int top,
               int largura, int altura)
{
    auto* l = new QLabel(texto, pai);
    l->setObjectName(nome);
    l->setGeometry(left, top, largura, altura);
    return l;
}
} // namespace

TBoxEntrada::TBoxEntrada(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("BoxEntrada"));
    setWindowTitle(QStringLiteral("Sobre"));
    setAttribute(Qt::WA_QuitOnClose, false);  // closing the about box never ends the program
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    setAutoFillBackground(true);

    PQuadro = new QFrame(this);
    PQuadro->setObjectName(QStringLiteral("PQuadro"));
    PQuadro->setFrameShape(QFrame::Box);
    PQuadro->setFrameShadow(QFrame::Sunken);
    PQuadro->setGeometry(4, 4, 329, 170);

    ImgProduto = new TImagemProduto(PQuadro);
    ImgProduto->setObjectName(QStringLiteral("ImgProduto"));
    ImgProduto->setGeometry(10, 10, 84, 84);

    LProduto = Rotulo(PQuadro, QStringLiteral("LProduto"), QStringLiteral("Velmora"), 108, 8, 210, 40);
    QFont f = LProduto->font();
    f.setPointSize(22);
    f.setBold(true);
    f.setUnderline(true);
    LProduto->setFont(f);
    QPalette navy = LProduto->palette();
    navy.setColor(QPalette::WindowText, QColor(0x00, 0x00, 0x80));
    LProduto->setPalette(navy);

    LVersao = Rotulo(PQuadro, QStringLiteral("LVersao"), QStringLiteral("Versão 4.0"), 110, 52, 200, 18);
    QFont fv = LVersao->font();
    fv.setBold(true);
    LVersao->setFont(fv);
    LPlataforma = Rotulo(PQuadro, QStringLiteral("LPlataforma"), QStringLiteral("For Windows"), 110, 72, 200, 18);

    LFabricante = Rotulo(PQuadro, QStringLiteral("LFabricante"), QString::fromUtf8(NomeFabricante), 10, 104, 310, 18);
    LEndereco = Rotulo(PQuadro, QStringLiteral("LEndereco"), QString::fromUtf8(EnderecoWebFabricante), 10, 124, 310, 18);
    LContato = Rotulo(PQuadro, QStringLiteral("LContato"), QString::fromUtf8(ContatoFabricante), 10, 144, 310, 18);

    GAgradecimentos = new QGroupBox(QStringLiteral("Agradecimentos"), this);
    GAgradecimentos->setObjectName(QStringLiteral("GAgradecimentos"));
    GAgradecimentos->setGeometry(4, 180, 329, 130);
    const QString agradecimentos[] = {
        QStringLiteral("À equipe do Qt, pela biblioteca de interface"),
        QStringLiteral("Às comunidades SQLite, PostgreSQL e Firebird"),
        QStringLiteral("Aos autores de QScintilla, zint e libxlsxwriter"),
        QStringLiteral("A todos os usuários que enviaram sugestões"),
    };
    // Rows are 24 pixels apart: the four labels start at 24, 48, 72 and 96, and the last ends at
    // 114, inside the 130-pixel group box.
    int top = 24;
    int n = 1;
    for (const QString& texto : agradecimentos) {
        Rotulo(GAgradecimentos, QStringLiteral("LAgradecimento%1").arg(n++), texto, 10, top, 312, 18);
        top += 24;
    }

    Progresso = new QProgressBar(this);
    Progresso->setObjectName(QStringLiteral("Progresso"));
    Progresso->setGeometry(4, 316, 325, 16);
    Progresso->setRange(0, 10);
    // A new bar stands one below its minimum, so without this the first step would only reach 0.
    // Steps past 10 are ignored by QProgressBar, which leaves the bar full.
    Progresso->setValue(0);
    Progresso->setTextVisible(false);

    BOk = new QPushButton(QStringLiteral("&Ok"), this);
    BOk->setObjectName(QStringLiteral("BOk"));
    BOk->setGeometry(416, 256, 75, 25);
    BOk->setToolTip(QStringLiteral("Fecha\r\nDiálogo"));
    BOk->setVisible(false);
    BOk->setEnabled(false);
    connect(BOk, &QPushButton::clicked, this, Guarded([this] { done(QDialog::Accepted); }));

    // Filled by the about box only: the splash never shows this part.
    LConfiguracao = Rotulo(this, QStringLiteral("LConfiguracao"), QString(), 345, 12, 207, 200);
    LConfiguracao->setWordWrap(true);
    LConfiguracao->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    // The size must be set before centring, which reads width() and height(). The bar ends at 316
    // + 16 = 332, just inside the 334-pixel height.
    DefineAreaCliente(337, 334);
    CentraNaTela();
}

void TBoxEntrada::DefineAreaCliente(int largura, int altura) { setFixedSize(largura, altura); }

// Without a primary screen the window stays where it is. On a 1920x1080 screen at the origin, the
// 337x334 splash goes to (791, 373).
void TBoxEntrada::CentraNaTela()
{
    if (const QScreen* tela = QGuiApplication::primaryScreen()) {
        const QRect g = tela->geometry();
        move(g.left() + (g.width() - width()) / 2, g.top() + (g.height() - height()) / 2);
    }
}

void AvancaProgresso()
{
    if (!BoxEntrada) return;
    // QProgressBar repaints at once on each step, and start-up steps follow
    // one another faster than anyone sees: the bar is painted once, with the
    // next events, at the value it has reached by then.
    QProgressBar* barra = BoxEntrada->Progresso;
    const bool pintava = barra->updatesEnabled();
    barra->setUpdatesEnabled(false);
    barra->setValue(barra->value() + 1);
    // Restores the earlier state instead of forcing true, so a bar whose updates were already off
    // stays that way. Turning updates back on is what queues the repaint.
    barra->setUpdatesEnabled(pintava);
}

void MostraSobre()
{
    BoxEntrada = new TBoxEntrada();
    // Replaces the whole flag set, which drops the frameless hint. It comes before the window is
    // shown because changing flags hides a visible widget.
    BoxEntrada->setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                               Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    BoxEntrada->Progresso->setEnabled(false);
    BoxEntrada->Progresso->setVisible(false);
    BoxEntrada->BOk->setEnabled(true);
    BoxEntrada->BOk->setVisible(true);
    // The two-argument arg() fills both places in one pass, so a "%2" inside the path is left
    // alone.
    BoxEntrada->LConfiguracao->setText(
        QStringLiteral("Configurações em:\n%1\n\n%2")
            .arg(QDir::toNativeSeparators(CaminhoIni()),
                 IniPortatil() ? QStringLiteral("(ao lado do programa)")
                               : QStringLiteral("(pasta de configuração do usuário)")));
    // The text ends at 345 + 207 = 552, so 560 brings it and the button into view. The constructor
    // centred the narrower size, hence the second centring.
    BoxEntrada->DefineAreaCliente(560, 330);
    BoxEntrada->CentraNaTela();
    // Freed even when the modal loop throws.
    struct Libera {
        ~Libera()
        {
            delete BoxEntrada;
            BoxEntrada = nullptr;
        }
    } libera;
    ExecutaModal(*BoxEntrada);
}
