/*
 * Makes the data, the reports and the page readers that report tests share. A report can be built
 * in two ways: as components on a form, through Make and NewBand, or directly as an engine
 * definition, by adding sections and bands and then items to the bands. Db creates a SQLite file,
 * connects to it and hands out queries that borrow its connection, so it has to outlive them.
 * Texts and Sources walk a prepared page in the same order, so equal indexes in their results
 * describe the same printed item.
 */
#pragma once
// SQLite data made by the tests, report components put on a form, and small
// readers of prepared pages.
#include "platform/controls/Forms.h"
#include "platform/data/DB.h"
#include "platform/data/ZConnection.h"
#include "platform/data/ZDataset.h"
#include "platform/report/engine/Items.h"
#include "platform/report/engine/Pages.h"
#include "platform/report/ReportControls.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace reporttest {

// A SQLite file with ITENS(ID, GRUPO, NOME, VALOR, DATA): `rows` rows, GRUPO
// changing every `perGroup` rows, and PARTES(ITEM, PARTE) with two parts per item.
inline QString MakeDatabase(const QTemporaryDir& dir, int rows, int perGroup = 5)
{
    // The file name is fixed, so a folder takes one database: a second call on it would meet the
    // tables and keys of the first.
    const QString path = dir.filePath(QStringLiteral("dados.db"));
    {
        // The inner block makes the queries and the handle go before removeDatabase below, which
        // Qt requires: a connection still in use cannot be removed properly.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("report-maker"));
        db.setDatabaseName(path);
        EXPECT_TRUE(db.open());
        QSqlQuery q(db);
        q.exec(QStringLiteral("CREATE TABLE ITENS (ID INTEGER PRIMARY KEY, GRUPO VARCHAR(10), NOME VARCHAR(40), VALOR DOUBLE, DATA DATE)"));
        q.exec(QStringLiteral("CREATE TABLE PARTES (ITEM INTEGER, PARTE VARCHAR(20))"));
        // One transaction for all rows; otherwise SQLite would commit each insert on its own,
        // which is far slower.
        db.transaction();
        QSqlQuery ins(db), part(db);
        ins.prepare(QStringLiteral("INSERT INTO ITENS VALUES (?, ?, ?, ?, ?)"));
        part.prepare(QStringLiteral("INSERT INTO PARTES VALUES (?, ?)"));
        for (int i = 1; i <= rows; ++i) {
            ins.addBindValue(i);
            // With perGroup 5, rows 1 to 5 give G01 and row 6 gives G02. The zero padding keeps
            // text order equal to number order up to G99. perGroup must not be zero, as it
            // divides.
            ins.addBindValue(QStringLiteral("G%1").arg((i - 1) / perGroup + 1, 2, 10, QLatin1Char('0')));
            ins.addBindValue(QStringLiteral("Item ação %1").arg(i));
            // Multiples of 1.5 are exact in binary, so sums can be compared without rounding.
            ins.addBindValue(i * 1.5);
            ins.addBindValue(QDate(2024, 1, 1).addDays(i).toString(Qt::ISODate));
            EXPECT_TRUE(ins.exec());
            for (int k = 1; k <= 2; ++k) {
                part.addBindValue(i);
                part.addBindValue(QStringLiteral("parte %1.%2").arg(i).arg(k));
                part.exec();
            }
        }
        db.commit();
    }
    // Frees the connection name, so that a later call can register it again.
    QSqlDatabase::removeDatabase(QStringLiteral("report-maker"));
    return path;
}

// A component named `name` owned by `owner`; a control is put on `parent`, at `bounds` when given.
template <class T> T* Make(TComponent* owner, TWinControl* parent, const char* name, QRect bounds = {})
{
    // The owner frees the component; with a null owner that falls to the caller.
    auto* c = new T(owner);
    c->SetName(name);
    // For a class that is not a control this branch is not compiled, so parent is ignored and
    // callers pass null.
    if constexpr (std::is_base_of_v<TControl, T>) {
        c->SetParent(parent);
        // A default QRect is null, which leaves the size and place the component already has.
        if (!bounds.isNull()) c->SetBounds(bounds.x(), bounds.y(), bounds.width(), bounds.height());
    }
    return c;
}

// The form owns the band while site, a report or a group, holds it. No bounds are given, so its
// place is left to the site.
inline TRLBand* NewBand(TForm& f, TWinControl* site, const char* name, TRLBandType type, int height)
{
    auto* b = Make<TRLBand>(&f, site, name);
    b->SetBandType(type);
    b->SetHeight(height);
    return b;
}

