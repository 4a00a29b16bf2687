/*
 * Builds and runs the project window: the button strip, the component palette, the menu and the
 * designer that works on the current surface. The controls belong to Dono, a component standing
 * beside the Qt window, and are found again by name through it. FormForma is the surface shared
 * with the other windows; NovaForma replaces it, and FechaForma, which may refuse, comes before a
 * replacement or a close of the window. Activation drives edit mode: it goes off when this window
 * becomes active and on when the user leaves it, unless a form is running.
 */
#include "FormProjeto.h"
#include "platform/rtti/Font.h"
#include "FormFiles.h"
#include "velmora/app/Ferramentas.h"
#include "FerramentaProjeto.h"
#include "FormForma.h"
#include "Historico.h"
#include "Paleta.h"

#include "platform/controls/ApplicationEvents.h"
#include "platform/controls/Buttons.h"
#include "platform/controls/ComCtrls.h"
#include "platform/controls/ExtCtrls.h"
#include "platform/controls/Menus.h"
#include "platform/rtti/Graphics.h"
#include "velmora/parameters/UParametrosAceita.h"
#include "velmora/app/AreaDeTrabalho.h"
#include "velmora/app/LinhaComando.h"
#include "velmora/designer/RTDesigner.h"
#include "velmora/dialogs/UPergunta.h"

#include <QAction>
#include <QApplication>
#include <QKeySequence>
#include <algorithm>
#include <QCloseEvent>
#include <QMenuBar>
#include <QResizeEvent>
#include <QShowEvent>

TFormProjeto* FormProjeto = nullptr;

namespace {
std::unique_ptr<TBitmap> Bitmap(const QImage& img)
{
    auto b = std::make_unique<TBitmap>();
    b->SetImage(img);
    return b;
}

TSpeedButton* Botao(TComponent* dono, TWinControl* pai, const QString& nome, int left, int top, const QImage& glyph,
                    const QString& dica)
{
    auto* b = new TSpeedButton(dono);
    b->SetName(nome);
    // Without a parent the button stays off the screen until a later SetParent, as for the palette
    // sheets not yet shown.
    if (pai) b->SetParent(pai);
    b->SetBounds(left, top, 28, 28);
    b->SetFlat(true);
    b->SetGlyph(Bitmap(glyph).get());
    b->SetHint(dica);
    b->SetShowHint(!dica.isEmpty());
    return b;
}
} // namespace

TFormProjeto::TFormProjeto(QWidget* parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("FormProjeto"));
    Dono = new TComponent(nullptr);
    Dono->SetName(QStringLiteral("FormProjeto"));
    // Its sizes were made for Windows' 8-point "MS Sans Serif".
    setFont(rtti::InterfaceFont(8));
    // The order matters: the palette sits in a panel made by CriaFaixa, the history needs the
    // designer, and AtualizaDesfazer looks for menu items made by CriaMenu.
    CriaFaixa();
    CriaPaleta();
    CriaMenu();
    CriaDesigner();
    Historico = new THistoricoForma(this, RTDesigner);
    connect(Historico, &THistoricoForma::Mudou, this, [this] { AtualizaDesfazer(); });
    AtualizaTitulo(QString());
    AtualizaDesfazer();
    Ferramentas().Instala(&FerramentaProjeto());
}

TFormProjeto::~TFormProjeto()
{
    Ferramentas().Retira(&FerramentaProjeto());
    // The surface goes first: the designer and the palette refer to it.
    if (FormForma) {
        // The designer lets go of the surface before it is freed, and FormForma is emptied before
        // Free so that code run by the freeing finds no surface.
        if (RTDesigner) RTDesigner->SetBaseControl(nullptr);
        TFormForma* f = FormForma;
        FormForma = nullptr;
        f->Free();
    }
    if (FormProjeto == this) FormProjeto = nullptr;
    TComponent* dono = Dono;
    // RTDesigner is owned by Dono and dies with it. Both fields are cleared first, so a test of
    // them during the deletion sees null.
    Dono = nullptr;
    RTDesigner = nullptr;
    delete dono;
}

