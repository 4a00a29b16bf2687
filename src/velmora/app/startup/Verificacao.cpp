/*
 * Checks a loaded form without running it and lists what would not work, one line per problem.
 * Scripts are compiled first, because the later pass over the components looks up event handler
 * names in the scripts that compiled. That pass follows each reference from a component to its
 * data source, dataset and column, and asks the database for the columns a statement gives,
 * without reading rows. Columns are remembered per dataset for the length of one check. Where the
 * columns cannot be known, the names that depend on them are not judged, so one broken statement
 * does not bring a false problem for each control that uses it.
 */
#include "Verificacao.h"
#include "Lote.h"

#include "platform/controls/Controls.h"
#include "platform/data/DB.h"
#include "platform/data/ZConnection.h"
#include "platform/data/ZDataset.h"
#include "platform/rtti/PropAccess.h"
#include "platform/script/Scripter.h"
#include "velmora/project/AberturaDados.h"
#include "velmora/project/FormForma.h"

#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <cstdio>
#include <map>
#include <optional>

namespace {

// Gives an empty string both when the property does not exist and when it is not a string, so
// callers can ask any component for any name. Where an absent property must be told from an empty
// one, Tem is asked as well.
QString Texto(const TObject* o, const char* prop)
{
    const PropInfo* p = rtti::GetPropInfo(o, QString::fromLatin1(prop));
    return p && (p->Kind() == TypeKind::LString || p->Kind() == TypeKind::String || p->Kind() == TypeKind::WString
)
        ? rtti::GetStrProp(o, p) : QString();
}

// Null covers three cases: no such property, a property that is not an object, and an object
// property left unset. Callers narrow the result with dynamic_cast, which passes null through.
TObject* Objeto(const TObject* o, const char* prop)
{
    const PropInfo* p = rtti::GetPropInfo(o, QString::fromLatin1(prop));
    return p && p->Kind() == TypeKind::Class ? rtti::GetObjectProp(o, p) : nullptr;
}

bool Tem(const TObject* o, const char* prop) { return rtti::GetPropInfo(o, QString::fromLatin1(prop)) != nullptr; }

// Whether the script has the routine: asked of the compiled script, or read
// from its text when it does not compile.
bool TemRotina(TatPascalScripter* s, bool compilou, const QString& fonte, const QString& rotina)
{
    // A compiled script answers for itself. Otherwise the text is searched for a heading: the word
    // boundary after the name keeps "Total" from matching "procedure TotalGeral", and the escape
    // keeps the name from acting as a pattern. Case is ignored, as Pascal does.
    if (compilou) return s->HasRoutine(rotina);
    const QRegularExpression cabecalho(QStringLiteral("\\b(procedure|function)\\s+%1\\b").arg(QRegularExpression::escape(rotina)),
                                       QRegularExpression::CaseInsensitiveOption);
    return cabecalho.match(fonte).hasMatch();
}

// Splits a field list at semicolons or commas and drops blank entries: "ID; NOME,," gives "ID" and
// "NOME".
QStringList Nomes(const QString& lista)
{
    QStringList r;
    for (const QString& n : lista.split(QRegularExpression(QStringLiteral("[;,]")), Qt::SkipEmptyParts))
        if (!n.trimmed().isEmpty()) r << n.trimmed();
    return r;
}

// Serves one check of one form: the problems, the columns found and the compiled scripts build up
// in it and are not reset. The form must outlive it, since only plain pointers to the form and its
// components are kept.
class Verificador {
public:
    explicit Verificador(TFormForma* forma) : forma_(forma) {}
    QStringList Verifica();

private:
    void Problema(const TComponent* c, const QString& propriedade, const QString& texto)
    {
        problemas_ << QStringLiteral("%1.%2: %3").arg(c->Name(), propriedade, texto);
    }
    // The columns a dataset gives, or nothing when they cannot be known.
    std::optional<QStringList> Colunas(TDataSet* ds);
    // Does the database work for Colunas, which keeps the answer. Calling it directly would repeat
    // the queries and file their problems again.
    std::optional<QStringList> ColunasSql(TZAbstractRODataset* ds);
    // Each of `nomes` must be a column of `ds`.
    void Campos(const TComponent* c, const QString& propriedade, TDataSet* ds, const QStringList& nomes);
    TDataSource* FonteDoRelatorio(const TComponent* c) const;
    void Scripts();
    void Referencias(TComponent* c);

