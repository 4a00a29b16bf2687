// The in-place value editors of the property grid: which one a row gets, how
// it is filled and placed, and how it hands its value back.
#include "BoxImage.h"
#include "BoxStrings.h"
#include "FormPropriedades.h"
#include "PropriedadeTexto.h"

#include "platform/controls/Dialogs.h"
#include "platform/controls/Forms.h"
#include "platform/rtti/Graphics.h"
#include "platform/rtti/PropAccess.h"
#include "platform/rtti/Strings.h"
#include "velmora/scripting/FormMensagens.h"

#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QSpinBox>
#include <QStatusBar>
#include <QToolButton>

namespace {

// A spin editor that takes whatever is typed: the verified write decides
// what a text is worth, so "007" and letters reach it as typed.
class EditorInteiro : public QSpinBox {
public:
    using QSpinBox::QSpinBox;
    QLineEdit* Linha() const { return lineEdit(); }

protected:
    QValidator::State validate(QString&, int&) const override { return QValidator::Acceptable; }
    int valueFromText(const QString& text) const override
    {
        bool ok = false;
        const int v = text.trimmed().toInt(&ok);
        return ok ? v : value();
    }
};

struct CursorEspera {
    CursorEspera() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~CursorEspera() { QApplication::restoreOverrideCursor(); }
};

bool MesmoNome(const QString& a, const char* b) { return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0; }

QString NomeClasseDeclarada(const PropInfo* p)
{
    const ClassInfo* c = p->type->ClassType();
    return c ? c->Name() : p->type->name;
}

void RelataErro(const std::exception& e)
{
    if (Application) Application->HandleException(e);
    else qWarning("%s", e.what());
}

} // namespace

