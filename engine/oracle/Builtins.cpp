// What every SQLite connection of the engine gets: Oracle's functions, SYSDATE and USER,
// sequences, DUAL, case-sensitive LIKE and the registered routines.
#include "engine/oracle/Builtins.h"

#include <sqlite3.h>

#include <QDateTime>
#include <QMutex>
#include <QMutexLocker>
#include <QSet>
#include <cmath>

#include "engine/Connection.h"
#include "engine/Errors.h"
#include "engine/oracle/Translator.h"
#include "engine/oracle/Values.h"

namespace dbe::oracle {

namespace {

constexpr double HoursPerDay = 24.0;
// Integers up to 2^53 are exact in a double; those go to SQLite as integers.
constexpr double ExactIntegerLimit = 9007199254740992.0;
constexpr qint64 MsPerSecond = 1000;

QMutex &registryMutex()
{
    static QMutex mutex;
    return mutex;
}

// Connections with built-ins installed and not yet released.
QHash<sqlite3 *, ConnectionState *> &openStates()
{
    static QHash<sqlite3 *, ConnectionState *> states;
    return states;
}

void forget(ConnectionState *state)
{
    QMutexLocker lock(&registryMutex());
    auto it = openStates().find(state->db);
    if (it != openStates().end() && it.value() == state)
        openStates().erase(it);
}

// The state lives as long as this function: SQLite destroys it when the connection closes.
void stateAnchor(sqlite3_context *ctx, int, sqlite3_value **)
{
    sqlite3_result_null(ctx);
}

void destroyState(void *p)
{
    auto *state = static_cast<ConnectionState *>(p);
    forget(state);
    delete state;
}

ConnectionState *stateOf(sqlite3_context *ctx)
{
    return static_cast<ConnectionState *>(sqlite3_user_data(ctx));
}

void setError(sqlite3_context *ctx, const QString &message)
{
    sqlite3_result_error(ctx, message.toUtf8().constData(), -1);
}

void fnSysdate(sqlite3_context *ctx, int, sqlite3_value **)
{
    sqlite3_result_double(ctx, stateOf(ctx)->now());
}

void fnUser(sqlite3_context *ctx, int, sqlite3_value **)
{
    const QByteArray user = stateOf(ctx)->userName.toUtf8();
    if (user.isEmpty())
        sqlite3_result_null(ctx);
    else
        sqlite3_result_text(ctx, user.constData(), int(user.size()), SQLITE_TRANSIENT);
}

QString sequenceName(sqlite3_value *v)
{
    return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_value_text(v)), sqlite3_value_bytes(v))
        .trimmed()
        .toUpper();
}

// Sequences live in DBE_SEQUENCES(NAME, LAST_VALUE, INCREMENT_BY); NAME is the Oracle name
// ("DURVO_MAT.SQ_SOLICITACAO_LOTE"), its SQLite form is accepted as well.
void fnNextval(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    ConnectionState *state = stateOf(ctx);
    const QString name = sequenceName(argv[0]);
    static const QString sql = QStringLiteral(
        "UPDATE DBE_SEQUENCES SET LAST_VALUE = LAST_VALUE + COALESCE(INCREMENT_BY, 1) "
        "WHERE NAME COLLATE NOCASE IN (?1, ?2) RETURNING LAST_VALUE");
    bool temporary = false;
    sqlite3_stmt *stmt = nullptr;
    try {
        stmt = state->statement(sql, &temporary);
    } catch (const Error &) {
        setError(ctx, QStringLiteral("ORA-02289: sequence does not exist"));
        return;
    }
    const QByteArray oracle = name.toUtf8();
    const QByteArray native = sqliteName(name).toUtf8();
    sqlite3_bind_text(stmt, 1, oracle.constData(), int(oracle.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(stmt, 2, native.constData(), int(native.size()), SQLITE_TRANSIENT);
    int rc = sqlite3_step(stmt);
    bool found = false;
    double value = 0;
    if (rc == SQLITE_ROW) {
        found = true;
        value = sqlite3_column_double(stmt, 0);
        rc = sqlite3_step(stmt);
    }
    const QString error = rc == SQLITE_DONE ? QString() : QString::fromUtf8(sqlite3_errmsg(state->db));
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    if (temporary)
        sqlite3_finalize(stmt);
    if (!error.isEmpty()) {
        setError(ctx, error);
        return;
    }
    if (!found) {
        setError(ctx, QStringLiteral("ORA-02289: sequence does not exist"));
        return;
    }
    state->currentValues.insert(name, value);
    sqlite3_result_int64(ctx, sqlite3_int64(value));
}

void fnCurrval(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    ConnectionState *state = stateOf(ctx);
    const QString name = sequenceName(argv[0]);
    const auto it = state->currentValues.constFind(name);
    if (it == state->currentValues.constEnd()) {
        setError(ctx, QStringLiteral("ORA-08002: sequence %1.CURRVAL is not yet defined in this session").arg(name));
        return;
    }
    sqlite3_result_int64(ctx, sqlite3_int64(it.value()));
}

// --- routines -------------------------------------------------------------------------------

struct RoutineBinding
{
    ConnectionState *state;
    QString oracleName;
    RoutineFunction function;
};

void destroyBinding(void *p)
{
    delete static_cast<RoutineBinding *>(p);
}

QVariant argumentValue(sqlite3_value *v)
{
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER:
    case SQLITE_FLOAT:
        return sqlite3_value_double(v);
    case SQLITE_TEXT: {
        const int bytes = sqlite3_value_bytes(v);
        if (bytes == 0)
            return QVariant();
        return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_value_text(v)), bytes);
    }
    case SQLITE_BLOB:
        return QByteArray(static_cast<const char *>(sqlite3_value_blob(v)), sqlite3_value_bytes(v));
    default:
        return QVariant();
    }
}

