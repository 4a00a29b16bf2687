// The English file shipped with the program translates every window: each
// text a person reads in Portuguese reads in English once the language is
// 1033, and reads in Portuguese again when the language goes back.
#include "lote/LoteTeste.h"
#include "velmora/app/BoxEntrada.h"
#include "velmora/app/Idioma.h"
#include "velmora/app/startup/Startup.h"
#include "velmora/dialogs/UAceitaData.h"
#include "velmora/dialogs/UAceitaNumero.h"
#include "velmora/dialogs/UAceitaTexto.h"
#include "velmora/dialogs/UErro.h"
#include "velmora/dialogs/UInformacao.h"
#include "velmora/dialogs/UPergunta.h"
#include "velmora/fields/BoxCampoNovo.h"
#include "velmora/fields/BoxCamposAdiciona.h"
#include "velmora/fields/FormCampos.h"
#include "velmora/parameters/UParametrosAceita.h"
#include "velmora/project/FormProjeto.h"
#include "velmora/properties/BoxImage.h"
#include "velmora/properties/BoxStrings.h"
#include "velmora/properties/FormPropriedades.h"
#include "velmora/scripting/FormMensagens.h"
#include "velmora/scripting/FrmSource.h"
#include "velmora/tools/QBuilder.h"
#include "velmora/tools/SendMailOptions.h"
#include "platform/i18n/ArquivoIdioma.h"
#include "platform/report/engine/Pages.h"
#include "platform/report/preview/Preview.h"
#include "platform/i18n/ControladorIdioma.h"
#include "platform/i18n/Idiomas.h"
#include "platform/rtti/ClassInfo.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QSet>
#include <QTemporaryDir>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTabWidget>
#include <QTableWidget>
#include <QTreeWidget>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace {
// What a person reads on `janela`, each text with where it sits.
QMap<QString, QString> Textos(QWidget* janela)
{
    QMap<QString, QString> t;
    auto poe = [&](const QString& onde, const QString& texto) {
        QString limpo = texto;
        limpo.remove(u'&');
        // A text with no letters, or a lone name of the program, reads alike everywhere.
        if (!limpo.contains(QRegularExpression(QStringLiteral("[A-Za-zÀ-ú]{2}")))) return;
        t.insert(onde, texto);
    };
    poe(QStringLiteral("(título)"), janela->windowTitle());
    // Where a text sits: the names (or classes) from the window down, with a
    // count among objects of the same path, so a rebuilt menu keeps its keys.
    QHash<QString, int> vezes;
    for (QObject* o : janela->findChildren<QObject*>()) {
        QString caminho;
        for (QObject* p = o; p && p != janela; p = p->parent())
            caminho.prepend(u'/' + (p->objectName().isEmpty() ? QString::fromLatin1(p->metaObject()->className())
                                                              : p->objectName()));
        const QString onde = caminho + u'#' + QString::number(vezes[caminho]++);
        if (o->objectName() == u"LanguageController") continue;
        if (auto* w = qobject_cast<QWidget*>(o)) {
            if (w->isWindow()) continue;
            poe(onde + QStringLiteral(" dica"), w->toolTip());
        }
        if (auto* l = qobject_cast<QLabel*>(o)) poe(onde, l->text());
        else if (auto* b = qobject_cast<QAbstractButton*>(o)) poe(onde, b->text());
        else if (auto* g = qobject_cast<QGroupBox*>(o)) poe(onde, g->title());
        else if (auto* m = qobject_cast<QMenu*>(o)) poe(onde, m->title());
        else if (auto* a = qobject_cast<QAction*>(o)) {
            poe(onde, a->text());
            if (a->toolTip() != QString(a->text()).remove(u'&')) poe(onde + QStringLiteral(" dica"), a->toolTip());
        } else if (auto* e = qobject_cast<QLineEdit*>(o)) poe(onde + QStringLiteral(" vazio"), e->placeholderText());
        if (auto* tab = qobject_cast<QTabWidget*>(o))
            for (int k = 0; k < tab->count(); ++k) poe(onde + QStringLiteral(" aba %1").arg(k), tab->tabText(k));
        if (auto* h = qobject_cast<QHeaderView*>(o); h && h->model())
            for (int k = 0; k < h->count(); ++k)
                poe(onde + QStringLiteral(" coluna %1").arg(k), h->model()->headerData(k, h->orientation()).toString());
    }
    return t;
}

