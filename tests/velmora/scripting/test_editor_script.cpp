// The script editor on real windows: its toolbar, the write-back to the form
// scripters however it closes, files in and out, find and replace, printing,
// the HTML export and the live marks of compile errors.
#include "platform/controls/Dialogs.h"
#include "platform/controls/Forms.h"
#include "platform/controls/StdCtrls.h"
#include "platform/script/Scripter.h"
#include "support/RealInput.h"
#include "velmora/app/Modal.h"
#include "velmora/scripting/BibliotecasDialogos.h"
#include "velmora/scripting/FrmSource.h"
#include "velmora/scripting/VerificacaoScript.h"

#include <Qsci/qsciscintilla.h>

#include <QFile>
#include <QMessageBox>
#include <QPrinter>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QToolBar>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {
// The script editor's text area as the editing component it is.
template <class E>
QsciScintilla* Memo(const E& editor)
{
    // The tests pass the fixture's unique_ptr, and the template reaches AdvMemo1 through it as
    // through a plain pointer. The result is null if the widget is of another class, which the
    // callers don't test for.
    return qobject_cast<QsciScintilla*>(editor->AdvMemo1);
}
} // namespace

namespace {

// Fixture with a surface, a button for scripts to name, two scripters and an editor not yet shown.
// Tests load lines into the editor, show it when they need real input, and read the result from
// the editor, the scripters or files in a temporary folder.
struct EditorScript : ::testing::Test {
    TForm* superficie = nullptr;
    // Two of them, so that a write-back reaching just one scripter would be noticed.
    TatPascalFormScripter *s1 = nullptr, *s2 = nullptr;
    // Held by a smart pointer so a test can swap in a fresh editor, and so TearDown can destroy it
    // ahead of the surface it was built on.
    std::unique_ptr<TfrmSource> editor;
    QStringList mensagens;
    // The folder and the files in it are removed along with the fixture.
    QTemporaryDir pasta;

    void SetUp() override
    {
        script::RegisterScriptClasses();
        RegistraBibliotecasDialogos();
        superficie = new TForm(nullptr);
        superficie->SetName(QStringLiteral("FormForma"));
        // Only an owner is given, no parent: the scripts need the name Button1 to resolve, not a
        // button on screen.
        auto* botao = new TButton(superficie);
        botao->SetName(QStringLiteral("Button1"));
        s1 = new TatPascalFormScripter(superficie);
        s1->SetName(QStringLiteral("atPascalFormScripter1"));
        s2 = new TatPascalFormScripter(superficie);
        s2->SetName(QStringLiteral("atPascalFormScripter2"));
        // Dialogs sent through here are never shown. A message box leaves its text in mensagens,
        // and 1 is returned as the answer.
        ExecutaModalRotina = [this](QDialog& d) {
            if (auto* caixa = dynamic_cast<QMessageBox*>(&d)) mensagens << caixa->text();
            return 1;
        };
        editor = std::make_unique<TfrmSource>(superficie);
    }
    void TearDown() override
    {
        // The editor goes first because it was given the surface, which is deleted at the end.
        editor.reset();
        // The tests install lambdas that capture their local variables by reference. Those
        // variables are gone by now, so both static routines are cleared before another test can
        // call them.
        TCommonDialog::ExecuteRoutine = nullptr;
        TfrmSource::PreparaImpressoraRotina = nullptr;
        ExecutaModalRotina = [](QDialog& d) { return d.exec(); };
        delete superficie;
    }
    // A failed check here returns only to the calling test, which goes on.
    void Mostra()
    {
        editor->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(editor.get()));
        ASSERT_TRUE(realinput::Activate(editor.get()));
    }
    static void Clica(QToolButton* b) { realinput::Click(b, b->rect().center()); }
    QStringList Linhas(TatPascalFormScripter* s)
    {
        QStringList l;
        for (int i = 0; i < s->SourceCode()->Count(); ++i) l << s->SourceCode()->Get(i);
        return l;
    }
    // Gives a path inside the temporary folder. With no data the byte array is null and no file is
    // made, which is what tests need for a file the editor is to write; an empty array that is not
    // null would create an empty file.
    QString Arquivo(const char* nome, const QByteArray& dados = {})
    {
        const QString caminho = pasta.filePath(QString::fromLatin1(nome));
        if (!dados.isNull()) {
            QFile f(caminho);
            EXPECT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(dados);
        }
        return caminho;
    }
    // A file that can't be opened reads as empty, so a comparison with the expected content fails
    // instead of stopping the test.
    static QByteArray Conteudo(const QString& caminho)
    {
        QFile f(caminho);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Waits for the live check of the text as it is now.
    void EsperaVerificacao()
    {
        // The spy is connected before the check is asked for, so a result that arrives at once is
        // not missed.
        QSignalSpy feito(editor->Verificacao, &TVerificacaoScript::Verificado);
        editor->Verificacao->VerificaAgora();
        // A result alone is not enough: the checker must also be idle, or the values read next
        // could belong to a run that another is about to replace.
        ASSERT_TRUE(QTest::qWaitFor([&] { return feito.size() > 0 && !editor->Verificacao->Ocupada(); }, 120000));
    }
};

} // namespace

