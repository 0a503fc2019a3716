#pragma once
// A small SQLite database for the control-kit tests: one connection in the "Default" session
// served under the alias "Data_Base", tables made with native SQLite statements, and a capture of
// the failures that reach the application exception handler.

#include <QStringList>
#include <QTest>
#include <memory>
#include <sqlite3.h>

#include "engine/Connection.h"
#include "engine/Database.h"
#include "engine/Errors.h"
#include "engine/Query.h"
#include "engine/Session.h"
#include "tests/support/ScreenDriver.h"

struct KitFixture
{
    std::unique_ptr<dbe::Connection> connection;
    std::unique_ptr<dbe::Database> database;
    testsupport::ReportedErrors reportedErrors;

    KitFixture()
    {
        connection = dbe::Connection::open(dbe::Session::defaultSession(),
                                           {QStringLiteral("DRIVER=SQLITE"), QStringLiteral("DATABASE=:memory:"),
                                            QStringLiteral("USER NAME=tester")});
        database = std::make_unique<dbe::Database>();
        database->setDatabaseName(QStringLiteral("Data_Base"));
        database->setHandle(connection.get());
    }
    ~KitFixture()
    {
        database.reset();
        connection.reset();
    }

    void exec(const QByteArray &sql)
    {
        char *err = nullptr;
        if (sqlite3_exec(connection->sqliteHandle(), sql.constData(), nullptr, nullptr, &err) != SQLITE_OK) {
            const QByteArray message = QByteArray("native SQL failed: ") + (err ? err : "") + " in " + sql;
            sqlite3_free(err);
            QFAIL(message.constData());
        }
    }

    // ITENS: ID, NOME (text), VALOR (number), SITUACAO (text), DATA (date as day number),
    // OBS (text with line breaks on even rows).
    void createItems(int rows)
    {
        exec("CREATE TABLE ITENS (ID NUMBER(10) PRIMARY KEY, NOME VARCHAR2(40), VALOR NUMBER(15,2),"
             " SITUACAO VARCHAR2(1), DATA DATE, OBS VARCHAR2(200), PRIORIDADE NUMBER(1), TIPO NUMBER(1))");
        exec("BEGIN");
        for (int i = 1; i <= rows; ++i) {
            const QString obs = i % 2 == 0 ? QStringLiteral("'linha 1' || char(13) || char(10) || 'linha 2'")
                                           : QStringLiteral("'uma linha'");
            exec(QStringLiteral("INSERT INTO ITENS VALUES (%1, 'Item %1', %2, '%3', %4, %5, %6, %7)")
                     .arg(i)
                     .arg(i % 3 == 0 ? QStringLiteral("NULL") : QString::number(i * 1.5))
                     .arg(i % 2 == 0 ? QLatin1Char('N') : QLatin1Char('S'))
                     .arg(45000 + i)
                     .arg(obs)
                     .arg(i % 2)
                     .arg(i % 2 + 1)
                     .toUtf8());
        }
        exec("COMMIT");
    }

    std::unique_ptr<dbe::Query> query(const QString &sql)
    {
        auto q = std::make_unique<dbe::Query>();
        q->setSql(sql);
        return q;
    }
};
