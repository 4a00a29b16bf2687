#pragma once
// The new-field dialog of the fields editor: one new field of the edited
// dataset, of data, calculated or lookup kind, that need not exist in the
// database. OK checks the input and makes the field; a refused OK keeps the
// dialog open.
#include "platform/data/DB.h"

#include <QDialog>

class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;

class TBoxCampoNovo : public QDialog {
    Q_OBJECT
public:
    explicit TBoxCampoNovo(QWidget* parent = nullptr);

    QLineEdit *ENomeCampo = nullptr, *ENomeComponente = nullptr;
    QComboBox* EFomato = nullptr;
    QSpinBox* ETamanho = nullptr;
    QRadioButton *RDado = nullptr, *RCalculado = nullptr, *RAssociado = nullptr;
    QGroupBox* GDefinicoesCampo = nullptr;
    QComboBox *ECamposUsadosProcura = nullptr, *ETabelaConsulta = nullptr, *ECamposChavesAssociado = nullptr,
              *ECampoResultado = nullptr;
    QPushButton *BOk = nullptr, *BCancela = nullptr;
    // Lets the dialog close; a refused OK clears it for one close attempt.
    bool PodeFechar = true;

    // The first table or query of the design surface with that name.
    static TDataSet* ProcuraTabela(TComponent* superficie, const QString& nome);
    // Makes the field; nullptr when it could not be made (the reason shown).
    // A field the dataset already has is the result and nothing is made.
    static TField* CriaCampo(TComponent* owner, TDataSet* dataSet, const QString& fieldName,
                             const QString& componentName, const ::ClassInfo* fieldClass, int size, TFieldKind kind,
                             TDataSet* lookupDataSet, const QString& keyFields, const QString& lookupKeyFields,
                             const QString& lookupResultField);
    bool CriaNovoCampo();

    void BOkClick();
    void ETabelaConsultaExit();
    void TipoClick();

    void done(int resultado) override;

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* alvo, QEvent* e) override;

private:
    TDataSet* Conjunto() const;
    TComponent* Superficie() const;
    // Input the field could not be made from; the message, or empty when it is fine.
    QString ProblemaNaEntrada() const;
};

// Made the first time the dialog is asked for, not at start-up: nullptr until then.
extern TBoxCampoNovo* BoxCampoNovo;
// The new-field dialog, made on the first call with the program's other
// long-lived windows' settings (it never ends the program; its texts follow
// the interface's language).
TBoxCampoNovo* CaixaCampoNovo();