TEST_F(EditorScript, BarraComCadaBotaoESuaDica)
{
    Mostra();
    const QStringList esperado = {"SpeedButton5|Fechar", "spbCut|Cortar", "spbCopy|Copiar", "spbPaste|Colar",
                                  "spbUndo|Desafazer", "spbRedo|Refazer", "SpeedButton1|Procurar",
                                  "SpeedButton2|Substituir", "SpeedButton3|Imprimir",
                                  "SpeedButton4|Exportar  para HTML", "spbOpen|Abrir", "spbNew|Limpa Tudo",
                                  "spbSave|Salvar"};
    QStringList achado;
    // The actions come in the order of the bar, so the comparison covers position as well as name
    // and hint. Entries whose widget is not a tool button, such as separators, are passed over.
    for (QAction* a : editor->Barra->actions())
        if (auto* b = qobject_cast<QToolButton*>(editor->Barra->widgetForAction(a)))
            achado << b->objectName() + QLatin1Char('|') + b->toolTip();
    EXPECT_EQ(achado, esperado);
    EXPECT_EQ(editor->SpeedButton5->text(), QStringLiteral("&Fechar"));
    EXPECT_EQ(editor->windowTitle(), QStringLiteral("Código Fonte"));
    EXPECT_TRUE(Memo(editor)->SendScintilla(QsciScintilla::SCI_GETCARETLINEVISIBLE));  // switched on by the show
}

// What a person sees: legible text in every style and a picture of its own
// on each icon button, however the display measures fonts.
TEST_F(EditorScript, TextoLegivelEUmDesenhoPorBotao)
{
    // The text mixes a comment, keywords and a string, so several styles are in use when the sizes
    // are read.
    editor->CarregaLinhas({QStringLiteral("procedure A; { nota }"), QStringLiteral("begin ShowMessage('x'); end;")});
    Mostra();
    for (int estilo : {0, 1, 2, 3, 5, 7, 9}) {  // default, comments, numbers, keywords, strings
        SCOPED_TRACE(estilo);
        // The size set for the style, in points.
        EXPECT_GE(Memo(editor)->SendScintilla(QsciScintilla::SCI_STYLEGETSIZE, long(estilo)), 8);
    }
    // The height in pixels of a line as drawn, which a wrong font measure could shrink even with a
    // proper point size.
    EXPECT_GE(Memo(editor)->SendScintilla(QsciScintilla::SCI_TEXTHEIGHT, 0L), 12);
    QList<QImage> desenhos;
    // SpeedButton5 is not in the list; it is the button with a caption, checked in the toolbar
    // test.
    for (QToolButton* b : {editor->spbCut, editor->spbCopy, editor->spbPaste, editor->spbUndo, editor->spbRedo,
                           editor->SpeedButton1, editor->SpeedButton2, editor->SpeedButton3, editor->SpeedButton4,
                           editor->spbOpen, editor->spbNew, editor->spbSave}) {
        SCOPED_TRACE(b->objectName().toStdString());
        const QImage img = b->icon().pixmap(QSize(22, 22)).toImage();
        ASSERT_FALSE(img.isNull());
        // QImage compares the pixels, so two separate icons with the same drawing also count as
        // repeated.
        EXPECT_FALSE(desenhos.contains(img)) << "the same picture as another button";
        desenhos << img;
    }
}