// A window the program keeps, or a new one with what keeps it alive.
using Criada = std::pair<QWidget*, std::shared_ptr<void>>;
struct Janela {
    const char* nome;
    std::function<Criada()> cria;
};
template <class T> Criada Nova(std::shared_ptr<T> j) { return {j.get(), j}; }
Criada Mantida(QWidget* w) { return {w, nullptr}; }

// Texts that read alike in both languages: the program's name, and the
// palette's hints, which name component classes.
bool Neutro(QString texto)
{
    texto.remove(u'&');
    static const QStringList nomes = {"OK", "Wizards", "Sql-Wizard", "Status Bar", "RLAngelLabel", "RLDBMEMO",
                                      "zReadOnlyQuery", "ZUpDateSql", "BotaoActivePage", "TMsScriptDataBase",
                                      "TmsDebuger", "PgCSV", "For Windows",
                                      "Type:", "Host:", "Database:", "Login:", "Password:", "Properties", "Events", "SQL"};
    return nomes.contains(texto) || texto.contains(QLatin1String("velmora"), Qt::CaseInsensitive) ||
           rtti::FindClass(u'T' + texto) != nullptr;
}

struct Idiomas : ::testing::Test {
    static void SetUpTestSuite()
    {
        i18n::Idiomas().ProcuraArquivos(QStringLiteral(VELMORA_SOURCE_DIR "/src/velmora/app/idiomas"));
        i18n::Idiomas().TomaProblemas();
        RegistraClasses();
        IniciaAplicacao();
        CriaJanelas();
    }
    static void TearDownTestSuite()
    {
        LiberaJanelas();
        i18n::Idiomas().ProcuraArquivos(QString());
    }
};
} // namespace

TEST_F(Idiomas, OInglesTraduzCadaTextoDeCadaJanelaEOPortuguesVolta)
{
    // The login is left out: it takes its language from the settings file as
    // it shows (its English texts are checked with the login's own tests).
    const std::vector<Janela> janelas = {
        {"FormProjeto", [] { return Mantida(FormProjeto); }},
        {"FormPropriedades", [] { return Mantida(FormPropriedades); }},
        {"FormMensagens", [] { return Mantida(FormMensagens); }},
        {"BoxEntrada", [] { return Nova(std::make_shared<TBoxEntrada>()); }},
        {"FormCampos", [] { return Mantida(FormCampos); }},
        {"BoxCampoNovo", [] { return Mantida(CaixaCampoNovo()); }},
        {"BoxCamposAdiciona", [] { return Mantida(CaixaCamposAdiciona()); }},
        {"BoxImage", [] { return Mantida(CaixaImagem()); }},
        {"BoxStrings", [] { return Nova(std::make_shared<TBoxStrings>()); }},
        {"FormSendMailOptions", [] { return Nova(std::make_shared<TFormSendMailOptions>()); }},
        {"PreviewWindow",
         [] { return Nova(std::make_shared<report::PreviewWindow>(std::make_shared<report::PageStorage>())); }},
        {"OQBForm", [] { return Nova(std::make_shared<TFormQBuilder>(nullptr)); }},
        {"frmSource", [] { return Nova(std::make_shared<TfrmSource>(nullptr)); }},
        {"BoxAceitaData", [] { return Nova(std::make_shared<TBoxAceitaData>()); }},
        {"BoxAceitaNumero", [] { return Nova(std::make_shared<TBoxAceitaNumero>()); }},
        {"BoxAceitaNomeDescricao", [] { return Nova(std::make_shared<TBoxAceitaNomeDescricao>()); }},
        {"BoxAceitaDocumento", [] { return Nova(std::make_shared<TBoxAceitaDocumento>()); }},
        {"BoxAceitaCodigo", [] { return Nova(std::make_shared<TBoxAceitaCodigo>()); }},
        {"BoxErro", [] { return Nova(std::make_shared<TBoxErro>()); }},
        {"BoxInformacao", [] { return Nova(std::make_shared<TBoxInformacao>()); }},
        {"BoxPergunta", [] { return Nova(std::make_shared<TBoxPergunta>(nullptr, true)); }},
        {"BoxParametros", [] {
             auto b = std::make_shared<TBoxParametros>(nullptr);
             return Criada{b->Widget(), b};
         }},
    };
    // Texts code sets are chosen when a window shows, so each language is
    // looked at on a fresh show as well as after a change while shown.
    auto mostra = [](QWidget* w, int idioma) {
        w->hide();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        DefineIdiomaInterface(idioma);
        w->show();
        QApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return Textos(w);
    };
    for (const Janela& j : janelas) {
        SCOPED_TRACE(j.nome);
        const Criada criada = j.cria();
        QWidget* w = criada.first;
        const QMap<QString, QString> portugues = mostra(w, 1046);
        ASSERT_TRUE(i18n::TControladorIdioma::De(w)) << "a window without a language controller";
        const QMap<QString, QString> ingles = mostra(w, 1033);
        // Looked at by a person, not compared: longer English texts must still fit.
        QDir().mkpath(QStringLiteral(VELMORA_BINARY_DIR "/screenshots/english"));
        w->grab().save(QStringLiteral(VELMORA_BINARY_DIR "/screenshots/english/%1.png").arg(QLatin1String(j.nome)));
        QStringList iguais;
        for (auto it = portugues.cbegin(); it != portugues.cend(); ++it)
            if (ingles.value(it.key()) == it.value() && !Neutro(it.value())) iguais << it.key() + QStringLiteral(": ") + it.value();
        EXPECT_TRUE(iguais.isEmpty()) << "untranslated:\n" << iguais.join(u'\n').toStdString();
        const QMap<QString, QString> outraVez = mostra(w, 1046);
        QStringList diferentes;
        for (auto it = portugues.cbegin(); it != portugues.cend(); ++it)
            if (outraVez.value(it.key()) != it.value())
                diferentes << it.key() + QStringLiteral(": ") + it.value() + QStringLiteral(" -> ") + outraVez.value(it.key());
        EXPECT_TRUE(diferentes.isEmpty()) << "not back in Portuguese:\n" << diferentes.join(u'\n').toStdString();
        EXPECT_EQ(outraVez.size(), portugues.size());
        w->hide();
    }
    EXPECT_EQ(i18n::Idiomas().TomaProblemas(), QStringList());
}