void TFormProjeto::CriaFaixa()
{
    central_ = new QWidget(this);
    setCentralWidget(central_);
    central_->installEventFilter(this);
    PSuperior = new TPanel(Dono);
    PSuperior->SetName(QStringLiteral("PSuperior"));
    PSuperior->SetCaption(QString());
    PSuperior->SetBevelOuter(bvNone);
    PSuperior->SetAlign(alTop);
    PSuperior->SetBounds(0, 0, 800, 65);
    PSuperior->Widget()->setParent(central_);
    // setParent hides a Qt widget, so the panel must be shown again.
    PSuperior->Widget()->show();

    PSuporte = new TPanel(Dono);
    PSuporte->SetName(QStringLiteral("PSuporte"));
    PSuporte->SetCaption(QString());
    PSuporte->SetParent(PSuperior);
    PSuporte->SetWidth(93);
    PSuporte->SetAlign(alLeft);

    struct Faixa { TSpeedButton*& campo; const char* nome; int left, top; const char* glyph; const char* dica; };
    // Two rows of three buttons, each 28 by 28: the last column ends at 60 + 28 = 88, inside the
    // 93 of PSuporte, and the lower row at 32 + 28 = 60, inside the 65 of the strip. The reference
    // in each entry lets the loop fill the matching field.
    const Faixa botoes[] = {
        {BFormaNova, "BFormaNova", 4, 4, "nova", "Nova Forma"},
        {BFormaAbre, "BFormaAbre", 32, 4, "abre", "Abre Forma"},
        {BFormaSalva, "BFormaSalva", 60, 4, "salva", "Salva Forma"},
        {BEditorPropriedades, "BEditorPropriedades", 4, 32, "propriedades", "Editor de Propriedades"},
        {BFormaExecuta, "BFormaExecuta", 32, 32, "executa", "Executa"},
        {BFormaPara, "BFormaPara", 60, 32, "para", "Para"},
    };
    for (const Faixa& f : botoes)
        f.campo = Botao(Dono, PSuporte, QString::fromLatin1(f.nome), f.left, f.top,
                        GlyphFaixa(QString::fromLatin1(f.glyph)), QString::fromUtf8(f.dica));
    BFormaPara->SetEnabled(false);
    BFormaNova->OnClick.Assign(QStringLiteral("BFormaNovaClick"), [this](QVariantList&) { BFormaNovaClick(); });
    // The leading :: picks the free function of FormFiles.h, which sends a failure to the error
    // display.
    BFormaAbre->OnClick.Assign(QStringLiteral("BFormaAbreClick"), [this](QVariantList&) { ::BFormaAbreClick(*this); });
    BFormaSalva->OnClick.Assign(QStringLiteral("BFormaSalvaClick"), [this](QVariantList&) { ::BFormaSalvaClick(*this); });
    BEditorPropriedades->OnClick.Assign(QStringLiteral("BEditorPropriedadesClick"),
                                        [this](QVariantList&) { BEditorPropriedadesClick(); });
    BFormaExecuta->OnClick.Assign(QStringLiteral("BFormaExecutaClick"), [this](QVariantList&) { BFormaExecutaClick(); });
    BFormaPara->OnClick.Assign(QStringLiteral("BFormaParaClick"), [this](QVariantList&) { BFormaParaClick(); });

    PComponentes = new TPanel(Dono);
    PComponentes->SetName(QStringLiteral("PComponentes"));
    PComponentes->SetCaption(QString());
    PComponentes->SetParent(PSuperior);
    PComponentes->SetAlign(alClient);
}

