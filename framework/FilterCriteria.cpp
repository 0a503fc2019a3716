#include "framework/FilterCriteria.h"

#include <QDate>
#include <algorithm>
#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>
#include <optional>

#include "engine/Query.h"
#include "engine/UpdateSql.h"
#include "framework/C_EntryGrid5.h"

namespace framework {

namespace {

const char *const CriteriaStatement =
    "SELECT CAST(NULL AS VARCHAR2(2)) CONECTOR, CAST(NULL AS VARCHAR2(30)) CAMPO, "
    "CAST(NULL AS VARCHAR2(15)) OPERADOR, CAST(NULL AS VARCHAR2(40)) VALOR1, "
    "CAST(NULL AS VARCHAR2(40)) VALOR2 FROM DUAL WHERE 1 = 0";

const QString Contendo = QStringLiteral("CONTENDO");
const QString Dentro = QStringLiteral("DENTRO");
const QString Diferente = QStringLiteral("DIFERENTE");
const QString Entre = QStringLiteral("ENTRE");
const QString Finalizado = QStringLiteral("FINALIZADO");
const QString Igual = QStringLiteral("IGUAL");
const QString Iniciado = QStringLiteral("INICIADO");
const QString Maior = QStringLiteral("MAIOR");
const QString MaiorIgual = QStringLiteral("MAIOR IGUAL");
const QString Menor = QStringLiteral("MENOR");
const QString MenorIgual = QStringLiteral("MENOR IGUAL");
const QString Nulo = QStringLiteral("NULO");

enum class ValueKind { Text, Date, Number };

ValueKind kindOf(dbe::FieldType type)
{
    switch (type) {
    case dbe::FieldType::DateTime:
        return ValueKind::Date;
    case dbe::FieldType::Float:
    case dbe::FieldType::Integer:
        return ValueKind::Number;
    default:
        return ValueKind::Text;
    }
}

std::optional<QDate> parseDate(const QString &text)
{
    const QDate date = QDate::fromString(text, QStringLiteral("d/M/yyyy"));
    if (!date.isValid())
        return std::nullopt;
    return date;
}

QVariant midnight(const QDate &date)
{
    return QDateTime(date, QTime(0, 0));
}

// The value of one element for a comparison that is no LIKE; nullopt for an invalid date or
// number. A number is bound as a number, so a numeric column compares as a number whatever the
// statement makes of its type (and every database reads it alike); an empty value binds null. Text
// is bound upper-cased, for the upper-cased column.
std::optional<QVariant> boundValue(const QString &text, ValueKind kind)
{
    switch (kind) {
    case ValueKind::Date:
        if (const auto date = parseDate(text))
            return midnight(*date);
        return std::nullopt;
    case ValueKind::Number:
        if (text.isEmpty())
            return QVariant();
        if (const auto number = parseSessionNumber(text))
            return QVariant(*number);
        return std::nullopt;
    case ValueKind::Text:
        break;
    }
    return QVariant(text.toUpper());
}

QString withoutQuotes(QString element)
{
    element = element.trimmed();
    if (element.size() >= 2 && element.startsWith(QLatin1Char('\'')) && element.endsWith(QLatin1Char('\'')))
        element = element.mid(1, element.size() - 2);
    return element;
}

// Builds one criterion's comparison; the parameters are appended to values.
class CriterionWriter
{
public:
    CriterionWriter(int number, QList<std::pair<QString, QVariant>> &values)
        : m_number(number), m_values(values)
    {
    }

