#pragma once

// FixtureDatabase: a development database for one test, built from the real schema in a
// temporary file that disappears with the object.
//
//   FixtureDatabase db;                                  // schema only: configuration row,
//                                                        // sequences, error texts; no master data
//   FixtureDatabase db(FixtureDatabase::Demo);           // with the demo data (docs/demo.md)
//
//   db.exec("INSERT INTO DURVO_MAT__MATERIAL (CODIGO_MATERIAL, NOME) VALUES (?1, ?2)", {10, "X"});
//   db.value("SELECT COUNT(*) FROM DURVO_MAT__MATERIAL");   // native SQLite SQL, ?1.. parameters
//
//   dbe::Connection &c = db.connection();                // opened through the engine, as the
//                                                        // fixture's user (default COMPRADOR)
//   dbe::Database &data = db.bindAlias();                // a "Data_Base" component of the
//                                                        // Default session adopting connection()
//   auto other = db.openConnection("GERENTE");           // another connection to the same file
//
// exec() and value() speak SQLite on the file (tables are named SCHEMA__OBJECT, dates are day
// numbers: use dbe::toDays); queries through the engine use the Oracle names and SQL.
// The demo data are dated relative to `today`, so a fixed date makes them reproducible.

#include <QDate>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariant>
#include <memory>

namespace dbe {
class Connection;
class Database;
}

namespace testsupport {

class FixtureDatabase
{
public:
    enum Content { Empty, Demo };

    explicit FixtureDatabase(Content content = Empty, const QString &user = QStringLiteral("COMPRADOR"),
                             const QDate &today = QDate::currentDate());
    ~FixtureDatabase();
    FixtureDatabase(const FixtureDatabase &) = delete;
    FixtureDatabase &operator=(const FixtureDatabase &) = delete;

    QString fileName() const { return m_fileName; }
    QString user() const { return m_user; }

    // "NAME=VALUE" lines for dbe::Connection::open or dbe_open (DRIVER, DATABASE, USER NAME).
    QStringList connectionParams(const QString &user = QString()) const;

    // The fixture's own connection, opened on first use.
    dbe::Connection &connection();
    // A further connection to the same file, owned by the caller.
    std::unique_ptr<dbe::Connection> openConnection(const QString &user = QString()) const;
    // A database component serving the alias on the Default session with connection() adopted;
    // owned by the fixture, removed with it.
    dbe::Database &bindAlias(const QString &alias = QStringLiteral("Data_Base"));

    // Native SQLite statements on connection(): positional parameters ?1, ?2, ...
    void exec(const QString &nativeSql, const QVariantList &args = {});
    QVariant value(const QString &nativeSql, const QVariantList &args = {});
    // Every row of a table (SQLite name), each as its quoted column values joined by "|", in
    // rowid order: compare before and after to show that nothing of the table changed.
    QStringList tableRows(const QString &table);

private:
    QTemporaryDir m_folder;
    QString m_fileName;
    QString m_user;
    std::unique_ptr<dbe::Connection> m_connection;
    std::unique_ptr<dbe::Database> m_database;
};

} // namespace testsupport
