// Module boundaries, read from the sources themselves: which module may
// include which, which may use widgets, and which libraries each links. The
// data, script and report engines and the component model run without a
// display (batch runs, conversions), and nothing in the platform knows the
// program built on it.
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLibraryInfo>
#include <QRegularExpression>
#include <QSet>
#include <gtest/gtest.h>

namespace {

// The limits of one module. The folder name is used to find the sources and the CMakeLists.txt,
// and is also compared with the module part of each include.
struct Regra {
    const char* modulo;       // folder under src/
    QStringList podeIncluir;  // project modules it may include (its own always)
    bool widgets;             // may include Qt Widgets headers
    QStringList podeLigar;    // libraries its CMake target may link
};

// The link test accepts these two for every module, whether or not its row lists them.
const QStringList kQtBase = {"Qt6::Core", "Qt6::Gui"};

// The table behind the include and link tests. A folder neither listed here nor lying inside a
// listed one is not looked at by them. Sources are read with their subfolders, so those in
// platform/report/engine must satisfy two rows: their own, which forbids widgets, and that of
// platform/report.
std::vector<Regra> Regras()
{
    return {
        {"platform/rtti", {}, false, kQtBase},
        {"platform/streaming", {"platform/rtti"}, false, {"platform_rtti"}},
        // Controls and data register their own script libraries. Qt SVG only in the SVG
        // module, loaded with the first picture drawn from an SVG.
        {"platform/controls", {"platform/rtti", "platform/streaming", "platform/script"}, true,
         {"platform_rtti", "platform_streaming", "platform_script", "Qt6::Widgets", "Qt6::PrintSupport", "Qt6::Svg"}},
        {"platform/data", {"platform/rtti", "platform/streaming", "platform/script"}, false,
         {"platform_rtti", "platform_streaming", "platform_script", "Qt6::Core", "Qt6::Gui", "Qt6::Sql",
          "${CMAKE_DL_LIBS}"}},
        {"platform/script", {"platform/rtti"}, false, {"platform_rtti", "Qt6::Core"}},
        {"platform/dbcontrols", {"platform/rtti", "platform/streaming", "platform/controls", "platform/data"}, true,
         {"platform_rtti", "platform_streaming", "platform_controls", "platform_data", "Qt6::Widgets", "Qt6::Charts"}},
        // The report library registers its script library too.
        {"platform/report", {"platform/rtti", "platform/streaming", "platform/controls", "platform/data", "platform/script"}, true,
         {"platform_rtti", "platform_streaming", "platform_controls", "platform_data", "platform_script", "Qt6::Widgets",
          "Qt6::Gui", "Qt6::PrintSupport", "Qt6::Svg"}},
        {"platform/report/engine", {"platform/rtti", "platform/data", "platform/report"}, false,
         {"platform_data", "Qt6::Gui", "${ZINT_LIBRARY}"}},
        {"platform/report/filters", {"platform/rtti", "platform/report"}, false,
         {"platform_report_engine", "Qt6::Gui", "${XLSXWRITER_LIBRARY}"}},
        {"platform/i18n", {"platform/rtti", "platform/streaming", "platform/controls"}, true,
         {"platform_rtti", "platform_streaming", "platform_controls", "Qt6::Widgets"}},
        // The tool windows reach the project window and each other only through the hub in
        // velmora/app; the property editor opens the script editor, a dialog of scripting.
        {"velmora/fields", {"platform/rtti", "platform/controls", "platform/data", "platform/dbcontrols", "velmora/app"}, true,
         {"velmora_app", "platform_data", "platform_dbcontrols", "platform_controls", "platform_rtti", "Qt6::Widgets"}},
        {"velmora/properties", {"platform/rtti", "platform/controls", "platform/data", "platform/script", "velmora/app",
                                "velmora/dialogs", "velmora/scripting"}, true,
         {"velmora_app", "velmora_dialogs", "velmora_scripting", "platform_data", "platform_controls", "platform_script",
          "Qt6::Widgets"}},
        {"velmora/scripting", {"platform/rtti", "platform/controls", "platform/script", "velmora/app", "velmora/dialogs"}, true,
         {"velmora_app", "velmora_dialogs", "platform_script", "platform_controls", "QScintilla::QScintilla", "Qt6::Widgets"}},
    };
}

QString Fontes() { return QStringLiteral(VELMORA_SOURCE_DIR "/src"); }

// Every header name Qt Widgets offers ("QWidget", "qwidget.h", ...).
QSet<QString> CabecalhosDeWidgets()
{
    QSet<QString> nomes;
    // The names come from the Qt installation in use, so the list needs no upkeep when Qt adds a
    // class.
    const QString pasta = QLibraryInfo::path(QLibraryInfo::HeadersPath) + QStringLiteral("/QtWidgets");
    for (const QString& n : QDir(pasta).entryList(QDir::Files)) nomes.insert(n);
    nomes.insert(QStringLiteral("QtWidgets"));
    return nomes;
}

// One include line: the file it stands in, relative to src, the path between the delimiters, and
// whether these were angle brackets.
struct Inclusao {
    QString arquivo, texto;
    bool sistema;
};

// Gathers the includes of every .h and .cpp file under the folder, subfolders too. A file that
// cannot be opened adds nothing, and a folder that does not exist gives an empty list.
std::vector<Inclusao> InclusoesEm(const QString& pasta)
{
    std::vector<Inclusao> todas;
    // The multiline option lets ^ match at the start of each line and not just of the file. Only
    // blanks may stand before the #, so an include behind // is not counted. The first capture is
    // the opening delimiter, the second the path.
    static const QRegularExpression re(QStringLiteral(R"(^\s*#\s*include\s*([<"])([^>"]+)[>"])"),
                                       QRegularExpression::MultilineOption);
    QDirIterator it(pasta, {QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString arquivo = it.next();
        QFile f(arquivo);
        if (!f.open(QIODevice::ReadOnly)) continue;
        const QString texto = QString::fromUtf8(f.readAll());
        for (auto m = re.globalMatch(texto); m.hasNext();) {
            const auto x = m.next();
            todas.push_back({QDir(Fontes()).relativeFilePath(arquivo), x.captured(2), x.captured(1) == "<"});
        }
    }
    return todas;
}

// The first two folders of an include path: "platform/rtti/Modules.h" gives "platform/rtti". With
// fewer than three parts, as in "SmtpSessao.h", the result is empty. Deeper folders are cut off,
// so a header of platform/report/engine counts as one of platform/report.
QString ModuloDe(const QString& inclusao)
{
    const QStringList partes = inclusao.split(QLatin1Char('/'));
    return partes.size() >= 3 ? partes[0] + QLatin1Char('/') + partes[1] : QString();
}

} // namespace