TEST_F(EditorScript, FecharELimpaTudoEscrevemEmTodosOsScripters)
{
    // The close box and "&Fechar" write back alike.
    for (const bool pelaCaixa : {true, false}) {
        // A closed editor is replaced by a new one, so each way of closing starts from the same
        // three lines.
        editor = std::make_unique<TfrmSource>(superficie);
        editor->CarregaLinhas({"begin", "  Button1.Caption := 'x';", "end."});
        Mostra();
        // Ctrl+End puts the cursor after "end."; Return and the typed text then make a fourth
        // line, which exists only in the editor until it closes.
        realinput::KeyTo(editor->AdvMemo1, Qt::Key_End, Qt::ControlModifier);
        realinput::KeyTo(editor->AdvMemo1, Qt::Key_Return);
        realinput::TypeTo(editor->AdvMemo1, QStringLiteral("// fim"));
        if (pelaCaixa) editor->close();
        else Clica(editor->SpeedButton5);
        EXPECT_FALSE(editor->isVisible());
        const QStringList esperado = {"begin", "  Button1.Caption := 'x';", "end.", "// fim"};
        EXPECT_EQ(Linhas(s1), esperado) << pelaCaixa;
        EXPECT_EQ(Linhas(s2), esperado) << pelaCaixa;
    }
    editor = std::make_unique<TfrmSource>(superficie);
    editor->CarregaLinhas({"a", "b"});
    Mostra();
    Clica(editor->spbNew);
    EXPECT_EQ(Memo(editor)->text(), QString());
    editor->close();
    // An emptied editor must leave no lines at all in the scripters, not a single blank one.
    EXPECT_EQ(s1->SourceCode()->Count(), 0);
    EXPECT_EQ(s2->SourceCode()->Count(), 0);
}

TEST_F(EditorScript, SalvarPropoePasEGravaAsLinhas)
{
    const QString destino = Arquivo("saida.pas");
    QString nomeProposto, filtro;
    // Plays the part of the person in the file dialog: notes what the editor proposed, chooses the
    // path and confirms by returning true. Casting to a reference throws if a dialog of another
    // kind appears.
    TCommonDialog::ExecuteRoutine = [&](TCommonDialog& d) {
        auto& s = dynamic_cast<TSaveDialog&>(d);
        nomeProposto = s.FileName();
        filtro = s.Filter();
        s.SetFileName(destino);
        return true;
    };
    editor->CarregaLinhas({"linha 1", "", "Ação;"});
    Mostra();
    Clica(editor->spbSave);
    EXPECT_EQ(nomeProposto, QStringLiteral(".pas"));
    EXPECT_EQ(filtro, QStringLiteral("Pascal file (*.pas)|*.pas"));
    // The file is UTF-8 without a mark at its start, lines end in a single LF, and the last line
    // has one too. The two-byte pairs are the letters ç and ã.
    EXPECT_EQ(Conteudo(destino), QByteArray("linha 1\n\nA\xc3\xa7\xc3\xa3o;\n"));
}

