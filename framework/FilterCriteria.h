#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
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

enum class CriteriaError { None, InvalidDate, InvalidCriterion };

struct CriteriaClause
{
    QStringList lines;                             // WHERE marker, "WHERE ", one line per criterion
    QList<std::pair<QString, QVariant>> values;    // parameter name and bound value, in order
    CriteriaError error = CriteriaError::None;
};

// A column of the list statement: its name and type.
struct FilterColumn
{
    QString name;
    dbe::FieldType type = dbe::FieldType::Unknown;
};

// Builds the clause of the criteria over the statement's columns. A criterion on a column the
// statement does not return, or with an unknown comparison, is InvalidCriterion; a date column
// with a value that is no "dd/mm/yyyy" date is InvalidDate. Dates compare whole days: "IGUAL",
// "ENTRE" (the last day included) and the other comparisons take every time of the days named.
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
