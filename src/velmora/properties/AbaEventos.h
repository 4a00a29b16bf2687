#pragma once
// The Events tab of the property editor: the published events of the
// selected component, each once, alphabetically. A double-click gives the
// event a handler in the form's script (a skeleton procedure at the top and
// the statement that binds it at the end) and opens the script editor on it.
#include <QString>
#include <QStringList>
#include <QWidget>

class QListWidget;
class TComponent;
class TFormPropriedades;

class TAbaEventos : public QWidget {
    Q_OBJECT
public:
    TAbaEventos(TFormPropriedades* inspetor, QWidget* parent);

    QListWidget* ListBox1 = nullptr;

    // Lists the events of `componente` (none for nullptr).
    void PreencheEventos(TComponent* componente);
    void ListBox1DblClick();

    // The published event names of a component, alphabetically, each once.
    static QStringList EventosDe(const TComponent* componente);
    // "Button1Click" for Button1's OnClick; "Form..." for the design surface.
    static QString NomeProcedimento(const QString& nomeComponente, const QString& evento);
    static QString NomeNoScript(const TComponent* componente);  // the name, or "Form" for the surface
    static QString Cabecalho(const QString& procedimento);      // "Procedure X(Sender);"
    // The lines of the script after giving `evento` of the component named
    // `nome` its handler; the same lines when the header is already there.
    // `achou` says which; `linhaCursor` is where the caret goes.
    static QStringList ScriptComEvento(const QStringList& fonte, const QString& nome, const QString& evento,
                                       bool& achou, int& linhaCursor);

private:
    TFormPropriedades* inspetor_;
};