TEST_F(EditorScript, AbrirTextoUtf8Windows1252EBinario)
{
    // Bytes that form valid UTF-8 are read as such and the others as Windows-1252, where 0x80 is
    // the euro sign and 0x96 a dash. The binary case gives its length, 7, because it holds a zero
    // byte, which appears as U+2400. Its literal is split after \x7f because the E that follows
    // would be read as another hexadecimal digit.
    const struct {
        const char* caso;
        QByteArray bytes;
        QString texto;
    } casos[] = {
        {"utf-8", QByteArray("begin\n  // A\xc3\xa7\xc3\xa3o\nend."), QStringLiteral("begin\n  // Ação\nend.")},
        {"windows-1252", QByteArray("// A\xe7\xe3o \x80 \x96"), QStringLiteral("// Ação € –")},
        {"binario", QByteArray("\x7f" "ELF\x00\x01\xff", 7), QStringLiteral("\x7f" "ELF\u2400\x01ÿ")},
    };
    for (const auto& c : casos) {
        const QString origem = Arquivo(c.caso, c.bytes);
        TCommonDialog::ExecuteRoutine = [&](TCommonDialog& d) {
            auto& o = dynamic_cast<TOpenDialog&>(d);
            EXPECT_EQ(o.DefaultExt(), QStringLiteral("pas"));
            EXPECT_EQ(o.Filter(), QStringLiteral("Pascal files (*.pas)|*.pas|All files (*.*)|*.*"));
            o.SetFileName(origem);
            return true;
        };
        // Known text goes in before each opening, so an opening that did nothing could not pass.
        editor->CarregaLinhas({"antigo"});
        // The window stays open from one case to the next and is shown just once.
        if (!editor->isVisible()) Mostra();
        Clica(editor->spbOpen);
        EXPECT_EQ(Memo(editor)->text(), c.texto) << c.caso;
    }
    // A file that cannot be read leaves the text as it was.
    TCommonDialog::ExecuteRoutine = [&](TCommonDialog& d) {
        dynamic_cast<TOpenDialog&>(d).SetFileName(pasta.filePath(QStringLiteral("nao-existe.pas")));
        return true;
    };
    editor->CarregaLinhas({"fica"});
    // Called directly rather than by a click, so that the exception reaches this check without
    // crossing Qt's event handling.
    EXPECT_ANY_THROW(editor->spbOpenClick());
    EXPECT_EQ(Memo(editor)->text(), QStringLiteral("fica"));
}

TEST_F(EditorScript, ProcurarESubstituir)
{
    editor->CarregaLinhas({"begin", "  Total := Total + 1;", "  total := 0;", "end."});
    Mostra();
    // The search starts at the cursor, so it is put at the top to make the first match certain.
    Memo(editor)->setCursorPosition(0, 0);
    QString procurado;
    bool substituirTodos = false;
    QString substituto;
    TCommonDialog::ExecuteRoutine = [&](TCommonDialog& d) {
        // The box as a person fills it: the text, then its button.
        if (auto* r = dynamic_cast<TReplaceDialog*>(&d)) {
            r->SetFindText(procurado);
            r->SetReplaceText(substituto);
            // The flag chooses between replacing every occurrence and replacing one.
            r->Replace(substituirTodos);
        } else if (auto* f = dynamic_cast<TFindDialog*>(&d)) {
            f->SetFindText(procurado);
            f->Find();
        }
        return true;
    };
    procurado = QStringLiteral("total");
    Clica(editor->SpeedButton1);
    int l1, c1, l2, c2;
    Memo(editor)->getSelection(&l1, &c1, &l2, &c2);
    // Searching for "total" selects "Total" on the second line, columns 2 to 7 counted from zero,
    // so letter case is ignored.
    EXPECT_EQ(QList<int>({l1, c1, l2, c2}), QList<int>({1, 2, 1, 7}));
    EXPECT_TRUE(mensagens.isEmpty());
    procurado = QStringLiteral("inexistente");
    Clica(editor->SpeedButton1);
    // The message box never appears; the fixture's modal routine kept its text.
    EXPECT_EQ(mensagens, QStringList({"Texto Não Encontrado"}));

    // Replacing every occurrence, even with a text that holds the one sought.
    procurado = QStringLiteral("total");
    substituto = QStringLiteral("TotalGeral");
    substituirTodos = true;
    Clica(editor->SpeedButton2);
    // The new text contains the one sought, so scanning it again would give TotalGeralGeral or
    // never end. Each of the three places must change exactly once.
    EXPECT_EQ(editor->Linhas(),
              QStringList({"begin", "  TotalGeral := TotalGeral + 1;", "  TotalGeral := 0;", "end."}));
    procurado = QStringLiteral("zzz");
    Clica(editor->SpeedButton2);
    // The failed search added the first message and this failed replacement the second; the
    // successful one in between added none.
    EXPECT_EQ(mensagens.size(), 2);
}

