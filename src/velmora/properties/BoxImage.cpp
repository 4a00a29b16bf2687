/*
 * Shows a picture on a white panel and lets the user load another, save it or clear it. The dialog
 * works on its own Figura: a caller fills it, runs Executa, and on acceptance copies the result
 * back, so a cancel costs the caller nothing. Opening and clearing both change Figura and then
 * redraw through Mostra. Failures while loading or saving are reported from the handler and leave
 * the dialog open.
 */
#include "BoxImage.h"
#include "platform/controls/ApplicationEvents.h"

#include "platform/controls/Dialogs.h"
#include "platform/controls/Forms.h"
#include "platform/rtti/Graphics.h"
#include "velmora/app/Idioma.h"
#include "velmora/app/Modal.h"

#include <QFileInfo>
#include <QFrame>
#include <QImageWriter>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

TBoxImage* BoxImage = nullptr;

TBoxImage* CaixaImagem() { return JanelaSobDemanda(BoxImage); }

namespace {
// BMP first, as the dialog always offered; PNG and JPEG as users expect today.
const char* const FiltroImagens =
    "BitMap (*.BMP)|*.BMP;*.bmp|PNG (*.PNG)|*.PNG;*.png|JPEG (*.JPG)|*.JPG;*.JPEG;*.jpg;*.jpeg";

// With no Application object the message still reaches the Qt log.
void Relata(const std::exception& e)
{
    if (Application) Application->HandleException(e);
    else qWarning("%s", e.what());
}
} // namespace

TBoxImage::TBoxImage(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("BoxImage"));
    setWindowTitle(QStringLiteral("Image"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowCloseButtonHint);
    setFixedSize(352, 315);
    // Owned by the dialog through a plain pointer, hence the delete in the destructor.
    Figura = new TPicture();

    auto* painel = new QFrame(this);
    painel->setFrameShape(QFrame::Panel);
    painel->setFrameShadow(QFrame::Sunken);
    painel->setAutoFillBackground(true);
    QPalette pal = painel->palette();
    pal.setColor(QPalette::Window, Qt::white);
    painel->setPalette(pal);
    painel->setGeometry(8, 8, 229, 229);
    Imagem = new QLabel(painel);
    Imagem->setObjectName(QStringLiteral("Imagem"));
    Imagem->setAlignment(Qt::AlignCenter);
    Imagem->setGeometry(4, 4, 221, 221);

    auto botao = [this](const char* nome, const char* texto, int x, int y) {
        auto* b = new QPushButton(QString::fromUtf8(texto), this);
        b->setObjectName(QString::fromLatin1(nome));
        b->setGeometry(x, y, 91, 25);
        return b;
    };
    BAbre = botao("BAbre", "&Abre...", 252, 8);
    BSalva = botao("BSalva", "&Salva...", 252, 40);
    BLimpa = botao("BLimpa", "&Limpa", 252, 72);
    BOk = botao("BOk", "&Ok", 160, 280);
    BCancela = botao("BCancela", "&Cancela", 252, 280);
    BOk->setDefault(true);

    // The owner of both file dialogs, which have no Qt parent; deleting it in the destructor frees
    // them.
    dialogos_ = new TComponent(nullptr);
    DAbre = new TOpenDialog(dialogos_);
    DSalva = new TSaveDialog(dialogos_);
    // The cast gives the braced list one element type, so both dialogs share the same extension
    // and filter setup.
    for (TOpenDialog* d : {DAbre, static_cast<TOpenDialog*>(DSalva)}) {
        d->SetDefaultExt(QStringLiteral("BMP"));
        d->SetFilter(QString::fromLatin1(FiltroImagens));
    }

    connect(BAbre, &QPushButton::clicked, this, Guarded([this] { BAbreClick(); }));
    connect(BSalva, &QPushButton::clicked, this, Guarded([this] { BSalvaClick(); }));
    connect(BLimpa, &QPushButton::clicked, this, Guarded([this] { BLimpaClick(); }));
    connect(BOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(BCancela, &QPushButton::clicked, this, &QDialog::reject);
}

TBoxImage::~TBoxImage()
{
    delete dialogos_;
    delete Figura;
}

int TBoxImage::Executa()
{
    // Set again on each run, because the dialog is reused and an earlier BLimpaClick may have left
    // it null.
    ImagemAtual = Figura;
    Mostra();
    return ExecutaModal(*this);
}

void TBoxImage::Mostra()
{
    // A null image gives an empty pixmap, which wipes whatever the label showed before.
    const QImage& img = Figura->Image();
    Imagem->setPixmap(img.isNull() ? QPixmap() : QPixmap::fromImage(img));
}

void TBoxImage::BAbreClick()
{
    if (!DAbre->Execute()) return;
    try {
        TPicture lida;
        lida.LoadFromFile(DAbre->FileName());  // the picture stays as it was when this fails
        Figura->Assign(&lida);
        Mostra();
    } catch (const std::exception& e) {
        Relata(e);
    }
}

void TBoxImage::BSalvaClick()
{
    if (!DSalva->Execute()) return;
    try {
        // The file gets the format its name asks for.
        const QString nome = DSalva->WithDefaultExt(DSalva->FileName());
        // "Foto.JPG" gives "jpg", the lower-case form in which Qt lists its formats. A suffix Qt
        // cannot write goes to the picture's own SaveToFile below.
        const QByteArray formato = QFileInfo(nome).suffix().toLower().toLatin1();
        if (QImageWriter::supportedImageFormats().contains(formato)) {
            // QImage::save reports failure by returning false; the throw turns that into the same
            // report as other errors.
            if (!Figura->Image().save(nome, formato.constData()))
                throw EInvalidGraphic(QStringLiteral("Cannot create file \"%1\"").arg(nome));
        } else {
            Figura->SaveToFile(nome);
        }
    } catch (const std::exception& e) {
        Relata(e);
    }
}

void TBoxImage::BLimpaClick()
{
    Figura->Clear();
    ImagemAtual = nullptr;
    Mostra();
}
