/*
 * Lets the user edit the script of a form in a window with search, replace, printing, HTML export
 * and file access. The text lives only in the text area, which comes from a separately loaded
 * module and is reached through the TAreaCodigo interface. The owner fills it with CarregaLinhas;
 * showing the window runs an optional first search and starts the script check. Closing passes
 * through done(), which copies the lines into the form scripters found on the surface. The find
 * and replace dialogs call back into the same search routines that act on the text area.
 */
#include "FrmSource.h"
#include "platform/controls/Svg.h"
#include "AreaCodigo.h"
#include "VerificacaoScript.h"

#include "platform/controls/ApplicationEvents.h"
#include "platform/controls/Dialogs.h"
#include "platform/rtti/Exceptions.h"
#include "platform/rtti/Modules.h"
#include "platform/rtti/Windows1252.h"
#include "platform/script/Scripter.h"
#include "velmora/app/Modal.h"

#include <QFile>
#include <QIcon>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QMessageBox>
#include <QShowEvent>
#include <QStringDecoder>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

// May stay empty; SpeedButton3Click passes it on at each print, and Imprime accepts an empty
// function.
std::function<void(QPrinter&)> TfrmSource::PreparaImpressoraRotina;

// Loads the module on the first call and keeps the outcome for the rest of the run. After a
// success the function pointer is reused; after a failure `problema` is no longer empty, so later
// calls throw the same message without trying again. Being a std::function, the whole routine can
// be replaced by another source of text areas.
std::function<TAreaCodigo*(QWidget*)> TfrmSource::CriaAreaCodigoRotina = [](QWidget* pai) {
    static areacodigo::FuncaoCria cria = nullptr;
    static QString problema;
    if (!cria && problema.isEmpty()) {
        QString motivo;
        cria = reinterpret_cast<areacodigo::FuncaoCria>(
            rtti::LoadModuleFunction(QString::fromLatin1(areacodigo::kModulo), areacodigo::kFuncaoCria, motivo));
        if (!cria)
            problema = QStringLiteral("O editor de scripts não está disponível: o módulo não pôde ser carregado (%1).")
                           .arg(motivo);
    }
    if (!cria) throw Exception(problema);
    return cria(pai);
};

namespace {
// The toolbar's pictures, drawn from the editor's own SVG files at the
// screen's pixel ratio (and at twice that for sharper scaling).
QIcon Glifo(const QString& nome, qreal razao)
{
    const QString arquivo = QStringLiteral(":/velmora/scripting/glyphs/%1.svg").arg(nome);
    QIcon icone;
    // A ratio of 1 gives the ratios 1 and 2, and 1.5 gives 1, 1.5 and 3, that is pictures of 22,
    // 33 and 66 pixels. The check for duplicates keeps the same size from being drawn twice.
    QList<qreal> razoes{1};
    for (qreal r : {razao, 2 * razao})
        if (!razoes.contains(r)) razoes << r;
    for (qreal r : razoes) {
        const QImage img = controls::SvgFileImage(arquivo, qRound(22 * r));
        if (img.isNull()) return icone;
        QPixmap px = QPixmap::fromImage(img);
        // Tells Qt that the 33-pixel picture still covers 22 logical pixels; without it the icon
        // would count as a larger one.
        px.setDevicePixelRatio(r);
        icone.addPixmap(px);
    }
    return icone;
}

// The surface's own name comes first, then those of its components in their order. A null surface
// gives an empty list.
QStringList ComponentesDe(TComponent* superficie)
{
    QStringList nomes;
    if (!superficie) return nomes;
    nomes << superficie->Name();
    for (int i = 0; i < superficie->ComponentCount(); ++i) nomes << superficie->Components(i)->Name();
    return nomes;
}
} // namespace

