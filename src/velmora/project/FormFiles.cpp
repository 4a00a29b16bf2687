#include "FormFiles.h"
#include "EditorPropriedades.h"
#include "FormForma.h"
#include "FormProjeto.h"

#include "platform/controls/Dialogs.h"
#include "platform/controls/Forms.h"
#include "platform/rtti/ClassInfo.h"
#include "platform/rtti/Exceptions.h"
#include "platform/streaming/FormFile.h"
#include "platform/streaming/Reader.h"
#include "velmora/app/ArquivoSeguro.h"
#include "velmora/dialogs/UErro.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QHash>
#include <QMessageBox>

std::function<void(const QString& texto)> MensagemSimplesRotina = [](const QString& texto) {
    QMessageBox::information(nullptr, Application ? Application->Title() : QString(), texto);
};

namespace {
// The surface's handlers that only make sense inside the program: a form
// file never refers to them.
const char* const kEventosDoDesigner[] = {"OnCreate", "OnKeyDown", "OnMouseDown", "OnResize"};

const PropInfo* Evento(const TObject* o, const char* nome)
{
    const PropInfo* p = o->ClassType()->FindProperty(QString::fromLatin1(nome));
    return p && p->Kind() == TypeKind::Method && p->getMethod && p->setMethod ? p : nullptr;
}

QString PastaDoPrograma() { return QCoreApplication::applicationDirPath(); }
QString PastaDe(const QString& arquivo) { return QFileInfo(arquivo).absolutePath(); }
} // namespace

QByteArray EscreveSuperficie(TCustomForm* superficie)
{
    struct Guardado { const PropInfo* prop; MethodRef valor; };
    std::vector<Guardado> guardados;
    for (const char* nome : kEventosDoDesigner)
        if (const PropInfo* p = Evento(superficie, nome)) {
            guardados.push_back({p, p->getMethod(superficie)});
            p->setMethod(superficie, MethodRef());
        }
    const bool estavaVisivel = superficie->Visible();
    if (superficie->FormStyle() != fsMDIChild) superficie->Hide();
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

void LeSuperficie(TCustomForm* superficie, const QByteArray& arquivo)
{
    // The handlers the surface has now, by name, to bind the names the file holds.
    QHash<QString, MethodRef> proprios;
    for (const PropInfo* p : superficie->ClassType()->Properties())
        if (p->Kind() == TypeKind::Method && p->getMethod) {
            MethodRef m = p->getMethod(superficie);
            if (m.HasCode() && !m.Name().isEmpty()) proprios.insert(m.Name().toLower(), m);
        }
    const qsizetype inicio = streaming::FormResourceDataOffset(arquivo);
    for (int i = superficie->ComponentCount() - 1; i >= 0; --i)
        if (i < superficie->ComponentCount()) superficie->Components(i)->Free();
    TReader leitor(arquivo, inicio);
    leitor.OnFindMethod = [&proprios](TComponent*, const QString& nome) {
        const auto achado = proprios.constFind(nome.toLower());
        return achado != proprios.constEnd() ? *achado : MethodRef(nome);
    };
    leitor.ReadRootComponent(superficie);
}

// ---- the project window's commands

TArquivosForma::TArquivosForma(TFormProjeto& projeto) : QObject(&projeto), projeto_(projeto)
{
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

bool TArquivosForma::SalvaForma(bool saveAs)
{
    TFormForma* forma = FormForma;
    if (!forma) return false;
    if (projeto_.NomeArquivo.isEmpty() || saveAs) {
        if (DSalva->InitialDir().isEmpty()) DSalva->SetInitialDir(PastaDoPrograma());
        DSalva->SetFileName(forma->Name());
        if (!DSalva->Execute()) return false;
        projeto_.AtualizaTitulo(DSalva->FileName());
        DSalva->SetInitialDir(PastaDe(DSalva->FileName()));
    }
    // Written in memory first, then to disk beside the old file: a failure in
    // either leaves the old file and the surface's unsaved mark as they were.
    GravaArquivoSeguro(projeto_.NomeArquivo, EscreveSuperficie(forma));
    forma->Alterada = false;
    return true;
}

bool TArquivosForma::AbreArquivo(const QString& nome)
{
    if (!QFileInfo(nome).isFile()) {
        MensagemSimplesRotina(nome);
        return false;
    }
    DAbre->SetInitialDir(PastaDe(nome));
    // Closing first tells a refused close (a cancelled save) from a new surface.
    if (!projeto_.FechaForma()) return false;
    projeto_.NovaForma(false);  // the list is read once the file is
    if (!FormForma) return false;
    projeto_.AtualizaTitulo(nome);
    try {
        LeSuperficie(FormForma, LeArquivo(nome));
        FormForma->SetName(QStringLiteral("FormForma"));
    } catch (const std::exception& e) {
        const QString motivo = dynamic_cast<const Exception*>(&e) ? static_cast<const Exception&>(e).Message()
                                                                  : QString::fromUtf8(e.what());
        // Whatever was read is dropped for a clean new form, and the title no
        // longer names the file, so a save cannot put an empty form over it.
        if (FormForma) FormForma->Alterada = false;
        projeto_.NovaForma();
        MensagemErroRotina(QStringLiteral("ERRO"),
                           QStringLiteral("Não foi possível abrir a forma \"%1\".\r\n\"%2\"").arg(nome, motivo), true);
        return false;
    }
    FormForma->Alterada = false;
    FormForma->ElevaIcones();
    EditorPropriedades().AtualizaListaComponentes();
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

void TArquivosForma::AbreInicial(const QString& argumento)
{
    if (argumento.isEmpty() || !AbreArquivo(argumento)) projeto_.NovaForma();
}

TArquivosForma& ArquivosForma(TFormProjeto& projeto)
{
    if (auto* a = projeto.findChild<TArquivosForma*>(QStringLiteral("ArquivosForma"), Qt::FindDirectChildrenOnly))
        return *a;
    return *new TArquivosForma(projeto);
}

namespace {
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
