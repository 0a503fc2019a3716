#include "tests/support/FixtureDatabase.h"

#include <cstdio>
#include <cstdlib>
#include <sqlite3.h>

#include "engine/Connection.h"
#include "engine/DateTime.h"
#include "engine/Database.h"
#include "devdb/DevDb.h"
#include "engine/Errors.h"
#include "engine/Session.h"
#include "tests/support/ServerFixture.h"

namespace testsupport {

namespace {

// A statement's values, bound positionally.
void bindAll(sqlite3_stmt *statement, const QVariantList &args)
{
    for (int i = 0; i < args.size(); ++i) {
        const QVariant &value = args.at(i);
        const int index = i + 1;
        if (!value.isValid() || value.isNull()) {
            sqlite3_bind_null(statement, index);
        } else if (value.typeId() == QMetaType::QDateTime || value.typeId() == QMetaType::QDate) {
            // A date is a day number on the file.
            const QDateTime at = value.typeId() == QMetaType::QDate ? value.toDate().startOfDay() : value.toDateTime();
            sqlite3_bind_double(statement, index, dbe::toDays(at));
        } else if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float) {
            sqlite3_bind_double(statement, index, value.toDouble());
        } else if (value.typeId() == QMetaType::Int || value.typeId() == QMetaType::LongLong
                   || value.typeId() == QMetaType::Bool) {
            sqlite3_bind_int64(statement, index, value.toLongLong());
        } else if (value.typeId() == QMetaType::QByteArray) {
            const QByteArray bytes = value.toByteArray();
            sqlite3_bind_blob(statement, index, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
        } else {
            const QByteArray text = value.toString().toUtf8();
            sqlite3_bind_text(statement, index, text.constData(), int(text.size()), SQLITE_TRANSIENT);
        }
    }
}

QVariant columnValue(sqlite3_stmt *statement, int column)
{
    switch (sqlite3_column_type(statement, column)) {
    case SQLITE_INTEGER:
        return QVariant(qlonglong(sqlite3_column_int64(statement, column)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(statement, column));
    case SQLITE_TEXT:
        return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement, column)));
    case SQLITE_BLOB:
        return QByteArray(static_cast<const char *>(sqlite3_column_blob(statement, column)),
                          sqlite3_column_bytes(statement, column));
    default:
        return QVariant();
    }
}

} // namespace

FixtureDatabase::Driver FixtureDatabase::driverFromEnvironment()
{
    return qgetenv("DBE_TEST_DRIVER").toUpper() == "POSTGRESQL" ? Driver::Postgres : Driver::Sqlite;
}

void FixtureDatabase::skipWithoutServer()
{
    if (driverFromEnvironment() == Driver::Postgres && qEnvironmentVariableIsEmpty("ERP_TEST_PG_URL")) {
        std::fputs("ERP_TEST_PG_URL is not set: the PostgreSQL variant is skipped\n", stderr);
        std::exit(SkipExitCode);
    }
}

FixtureDatabase::FixtureDatabase(Content content, const QString &user, const QDate &today, Driver driver)
    : m_driver(driver)
    , m_user(user.toUpper())
{
    // The engine loads libdevdb.so itself; registering here too makes the routines available
    // even when the engine finds no plugin beside it.
    devdb::registerRoutines();
    if (m_driver == Driver::Postgres) {
        m_server = std::make_unique<ServerFixture>(content == Demo, today, m_user);
        return;
    }
    if (!m_folder.isValid())
        throw dbe::Error(QStringLiteral("No temporary folder for the fixture database"));
    m_fileName = m_folder.filePath(QStringLiteral("fixture.db"));
    devdb::CreateOptions options;
    options.content = content == Demo ? devdb::Content::Demo : devdb::Content::Empty;
    options.today = today;
    devdb::createDatabaseFile(m_fileName, options);
}

FixtureDatabase::~FixtureDatabase()
{
    m_database.reset();
    m_connection.reset();
    m_server.reset();
}

QStringList FixtureDatabase::connectionParams(const QString &user) const
{
    const QString name = user.isEmpty() ? m_user : user.toUpper();
    if (m_server)
        return m_server->connectionParams(name);
    return {QStringLiteral("DRIVER=SQLITE"), QStringLiteral("DATABASE=") + m_fileName, QStringLiteral("USER NAME=") + name};
}

void FixtureDatabase::setClockOffset(double hours)
{
    if (m_server)
        m_server->setClockOffset(hours);
    else
        devdb::setClockOffset(m_fileName, hours);
}

dbe::Connection &FixtureDatabase::connection()
{
    if (!m_connection)
        m_connection = openConnection();
    return *m_connection;
}

std::unique_ptr<dbe::Connection> FixtureDatabase::openConnection(const QString &user) const
{
    return dbe::Connection::open(dbe::Session::defaultSession(), connectionParams(user));
}

dbe::Database &FixtureDatabase::bindAlias(const QString &alias)
{
    if (!m_database) {
        m_database = std::make_unique<dbe::Database>();
        m_database->setDatabaseName(alias);
        m_database->setHandle(&connection());
    }
    return *m_database;
}

void FixtureDatabase::exec(const QString &nativeSql, const QVariantList &args)
{
    value(nativeSql, args);
}

QVariant FixtureDatabase::value(const QString &nativeSql, const QVariantList &args)
{
    if (m_server)
        return m_server->value(nativeSql, args);
    sqlite3 *db = connection().sqliteHandle();
    sqlite3_stmt *statement = nullptr;
    const QByteArray sql = nativeSql.toUtf8();
    if (sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &statement, nullptr) != SQLITE_OK)
        throw dbe::Error(QString::fromUtf8(sqlite3_errmsg(db)) + QStringLiteral(" [") + nativeSql + QLatin1Char(']'));
    bindAll(statement, args);
    QVariant result;
    int rc;
    bool first = true;
    while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
        if (first && sqlite3_column_count(statement) > 0)
            result = columnValue(statement, 0);
        first = false;
    }
    const QString message = QString::fromUtf8(sqlite3_errmsg(db));
    sqlite3_finalize(statement);
    if (rc != SQLITE_DONE)
        throw dbe::Error(message + QStringLiteral(" [") + nativeSql + QLatin1Char(']'));
    return result;
}

QDateTime FixtureDatabase::dateValue(const QString &nativeSql, const QVariantList &args)
{
    const QVariant result = value(nativeSql, args);
    if (result.isNull())
        return QDateTime();
    return m_server ? result.toDateTime() : dbe::fromDays(result.toDouble());
}

QStringList FixtureDatabase::tableRows(const QString &table)
{
    if (m_server)
        return m_server->tableRows(table);
    sqlite3 *db = connection().sqliteHandle();
    sqlite3_stmt *statement = nullptr;
    const QByteArray sql = QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(table).toUtf8();
    if (sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &statement, nullptr) != SQLITE_OK)
        throw dbe::Error(QString::fromUtf8(sqlite3_errmsg(db)));
    QStringList rows;
    while (sqlite3_step(statement) == SQLITE_ROW) {
        QStringList values;
        for (int c = 0; c < sqlite3_column_count(statement); ++c) {
            const QVariant v = columnValue(statement, c);
            values << (v.isNull() ? QStringLiteral("NULL") : v.toString());
        }
        rows << values.join(QLatin1Char('|'));
    }
    sqlite3_finalize(statement);
    return rows;
}

} // namespace testsupport
