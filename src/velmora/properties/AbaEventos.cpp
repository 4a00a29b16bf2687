/*
 * Lists the events of the component shown in the property editor and, on a double-click, opens the
 * surface's script at the handler for that event. The list is refilled each time the property
 * editor announces another component. A double-click turns the component and event into a
 * procedure name, takes the script from the surface's form scripter, adds an empty handler when
 * there is none, and shows the result in a modal source editor. The naming and text steps are kept
 * apart from the widgets, and the header text they build serves both to create a handler and to
 * find it again.
 */
#include "AbaEventos.h"
#include "FormPropriedades.h"

#include "platform/controls/ApplicationEvents.h"
#include "platform/rtti/ClassInfo.h"
#include "platform/script/Scripter.h"
#include "velmora/app/Ferramentas.h"
#include "velmora/app/Modal.h"
#include "velmora/scripting/AreaCodigo.h"
#include "velmora/scripting/FrmSource.h"


#include <QDateTime>
#include <QListWidget>
#include <QLocale>
#include <QMessageBox>
#include <QVBoxLayout>

#include <memory>

TAbaEventos::TAbaEventos(TFormPropriedades* inspetor, QWidget* parent) : QWidget(parent), inspetor_(inspetor)
{
    setObjectName(QStringLiteral("AbaEventos"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    ListBox1 = new QListWidget(this);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    QPalette pal = ListBox1->palette();
    pal.setColor(QPalette::Base, QColor(192, 220, 192));  // clMoneyGreen
    ListBox1->setPalette(pal);
    layout->addWidget(ListBox1);
    connect(ListBox1, &QListWidget::itemDoubleClicked, this, Guarded([this] { ListBox1DblClick(); }));
    connect(inspetor, &TFormPropriedades::ComponenteMostrado, this,
            Guarded([this](TComponent* c) { PreencheEventos(c); }));
}

// An event is a property of kind Method in the component's class information. A name that occurs
// more than once is listed once, and a null component or one without class information gives an
// empty list, which clears the tab.
QStringList TAbaEventos::EventosDe(const TComponent* componente)
{
    QStringList eventos;
    if (!componente || !componente->ClassType()) return eventos;
    for (const PropInfo* p : componente->ClassType()->Properties())
        if (p->Kind() == TypeKind::Method && !eventos.contains(p->name)) eventos << p->name;
    std::sort(eventos.begin(), eventos.end(),
              [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    return eventos;
}

void TAbaEventos::PreencheEventos(TComponent* componente)
{
    ListBox1->clear();
    ListBox1->addItems(EventosDe(componente));
}

// The surface goes by "Form" in the script, so its handlers read FormClick and not FormFormaClick.
// The component must not be null.
QString TAbaEventos::NomeNoScript(const TComponent* componente)
{
    return componente->Name() == QLatin1String("FormForma") ? QStringLiteral("Form") : componente->Name();
}

QString TAbaEventos::NomeProcedimento(const QString& nomeComponente, const QString& evento)
{
    QString sem = evento;
    // Button1 and OnClick give Button1Click. The case-sensitive match leaves a lower-case "on"
    // inside a name alone: OnContextPopup becomes ContextPopup.
    sem.remove(QStringLiteral("On"), Qt::CaseSensitive);
    return nomeComponente + sem;
}

// This text is also the search key for handlers already in a script, so changing its wording or
// spacing would make those handlers count as absent.
QString TAbaEventos::Cabecalho(const QString& procedimento)
{
    return QStringLiteral("Procedure ") + procedimento + QStringLiteral("(Sender);");
}

// Returns the script with a handler for the event, working on a copy of the lines. When the header
// is already there the lines come back unchanged, with achou true and linhaCursor 0; otherwise the
// handler is put at the start and the line that binds it at the end.
QStringList TAbaEventos::ScriptComEvento(const QStringList& fonte, const QString& nome, const QString& evento,
                                         bool& achou, int& linhaCursor)
{
    const QString procedimento = NomeProcedimento(nome, evento);
    const QString cabecalho = Cabecalho(procedimento);
    achou = false;
    // The header has to fill the whole line; only letter case is ignored.
    for (const QString& l : fonte)
        if (l.compare(cabecalho, Qt::CaseInsensitive) == 0) achou = true;
    linhaCursor = 0;
    if (achou) return fonte;

    // The skeleton goes in at the caret, at the very start; the caret stays after it.
    QStringList linhas{cabecalho, QStringLiteral("begin"), QString(), QStringLiteral("end;"), QString()};
    // The count of the skeleton's five lines is also the zero-based index of the line after them.
    linhaCursor = int(linhas.size());
    linhas += fonte;
    // Only a script with no lines at all gets the banner, so it is written once and later handlers
    // go above it.
    if (fonte.isEmpty()) {
        const QLocale local;
        const QDateTime agora = QDateTime::currentDateTime();
        QString hora = local.timeFormat(QLocale::LongFormat);
        // The long time format may end in the time zone mark, which is dropped: "HH:mm:ss t"
        // becomes "HH:mm:ss". The second removal catches marks with no space before them.
        hora.remove(QLatin1String(" t")).remove(QLatin1Char('t'));
        linhas << QStringLiteral("{**************************************************")
               << QStringLiteral(" Criado em / Created in .........:") +
                      local.toString(agora.date(), local.dateFormat(QLocale::ShortFormat)) + QLatin1Char(' ') +
                      local.toString(agora.time(), hora.trimmed())
               << QStringLiteral(" Gerado por / Generated for......: ")
               << QStringLiteral(" Modificado por / Modified for...: ")
               << QStringLiteral(" Alterado em / Modified in.......: ")
               << QStringLiteral("***************************************************}") << QStringLiteral(" ")
               << QStringLiteral("{**** aqui fica a referencia dos objetos com eventos ")
               << QStringLiteral("       devem sempre ficar no final do arquivo# no remove   ****}");
    }
    // Ties the event to its procedure by name, as in Button1.OnClick:='Button1Click'; and stays
    // last, below the banner's note about object references.
    linhas << nome + QLatin1Char('.') + evento + QStringLiteral(":='") + procedimento + QStringLiteral("';");
    return linhas;
}

void TAbaEventos::ListBox1DblClick()
{
    Ferramentas().Projeto().Alterou();
    QListWidgetItem* item = ListBox1->currentItem();
    TComponent* componente = inspetor_->ComponenteSelecionado();
    TComponent* superficie = Ferramentas().Projeto().Superficie();
    // Nothing can be opened without a chosen event, a component and a surface.
    if (!item || !componente || !superficie) return;
    const QString evento = item->text();
    const QString nome = NomeNoScript(componente);

    // The last form scripter of the surface holds the script.
    TatPascalFormScripter* scripter = nullptr;
    for (int i = 0; i < superficie->ComponentCount(); ++i)
        if (auto* s = dynamic_cast<TatPascalFormScripter*>(superficie->Components(i))) scripter = s;
    if (!scripter) {
        // The property editor's own text takes precedence; the fixed one serves when that is
        // empty.
        QString texto = inspetor_->TextoSemScripter;
        if (texto.isEmpty()) texto = QStringLiteral("Atenção o formulario deve ter um Scripter Studio");
        QMessageBox caixa(QMessageBox::NoIcon, QApplication::applicationName(), texto, QMessageBox::Ok, this);
        caixa.setObjectName(QStringLiteral("MensagemTexto"));
        ExecutaModal(caixa);
        return;
    }
    QStringList fonte;
    TStrings* codigo = scripter->SourceCode();
    // The lines are copied, so adding the skeleton does not itself touch the scripter's source.
    for (int i = 0; i < codigo->Count(); ++i) fonte << codigo->Get(i);

    bool achou = false;
    int linhaCursor = 0;
    const QStringList linhas = ScriptComEvento(fonte, nome, evento, achou, linhaCursor);
    // The editor is held here until its modal run ends, and is freed even if an exception leaves
    // this method.
    auto editor = std::make_unique<TfrmSource>(superficie);
    editor->CarregaLinhas(linhas);
    editor->Codigo->DefinePosicaoCursor(linhaCursor, 0);
    editor->TextoProcurado = Cabecalho(NomeProcedimento(nome, evento));
    ExecutaModal(*editor);
}
