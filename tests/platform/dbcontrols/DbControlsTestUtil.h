/*
 * Gives control tests a fixture that builds its world in SetUp: classes are registered, an SQLite
 * file is created and filled through one connection, and the connection, query and data source are
 * made on a form, the one object TearDown frees. The query is left closed, so a test makes its
 * controls with Make, calls ShowForm and opens the query itself. Input goes in through the
 * real-input helpers. Results are read from the controls, from the fields, or through ReadBack,
 * which shows what has reached the file and not what still waits in the dataset.
 */
#pragma once
// A window over a real SQLite database made for each test: a clients table
// with a primary key, a cities table for lookups, and a query with its data
// source. Failures the controls show are collected instead of boxed.
#include "platform/controls/Forms.h"
#include "platform/controls/Registration.h"
#include "platform/data/ZDataset.h"
#include "platform/dbcontrols/DBCtrls.h"
#include "platform/dbcontrols/Registration.h"
#include "support/QtGTest.h"
#include "support/RealInput.h"

#include <QDir>
#include <QGuiApplication>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <gtest/gtest.h>

struct DbWindow : ::testing::Test {
    void SetUp() override
    {
        InitApplication();
        controls::RegisterClasses();
        data::RegisterDataClasses();
        dbcontrols::RegisterDbControlClasses();
        // The routine captures this, so it must not outlive the fixture; TearDown clears it before
        // freeing the form.
        Application->ShowExceptionRoutine = [this](const QString& m) { errors << m; };
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // The offscreen and the X server runs of this program may run at once: each has its own files.
        const QString dir = QStringLiteral(VELMORA_BINARY_DIR "/tests/platform/dbcontrols/work/") + QGuiApplication::platformName();
        QDir().mkpath(dir);
        // Parameterized tests have slashes in their names, as in Cases/RefusedInput, which would
        // read as directories in the path.
        path = dir + QLatin1Char('/') + QString::fromLatin1(info->test_suite_name()).replace(u'/', u'_') + u'_' +
               QString::fromLatin1(info->name()).replace(u'/', u'_') + QStringLiteral(".db");
        // TearDown leaves the file on disk, and tables from an earlier run would make the CREATE
        // TABLE statements fail.
        QFile::remove(path);
        form = new TForm(nullptr);
        form->SetName(QStringLiteral("F"));
        form->SetBounds(0, 0, 640, 480);
        conn = new TZConnection(form);
        conn->SetName(QStringLiteral("Conn"));
        conn->SetProtocol(QStringLiteral("sqlite"));
        conn->SetDatabase(path);
        conn->Connect();
        Exec("CREATE TABLE clientes (codigo INTEGER NOT NULL PRIMARY KEY, nome VARCHAR(20), saldo FLOAT, "
             "nasc DATE, ativo VARCHAR(1), cidade INTEGER, foto BLOB)");
        Exec("CREATE TABLE cidades (id INTEGER PRIMARY KEY, nome VARCHAR(30))");
        Exec("INSERT INTO clientes VALUES (1, 'Ana', 10.5, '1990-01-02', 'S', 20, NULL)");
        Exec("INSERT INTO clientes VALUES (2, 'Bruno', 0, '1985-05-06', 'N', 10, NULL)");
        // The row with the odd values: a negative balance, and nulls for the date, the flag and
        // the city.
        Exec("INSERT INTO clientes VALUES (3, 'Carla', -3.25, NULL, NULL, NULL, NULL)");
        Exec("INSERT INTO cidades VALUES (10, 'Recife')");
        Exec("INSERT INTO cidades VALUES (20, 'Olinda')");
        Exec("INSERT INTO cidades VALUES (30, 'Caruaru')");
        query = new TZQuery(form);
        query->SetName(QStringLiteral("Clientes"));
        query->SetConnection(conn);
        query->SQL()->SetText(QStringLiteral("SELECT codigo, nome, saldo, nasc, ativo, cidade, foto FROM clientes "
                                             "ORDER BY codigo"));
        source = new TDataSource(form);
        source->SetName(QStringLiteral("DS"));
        source->SetDataSet(query);
    }

    void TearDown() override
    {
        Application->ShowExceptionRoutine = nullptr;
        form->Free();
        QSqlDatabase::removeDatabase(QStringLiteral("readback"));
    }

    void Exec(const char* sql)
    {
        QSqlQuery q(conn->SqlDatabase());
        // A failed assertion returns from Exec alone; the caller runs on with the test already
        // marked as failed.
        ASSERT_TRUE(q.exec(QString::fromUtf8(sql))) << q.lastError().text().toStdString();
    }

    // A value as another connection reads it from the file.
    QVariant ReadBack(const QString& sql)
    {
        // Declared outside the block so that the value outlives the query and connection handles,
        // which must be gone before TearDown removes the connection. It stays invalid when the
        // query gives no row.
        QVariant v;
        {
            QSqlDatabase db = QSqlDatabase::contains(QStringLiteral("readback"))
                ? QSqlDatabase::database(QStringLiteral("readback"))
                : QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("readback"));
            db.setDatabaseName(path);
            EXPECT_TRUE(db.open());
            QSqlQuery q(db);
            EXPECT_TRUE(q.exec(sql)) << q.lastError().text().toStdString();
            if (q.next()) v = q.value(0);
            db.close();
        }
        return v;
    }

    // Binds the control when field is not null. The requires check drops the binding at compile
    // time for classes without SetDataField, so a plain TEdit can be made here too.
    template <class C> C* Make(const char* field, int left, int top)
    {
        auto* c = new C(form);
        c->SetParent(form);
        c->SetBounds(left, top, 150, 24);
        if constexpr (requires { c->SetDataField(QString()); })
            if (field) {
            c->SetDataSource(source);
            c->SetDataField(QString::fromLatin1(field));
        }
        return c;
    }

    void ShowForm()
    {
        form->Show();
        ASSERT_TRUE(realinput::Activate(form->Widget()));
    }

    // Replaces an edit's whole text the way a person does: click, select all, type.
    void TypeOver(TControl* c, const QString& text)
    {
        realinput::Click(c->Widget(), QPoint(10, c->Height() / 2));
        realinput::KeyTo(c->Widget(), Qt::Key_A, Qt::ControlModifier);
        // Typing an empty text would send no key and leave the old text selected, so Delete clears
        // it.
        if (text.isEmpty()) realinput::KeyTo(c->Widget(), Qt::Key_Delete);
        else realinput::TypeTo(c->Widget(), text);
    }

    // Several rounds, because handling one event can post another, such as a focus change.
    void Settle()
    {
        for (int i = 0; i < 3; ++i) QApplication::processEvents();
    }

    QString path;
    TForm* form = nullptr;
    TZConnection* conn = nullptr;
    TZQuery* query = nullptr;
    TDataSource* source = nullptr;
    QStringList errors;
};