void TFormProjeto::CriaPaleta()
{
    TelaComponentes = new TPageControl(Dono);
    TelaComponentes->SetName(QStringLiteral("TelaComponentes"));
    TelaComponentes->SetParent(PComponentes);
    TelaComponentes->SetAlign(alClient);
    TelaComponentes->SetHotTrack(true);
    const QImage cursor = GlyphCursor();
    for (const AbaPaleta& a : DescricaoPaleta()) {
        auto* aba = new TTabSheet(Dono);
        aba->SetName(QString::fromLatin1(a.Objeto));
        aba->SetPageControl(TelaComponentes);
        aba->SetCaption(QString::fromUtf8(a.Titulo));
        // Added before the size test further down, so a size of 1 means that this is the first
        // sheet.
        Abas.push_back(aba);
        TSpeedButton* c = Botao(Dono, aba, QString::fromLatin1(a.Cursor), 2, 4, cursor, QString());
        c->SetGroupIndex(1);
        c->SetAllowAllUp(true);
        c->SetDown(true);
        c->OnClick.Assign(QStringLiteral("BotaoPaletaClick"), [this, c](QVariantList&) { BotaoPaletaClick(c); });
        Cursores.push_back(c);
        // Only the sheet shown first gets its buttons placed now.
        const bool primeira = Abas.size() == 1;
        std::vector<TSpeedButton*> esperando;
        for (const ::BotaoPaleta& b : a.Botoes) {
            const QString classe = QString::fromLatin1(b.Classe);
            TSpeedButton* s = Botao(Dono, primeira ? aba : nullptr, QString::fromLatin1(b.Objeto), b.Left, b.Top,
                                    QImage(), QString::fromUtf8(b.Dica));
            if (!primeira) esperando.push_back(s);
            s->SetGroupIndex(1);
            s->SetAllowAllUp(true);
            s->OnClick.Assign(QStringLiteral("BotaoPaletaClick"), [this, s](QVariantList&) { BotaoPaletaClick(s); });
            // A class not yet part of the program leaves its button disabled.
            const ClassInfo* ci = rtti::FindClass(classe);
            s->SetEnabled(ci && ci->CanCreate());
        }
        GlyphsAoMostrar(aba);
        if (!esperando.empty()) {
            // The sheet is remembered with its buttons until its first show event or until
            // BotaoPaleta asks for one of them; either way PoeBotoesNaAba places the whole set.
            botoesEsperando_.emplace_back(aba, std::move(esperando));
            // Installed after the glyphs' filter, so it runs before it.
            aba->Widget()->installEventFilter(this);
        }
    }
    TelaComponentes->SetActivePage(Abas.front());
}

void TFormProjeto::PoeBotoesNaAba(TTabSheet* aba)
{
    for (auto it = botoesEsperando_.begin(); it != botoesEsperando_.end(); ++it) {
        if (it->first != aba) continue;
        // The list is taken out and its entry erased before a button gets its parent, so an event
        // raised by SetParent finds nothing waiting for this sheet. The erase invalidates the
        // iterator, hence the return instead of another turn of the loop.
        const std::vector<TSpeedButton*> botoes = std::move(it->second);
        botoesEsperando_.erase(it);
        aba->Widget()->removeEventFilter(this);
        for (TSpeedButton* b : botoes) b->SetParent(aba);
        return;
    }
}

TSpeedButton* TFormProjeto::BotaoPaleta(const QString& nome)
{
    TSpeedButton* b = FindComponentAs<TSpeedButton>(Dono, nome);
    // A button with no parent still waits for its sheet's first show. Placing the sheet's buttons
    // now gives the caller a button that is already on its sheet.
    if (b && !b->Parent())
        for (const auto& [aba, botoes] : botoesEsperando_)
            if (std::find(botoes.begin(), botoes.end(), b) != botoes.end()) {
                PoeBotoesNaAba(aba);
                break;
            }
    return b;
}

TTabSheet* TFormProjeto::Aba(const QString& nome) const { return FindComponentAs<TTabSheet>(Dono, nome); }

TMenuItem* TFormProjeto::ItemMenu(const QString& nome) const { return FindComponentAs<TMenuItem>(Dono, nome); }