TEST_F(EditorScript, ExportaHtmlComCoresEImprime)
{
    editor->CarregaLinhas({"{ nota }", "begin", "  if 1 < 2 then ShowMessage('a&b');", "end."});
    Mostra();
    const QString html = Arquivo("script.htm");
    TCommonDialog::ExecuteRoutine = [&](TCommonDialog& d) {
        auto& s = dynamic_cast<TSaveDialog&>(d);
        EXPECT_EQ(s.Filter(), QStringLiteral("HTML files|*.htm|All files|*.*"));
        s.SetFileName(html);
        return true;
    };
    Clica(editor->SpeedButton4);
    const QString texto = QString::fromUtf8(Conteudo(html));
    // Each piece of the text becomes a span with the colour and font of its style. Keywords,
    // comments, strings and numbers are checked in turn.
    EXPECT_TRUE(texto.contains(QStringLiteral("<span style=\"color: #008000; font-weight: bold\">begin</span>"))) << texto.toStdString();
    EXPECT_TRUE(texto.contains(QStringLiteral("<span style=\"color: #000080; font-style: italic\">{ nota }</span>")));
    // The ampersand of the script must be escaped, and so must its "<", or a browser would read
    // them as markup.
    EXPECT_TRUE(texto.contains(QStringLiteral("<span style=\"color: #0000ff\">'a&amp;b'</span>")));
    EXPECT_TRUE(texto.contains(QStringLiteral("<span style=\"color: #ff00ff; font-weight: bold\">1</span>")));
    EXPECT_TRUE(texto.contains(QStringLiteral("&lt;")));

    // Printing: the setup dialog confirmed, the whole text goes to the printer.
    const QString pdf = Arquivo("impresso.pdf");
    bool perguntou = false;
    TCommonDialog::ExecuteRoutine = [&](TCommonDialog& d) {
        // Records that the dialog shown was the printer setup, and confirms it.
        perguntou = dynamic_cast<TPrinterSetupDialog*>(&d) != nullptr;
        return true;
    };
    // Sends the output to a PDF file, so the test needs no printer and leaves something to look
    // at.
    TfrmSource::PreparaImpressoraRotina = [&](QPrinter& p) {
        p.setOutputFormat(QPrinter::PdfFormat);
        p.setOutputFileName(pdf);
    };
    Clica(editor->SpeedButton3);
    EXPECT_TRUE(perguntou);
    // Checks the signature at the start of the file: that a PDF was produced, not what its pages
    // show.
    EXPECT_TRUE(Conteudo(pdf).startsWith("%PDF"));
}

TEST_F(EditorScript, MostraSelecionandoOTextoProcurado)
{
    QStringList linhas;
    for (int i = 0; i < 300; ++i) linhas << QStringLiteral("// linha %1").arg(i + 1);
    // Index 250 is far below the first screen of the 300 lines, so it can't be visible unless the
    // editor scrolls to it.
    linhas[250] = QStringLiteral("Procedure Button1Click(Sender);");
    editor->CarregaLinhas(linhas);
    // Set before the window is shown, because showing it is what triggers the search.
    editor->TextoProcurado = QStringLiteral("Procedure Button1Click(Sender);");
    Mostra();
    EXPECT_EQ(Memo(editor)->selectedText(), editor->TextoProcurado);
    const int primeira = Memo(editor)->firstVisibleLine();
    const int visiveis = int(Memo(editor)->SendScintilla(QsciScintilla::SCI_LINESONSCREEN));
    EXPECT_LE(primeira, 250);
    // Together with the check above: the first visible line is at or above 250, and the line just
    // past the screen is below it.
    EXPECT_GT(primeira + visiveis, 250);
}

