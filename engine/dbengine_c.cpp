// The engine's C interface: never throws; errors are returned as non-zero and their text is kept
// per thread for dbe_error().
#include "engine/dbengine_c.h"

#include <QDateTime>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/Connection.h"
#include "engine/Cursor.h"
#include "engine/DateTime.h"
#include "engine/Errors.h"
#include "engine/Session.h"

namespace {

thread_local std::string lastError;

void setError(const char *text)
{
    try {
        lastError = text ? text : "";
    } catch (...) {
    }
}

template<typename F>
int guarded(F &&f)
{
    try {
        f();
        lastError.clear();
        return 0;
    } catch (const dbe::Error &e) {
        setError(e.what());
    } catch (const dbe::Abort &) {
        setError("Operation aborted");
    } catch (const std::exception &e) {
        setError(e.what());
    } catch (...) {
        setError("Unknown error");
    }
    return 1;
}

dbe::Connection *connectionOf(void *db)
{
    auto *c = static_cast<dbe::Connection *>(db);
    if (!c || !dbe::Connection::isOpen(c))
        throw dbe::Error(QStringLiteral("Invalid database handle"));
    return c;
}

QVariantMap positional(int n, const char *const *values)
{
    if (n < 0 || (n > 0 && !values))
        throw dbe::Error(QStringLiteral("Invalid parameter list"));
    QVariantMap map;
    for (int i = 0; i < n; ++i)
        map.insert(QString::number(i + 1), values[i] ? QVariant(QString::fromUtf8(values[i])) : QVariant());
    return map;
}

char *duplicate(const QByteArray &bytes)
{
    char *p = static_cast<char *>(std::malloc(size_t(bytes.size()) + 1));
    if (!p)
        throw dbe::Error(QStringLiteral("Out of memory"));
    std::memcpy(p, bytes.constData(), size_t(bytes.size()));
    p[bytes.size()] = '\0';
    return p;
}

} // namespace

extern "C" {

int dbe_open(const char *session, const char *params, void **db)
{
    if (db)
        *db = nullptr;
    return guarded([&] {
        if (!db)
            throw dbe::Error(QStringLiteral("No place for the database handle"));
        QStringList lines;
        if (params)
            for (QString line : QString::fromUtf8(params).split(QLatin1Char('\n'))) {
                if (line.endsWith(QLatin1Char('\r')))
                    line.chop(1);
                if (!line.trimmed().isEmpty())
                    lines << line;
            }
        const QString name = session && *session ? QString::fromUtf8(session) : QStringLiteral("Default");
        dbe::Session *s = dbe::Session::byName(name, true);
        std::unique_ptr<dbe::Connection> c = dbe::Connection::open(s, lines);
        *db = c.release();
    });
}

int dbe_exec(void *db, const char *sql, int n, const char *const *values)
{
    return guarded([&] {
        dbe::Connection *c = connectionOf(db);
        if (!sql)
            throw dbe::Error(QStringLiteral("No statement"));
        c->execute(QString::fromUtf8(sql), positional(n, values));
    });
}

int dbe_query(void *db, const char *sql, int n, const char *const *values, char **text)
{
    if (text)
        *text = nullptr;
    return guarded([&] {
        dbe::Connection *c = connectionOf(db);
        if (!sql)
            throw dbe::Error(QStringLiteral("No statement"));
        if (!text)
            throw dbe::Error(QStringLiteral("No place for the result"));
        std::unique_ptr<dbe::Cursor> cursor = c->select(QString::fromUtf8(sql), positional(n, values));
        cursor->fetchTo(1);
        if (cursor->rowCount() == 0 || cursor->columnCount() == 0)
            return;
        const QVariant v = cursor->codec().value(cursor->row(0), 0, cursor->columnType(0));
        // The result is a NUL-terminated text without a length: binary bytes would be cut at their
        // first zero byte, so a binary column is refused, also when its value is null.
        if (cursor->columnType(0) == dbe::FieldType::Blob || v.typeId() == QMetaType::QByteArray)
            throw dbe::Error(QStringLiteral("dbe_query returns text only: the column %1 is binary")
                                 .arg(cursor->columnNames().value(0)));
        if (!v.isValid() || v.isNull())
            return;
        QByteArray out;
        switch (v.typeId()) {
        case QMetaType::Double:
            out = dbe::formatNumber(v.toDouble()).toUtf8();
            break;
        case QMetaType::QDateTime:
            out = v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toUtf8();
            break;
        default:
            out = v.toString().toUtf8();
            break;
        }
        *text = duplicate(out);
    });
}

void dbe_free(void *p)
{
    std::free(p);
}

const char *dbe_error(void)
{
    return lastError.c_str();
}

void dbe_close(void *db)
{
    guarded([&] {
        if (!db)
            return;
        dbe::Connection *c = connectionOf(db);
        delete c;
    });
}

} // extern "C"
