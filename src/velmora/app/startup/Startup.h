#pragma once
// The program's main block: the fixed creation order of the long-lived
// objects, the splash's progress, the message loop and the end.
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

// One object created at start-up: its name and the splash's progress just
// before it was created (-1 while there is no splash yet).
struct CriacaoInicial {
    QString Nome;
    int Progresso = -1;
    bool operator==(const CriacaoInicial&) const = default;
};

// Registers the component classes that form files may hold and the script
// libraries, before any window exists.
void RegistraClasses();
// The script libraries of the platform units, loaded by every engine.
void RegistraBibliotecasScript();
// The report settings the data module sets up when it is created.
void InstalaConfiguracaoRelatorios();

// "Velmora - " followed by the maker's web address.
QString TituloAplicacao();
void IniciaAplicacao();
// Qt's own dialogs in the interface language (Portuguese unless 1033).
void CarregaTraducoesQt();

// Creates the data module, runs `login` (when given), then the splash and
// every long-lived window, in order, advancing the splash ten times; returns
// what was created, in order. When the login answers false (cancelled)
// nothing else is created and the result is empty.
std::vector<CriacaoInicial> CriaJanelas(const std::function<bool()>& login = {});

// The data module's login, run by the program's start (not by tests that make
// the windows themselves). Replaceable.
extern std::function<bool()> LoginRotina;

// Frees every long-lived object, last created first, and clears the globals.
void LiberaJanelas();

// Runs the message loop (the main window is already shown); returns the exit
// code. Replaceable so tests can look at the program as the loop starts.
extern std::function<int()> ExecutaLacoRotina;

// The whole run inside an existing QApplication; returns the exit code.
int ExecutaPrograma();

// Options used only to observe the program from outside:
//   --screenshot FILE   save the screen once start-up is over, then quit
//   --quit-when-idle    print "idle" when the loop first waits, then quit
//   --answer-login A    print "login" when the login shows, then press OK
//                       (A = ok, the default of the two options above) or Cancel (A = cancel)
// and those that run instead of the program:
//   --language-template FILE   write every window's translatable texts as a language file
//   --convert IN OUT    form file to text or back, by OUT's extension
struct OpcoesExecucao {
    QString Captura;
    bool SairQuandoOcioso = false;
    QString ModeloIdioma;   // --language-template FILE
    QString RespostaLogin;  // "ok", "cancel" or empty (a person answers)
    bool Converter = false;
    QString ConverteDe, ConvertePara;  // both empty when --convert lacks them
    QStringList Argumentos;  // what is left, the form file first
};
OpcoesExecucao LeOpcoes(const QStringList& argumentos);
// Runs --convert; the exit code (0, 1 on a failed conversion, 2 on bad usage).
int ExecutaConversao(const OpcoesExecucao& opcoes);
// Writes the windows' own texts (the default language) as a language file; the exit code.
int EscreveModeloIdioma(const QString& arquivo);

namespace velmora {
int RunVelmora(int argc, char** argv);
}