// Tries strict UTF-8 first and falls back to Windows-1252 for the whole text on any error. The
// order matters: nearly any bytes can be read as Windows-1252, while accented text in that code
// page is seldom valid UTF-8. For example, "ção" stored as E7 E3 6F fails, because E3 cannot
// follow the lead byte E7.
QString TfrmSource::DecodificaTexto(const QByteArray& bytes)
{
    QString texto;
    // Stateless makes a sequence cut off at the end of the file an error instead of being held
    // back for a next block.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The conversion happens on this assignment, so hasError() may only be asked after it.
    texto = utf8.decode(bytes);
    if (utf8.hasError()) {
        texto.clear();
        texto.reserve(bytes.size());
        for (char c : bytes) {
            const auto b = static_cast<unsigned char>(c);
            // A byte the code page leaves undefined shows as the replacement sign.
            const char16_t u = rtti::Windows1252ToUnicode(b);
            // Only results that are still control codes are replaced; the euro sign, byte 80,
            // becomes U+20AC and passes.
            texto += QChar(u >= 0x80 && u < 0xA0 ? char16_t(0xFFFD) : u);
        }
    }
    if (texto.startsWith(QChar(0xFEFF))) texto.remove(0, 1);
    // The replacement is one character for one, so positions do not shift. A later save writes
    // this visible sign, not the zero byte.
    texto.replace(QChar(0), QChar(0x2400));  // the NUL sign
    return texto;
}

// `superficie` may be null: the check then gets no names and closing writes nothing back. The
// pointer is kept without taking ownership, so the surface must outlive the window.
TfrmSource::TfrmSource(TComponent* superficie, QWidget* parent)
    : QDialog(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                          Qt::WindowCloseButtonHint),
      superficie_(superficie)
{
    setObjectName(QStringLiteral("frmSource"));
    setWindowTitle(QStringLiteral("Código Fonte"));
    resize(760, 540);
    auto* raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(0, 0, 0, 0);
    raiz->setSpacing(0);

    Barra = new QToolBar(this);
    Barra->setObjectName(QStringLiteral("ToolBar1"));
    raiz->addWidget(Barra);
    SpeedButton5 = Botao("SpeedButton5", QStringLiteral("Fechar"), {});
    SpeedButton5->setText(QStringLiteral("&Fechar"));
    SpeedButton5->setToolButtonStyle(Qt::ToolButtonTextOnly);
    spbCut = Botao("spbCut", QStringLiteral("Cortar"), QStringLiteral("cortar"));
    spbCopy = Botao("spbCopy", QStringLiteral("Copiar"), QStringLiteral("copiar"));
    spbPaste = Botao("spbPaste", QStringLiteral("Colar"), QStringLiteral("colar"));
    spbUndo = Botao("spbUndo", QStringLiteral("Desafazer"), QStringLiteral("desfazer"));
    spbRedo = Botao("spbRedo", QStringLiteral("Refazer"), QStringLiteral("refazer"));
    SpeedButton1 = Botao("SpeedButton1", QStringLiteral("Procurar"), QStringLiteral("procurar"));
    SpeedButton2 = Botao("SpeedButton2", QStringLiteral("Substituir"), QStringLiteral("substituir"));
    SpeedButton3 = Botao("SpeedButton3", QStringLiteral("Imprimir"), QStringLiteral("imprimir"));
    SpeedButton4 = Botao("SpeedButton4", QStringLiteral("Exportar  para HTML"), QStringLiteral("html"));
    spbOpen = Botao("spbOpen", QStringLiteral("Abrir"), QStringLiteral("abrir"));
    spbNew = Botao("spbNew", QStringLiteral("Limpa Tudo"), QStringLiteral("limpar"));
    spbSave = Botao("spbSave", QStringLiteral("Salvar"), QStringLiteral("salvar"));

    // Throws when the module cannot be loaded. At this point everything made so far is a Qt child
    // of the window, which the base class frees; `dialogos_`, which needs an explicit Free, does
    // not exist yet.
    Codigo = CriaAreaCodigoRotina(this);
    AdvMemo1 = Codigo->Widget();
    raiz->addWidget(AdvMemo1);

    // Common owner of the dialogs below, which are not Qt children of the window; the destructor
    // frees them through it.
    dialogos_ = new TComponent(nullptr);
    procurar = new TFindDialog(dialogos_);
    procurar->SetName(QStringLiteral("procurar"));
    AdvMemoFindReplaceDialog1 = new TReplaceDialog(dialogos_);
    AdvMemoFindReplaceDialog1->SetName(QStringLiteral("AdvMemoFindReplaceDialog1"));
    // Both dialogs share Procurar, each passing itself, so the text and options used are those of
    // the dialog the user is working in.
    procurar->OnFind.Assign(QStringLiteral("procurarFind"), [this](QVariantList&) { Procurar(*procurar); });
    AdvMemoFindReplaceDialog1->OnFind.Assign(QStringLiteral("AdvMemoFindReplaceDialog1Find"),
                                             [this](QVariantList&) { Procurar(*AdvMemoFindReplaceDialog1); });
    AdvMemoFindReplaceDialog1->OnReplace.Assign(QStringLiteral("AdvMemoFindReplaceDialog1Replace"), [this](QVariantList&) {
        Substituir(AdvMemoFindReplaceDialog1->Options().Contains(frReplaceAll));
    });
    OpenDialog1 = new TOpenDialog(dialogos_);
    OpenDialog1->SetDefaultExt(QStringLiteral("pas"));
    OpenDialog1->SetFilter(QStringLiteral("Pascal files (*.pas)|*.pas|All files (*.*)|*.*"));
    SaveDialog1 = new TSaveDialog(dialogos_);
    SaveDialog2 = new TSaveDialog(dialogos_);
    SaveDialog2->SetFilter(QStringLiteral("HTML files|*.htm|All files|*.*"));
    PrinterSetupDialog1 = new TPrinterSetupDialog(dialogos_);

    connect(SpeedButton5, &QToolButton::clicked, this, Guarded([this] { close(); }));
    connect(spbCut, &QToolButton::clicked, this, Guarded([this] { Codigo->Recorta(); }));
    connect(spbCopy, &QToolButton::clicked, this, Guarded([this] { Codigo->Copia(); }));
    connect(spbPaste, &QToolButton::clicked, this, Guarded([this] { Codigo->Cola(); }));
    connect(spbUndo, &QToolButton::clicked, this, Guarded([this] { Codigo->Desfaz(); }));
    connect(spbRedo, &QToolButton::clicked, this, Guarded([this] { Codigo->Refaz(); }));
    connect(SpeedButton1, &QToolButton::clicked, this, Guarded([this] { SpeedButton1Click(); }));
    connect(SpeedButton2, &QToolButton::clicked, this, Guarded([this] { SpeedButton2Click(); }));
    connect(SpeedButton3, &QToolButton::clicked, this, Guarded([this] { SpeedButton3Click(); }));
    connect(SpeedButton4, &QToolButton::clicked, this, Guarded([this] { SpeedButton4Click(); }));
    connect(spbOpen, &QToolButton::clicked, this, Guarded([this] { spbOpenClick(); }));
    connect(spbNew, &QToolButton::clicked, this, Guarded([this] { spbNewClick(); }));
    connect(spbSave, &QToolButton::clicked, this, Guarded([this] { spbSaveClick(); }));

    // Needs the finished text area, hence its place after it. The component names are collected
    // once, here; components added or renamed later do not reach this list.
    Verificacao = new TVerificacaoScript(Codigo, ComponentesDe(superficie), this);
    AdvMemo1->setFocus();
}

