#pragma once
// The property editor tool window: the list of the design surface's
// components and the grid of the selected one's published properties, each
// value edited in place by the editor that fits its kind.
#include "platform/rtti/Component.h"

#include <QStringList>
#include <QTableWidget>
#include <QWidget>
#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QFrame;
class QListWidget;
class QLineEdit;
class QScrollBar;
class QSpinBox;
class QStatusBar;
class QTabWidget;
class QToolButton;
class TComponent;
class TFontDialog;
class TColorDialog;
class TOpenDialog;

// The grid: a string grid whose row 0 is the fixed header ("Propriedade" |
// "Valor", the table's header) and row r >= 1 the table's row r - 1. A
// mouse-down reaches the window before the click it causes, as in a grid
// of the classic toolkit.
class TGradePropriedades : public QTableWidget {
    Q_OBJECT
public:
    explicit TGradePropriedades(QWidget* parent);
    int RowCount() const { return rowCount() + 1; }
    void SetRowCount(int n) { setRowCount(n > 1 ? n - 1 : 0); }
    int Row() const { return currentRow() + 1; }  // 0 when there is none
    void SetRow(int r);
    int TopRow() const;
    void SetTopRow(int r);
    int VisibleRowCount() const;
    QString Cells(int col, int row) const;
    void SetCells(int col, int row, const QString& text);
    QRect CellRect(int col, int row) const;  // in the viewport, where the editors live

signals:
    void MouseDown();
    // A left click on a row, after Click has set the row's editor up.
    void ClicadoComMouse();
    void Click();

protected:
    void mousePressEvent(QMouseEvent* e) override;

private:
    bool pressionando_ = false;
};

class TFormPropriedades : public QWidget {
    Q_OBJECT
public:
    explicit TFormPropriedades(QWidget* parent = nullptr);
    ~TFormPropriedades() override;

    // The operations the other windows keep the component list in step with;
    // they reach them through the tool hub.
    void AtualizaListaComponentes();
    void AdicionaComponente(const QString& nome, const QString& classe);
    void RemoveComponente(const QString& nome, bool prefixo);
    TComponent* ComponenteSelecionado() const;
    bool SelecionaComponente(const QString& nome, bool forcar);
    int IndiceComponente(const QString& nome) const;
    void AtualizaGrade();
    // The project window's command for a list box's parameters: the string
    // list dialog on the row whose path is "Items".
    void EditaItens();

    // Handlers, public so the windows that share them can raise them.
    void EComponentesChange();
    void GPropriedadesClick();
    void GPropriedadesMouseDown();
    void GPropriedadesTopLeftChanged();
    void ScrollBar1Scroll(int acao);
    void MostraEditor(int linha);
    // The row's text editor takes the keys, its text selected, so a value is typed after one click.
    void FocaEditor();
    // The row's editor set up after a new selection (a set's list stays closed).
    void ClickSemLista();
    void EscondeEditores();
    void EPropriedadeStringExit(QObject* sender);
    void EPropriedadeListaExit();
    void EPropriedadeIntegerDblClick();
    void EPropriedadeStringEnter();
    void EditaFonte();
    void BBotaoDialogoStringsClick();
    void EditaImagem();
    void AplicaFormula();
    void AjustaPosicao();
    void FormCanResize();
    // What a component reference, a data field or a table name may hold.
    QStringList ListaCompativeis(const QString& nomeClasse, TComponent* componente);

    // The in-place editors an entry of the editor registry sets up for a row.
    void EditorCombo(const QStringList& itens, const QString& texto);
    void EditorNumero(const QString& texto, bool cor);  // cor: a double-click opens the colour dialog
    void EditorConjunto(const PropInfo* p, const QString& texto);
    void EditorTexto(bool habilitado);
    void DefineAcaoDialogo(std::function<void()> acao);  // the "..." button of the row
    void EscolheArquivoCds();
    // The editors of the platform's own types; registered once.
    static void RegistraEditoresPadrao();

    QTabWidget* Tela = nullptr;
    QWidget* TabPropriedades = nullptr;
    QWidget* TabEventos = nullptr;
    class TAbaEventos* AbaEventos = nullptr;  // the Events tab's list and its double-click
    class TAbaCampos* AbaCampos = nullptr;    // the Fields tab's list of dataset fields
    QWidget* TabCampos = nullptr;
    QStatusBar* BarraStatus = nullptr;
    QComboBox* EComponentes = nullptr;
    TGradePropriedades* GPropriedades = nullptr;
    QScrollBar* ScrollBar1 = nullptr;
    QComboBox* CPropriedadeCombo = nullptr;
    QSpinBox* EPropriedadeInteger = nullptr;
    QListWidget* EPropriedadeLista = nullptr;
    QLineEdit* EPropriedadeString = nullptr;
    QFrame* PPropriedade = nullptr;
    QToolButton* BBotaoDialogo = nullptr;
    TFontDialog* DFont = nullptr;
    TColorDialog* DColor = nullptr;
    TOpenDialog* cds = nullptr;

    QStringList ListaPropriedades;
    int LinhaEditada = -1;
    QString ArquivoCds;
    QString TextoSemScripter, TextoConsultaTabela, TextoSemDataSource;
    // The grid's column titles, in the language of the last show.
    QString TextoPropriedade = QStringLiteral("Propriedade"), TextoValor = QStringLiteral("Valor");

signals:
    // The grid was filled for a component; the Events tab follows it.
    void ComponenteMostrado(TComponent* componente);

protected:
    void showEvent(QShowEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* alvo, QEvent* e) override;

private:
    void CriaEditores();
    void PreencheGrade(TComponent* componente);
    void PreencheValores(TComponent* componente);
    void Comita(QObject* origem, const QString& texto);
    void EscolheEditor(TComponent* componente, TObject* objeto, const PropInfo* p, const QString& textoCelula);
    void MostraMensagem(const QString& texto);
    // After an accepted write: the grid shows the values as they are now, the
    // grab handles follow a control that changed its size, the surface is marked.
    void DepoisDeEscrever();
    TComponent* Superficie() const;
    QString CaminhoLinha(int linha) const;
    QLineEdit* LinhaNumero() const;  // the text of the number editor

    class Ferramenta;  // what the hub hands the other windows
    std::unique_ptr<Ferramenta> ferramenta_;
    TComponent* dialogos_ = nullptr;  // owner of the common dialogs
    std::function<void()> acaoDialogo_;  // the "..." button's handler for the current row
    bool corNoDuploClique_ = false;      // the current row holds a colour
    bool escondendo_ = false;
    bool listaSoNoClique_ = false;
    bool preenchendo_ = false;
};

extern TFormPropriedades* FormPropriedades;