void setResult(sqlite3_context *ctx, const QVariant &value)
{
    if (!value.isValid() || value.isNull()) {
        sqlite3_result_null(ctx);
        return;
    }
    switch (value.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
        sqlite3_result_int64(ctx, value.toLongLong());
        return;
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = value.toDouble();
        if (d == std::floor(d) && std::fabs(d) < ExactIntegerLimit)
            sqlite3_result_int64(ctx, sqlite3_int64(d));
        else
            sqlite3_result_double(ctx, d);
        return;
    }
    case QMetaType::QDateTime:
        sqlite3_result_double(ctx, daysFrom(value.toDateTime()));
        return;
    case QMetaType::QDate:
        sqlite3_result_double(ctx, daysFrom(value.toDate()));
        return;
    case QMetaType::QByteArray: {
        const QByteArray bytes = value.toByteArray();
        sqlite3_result_blob(ctx, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
        return;
    }
    default: {
        const QByteArray text = value.toString().toUtf8();
        if (text.isEmpty())
            sqlite3_result_null(ctx);
        else
            sqlite3_result_text(ctx, text.constData(), int(text.size()), SQLITE_TRANSIENT);
        return;
    }
    }
}

void callRoutine(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    auto *binding = static_cast<RoutineBinding *>(sqlite3_user_data(ctx));
    if (!binding->state->connection) {
        setError(ctx, QStringLiteral("%1 needs an engine connection").arg(binding->oracleName));
        return;
    }
    QVariantList args;
    args.reserve(argc);
    for (int i = 0; i < argc; ++i)
        args.append(argumentValue(argv[i]));
    try {
        RoutineContext context(*binding->state->connection);
        setResult(ctx, binding->function(context, args));
    } catch (const Error &e) {
        setError(ctx, e.message());
    } catch (const std::exception &e) {
        sqlite3_result_error(ctx, e.what(), -1);
    }
}

void installRoutine(ConnectionState *state, const RoutineDefinition &definition)
{
    auto *binding = new RoutineBinding{state, definition.oracleName, definition.function};
    // On failure (a running statement uses the old definition) SQLite keeps the old one and
    // frees the binding itself.
    sqlite3_create_function_v2(state->db, sqliteName(definition.oracleName).toUtf8().constData(),
                               definition.argumentCount, SQLITE_UTF8, binding, callRoutine, nullptr, nullptr,
                               destroyBinding);
}

double readClockOffset(sqlite3 *db)
{
    sqlite3_stmt *stmt = nullptr;
    double offset = 0;
    if (sqlite3_prepare_v2(db, "SELECT VALUE FROM DBE_SETTINGS WHERE NAME = 'CLOCK_OFFSET_HOURS'", -1, &stmt,
                           nullptr) == SQLITE_OK
        && sqlite3_step(stmt) == SQLITE_ROW) {
        offset = sqlite3_column_double(stmt, 0);
    }
    sqlite3_finalize(stmt);
    return offset;
}

} // namespace

// --- ConnectionState ------------------------------------------------------------------------

ConnectionState::~ConnectionState()
{
    // SQLite destroys the state when the connection goes, which it does only once every
    // statement of the connection was finalized: nothing left to free here.
    statements.clear();
}

sqlite3_stmt *ConnectionState::statement(const QString &sql, bool *temporary)
{
    *temporary = false;
    sqlite3_stmt *stmt = statements.value(sql);
    if (stmt && !sqlite3_stmt_busy(stmt))
        return stmt;
    const QByteArray utf8 = sql.toUtf8();
    sqlite3_stmt *fresh = nullptr;
    if (sqlite3_prepare_v3(db, utf8.constData(), int(utf8.size()), SQLITE_PREPARE_PERSISTENT, &fresh, nullptr)
        != SQLITE_OK) {
        const QString message = QString::fromUtf8(sqlite3_errmsg(db));
        sqlite3_finalize(fresh);
        throw Error(message);
    }
    if (stmt) {
        *temporary = true;
    } else {
        statements.insert(sql, fresh);
    }
    return fresh;
}

