/*
 * Turns the design surface into form-file bytes and back, and runs the project window's save, open
 * and new commands on top of that. Saving serializes the surface in memory and then hands the
 * bytes to the file writer. Opening goes the other way: read, check the limits, close the current
 * form, make a new surface, and load the bytes into it. The two surface functions know nothing of
 * the project window, so run mode also uses them to snapshot and restore a form. Errors travel as
 * exceptions until AbreArquivo or the command wrapper turns them into messages.
 */
#include "FormFiles.h"
#include "velmora/app/Ferramentas.h"
#include "FormForma.h"
#include "FormProjeto.h"
#include "Historico.h"

#include "platform/controls/Dialogs.h"
#include "platform/controls/Forms.h"
#include "platform/rtti/ClassInfo.h"
#include "platform/rtti/Exceptions.h"
#include "platform/rtti/Graphics.h"
#include "platform/streaming/FormFile.h"
#include "platform/streaming/Reader.h"
#include "velmora/app/ArquivoSeguro.h"
#include "velmora/dialogs/UErro.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QHash>
#include <QMessageBox>


namespace {
// The surface's handlers that only make sense inside the program: a form
// file never refers to them.
const char* const kEventosDoDesigner[] = {"OnCreate", "OnKeyDown", "OnMouseDown", "OnResize"};

// Gives null unless the class has a method property of that name that can be both read and set, so
// callers can skip surfaces without the event.
const PropInfo* Evento(const TObject* o, const char* nome)
{
    const PropInfo* p = o->ClassType()->FindProperty(QString::fromLatin1(nome));
    return p && p->Kind() == TypeKind::Method && p->getMethod && p->setMethod ? p : nullptr;
}

QString PastaDoPrograma() { return QCoreApplication::applicationDirPath(); }
QString PastaDe(const QString& arquivo) { return QFileInfo(arquivo).absolutePath(); }
} // namespace

// Changes the live surface for the duration of the write, so every way out after the changes goes
// through restaura.
QByteArray EscreveSuperficie(TCustomForm* superficie)
{
    struct Guardado { const PropInfo* prop; MethodRef valor; };
    std::vector<Guardado> guardados;
    for (const char* nome : kEventosDoDesigner)
        if (const PropInfo* p = Evento(superficie, nome)) {
            // The old handler is saved before the property is emptied; the writer then finds no
            // handler to name in the file.
            guardados.push_back({p, p->getMethod(superficie)});
            p->setMethod(superficie, MethodRef());
        }
    // Taken before Hide, so a surface that was already hidden is not shown by the restore.
    const bool estavaVisivel = superficie->Visible();
    if (superficie->FormStyle() != fsMDIChild) superficie->Hide();
    // Shows the surface before giving the handlers back, so OnResize and the others are still
    // empty while it reappears.
    const auto restaura = [&] {
        if (estavaVisivel) superficie->Show();
        for (const Guardado& g : guardados) g.prop->setMethod(superficie, g.valor);
    };
    QByteArray arquivo;
    try {
        arquivo = streaming::WriteFormFile(superficie);
    } catch (...) {
        restaura();
        throw;
    }
    restaura();
    return arquivo;
}

void VerificaLimites(const QByteArray& arquivo)
{
    // Tested first so that an empty file gets its own message instead of a complaint about its
    // format.
    if (arquivo.isEmpty()) throw EReadError(QStringLiteral("O arquivo está vazio"));
    qsizetype inicio = 0;
    try {
        inicio = streaming::FormResourceDataOffset(arquivo);
    } catch (const EReadError&) {
        return;  // a bad envelope is the reader's to report, like any damage
    }
    // The envelope can be sound and still have nothing behind it, which the count below could not
    // work on.
    if (inicio >= arquivo.size())
        throw EReadError(QStringLiteral("O arquivo de forma está vazio: não há dados de componentes"));
    // Counts from the bytes alone, so an oversized form is refused without building a component.
    const streaming::ComponentCensus censo = streaming::CountComponents(arquivo, inicio);
    // The limit itself is allowed: 100000 components pass and 100001 are refused. The check on
    // nested components works the same way.
    if (censo.total > kMaxComponentesForma)
        throw EReadError(QStringLiteral("A forma tem %1 componentes; o limite é %2 componentes por forma")
                             .arg(censo.total)
                             .arg(kMaxComponentesForma));
    if (censo.mostChildren > kMaxComponentesDentro)
        throw EReadError(QStringLiteral("A forma tem %1 componentes dentro de \"%2\"; o limite é %3 componentes dentro de um só")
                             .arg(censo.mostChildren)
                             .arg(censo.busiest)
                             .arg(kMaxComponentesDentro));
}

