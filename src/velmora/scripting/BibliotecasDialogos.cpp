/*
 * Makes the program's dialogs callable from scripts as nine libraries, each pairing a window class
 * with one global routine. A call to the routine converts the script's arguments, runs the C++
 * dialog function on them and hands back its result. The input routines work on a local copy of
 * argument 0 and write it back, so the script's variable changes. The handlers declared on the
 * window classes exist just so that scripts can name them: calling one throws.
 * RegistraBibliotecasDialogos puts the libraries in the engine's list, and Init later fills in a
 * library when the engine asks for its definitions.
 */
#include "BibliotecasDialogos.h"

#include "platform/rtti/Exceptions.h"
#include "platform/script/LibraryArgs.h"
#include "velmora/dialogs/UAceitaData.h"
#include "velmora/dialogs/UAceitaNumero.h"
#include "velmora/dialogs/UAceitaTexto.h"
#include "velmora/dialogs/UErro.h"
#include "velmora/dialogs/UInformacao.h"
#include "velmora/dialogs/UPergunta.h"

using script::ArgToBool;
using script::ArgToFloat;
using script::ArgToInt;
using script::ArgToStr;
using script::ClassDefiner;
using script::LibraryDefiner;
using script::MethodCall;
using script::ResultKind;

namespace {

// The handlers of a box window, as its class declares them to scripts. No
// script-visible routine hands out a box: the box lives only inside its entry
// routine, so a call can only find no window to act on.
void Metodos(ClassDefiner& classe, const QString& janela, std::initializer_list<std::pair<const char*, int>> metodos)
{
    // The lambda below captures janela and metodo by value, so a handler still has both names for
    // its message after this loop and its variables are gone.
    for (const auto& [nome, argumentos] : metodos) {
        const QString metodo = QString::fromLatin1(nome);
        std::vector<int> porReferencia;
        // Argument positions count from zero, so {1} is the second of the two arguments
        // FormCloseQuery is declared with. The other handlers take their arguments by value.
        if (metodo == QLatin1String("FormCloseQuery")) porReferencia = {1};
        classe.DefineMethod(metodo, argumentos, ResultKind::None, [janela, metodo](MethodCall&) {
            throw EInvalidOperation(QStringLiteral("No %1 window is open for %2").arg(janela, metodo));
        }, porReferencia);
    }
}

// Title (a short string), message, beep: converted from the last to the first.
struct ArgsMensagem {
    QString titulo, mensagem;
    bool beep;
    explicit ArgsMensagem(MethodCall& m)
    {
        // These assignments stand in the body because their order matters: an initialiser list
        // would follow the order of the members and convert titulo first.
        beep = ArgToBool(m.Arg(2));
        mensagem = ArgToStr(m.Arg(1));
        // The title is cut to 255 characters, so one of 300 loses its last 45. The message is
        // passed on whole.
        titulo = ArgToStr(m.Arg(0)).left(255);
    }
};

// An input routine on a text variable: read, show, result, write back.
void RotinaTexto(LibraryDefiner& d, const QString& nome, uint16_t (*entrada)(QString&, int))
{
    // The limit of 255 is applied twice: to the text that comes in and, as the second argument of
    // entrada, to what the dialog is told to accept. The write-back does not look at the result,
    // so what entrada leaves in valor reaches the script whatever the answer was. The {0} at the
    // end declares argument 0 as by reference, which SetArg(0, ...) counts on.
    d.DefineMethod(nome, 1, ResultKind::Integer, [entrada](MethodCall& m) {
        QString valor = ArgToStr(m.Arg(0)).left(255);
        m.SetResult(int(entrada(valor, 255)));
        m.SetArg(0, valor);
    }, {0});
}

// Shared by the number, document, date and code windows. At namespace scope the list's backing
// array lives as long as the program, so passing the list by value to Metodos is valid at any
// time.
const std::initializer_list<std::pair<const char*, int>> kMetodosAceita = {
    {"FormShow", 1}, {"BOkClick", 1}, {"FormCloseQuery", 2}, {"BCancelaClick", 1}};

} // namespace

void TatDialogoLibrary::Init(LibraryDefiner& definer)
{
    // The class made here takes its name from NomeJanela, and DefineJanela then adds the handlers
    // to it. The global routine is defined on the library itself, not on that class.
    DefineJanela(definer.DefineClass(NomeJanela()));
    DefineRotina(definer);
}

// Unidade becomes the name a script loads the library by. Janela is used twice: as the name of the
// class made in Init and, through Metodos, in the text of the exception its handlers throw.
#define NOMES(Classe, Unidade, Janela)                                            \
    QString Classe::LibraryName() const { return QStringLiteral(Unidade); }      \
    QString Classe::NomeJanela() const { return QStringLiteral(Janela); }

NOMES(TatUErroLibrary, "UErro", "TBoxErro")
NOMES(TatUInformacaoLibrary, "UInformacao", "TBoxInformacao")
NOMES(TatUPerguntaLibrary, "UPergunta", "TBoxPergunta")
NOMES(TatUAceitaNumeroLibrary, "UAceitaNumero", "TBoxAceitaNumero")
NOMES(TatUAceitaNomeDescricaoLibrary, "UAceitaNomeDescricao", "TBoxAceitaNomeDescricao")
NOMES(TatUAceitaDocumentoLibrary, "UAceitaDocumento", "TBoxAceitaDocumento")
NOMES(TatUAceitaDataLibrary, "UAceitaData", "TBoxAceitaData")
NOMES(TatUAceitaCodigoLibrary, "UAceitaCodigo", "TBoxAceitaCodigo")
NOMES(TatUAceitaNumeroLoteLibrary, "UAceitaNumeroLote", "TBoxAceitaNumeroLote")
#undef NOMES

