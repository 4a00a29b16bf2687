#pragma once
// The splash window shown while the program starts; the same window, opened
// again with a border and an OK button, is the about box.
#include <QDialog>
#include <functional>

class QFrame;
class QGroupBox;
class QLabel;
class QProgressBar;
class QPushButton;
class TImagemProduto;

class TBoxEntrada : public QDialog {
    Q_OBJECT
public:
    explicit TBoxEntrada(QWidget* parent = nullptr);

    QFrame* PQuadro;
    TImagemProduto* ImgProduto;
    QLabel* LProduto;
    QLabel* LVersao;
    QLabel* LPlataforma;
    QLabel* LFabricante;
    QLabel* LEndereco;
    QLabel* LContato;
    QGroupBox* GAgradecimentos;
    QProgressBar* Progresso;
    QPushButton* BOk;
    QLabel* LConfiguracao;  // right of the splash area; seen only in the about box

    // Client area size, fixed: the window is never resized by the user.
    void DefineAreaCliente(int largura, int altura);
    void CentraNaTela();
};

extern TBoxEntrada* BoxEntrada;

// Progresso.Position + 1 on the splash, when there is one.
void AvancaProgresso();

// The about box: a fresh window each time, shown modally and freed.
void MostraSobre();
extern std::function<void()> MostraSobreRotina;
