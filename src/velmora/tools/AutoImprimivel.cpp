/*
 * Builds and reads a program file that carries report pages behind the executable. Writing copies
 * the viewer, lets the page storage stream itself after it, and ends with a fixed-size trailer
 * that records where the pages begin. Reading goes the other way: InicioDasPaginas checks the
 * trailer at the end of the file and returns that offset, which both the test and the loader rely
 * on.
 */
#include "AutoImprimivel.h"

#include <QBuffer>
#include <QFile>
#include <QSaveFile>
#include <QtEndian>
#include <cstring>

namespace {
constexpr int kTrailer = 10;
const char kMarca[5] = {'@', 'S', 'E', 'L', 'F'};
} // namespace

void GravaAutoImprimivel(const QString& visualizador, const report::PageStorage& paginas, const QString& destino)
{
    QFile viewer(visualizador);
    if (!viewer.open(QIODevice::ReadOnly))
        throw EReportError(QStringLiteral("Não foi possível ler o visualizador \"%1\": %2").arg(visualizador, viewer.errorString()));
    const qint64 tamanho = viewer.size();
    // The trailer holds the viewer's length in 32 bits, so a longer viewer would give a wrong
    // start for the pages.
    if (tamanho <= 0 || tamanho > qint64(UINT32_MAX))
        throw EReportError(QStringLiteral("O visualizador \"%1\" não serve para um arquivo auto-imprimível").arg(visualizador));
    // The file appears whole or not at all.
    QSaveFile out(destino);
    if (!out.open(QIODevice::WriteOnly))
        throw EReportError(QStringLiteral("Não foi possível criar \"%1\": %2").arg(destino, out.errorString()));
    auto falha = [&] {
        out.cancelWriting();
        throw EReportError(QStringLiteral("Não foi possível gravar \"%1\": %2").arg(destino, out.errorString()));
    };
    while (!viewer.atEnd()) {
        const QByteArray bloco = viewer.read(1 << 20);
        if (bloco.isEmpty() || out.write(bloco) != bloco.size()) falha();
    }
    try {
        paginas.Write(out);
    } catch (...) {
        // Cancelling drops the temporary file, so whatever was at the destination before stays as
        // it was; the caller gets the original exception.
        out.cancelWriting();
        throw;
    }
    char trailer[kTrailer];
    memcpy(trailer, kMarca, 5);
    trailer[5] = 0;
    // A viewer of 70000 bytes (0x11170) is stored as 70 11 01 00 in hexadecimal, in the last four
    // bytes of the trailer.
    qToLittleEndian<quint32>(quint32(tamanho), trailer + 6);
    if (out.write(trailer, kTrailer) != kTrailer) falha();
    if (!out.commit()) throw EReportError(QStringLiteral("Não foi possível gravar \"%1\": %2").arg(destino, out.errorString()));
    // The file exists under its final name only after the commit. The execute bits are added to
    // the permissions it already has.
    QFile::setPermissions(destino, QFile::permissions(destino) | QFileDevice::ExeOwner | QFileDevice::ExeGroup | QFileDevice::ExeOther);
}

namespace {
// Where the pages start, or -1 when the file does not end with the trailer.
qint64 InicioDasPaginas(QFile& f)
{
    const qint64 tamanho = f.size();
    if (tamanho < kTrailer || !f.seek(tamanho - kTrailer)) return -1;
    const QByteArray t = f.read(kTrailer);
    if (t.size() != kTrailer || memcmp(t.constData(), kMarca, 5) != 0 || t[5] != 0) return -1;
    const qint64 inicio = qFromLittleEndian<quint32>(t.constData() + 6);
    // An offset past the start of the trailer cannot belong to this file and would give the loader
    // a negative length.
    return inicio <= tamanho - kTrailer ? inicio : -1;
}
} // namespace

// Only the trailer is checked, so damaged pages show up later, in LeAutoImprimivel. A file that
// cannot be opened gives false.
bool EAutoImprimivel(const QString& arquivo)
{
    QFile f(arquivo);
    return f.open(QIODevice::ReadOnly) && InicioDasPaginas(f) >= 0;
}

std::unique_ptr<report::PageStorage> LeAutoImprimivel(const QString& arquivo)
{
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadOnly))
        throw EReportError(QStringLiteral("Não foi possível abrir \"%1\": %2").arg(arquivo, f.errorString()));
    const qint64 inicio = InicioDasPaginas(f);
    if (inicio < 0) throw EReportError(QStringLiteral("\"%1\" não é um relatório auto-imprimível").arg(arquivo));
    // For a viewer of 70000 bytes in a file of 70510, the pages are the 70510 - 10 - 70000 = 500
    // bytes from offset 70000.
    f.seek(inicio);
    // The stream reader sees only the pages, not the trailer after them.
    QByteArray paginas = f.read(f.size() - kTrailer - inicio);
    QBuffer buffer(&paginas);
    buffer.open(QIODevice::ReadOnly);
    return report::PageStorage::Read(buffer);
}