// The order counts: the dialogs close first, then the check goes while the text area it was given
// still exists, since that widget is destroyed with the window's children after this body.
TfrmSource::~TfrmSource()
{
    procurar->CloseDialog();
    AdvMemoFindReplaceDialog1->CloseDialog();
    delete Verificacao;  // waits for a check still running
    Verificacao = nullptr;
    dialogos_->Free();
}

QToolButton* TfrmSource::Botao(const char* nome, const QString& dica, const QString& icone)
{
    auto* b = new QToolButton(Barra);
    b->setObjectName(QString::fromLatin1(nome));
    b->setToolTip(dica);
    b->setText(dica);
    b->setAutoRaise(true);  // flat
    // Clicking a button leaves the focus, and so the cursor, in the text area.
    b->setFocusPolicy(Qt::NoFocus);
    if (!icone.isEmpty()) {
        b->setIcon(Glifo(icone, devicePixelRatioF()));
        b->setIconSize(QSize(22, 22));
        b->setToolButtonStyle(Qt::ToolButtonIconOnly);
    }
    Barra->addWidget(b);
    return b;
}

// No line break follows the last line, so Linhas() gives the same list back. The exception is a
// list with a single empty line, which comes back as an empty list.
void TfrmSource::CarregaLinhas(const QStringList& linhas) { Codigo->DefineTexto(linhas.join(QLatin1Char('\n'))); }