void TatUErroLibrary::DefineJanela(ClassDefiner&) const {}
void TatUErroLibrary::DefineRotina(LibraryDefiner& d) const
{
    d.DefineMethod(QStringLiteral("MsgErro"), 3, ResultKind::None, [](MethodCall& m) {
        const ArgsMensagem a(m);
        MsgErro(a.titulo, a.mensagem, a.beep);
    });
}

// Init has already defined the class by the time this runs, so scripts can name TBoxInformacao
// even though it gets no handlers.
void TatUInformacaoLibrary::DefineJanela(ClassDefiner&) const {}
void TatUInformacaoLibrary::DefineRotina(LibraryDefiner& d) const
{
    d.DefineMethod(QStringLiteral("MsgInformacao"), 3, ResultKind::None, [](MethodCall& m) {
        const ArgsMensagem a(m);
        MsgInformacao(a.titulo, a.mensagem, a.beep);
    });
}

void TatUPerguntaLibrary::DefineJanela(ClassDefiner& c) const
{
    Metodos(c, NomeJanela(), {{"FormShow", 1}, {"BSimClick", 1}, {"BNaoClick", 1}});
}
void TatUPerguntaLibrary::DefineRotina(LibraryDefiner& d) const
{
    d.DefineMethod(QStringLiteral("MsgPergunta"), 3, ResultKind::Integer, [](MethodCall& m) {
        const ArgsMensagem a(m);
        // The answer goes back as an integer, to match the ResultKind::Integer declared for the
        // routine.
        m.SetResult(int(MsgPergunta(a.titulo, a.mensagem, a.beep)));
    });
}

void TatUAceitaNumeroLibrary::DefineJanela(ClassDefiner& c) const
{
    Metodos(c, NomeJanela(), kMetodosAceita);
}
void TatUAceitaNumeroLibrary::DefineRotina(LibraryDefiner& d) const
{
    d.DefineMethod(QStringLiteral("AceitaNumero"), 1, ResultKind::Integer, [](MethodCall& m) {
        // The dialog works on this copy, and SetArg carries it back, as RotinaTexto does for text.
        int32_t numero = int32_t(ArgToInt(m.Arg(0)));
        m.SetResult(int(AceitaNumero(numero)));
        m.SetArg(0, numero);
    }, {0});
}

void TatUAceitaNomeDescricaoLibrary::DefineJanela(ClassDefiner& c) const
{
    Metodos(c, NomeJanela(), {{"FormShow", 1}, {"FormCloseQuery", 2}, {"BOkClick", 1}, {"BCancelaClick", 1}});
}
void TatUAceitaNomeDescricaoLibrary::DefineRotina(LibraryDefiner& d) const
{
    RotinaTexto(d, QStringLiteral("AceitaNomeDescricao"), AceitaNomeDescricao);
}

void TatUAceitaDocumentoLibrary::DefineJanela(ClassDefiner& c) const { Metodos(c, NomeJanela(), kMetodosAceita); }
void TatUAceitaDocumentoLibrary::DefineRotina(LibraryDefiner& d) const
{
    RotinaTexto(d, QStringLiteral("AceitaDocumento"), AceitaDocumento);
}

void TatUAceitaDataLibrary::DefineJanela(ClassDefiner& c) const { Metodos(c, NomeJanela(), kMetodosAceita); }
void TatUAceitaDataLibrary::DefineRotina(LibraryDefiner& d) const
{
    d.DefineMethod(QStringLiteral("AceitaData"), 1, ResultKind::Integer, [](MethodCall& m) {
        // A date travels as a floating-point number: whole days before the point, the time of day
        // after it, so a fraction of .5 is noon.
        TDateTime data = ArgToFloat(m.Arg(0));
        m.SetResult(int(AceitaData(data)));
        m.SetArg(0, data);
    }, {0});
}

void TatUAceitaCodigoLibrary::DefineJanela(ClassDefiner& c) const { Metodos(c, NomeJanela(), kMetodosAceita); }
void TatUAceitaCodigoLibrary::DefineRotina(LibraryDefiner& d) const
{
    RotinaTexto(d, QStringLiteral("AceitaCodigo"), AceitaCodigo);
}

void TatUAceitaNumeroLoteLibrary::DefineJanela(ClassDefiner& c) const { Metodos(c, NomeJanela(), {{"FormShow", 1}}); }
void TatUAceitaNumeroLoteLibrary::DefineRotina(LibraryDefiner& d) const
{
    RotinaTexto(d, QStringLiteral("AceitaNumeroLote"), AceitaNumeroLote);
}

namespace {
// The fold over the comma operator registers the libraries from left to right, in the order of the
// template arguments.
template <class... L> void Registra(bool carregaNoUses) { (script::RegisterScripterLibrary<L>(carregaNoUses), ...); }
} // namespace

void RegistraBibliotecasDialogos()
{
    static bool feito = false;  // start-up and tests may ask again
    if (feito) return;
    // Set before the registering starts, so a call arriving while it is under way returns at once
    // and the list gets no duplicates.
    feito = true;
    for (bool carregaNoUses : {true, false})
        Registra<TatUErroLibrary, TatUInformacaoLibrary, TatUPerguntaLibrary, TatUAceitaNumeroLibrary,
                 TatUAceitaNomeDescricaoLibrary, TatUAceitaDocumentoLibrary, TatUAceitaDataLibrary,
                 TatUAceitaCodigoLibrary, TatUAceitaNumeroLoteLibrary>(carregaNoUses);
}