    // Binds a value as the next parameter and returns its reference.
    QString bind(const QVariant &value)
    {
        const QString name = QStringLiteral("CRITERIO_%1_%2").arg(m_number).arg(++m_count);
        m_values.append({name, value});
        return QLatin1Char(':') + name;
    }

private:
    int m_number;
    int m_count = 0;
    QList<std::pair<QString, QVariant>> &m_values;
};

// The comparison of a date column: whole days, so a row later in the day of a bound still counts.
std::optional<QString> dateComparison(const QString &column, const Criterion &criterion, CriterionWriter &writer)
{
    const auto first = parseDate(criterion.valor1.trimmed());
    if (criterion.operador == Dentro) {
        QStringList refs;
        for (const QString &element : criterion.valor1.split(QLatin1Char(','))) {
            const auto day = parseDate(withoutQuotes(element));
            if (!day)
                return std::nullopt;
            refs << writer.bind(midnight(*day));
        }
        return QStringLiteral("TRUNC(%1) IN (%2)").arg(column, refs.join(QStringLiteral(", ")));
    }
    if (!first)
        return std::nullopt;
    const QVariant day = midnight(*first);
    const QVariant nextDay = midnight(first->addDays(1));
    if (criterion.operador == Entre) {
        const auto last = parseDate(criterion.valor2.trimmed());
        if (!last)
            return std::nullopt;
        const QString from = writer.bind(day);
        return QStringLiteral("%1 >= %2 AND %1 < %3").arg(column, from, writer.bind(midnight(last->addDays(1))));
    }
    if (criterion.operador == Igual) {
        const QString from = writer.bind(day);
        return QStringLiteral("%1 >= %2 AND %1 < %3").arg(column, from, writer.bind(nextDay));
    }
    if (criterion.operador == Diferente) {
        const QString from = writer.bind(day);
        return QStringLiteral("(%1 < %2 OR %1 >= %3)").arg(column, from, writer.bind(nextDay));
    }
    if (criterion.operador == Maior)
        return QStringLiteral("%1 >= %2").arg(column, writer.bind(nextDay));
    if (criterion.operador == MaiorIgual)
        return QStringLiteral("%1 >= %2").arg(column, writer.bind(day));
    if (criterion.operador == Menor)
        return QStringLiteral("%1 < %2").arg(column, writer.bind(day));
    if (criterion.operador == MenorIgual)
        return QStringLiteral("%1 < %2").arg(column, writer.bind(nextDay));
    // The LIKE comparisons: the text with its "%" is no date.
    return std::nullopt;
}

struct Comparison
{
    const char *sql;
    const char *prefix;   // LIKE wildcards around the value
    const char *suffix;
};

std::optional<Comparison> comparisonOf(const QString &operador)
{
    static const QList<std::pair<QString, Comparison>> comparisons{
        {Contendo, {"LIKE", "%", "%"}}, {Diferente, {"<>", "", ""}},      {Finalizado, {"LIKE", "%", ""}},
        {Igual, {"=", "", ""}},         {Iniciado, {"LIKE", "", "%"}},    {Maior, {">", "", ""}},
        {MaiorIgual, {">=", "", ""}},   {Menor, {"<", "", ""}},           {MenorIgual, {"<=", "", ""}}};
    for (const auto &[name, comparison] : comparisons) {
        if (name == operador)
            return comparison;
    }
    return std::nullopt;
}

// The comparison of a column that is no date, or nullopt with the error to report.
std::optional<QString> comparison(const QString &column, ValueKind kind, const Criterion &criterion,
                                  CriterionWriter &writer, CriteriaError &error, int &failedValue)
{
    if (criterion.operador == Nulo)
        return QStringLiteral("%1 IS NULL").arg(column);
    if (kind == ValueKind::Date) {
        auto text = dateComparison(column, criterion, writer);
        if (!text) {
            error = CriteriaError::InvalidDate;
            // The second box when the first one holds a date.
            failedValue = criterion.operador == Entre && parseDate(criterion.valor1.trimmed()) ? 2 : 1;
        }
        return text;
    }
    // Text compares without regard to case; the values are upper-cased when bound.
    const QString compared = kind == ValueKind::Text ? QStringLiteral("UPPER(%1)").arg(column) : column;
    const auto refuse = [&error, &failedValue](int value) {
        error = CriteriaError::InvalidNumber;
        failedValue = value;
        return std::optional<QString>();
    };
    if (criterion.operador == Dentro) {
        QStringList refs;
        for (const QString &element : criterion.valor1.split(QLatin1Char(','))) {
            const auto value = boundValue(withoutQuotes(element), kind);
            if (!value)
                return refuse(1);
            refs << writer.bind(*value);
        }
        return QStringLiteral("%1 IN (%2)").arg(compared, refs.join(QStringLiteral(", ")));
    }
    if (criterion.operador == Entre) {
        const auto from = boundValue(criterion.valor1.trimmed(), kind);
        if (!from)
            return refuse(1);
        const auto to = boundValue(criterion.valor2.trimmed(), kind);
        if (!to)
            return refuse(2);
        const QString fromRef = writer.bind(*from);
        return QStringLiteral("%1 BETWEEN %2 AND %3").arg(compared, fromRef, writer.bind(*to));
    }
    const auto known = comparisonOf(criterion.operador);
    if (!known) {
        error = CriteriaError::InvalidCriterion;
        return std::nullopt;
    }
    const QString value = criterion.valor1.trimmed();
    const bool like = QLatin1String(known->sql) == QLatin1String("LIKE");
    // A LIKE compares text: on a number column the database reads the number as its text.
    const auto bound = like ? std::optional<QVariant>(QLatin1String(known->prefix)
                                                      + (kind == ValueKind::Text ? value.toUpper() : value)
                                                      + QLatin1String(known->suffix))
                            : boundValue(value, kind);
    if (!bound)
        return refuse(1);
    return QStringLiteral("%1 %2 %3").arg(compared, QLatin1String(known->sql), writer.bind(*bound));
}

} // namespace

void makeCriteriaSet(dbe::Query &query, dbe::UpdateSql &update)
{
    query.setDatabaseName(QStringLiteral("Data_base"));
    query.setSql(QString::fromLatin1(CriteriaStatement));
    query.setCachedUpdates(true);
    update.modifySql = {QStringLiteral("/* inserido para permitir alterar */")};
    update.insertSql = {QStringLiteral("/* inserido para permitir inserir */")};
    update.deleteSql = {QStringLiteral("/* inserido para permitir excluir */")};
    query.setUpdateObject(&update);
}

std::optional<double> parseSessionNumber(const QString &text)
{
    static const QRegularExpression sessionNumber(
        QStringLiteral(R"(^[+-]?(?:(?:\d{1,3}(?:\.\d{3})+|\d+)(?:,\d+)?|,\d+)$)"));
    if (!sessionNumber.match(text).hasMatch())
        return std::nullopt;
    QString plain = text;
    plain.remove(QLatin1Char('.'));
    plain.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double value = QLocale::c().toDouble(plain, &ok);
    return ok ? std::optional<double>(value) : std::nullopt;
}

QStringList filterOperators()
{
    return {Contendo, Dentro, Diferente, Entre, Finalizado, Igual, Iniciado, Maior, MaiorIgual, Menor, MenorIgual, Nulo};
}

QStringList filterConnectors()
{
    return {QStringLiteral("E"), QStringLiteral("OU")};
}

QString quotedName(const QString &name)
{
    QString quoted = name;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

CriteriaClause criteriaClause(const QList<Criterion> &criteria, const QList<FilterColumn> &columns)
{
    CriteriaClause clause;
    for (int i = 0; i < criteria.size(); ++i) {
        const Criterion &criterion = criteria.at(i);
        const QString name = criterion.campo.trimmed();
        const auto column = std::find_if(columns.cbegin(), columns.cend(),
                                         [&name](const FilterColumn &c) { return c.name == name; });
        if (column == columns.cend()) {
            clause.error = CriteriaError::InvalidCriterion;
            clause.failedCriterion = i;
            return clause;
        }
        CriterionWriter writer(i + 1, clause.values);
        const auto text = comparison(quotedName(name), kindOf(column->type), criterion, writer, clause.error,
                                     clause.failedValue);
        if (!text) {
            clause.failedCriterion = i;
            return clause;
        }
        if (i == 0)
            clause.lines << QString::fromLatin1(WhereMarker) << QStringLiteral("WHERE ");
        const QString connector = i == 0 ? QString()
                                         : (criterion.conector.trimmed() == QLatin1String("OU") ? QStringLiteral("OR")
                                                                                                 : QStringLiteral("AND"));
        clause.lines << connector + QStringLiteral("  ") + *text;
    }
    return clause;
}

FilterStatement splitFilterStatement(const QStringList &lines)
{
    const auto lastWith = [](const QStringList &list, const char *marker) {
        qsizetype found = -1;
        for (qsizetype i = 0; i < list.size(); ++i) {
            if (list.at(i).contains(QLatin1String(marker)))
                found = i;
        }
        return found > 0 ? found : -1;
    };
    FilterStatement parts;
    parts.head = lines;
    if (const qsizetype orderBy = lastWith(parts.head, OrderByMarker); orderBy > 0) {
        parts.tail = parts.head.mid(orderBy);
        parts.head = parts.head.mid(0, orderBy);
    }
    if (const qsizetype where = lastWith(parts.head, WhereMarker); where > 0)
        parts.head = parts.head.mid(0, where);
    return parts;
}

} // namespace framework