void TFormPropriedades::CriaEditores()
{
    CPropriedadeCombo = new QComboBox(TabPropriedades);
    CPropriedadeCombo->setObjectName(QStringLiteral("CPropriedadeCombo"));
    CPropriedadeCombo->setEditable(true);
    CPropriedadeCombo->setInsertPolicy(QComboBox::NoInsert);
    auto* inteiro = new EditorInteiro(TabPropriedades);
    inteiro->setRange(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
    inteiro->setObjectName(QStringLiteral("EPropriedadeInteger"));
    EPropriedadeInteger = inteiro;
    EPropriedadeLista = new QListWidget(TabPropriedades);
    EPropriedadeLista->setObjectName(QStringLiteral("EPropriedadeLista"));
    EPropriedadeLista->setUniformItemSizes(true);
    EPropriedadeString = new QLineEdit(TabPropriedades);
    EPropriedadeString->setObjectName(QStringLiteral("EPropriedadeString"));
    PPropriedade = new QFrame(TabPropriedades);
    PPropriedade->setObjectName(QStringLiteral("PPropriedade"));
    BBotaoDialogo = new QToolButton(PPropriedade);
    BBotaoDialogo->setObjectName(QStringLiteral("BBotaoDialogo"));
    BBotaoDialogo->setText(QStringLiteral("..."));
    BBotaoDialogo->setAutoRaise(true);  // flat
    BBotaoDialogo->setFocusPolicy(Qt::NoFocus);
    connect(BBotaoDialogo, &QToolButton::clicked, this, [this] {
        if (acaoDialogo_) acaoDialogo_();
    });
    for (QObject* o : std::initializer_list<QObject*>{CPropriedadeCombo, EPropriedadeInteger, inteiro->Linha(),
                                                      EPropriedadeLista, EPropriedadeString})
        o->installEventFilter(this);
    if (CPropriedadeCombo->lineEdit()) CPropriedadeCombo->lineEdit()->installEventFilter(this);
    EscondeEditores();
}

void TFormPropriedades::EscondeEditores()
{
    escondendo_ = true;
    for (QWidget* w : {static_cast<QWidget*>(CPropriedadeCombo), static_cast<QWidget*>(EPropriedadeInteger),
                       static_cast<QWidget*>(EPropriedadeLista), static_cast<QWidget*>(EPropriedadeString),
                       static_cast<QWidget*>(PPropriedade)}) {
        w->hide();
        w->setEnabled(false);
    }
    acaoDialogo_ = nullptr;
    escondendo_ = false;
}

namespace {
// The editor widget a focus event belongs to (a combo's or spin's line edit
// stands for its owner).
QWidget* Raiz(QObject* o, const QList<QWidget*>& editores)
{
    for (QWidget* e : editores)
        if (o == e || (o && e->isAncestorOf(qobject_cast<QWidget*>(o)))) return e;
    return nullptr;
}
} // namespace

bool TFormPropriedades::eventFilter(QObject* alvo, QEvent* e)
{
    const QList<QWidget*> editores{CPropriedadeCombo, EPropriedadeInteger, EPropriedadeLista, EPropriedadeString};
    QWidget* raiz = Raiz(alvo, editores);
    if (!raiz) return QWidget::eventFilter(alvo, e);
    switch (e->type()) {
    case QEvent::FocusIn:
        if (raiz == EPropriedadeString && property("editorAtivo").value<QObject*>() != raiz) EPropriedadeStringEnter();
        setProperty("editorAtivo", QVariant::fromValue<QObject*>(raiz));
        break;
    case QEvent::FocusOut: {
        const auto motivo = static_cast<QFocusEvent*>(e)->reason();
        if (motivo == Qt::PopupFocusReason || escondendo_) break;
        if (QApplication::focusWidget() && Raiz(QApplication::focusWidget(), editores) == raiz) break;
        if (property("editorAtivo").value<QObject*>() != raiz) break;
        setProperty("editorAtivo", QVariant());
        if (raiz == EPropriedadeLista) EPropriedadeListaExit();
        else EPropriedadeStringExit(raiz);
        break;
    }
    case QEvent::MouseButtonDblClick:
        if (raiz == EPropriedadeInteger) EPropriedadeIntegerDblClick();
        break;
    case QEvent::KeyPress: {
        const int tecla = static_cast<QKeyEvent*>(e)->key();
        if ((tecla == Qt::Key_Return || tecla == Qt::Key_Enter) && raiz != EPropriedadeLista) {
            GPropriedades->setFocus(Qt::OtherFocusReason);  // leaving the editor commits it
            return true;
        }
        break;
    }
    default:
        break;
    }
    return QWidget::eventFilter(alvo, e);
}

// ----- setting up a row --------------------------------------------------------------

void TFormPropriedades::MostraEditor(int linha)
{
    ArquivoCds.clear();
    EscondeEditores();
    setProperty("editorAtivo", QVariant());
    if (linha < 1 || linha >= GPropriedades->RowCount()) return;
    TComponent* componente = ComponenteSelecionado();
    if (!componente) return;
    inspetor::Caminho c;
    try {
        c = inspetor::ResolveCaminho(componente, CaminhoLinha(linha));
    } catch (const std::exception&) {
        return;
    }
    const PropInfo* p = c.objeto ? c.objeto->ClassType()->FindProperty(c.propriedade) : nullptr;
    if (!p) return;
    const QString tipo = inspetor::NomeDoTipo(p);
    if (!tipo.isEmpty()) BarraStatus->showMessage(tipo);
    EscolheEditor(componente, c.objeto, p, GPropriedades->Cells(1, linha));

    const QRect celula = GPropriedades->CellRect(1, linha);
    const QPoint canto = GPropriedades->viewport()->mapTo(TabPropriedades, celula.topLeft());
    const int largura = GPropriedades->columnWidth(1), altura = GPropriedades->rowHeight(linha - 1);
    if (acaoDialogo_) {
        PPropriedade->setGeometry(canto.x() + largura - 13, canto.y() + 3, 15, altura + 3);
        BBotaoDialogo->setGeometry(0, 0, 15, altura + 3);
        PPropriedade->show();
        PPropriedade->setEnabled(true);
        PPropriedade->raise();
    }
    // Qt's combo and spin boxes draw nothing legible at the classic heights
    // (row - 3, row - 7); they take the text editor's height instead.
    CPropriedadeCombo->setGeometry(canto.x() + 1, canto.y() + 1, largura + 1, altura + 2);
    EPropriedadeInteger->setGeometry(canto.x() + 1, canto.y() + 1, largura + 1, altura + 2);
    EPropriedadeLista->setGeometry(canto.x() + 1, canto.y() + 1, largura + 1, 13 * EPropriedadeLista->count() + 4);
    if (EPropriedadeString->isVisible()) {
        EPropriedadeString->setGeometry(canto.x() + 1, canto.y() + 1,
                                        acaoDialogo_ ? largura + 1 - PPropriedade->width() : largura + 1, altura + 2);
        EPropriedadeString->setText(GPropriedades->Cells(1, linha));
    }
    for (QWidget* w : {static_cast<QWidget*>(CPropriedadeCombo), static_cast<QWidget*>(EPropriedadeInteger),
                       static_cast<QWidget*>(EPropriedadeLista), static_cast<QWidget*>(EPropriedadeString)})
        if (w->isVisible()) w->raise();
    if (PPropriedade->isVisible()) PPropriedade->raise();
    // A row scrolled out of sight gets no editor over some other row.
    if (!GPropriedades->viewport()->rect().contains(celula)) EscondeEditores();
}

void TFormPropriedades::EscolheEditor(TComponent* componente, TObject* objeto, const PropInfo* p,
                                      const QString& textoCelula)
{
    auto mostra = [](QWidget* w) {
        w->setEnabled(true);
        w->show();
    };
    auto combo = [&](const QStringList& itens) {
        CPropriedadeCombo->clear();
        CPropriedadeCombo->addItems(itens);
        CPropriedadeCombo->setEditText(textoCelula);
        mostra(CPropriedadeCombo);
    };
    const TypeKind k = p->Kind();
    if (k == TypeKind::Enumeration) return combo(p->type->enumNames);
    if (k == TypeKind::Integer) {
        auto* spin = static_cast<EditorInteiro*>(EPropriedadeInteger);
        spin->setValue(textoCelula.toInt());
        spin->Linha()->setText(textoCelula);
        return mostra(spin);
    }
    if (k == TypeKind::Set) {
        EPropriedadeLista->clear();
        const TypeInfo* elemento = p->type->compType;
        for (int i = 0; elemento && i < std::min(16, elemento->EnumCount()); ++i) {
            const QString nome = elemento->EnumName(i);
            const bool soLetras = std::all_of(nome.begin(), nome.end(), [](QChar ch) {
                return (ch >= QLatin1Char('A') && ch <= QLatin1Char('Z')) || (ch >= QLatin1Char('a') && ch <= QLatin1Char('z'));
            });
            if (nome.size() < 3 || !soLetras) break;
            auto* item = new QListWidgetItem(nome, EPropriedadeLista);
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
            item->setCheckState(textoCelula.contains(nome) ? Qt::Checked : Qt::Unchecked);
            item->setSizeHint(QSize(0, 13));
        }
        return mostra(EPropriedadeLista);
    }
    if (k == TypeKind::Class && !inspetor::EhReferencia(p)) {
        const QString classe = NomeClasseDeclarada(p);
        if (classe == QLatin1String("TFont")) acaoDialogo_ = [this] { EditaFonte(); };
        else if (classe == QLatin1String("TStrings") || classe == QLatin1String("TIB_StringList"))
            acaoDialogo_ = [this] { BBotaoDialogoStringsClick(); };
        else if (classe == QLatin1String("TPicture") || classe == QLatin1String("TBitmap"))
            acaoDialogo_ = [this] { EditaImagem(); };
        EPropriedadeString->show();
        EPropriedadeString->setEnabled(false);
        return;
    }
    if (k == TypeKind::Class) return combo(ListaCompativeis(NomeClasseDeclarada(p), componente));

    const QString classe = objeto->ClassName();
    const QString& nome = p->name;
    if ((MesmoNome(classe, "TZConnection") && MesmoNome(nome, "AliasName"))
        || ((MesmoNome(classe, "TZTable") || MesmoNome(classe, "TZQuery")) && MesmoNome(nome, "DataBaseName")))
        return combo(ListaCompativeis(QStringLiteral("TZConnection"), componente));
    if (MesmoNome(classe, "TZTable") && MesmoNome(nome, "TableName"))
        return combo(ListaCompativeis(QStringLiteral("TZTable"), componente));
    if (MesmoNome(classe, "TClientDataSet") && MesmoNome(nome, "FileName")) {
        cds->Execute();
        ArquivoCds = cds->FileName();
        return mostra(EPropriedadeString);
    }
    if (MesmoNome(nome, "DataField")) {
        auto* dono = dynamic_cast<TComponent*>(objeto);
        return combo(ListaCompativeis(QStringLiteral("TDataField"), dono ? dono : componente));
    }
    if (objeto->InheritsFrom(QStringLiteral("TRLExpressionParser")) && nome == QLatin1String("DataFormula"))
        acaoDialogo_ = [this] { AplicaFormula(); };
    mostra(EPropriedadeString);
}

QStringList TFormPropriedades::ListaCompativeis(const QString& nomeClasse, TComponent* componente)
{
    QStringList lista;
    TComponent* superficie = Superficie();
    QString classes = nomeClasse;
    auto camposDe = [&](TComponent* conjunto) {
        if (conjunto && LigacoesPropriedades.NomesCampos) lista = LigacoesPropriedades.NomesCampos(conjunto);
    };
    if (MesmoNome(nomeClasse, "TDataSet")) classes += QStringLiteral(";TZTable;TZQuery;TZReadOnlyQuery;TClientDataSet");
    else if (MesmoNome(nomeClasse, "TZConnection")) return lista;
    else if (MesmoNome(nomeClasse, "TZTable")) {
        try {
            if (LigacoesPropriedades.NomesTabelas) lista = LigacoesPropriedades.NomesTabelas();
        } catch (const std::exception& e) {
            RelataErro(e);  // a connection failure goes to the application's error report
        }
        return lista;
    } else if (MesmoNome(nomeClasse, "TClientDataSet")) {
        cds->Execute();
        return lista;
    } else if (MesmoNome(nomeClasse, "TDataField")) {
        if (!superficie || !componente) return lista;
        const QString conjunto = inspetor::PropriedadeComoTexto(componente, QStringLiteral("DataSet"));
        if (!conjunto.isEmpty()) {
            camposDe(superficie->FindComponent(conjunto));
            return lista;
        }
        const QString fonte = inspetor::PropriedadeComoTexto(componente, QStringLiteral("DataSource"));
        if (TComponent* ds = fonte.isEmpty() ? nullptr : superficie->FindComponent(fonte)) {
            const PropInfo* p = ds->ClassType()->FindProperty(QStringLiteral("DataSet"));
            if (p && p->Kind() == TypeKind::Class)
                camposDe(dynamic_cast<TComponent*>(rtti::GetObjectProp(ds, p)));
        }
        return lista;
    }
    if (!superficie) return lista;
    const QString maiusculas = classes.toUpper();
    for (TComponent* c : superficie->ComponentList())
        if (maiusculas.contains(c->ClassName().toUpper())) lista << c->Name();
    return lista;
}

// ----- commits -----------------------------------------------------------------------

void TFormPropriedades::MostraMensagem(const QString& texto)
{
    if (FormMensagens) FormMensagens->AdicionaMensagem(texto);
    else qWarning("%s", qPrintable(texto));
}

void TFormPropriedades::EPropriedadeStringExit(QObject* sender)
{
    CursorEspera espera;
    QString texto;
    if (sender == EPropriedadeString) texto = EPropriedadeString->text();
    else if (sender == CPropriedadeCombo) texto = CPropriedadeCombo->currentText();
    else if (sender == EPropriedadeInteger) texto = static_cast<EditorInteiro*>(EPropriedadeInteger)->Linha()->text().trimmed();
    else return;
    Comita(sender, texto);
}

void TFormPropriedades::Comita(QObject* origem, const QString& texto)
{
    TComponent* componente = ComponenteSelecionado();
    const int linha = GPropriedades->Row();
    const QString caminho = CaminhoLinha(linha);
    if (!componente || caminho.isEmpty()) return;
    const QString nomeAntigo = componente->Name();
    try {
        const inspetor::Caminho c = inspetor::ResolveCaminho(componente, caminho);
        inspetor::AtribuiVerificado(c.objeto, c.propriedade, texto, {Superficie(), nomeAntigo});
        const QString lido = inspetor::PropriedadeComoTexto(c.objeto, c.propriedade);
        GPropriedades->SetCells(1, linha, lido);
        if (origem == PPropriedade) EPropriedadeString->setText(lido);
        // The rename step, only for a name that was taken.
        if (origem != EPropriedadeLista && GPropriedades->Cells(0, linha) == QLatin1String("Name")
            && EComponentes->currentIndex() >= 0 && lido == texto && texto != nomeAntigo) {
            RemoveComponente(nomeAntigo, false);
            AdicionaComponente(texto, c.objeto->ClassName());
            if (LigacoesPropriedades.RenomeiaIcone) LigacoesPropriedades.RenomeiaIcone(nomeAntigo, texto);
            SelecionaComponente(texto, true);
        }
    } catch (const Exception& e) {
        MostraMensagem(e.Message());
    } catch (const std::exception& e) {
        MostraMensagem(QString::fromUtf8(e.what()));
    }
}

void TFormPropriedades::EPropriedadeListaExit()
{
    CursorEspera espera;
    QStringList marcados;
    for (int i = 0; i < EPropriedadeLista->count(); ++i)
        if (EPropriedadeLista->item(i)->checkState() == Qt::Checked) marcados << EPropriedadeLista->item(i)->text();
    Comita(EPropriedadeLista, QLatin1Char('[') + marcados.join(QLatin1Char(',')) + QLatin1Char(']'));
    if (GPropriedades->hasFocus() && GPropriedades->currentRow() >= 0)
        GPropriedades->setCurrentCell(GPropriedades->currentRow(), 0);
}

void TFormPropriedades::EPropriedadeIntegerDblClick()
{
    const QString rotulo = GPropriedades->Cells(0, GPropriedades->Row());
    if (rotulo != QLatin1String("Color") && rotulo.trimmed() != QLatin1String("Color")) return;
    if (!DColor->Execute()) return;
    EPropriedadeInteger->setValue(DColor->Color());
    Comita(EPropriedadeInteger, QString::number(DColor->Color()));
}

void TFormPropriedades::EPropriedadeStringEnter()
{
    if (!ArquivoCds.isEmpty()) EPropriedadeString->setText(cds->FileName());
}

void TFormPropriedades::AplicaFormula() { Comita(PPropriedade, EPropriedadeString->text()); }

// ----- the "..." dialogs -------------------------------------------------------------

namespace {
struct PropriedadeLinha {
    TObject* objeto = nullptr;
    const PropInfo* p = nullptr;
    TObject* valor = nullptr;
};
} // namespace

static PropriedadeLinha LinhaAtual(TFormPropriedades* f)
{
    PropriedadeLinha r;
    TComponent* componente = f->ComponenteSelecionado();
    const int linha = f->GPropriedades->Row();
    if (!componente || linha < 1 || linha > f->ListaPropriedades.size()) return r;
    const inspetor::Caminho c = inspetor::ResolveCaminho(componente, f->ListaPropriedades[linha - 1]);
    r.objeto = c.objeto;
    r.p = c.objeto ? c.objeto->ClassType()->FindProperty(c.propriedade) : nullptr;
    if (r.p && r.p->Kind() == TypeKind::Class) r.valor = rtti::GetObjectProp(r.objeto, r.p);
    return r;
}

void TFormPropriedades::EditaFonte()
{
    try {
        const PropriedadeLinha l = LinhaAtual(this);
        if (!l.p) return;
        if (auto* fonte = As<TFont>(l.valor)) DFont->SetFont(fonte);
        if (!DFont->Execute()) return;
        rtti::SetObjectProp(l.objeto, l.p, DFont->Font());
        if (ComponenteSelecionado() != Superficie() && LigacoesPropriedades.RepositionGrabHandles)
            LigacoesPropriedades.RepositionGrabHandles();
    } catch (const Exception& e) {
        MostraMensagem(e.Message());
    }
}

void TFormPropriedades::BBotaoDialogoStringsClick()
{
    try {
        const PropriedadeLinha l = LinhaAtual(this);
        if (auto* lista = As<TStrings>(l.valor)) EditaStrings(lista);
    } catch (const Exception& e) {
        MostraMensagem(e.Message());
    }
}

void TFormPropriedades::EditaItens()
{
    const int i = int(ListaPropriedades.indexOf(QStringLiteral("Items")));
    if (i < 0) return;
    GPropriedades->setCurrentCell(i, 1);
    BBotaoDialogoStringsClick();
}

void TFormPropriedades::EditaImagem()
{
    TComponent* c = ComponenteSelecionado();
    if (!c || !BoxImage) return;
    // Which picture each kind of component shows, tested in this order.
    static const struct { const char* classe; const char* caminho; bool glifo; } tabela[] = {
        {"TImage", "Picture", false},       {"TRLImage", "Picture", false},
        {"TRLReport", "Background.Picture", false}, {"TRLDBImage", "Picture", false},
        {"TBitBtn", "Glyph", true},         {"TSpeedButton", "Glyph", true},
    };
    try {
        for (const auto& t : tabela) {
            if (!c->InheritsFrom(QLatin1String(t.classe))) continue;
            const rtti::PropPath alvo = rtti::ResolvePath(c, QLatin1String(t.caminho));
            TObject* atual = rtti::GetObjectProp(alvo.object, alvo.prop);
            if (t.glifo) {
                auto* glifo = As<TGraphic>(atual);
                BoxImage->Figura->SetImage(glifo ? glifo->Image() : QImage());
            } else if (auto* figura = As<TPicture>(atual)) {
                BoxImage->Figura->Assign(figura);
            }
            if (BoxImage->Executa() != QDialog::Accepted) return;
            if (t.glifo) {
                TBitmap novo;
                if (BoxImage->ImagemAtual) novo.SetImage(BoxImage->Figura->Image());
                rtti::SetObjectProp(alvo.object, alvo.prop, &novo);
            } else {
                rtti::SetObjectProp(alvo.object, alvo.prop, BoxImage->Figura);
            }
            return;
        }
    } catch (const Exception& e) {
        MostraMensagem(e.Message());
    }
}
