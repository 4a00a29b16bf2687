/*
 * Keeps the list of languages and the current one: a folder scan turns readable ".lng" files into
 * registered languages, and text lookups go to the current one's file. The default language has no
 * file behind it, so its lookups give empty sections or the caller's own text. Parsed files are
 * cached by path apart from the registered list, so a new scan rebuilds the list but parses again
 * only what changed.
 */
#include "Idiomas.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <algorithm>

namespace i18n {

QStringList ArquivosIdioma(const QString& pasta)
{
    // Matched by the ending here: a name filter would have Qt build a regular
    // expression for each listing.
    QStringList nomes;
    QDirIterator it(QDir(pasta).path(), QDir::Files | QDir::NoDotAndDotDot);
    while (it.hasNext()) {
        const QFileInfo f = it.nextFileInfo();
        if (f.fileName().endsWith(QLatin1String(".lng"), Qt::CaseInsensitive) && f.isReadable())
            nomes << f.fileName();
    }
    // Sorted because the directory gives no fixed order, and when two files share an Id the first
    // one registered wins.
    std::sort(nomes.begin(), nomes.end());
    return nomes;
}

TGerenteIdiomas::TGerenteIdiomas() = default;

TGerenteIdiomas& TGerenteIdiomas::Instancia()
{
    static TGerenteIdiomas* gerente = new TGerenteIdiomas();  // lives as long as the process
    return *gerente;
}

void TGerenteIdiomas::DefinePadrao(int id, const QString& nome)
{
    // Tested before padrao_ is replaced. With default and current both 1046, a new default 1033
    // makes 1033 current; a current 1034 would stay. IdiomaMudou is not emitted here.
    const bool eraPadrao = atual_ == padrao_.Id;
    padrao_ = {id, nome};
    if (eraPadrao) atual_ = id;
}

void TGerenteIdiomas::ProcuraArquivos(const QString& pasta)
{
    arquivos_.clear();
    const QDir dir(pasta);
    for (const QString& nome : ArquivosIdioma(pasta)) RegistraArquivo(dir.filePath(nome));
    if (!Conhece(atual_)) DefineAtual(padrao_.Id);
}

bool TGerenteIdiomas::RegistraArquivo(const QString& caminho)
{
    ArquivoIdioma a;
    // Size and time are taken before the text: a change while it is read
    // shows next time as a different time.
    const QFileInfo info(caminho);
    const qint64 tamanho = info.size();
    const QDateTime mudado = info.lastModified();
    const auto lido = lidos_.constFind(caminho);
    // Two invalid times compare equal, hence the isValid test: without a real time the file is
    // read again.
    if (lido != lidos_.cend() && info.isFile() && info.isReadable() && lido->Tamanho == tamanho && lido->Mudado == mudado &&
        mudado.isValid()) {
        a = lido->Arquivo;
    } else {
        // Dropped first, so a failed read leaves no old entry behind.
        lidos_.remove(caminho);
        if (!LeArquivoIdioma(caminho, a, problemas_)) return false;
        lidos_.insert(caminho, {tamanho, mudado, a});
    }
    // The default's Id counts as known too, so a file cannot take its place.
    if (Conhece(a.Id)) {
        problemas_ << QStringLiteral("%1: o idioma %2 já foi lido de outro arquivo")
                          .arg(QDir(caminho).dirName()).arg(a.Id);
        return false;
    }
    arquivos_.push_back(std::move(a));
    return true;
}

std::vector<Idioma> TGerenteIdiomas::Idiomas() const
{
    std::vector<Idioma> lista{padrao_};
    for (const ArquivoIdioma& a : arquivos_) lista.push_back({a.Id, a.Nome});
    return lista;
}

bool TGerenteIdiomas::Conhece(int id) const
{
    if (id == padrao_.Id) return true;
    for (const ArquivoIdioma& a : arquivos_)
        if (a.Id == id) return true;
    return false;
}

void TGerenteIdiomas::DefineAtual(int id)
{
    if (!Conhece(id)) id = padrao_.Id;
    if (id == atual_) return;
    // Stored before the signal, so slots that ask for Atual() get the new language.
    atual_ = id;
    emit IdiomaMudou(id);
}

// The pointer goes into arquivos_ and holds only until files are registered or searched again.
const ArquivoIdioma* TGerenteIdiomas::ArquivoAtual() const
{
    if (atual_ == padrao_.Id) return nullptr;
    for (const ArquivoIdioma& a : arquivos_)
        if (a.Id == atual_) return &a;
    return nullptr;
}

Entradas TGerenteIdiomas::Secao(const QString& janela) const
{
    const ArquivoIdioma* a = ArquivoAtual();
    return a ? a->Secoes.value(janela) : Entradas{};
}

QString TGerenteIdiomas::Constante(const QString& nome, const QString& padrao) const
{
    if (const ArquivoIdioma* a = ArquivoAtual())
        for (const auto& [chave, valor] : a->Secoes.value(QLatin1String(SecaoConstantes)))
            if (chave == nome) return valor;
    return padrao;
}

QStringList TGerenteIdiomas::TomaProblemas()
{
    QStringList p;
    p.swap(problemas_);
    return p;
}

void TGerenteIdiomas::AnotaProblema(const QString& texto)
{
    if (!problemas_.contains(texto)) problemas_ << texto;
}

} // namespace i18n