QStringList TfrmSource::Linhas() const
{
    QString texto = Codigo->Texto();
    if (texto.isEmpty()) return {};
    // The pair must go before the lone carriage return, or each "\r\n" would turn into two line
    // breaks. "a\r\nb\rc" gives the three lines a, b and c.
    texto.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    texto.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return texto.split(QLatin1Char('\n'));
}

void TfrmSource::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // Spontaneous events come from the window system, such as restoring a minimised window; they
    // must not move the cursor by searching again.
    if (e->spontaneous()) return;
    if (!TextoProcurado.isEmpty()) {
        int linha = 0, coluna = 0;
        Codigo->PosicaoCursor(&linha, &coluna);
        const TFindOptions o = procurar->Options();
        // Starts at column 0 of the cursor's line, so a match to the left of the cursor is found
        // too. It does not wrap, and a miss is silent.
        Codigo->ProcuraPrimeiro(TextoProcurado, o.Contains(frMatchCase), o.Contains(frWholeWord), false, true, linha, 0,
                                true);
    }
    Codigo->MostraLinhaDoCursor(true);
    Verificacao->VerificaAgora();
}

void TfrmSource::done(int resultado)
{
    // Every way of closing hands the text to the form scripters, once.
    if (!escrito_ && superficie_) {
        escrito_ = true;
        const QStringList linhas = Linhas();
        // Looks only at components directly on the surface; every form scripter among them
        // receives the whole text.
        for (int i = 0; i < superficie_->ComponentCount(); ++i) {
            auto* scripter = dynamic_cast<TatPascalFormScripter*>(superficie_->Components(i));
            if (!scripter) continue;
            TStrings* fonte = scripter->SourceCode();
            // Brackets the clearing and refilling so that the list treats them as one change
            // instead of one per line.
            fonte->BeginUpdate();
            fonte->Clear();
            for (const QString& l : linhas) fonte->Add(l);
            fonte->EndUpdate();
        }
    }
    QDialog::done(resultado);
}

// Searches from the cursor without wrapping round, and selects what it finds. An empty text counts
// as not found.
bool TfrmSource::Procura(const QString& texto, bool maiusculas, bool palavraInteira, bool paraBaixo)
{
    if (texto.isEmpty()) return false;
    int linha = 0, coluna = 0;
    // After a match the cursor stands at its end, and searching backwards from there would hit the
    // same match. In "abc abc" with the second word selected, the cursor moves from column 7 to 4
    // and the search reaches the first word.
    if (!paraBaixo && Codigo->TemSelecao()) {
        int l2, c2;
        Codigo->Selecao(&linha, &coluna, &l2, &c2);
        Codigo->DefinePosicaoCursor(linha, coluna);
    }
    return Codigo->ProcuraPrimeiro(texto, maiusculas, palavraInteira, false, paraBaixo, -1, -1, true);
}

void TfrmSource::Procurar(TFindDialog& d)
{
    const TFindOptions o = d.Options();
    if (!Procura(d.FindText(), o.Contains(frMatchCase), o.Contains(frWholeWord), o.Contains(frDown)))
        TextoNaoEncontrado();
}