TEST_F(EditorScript, MarcaOErroDeCompilacaoNaLinha)
{
    const struct {
        const char* caso;
        QStringList linhas;
        int linha;  // 0: no error
        const char* mensagem;
    } casos[] = {
        {"correto, com componentes e rotinas dos dialogos",
         {"var n: Integer;", "begin", "  Button1.Caption := 'x';", "  AceitaNumero(n);", "  MsgErro('a', 'b', False);",
          "end."},
         0, ""},
        {"identificador desconhecido", {"begin", "  x := 1;", "end."}, 2, "Unknown identifier 'x'"},
        {"comentario sem fim", {"begin", "  { aberto", "", "end."}, 2, "Unterminated comment"},
        {"texto sem fim", {"begin", "  ShowMessage('aberto);", "end."}, 2, "Unterminated string"},
    };
    Mostra();
    for (const auto& c : casos) {
        editor->CarregaLinhas(c.linhas);
        EsperaVerificacao();
        EXPECT_EQ(editor->Verificacao->LinhaErro(), c.linha) << c.caso;
        EXPECT_EQ(editor->Verificacao->MensagemErro(), QString::fromUtf8(c.mensagem)) << c.caso;
        const unsigned marcas = c.linha ? Memo(editor)->markersAtLine(c.linha - 1) : 0;
        // markersAtLine returns one bit per marker number, so the error mark is isolated by its
        // own bit.
        EXPECT_EQ(bool(marcas & (1u << TVerificacaoScript::kMarcaErro)), c.linha != 0) << c.caso;
        // The annotation may put something before the message, so only its ending is compared.
        if (c.linha)
            EXPECT_TRUE(Memo(editor)->annotation(c.linha - 1).endsWith(QString::fromUtf8(c.mensagem))) << c.caso;
        // Searching from the top finds the first mark in the whole text. It must be the expected
        // line, or -1 when there is no error, so a mark left by the previous case would show up
        // here.
        EXPECT_EQ(Memo(editor)->markerFindNext(0, 1u << TVerificacaoScript::kMarcaErro), c.linha ? c.linha - 1 : -1);
    }

    // Typed above the error, then the error fixed: the mark and its message
    // follow the line and go with the fix, leaving none behind.
    editor->CarregaLinhas({"begin", "  x := 1;", "end."});
    EsperaVerificacao();
    Memo(editor)->setCursorPosition(0, 0);
    realinput::KeyTo(editor->AdvMemo1, Qt::Key_Return);
    EsperaVerificacao();
    EXPECT_EQ(editor->Verificacao->LinhaErro(), 3);
    EXPECT_EQ(Memo(editor)->annotation(1), QString());
    EXPECT_FALSE(Memo(editor)->annotation(2).isEmpty());
    Memo(editor)->setCursorPosition(2, 0);
    // Two slashes at the start turn the faulty assignment into a comment, which leaves nothing to
    // report.
    realinput::TypeTo(editor->AdvMemo1, QStringLiteral("//"));
    EsperaVerificacao();
    EXPECT_EQ(editor->Verificacao->LinhaErro(), 0);
    for (int i = 0; i < Memo(editor)->lines(); ++i) EXPECT_EQ(Memo(editor)->annotation(i), QString()) << i;
    EXPECT_EQ(Memo(editor)->markerFindNext(0, 1u << TVerificacaoScript::kMarcaErro), -1);
}

TEST_F(EditorScript, DigitarDuranteAVerificacaoDeUmScriptGrande)
{
    // 50,000 lines, handlers among long comments, with a mistake near the
    // end; the check runs beside the window, so keys typed meanwhile are
    // taken at once.
    QByteArray grande;
    for (int i = 0; i < 2499; ++i) {
        grande += "Procedure P" + QByteArray::number(i) + "(Sender);\nbegin\n  ShowMessage('x');\nend;\n";
        for (int j = 0; j < 16; ++j) grande += "// " + QByteArray::number(j) + " comentario\n";
    }
    for (int j = 0; j < 16; ++j) grande += "{ " + QByteArray::number(j) + " }\n";
    grande += "begin\n  Erro := ;\nend.\n";
    const QString origem = Arquivo("grande.pas", grande);
    TCommonDialog::ExecuteRoutine = [&](TCommonDialog& d) {
        dynamic_cast<TOpenDialog&>(d).SetFileName(origem);
        return true;
    };
    Mostra();
    editor->Verificacao->Pausa = 0;
    QSignalSpy feito(editor->Verificacao, &TVerificacaoScript::Verificado);
    Clica(editor->spbOpen);
    EXPECT_EQ(Memo(editor)->lines(), 50000);
    editor->Verificacao->VerificaAgora();
    // Makes certain that a check is running when the keys arrive; without that the test would
    // prove nothing about typing meanwhile.
    ASSERT_TRUE(editor->Verificacao->Ocupada());
    Memo(editor)->setCursorPosition(0, 0);
    realinput::TypeTo(editor->AdvMemo1, QStringLiteral("// nota"));
    realinput::KeyTo(editor->AdvMemo1, Qt::Key_Return);
    // Read straight after the keys, before waiting for any result, so the text must already hold
    // them.
    EXPECT_EQ(Memo(editor)->text(0), QStringLiteral("// nota\n"));
    // The result of the text before the keys is dropped; the text as typed
    // is checked next: one line more above the error.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !editor->Verificacao->Ocupada() && feito.size() > 0; }, 240000));
    EXPECT_EQ(editor->Verificacao->LinhaErro(), 49999);
    EXPECT_TRUE(Memo(editor)->markersAtLine(49998) & (1u << TVerificacaoScript::kMarcaErro));
}

