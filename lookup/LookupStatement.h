#pragma once

#include <QString>
#include <QStringList>

// The statement of a lookup dialog as lines: the caller's SELECT wrapped so that a search
// condition and an ordering can be put after it and replaced, each on its own marker line.
namespace lookup {

inline const QString WhereMarker = QStringLiteral("/* Clausula WHERE */");
inline const QString OrderByMarker = QStringLiteral("/* Clausula ORDER BY */");
// The bound parameter that carries the typed value; the value never becomes SQL text.
inline const QString SearchParam = QStringLiteral("VALOR_PESQUISA");

// How the typed value and the searched column are compared.
enum class CaseMode { Upper, Lower, Exact };

// What a search writes: the comparison after the column and the value bound to SearchParam.
struct Predicate
{
    QString comparison;   // "LIKE :VALOR_PESQUISA", "< :VALOR_PESQUISA", ...
    QString value;
};

// A name as an identifier: in double quotes, a double quote inside doubled.
QString quoteIdentifier(const QString &name);

// "SELECT * FROM (", the statement, ")", both markers, and "ORDER BY" the quoted order column
// when one is given.
QStringList wrapStatement(const QString &statement, const QString &orderField);

// The comparison for a comparison name ("Contendo", "Iniciado", "Finalizado", "=", "<", ...)
// and the value to bind, trimmed of blanks and control characters; a "%" or "_" in the value
// keeps its LIKE meaning. Throws dbe::Error for an unknown name.
Predicate predicate(const QString &comparisonName, const QString &value);
// Whether the comparison is one of the LIKE ones ("Contendo", "Iniciado", "Finalizado").
bool isLikeComparison(const QString &comparisonName);

// What a result column holds, which decides how a search compares it.
enum class ColumnKind { Text, Number, Date };

// The searched column as the comparison sees it. Only text is compared in one case: numbers keep
// their own order ("9" < "10"). A date-time is compared by its day with "=", "<>", "<", "<=", ">"
// and ">=" (TRUNC of the column), so "= 12/05/2025" finds every time of that day and "<=" takes
// the whole day; with the LIKE comparisons it reads as its text ("dd/mm/yyyy").
QString columnExpression(CaseMode mode, const QString &column, ColumnKind kind, const QString &comparisonName);
QString valueInCase(CaseMode mode, const QString &value);

// Replaces the previous search condition (if any) by "WHERE" + condition, just before the
// ordering marker.
void setWhereLine(QStringList &lines, const QString &condition);
// Replaces the ordering (if any) by "ORDER BY" the quoted column.
void setOrderByLine(QStringList &lines, const QString &column);

// A clause keyword found in a statement: [start, end) covers the keyword itself.
struct ClauseAt
{
    qsizetype start = -1;
    qsizetype end = -1;
    bool found() const { return start >= 0; }
};

// The first occurrence of `keyword` ("where", "order by"; any case, any blanks between its
// words) at the statement's own level, as a whole word: one inside parentheses (a sub-select),
// quoted text, a quoted name or a comment belongs to something else and is skipped.
ClauseAt findOuterClause(const QString &statement, const QString &keyword);

// The first generation's title click: the statement with its outer ordering replaced by the
// quoted column, ascending, or descending when the statement was already ordered ascending by
// that column (written " ASC /* ORDER ASC */"), so clicks on one title alternate. The outer
// condition stays; a statement ordered by exactly that quoted column loses its ordering.
QString toggleOrderBy(const QString &statement, const QString &column);

} // namespace lookup
