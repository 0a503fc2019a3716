#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>
#include <utility>

#include "engine/Field.h"

class QObject;

namespace dbe {
class Query;
class UpdateSql;
}

// The WHERE clause the criteria filter writes into a list statement. Values are always bound as
// parameters named CRITERIO_<criterion>_<value>; the SQL text carries only the names of the
// statement's own columns, quoted.
namespace framework {

// Makes query the in-memory criteria set (CONECTOR 2, CAMPO 30, OPERADOR 15, VALOR1 40, VALOR2
// 40 characters; it selects no row) with cached updates through update, whose statements are only
// comments, so criteria are added, changed and deleted without reaching the database.
void makeCriteriaSet(dbe::Query &query, dbe::UpdateSql &update);

// One criterion as the criteria set holds it.
struct Criterion
{
    QString conector;   // "E" or "OU"; ignored on the first criterion
    QString campo;      // a result column of the list statement
    QString operador;   // one of filterOperators()
    QString valor1;
    QString valor2;     // "ENTRE" only
};

// The comparison names, sorted as the dialog lists them.
QStringList filterOperators();
// The connector names.
QStringList filterConnectors();

enum class CriteriaError { None, InvalidDate, InvalidNumber, InvalidCriterion };

struct CriteriaClause
{
    QStringList lines;                             // WHERE marker, "WHERE ", one line per criterion
    QList<std::pair<QString, QVariant>> values;    // parameter name and bound value, in order
    CriteriaError error = CriteriaError::None;
    int failedCriterion = -1;                      // 0-based criterion the error is about
    int failedValue = 0;                           // its value box: 1 (VALOR1) or 2 (VALOR2)
};

// A number as the session writes it: decimal comma, and dots only between groups of three digits
// ("1.500,5", "1500,5", "1.500", "-2"). A decimal point is no decimal point: "1.5" is no number,
// so "1.5" and "1.500" never read as two kinds of number. nullopt for anything else.
std::optional<double> parseSessionNumber(const QString &text);

// A column of the list statement: its name and type.
struct FilterColumn
{
    QString name;
    dbe::FieldType type = dbe::FieldType::Unknown;
};

// Builds the clause of the criteria over the statement's columns. A criterion on a column the
// statement does not return, or with an unknown comparison, is InvalidCriterion; a date column
// with a value that is no "dd/mm/yyyy" date is InvalidDate; a number column with a value that is
// no number (parseSessionNumber; an empty value stays empty) is InvalidNumber. Dates compare whole
// days: "IGUAL", "ENTRE" (the last day included) and the other comparisons take every time of the
// days named. Text columns compare without regard to case: the column upper-cased in the SQL,
// the values bound upper-cased.
CriteriaClause criteriaClause(const QList<Criterion> &criteria, const QList<FilterColumn> &columns);

// A statement split at its filter markers: the lines before the last WHERE marker (the marker and
// the previous criteria dropped) and the ordering tail from the last ORDER BY marker on. A marker
// on the first line counts as none: that line is the statement itself.
struct FilterStatement
{
    QStringList head;
    QStringList tail;
};
FilterStatement splitFilterStatement(const QStringList &lines);

// A name in double quotes, inner double quotes doubled.
QString quotedName(const QString &name);

} // namespace framework