void ConnectionState::finalizeStatements()
{
    // Someone may have finalized every statement of the handle already (sqlite3_next_stmt);
    // only those still alive are ours to finalize.
    QSet<sqlite3_stmt *> alive;
    for (sqlite3_stmt *s = sqlite3_next_stmt(db, nullptr); s; s = sqlite3_next_stmt(db, s))
        alive.insert(s);
    for (sqlite3_stmt *stmt : std::as_const(statements)) {
        if (alive.contains(stmt))
            sqlite3_finalize(stmt);
    }
    statements.clear();
}

double ConnectionState::now() const
{
    const QDateTime clock = QDateTime::currentDateTime();
    // Oracle's DATE keeps whole seconds.
    const qint64 ms = clock.time().msecsSinceStartOfDay() / MsPerSecond * MsPerSecond;
    return daysFrom(clock.date(), ms) + clockOffsetHours / HoursPerDay;
}

ConnectionState *connectionState(sqlite3 *db)
{
    QMutexLocker lock(&registryMutex());
    return openStates().value(db);
}

void installRoutines(ConnectionState *state)
{
    for (const RoutineDefinition &definition : registeredRoutines())
        installRoutine(state, definition);
}

void installRoutineEverywhere(const QString &oracleName)
{
    RoutineDefinition definition;
    if (!findRoutine(oracleName, &definition))
        return;
    // Not under the lock: a routine running on one of these connections may be looking up its
    // own state while SQLite makes us wait for that connection.
    QList<ConnectionState *> states;
    {
        QMutexLocker lock(&registryMutex());
        states = openStates().values();
    }
    for (ConnectionState *state : std::as_const(states))
        installRoutine(state, definition);
}

void installBuiltins(sqlite3 *db, const BuiltinOptions &options)
{
    {
        // Installed twice: the statements of the first installation go now.
        QMutexLocker lock(&registryMutex());
        if (ConnectionState *old = openStates().take(db))
            old->finalizeStatements();
    }
    auto *state = new ConnectionState;
    state->db = db;
    state->connection = options.connection;
    state->userName = options.userName.toUpper();

    registerOracleFunctions(db);
    struct PerConnection
    {
        const char *name;
        int argumentCount;
        void (*function)(sqlite3_context *, int, sqlite3_value **);
        int flags;
    };
    // SYSDATE and USER are deterministic so that SQLite evaluates them once per statement, as
    // Oracle does; NEXTVAL runs once per row.
    const PerConnection functions[] = {
        {"DBE_SYSDATE", 0, fnSysdate, SQLITE_DETERMINISTIC},
        {"DBE_USER", 0, fnUser, SQLITE_DETERMINISTIC},
        {"DBE_NEXTVAL", 1, fnNextval, 0},
        {"DBE_CURRVAL", 1, fnCurrval, 0},
    };
    for (const PerConnection &f : functions)
        sqlite3_create_function_v2(db, f.name, f.argumentCount, SQLITE_UTF8 | f.flags, state, f.function, nullptr,
                                   nullptr, nullptr);
    registerSessionFunctions(db, state);
    sqlite3_create_function_v2(db, "DBE_STATE_ANCHOR", 0, SQLITE_UTF8, state, stateAnchor, nullptr, nullptr,
                               destroyState);

    // A double-quoted name is always an identifier, as in Oracle: a misspelt "NAME" fails with
    // "no such column" instead of becoming a text constant.
    sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
    sqlite3_exec(db, "PRAGMA case_sensitive_like = ON", nullptr, nullptr, nullptr);
    sqlite3_exec(db, "CREATE TEMP VIEW IF NOT EXISTS DUAL AS SELECT 'X' AS DUMMY", nullptr, nullptr, nullptr);
    state->clockOffsetHours = readClockOffset(db);

    {
        QMutexLocker lock(&registryMutex());
        openStates().insert(db, state);
    }
    installRoutines(state);
}

void installBuiltins(sqlite3 *db, Connection &connection)
{
    installBuiltins(db, BuiltinOptions{&connection, connection.userName()});
    runConnectionHooks(connection);
}

void releaseBuiltins(sqlite3 *db)
{
    ConnectionState *state = nullptr;
    {
        QMutexLocker lock(&registryMutex());
        state = openStates().take(db);
    }
    if (state)
        state->finalizeStatements();
}

void setNlsParameter(sqlite3 *db, const QString &name, const QString &value)
{
    ConnectionState *state = connectionState(db);
    if (!state)
        return;
    const QString key = name.trimmed().toUpper();
    if (key == QLatin1String("NLS_NUMERIC_CHARACTERS") && value.size() == 2 && value[0] != value[1]) {
        state->decimalCharacter = value[0];
        state->groupCharacter = value[1];
    } else if (key == QLatin1String("NLS_DATE_FORMAT") && !value.trimmed().isEmpty()) {
        state->dateFormat = value.trimmed();
    }
}

void reloadSettings(sqlite3 *db)
{
    if (ConnectionState *state = connectionState(db))
        state->clockOffsetHours = readClockOffset(db);
}

double sysdate(sqlite3 *db)
{
    ConnectionState *state = connectionState(db);
    if (!state)
        throw Error(QStringLiteral("The Oracle built-ins are not installed on this connection"));
    return state->now();
}

} // namespace dbe::oracle