void TFormProjeto::CriaMenu()
{
    MainMenu1 = new TMainMenu(Dono);
    MainMenu1->SetName(QStringLiteral("MainMenu1"));
    auto item = [this](TMenuItem* pai, const char* nome, const char* texto, std::function<void()> comando = {},
                       const char* manipulador = nullptr) {
        auto* i = new TMenuItem(Dono);
        if (nome) i->SetName(QString::fromLatin1(nome));
        i->SetCaption(QString::fromUtf8(texto));
        // An item without a command, such as a top menu or a separator, gets no click handler.
        if (comando)
            i->OnClick.Assign(QString::fromLatin1(manipulador ? manipulador : ""),
                              [comando](QVariantList&) { comando(); });
        pai->Add(i);
        return i;
    };
    TMenuItem* raiz = MainMenu1->Items();
    TMenuItem* arquivo = item(raiz, "MArquivo", "&Arquivo");
    item(arquivo, "MNovaForma", "&Nova Forma", [this] { BFormaNovaClick(); }, "BFormaNovaClick");
    TMenuItem* wizards = item(arquivo, "Wizards", "&Wizards");
    wizards->SetEnabled(false);
    item(wizards, "RelatorioSimples1", "&Relatório Simples");
    item(arquivo, "MAbrirForma", "&Abrir Forma...", [this] { ::BFormaAbreClick(*this); }, "BFormaAbreClick");
    item(arquivo, "MSalvarForma", "Sal&var Forma", [this] { ::BFormaSalvaClick(*this); }, "BFormaSalvaClick");
    item(arquivo, "MSalvarFormaComo", "Salvar Forma &Como...", [this] { ::MSalvarFormaComoClick(*this); },
         "MSalvarFormaComoClick");
    item(arquivo, "N1", "-");
    item(arquivo, "MParametros", "&Parametros...", [] { ManutencaoParametros(); }, "MParametrosClick");
    item(arquivo, "N2", "-");
    item(arquivo, "MSair", "&Sair", [this] { MSairClick(); }, "MSairClick");
    TMenuItem* editar = item(raiz, "MEditar", "&Editar");
    item(editar, "MDesfazer", "Desfazer", [this] { Desfazer(); }, "MDesfazerClick")->SetShortCut(scCtrl | 'Z');
    item(editar, "MRefazer", "Refazer", [this] { Refazer(); }, "MRefazerClick")->SetShortCut(scCtrl | 'Y');
    item(editar, "N3", "-");
    item(editar, "MCopiar", "Copiar", [this] { CopiaComponentes(); }, "MCopiarComponentesClick");
    item(editar, "MColar", "Colar", [this] { ColaComponentes(); }, "MColarComponentesClick");
    item(editar, "MRemover", "Remover", [this] { ApagaComponentes(); }, "MRemoverComponentesClick");
    TMenuItem* rodar = item(raiz, "MRodar", "&Rodar");
    item(rodar, "MExecutar", "Executar", [this] { BFormaExecutaClick(); }, "BFormaExecutaClick");
    item(rodar, "MParar", "Parar", [this] { BFormaParaClick(); }, "BFormaParaClick");
    item(rodar, "ModedeEdio1", "&Mode de Edição", [this] { ModedeEdio1Click(); }, "ModedeEdio1Click");
    TMenuItem* ajuda = item(raiz, "MAjuda", "Aj&uda");
    item(ajuda, "MSobre", "&Sobre...", [this] { MSobreClick(); }, "MSobreClick");
    // The Qt menu is built after the last item is added. Later changes have to be made on the Qt
    // actions too, as AtualizaDesfazer does.
    MainMenu1->BuildMenuBar(menuBar());
}

void TFormProjeto::CriaDesigner()
{
    RTDesigner = new TRTDesigner(Dono);
    RTDesigner->SetName(QStringLiteral("RTDesigner"));
    RTDesigner->SetEditMode(false);
    RTDesigner->SetGrabHandleKind(gkClassic);
    RTDesigner->GridX = 4;
    RTDesigner->GridY = 4;
    // The surface's own key handler supplies copy, paste and delete.
    TKeySupportObject* k = RTDesigner->KeySupportOptions();
    // With these active, one Ctrl+C or Delete could act twice. Z is off as well because undo goes
    // through Historico, not through the designer.
    k->A = k->C = k->Del = k->Ins = k->N = k->V = k->X = k->Z = ksoNotActive;
    RTDesigner->Options = TRTDOptions{rtdProportionalSizing, rtdSnapToGrid};
    RTDesigner->UndoLimit = 255;
    // Each call holds this and a member pointer; both stay valid because the destructor deletes
    // RTDesigner, through Dono, before the window is gone.
    auto liga = [this](MethodRef& evento, const char* nome, void (TFormProjeto::*metodo)(QVariantList&)) {
        evento.Assign(QString::fromLatin1(nome), [this, metodo](QVariantList& a) { (this->*metodo)(a); });
    };
    liga(RTDesigner->AfterInsert, "RTDesignerAfterInsert", &TFormProjeto::RTDesignerAfterInsert);
    liga(RTDesigner->AfterMove, "RTDesignerAfterMove", &TFormProjeto::RTDesignerAfterMove);
    liga(RTDesigner->AfterSized, "RTDesignerAfterSized", &TFormProjeto::RTDesignerAfterSized);
    liga(RTDesigner->OnApplySize, "RTDesignerApplySize", &TFormProjeto::RTDesignerApplySize);
    liga(RTDesigner->BeforeSelectControl, "RTDesignerBeforeSelectControl",
         &TFormProjeto::RTDesignerBeforeSelectControl);
    liga(RTDesigner->OnMouseDown, "RTDesignerMouseDown", &TFormProjeto::RTDesignerMouseDown);
    liga(RTDesigner->OnPopulateDesignerMenu, "RTDesignerPopulateDesignerMenu",
         &TFormProjeto::RTDesignerPopulateDesignerMenu);
}