// Walks the whole platform folder without the table, so a new platform module is covered before it
// has a row.
TEST(Modulos, NenhumModuloDaPlataformaIncluiOPrograma)
{
    for (const Inclusao& i : InclusoesEm(Fontes() + QStringLiteral("/platform")))
        EXPECT_FALSE(i.texto.startsWith(QLatin1String("velmora/"))) << i.arquivo.toStdString() << " includes "
                                                                    << i.texto.toStdString();
}

TEST(Modulos, CadaModuloIncluiSoOQueLheEPermitido)
{
    const QSet<QString> widgets = CabecalhosDeWidgets();
    // Without this check a missing header folder would leave the set nearly empty, and a plain
    // <QWidget> would pass unnoticed in a module that may not use it.
    ASSERT_TRUE(widgets.contains(QStringLiteral("QWidget"))) << "Qt Widgets headers not found";
    for (const Regra& r : Regras()) {
        const QString pasta = Fontes() + QLatin1Char('/') + QLatin1String(r.modulo);
        if (!QDir(pasta).exists()) continue;  // a module still to come
        for (const Inclusao& i : InclusoesEm(pasta)) {
            const std::string onde = i.arquivo.toStdString() + " includes " + i.texto.toStdString();
            if (i.sistema) {
                // The last part of the path is compared, so <QtWidgets/QPushButton> and
                // <QPushButton> are both recognised.
                const QString nome = i.texto.section(QLatin1Char('/'), -1);
                const bool deWidgets = i.texto.startsWith(QLatin1String("QtWidgets/")) || widgets.contains(nome);
                EXPECT_TRUE(r.widgets || !deWidgets) << onde << " (no widgets in " << r.modulo << ")";
                // Angle brackets are judged for widgets alone; the list of allowed modules applies
                // to quoted includes.
                continue;
            }
            const QString modulo = ModuloDe(i.texto);
            // A header named without a module folder, such as a neighbour in the same directory,
            // has nothing to check, and a module may always include itself.
            if (modulo.isEmpty() || modulo == QLatin1String(r.modulo)) continue;
            // An expectation and not an assertion, so one run reports every forbidden include.
            EXPECT_TRUE(r.podeIncluir.contains(modulo)) << onde;
        }
    }
}

// Reads the CMake files as text, without running CMake. Variables therefore stay unexpanded, and
// the table has to list them as written, like "${ZINT_LIBRARY}".
TEST(Modulos, CadaBibliotecaLigaSoOQueLheEPermitido)
{
    // Captures the target name and then everything up to the first closing parenthesis.
    static const QRegularExpression modulo(QStringLiteral(R"(velmora_module\(\s*(\w+)([^)]*)\))"));
    static const QRegularExpression ligacoes(QStringLiteral(R"(target_link_libraries\(\s*(\w+)\s+(?:PUBLIC|PRIVATE|INTERFACE)?([^)]*)\))"));
    for (const Regra& r : Regras()) {
        QFile f(Fontes() + QLatin1Char('/') + QLatin1String(r.modulo) + QStringLiteral("/CMakeLists.txt"));
        // A folder without a CMakeLists.txt of its own is passed over.
        if (!f.open(QIODevice::ReadOnly)) continue;
        const QString texto = QString::fromUtf8(f.readAll());
        QStringList libs;
        for (auto m = modulo.globalMatch(texto); m.hasNext();) {
            const QString corpo = m.next().captured(2);
            // Only the words after DEPS are libraries: "x.cpp DEPS platform_rtti Qt6::Core" gives
            // the last two. The 4 is the length of the keyword itself.
            const qsizetype deps = corpo.indexOf(QLatin1String("DEPS"));
            if (deps >= 0) libs << corpo.mid(deps + 4).split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
        }
        for (auto m = ligacoes.globalMatch(texto); m.hasNext();)
            libs << m.next().captured(2).split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
        for (const QString& lib : libs) {
            // The pattern takes in a keyword only right after the target name; one further on in
            // the same call lands among the libraries and is dropped here.
            if (lib.startsWith(QLatin1String("PUBLIC")) || lib.startsWith(QLatin1String("PRIVATE"))) continue;
            // Targets of the module itself need no entry: "platform/rtti" becomes "platform_rtti".
            // The comparison is by prefix, so platform_report_engine also passes as
            // platform/report's own.
            const bool propria = lib.startsWith(QLatin1String("platform_") + QString::fromLatin1(r.modulo).section('/', 1));
            EXPECT_TRUE(propria || r.podeLigar.contains(lib) || kQtBase.contains(lib))
                << r.modulo << " links " << lib.toStdString();
        }
    }
}