// The texts of a page, in the order printed.
inline QStringList Texts(const report::Page& p)
{
    QStringList out;
    // Lines, shapes and pictures are passed over, so an index here is not an index into p.items.
    for (const report::Primitive& x : p.items)
        if (x.kind == report::PrimitiveKind::Text) out << x.text;
    return out;
}

// Which component printed the text items of a page, in order.
inline QStringList Sources(const report::Page& p)
{
    QStringList out;
    for (const report::Primitive& x : p.items)
        if (x.kind == report::PrimitiveKind::Text) out << x.source;
    return out;
}

using namespace report;

// Members are destroyed in reverse order, so the connection goes before the folder holding its
// file. The order of these two declarations must stay.
struct Db {
    QTemporaryDir dir;
    std::unique_ptr<TZConnection> conn{new TZConnection(nullptr)};
    Db(int rows, int perGroup = 5)
    {
        conn->SetName("Conexao");
        conn->SetProtocol("sqlite");
        conn->SetDatabase(MakeDatabase(dir, rows, perGroup));
        conn->Connect();
    }
    // The query has no owner and is not opened here. It keeps a plain pointer to the connection
    // and must be released before this object.
    std::unique_ptr<TZReadOnlyQuery> Query(const QString& name, const QString& sql)
    {
        std::unique_ptr<TZReadOnlyQuery> q(new TZReadOnlyQuery(nullptr));
        q->SetName(name);
        q->SetConnection(conn.get());
        q->SQL()->SetText(sql);
        return q;
    }
};

template <class T> inline T* Add(Band& b, const QString& name, QRectF rect)
{
    auto item = std::make_unique<T>();
    item->name = name;
    item->rect = rect;
    // Taken before the move empties item. The object itself stays in place on the heap, so the
    // pointer holds while the band keeps the item, even as more are added.
    T* raw = item.get();
    b.items.push_back(std::move(item));
    return raw;
}

inline ExpressionItem* AddExpr(Band& b, const QString& name, const QString& text, TDataSet* ds)
{
    auto item = std::make_unique<ExpressionItem>(Expression::Parse(text));
    item->name = name;
    // The rectangle is the same for each expression; a test that needs another place sets it
    // through the returned pointer.
    item->rect = QRectF(400, 0, 100, 16);
    item->dataSet = ds;
    ExpressionItem* raw = item.get();
    b.items.push_back(std::move(item));
    return raw;
}

// A node carries either a band or a section, here the band. The reference is to the heap object
// and not to the node, so it survives further growth of children.
inline Band& AddBand(Section& s, const QString& name, BandKind kind, double height = 20)
{
    Node n;
    n.band = std::make_unique<Band>();
    n.band->name = name;
    n.band->kind = kind;
    n.band->height = height;
    s.children.push_back(std::move(n));
    return *s.children.back().band;
}

// The result can be passed back as s to nest bands or sections inside it.
inline Section& AddSection(Section& s, Section::Kind kind, const QString& name)
{
    Node n;
    n.section = std::make_unique<Section>();
    n.section->kind = kind;
    n.section->name = name;
    s.children.push_back(std::move(n));
    return *s.children.back().section;
}

// Header with the title, detail with ID and NOME, footer with "Página #/#".
inline void Simple(ReportDef& def, TDataSet* ds)
{
    // Bands are appended, so def should arrive without children. ds remains the caller's and is
    // given to the report and to both fields.
    def.name = "RLReport1";
    def.dataSet = ds;
    def.title = "Itens";
    Band& header = AddBand(def, "Cabecalho", BandKind::Header, 40);
    Add<SystemInfoItem>(header, "Titulo", {0, 0, 300, 20})->info = SystemInfo::Title;
    Band& detail = AddBand(def, "Detalhe", BandKind::Detail, 20);
    auto* id = Add<FieldItem>(detail, "TextoId", {0, 0, 60, 16});
    id->dataSet = ds;
    id->fieldName = "ID";
    auto* nome = Add<FieldItem>(detail, "TextoNome", {70, 0, 300, 16});
    nome->dataSet = ds;
    nome->fieldName = "NOME";
    Band& footer = AddBand(def, "Rodape", BandKind::Footer, 30);
    auto* pg = Add<SystemInfoItem>(footer, "Pagina", {500, 0, 200, 16});
    pg->info = SystemInfo::PageNumber;
    pg->templ = QStringLiteral("Página #/#");
}

} // namespace reporttest
