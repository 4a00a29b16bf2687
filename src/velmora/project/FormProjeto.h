#pragma once
// The project window: the program's main window. A strip across the top of
// the work area with the file and run buttons and the component palette, the
// main menu, and the designer engine whose events it handles. Closing it ends
// the program.
#include <QByteArray>
#include <QMainWindow>
#include <QMargins>
#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <vector>

class TComponent;
class TControl;
class TWinControl;
class TPanel;
class TSpeedButton;
class TPageControl;
class TTabSheet;
class TMainMenu;
class TMenuItem;
class TBitmap;
class TRTDesigner;
class TFormForma;
class TOQBEngineZEOS;
class TOQBuilderDialog;
class THistoricoForma;

// The interface language id: 1046 (Brazilian Portuguese) unless the login chose another.
extern int IdiomaInterface;

class TFormProjeto : public QMainWindow {
    Q_OBJECT
public:
    explicit TFormProjeto(QWidget* parent = nullptr);
    ~TFormProjeto() override;

    // The window's components (panels, buttons, palette, menu, designer) are
    // owned by this one, named like the window.
    TComponent* Dono = nullptr;
    TPanel* PSuperior = nullptr;
    TPanel* PSuporte = nullptr;
    TPanel* PComponentes = nullptr;
    TSpeedButton *BFormaNova = nullptr, *BFormaAbre = nullptr, *BFormaSalva = nullptr,
                 *BEditorPropriedades = nullptr, *BFormaExecuta = nullptr, *BFormaPara = nullptr;
    TPageControl* TelaComponentes = nullptr;
    TRTDesigner* RTDesigner = nullptr;
    TMainMenu* MainMenu1 = nullptr;
    // The SQL wizard and its engine on the data module's connection, made on first use.
    TOQBEngineZEOS* OQBEngineZEOS1 = nullptr;
    TOQBuilderDialog* WizardQ = nullptr;

    // The palette, in tab order.
    std::vector<TTabSheet*> Abas;
    std::vector<TSpeedButton*> Cursores;
    // A palette button by name; one of a sheet not shown yet is put on its
    // sheet first.
    TSpeedButton* BotaoPaleta(const QString& nome);
    // Puts on `aba` the buttons it keeps until it first shows.
    void PoeBotoesNaAba(TTabSheet* aba);
    TTabSheet* Aba(const QString& nome) const;
    TMenuItem* ItemMenu(const QString& nome) const;

    // Texts that depend on the interface language, set by the show event.
    QString TextoAlinhaGrade, TextoFrente, TextoTras, TextoEditarGrafico, TextoEditarCampos, TextoNovaPagina,
        TextoExpressao, TextoConfiguraDataBase, TextoCopiar, TextoColar, TextoRemover, TextoScripter,
        TextoSqlWizard, TextoEditarParametros, TextoSalvar, TextoSemScripter, TextoDesfazer, TextoRefazer;

    QString NomeArquivo;
    QString CodigoFonte;
    // Marks the current surface as holding unsaved changes (and keeps the
    // change as a step that "Desfazer" can take back).
    void MarcaAlterada();
    // Undo and redo of the current surface's changes.
    THistoricoForma* Historico = nullptr;
    void Desfazer();
    void Refazer();
    // The commands' enabled state follows what there is to undo or redo.
    void AtualizaDesfazer();
    // A data binding chosen on the property editor's fields tab, used by the
    // next data-aware report text or memo.
    TComponent* FontePendente = nullptr;
    QString CampoPendente;
    // Makes the "Fortes Report" tab current with its data-aware text (or memo) button pressed.
    void PreparaCampoPendente(TComponent* fonte, const QString& campo, bool memo);

