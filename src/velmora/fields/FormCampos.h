#pragma once
// The fields editor of a dataset component: the dataset's persistent fields
// by field name, and a popup menu that adds fields from the dataset's field
// definitions, defines a new one, adds every missing one, or removes the
// chosen ones. Fields made here belong to the design surface and are saved
// with the form. The project window opens it through the tool hub.
#include "velmora/app/Ferramentas.h"

#include <QString>
#include <QStringList>
#include <QWidget>
#include <vector>

class QAction;
class QListWidget;
class QMenu;
class TComponent;
class TDataSet;
class TDataSource;
class TDBNavigator;
class TField;

class TFormCampos : public QWidget, public ICampos {
    Q_OBJECT
public:
    explicit TFormCampos(QWidget* parent = nullptr);
    ~TFormCampos() override;

    // The dataset whose fields are edited; nullptr once it has been freed.
    TDataSet* ObjetoCampos() const;
    void DefineObjetoCampos(TDataSet* conjunto);
    // The designer's "Editar Campos": edits `componente` (a dataset), closing
    // the window first when it is visible.
    void Edita(TComponent* componente) override;

    TComponent* Dono = nullptr;  // owner of the navigator and the data source
    TDataSource* dsObjetoCampos = nullptr;
    TDBNavigator* NTabela = nullptr;
    QListWidget* LCampos = nullptr;
    QMenu* MenuSuspenso = nullptr;
    QAction *MAdicionarCampos = nullptr, *MNovoCampo = nullptr, *MAdicionarTodososCampos = nullptr,
            *MRemover = nullptr;

    // Creates the persistent field of field definition `indice`; nullptr for
    // an index out of range or a type without a field class. Throws when the
    // field cannot be made (nothing is left behind).
    TField* AdicionaCampo(int indice);

    // The menu's commands and the list's click.
    void MAdicionarCamposClick();
    void MNovoCampoClick();
    void MAdicionarTodososCamposClick();
    void MRemoverClick();
    void LCamposClick();
    // Rebuilds the list from the design surface.
    void PreencheLista();

protected:
    void showEvent(QShowEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    bool eventFilter(QObject* alvo, QEvent* e) override;

private:
    class Vigia;
    // The definition names without a field listed yet, into the add dialog's list.
    void ColetaDefinicoes(Qt::CaseSensitivity caso);
    // Creates the fields of the named definitions, all or none.
    void CriaCampos(const QStringList& nomes, Qt::CaseSensitivity caso, bool atualizaDefinicoes);
    TComponent* Superficie() const;
    Vigia* vigia_ = nullptr;
};

extern TFormCampos* FormCampos;