    TFormForma* forma_;
    QStringList problemas_;
    // An empty optional is stored too, meaning "asked, and not knowable", so a failing statement
    // is sent and reported once however many components refer to its dataset.
    std::map<TDataSet*, std::optional<QStringList>> colunas_;
    // Filled by Scripts and read by Referencias, so it must be complete before the first component
    // is looked at.
    std::vector<TatPascalScripter*> compilados_;
};

std::optional<QStringList> Verificador::ColunasSql(TZAbstractRODataset* ds)
{
    TZConnection* con = ds->Connection();
    if (!con) {
        Problema(ds, QStringLiteral("Connection"), QStringLiteral("não está definida"));
        return std::nullopt;
    }
    QString sql;
    // A table has no statement of its own, so one is made from its quoted name. From here on
    // tables and queries take the same path.
    if (auto* t = dynamic_cast<TZAbstractTable*>(ds)) {
        if (t->TableName().trimmed().isEmpty()) {
            Problema(ds, QStringLiteral("TableName"), QStringLiteral("não está definido"));
            return std::nullopt;
        }
        sql = QStringLiteral("SELECT * FROM ") + con->QuoteIdentifier(t->TableName(), true);
    } else {
        // Closing semicolons go because the statement is placed inside parentheses below, where
        // one would be a syntax error: "SELECT 1;;" becomes "SELECT 1".
        sql = ds->SQL()->Text().trimmed();
        while (sql.endsWith(u';')) sql.chop(1);
        if (sql.isEmpty()) {
            Problema(ds, QStringLiteral("SQL"), QStringLiteral("está vazio"));
            return std::nullopt;
        }
    }
    // Problems are filed under the property the person can edit: a table has no SQL of its own to
    // correct.
    const QString propriedade = dynamic_cast<TZAbstractTable*>(ds) ? QStringLiteral("TableName") : QStringLiteral("SQL");
    QSqlDatabase db = con->SqlDatabase();
    // Finds named parameters such as ":cliente". The look-behind leaves out the "::" of a cast and
    // a colon after a word character, so "x::int" and "12:30" give no match.
    static const QRegularExpression marcas(QStringLiteral("(?<![:\\w]):([A-Za-z_]\\w*)"));
    // Every parameter gets a null, since the statement has to be executed to give its columns. The
    // values do not matter under a condition that lets no row through.
    auto liga = [](QSqlQuery& q, const QString& texto) {
        for (auto it = marcas.globalMatch(texto); it.hasNext();) q.bindValue(u':' + it.next().captured(1), QVariant());
    };
    const QString verbo = VerboSql(sql);
    if (verbo == u"SELECT" || verbo == u"WITH") {
        // The columns without a row: the statement runs under a condition that reads none.
        QSqlQuery q(db);
        q.setForwardOnly(true);
        // The line breaks around the statement keep a closing "--" comment in it from swallowing
        // the parenthesis. The name after the parenthesis is there because some databases refuse a
        // subquery without one.
        const QString envolto = QStringLiteral("SELECT * FROM (\n%1\n) velmora_verifica WHERE 1 = 0").arg(sql);
        if (q.prepare(envolto)) {
            liga(q, envolto);
            if (q.exec()) {
                // The record describes the result's columns even though it holds no rows, so an
                // empty result still gives every name.
                QStringList r;
                const QSqlRecord reg = q.record();
                for (int i = 0; i < reg.count(); ++i) r << reg.fieldName(i);
                return r;
            }
        }
    }
    // The statement is prepared again as it was written, so that an error speaks of the person's
    // own text and not of the wrapping. A statement that is neither SELECT nor WITH comes straight
    // here and is only prepared, not executed, so checking a form does not run its updates.
    QSqlQuery q(db);
    if (!q.prepare(sql)) {
        Problema(ds, propriedade, UmaLinha(q.lastError().text()));
        return std::nullopt;
    }
    if (verbo == u"SELECT" || verbo == u"WITH") {
        // A select that prepares but cannot be wrapped: its error comes out running it.
        Problema(ds, propriedade, UmaLinha(q.lastError().text().isEmpty() ? QStringLiteral("a consulta não pôde ser verificada")
                                                                          : q.lastError().text()));
    }
    return std::nullopt;
}

std::optional<QStringList> Verificador::Colunas(TDataSet* ds)
{
    if (!ds) return std::nullopt;
    // The stored answer is returned even when it is empty, which is what keeps the problems of
    // ColunasSql from being filed twice.
    if (auto it = colunas_.find(ds); it != colunas_.end()) return it->second;
    std::optional<QStringList> r;
    // Stored procedures are left out of the query: their columns are known only through persistent
    // fields.
    if (auto* z = dynamic_cast<TZAbstractRODataset*>(ds); z && !dynamic_cast<TZStoredProc*>(ds)) r = ColunasSql(z);
    // Persistent fields (calculated and lookup ones included) are columns too.
    if (ds->Fields().Count() > 0) {
        QStringList campos = r.value_or(QStringList());
        for (TField* f : ds->Fields()) campos << f->FieldName();
        // With no answer from the database, the persistent fields count as the full list only if
        // at least one is a data field. With ID (data) and Total (calculated) the columns are
        // those two; with Total alone the list would lack the real columns and turn good names
        // into problems, so it stays unknown.
        if (r || std::any_of(ds->Fields().begin(), ds->Fields().end(), [](TField* f) { return f->FieldKind() == fkData; })) r = campos;
    }
    colunas_[ds] = r;
    return r;
}

void Verificador::Campos(const TComponent* c, const QString& propriedade, TDataSet* ds, const QStringList& nomes)
{
    const std::optional<QStringList> cols = Colunas(ds);
    // Unknown columns end the check quietly; the cause, if there was one to report, was filed when
    // the columns were asked for.
    if (!cols) return;
    for (const QString& n : nomes)
        if (!cols->contains(n, Qt::CaseInsensitive))
            Problema(c, propriedade, QStringLiteral("o campo \"%1\" não existe em %2").arg(n, ds->Name()));
}

TDataSource* Verificador::FonteDoRelatorio(const TComponent* c) const
{
    // The climb starts at the component itself, and the nearest report or sub-detail that has a
    // source wins. A sub-detail without one is passed over in favour of the report around it.
    // Anything that is not a control gives null at once.
    for (auto* ctl = dynamic_cast<const TControl*>(c); ctl; ctl = ctl->Parent()) {
        const QString classe = ctl->ClassName();
        if (classe == u"TRLSubDetail" || classe == u"TRLReport")
            if (auto* ds = dynamic_cast<TDataSource*>(Objeto(ctl, "DataSource"))) return ds;
    }
    return nullptr;
}

void Verificador::Referencias(TComponent* c)
{
    const bool doRelatorio = c->ClassName().startsWith(u"TRL");
    // DataSource and DataField.
    const QString campo = Texto(c, "DataField");
    // Only components with both properties are looked at, and an empty DataField is a control not
    // bound yet, not a problem.
    if (Tem(c, "DataField") && !campo.isEmpty() && Tem(c, "DataSource")) {
        auto* fonte = dynamic_cast<TDataSource*>(Objeto(c, "DataSource"));
        // A report part may leave DataSource empty and take the one of the band or report it sits
        // in; other controls must name their own.
        if (!fonte && doRelatorio) fonte = FonteDoRelatorio(c);
        if (!fonte)
            Problema(c, QStringLiteral("DataSource"), QStringLiteral("não está definido (DataField = %1)").arg(campo));
        else if (!fonte->DataSet())
            Problema(c, QStringLiteral("DataSource"), QStringLiteral("%1 não tem DataSet").arg(fonte->Name()));
        else
            Campos(c, QStringLiteral("DataField"), fonte->DataSet(), {campo});
    }
    // Lookup lists.
    if (Tem(c, "ListSource")) {
        const QString chave = Texto(c, "KeyField"), lista = Texto(c, "ListField");
        // A missing ListSource is a problem only when KeyField or ListField names something, so a
        // lookup control left wholly unset passes.
        auto* fonte = dynamic_cast<TDataSource*>(Objeto(c, "ListSource"));
        if (!fonte && (!chave.isEmpty() || !lista.isEmpty()))
            Problema(c, QStringLiteral("ListSource"), QStringLiteral("não está definido"));
        else if (fonte && !fonte->DataSet())
            Problema(c, QStringLiteral("ListSource"), QStringLiteral("%1 não tem DataSet").arg(fonte->Name()));
        else if (fonte) {
            Campos(c, QStringLiteral("KeyField"), fonte->DataSet(), Nomes(chave));
            Campos(c, QStringLiteral("ListField"), fonte->DataSet(), Nomes(lista));
        }
    }
    // Data sources and datasets.
    if (auto* fonte = dynamic_cast<TDataSource*>(c); fonte && !fonte->DataSet())
        Problema(c, QStringLiteral("DataSet"), QStringLiteral("não está definido"));
    if (auto* ds = dynamic_cast<TDataSet*>(c)) {
        // Called for its effect: a dataset's own statement is checked even if nothing else in the
        // form refers to it.
        Colunas(ds);
        const QStringList mestres = Nomes(ds->MasterFields()), ligados = Nomes(ds->LinkedFields());
        TDataSource* mestre = ds->MasterSource();
        if (!mestre && !mestres.isEmpty())
            Problema(c, QStringLiteral("MasterSource"), QStringLiteral("não está definido (MasterFields = %1)").arg(ds->MasterFields()));
        if (mestre && !mestre->DataSet())
            Problema(c, QStringLiteral("MasterSource"), QStringLiteral("%1 não tem DataSet").arg(mestre->Name()));
        if (mestre && mestre->DataSet()) Campos(c, QStringLiteral("MasterFields"), mestre->DataSet(), mestres);
        // Without LinkedFields the detail is expected to have columns named as in the master:
        // MasterFields "ID" alone requires ID on both sides. This looks at the detail's own
        // columns, so it does not depend on the master having a dataset.
        if (mestre) Campos(c, QStringLiteral("LinkedFields"), ds, ligados.isEmpty() ? mestres : ligados);
        // The two lists pair up by position, so their lengths must agree: "A;B" against "X" is
        // reported as 1 field for 2.
        if (!ligados.isEmpty() && !mestres.isEmpty() && ligados.size() != mestres.size())
            Problema(c, QStringLiteral("LinkedFields"), QStringLiteral("%1 campos para %2 de MasterFields").arg(ligados.size()).arg(mestres.size()));
    }
    // Lookup fields.
    if (auto* f = dynamic_cast<TField*>(c); f && f->Lookup()) {
        TDataSet* lista = f->LookupDataSet();
        if (!lista) Problema(c, QStringLiteral("LookupDataSet"), QStringLiteral("não está definido"));
        else {
            // The lookup key and result are columns of the list's dataset, while KeyFields further
            // down belong to the dataset that holds the field itself.
            Campos(c, QStringLiteral("LookupKeyFields"), lista, Nomes(f->LookupKeyFields()));
            Campos(c, QStringLiteral("LookupResultField"), lista, Nomes(f->LookupResultField()));
        }
        if (f->DataSet()) Campos(c, QStringLiteral("KeyFields"), f->DataSet(), Nomes(f->KeyFields()));
    }
    // Report parts: a report or sub-detail's source, groups and results by field.
    if (doRelatorio) {
        const QString classe = c->ClassName();
        if ((classe == u"TRLReport" || classe == u"TRLSubDetail")) {
            auto* fonte = dynamic_cast<TDataSource*>(Objeto(c, "DataSource"));
            if (fonte && !fonte->DataSet()) Problema(c, QStringLiteral("DataSource"), QStringLiteral("%1 não tem DataSet").arg(fonte->Name()));
            // A report may do without a source, but a sub-detail may not.
            if (classe == u"TRLSubDetail" && !fonte) Problema(c, QStringLiteral("DataSource"), QStringLiteral("não está definido"));
        }
        if (classe == u"TRLGroup" && !Texto(c, "DataFields").isEmpty()) {
            // A group has no source of its own here; it uses that of the sub-detail or report
            // around it.
            TDataSource* fonte = FonteDoRelatorio(c);
            if (!fonte) Problema(c, QStringLiteral("DataFields"), QStringLiteral("o relatório não tem DataSource"));
            else if (fonte->DataSet()) Campos(c, QStringLiteral("DataFields"), fonte->DataSet(), Nomes(Texto(c, "DataFields")));
        }
    }
    // Chart series read their dataset's columns.
    if (Tem(c, "YValuesSource")) {
        // For a series, DataSource holds the dataset directly, not a TDataSource as in the
        // controls above.
        auto* ds = dynamic_cast<TDataSet*>(Objeto(c, "DataSource"));
        for (const char* p : {"XLabelsSource", "XValuesSource", "YValuesSource"})
            if (!Texto(c, p).isEmpty()) {
                if (!ds) Problema(c, QStringLiteral("DataSource"), QStringLiteral("não está definido (%1 = %2)").arg(QString::fromLatin1(p), Texto(c, p)));
                else Campos(c, QString::fromLatin1(p), ds, {Texto(c, p)});
            }
    }
    // Event handlers kept in the file by name must be routines of a script.
    for (const PropInfo* p : rtti::GetPropList(c)) {
        if (p->Kind() != TypeKind::Method) continue;
        const MethodRef m = rtti::GetMethodProp(c, p);
        // An event with no name is unset, and one that already has code needs no routine from a
        // script.
        if (m.Name().isEmpty() || m.HasCode()) continue;
        // The routine may be in any of the form's compiled scripts, not in one particular script.
        const bool existe = std::any_of(compilados_.begin(), compilados_.end(), [&](TatPascalScripter* s) { return s->HasRoutine(m.Name()); });
        if (!existe) Problema(c, p->name, QStringLiteral("a rotina \"%1\" não existe no script").arg(m.Name()));
    }
}

void Verificador::Scripts()
{
    // Assignments of a routine's name to an event: "Button1.OnClick := 'Button1Click';"
    // (events are named On..., Before... or After...).
    static const QRegularExpression ligacao(
        QStringLiteral("\\b([A-Za-z_]\\w*)\\s*\\.\\s*((?:On|Before|After)\\w+)\\s*:=\\s*'([^']*)'"),
                                            QRegularExpression::CaseInsensitiveOption);
    for (int i = 0; i < forma_->ComponentCount(); ++i) {
        auto* s = dynamic_cast<TatPascalFormScripter*>(forma_->Components(i));
        if (!s || !s->HasDefaultScript()) continue;
        bool compilou = true;
        try {
            s->Compile();
            // Reached only if Compile did not throw, so the list holds nothing but scripts that
            // can answer HasRoutine.
            compilados_.push_back(s);
        } catch (const std::exception& e) {
            compilou = false;
            Problema(s, QStringLiteral("SourceCode"), UmaLinha(QString::fromUtf8(e.what())));
        }
        // The assignments are read from the text, so they are checked even when the script does
        // not compile and one run can show both kinds of problem.
        const QString fonte = s->SourceCode()->Text();
        for (auto it = ligacao.globalMatch(fonte); it.hasNext();) {
            const auto m = it.next();
            const QString nome = m.captured(1), evento = m.captured(2), rotina = m.captured(3);
            const int linha = int(fonte.left(m.capturedStart()).count(u'\n')) + 1;
            // "Form", "Self" and the form's own name all mean the form, which is not among its own
            // components and so would not be found by FindComponent.
            const bool daForma = nome.compare(u"Form", Qt::CaseInsensitive) == 0 || nome.compare(u"Self", Qt::CaseInsensitive) == 0
                || nome.compare(forma_->Name(), Qt::CaseInsensitive) == 0;
            TComponent* alvo = daForma ? forma_ : forma_->FindComponent(nome);
            const QString onde = QStringLiteral("%1.%2").arg(nome, evento);
            if (!alvo) {
                problemas_ << QStringLiteral("%1: o componente \"%2\" não existe (script de %3, linha %4)").arg(onde, nome, s->Name()).arg(linha);
                continue;
            }
            // The name must exist on the target and be an event, not just any property. An empty
            // routine name is accepted, since assigning '' names no routine to look for.
            const PropInfo* p = rtti::GetPropInfo(alvo, evento);
            if (!p || p->Kind() != TypeKind::Method)
                problemas_ << QStringLiteral("%1: %2 não tem o evento %3 (script de %4, linha %5)").arg(onde, nome, evento, s->Name()).arg(linha);
            else if (!rotina.isEmpty() && !TemRotina(s, compilou, fonte, rotina))
                problemas_ << QStringLiteral("%1: a rotina \"%2\" não existe no script de %3 (linha %4)").arg(onde, rotina, s->Name()).arg(linha);
        }
    }
}

QStringList Verificador::Verifica()
{
    Scripts();
    for (int i = 0; i < forma_->ComponentCount(); ++i) Referencias(forma_->Components(i));
    // The same line can arise more than once, for example from a KeyField "ID;ID" whose column
    // does not exist. The first one stays and the order is kept.
    problemas_.removeDuplicates();
    return problemas_;
}

} // namespace