    void AjustaPosicao();
    void AtualizaTitulo(const QString& nome);
    // The window manager's frame around this window. Until the window system
    // has told it (before the window is first mapped, or on a platform that
    // draws none), a title bar of the work area's title height is assumed, so
    // what is placed below the window never goes under its real frame.
    QMargins Moldura() const;
    // The screen row just below the window's frame.
    int BaseDaMoldura() const;
    // Keeps the surface's title bar below this window and on the work area
    // (a form file may hold any place).
    void MantemSuperficieVisivel();

    // The current surface.
    void NovaForma(bool atualizaLista = true);  // atualizaLista: read the property editor's list anew
    bool FechaForma();

    // Component creation and naming.
    TComponent* CriaComponente(int x, int y, TWinControl* alvo);
    QString NomeUnico(const QString& base) const;
    TSpeedButton* CriaIcone(const QString& dica, TBitmap* glyph, int top, int left);
    bool RenomeiaIcone(const QString& antigo, const QString& novo);
    void PressionaCursores();
    // A palette button pressed or raised: a press designs the current surface
    // if it is not designed yet, so the next click on it places the component.
    void BotaoPaletaClick(TSpeedButton* botao);
    // The surface's pointer says whether a click places a component.
    void MostraCursorDeCriacao(bool criar);
    bool NenhumaEscolha() const;  // every tab's cursor button is down

    // Copy, paste, removal.
    void CopiaComponentes();
    void ColaComponentes();
    void ApagaComponentes();

    // Commands.
    void BFormaNovaClick();
    void BEditorPropriedadesClick();
    void ModedeEdio1Click();
    void MNovaPaginaClick();
    void MExpressaoClick();
    void MConfiguraDataBaseClick() {}
    void MWizardSql1Click();
    void WizardSql2Click();  // the SQL wizard on the selected query
    void MSairClick() { close(); }
    void MEditarParametrosClick();
    void MSobreClick();
    void MEditarCamposClick();

    // Run mode: "Executa" turns the surface into a working form, "Para" puts
    // it back under the designer exactly as it was designed.
    void BFormaExecutaClick();
    void BFormaParaClick();
    void MostraIcones(bool visivel);
    TComponent* PrimeiroRelatorio() const;
    bool EmExecucao() const { return emExecucao_; }
    TComponent* RelatorioExecutado = nullptr;

    // Designer event handlers.
    void RTDesignerMouseDown(QVariantList& args);
    void RTDesignerBeforeSelectControl(QVariantList& args);
    void RTDesignerAfterMove(QVariantList& args);
    void RTDesignerAfterSized(QVariantList& args);
    void RTDesignerApplySize(QVariantList& args);
    void RTDesignerAfterInsert(QVariantList& args);
    void RTDesignerPopulateDesignerMenu(QVariantList& args);

    // Window events.
    void FormShow();
    void FormActivate();
    void FormDeactivate();

signals:
    // Every activation of the window; start-up listens for the first one to
    // drop the splash.
    void Ativada();

protected:
    bool event(QEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void CriaFaixa();
    void CriaPaleta();
    // The buttons of each palette sheet not shown yet: made with their names,
    // hints and handlers, placed (and so given a window) when the sheet first
    // shows or a button is asked for by name.
    std::vector<std::pair<TTabSheet*, std::vector<TSpeedButton*>>> botoesEsperando_;
    void CriaMenu();
    void CriaDesigner();
    void DefineTextos();
    QWidget* central_ = nullptr;
    bool ajustando_ = false;
    bool emExecucao_ = false;
    bool terminando_ = false;
    QByteArray formaAntes_;      // the surface as designed, kept while it runs
    bool alteradaAntes_ = false;
};

extern TFormProjeto* FormProjeto;

// The report library shows a running form's report here (modally, with the
// data module's preview settings).
extern std::function<void(TComponent* relatorio)> MostraPreviewRotina;
// The parameters dialog asking for the values of a run: the form's caption
// and the lines of its "_Parametros" list; false when the user cancelled.
extern std::function<bool(const QString& titulo, const QStringList& parametros)> AceitaParametrosRotina;