void TFormProjeto::DefineTextos()
{
    // Every language code but 1033 gets Portuguese. The captions set in CriaMenu do not come from
    // here and stay the same in both languages.
    const bool ingles = IdiomaInterface == 1033;
    auto t = [ingles](const char* pt, const char* en) { return QString::fromUtf8(ingles ? en : pt); };
    TextoAlinhaGrade = t("&Alinha com a Grade", "&Lines up with the Grating");
    TextoFrente = t("Coloca na &Frente", "&Places in the Front");
    TextoTras = t("Envia para &Trás", "&Sends Backwards");
    TextoEditarGrafico = t("Editar Gráfico", "Edit Graph");
    TextoEditarCampos = t("Editar Campos", "Edit Fields");
    TextoNovaPagina = t("Nova Página", "New Page");
    TextoExpressao = t("Expressão", "Expression");
    TextoConfiguraDataBase = t("Configurar DataBase", "Configure DataBase");
    TextoCopiar = t("Copiar", "Copy");
    TextoColar = t("Colar", "Paste");
    TextoRemover = t("Remover", "Remove");
    TextoScripter = t("Scripter Studio", "Scripter Studio");
    TextoSqlWizard = t("Sql-Wizard", "Sql-Wizard");
    TextoEditarParametros = t("Editar Parametros", "Edit Parameters");
    TextoSalvar = t("Salvar Forma foi Alterada!\r\nDeseja Salva-la Agora?", "To save, Form was modified!\r\nSafe it Now?");
    TextoSemScripter = t("Atenção o formulario deve ter um Scripter Studio", "Attention form must have a Script Studio");
    TextoDesfazer = t("Desfazer", "Undo");
    TextoRefazer = t("Refazer", "Redo");
}

void TFormProjeto::AjustaPosicao()
{
    // The resize below raises resizeEvent, which calls this method again; the flag stops that.
    // Because resizeEvent comes here whenever the window is visible, a size the user gives it is
    // undone.
    if (ajustando_) return;
    ajustando_ = true;
    int l = 0, t = 0, r = 0, b = 0;
    AreaDeTrabalho(l, t, r, b);
    // Width and Height are the outer ones; the frame (if any) comes off the client.
    const QMargins moldura = Moldura();
    // A title bar taller than the original's would otherwise hide the palette.
    const int minimo = moldura.top() + moldura.bottom() + menuBar()->sizeHint().height() + 65;
    // This is the outer height. With a title bar of 30, a lower border of 8 and a menu of 22,
    // minimo is 30 + 8 + 22 + 65 = 125, more than 111, so the client gets 125 - 38 = 87: just the
    // menu and the strip.
    const int altura = std::max(111, minimo);
    move(l, t);
    resize(std::max(0, r - l - moldura.left() - moldura.right()), altura - moldura.top() - moldura.bottom());
    ajustando_ = false;
}

QMargins TFormProjeto::Moldura() const
{
    const QRect fora = frameGeometry(), dentro = geometry();
    // Equal rectangles mean that no frame has been measured, as before the window is first shown.
    // Then only the title bar's height is estimated and the other sides count as 0.
    if (fora != dentro)
        return QMargins(dentro.left() - fora.left(), dentro.top() - fora.top(), fora.right() - dentro.right(),
                        fora.bottom() - dentro.bottom());
    return QMargins(0, AreaTelaAtual().AlturaTitulo(), 0, 0);
}

int TFormProjeto::BaseDaMoldura() const
{
    // QRect::bottom() is the last row inside, hence the 1. With a measured frame of 30 above and 8
    // below, a client 87 high starts at 30 and gives 116 + 1 + 8 = 125. With no measured frame,
    // the same client at 0 gives 86 + 1 plus the estimated title bar, say 30, so 117.
    return geometry().bottom() + 1 + Moldura().bottom() + (frameGeometry() == geometry() ? Moldura().top() : 0);
}

