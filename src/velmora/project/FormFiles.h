#pragma once
// Form files: the current surface with every component it owns, saved as one
// component resource (".KVF"), opened again, and the commands of the project
// window that do it. A save never costs the previous file: the new content is
// written beside it first and the old one is kept as ".BAK".
#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>

#include "velmora/dialogs/BoxMensagem.h"

class TCustomForm;
class TFormProjeto;
class TOpenDialog;
class TSaveDialog;

// ---- the surface and its file, without the project window

// The surface's form file: its event handlers that belong to the designer
// (OnCreate, OnKeyDown, OnMouseDown, OnResize) are left out, the surface is
// hidden while it is written (unless it is an MDI child) so the file does not
// make it visible, and both are put back whatever happens.
QByteArray EscreveSuperficie(TCustomForm* superficie);

// The largest forms the program opens. Past them a form is refused before
// anything of it is built: Qt paints the widgets of one parent recursively,
// one level per sibling, and far more siblings than this overflow the stack.
inline constexpr qsizetype kMaxComponentesForma = 100000;   // in the whole file
inline constexpr qsizetype kMaxComponentesDentro = 10000;   // nested in one component
// What the pictures of one form may take decoded (width x height x 4 bytes
// each). Pictures past it are left undecoded, kept as stored and named.
inline constexpr qint64 kOrcamentoFiguras = qint64(256) << 20;

// Throws EReadError when the form file is empty or holds more components than
// the limits above, naming the count and the limit. Other damage is left to
// the reader.
void VerificaLimites(const QByteArray& arquivo);

// Frees every component the surface owns, last first, and reads the form file
// into it. The surface keeps its identity and its own handlers: event names in
// the file that match one of them (FormClose, FormShow) get that handler back.
// Throws EReadError and friends naming what is wrong, before anything is freed
// when the file is past the limits. Returns what the user should know about a
// form that did open: references that named no component (left empty, so a
// save drops them) and pictures left undecoded, one line each.
QStringList LeSuperficie(TCustomForm* superficie, const QByteArray& arquivo);

// ---- the project window's file commands

// The plain message box (text only), replaceable for tests.

// The save and open dialogs of a project window and what acts on its current
// surface. One per project window, made on first use as its child.
class TArquivosForma : public QObject {
    Q_OBJECT
public:
    explicit TArquivosForma(TFormProjeto& projeto);

    TSaveDialog* DSalva = nullptr;
    TOpenDialog* DAbre = nullptr;

    // True when the file was written; false when there is no surface or the
    // dialog was cancelled. A write failure throws, leaves the previous file
    // as it was and the surface marked modified.
    bool SalvaForma(bool saveAs);
    // Opens a given file into a new surface. A missing file shows its path in
    // a plain message box; a file that cannot be read or is past the limits
    // shows the reason in the error box and leaves the current form as it was;
    // a damaged one does the same and leaves a new empty surface. False in
    // these cases, and when the current form could not be closed. What
    // LeSuperficie reports about an opened form goes to the messages window.
    bool AbreArquivo(const QString& nome);
    // "Abre Forma": choose a file and open it.
    void BFormaAbreClick();
    // The show event's part: the form file named on the command line, or a
    // new empty form.
    void AbreInicial(const QString& argumento);

private:
    TFormProjeto& projeto_;
};

// The project window's file helper, made on first use.
TArquivosForma& ArquivosForma(TFormProjeto& projeto);

// The commands as the buttons and menu items run them: a failure goes to the
// application's error display instead of up through the event loop.
void BFormaSalvaClick(TFormProjeto& projeto);
void MSalvarFormaComoClick(TFormProjeto& projeto);
void BFormaAbreClick(TFormProjeto& projeto);
void BFormaNovaClick(TFormProjeto& projeto);
