#pragma once
// A bare in-memory SQLite connection with the Oracle built-ins installed, running Oracle SQL
// through the translator the way the engine does (statements of a block in order, named
// parameters bound by name).

#include <sqlite3.h>

#include <QStringList>
#include <QTest>
#include <QVariant>
#include <stdexcept>

#include "engine/Errors.h"
#include "engine/oracle/Builtins.h"
#include "engine/oracle/Translator.h"

class SqliteFixture
{
public:
    explicit SqliteFixture(const QString &userName = QStringLiteral("tester"))
    {
        sqlite3_open(":memory:", &m_db);
        dbe::oracle::installBuiltins(m_db, dbe::oracle::BuiltinOptions{nullptr, userName});
    }
    ~SqliteFixture()
    {
        dbe::oracle::releaseBuiltins(m_db);
        sqlite3_close(m_db);
    }
    SqliteFixture(const SqliteFixture &) = delete;
    SqliteFixture &operator=(const SqliteFixture &) = delete;

    sqlite3 *handle() const { return m_db; }

    struct Result
    {
        QStringList columns;
        QList<QVariantList> rows;
        QString error;          // empty when the statement ran
        QVariant first() const { return rows.isEmpty() || rows[0].isEmpty() ? QVariant() : rows[0][0]; }
    };

    // Translates and runs; the result is the last statement's. Errors come back in Result::error
    // (translation errors included).
    Result run(const QString &oracleSql, const QVariantMap &params = {})
    {
        Result result;
        dbe::oracle::Translation translation;
        try {
            translation = dbe::oracle::translate(oracleSql);
        } catch (const dbe::Error &e) {
            result.error = e.message();
            return result;
        }
        for (const QString &statement : translation.statements) {
            result = runNative(statement, params);
            if (!result.error.isEmpty())
                return result;
        }
        return result;
    }

    QVariant value(const QString &oracleSql, const QVariantMap &params = {})
    {
        const Result r = run(oracleSql, params);
        if (!r.error.isEmpty())
            throw std::runtime_error(QStringLiteral("%1\n-> %2").arg(oracleSql, r.error).toStdString());
        return r.first();
    }

    void exec(const QString &oracleSql, const QVariantMap &params = {})
    {
        value(oracleSql, params);
    }

    // Runs SQLite's own SQL, parameters by name (":NAME").
    Result runNative(const QString &sql, const QVariantMap &params = {})
    {
        Result result;
        sqlite3_stmt *stmt = nullptr;
        const QByteArray utf8 = sql.toUtf8();
        if (sqlite3_prepare_v2(m_db, utf8.constData(), int(utf8.size()), &stmt, nullptr) != SQLITE_OK) {
            result.error = QString::fromUtf8(sqlite3_errmsg(m_db));
            sqlite3_finalize(stmt);
            return result;
        }
        for (auto it = params.cbegin(); it != params.cend(); ++it) {
            const QByteArray name = (QLatin1Char(':') + it.key().toUpper()).toUtf8();
            const int index = sqlite3_bind_parameter_index(stmt, name.constData());
            if (index == 0)
                continue;
            const QVariant &v = it.value();
            if (!v.isValid() || v.isNull())
                sqlite3_bind_null(stmt, index);
            else if (v.typeId() == QMetaType::Double)
                sqlite3_bind_double(stmt, index, v.toDouble());
            else if (v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong)
                sqlite3_bind_int64(stmt, index, v.toLongLong());
            else {
                const QByteArray text = v.toString().toUtf8();
                sqlite3_bind_text(stmt, index, text.constData(), int(text.size()), SQLITE_TRANSIENT);
            }
        }
        for (int c = 0; c < sqlite3_column_count(stmt); ++c)
            result.columns << QString::fromUtf8(sqlite3_column_name(stmt, c));
        int rc;
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
            QVariantList row;
            for (int c = 0; c < sqlite3_column_count(stmt); ++c) {
                switch (sqlite3_column_type(stmt, c)) {
                case SQLITE_INTEGER:
                    row << QVariant(qlonglong(sqlite3_column_int64(stmt, c)));
                    break;
                case SQLITE_FLOAT:
                    row << QVariant(sqlite3_column_double(stmt, c));
                    break;
                case SQLITE_TEXT:
                    row << QVariant(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, c)),
                                                      sqlite3_column_bytes(stmt, c)));
                    break;
                case SQLITE_BLOB:
                    row << QVariant(QByteArray(static_cast<const char *>(sqlite3_column_blob(stmt, c)),
                                               sqlite3_column_bytes(stmt, c)));
                    break;
                default:
                    row << QVariant();
                }
            }
            result.rows << row;
        }
        if (rc != SQLITE_DONE)
            result.error = QString::fromUtf8(sqlite3_errmsg(m_db));
        sqlite3_finalize(stmt);
        return result;
    }

private:
    sqlite3 *m_db = nullptr;
};

// Numbers compare by value whatever their storage class; text and NULL exactly.
inline bool sameValue(const QVariant &actual, const QVariant &expected)
{
    const bool actualNull = !actual.isValid() || actual.isNull();
    const bool expectedNull = !expected.isValid() || expected.isNull();
    if (actualNull || expectedNull)
        return actualNull == expectedNull;
    auto numeric = [](const QVariant &v) {
        const int t = v.typeId();
        return t == QMetaType::Int || t == QMetaType::LongLong || t == QMetaType::Double;
    };
    if (numeric(actual) && numeric(expected))
        return qAbs(actual.toDouble() - expected.toDouble()) <= 1e-9 * qMax(1.0, qAbs(expected.toDouble()));
    if (numeric(actual) != numeric(expected))
        return false;
    return actual.toString() == expected.toString();
}

inline QString describe(const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return QStringLiteral("NULL");
    if (v.typeId() == QMetaType::QString)
        return QLatin1Char('\'') + v.toString() + QLatin1Char('\'');
    return v.toString();
}

#define COMPARE_VALUE(actual, expected)                                                                           \
    do {                                                                                                          \
        const QVariant a_ = (actual);                                                                             \
        const QVariant e_ = (expected);                                                                           \
        QVERIFY2(sameValue(a_, e_),                                                                               \
                 qPrintable(QStringLiteral("got %1, expected %2").arg(describe(a_), describe(e_))));              \
    } while (false)
