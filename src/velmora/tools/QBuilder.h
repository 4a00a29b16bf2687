#pragma once
// The query builder dialog: the connection's tables on the left, dragged onto
// a work area where each shows its fields; ticking a field makes it a column,
// dragging from a field of one table to a field of another draws a join; the
// columns grid sets sort and criteria; the SQL is built as the model changes,
// can be edited by hand, run into a results grid, and is handed back on OK.
// Models are opened and saved as files (see QBModelo.h).
#include "QBModelo.h"

#include "platform/rtti/Component.h"

#include <QDialog>
#include <QFrame>
#include <functional>
#include <memory>

class QLabel;
class QListWidget;
class QListWidgetItem;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class QTableWidget;
class QTabWidget;
class TOQBEngine;
class TStringList;

// One table on the work area: its name as title (dragged to move the box)
// and its fields, each with a tick.
class QBCaixaTabela : public QFrame {
    Q_OBJECT
public:
    QBCaixaTabela(int indice, const QString& titulo, const QStringList& campos, QWidget* pai);
    int indice;
    QLabel* Titulo = nullptr;
    QPushButton* BFechar = nullptr;
    QListWidget* LCampos = nullptr;
    QListWidgetItem* Item(const QString& campo) const;
};

// The work area: holds the boxes and draws the joins between their fields.
class QBAreaTabelas : public QWidget {
    Q_OBJECT
public:
    explicit QBAreaTabelas(QWidget* pai);
    std::function<void(QPainter&)> Pinta;

protected:
    void paintEvent(QPaintEvent* e) override;
};

class TFormQBuilder : public QDialog {
    Q_OBJECT
public:
    explicit TFormQBuilder(TOQBEngine* engine, QWidget* pai = nullptr);
    ~TFormQBuilder() override;

    QListWidget* LTabelas = nullptr;
    QScrollArea* Rolagem = nullptr;
    QBAreaTabelas* AreaTabelas = nullptr;
    std::vector<QBCaixaTabela*> Caixas;
    QTabWidget* Abas = nullptr;
    QTableWidget* GColunas = nullptr;
    QListWidget* LJuncoes = nullptr;
    QPushButton* BRemoverJuncao = nullptr;
    QPlainTextEdit* MSQL = nullptr;
    QTableWidget* GResultado = nullptr;
    QLabel* LSituacao = nullptr;
    QPushButton *BNovo = nullptr, *BAbrirModelo = nullptr, *BSalvarModelo = nullptr, *BExecutar = nullptr,
                *BSalvarResultado = nullptr, *BOk = nullptr, *BCancelar = nullptr;

    // Reads the connection's tables into the list; false (after saying why) when it cannot.
    bool LeTabelas();
    const QBModelo& Modelo() const { return modelo_; }
    QString SqlTexto() const;

    // The commands behind the buttons and drags; each failure ends in a message.
    void AdicionaTabela(const QString& nome, QPoint posicao);
    void RemoveTabela(int indice);
    void MarcaCampo(int tabela, const QString& campo, bool marcada);
    void Junta(int de, const QString& campoDe, int para, const QString& campoPara);
    void Novo();
    bool AbreModelo(const QString& arquivo);
    bool SalvaModelo(const QString& arquivo);
    void Executa();
    // Every row of the last run (not only those the grid shows) as a CSV file:
    // UTF-8, ";" between values, a header line with the column names.
    bool SalvaResultado(const QString& arquivo);

    void done(int r) override;

    static constexpr int kMaximoLinhas = 1000;  // rows the results grid shows

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void CriaControles();
    void Reconstroi();      // boxes, grid and joins from the model
    void AtualizaGrade();   // the columns grid
    void AtualizaJuncoes(); // the joins list
    void AtualizaSql();     // the SQL text from the model
    void PintaJuncoes(QPainter& p);
    QPoint PontoDoCampo(int tabela, const QString& campo, bool direita) const;
    bool CampoEm(QPoint global, int& tabela, QString& campo) const;
    void Erro(const QString& texto);
    template <class F> void Protege(F&& f);
    QBAspas Aspas() const;

    TOQBEngine* engine_;
    QBModelo modelo_;
    std::vector<QStringList> campos_;  // each placed table's fields, "*" first
    bool preenchendo_ = false;
    // A press waiting to become a click or a drag.
    QObject* origem_ = nullptr;
    QPoint inicio_;
    bool arrastando_ = false;
    int tabelaOrigem_ = -1;
    QString campoOrigem_;
};

// Chooses a model file to open or save; empty when the user gave none. Replaceable.
extern std::function<QString(QWidget* pai, bool salvar)> EscolheArquivoModeloRotina;
// Chooses the file the results are saved to; empty when the user gave none. Replaceable.
extern std::function<QString(QWidget* pai)> EscolheArquivoResultadoRotina;

// The dialog as the project window holds it: the engine it uses and the SQL it hands back.
class TOQBuilderDialog : public TComponent {
    VCL_DECLARE_CLASS(TOQBuilderDialog)
public:
    explicit TOQBuilderDialog(TComponent* owner);
    ~TOQBuilderDialog() override;
    TOQBEngine* OQBEngine() const { return engine_; }
    void SetOQBEngine(TOQBEngine* e);
    TStringList* SQL() const { return sql_.get(); }
    // Shows the dialog; true when the user confirmed, with the SQL in SQL().
    bool Execute();
    void Notification(TComponent* c, TOperation op) override;

private:
    TOQBEngine* engine_ = nullptr;
    std::unique_ptr<TStringList> sql_;
};
