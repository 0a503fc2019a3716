#include "bench/reliability/Scene.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTime>
#include <sqlite3.h>

#include "devdb/DevDb.h"
#include "engine/Connection.h"
#include "engine/Database.h"
#include "engine/Errors.h"
#include "engine/Field.h"
#include "engine/Session.h"

namespace reliability {

QStringList Dump::differingTables(const Dump &other) const
{
    QStringList names;
    for (auto it = tables.cbegin(); it != tables.cend(); ++it)
        if (other.tables.value(it.key()) != it.value())
            names << it.key();
    for (auto it = other.tables.cbegin(); it != other.tables.cend(); ++it)
        if (!tables.contains(it.key()))
            names << it.key();
    return names;
}

QString Dump::firstDifference(const Dump &other) const
{
    for (const QString &table : differingTables(other)) {
        const QList<QStringList> a = tables.value(table);
        const QList<QStringList> b = other.tables.value(table);
        for (int r = 0; r < qMax(a.size(), b.size()); ++r) {
            const QStringList ra = a.value(r);
            const QStringList rb = b.value(r);
            if (ra != rb)
                return QStringLiteral("%1: [%2] / [%3]").arg(table, ra.join(QLatin1Char('|')).left(300), rb.join(QLatin1Char('|')).left(300));
        }
    }
    return QString();
}

AnsweringMessages::AnsweringMessages()
    : m_previous(ui::MessageService::install(this))
{
}

AnsweringMessages::~AnsweringMessages()
{
    ui::MessageService::install(m_previous);
}

ui::MessageButton AnsweringMessages::show(ui::MessageType, const QString &text, ui::MessageButtons,
                                          ui::MessageButton defaultButton, QWidget *)
{
    m_shown << text;
    for (const auto &[prefix, button] : m_answers)
        if (text.startsWith(prefix))
            return button;
    m_unexpected << text;
    return defaultButton;
}

QString Scene::demoTemplate()
{
    static QTemporaryDir folder;
    static QString file;
    if (file.isEmpty()) {
        if (!folder.isValid())
            throw dbe::Error(QStringLiteral("No temporary folder for the demo database"));
        const QString name = folder.filePath(QStringLiteral("demo.db"));
        devdb::CreateOptions options;
        options.content = devdb::Content::Demo;
        devdb::createDatabaseFile(name, options);
        // Noon on the server clock: the day's requests and the period of the list do not change
        // under a run that crosses midnight.
        constexpr int MeioDia = 12;
        devdb::setClockOffset(name, MeioDia - QTime::currentTime().hour());
        devdb::registerRoutines();
        file = name;
    }
    return file;
}

Scene::Scene()
{
    open(demoTemplate());
}

Scene::Scene(const QString &sourceFile)
{
    open(sourceFile);
}

void Scene::open(const QString &sourceFile)
{
    if (!m_folder.isValid())
        throw dbe::Error(QStringLiteral("No temporary folder for the scene"));
    m_fileName = m_folder.filePath(QStringLiteral("scene.db"));
    if (!QFile::copy(sourceFile, m_fileName))
        throw dbe::Error(QStringLiteral("Cannot copy %1").arg(sourceFile));
    m_connection = dbe::Connection::open(dbe::Session::defaultSession(), connectionParams(m_fileName));
    m_database = std::make_unique<dbe::Database>();
    m_database->setDatabaseName(QStringLiteral("Data_Base"));
    m_database->setHandle(m_connection.get());
}

Scene::~Scene()
{
    m_database.reset();
    m_connection.reset();
}

QStringList Scene::connectionParams(const QString &file, const QString &user)
{
    return {QStringLiteral("DRIVER=SQLITE"), QStringLiteral("DATABASE=") + file, QStringLiteral("USER NAME=") + user};
}

namespace {

struct Statement
{
    sqlite3_stmt *handle = nullptr;
    ~Statement() { sqlite3_finalize(handle); }
};

void prepare(sqlite3 *db, const QString &sql, Statement &statement)
{
    const QByteArray text = sql.toUtf8();
    if (sqlite3_prepare_v2(db, text.constData(), int(text.size()), &statement.handle, nullptr) != SQLITE_OK)
        throw dbe::Error(QString::fromUtf8(sqlite3_errmsg(db)) + QStringLiteral(" [") + sql + QLatin1Char(']'));
}

} // namespace

QVariant Scene::value(const QString &nativeSql, const QVariantList &args)
{
    sqlite3 *db = m_connection->sqliteHandle();
    Statement s;
    prepare(db, nativeSql, s);
    for (int i = 0; i < args.size(); ++i) {
        const QVariant &v = args.at(i);
        if (v.isNull())
            sqlite3_bind_null(s.handle, i + 1);
        else if (v.typeId() == QMetaType::Double)
            sqlite3_bind_double(s.handle, i + 1, v.toDouble());
        else if (v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong)
            sqlite3_bind_int64(s.handle, i + 1, v.toLongLong());
        else if (v.typeId() == QMetaType::QByteArray) {
            const QByteArray b = v.toByteArray();
            sqlite3_bind_blob(s.handle, i + 1, b.constData(), int(b.size()), SQLITE_TRANSIENT);
        } else {
            const QByteArray t = v.toString().toUtf8();
            sqlite3_bind_text(s.handle, i + 1, t.constData(), int(t.size()), SQLITE_TRANSIENT);
        }
    }
    QVariant result;
    int rc;
    bool first = true;
    while ((rc = sqlite3_step(s.handle)) == SQLITE_ROW) {
        if (first && sqlite3_column_count(s.handle) > 0) {
            switch (sqlite3_column_type(s.handle, 0)) {
            case SQLITE_INTEGER: result = qlonglong(sqlite3_column_int64(s.handle, 0)); break;
            case SQLITE_FLOAT: result = sqlite3_column_double(s.handle, 0); break;
            case SQLITE_TEXT: result = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(s.handle, 0))); break;
            case SQLITE_BLOB:
                result = QByteArray(static_cast<const char *>(sqlite3_column_blob(s.handle, 0)), sqlite3_column_bytes(s.handle, 0));
                break;
            default: break;
            }
        }
        first = false;
    }
    if (rc != SQLITE_DONE)
        throw dbe::Error(QString::fromUtf8(sqlite3_errmsg(db)) + QStringLiteral(" [") + nativeSql + QLatin1Char(']'));
    return result;
}

