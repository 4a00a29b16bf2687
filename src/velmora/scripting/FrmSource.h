#pragma once
// The script editor: a modal window over a copy of the form's script. When
// it closes, however it closes, its text becomes the source of every form
// scripter of the design surface. It also opens, saves, prints and exports
// the text, finds and replaces in it, and marks the first compile error.
#include <QDialog>
#include <QStringList>

#include <functional>

class QPrinter;
class TAreaCodigo;
class QToolButton;
class QToolBar;
class TComponent;
class TFindDialog;
class TOpenDialog;
class TPrinterSetupDialog;
class TReplaceDialog;
class TSaveDialog;
class TVerificacaoScript;

class TfrmSource : public QDialog {
    Q_OBJECT
public:
    // `superficie`: the design surface whose form scripters receive the text.
    explicit TfrmSource(TComponent* superficie, QWidget* parent = nullptr);
    ~TfrmSource() override;

    QToolBar* Barra = nullptr;
    QToolButton *SpeedButton5 = nullptr, *spbCut = nullptr, *spbCopy = nullptr, *spbPaste = nullptr,
                *spbUndo = nullptr, *spbRedo = nullptr, *SpeedButton1 = nullptr, *SpeedButton2 = nullptr,
                *SpeedButton3 = nullptr, *SpeedButton4 = nullptr, *spbOpen = nullptr, *spbNew = nullptr,
                *spbSave = nullptr;
    // The text area (its widget, a QsciScintilla from the module velmora_codigo).
    TAreaCodigo* Codigo = nullptr;
    QWidget* AdvMemo1 = nullptr;
    TFindDialog* procurar = nullptr;
    TReplaceDialog* AdvMemoFindReplaceDialog1 = nullptr;
    TOpenDialog* OpenDialog1 = nullptr;
    TSaveDialog* SaveDialog1 = nullptr;
    TSaveDialog* SaveDialog2 = nullptr;
    TPrinterSetupDialog* PrinterSetupDialog1 = nullptr;
    TVerificacaoScript* Verificacao = nullptr;

    // The text to select when the window is shown; empty: none.
    QString TextoProcurado;

    // The editor's lines, as a string list holds them.
    void CarregaLinhas(const QStringList& linhas);
    QStringList Linhas() const;

    // The toolbar's actions.
    void SpeedButton1Click();   // find
    void SpeedButton2Click();   // find and replace
    void SpeedButton3Click();   // print
    void SpeedButton4Click();   // export to HTML
    void spbOpenClick();
    void spbNewClick();
    void spbSaveClick();
    // Searches from the caret with the options of the find dialog; selects
    // and shows the text when found.
    bool Procura(const QString& texto, bool maiusculas, bool palavraInteira, bool paraBaixo);

    // The text area's maker, from the module loaded the first time; throws
    // with the reason when the module cannot be had.
    static std::function<TAreaCodigo*(QWidget*)> CriaAreaCodigoRotina;

    // A file's bytes as text: UTF-8 when they are, else Windows-1252; NUL
    // bytes show as a visible sign so a binary file still loads.
    static QString DecodificaTexto(const QByteArray& bytes);
    // Sets up the printer after the printer setup dialog; tests send the print to a file.
    static std::function<void(QPrinter&)> PreparaImpressoraRotina;

protected:
    void showEvent(QShowEvent* e) override;
    void done(int resultado) override;

private:
    QToolButton* Botao(const char* nome, const QString& dica, const QString& icone);
    void Procurar(TFindDialog& dialogo);
    void Substituir(bool todos);
    void TextoNaoEncontrado();

    TComponent* superficie_;
    TComponent* dialogos_ = nullptr;  // owner of the common dialogs
    bool escrito_ = false;
};