// The order matters: the limits are checked while the old components still exist, the surface's
// handlers are collected, and only then is everything freed and read. A failure during the read
// leaves the surface partly filled, and the caller has to deal with that.
QStringList LeSuperficie(TCustomForm* superficie, const QByteArray& arquivo)
{
    VerificaLimites(arquivo);
    // The handlers the surface has now, by name, to bind the names the file holds.
    QHash<QString, MethodRef> proprios;
    for (const PropInfo* p : superficie->ClassType()->Properties())
        if (p->Kind() == TypeKind::Method && p->getMethod) {
            // Keys are lower case because the lookup below ignores case. Handlers without code or
            // without a name could not be matched to a file entry and are left out.
            MethodRef m = p->getMethod(superficie);
            if (m.HasCode() && !m.Name().isEmpty()) proprios.insert(m.Name().toLower(), m);
        }
    const qsizetype inicio = streaming::FormResourceDataOffset(arquivo);
    // Freeing one component can take others with it, so the index is checked again each time. With
    // five components, if freeing index 4 removes three in all, indexes 3 and 2 are skipped and
    // the loop goes on at 1.
    for (int i = superficie->ComponentCount() - 1; i >= 0; --i)
        if (i < superficie->ComponentCount()) superficie->Components(i)->Free();
    TReader leitor(arquivo, inicio);
    // A name the surface does not know becomes a reference made from the name alone, so the read
    // goes on instead of failing.
    leitor.OnFindMethod = [&proprios](TComponent*, const QString& nome) {
        const auto achado = proprios.constFind(nome.toLower());
        return achado != proprios.constEnd() ? *achado : MethodRef(nome);
    };
    // Must exist before the read starts and outlast it, since its list of refused pictures is used
    // for the warnings below. Where lets it ask the reader for its current position.
    TPictureBudget orcamento(kOrcamentoFiguras);
    orcamento.Where = [&leitor] { return leitor.Where(); };
    leitor.ReadRootComponent(superficie);

    QStringList avisos;
    for (const TReader::Unresolved& r : leitor.UnresolvedList())
        avisos << QStringLiteral("%1.%2: \"%3\" não existe nesta forma (ou não é do tipo esperado); a referência ficou vazia")
                      .arg(r.component, r.property, r.name);
    // The shift turns bytes back into megabytes for the message: 268435456 >> 20 is 256.
    for (const QString& figura : orcamento.Refused)
        avisos << QStringLiteral("%1: figura não carregada, passaria do limite de %2 MB de figuras por forma; fica no arquivo como está")
                      .arg(figura)
                      .arg(kOrcamentoFiguras >> 20);
    return avisos;
}

// ---- the project window's commands

TArquivosForma::TArquivosForma(TFormProjeto& projeto) : QObject(&projeto), projeto_(projeto)
{
    // ArquivosForma finds the existing helper by this object name, so the two strings must stay
    // equal.
    setObjectName(QStringLiteral("ArquivosForma"));
    const QString filtro = QStringLiteral("Formas (*.KVF)|*.KVF");
    DSalva = new TSaveDialog(projeto.Dono);
    DSalva->SetName(QStringLiteral("DSalva"));
    DSalva->SetDefaultExt(QStringLiteral("KVF"));
    DSalva->SetFilter(filtro);
    DSalva->SetOptions(TOpenOptions{ofOverwritePrompt, ofHideReadOnly, ofEnableSizing});
    DAbre = new TOpenDialog(projeto.Dono);
    DAbre->SetName(QStringLiteral("DAbre"));
    DAbre->SetDefaultExt(QStringLiteral("KVF"));
    DAbre->SetFilter(filtro);
}

// Asks for a name only when the form has none yet or saveAs is set. A cancelled dialog returns
// before anything is changed or written.
bool TArquivosForma::SalvaForma(bool saveAs)
{
    TFormForma* forma = FormForma;
    if (!forma) return false;
    if (projeto_.NomeArquivo.isEmpty() || saveAs) {
        // Only the first use starts in the program's folder; later ones keep the folder last used.
        if (DSalva->InitialDir().isEmpty()) DSalva->SetInitialDir(PastaDoPrograma());
        DSalva->SetFileName(forma->Name());
        if (!DSalva->Execute()) return false;
        // The write below takes its path from NomeArquivo, so the chosen name has to be set first.
        projeto_.AtualizaTitulo(DSalva->FileName());
        DSalva->SetInitialDir(PastaDe(DSalva->FileName()));
    }
    // Written in memory first, then to disk beside the old file: a failure in
    // either leaves the old file and the surface's unsaved mark as they were.
    GravaArquivoSeguro(projeto_.NomeArquivo, EscreveSuperficie(forma));
    // Reached only when the write did not throw, so a failed save keeps the form marked as
    // changed.
    forma->Alterada = false;
    if (projeto_.Historico) projeto_.Historico->MarcaSalva();
    return true;
}