Dump Scene::dump()
{
    return dumpDatabase(m_connection->sqliteHandle());
}

QStringList Scene::oversizedTexts()
{
    sqlite3 *db = m_connection->sqliteHandle();
    static const QRegularExpression declared(QStringLiteral("^\\s*VARCHAR2?\\s*\\(\\s*(\\d+)"),
                                             QRegularExpression::CaseInsensitiveOption);
    QStringList found;
    Statement columns;
    prepare(db, QStringLiteral("SELECT m.name, c.name, c.type FROM sqlite_schema m, pragma_table_info(m.name) c"
                               " WHERE m.type = 'table' ORDER BY m.name, c.cid"), columns);
    while (sqlite3_step(columns.handle) == SQLITE_ROW) {
        const auto text = [&](int c) { return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(columns.handle, c))); };
        const QRegularExpressionMatch size = declared.match(text(2));
        if (!size.hasMatch())
            continue;
        const QString table = text(0);
        const QString column = text(1);
        const QVariant longest = value(QStringLiteral("SELECT MAX(LENGTH(\"%1\")) FROM \"%2\" WHERE LENGTH(\"%1\") > ?1").arg(column, table),
                                       {size.captured(1).toInt()});
        if (!longest.isNull())
            found << QStringLiteral("%1.%2 (%3): %4").arg(table, column, text(2)).arg(longest.toLongLong());
    }
    return found;
}

Dump dumpDatabase(sqlite3 *db)
{
    Dump result;
    QStringList names;
    {
        Statement s;
        prepare(db, QStringLiteral("SELECT name FROM sqlite_schema WHERE type = 'table' ORDER BY name"), s);
        while (sqlite3_step(s.handle) == SQLITE_ROW)
            names << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(s.handle, 0)));
    }
    for (const QString &name : names) {
        Statement s;
        prepare(db, QStringLiteral("SELECT * FROM \"%1\"").arg(name), s);
        const int columns = sqlite3_column_count(s.handle);
        // quote() of every column, in the table's primary order (rowid, or the key of a table
        // without rowid): read the values as SQLite stores them.
        QStringList parts;
        for (int c = 0; c < columns; ++c)
            parts << QStringLiteral("quote(\"%1\")").arg(QString::fromUtf8(sqlite3_column_name(s.handle, c)));
        Statement q;
        prepare(db, QStringLiteral("SELECT %1 FROM \"%2\"").arg(parts.join(QLatin1String(", ")), name), q);
        QList<QStringList> rows;
        while (sqlite3_step(q.handle) == SQLITE_ROW) {
            QStringList cells;
            for (int c = 0; c < columns; ++c)
                cells << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(q.handle, c)));
            rows << cells;
        }
        std::sort(rows.begin(), rows.end());
        result.tables.insert(name, rows);
    }
    return result;
}

} // namespace reliability
