#pragma once
// SQLite data made by the tests, and small readers of prepared pages.
#include "platform/data/DB.h"
#include "platform/data/ZConnection.h"
#include "platform/data/ZDataset.h"
#include "platform/report/engine/Pages.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace reporttest {

// A SQLite file with ITENS(ID, GRUPO, NOME, VALOR, DATA): `rows` rows, GRUPO
// changing every `perGroup` rows, and PARTES(ITEM, PARTE) with two parts per item.
inline QString MakeDatabase(const QTemporaryDir& dir, int rows, int perGroup = 5)
{
    const QString path = dir.filePath(QStringLiteral("dados.db"));
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("report-maker"));
        db.setDatabaseName(path);
        EXPECT_TRUE(db.open());
        QSqlQuery q(db);
        q.exec(QStringLiteral("CREATE TABLE ITENS (ID INTEGER PRIMARY KEY, GRUPO VARCHAR(10), NOME VARCHAR(40), VALOR DOUBLE, DATA DATE)"));
        q.exec(QStringLiteral("CREATE TABLE PARTES (ITEM INTEGER, PARTE VARCHAR(20))"));
        db.transaction();
        QSqlQuery ins(db), part(db);
        ins.prepare(QStringLiteral("INSERT INTO ITENS VALUES (?, ?, ?, ?, ?)"));
        part.prepare(QStringLiteral("INSERT INTO PARTES VALUES (?, ?)"));
        for (int i = 1; i <= rows; ++i) {
            ins.addBindValue(i);
            ins.addBindValue(QStringLiteral("G%1").arg((i - 1) / perGroup + 1, 2, 10, QLatin1Char('0')));
            ins.addBindValue(QStringLiteral("Item ação %1").arg(i));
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
    QSqlDatabase::removeDatabase(QStringLiteral("report-maker"));
    return path;
}

// The texts of a page, in the order printed.
inline QStringList Texts(const report::Page& p)
{
    QStringList out;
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

} // namespace reporttest
