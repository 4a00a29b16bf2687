#pragma once
// The languages the program knows: the default one, whose texts are the
// program's own, and one per language file found in the program's folder.
// One current language for the whole program; windows follow it through
// their language controllers.
#include "ArquivoIdioma.h"

#include <QDateTime>
#include <QObject>
#include <vector>

namespace i18n {

struct Idioma {
    int Id = 0;
    QString Nome;
};

class TGerenteIdiomas : public QObject {
    Q_OBJECT
public:
    static TGerenteIdiomas& Instancia();

    // The default language: its texts are the ones the windows are built with.
    void DefinePadrao(int id, const QString& nome);
    int Padrao() const { return padrao_.Id; }

    // Registers every "*.lng" of `pasta` (not its subfolders) in place of the
    // files registered before. Files that cannot be read are left out and
    // their problems noted.
    void ProcuraArquivos(const QString& pasta);
    // Registers one file; false (and its problems noted) when it cannot be read.
    bool RegistraArquivo(const QString& caminho);

    // The default language first, then one per registered file.
    std::vector<Idioma> Idiomas() const;
    bool Conhece(int id) const;

    int Atual() const { return atual_; }
    // Makes `id` current when it is known (else the default); tells the windows.
    void DefineAtual(int id);

    // The current language's entries for a window; empty for the default.
    Entradas Secao(const QString& janela) const;
    // A text of the constants section, or `padrao` when the current language lacks it.
    QString Constante(const QString& nome, const QString& padrao) const;

    // What could not be read since the last call; cleared by it.
    QStringList TomaProblemas();
    void AnotaProblema(const QString& texto);

signals:
    void IdiomaMudou(int id);

private:
    TGerenteIdiomas();
    const ArquivoIdioma* ArquivoAtual() const;

    Idioma padrao_{1046, QStringLiteral("Português (Brasil)")};
    int atual_ = 1046;
    std::vector<ArquivoIdioma> arquivos_;
    QStringList problemas_;
    // The files read well, by path, with the size and time of change they had
    // when read: the folder is looked through again whenever the language
    // list opens, and a file that did not change is not read again.
    struct Lido {
        qint64 Tamanho = -1;
        QDateTime Mudado;
        ArquivoIdioma Arquivo;
    };
    QHash<QString, Lido> lidos_;
};

inline TGerenteIdiomas& Idiomas() { return TGerenteIdiomas::Instancia(); }

// The language files (*.lng, in any case) a folder holds that can be read,
// by name; an empty path is the current folder, as for QDir.
QStringList ArquivosIdioma(const QString& pasta);

} // namespace i18n
