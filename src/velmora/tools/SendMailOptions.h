#pragma once
// The options window of a report sent by e-mail and the routine that drives
// the whole send: pick recipients, subject and format, write the report to a
// file of that format, send it as an attachment, delete the file.
#include <QDialog>
#include <functional>

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QWidget;

namespace report { class PageStorage; }

class TFormSendMailOptions : public QDialog {
    Q_OBJECT
public:
    explicit TFormSendMailOptions(QWidget* parent = nullptr);

    QLineEdit* EditDestinatarios = nullptr;
    QLineEdit* EditAssunto = nullptr;
    QGroupBox* GroupBoxFormato = nullptr;
    QRadioButton* RadioButtonEXE = nullptr;
    QRadioButton* RadioButtonPDF = nullptr;
    QRadioButton* RadioButtonRTF = nullptr;
    QRadioButton* RadioButtonHTM = nullptr;
    QCheckBox* CheckBoxAbrir = nullptr;
    QPushButton* BitBtnEnviar = nullptr;
    QPushButton* BitBtnCancelar = nullptr;

    // Enables the formats that can be written; when the self-printing one
    // cannot, the first of PDF, RichText and HTML that can is checked, and
    // with none nothing is.
    void HabilitaFormatos(bool autoImprimivel, bool pdf, bool rtf, bool htm);
    // The extension of the checked format (".run", ".pdf"...), empty when none.
    QString ExtensaoEscolhida() const;

protected:
    void showEvent(QShowEvent* e) override;
};

// The self-printing file's viewer: "velmora-preview" in the current folder or
// else beside the program; empty when in neither.
QString VisualizadorAutoImprimivel();

// Sends the pages by e-mail through the options window (modal, through the
// replaceable modal routine of the program).
// The attachment goes as soon as the send is over: at once after an SMTP
// send or a mail client that refused it; a desktop mail client that took it
// may read it only when its message is sent, so then it stays until the
// program ends (LimpaAnexosEntregues, run when the application quits).
void EnviaRelatorio(report::PageStorage& paginas, QWidget* pai = nullptr);
void LimpaAnexosEntregues();

// The viewer the send offers; VisualizadorAutoImprimivel unless replaced.
extern std::function<QString()> VisualizadorRotina;
// Where "velmora.ini" is, for the SMTP settings. Replaceable.
extern std::function<QString()> CaminhoIniEmailRotina;
// Shows why a send failed. Replaceable.
extern std::function<void(const QString& mensagem)> ErroEnvioRotina;
