#pragma once
// The picture dialog: shows a picture and lets the user load, save or clear
// it. One object, made at start-up and reused.
#include <QDialog>

class QLabel;
class QPushButton;
class TComponent;
class TOpenDialog;
class TPicture;
class TSaveDialog;

class TBoxImage : public QDialog {
    Q_OBJECT
public:
    explicit TBoxImage(QWidget* parent = nullptr);
    ~TBoxImage() override;

    // Shows the dialog modally; ImagemAtual refers to the picture from here on.
    int Executa();
    void Mostra();  // redraws Imagem from Figura

    QLabel* Imagem = nullptr;       // 221 x 221, the picture centred
    TPicture* Figura = nullptr;     // the picture being edited (the caller's copy)
    TPicture* ImagemAtual = nullptr;  // nullptr once "&Limpa" cleared it
    QPushButton* BAbre = nullptr;
    QPushButton* BSalva = nullptr;
    QPushButton* BLimpa = nullptr;
    QPushButton* BOk = nullptr;
    QPushButton* BCancela = nullptr;
    TOpenDialog* DAbre = nullptr;
    TSaveDialog* DSalva = nullptr;

    void BAbreClick();
    void BSalvaClick();
    void BLimpaClick();

private:
    TComponent* dialogos_ = nullptr;
};

// Made the first time the dialog is asked for, not at start-up: nullptr until then.
extern TBoxImage* BoxImage;
// The picture dialog, made on the first call with the settings of the other
// long-lived windows (it never ends the program; its texts follow the
// interface's language).
TBoxImage* CaixaImagem();