// Each call starts with a fresh Verificador, so columns are asked for again and changes to the
// form or the database since the last call are seen. Connections should be ready beforehand, as
// the statements are sent to the database.
QStringList ProblemasDaForma(TFormForma* forma) { return Verificador(forma).Verifica(); }

int VerificaForma(TAmbienteLote& ambiente)
{
    // The form is read before connecting, so a damaged file ends with its own exit code whatever
    // the state of the database. A FalhaLote from either step passes through to the caller.
    ambiente.LeForma();
    ambiente.Conecta();
    const QStringList problemas = ProblemasDaForma(ambiente.Forma());
    // Problems go to standard output and the closing summary to standard error, so the list can be
    // redirected on its own. The flush that follows puts the list out before the summary.
    for (const QString& p : problemas) std::printf("%s\n", qPrintable(p));
    std::fflush(stdout);
    const QString& nome = ambiente.Opcoes().Forma;
    if (problemas.isEmpty()) {
        // --quiet silences only this good news; the count of problems below is printed regardless.
        if (!ambiente.Opcoes().Silencioso) std::fprintf(stderr, "velmora: %s: nenhum problema encontrado\n", qPrintable(nome));
        return int(SaidaLote::Ok);
    }
    std::fprintf(stderr, "velmora: %s: %lld problema(s)\n", qPrintable(nome), qlonglong(problemas.size()));
    return int(SaidaLote::Problemas);
}