TEST_F(EditorScript, CompletaEMostraOsParametros)
{
    Mostra();
    Memo(editor)->setFocus();
    // The word list is prepared beside the window: typing offers it once ready.
    realinput::TypeTo(editor->AdvMemo1, QStringLiteral("ShowM"));
    // If typing came before the words were ready, no list opened, so each round asks for it again
    // until it is up or ten seconds pass.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        if (Memo(editor)->isListActive()) return true;
        Memo(editor)->autoCompleteFromAll();
        return Memo(editor)->isListActive();
    }, 10000));
    // With the list open, Return accepts the highlighted word instead of breaking the line.
    realinput::KeyTo(editor->AdvMemo1, Qt::Key_Return);
    EXPECT_EQ(Memo(editor)->text(), QStringLiteral("ShowMessage"));
    realinput::TypeTo(editor->AdvMemo1, QStringLiteral("("));
    // The parameter hint may come a little after the parenthesis, so it is waited for.
    EXPECT_TRUE(QTest::qWaitFor([&] { return Memo(editor)->SendScintilla(QsciScintilla::SCI_CALLTIPACTIVE) != 0; },
                                5000));
}

TEST_F(EditorScript, EnderecosEmAzulSublinhados)
{
    Mostra();
    editor->CarregaLinhas({"// veja http://exemplo.com.br/a?b=1 e", "begin", "end."});
    const auto comIndicador = [&](int posicao) {
        // The answer is a mask with one bit per indicator at that position. A place counts as part
        // of an address only when indicators 8 and 9 are both on.
        const long bits = long(Memo(editor)->SendScintilla(QsciScintilla::SCI_INDICATORALLONFOR, long(posicao)));
        return (bits & (1L << 8)) && (bits & (1L << 9));
    };
    // Scintilla positions count bytes. This text is plain ASCII, so bytes and columns agree, and
    // the address starts at 8.
    const int inicio = int(QByteArray("// veja ").size());
    EXPECT_FALSE(comIndicador(inicio - 1));
    EXPECT_TRUE(comIndicador(inicio));
    // Lands on the final "1", the last character of the address, so the part after the question
    // mark must be included.
    EXPECT_TRUE(comIndicador(inicio + int(QByteArray("http://exemplo.com.br/a?b=").size())));
    // Lands on the "e" beyond the blank, which is outside the address.
    EXPECT_FALSE(comIndicador(inicio + int(QByteArray("http://exemplo.com.br/a?b=1 ").size())));
    // Typing in the middle of the address breaks it where the blank goes.
    Memo(editor)->setCursorPosition(0, inicio + 12);  // "http://exemp" | "lo.com.br..."
    realinput::TypeTo(editor->AdvMemo1, QStringLiteral(" "));
    EXPECT_TRUE(comIndicador(inicio + 1));
    // The last character before the new blank, so what stands in front of the break is still an
    // address.
    EXPECT_TRUE(comIndicador(inicio + 11));
    EXPECT_FALSE(comIndicador(inicio + 14));
}
