/*
 * Asks how a report should be mailed, writes it to a temporary folder in the chosen format and
 * hands it to TSendMail as an attachment. EnviaRelatorio drives it all: it looks up which formats
 * can be written, lets the dialog offer only those, and acts on the choice once the dialog is
 * accepted. The dialog only collects answers; it neither saves nor sends. The folder goes when
 * EnviaRelatorio returns, except after a successful hand-over to the desktop's mail client, when
 * it is listed for removal as the application quits.
 */
#include "SendMailOptions.h"
#include "platform/rtti/Font.h"
#include "AutoImprimivel.h"
#include "SendMail.h"

#include "platform/report/filters/SaveFilters.h"
#include "velmora/app/Configuracao.h"
#include "velmora/app/Modal.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTemporaryDir>

// Called anew on each send, so a replacement takes effect from the next one. An empty path turns
// the self-printing format off.
std::function<QString()> VisualizadorRotina = [] { return VisualizadorAutoImprimivel(); };
std::function<QString()> CaminhoIniEmailRotina = [] { return CaminhoIni(); };
std::function<void(const QString&)> ErroEnvioRotina = [](const QString& mensagem) {
    QMessageBox::critical(QApplication::activeWindow(), QStringLiteral("ERRO"), mensagem);
};

namespace {
// The self-printing file runs on the systems the viewer is built for.
const QString kExtensaoAutoImprimivel = QStringLiteral(".run");

QLabel* Rotulo(QWidget* pai, const char* nome, const QString& texto, int x, int y)
{
    auto* l = new QLabel(texto, pai);
    l->setObjectName(QString::fromLatin1(nome));
    l->move(x, y);
    l->adjustSize();
    return l;
}
} // namespace

TFormSendMailOptions::TFormSendMailOptions(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FormSendMailOptions"));
    setWindowTitle(QStringLiteral("Enviar relatório via E-mail"));
    setFixedSize(393, 274);  // the client area of a 401 x 308 window
    // The sizes below were made for an 8-point interface font.
    setFont(rtti::InterfaceFont(8));
    Rotulo(this, "LabelDestinatarios", QStringLiteral("Destinatário(s):"), 11, 8);
    EditDestinatarios = new QLineEdit(this);
    EditDestinatarios->setObjectName(QStringLiteral("EditDestinatarios"));
    EditDestinatarios->setGeometry(11, 24, 370, 21);
    Rotulo(this, "LabelSepare", QStringLiteral("Separe vários destinatários com ponto-e-vírgula \";\"."), 12, 48);
    Rotulo(this, "LabelAssunto", QStringLiteral("Linha de assunto:"), 11, 68);
    EditAssunto = new QLineEdit(this);
    EditAssunto->setObjectName(QStringLiteral("EditAssunto"));
    EditAssunto->setGeometry(11, 84, 370, 21);
    GroupBoxFormato = new QGroupBox(QStringLiteral(" Escolha o formato do relatório: "), this);
    GroupBoxFormato->setObjectName(QStringLiteral("GroupBoxFormato"));
    GroupBoxFormato->setGeometry(12, 112, 237, 89);
    // Coordinates are relative to the group box. Sharing that parent is also what makes the four
    // buttons exclude one another.
    auto radio = [this](const char* nome, const QString& texto, int y) {
        auto* r = new QRadioButton(texto, GroupBoxFormato);
        r->setObjectName(QLatin1String(nome));
        r->setGeometry(8, y, 217, 17);
        return r;
    };
    RadioButtonEXE = radio("RadioButtonEXE", QStringLiteral("Auto-imprimível"), 16);
    RadioButtonPDF = radio("RadioButtonPDF", QStringLiteral("Documento PDF (Acrobat Reader)"), 32);
    RadioButtonRTF = radio("RadioButtonRTF", QStringLiteral("Formato RichText (Word e OpenOffice)"), 48);
    RadioButtonHTM = radio("RadioButtonHTM", QStringLiteral("Página Web (HTML)"), 64);
    RadioButtonEXE->setChecked(true);
    // Where the interface font is wider than the one these sizes were made
    // for, the box grows so that no format name is cut.
    int largura = 217;
    for (QRadioButton* r : {RadioButtonEXE, RadioButtonPDF, RadioButtonRTF, RadioButtonHTM}) largura = qMax(largura, r->sizeHint().width());
    for (QRadioButton* r : {RadioButtonEXE, RadioButtonPDF, RadioButtonRTF, RadioButtonHTM}) r->resize(largura, 17);
    // The 20 extra pixels keep the original proportion (217 + 20 = 237). The limit of 370 matches
    // the edit fields and keeps the box inside the window: 12 + 370 = 382 of 393.
    GroupBoxFormato->resize(qMin(largura + 20, 370), 89);
    CheckBoxAbrir = new QCheckBox(QStringLiteral("Abrir a mensagem para configurar outras opções"), this);
    CheckBoxAbrir->setObjectName(QStringLiteral("CheckBoxAbrir"));
    CheckBoxAbrir->setGeometry(12, 212, 301, 17);
    CheckBoxAbrir->setChecked(true);
    auto* painel = new QWidget(this);
    painel->setObjectName(QStringLiteral("PanelBotoes"));
    painel->setGeometry(0, height() - 41, width(), 41);
    BitBtnEnviar = new QPushButton(QStringLiteral("&Enviar"), painel);
    BitBtnEnviar->setObjectName(QStringLiteral("BitBtnEnviar"));
    BitBtnEnviar->setGeometry(212, 4, 82, 25);
    BitBtnEnviar->setDefault(true);
    BitBtnCancelar = new QPushButton(QStringLiteral("&Cancelar"), painel);
    BitBtnCancelar->setObjectName(QStringLiteral("BitBtnCancelar"));
    BitBtnCancelar->setGeometry(300, 4, 82, 25);
    // Accepting only closes the dialog with its result; the fields are read afterwards by
    // EnviaRelatorio, while the dialog object still exists.
    connect(BitBtnEnviar, &QPushButton::clicked, this, &QDialog::accept);
    connect(BitBtnCancelar, &QPushButton::clicked, this, &QDialog::reject);  // Esc rejects too
}

