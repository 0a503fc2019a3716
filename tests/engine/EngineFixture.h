#pragma once
// A small SQLite database for engine tests: one connection in the "Default" session, served
// by a Database component under the alias "Data_Base". Tables are created with native SQLite
// statements so that the fixtures do not depend on the Oracle translation of DDL.

#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <sqlite3.h>

#include "engine/Connection.h"
#include "engine/Database.h"
#include "engine/Errors.h"
#include "engine/Query.h"
#include "engine/Session.h"

struct EngineFixture
{
    std::unique_ptr<dbe::Connection> connection;
    std::unique_ptr<dbe::Database> database;

    explicit EngineFixture(const QString &file = QStringLiteral(":memory:"))
    {
        connection = dbe::Connection::open(dbe::Session::defaultSession(),
                                           {QStringLiteral("DRIVER=SQLITE"),
                                            QStringLiteral("DATABASE=") + file,
                                            QStringLiteral("USER NAME=tester")});
        database = std::make_unique<dbe::Database>();
        database->setDatabaseName(QStringLiteral("Data_Base"));
        database->setHandle(connection.get());
    }
    ~EngineFixture()
    {
        database.reset();
        connection.reset();
    }

    // Native SQLite, untranslated; fails the test on error.
    void exec(const char *sql)
    {
        char *err = nullptr;
        if (sqlite3_exec(connection->sqliteHandle(), sql, nullptr, nullptr, &err) != SQLITE_OK) {
            const QByteArray message = QByteArray("native SQL failed: ") + (err ? err : "") + " in " + sql;
            sqlite3_free(err);
            QFAIL(message.constData());
        }
    }
    // First column of the first row of a native statement, as text ("<null>" for NULL/no row).
    QString scalar(const char *sql)
    {
        sqlite3_stmt *st = nullptr;
        if (sqlite3_prepare_v2(connection->sqliteHandle(), sql, -1, &st, nullptr) != SQLITE_OK)
            return QStringLiteral("<error: %1>").arg(QString::fromUtf8(sqlite3_errmsg(connection->sqliteHandle())));
        QString out = QStringLiteral("<null>");
        if (sqlite3_step(st) == SQLITE_ROW && sqlite3_column_type(st, 0) != SQLITE_NULL)
            out = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)));
        sqlite3_finalize(st);
        return out;
    }
    int count(const char *table)
    {
        return scalar(QByteArray("SELECT COUNT(*) FROM ").append(table).constData()).toInt();
    }

    // A table of requests: ID, NOME, VALOR, DATA (days), ANEXO.
    void createItems(int rows = 3)
    {
        exec("CREATE TABLE ITENS (ID NUMBER(10) PRIMARY KEY, NOME VARCHAR2(40), VALOR NUMBER(15,2),"
             " DATA DATE, ANEXO BLOB)");
        exec("BEGIN");
        for (int i = 1; i <= rows; ++i) {
            const QByteArray sql = QStringLiteral("INSERT INTO ITENS VALUES (%1, 'Item %1', %2, %3, NULL)")
                                       .arg(i).arg(i * 1.5).arg(45000 + i).toUtf8();
            exec(sql.constData());
        }
        exec("COMMIT");
    }
};

// Runs f and returns the message of the dbe::Error it raised ("" when none).
template<typename F>
QString errorOf(F &&f)
{
    try {
        f();
    } catch (const dbe::Error &e) {
        return e.message();
    }
    return QString();
}