// Works in two stages. Up to FechaForma a failure leaves the current form alone; after it the old
// form is gone, and a failed load ends with a new empty one.
bool TArquivosForma::AbreArquivo(const QString& nome)
{
    if (!QFileInfo(nome).isFile()) {
        MensagemSimplesRotina(nome);
        return false;
    }
    DAbre->SetInitialDir(PastaDe(nome));
    // The program's own exceptions carry their text as a QString; for others the what() text is
    // read as UTF-8.
    const auto motivoDe = [](const std::exception& e) {
        return dynamic_cast<const Exception*>(&e) ? static_cast<const Exception&>(e).Message() : QString::fromUtf8(e.what());
    };
    // Read and measured before the current form is closed: a file that cannot
    // be read or is too large costs nothing of it.
    QByteArray dados;
    try {
        dados = LeArquivo(nome);
        VerificaLimites(dados);
    } catch (const std::exception& e) {
        MensagemErroRotina(QStringLiteral("ERRO"),
                           QStringLiteral("Não foi possível abrir a forma \"%1\".\r\n\"%2\"").arg(nome, motivoDe(e)), true);
        return false;
    }
    // Closing first tells a refused close (a cancelled save) from a new surface.
    if (!projeto_.FechaForma()) return false;
    projeto_.NovaForma(false);  // the list is read once the file is
    if (!FormForma) return false;
    projeto_.AtualizaTitulo(nome);
    QStringList avisos;
    try {
        avisos = LeSuperficie(FormForma, dados);
        // Whatever name the read left on the surface, it goes back to the fixed one.
        FormForma->SetName(QStringLiteral("FormForma"));
    } catch (const std::exception& e) {
        const QString motivo = motivoDe(e);
        // Whatever was read is dropped for a clean new form, and the title no
        // longer names the file, so a save cannot put an empty form over it.
        if (FormForma) FormForma->Alterada = false;
        projeto_.NovaForma();
        MensagemErroRotina(QStringLiteral("ERRO"),
                           QStringLiteral("Não foi possível abrir a forma \"%1\".\r\n\"%2\"").arg(nome, motivo), true);
        return false;
    }
    // Loading is not an edit, so the form starts out unmarked.
    FormForma->Alterada = false;
    FormForma->ElevaIcones();
    projeto_.MantemSuperficieVisivel();
    Ferramentas().Propriedades().AtualizaListaComponentes();
    if (projeto_.Historico) projeto_.Historico->Reinicia();  // the opened form is where its history starts
    for (const QString& aviso : avisos) Ferramentas().Mensagens().AdicionaMensagem(nome + QStringLiteral(": ") + aviso);
    return true;
}

void TArquivosForma::BFormaAbreClick()
{
    DAbre->SetFileName(QString());
    if (DAbre->InitialDir().isEmpty()) DAbre->SetInitialDir(PastaDoPrograma());
    if (!DAbre->Execute()) return;
    const QString nome = DAbre->FileName();
    DAbre->SetInitialDir(PastaDe(nome));
    // AbreArquivo closes the current form and makes the new surface itself.
    AbreArquivo(nome);
}

// A file that fails to open also falls through to a new form, so the program does not start
// without a surface.
void TArquivosForma::AbreInicial(const QString& argumento)
{
    if (argumento.isEmpty() || !AbreArquivo(argumento)) projeto_.NovaForma();
}

// The new helper is a child of the project window, which finds it on later calls and deletes it
// with itself.
TArquivosForma& ArquivosForma(TFormProjeto& projeto)
{
    if (auto* a = projeto.findChild<TArquivosForma*>(QStringLiteral("ArquivosForma"), Qt::FindDirectChildrenOnly))
        return *a;
    return *new TArquivosForma(projeto);
}

namespace {
// Catches what derives from std::exception. Without an Application there is nobody to show the
// error, so it is thrown on to the caller.
template <class F>
void Comando(F&& f)
{
    try {
        f();
    } catch (const std::exception& e) {
        if (!Application) throw;
        Application->HandleException(e);
    }
}
} // namespace

void BFormaSalvaClick(TFormProjeto& projeto) { Comando([&] { ArquivosForma(projeto).SalvaForma(false); }); }
void MSalvarFormaComoClick(TFormProjeto& projeto) { Comando([&] { ArquivosForma(projeto).SalvaForma(true); }); }
void BFormaAbreClick(TFormProjeto& projeto) { Comando([&] { ArquivosForma(projeto).BFormaAbreClick(); }); }
void BFormaNovaClick(TFormProjeto& projeto) { Comando([&] { projeto.NovaForma(); }); }