void TFormSendMailOptions::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    if (QScreen* tela = screen()) move(tela->availableGeometry().center() - rect().center());
    EditDestinatarios->setFocus();
}

// Relies on the self-printing button being checked, as the constructor leaves it. If that format
// is available the selection stays; otherwise it moves to the first enabled one in the order PDF,
// RTF, HTML. With only RTF and HTML enabled, RTF is chosen. With none, nothing stays checked and
// ExtensaoEscolhida returns an empty text.
void TFormSendMailOptions::HabilitaFormatos(bool autoImprimivel, bool pdf, bool rtf, bool htm)
{
    RadioButtonEXE->setEnabled(autoImprimivel);
    RadioButtonPDF->setEnabled(pdf);
    RadioButtonRTF->setEnabled(rtf);
    RadioButtonHTM->setEnabled(htm);
    if (autoImprimivel) return;
    for (QRadioButton* r : {RadioButtonPDF, RadioButtonRTF, RadioButtonHTM})
        if (r->isEnabled()) { r->setChecked(true); return; }
    // A checked radio button stays checked in its group unless the group lets go.
    RadioButtonEXE->setAutoExclusive(false);
    RadioButtonEXE->setChecked(false);
    RadioButtonEXE->setAutoExclusive(true);
}

// Looks at what is checked, not at what is enabled, so HabilitaFormatos must have run first. The
// result is both the attachment's suffix and the key by which EnviaRelatorio picks the writer.
QString TFormSendMailOptions::ExtensaoEscolhida() const
{
    if (RadioButtonEXE->isChecked()) return kExtensaoAutoImprimivel;
    if (RadioButtonPDF->isChecked()) return QStringLiteral(".pdf");
    if (RadioButtonRTF->isChecked()) return QStringLiteral(".rtf");
    if (RadioButtonHTM->isChecked()) return QStringLiteral(".htm");
    return {};
}

QString VisualizadorAutoImprimivel()
{
    const QString nome = QStringLiteral("velmora-preview");
    for (const QString& pasta : {QDir::currentPath(), QCoreApplication::applicationDirPath()}) {
        const QFileInfo f(QDir(pasta).filePath(nome));
        if (f.isFile()) return f.absoluteFilePath();
    }
    return {};
}

static void GuardaAteOFim(QTemporaryDir& pasta);