void TfrmSource::Substituir(bool todos)
{
    TReplaceDialog& d = *AdvMemoFindReplaceDialog1;
    const TFindOptions o = d.Options();
    const bool cs = o.Contains(frMatchCase), wo = o.Contains(frWholeWord);
    if (d.FindText().isEmpty()) return;
    if (todos) {
        int quantos = 0;
        // Groups all the replacements, so a single undo takes them back together.
        Codigo->IniciaAcaoDesfazer();
        Codigo->DefinePosicaoCursor(0, 0);
        // Starts at the top and does not wrap. Since ProcuraProximo goes on after the inserted
        // text, replacing "a" with "aa" ends at the end of the text instead of finding its own
        // output again.
        bool achou = Codigo->ProcuraPrimeiro(d.FindText(), cs, wo, false, true, 0, 0, false);
        while (achou) {
            Codigo->Substitui(d.ReplaceText());
            ++quantos;
            achou = Codigo->ProcuraProximo();
        }
        Codigo->TerminaAcaoDesfazer();
        if (!quantos) TextoNaoEncontrado();
        return;
    }
    // The selection, when it is the text sought, is replaced; then the next.
    const QString sel = Codigo->TextoSelecionado();
    // On the first click the selection is usually something else, so nothing is replaced and the
    // next match is only selected; the following click replaces it. The comparison follows the
    // match-case option, so "abc" counts as "Abc" when case is ignored.
    if (!sel.isEmpty() && sel.compare(d.FindText(), cs ? Qt::CaseSensitive : Qt::CaseInsensitive) == 0) {
        int l1, c1, l2, c2;
        Codigo->Selecao(&l1, &c1, &l2, &c2);
        Codigo->SubstituiSelecao(d.ReplaceText());
        Q_UNUSED(l2);
        Q_UNUSED(c2);
    }
    // Always goes downwards, whatever direction the dialog has set.
    if (!Procura(d.FindText(), cs, wo, true)) TextoNaoEncontrado();
}

void TfrmSource::TextoNaoEncontrado()
{
    QMessageBox caixa(QMessageBox::NoIcon, windowTitle(), QStringLiteral("Texto Não Encontrado"), QMessageBox::Ok, this);
    caixa.setObjectName(QStringLiteral("MensagemTexto"));
    ExecutaModal(caixa);
}

void TfrmSource::SpeedButton1Click()
{
    // A selection within one line becomes the text to search for; one that spans lines leaves the
    // dialog's previous text in place.
    if (Codigo->TemSelecao() && !Codigo->TextoSelecionado().contains(QLatin1Char('\n')))
        procurar->SetFindText(Codigo->TextoSelecionado());
    procurar->Execute();
}

void TfrmSource::SpeedButton2Click()
{
    if (Codigo->TemSelecao() && !Codigo->TextoSelecionado().contains(QLatin1Char('\n')))
        AdvMemoFindReplaceDialog1->SetFindText(Codigo->TextoSelecionado());
    AdvMemoFindReplaceDialog1->Execute();
}

void TfrmSource::SpeedButton3Click()
{
    if (!PrinterSetupDialog1->Execute()) return;
    Codigo->Imprime(PreparaImpressoraRotina);
}

void TfrmSource::SpeedButton4Click()
{
    if (!SaveDialog2->Execute()) return;
    QFile f(SaveDialog2->FileName());
    // A failed export is not reported.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return;
    // UTF-8 matches the charset that TextoHtml declares in the page's head.
    f.write(Codigo->Html().toUtf8());
}

void TfrmSource::spbOpenClick()
{
    if (!OpenDialog1->Execute()) return;
    QFile f(OpenDialog1->FileName());
    // Thrown before the text area is touched, so a file that cannot be opened leaves the current
    // script as it was.
    if (!f.open(QIODevice::ReadOnly))
        throw EFilerError(QStringLiteral("Cannot open file \"%1\". %2").arg(OpenDialog1->FileName(), f.errorString()));
    const QString texto = DecodificaTexto(f.readAll());
    Codigo->DefineTexto(texto);
}

void TfrmSource::spbNewClick()
{
    Codigo->Limpa();
    Codigo->DefinePosicaoCursor(0, 0);
}

void TfrmSource::spbSaveClick()
{
    SaveDialog1->SetFileName(QStringLiteral(".pas"));
    SaveDialog1->SetFilter(QStringLiteral("Pascal file (*.pas)|*.pas"));
    if (!SaveDialog1->Execute()) return;
    QFile f(SaveDialog1->FileName());
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw EFilerError(QStringLiteral("Cannot create file \"%1\". %2").arg(SaveDialog1->FileName(), f.errorString()));
    QByteArray dados;
    // Linhas() has already unified the line breaks, so the file gets UTF-8 with a line feed after
    // each line, whatever the text held. An empty text has no lines and gives an empty file.
    for (const QString& l : Linhas()) dados += l.toUtf8() + '\n';
    // write() returns -1 on an error or the number of bytes taken; either way a difference from
    // the full size is reported.
    if (f.write(dados) != dados.size())
        throw EFilerError(QStringLiteral("Cannot write file \"%1\". %2").arg(SaveDialog1->FileName(), f.errorString()));
}