// A translator starts from the template: it holds every window, made at
// start-up or when needed, and every text the shipped English file changes.
TEST(ModeloIdioma, OModeloTemCadaJanelaECadaTextoQueOInglesTraduz)
{
    QTemporaryDir pasta;
    ASSERT_TRUE(pasta.isValid());
    const QString modelo = pasta.filePath("modelo.lng");
    const lote::Resultado r = lote::Roda(lote::Programa(), {"--language-template", modelo}, pasta.path(),
                                         {{"QT_QPA_PLATFORM", "offscreen"},
                                          {"HOME", pasta.path()},
                                          {"XDG_CONFIG_HOME", pasta.filePath("config")},
                                          {"XDG_DATA_HOME", pasta.filePath("data")}});
    ASSERT_EQ(r.codigo, 0) << r.erro.toStdString();

    i18n::ArquivoIdioma lido, ingles;
    QStringList problemas;
    ASSERT_TRUE(i18n::LeArquivoIdioma(modelo, lido, problemas)) << problemas.join(u'\n').toStdString();
    ASSERT_TRUE(i18n::LeArquivoIdioma(QStringLiteral(VELMORA_SOURCE_DIR "/src/velmora/app/idiomas/English.lng"), ingles,
                                      problemas))
        << problemas.join(u'\n').toStdString();
    EXPECT_EQ(lido.Id, 1046);
    QStringList faltam;
    for (auto s = ingles.Secoes.cbegin(); s != ingles.Secoes.cend(); ++s) {
        if (s.key() == QLatin1String(i18n::SecaoConstantes)) continue;
        if (!lido.Secoes.contains(s.key())) {
            faltam << QStringLiteral("[%1]").arg(s.key());
            continue;
        }
        QSet<QString> chaves;
        for (const auto& [chave, texto] : lido.Secoes.value(s.key())) chaves.insert(chave);
        for (const auto& [chave, texto] : s.value())
            if (!chaves.contains(chave)) faltam << QStringLiteral("[%1] %2").arg(s.key(), chave);
    }
    EXPECT_TRUE(faltam.isEmpty()) << faltam.join(u'\n').toStdString();
}
