// Substitutes for the ERP's stored routines, registered with the engine under their Oracle names,
// and the hook that prepares every new connection (session-private tables, session company).
// Every result is computed from the tables of the development database; docs/devdb.md states
// each rule.

#include "devdb/DevDb.h"

#include <QDate>
#include <QRegularExpression>
#include <cmath>
#include <mutex>
#include <optional>

#include "engine/Connection.h"
#include "engine/DateTime.h"
#include "engine/Errors.h"
#include "engine/Routines.h"
#include "engine/oracle/Translator.h"
#include "devdb/SqliteUtil.h"

namespace devdb {

namespace {

using dbe::RoutineContext;

// Key under which prepareConnection and setEmpresa store the session company and getEmpresa reads
// it back. The three must agree on it, or a company that was set would not be found again.
const QString companyKey = QStringLiteral("DURVO.PKG_DURVO.EMPRESA");
const QString nlsKey = QStringLiteral("DURVO.NLS_PARAMETERS");
// Day number 0, so 31 December 1899 is day 1 and 1 January 1900 is day 2. dayNumber and dateOf
// must count from the same date, since consumoMedioTrimestre converts in both directions.
const QDate dayZero(1899, 12, 30);
constexpr double defaultCompany = 1;    // as the module's own fallback for "DEFAULT COMPANY"
constexpr int monthsPerQuarter = 3;

// Empty text counts as null, as it does in Oracle, so an empty argument takes the same path as a
// missing one. Text made only of blanks is not null here: number() trims it to nothing and then
// fails with ORA-01722.
bool isNull(const QVariant &value)
{
    return !value.isValid() || value.isNull()
        || (value.typeId() == QMetaType::QString && value.toString().isEmpty());
}

// A number argument as Oracle reads it: NULL stays null, text converts or fails with
// Oracle's "invalid number".
std::optional<double> number(const QVariant &value)
{
    if (isNull(value))
        return std::nullopt;
    if (value.typeId() == QMetaType::QString) {
        // The text is tried with a decimal point first and with a decimal comma only if that
        // fails. "1,5" fails, becomes "1.5" and gives 1.5. Group separators are not removed:
        // "1.234,5" becomes "1.234.5", which fails again and throws.
        QString text = value.toString().trimmed();
        bool ok = false;
        double result = text.toDouble(&ok);
        if (!ok)
            result = text.replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
        if (!ok)
            throw dbe::Error(QStringLiteral("ORA-01722: invalid number"));
        return result;
    }
    // Values that are not text go through QVariant's own conversion. A type that has no numeric
    // form throws the same error as bad text instead of passing for 0.
    bool ok = false;
    const double result = value.toDouble(&ok);
    if (!ok)
        throw dbe::Error(QStringLiteral("ORA-01722: invalid number"));
    return result;
}

// A date argument as a number of days (the engine passes dates so).
std::optional<double> days(const QVariant &value)
{
    if (isNull(value))
        return std::nullopt;
    if (value.typeId() == QMetaType::QDateTime || value.typeId() == QMetaType::QDate
        || value.typeId() == QMetaType::QString) {
        // Numeric text is taken as a day count before it is tried as a date, so "45000.5" gives
        // 45000.5 and never reaches the date conversion. Other text falls through to
        // variantToDateTime.
        if (value.typeId() == QMetaType::QString) {
            bool ok = false;
            const double d = value.toString().toDouble(&ok);
            if (ok)
                return d;
        }
        return dbe::toDays(dbe::variantToDateTime(value));
    }
    return number(value);
}

// Gives a whole number, that is, midnight at the start of the date: 1 January 2024 is 45292. A
// moment later in that day has a larger, fractional number, which matters wherever a limit is
// compared with DATA.
double dayNumber(const QDate &date)
{
    return double(dayZero.daysTo(date));
}

QDate dateOf(double dayCount)
{
    // floor drops the time of day, so 45292.75 is still 1 January 2024. Below zero it also goes to
    // the earlier day, where a plain cast would not: -0.5 gives 29 December 1899.
    return dayZero.addDays(qint64(std::floor(dayCount)));
}

// The one form in which the routines here bind the user to a USUARIO column. Trimming and
// upper-casing make " demo " and "DEMO" reach the same rows, so the tables must hold the names in
// upper case.
QString currentUser(const RoutineContext &context)
{
    return context.connection().userName().trimmed().toUpper();
}

// Turns a null aggregate into 0. TOTAL already gives 0.0 over no rows, but the quotient in
// custoMedio can be null.
double sumOrZero(const QVariant &value)
{
    return value.isValid() && !value.isNull() ? value.toDouble() : 0.0;
}

// --- DURVO ------------------------------------------------------------------------------------

// The session's NLS parameters (DURVO.PARAMETRO_NLS), applied to the connection: its decimal
// and group characters (NLS_NUMERIC_CHARACTERS ",.") decide how text converts to a number, its
// date format how a date reads as text.
QVariantMap applyNlsParameters(sqlite3 *db)
{
    // One row per parameter; \x1f and \x1e never occur in the values.
    const QVariant rows = sqlite::scalar(db, QStringLiteral(
        "SELECT group_concat(NOME || char(31) || COALESCE(VALOR, ''), char(30)) "
        "FROM DURVO__PARAMETRO_NLS"));
    QVariantMap parameters;
    // An empty table makes group_concat return null, which reads as empty text and leaves no rows,
    // so no parameter is changed. COALESCE in the query keeps a parameter with a null VALOR in the
    // list, with empty text as its value.
    for (const QString &row : rows.toString().split(QChar(30), Qt::SkipEmptyParts)) {
        const QStringList pair = row.split(QChar(31));
        parameters.insert(pair.value(0), pair.value(1));
        dbe::oracle::setNlsParameter(db, pair.value(0), pair.value(1));
    }
    return parameters;
}

// Reads the table again on each call, so a changed parameter row takes effect in this session at
// the next call. The values are applied to the SQLite connection and also kept in the session
// state.
QVariant setNlsParameters(RoutineContext &context, const QVariantList &)
{
    context.state().insert(nlsKey, applyNlsParameters(context.connection().sqliteHandle()));
    return {};
}

QVariant setEmpresa(RoutineContext &context, const QVariantList &args)
{
    // The conversion comes before the insert, so text that is no number throws and leaves the
    // former company in place. A null argument does not bring back the default: it stores null,
    // and getEmpresa then returns null.
    const std::optional<double> company = number(args.value(0));
    context.state().insert(companyKey, company ? QVariant(*company) : QVariant());
    return {};
}

QVariant getEmpresa(RoutineContext &context, const QVariantList &)
{
    return context.state().value(companyKey);
}

QVariant userRight(RoutineContext &context, const char *column)
{
    // A bound parameter cannot stand for a column name, so the column is put into the SQL text
    // itself. It must therefore stay a fixed literal, as in the three calls in registerRoutines;
    // the user name is bound.
    return context.queryValue(QStringLiteral("SELECT %1 FROM DURVO__DIREITO_USUARIO WHERE USUARIO = ?1")
                                  .arg(QLatin1String(column)),
                              {currentUser(context)});
}

// Answers 1 or 0, never null: a null company gives 0, and several rows for the same user and
// company still give 1.
QVariant permissaoEmpresa(RoutineContext &context, const QVariantList &args)
{
    const std::optional<double> company = number(args.value(0));
    if (!company)
        return 0.0;
    return context.queryValue(QStringLiteral(
               "SELECT COUNT(*) FROM DURVO__USUARIO_EMPRESA WHERE USUARIO = ?1 AND CODIGO_EMPRESA = ?2"),
               {currentUser(context), *company}).toDouble() > 0 ? 1.0 : 0.0;
}

// Returns null rather than empty text for a connection without a user name, because Oracle makes
// no difference between the two.
QVariant getUsuario(RoutineContext &context, const QVariantList &)
{
    const QString user = currentUser(context);
    return user.isEmpty() ? QVariant() : QVariant(user);
}

// The first pattern of DURVO.MENSAGEM_ERRO that matches gives the sentence; its %1, %2... take
// the captures, with the development database's SCHEMA__OBJECT names shown as SCHEMA.OBJECT.
QVariant mensagemErro(RoutineContext &context, const QVariantList &args)
{
    if (isNull(args.value(0)))
        return {};
    const QString technical = args.value(0).toString();
    // Patterns are tried by ascending ID_MENSAGEM_ERRO, so a specific pattern needs a lower id
    // than a general one that would match the same text. A row with a null PADRAO or MENSAGEM
    // drops out, since the concatenation is then null and group_concat skips nulls.
    const QVariant rows = context.queryValue(QStringLiteral(
        "SELECT group_concat(PADRAO || char(31) || MENSAGEM, char(30)) "
        "FROM (SELECT PADRAO, MENSAGEM FROM DURVO__MENSAGEM_ERRO ORDER BY ID_MENSAGEM_ERRO)"));
    for (const QString &row : rows.toString().split(QChar(30), Qt::SkipEmptyParts)) {
        const QStringList pair = row.split(QChar(31));
        const QRegularExpression pattern(pair.value(0), QRegularExpression::CaseInsensitiveOption);
        // A pattern that is not a valid regular expression is passed over, so one bad row does not
        // keep the later ones from being tried.
        if (!pattern.isValid())
            continue;
        const QRegularExpressionMatch match = pattern.match(technical);
        if (!match.hasMatch())
            continue;
        QString sentence = pair.value(1);
        // Counts down so that %10 is replaced before %1. Counting up, the %1 inside "%10" would be
        // replaced first and leave the first capture followed by a 0. Placeholders above the last
        // captured group stay in the sentence as they are.
        for (int i = match.lastCapturedIndex(); i >= 1; --i)
            sentence.replace(QStringLiteral("%") + QString::number(i),
                             match.captured(i).trimmed().replace(QStringLiteral("__"), QStringLiteral(".")));
        return sentence;
    }
    // With no matching pattern the caller gets the technical text unchanged, so the error is still
    // reported.
    return technical;
}

// --- DURVO_FIS --------------------------------------------------------------------------------

QVariant gravaInconsistencia(RoutineContext &context, const QVariantList &)
{
    // Copies the user's pending rows into this session's temporary table and leaves the originals
    // in main. The NOT EXISTS test on the id lets the routine be called repeatedly without listing
    // a row twice. The schema prefixes keep the session's list and the shared table apart.
    context.exec(QStringLiteral(
        "INSERT INTO temp.DURVO_FIS__INCONSISTENCIA_CONTABILIZACAO "
        "  (ID_INCONSISTENCIA_PENDENTE, CODIGO_EMPRESA, DATA, CHAVE, ESPECIE, DOCUMENTO, DESCRICAO_ERRO) "
        "SELECT P.ID_INCONSISTENCIA_PENDENTE, P.CODIGO_EMPRESA, P.DATA, P.CHAVE, P.ESPECIE, P.DOCUMENTO, "
        "       P.DESCRICAO_ERRO "
        "  FROM main.DURVO_FIS__INCONSISTENCIA_PENDENTE P "
        " WHERE P.USUARIO = ?1 "
        "   AND NOT EXISTS (SELECT 1 FROM temp.DURVO_FIS__INCONSISTENCIA_CONTABILIZACAO I "
        "                    WHERE I.ID_INCONSISTENCIA_PENDENTE = P.ID_INCONSISTENCIA_PENDENTE)"),
        {currentUser(context)});
    return {};
}

// Depends on gravaInconsistencia having run in the same session: the temporary table it filled
// decides what is deleted, and with nothing listed nothing is deleted. An entry that became
// pending after the listing is not in that table and so survives. The session's own list is not
// emptied.
QVariant zeraInconsistencia(RoutineContext &context, const QVariantList &)
{
    // What this session has listed is done with; the rest stays pending.
    context.exec(QStringLiteral(
        "DELETE FROM main.DURVO_FIS__INCONSISTENCIA_PENDENTE "
        " WHERE USUARIO = ?1 "
        "   AND ID_INCONSISTENCIA_PENDENTE IN "
        "       (SELECT ID_INCONSISTENCIA_PENDENTE FROM temp.DURVO_FIS__INCONSISTENCIA_CONTABILIZACAO)"),
        {currentUser(context)});
    return {};
}

// Development databases only: fails as an accounting posting that failed inside the database
// does, with the marker "CTB_ONLINE" in the message, so the demo and the tests can raise the
// error that lists the user's pending inconsistencies.
QVariant falhaCtbOnline(RoutineContext &, const QVariantList &args)
{
    // value(0) yields a null variant when no argument was passed, so a call without arguments and
    // one with null or empty text both use the default reason.
    const QString motivo = isNull(args.value(0)) ? QStringLiteral("lançamento contábil não gerado")
                                                 : args.value(0).toString();
    throw dbe::Error(QStringLiteral("ORA-20100: CTB_ONLINE - ") + motivo);
}

// One direct child is enough for 1, since EXISTS asks only whether a row is there. A null account
// gives 0.
QVariant possuiFilhos(RoutineContext &context, const QVariantList &args)
{
    const std::optional<double> account = number(args.value(0));
    if (!account)
        return 0.0;
    return context.queryValue(QStringLiteral(
               "SELECT EXISTS (SELECT 1 FROM DURVO_FIS__CONTA_CONTABIL WHERE CODIGO_CONTA_CONTABIL_PAI = ?1)"),
               {*account}).toDouble() > 0 ? 1.0 : 0.0;
}

// --- DURVO_MAT: stock ---------------------------------------------------------------------------

QVariant estoqueAtualAlmoxarifado(RoutineContext &context, const QVariantList &args)
{
    // The balance is the 'E' quantities minus those of every other movement type: 10 in and 4 out
    // give 6. The date limit is compared as passed, time included, so a whole day number takes in
    // a movement at midnight of that day but not one at 10:00.
    const std::optional<double> material = number(args.value(0));
    const std::optional<double> warehouse = number(args.value(1));
    const std::optional<double> until = days(args.value(2));
    if (!material || !warehouse || !until)
        return 0.0;
    return sumOrZero(context.queryValue(QStringLiteral(
        "SELECT TOTAL(CASE TIPO_MOVIMENTO WHEN 'E' THEN QUANTIDADE ELSE -QUANTIDADE END) "
        "  FROM DURVO_MAT__MOVIMENTO_ESTOQUE "
        " WHERE CODIGO_MATERIAL = ?1 AND CODIGO_ALMOXARIFADO = ?2 AND DATA <= ?3"),
        {*material, *warehouse, *until}));
}

// Adds up the 'S' movements of one material and company over all warehouses. saidas includes the
// end of the period, while consumoMedioTrimestre passes false to leave it out. The company is
// bound as ?2, ahead of the dates, unlike its place in the parameter list.
double issues(RoutineContext &context, double material, double from, double to, double company,
              bool toInclusive = true)
{
    return sumOrZero(context.queryValue(
        toInclusive ? QStringLiteral("SELECT TOTAL(QUANTIDADE) FROM DURVO_MAT__MOVIMENTO_ESTOQUE "
                                     " WHERE CODIGO_MATERIAL = ?1 AND CODIGO_EMPRESA = ?2 "
                                     "   AND TIPO_MOVIMENTO = 'S' AND DATA >= ?3 AND DATA <= ?4")
                    : QStringLiteral("SELECT TOTAL(QUANTIDADE) FROM DURVO_MAT__MOVIMENTO_ESTOQUE "
                                     " WHERE CODIGO_MATERIAL = ?1 AND CODIGO_EMPRESA = ?2 "
                                     "   AND TIPO_MOVIMENTO = 'S' AND DATA >= ?3 AND DATA < ?4"),
        {material, company, from, to}));
}

QVariant saidas(RoutineContext &context, const QVariantList &args)
{
    const std::optional<double> material = number(args.value(0));
    const std::optional<double> from = days(args.value(1));
    const std::optional<double> to = days(args.value(2));
    const std::optional<double> company = number(args.value(3));
    if (!material || !from || !to || !company)
        return 0.0;
    // Both limits belong to the period, so two adjoining periods that share a limit would both
    // count a movement at exactly that moment.
    return issues(context, *material, *from, *to, *company);
}

QVariant custoMedio(RoutineContext &context, const QVariantList &args)
{
    const std::optional<double> material = number(args.value(0));
    const std::optional<double> until = days(args.value(1));
    const std::optional<double> company = number(args.value(2));
    if (!material || !until || !company)
        return 0.0;
    // Average entry price weighted by quantity: 10 at 2.00 and 30 at 4.00 give 140 / 40 = 3.5.
    // Entries without a price are left out altogether, as their quantity would otherwise pull the
    // average down. A total quantity of 0 becomes null through NULLIF, and sumOrZero turns that
    // into 0.
    const QVariant average = context.queryValue(QStringLiteral(
        "SELECT ROUND(TOTAL(QUANTIDADE * VALOR_UNITARIO) / NULLIF(TOTAL(QUANTIDADE), 0), 4) "
        "  FROM DURVO_MAT__MOVIMENTO_ESTOQUE "
        " WHERE CODIGO_MATERIAL = ?1 AND CODIGO_EMPRESA = ?2 AND TIPO_MOVIMENTO = 'E' "
        "   AND VALOR_UNITARIO IS NOT NULL AND DATA <= ?3"),
        {*material, *company, *until});
    return sumOrZero(average);
}

// --- DURVO_MAT.PKG_SOLICITACAO_COMPRA -----------------------------------------------------------

QVariant consumoMedioTrimestre(RoutineContext &context, const QVariantList &args)
{
    const std::optional<double> material = number(args.value(0));
    const std::optional<double> date = days(args.value(1));
    const std::optional<double> company = number(args.value(2));
    // The date is tested first because its absence gives null, while a missing material or company
    // gives 0. When both kinds are missing, null wins.
    if (!date)
        return {};
    if (!material || !company)
        return 0.0;
    // The three whole months before the month of the date.
    const QDate day = dateOf(*date);
    // For 15 May 2024 this is 1 May, and the period runs from 1 February up to, but not including,
    // 1 May. addMonths crosses the year: a date in January 2024 starts the period on 1 October
    // 2023.
    const QDate monthStart(day.year(), day.month(), 1);
    // Leaving out the end keeps a movement at midnight on the first of the month out of the total,
    // while the last day of the previous month counts up to its final moment.
    const double total = issues(context, *material, dayNumber(monthStart.addMonths(-monthsPerQuarter)),
                                dayNumber(monthStart), *company, false);
    // Always divides by three, so a month without issues lowers the average. The result is rounded
    // to three decimals: a total of 100 gives 33.333.
    return std::round(total / monthsPerQuarter * 1000.0) / 1000.0;
}

// Adds up what is requested but not yet ordered: requests with APROVADO 'S' or 'P', without a
// purchase item or DATA_BAIXA, whose process year and number match no purchase order. A request
// drops out as soon as one of these conditions fails, so its quantity is not counted both here and
// as ordered.
QVariant quantidadeSolicitacao(RoutineContext &context, const QVariantList &args)
{
    const std::optional<double> material = number(args.value(0));
    const std::optional<double> warehouse = number(args.value(1));
    const std::optional<double> company = number(args.value(2));
    // Bound as floor + 1 and compared with "<", so the whole day counts whatever time was passed:
    // 45292.5 becomes a limit of 45293 and admits a request dated 45292.9.
    const std::optional<double> date = days(args.value(3));
    // Year and number together name one request to leave out of the sum, such as the one the
    // caller is working on. If either is null, COALESCE compares with -1 instead, which excludes
    // nothing as long as no request carries -1.
    const std::optional<double> year = number(args.value(4));
    const std::optional<double> requestNumber = number(args.value(5));
    // Only the material and the date are required. The other arguments are bound as null when
    // missing, and the query then drops the condition that belongs to them.
    if (!material || !date)
        return 0.0;
    // Company or warehouse 0 (or null) means any.
    return sumOrZero(context.queryValue(QStringLiteral(
        "SELECT TOTAL(S.QUANTIDADE) FROM DURVO_MAT__SOLICITACAO_COMPRA S "
        " WHERE S.CODIGO_MATERIAL = ?1 "
        "   AND (COALESCE(?2, 0) = 0 OR S.CODIGO_ALMOXARIFADO = ?2) "
        "   AND (COALESCE(?3, 0) = 0 OR S.CODIGO_EMPRESA = ?3) "
        "   AND S.DATA < ?4 "
        "   AND S.APROVADO IN ('S', 'P') "
        "   AND S.ID_ITEM_COMPRA IS NULL "
        "   AND S.DATA_BAIXA IS NULL "
        "   AND NOT (S.ANO_SOLICITACAO = COALESCE(?5, -1) AND S.NUMERO_SOLICITACAO = COALESCE(?6, -1)) "
        "   AND NOT EXISTS (SELECT 1 FROM DURVO_MAT__ORDEM_COMPRA OC "
        "                    WHERE OC.ANO_ORDEM_COMPRA = S.ANO_PROCESSO "
        "                      AND OC.NUMERO_ORDEM_COMPRA = S.NUMERO_PROCESSO)"),
        {*material, warehouse ? QVariant(*warehouse) : QVariant(), company ? QVariant(*company) : QVariant(),
         std::floor(*date) + 1, year ? QVariant(*year) : QVariant(),
         requestNumber ? QVariant(*requestNumber) : QVariant()}));
}

QVariant valorUltimaCompra(RoutineContext &context, const QVariantList &args)
{
    const std::optional<double> material = number(args.value(0));
    const std::optional<double> date = days(args.value(1));
    const std::optional<double> company = number(args.value(2));
    // Missing arguments give null here, not 0 as in the quantity routines, so they cannot be
    // mistaken for a purchase at price 0.
    if (!material || !date || !company)
        return {};
    // The newest order up to the end of the given day wins, leaving out those with SITUACAO 'C'.
    // Orders issued at the same moment are ranked by year, number and item id, all descending, so
    // the result does not depend on the order in which SQLite finds the rows.
    return context.queryValue(QStringLiteral(
        "SELECT I.VALOR_UNITARIO FROM DURVO_MAT__ITEM_ORDEM_COMPRA I "
        "  JOIN DURVO_MAT__ORDEM_COMPRA OC ON OC.ANO_ORDEM_COMPRA = I.ANO_ORDEM_COMPRA "
        "                                 AND OC.NUMERO_ORDEM_COMPRA = I.NUMERO_ORDEM_COMPRA "
        " WHERE I.CODIGO_MATERIAL = ?1 AND OC.CODIGO_EMPRESA = ?2 AND OC.SITUACAO <> 'C' "
        "   AND OC.DATA_EMISSAO < ?3 "
        " ORDER BY OC.DATA_EMISSAO DESC, OC.ANO_ORDEM_COMPRA DESC, OC.NUMERO_ORDEM_COMPRA DESC, "
        "          I.ID_ITEM_COMPRA DESC LIMIT 1"),
        {*material, *company, std::floor(*date) + 1});
}

// --- DURVO_MAT.PKG_ORDEM_COMPRA -----------------------------------------------------------------

QVariant quantidadePendente(RoutineContext &context, const QVariantList &args)
{
    const std::optional<double> material = number(args.value(0));
    const std::optional<double> company = number(args.value(1));
    if (!material || !company)
        return 0.0;
    // MAX with two arguments is SQLite's scalar function, applied to each item before TOTAL adds
    // them up. An item received in excess counts as 0 and does not offset others: 10 ordered with
    // 4 received and 5 ordered with 8 received give 6, not 3. A null received quantity counts as
    // nothing received.
    return sumOrZero(context.queryValue(QStringLiteral(
        "SELECT TOTAL(MAX(I.QUANTIDADE - COALESCE(I.QUANTIDADE_RECEBIDA, 0), 0)) "
        "  FROM DURVO_MAT__ITEM_ORDEM_COMPRA I "
        "  JOIN DURVO_MAT__ORDEM_COMPRA OC ON OC.ANO_ORDEM_COMPRA = I.ANO_ORDEM_COMPRA "
        "                                 AND OC.NUMERO_ORDEM_COMPRA = I.NUMERO_ORDEM_COMPRA "
        " WHERE I.CODIGO_MATERIAL = ?1 AND OC.CODIGO_EMPRESA = ?2 AND OC.SITUACAO = 'A'"),
        {*material, *company}));
}

// --- connection hook ------------------------------------------------------------------------------

void prepareConnection(dbe::Connection &connection)
{
    // Without an SQLite handle the hook ends here, before the session company is set as well.
    sqlite3 *db = connection.sqliteHandle();
    if (!db)
        return;
    // Like Oracle's session-private temporary tables: every connection has its own rows and
    // none of them reaches the file.
    sqlite::exec(db, QStringLiteral(
        "CREATE TEMP TABLE IF NOT EXISTS DURVO__DURVO_SESSION ("
        "  NAME VARCHAR2(100), C_VALUE VARCHAR2(4000), N_VALUE NUMBER);"
        "CREATE TEMP TABLE IF NOT EXISTS DURVO_FIS__INCONSISTENCIA_CONTABILIZACAO ("
        "  ID_INCONSISTENCIA_PENDENTE NUMBER(10), CODIGO_EMPRESA NUMBER(4), DATA DATE,"
        "  CHAVE VARCHAR2(60), ESPECIE VARCHAR2(20), DOCUMENTO VARCHAR2(60),"
        "  DESCRICAO_ERRO VARCHAR2(4000));"));
    // A table known to the development schema serves as the sign. Another SQLite file still gets
    // the temporary tables and the session company, but not the NLS step, which reads a table that
    // such a file need not have.
    const bool isDevelopmentDatabase = sqlite::scalar(db, QStringLiteral(
        "SELECT 1 FROM main.sqlite_master WHERE type = 'table' AND name = 'DURVO_MAT__SOLICITACAO_COMPRA'"))
                                           .isValid();
    if (isDevelopmentDatabase) {
        // SQLite keeps this setting per connection and not in the file, and it is normally off, so
        // it has to be switched on for each new connection.
        sqlite::exec(db, QStringLiteral("PRAGMA foreign_keys = ON"));
        // The ERP's sessions are Brazilian from the start (the client's language), as
        // SET_NLS_PARAMETERS makes them again.
        applyNlsParameters(db);
    }

    // The session company starts from the connection's "DEFAULT COMPANY" parameter, or 1.
    bool ok = false;
    // A missing, empty or non-numeric parameter leaves ok false and leads to the default. A
    // parameter of "0" is a valid number and is kept as company 0.
    const double company = connection.param(QStringLiteral("DEFAULT COMPANY")).trimmed().toDouble(&ok);
    connection.routineState().insert(companyKey, ok ? company : defaultCompany);
}

} // namespace

// call_once lets this be called from several places or threads while the routines and the hook are
// registered a single time. The number after each name is its argument count; falhaCtbOnline has
// -1 and copes with a missing argument itself.
void registerRoutines()
{
    static std::once_flag once;
    std::call_once(once, [] {
        using dbe::registerRoutine;
        registerRoutine(QStringLiteral("DURVO.SET_NLS_PARAMETERS"), 0, setNlsParameters);
        registerRoutine(QStringLiteral("DURVO.PKG_DURVO.SET_EMPRESA"), 1, setEmpresa);
        registerRoutine(QStringLiteral("DURVO.PKG_DURVO.GET_EMPRESA"), 0, getEmpresa);
        // userRight takes a column besides the usual two parameters of a routine, so small lambdas
        // supply it for the three rights.
        registerRoutine(QStringLiteral("DURVO.PKG_DURVO.GET_NO_INSERT"), 0,
                        [](RoutineContext &c, const QVariantList &) { return userRight(c, "NO_INSERT"); });
        registerRoutine(QStringLiteral("DURVO.PKG_DURVO.GET_NO_UPDATE"), 0,
                        [](RoutineContext &c, const QVariantList &) { return userRight(c, "NO_UPDATE"); });
        registerRoutine(QStringLiteral("DURVO.PKG_DURVO.GET_NO_DELETE"), 0,
                        [](RoutineContext &c, const QVariantList &) { return userRight(c, "NO_DELETE"); });
        registerRoutine(QStringLiteral("DURVO.PKG_DURVO.GET_USUARIO"), 0, getUsuario);
        registerRoutine(QStringLiteral("DURVO.PERMISSAO_EMPRESA"), 1, permissaoEmpresa);
        registerRoutine(QStringLiteral("DURVO.PKG_ERRO.MENSAGEM_ERRO"), 1, mensagemErro);

        registerRoutine(QStringLiteral("DURVO_FIS.PKG_INCONSISTENCIA_CONTABIL.GRAVA_INCONSISTENCIA"), 0,
                        gravaInconsistencia);
        registerRoutine(QStringLiteral("DURVO_FIS.PKG_INCONSISTENCIA_CONTABIL.ZERA_INCONSISTENCIA"), 0,
                        zeraInconsistencia);
        registerRoutine(QStringLiteral("DURVO_FIS.PKG_TESTE_CONTABIL.FALHA_CTB_ONLINE"), -1, falhaCtbOnline);
        registerRoutine(QStringLiteral("DURVO_FIS.PKG_CONTA_CONTABIL.POSSUI_FILHOS"), 1, possuiFilhos);

        registerRoutine(QStringLiteral("DURVO_MAT.ESTOQUE_ATUAL_ALMOXARIFADO"), 3, estoqueAtualAlmoxarifado);
        registerRoutine(QStringLiteral("DURVO_MAT.SAIDAS"), 4, saidas);
        registerRoutine(QStringLiteral("DURVO_MAT.CUSTO_MEDIO"), 3, custoMedio);
        registerRoutine(QStringLiteral("DURVO_MAT.PKG_SOLICITACAO_COMPRA.CONSUMO_MEDIO_TRIMESTRE"), 3,
                        consumoMedioTrimestre);
        registerRoutine(QStringLiteral("DURVO_MAT.PKG_SOLICITACAO_COMPRA.QUANTIDADE_SOLICITACAO"), 6,
                        quantidadeSolicitacao);
        registerRoutine(QStringLiteral("DURVO_MAT.PKG_SOLICITACAO_COMPRA.VALOR_ULTIMA_COMPRA"), 3,
                        valorUltimaCompra);
        registerRoutine(QStringLiteral("DURVO_MAT.PKG_ORDEM_COMPRA.QUANTIDADE_PENDENTE"), 2, quantidadePendente);

        // The hook belongs with the routines: it creates the temporary table that
        // gravaInconsistencia and zeraInconsistencia use and sets the company that getEmpresa
        // returns before any SET_EMPRESA.
        dbe::registerConnectionHook(prepareConnection);
    });
}

} // namespace devdb

// C linkage keeps the symbol name free of C++ mangling, so it can be looked up by this exact name.
// A repeated call has no further effect because of call_once.
extern "C" void dbe_plugin_register(void)
{
    devdb::registerRoutines();
}
