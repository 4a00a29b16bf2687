#pragma once
// The parameters dialog: a definitions page to list, add and change parameter
// definitions, and a values page with one caption and one data-aware input
// per parameter asked for.
#include "ParametrosTabelas.h"

#include "platform/controls/Forms.h"

#include <array>

class TBitBtn;
class TButton;
class TComboBox;
class TDataSource;
class TDBGrid;
class TDBMemo;
class TDBNavigator;
class TEdit;
class TGroupBox;
class TLabel;
class TMemo;
class TPageControl;
class TScrollBox;
class TTabSheet;

class TBoxParametros : public TForm {
public:
    enum TModo { mdDefinicoes, mdValores };
    explicit TBoxParametros(TComponent* owner = nullptr, TModo modo = mdDefinicoes);
    ~TBoxParametros() override;

    TModo Modo;
    TParametrosTabelas Tabelas;
    TDataSource *DSNomes = nullptr, *DSDados = nullptr;

    TPageControl* Tela = nullptr;
    TTabSheet *TelaManutencao = nullptr, *TelaComponentes = nullptr;
    TBitBtn *BCancela = nullptr, *BOk = nullptr;
    TDBNavigator* NNomes = nullptr;
    TDBGrid* EGrade = nullptr;
    TEdit *ENome = nullptr, *EDescricao = nullptr, *ETamanho = nullptr;
    TComboBox* ETipo = nullptr;
    TMemo* MItens = nullptr;
    TDBMemo* EItens = nullptr;
    TButton *BIncluir = nullptr, *BSalvaAlteracao = nullptr, *BAdcionaEmValores = nullptr, *BValores = nullptr,
            *BAtualiza = nullptr, *BManutencao = nullptr;
    TGroupBox* GroupBox1 = nullptr;
    TScrollBox* SComponentes = nullptr;

    // One value row: the caption and the input of a parameter.
    struct Linha {
        TLabel* Rotulo = nullptr;
        TControl* Entrada = nullptr;
    };
    std::array<Linha, 31> Linhas{};

    void RecarregaEdicao();
    // The value row for a defined parameter; nothing for a name without one.
    void AdicionaLinha(const QString& nome);
    void ConstroiLinha(const QString& nome, const QString& descricao, const QString& tipo, int tamanho,
                       const QStringList& itens);
    void LiberaLinhas();
    // The input width a row gets for its type (and size and options).
    static int LarguraEntrada(const QString& tipo, int tamanho, bool comItens);

    void BIncluirClick();
    void BSalvaAlteracaoClick();
    void BOkClick();
    void BCancelaClick();

private:
    void Monta();
    void Mostrou();
    void Fechando();
    bool ligado_ = true;
};

// "&Parametros...": the dialog in definitions mode; 1 OK, 2 Cancel, 0 when
// the tables could not be opened.
uint16_t ManutencaoParametros();
// Run mode: the values of the listed parameters; true when confirmed with OK.
bool AceitaParametros(const QString& titulo, const QStringList& nomes);
