#include "lookup/LookupStatement.h"

#include <QCoreApplication>

#include "data/Utilities.h"
#include "engine/Errors.h"

namespace lookup {

namespace {

qsizetype lastLineContaining(const QStringList &lines, const QString &marker)
{
    for (qsizetype i = lines.size() - 1; i >= 0; --i) {
        if (lines.at(i).contains(marker))
            return i;
    }
    return -1;
}

} // namespace

QString quoteIdentifier(const QString &name)
{
    QString quoted = name;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QStringList wrapStatement(const QString &statement, const QString &orderField)
{
    QStringList lines{QStringLiteral("SELECT * FROM ("), statement, QStringLiteral(")"), WhereMarker, OrderByMarker};
    if (!orderField.trimmed().isEmpty())
        lines << QStringLiteral("ORDER BY ") + quoteIdentifier(orderField.trimmed());
    return lines;
}

Predicate predicate(const QString &comparisonName, const QString &value)
{
    const QString v = trimControl(value);
    const QString param = QLatin1Char(':') + SearchParam;
    const QString like = QStringLiteral("LIKE ") + param;
    if (comparisonName == QLatin1String("Contendo"))
        return {like, QLatin1Char('%') + v + QLatin1Char('%')};
    if (comparisonName == QLatin1String("Iniciado"))
        return {like, v + QLatin1Char('%')};
    if (comparisonName == QLatin1String("Finalizado"))
        return {like, QLatin1Char('%') + v};
    static const QStringList plain{QStringLiteral("="), QStringLiteral("<"), QStringLiteral("<="),
                                   QStringLiteral(">"), QStringLiteral(">="), QStringLiteral("<>")};
    if (plain.contains(comparisonName))
        return {comparisonName + QLatin1Char(' ') + param, v};
    throw dbe::Error(QCoreApplication::translate("lookup::LookupDialog", "Comparação desconhecida: %1").arg(comparisonName));
}

QString columnExpression(CaseMode mode, const QString &column, bool isText)
{
    const QString quoted = quoteIdentifier(column);
    if (!isText)
        return quoted;
    switch (mode) {
    case CaseMode::Upper:
        return QStringLiteral("Upper(") + quoted + QLatin1Char(')');
    case CaseMode::Lower:
        return QStringLiteral("Lower(") + quoted + QLatin1Char(')');
    case CaseMode::Exact:
        break;
    }
    return quoted;
}

QString valueInCase(CaseMode mode, const QString &value)
{
    switch (mode) {
    case CaseMode::Upper:
        return value.toUpper();
    case CaseMode::Lower:
        return value.toLower();
    case CaseMode::Exact:
        break;
    }
    return value;
}

void setWhereLine(QStringList &lines, const QString &condition)
{
    qsizetype where = lastLineContaining(lines, WhereMarker);
    const qsizetype order = lastLineContaining(lines, OrderByMarker);
    if (where < 0 || order < 0) {
        // A statement without markers gets them at its end.
        where = lines.size();
        lines << WhereMarker << OrderByMarker;
    } else if (order > where) {
        // The marker and the previous condition go; the ordering marker moves up to `where`.
        lines.remove(where, order - where);
    }
    lines.insert(where, WhereMarker);
    lines.insert(where + 1, QStringLiteral("WHERE ") + condition);
}

void setOrderByLine(QStringList &lines, const QString &column)
{
    const qsizetype order = lastLineContaining(lines, OrderByMarker);
    if (order >= 0)
        lines.erase(lines.begin() + order, lines.end());
    lines << OrderByMarker << QStringLiteral("ORDER BY ") + quoteIdentifier(column);
}

} // namespace lookup