void EnviaRelatorio(report::PageStorage& paginas, QWidget* pai)
{
    TFormSendMailOptions janela(pai);
    janela.EditAssunto->setText(paginas.Title());
    const QString visualizador = VisualizadorRotina();
    // A null filter disables its radio button, and this is what keeps the save below from calling
    // through a null pointer.
    report::SaveFilter* pdf = report::FindSaveFilter(QStringLiteral(".pdf"));
    report::SaveFilter* rtf = report::FindSaveFilter(QStringLiteral(".rtf"));
    report::SaveFilter* htm = report::FindSaveFilter(QStringLiteral(".htm"));
    janela.HabilitaFormatos(!visualizador.isEmpty(), pdf, rtf, htm);
    if (ExecutaModal(janela) != QDialog::Accepted) return;
    const QString extensao = janela.ExtensaoEscolhida();
    if (extensao.isEmpty()) return;

    // The attachment is named after the subject; it is written in a folder of
    // its own, so no file of the person's is overwritten, and goes with it.
    QString nome = janela.EditAssunto->text();
    // A slash would be taken as a subfolder that does not exist. "Vendas 01/02" gives the file
    // name "Vendas 01_02", while the mail's subject keeps the text as typed.
    for (QChar proibido : {u'/', u'\\', u'\0'}) nome.replace(proibido, u'_');
    if (nome.trimmed().isEmpty()) nome = QStringLiteral("Relatorio");
    // Declared before the mail object and alive until the function ends, so the attachment exists
    // throughout Send. Every early return below also removes the folder.
    QTemporaryDir pasta;
    if (!pasta.isValid()) {
        ErroEnvioRotina(QStringLiteral("Não foi possível criar uma pasta temporária para o anexo: %1").arg(pasta.errorString()));
        return;
    }
    const QString arquivo = pasta.filePath(nome + extensao);
    try {
        // Both ways of writing sit in the same try: an exception becomes a message and no mail is
        // sent.
        if (extensao == kExtensaoAutoImprimivel) GravaAutoImprimivel(visualizador, paginas, arquivo);
        else (extensao == u".pdf" ? pdf : extensao == u".rtf" ? rtf : htm)->Save(paginas, arquivo, 0, -1);
    } catch (const std::exception& e) {
        ErroEnvioRotina(QString::fromUtf8(e.what()));
        return;
    }
    // It lives on the stack, so it is given no owner that could delete it too.
    TSendMail mail(nullptr);
    mail.SetSubject(janela.EditAssunto->text());
    // Empty parts are dropped but spaces are kept: "ana;; rui;" gives "ana" and " rui".
    TStringList destinatarios(janela.EditDestinatarios->text().split(u';', Qt::SkipEmptyParts));
    mail.SetRecipients(&destinatarios);
    mail.Attachments()->Add(arquivo);
    mail.SetEditDialog(janela.CheckBoxAbrir->isChecked());
    mail.SetSmtp(LeConfiguracaoSmtp(CaminhoIniEmailRotina()));
    const bool enviado = mail.Send();
    // A failure that leaves no error text ends without a message.
    if (!enviado && !mail.LastError().isEmpty()) ErroEnvioRotina(mail.LastError());
    // The mail client may read the attachment only after Send has returned, so the folder has to
    // outlast this function. With an SMTP server, or after a failure, it is removed on return.
    if (enviado && !mail.Smtp().Configurado()) GuardaAteOFim(pasta);
}

namespace {
// A static inside the function is built on first use, so the list does not depend on the order in
// which globals are initialised.
QStringList& AnexosEntregues()
{
    static QStringList pastas;
    return pastas;
}
} // namespace

static void GuardaAteOFim(QTemporaryDir& pasta)
{
    pasta.setAutoRemove(false);
    // Must be tested before the path is added: an empty list means the clean-up is not yet
    // connected, so a second or third folder adds no further connection. If the list was emptied
    // by hand in between, it connects again, and the extra call at quit finds nothing to do.
    // Without an application object, the folders wait for a direct call to LimpaAnexosEntregues.
    if (AnexosEntregues().isEmpty() && QCoreApplication::instance())
        QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, [] { LimpaAnexosEntregues(); });
    AnexosEntregues() << pasta.path();
}

// Deletes each folder with its contents, then forgets the paths, so calling it again is harmless.
void LimpaAnexosEntregues()
{
    for (const QString& p : std::as_const(AnexosEntregues())) QDir(p).removeRecursively();
    AnexosEntregues().clear();
}