void TFormProjeto::MantemSuperficieVisivel()
{
    if (!FormForma) return;
    int l = 0, t = 0, r = 0, b = 0;
    AreaDeTrabalho(l, t, r, b);
    // Only a title bar that would really be covered is moved: a place the
    // form file holds below the project window stays as it is.
    if (FormForma->Top() < BaseDaMoldura()) FormForma->SetTop(BaseDaMoldura() + 6);
    if (FormForma->Left() < l) FormForma->SetLeft(l);
    // The left edge stays at least 100 pixels from the right end of the work area: with r at 1920,
    // a Left of 1900 becomes 1820. The max holds it at l when the area is narrower than 100.
    if (FormForma->Left() > r - 100) FormForma->SetLeft(std::max(l, r - 100));
}

void TFormProjeto::AtualizaTitulo(const QString& nome)
{
    NomeArquivo = nome;
    setWindowTitle(QStringLiteral("Velmora - [") + (nome.isEmpty() ? QStringLiteral("Sem Nome") : nome) +
                   QLatin1Char(']'));
}

void TFormProjeto::MarcaAlterada()
{
    if (!FormForma) return;
    FormForma->Alterada = true;
    // A change made during a run is not a design step. The flag set above does not last either:
    // BFormaParaClick puts back its value from before the run.
    if (Historico && !emExecucao_) Historico->Alterou();
}

void TFormProjeto::Desfazer()
{
    // During a run the surface is not the design: BFormaParaClick reads the design back from its
    // own copy at the end.
    if (!emExecucao_ && Historico) Historico->Desfazer();
}

void TFormProjeto::Refazer()
{
    if (!emExecucao_ && Historico) Historico->Refazer();
}

void TFormProjeto::AtualizaDesfazer()
{
    const bool podeDesfazer = Historico && !emExecucao_ && Historico->PodeDesfazer();
    const bool podeRefazer = Historico && !emExecucao_ && Historico->PodeRefazer();
    // Each command has two sides to keep alike, the menu item and the Qt action found under the
    // same name; either may be absent.
    for (const auto& [nome, pode] : {std::pair{"MDesfazer", podeDesfazer}, std::pair{"MRefazer", podeRefazer}}) {
        if (TMenuItem* i = ItemMenu(QString::fromLatin1(nome))) i->SetEnabled(pode);
        // The menu bar was built once: its action follows too.
        if (auto* a = menuBar()->findChild<QAction*>(QString::fromLatin1(nome))) {
            a->setEnabled(pode);
            if (QLatin1String(nome) == QLatin1String("MRefazer"))
                a->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)});
        }
    }
}

// ---- the current surface

void TFormProjeto::NovaForma(bool atualizaLista)
{
    if (!FechaForma()) return;
    AtualizaTitulo(QString());
    // Owned by Application and not by Dono, so FechaForma and the destructor have to free it
    // themselves.
    FormForma = new TFormForma(Application);
    // Below the project window's frame as the window manager draws it.
    FormForma->SetLeft(frameGeometry().left() + 3 * PSuporte->Width() + 8);
    FormForma->SetTop(BaseDaMoldura() + 6);
    FormForma->Show();
    RTDesigner->SetBaseControl(nullptr);
    RTDesigner->SetEditMode(false);
    // No entry of the freed surface may stay pickable in the property editor.
    if (atualizaLista) Ferramentas().Propriedades().AtualizaListaComponentes();
    if (Historico) Historico->Reinicia();
}

bool TFormProjeto::FechaForma()
{
    // True means that no surface is left, so the caller may make a new one or close the window;
    // with none to begin with there is nothing to ask.
    if (!FormForma) return true;
    if (FormForma->Alterada) {
        // An answer of 6 saves first, 7 closes and drops the changes, and every other one keeps
        // the form.
        const uint16_t resposta = MensagemPerguntaCancelaRotina(QStringLiteral("?"), TextoSalvar, false);
        // Cancelar, a cancelled save dialog or a failed save keep the form,
        // still marked as changed: closing it would lose the work the user
        // meant to keep.
        if (resposta != 6 && resposta != 7) return false;
        if (resposta == 6) {
            // Stays false when SalvaForma throws, so an error and a cancelled dialog end the same
            // way.
            bool salvou = false;
            try {
                salvou = ArquivosForma(*this).SalvaForma(false);
            } catch (const std::exception& e) {
                ReportException(e);
            }
            if (!salvou) return false;
        }
    }
    MostraCursorDeCriacao(false);  // no later surface inherits the cross by address
    if (Historico) Historico->Limpa();
    RTDesigner->UnselectAll();
    // Events already queued are handled between these steps, while the surface still exists to
    // receive them.
    QApplication::processEvents();
    RTDesigner->SetEditMode(false);
    QApplication::processEvents();
    RTDesigner->SetBaseControl(nullptr);
    QApplication::processEvents();
    TFormForma* forma = FormForma;
    // Runs FormClose and with it FechaDados, so the datasets are closed before their components
    // are freed.
    forma->Close();
    // Report components go last, with the surface: bands live inside the report.
    // The others go as one batch, so a big form closes in linear time.
    // Parents come before their children in the batch, which frees from the
    // end: every child goes before the control that holds it.
    std::vector<std::pair<int, TComponent*>> porNivel;
    for (TComponent* c : forma->ComponentList()) {
        // Left out of the batch by class name alone; forma->Free() below takes them along with the
        // surface.
        if (c->ClassName().startsWith(QLatin1String("TRL"))) continue;
        // Counts the parents between a control and the surface: a panel on the form gets 0, a
        // button in that panel 1. Sorted, the panel comes first, so freeing from the end takes the
        // button before it. Components that are not controls stay at 0.
        int nivel = 0;
        if (auto* ctl = As<TControl>(c))
            for (TControl* p = ctl->Parent(); p && p != forma; p = p->Parent()) ++nivel;
        porNivel.emplace_back(nivel, c);
    }
    std::stable_sort(porNivel.begin(), porNivel.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<TComponent*> lote;
    lote.reserve(porNivel.size());
    for (const auto& [nivel, c] : porNivel) lote.push_back(c);
    TComponent::FreeAll(lote);
    FormForma = nullptr;
    forma->Free();
    return true;
}

// ---- window events

bool TFormProjeto::event(QEvent* e)
{
    const bool handled = QMainWindow::event(e);
    if (e->type() == QEvent::WindowActivate) {
        emit Ativada();
        FormActivate();
    } else if (e->type() == QEvent::WindowDeactivate) {
        FormDeactivate();
    }
    return handled;
}

void TFormProjeto::showEvent(QShowEvent* e)
{
    QMainWindow::showEvent(e);
    // A spontaneous show comes from the window system, as when a minimised window is restored.
    // Running FormShow then would open the initial form a second time.
    if (!e->spontaneous()) FormShow();
}

void TFormProjeto::resizeEvent(QResizeEvent* e)
{
    QMainWindow::resizeEvent(e);
    if (isVisible()) AjustaPosicao();
}

bool TFormProjeto::eventFilter(QObject* o, QEvent* e)
{
    // The strip spans the client area below the menu.
    if (o == central_ && e->type() == QEvent::Resize && PSuperior) PSuperior->SetBounds(0, 0, central_->width(), 65);
    // A palette sheet showing for the first time gets its buttons.
    if (e->type() == QEvent::Show && !botoesEsperando_.empty())
        for (const auto& espera : botoesEsperando_)
            if (o == espera.first->Widget()) {
                // The call erases the entry this loop stands on, so the loop must end at once.
                PoeBotoesNaAba(espera.first);
                break;
            }
    return QMainWindow::eventFilter(o, e);
}

void TFormProjeto::closeEvent(QCloseEvent* e)
{
    // An ignored close event keeps the window open, so a cancelled question or a failed save does
    // not end the session.
    if (FechaForma()) e->accept();
    else e->ignore();
}

void TFormProjeto::FormShow()
{
    // The texts come first, as closing a changed form asks with TextoSalvar. The window is placed
    // before AbreInicial, as NovaForma puts the surface below its frame.
    DefineTextos();
    TelaComponentes->SetActivePage(Abas.front());
    AjustaPosicao();
    // The form file named on the command line, or a new form.
    ArquivosForma(*this).AbreInicial(PrimeiroArgumento());
    BEditorPropriedadesClick();
}

void TFormProjeto::FormActivate()
{
    // The splash is dropped by start-up on the Ativada signal.
    RTDesigner->SetEditMode(false);
}

void TFormProjeto::FormDeactivate()
{
    // BFormaExecuta is disabled for the length of a run, so leaving this window for the running
    // form does not turn edit mode back on.
    if (FormForma && BFormaExecuta->Enabled()) RTDesigner->SetEditMode(true);
}
