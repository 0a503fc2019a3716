/*
 * Builds the SQL text behind a lookup search in two independent ways. One keeps the statement as a
 * list of lines: wrapStatement lays down two marker lines, and setWhereLine and setOrderByLine
 * later find those markers to swap the condition or the ordering. The other works on plain text:
 * findOuterClause scans for clause keywords outside parentheses, quotes and comments, and
 * toggleOrderBy rebuilds the statement from what it finds. No function remembers earlier calls, so
 * the current condition, ordering and direction are read back from the text itself.
 */
#include "lookup/LookupStatement.h"

#include <QCoreApplication>

#include "data/Utilities.h"
#include "engine/Errors.h"

namespace lookup {

namespace {

// Searches from the end because the caller's own SELECT is one of the lines and could contain the
// marker text; the wrapper's markers come after it. Returns -1 when no line matches.
qsizetype lastLineContaining(const QStringList &lines, const QString &marker)
{
    for (qsizetype i = lines.size() - 1; i >= 0; --i) {
        if (lines.at(i).contains(marker))
            return i;
    }
    return -1;
}

// The colon counts as a word character so that a bound parameter such as ":where" is not taken for
// the keyword.
bool isWordChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$') || c == QLatin1Char('#')
        || c == QLatin1Char(':');
}

// Walks a statement keeping track of what the current character belongs to.
class StatementScanner
{
public:
    // Only a reference is kept, so the text must outlive the scanner; a temporary string would
    // leave it dangling.
    explicit StatementScanner(const QString &text) : m_text(text) {}

    // Moves past what starts at `i` when it is quoted text, a quoted name, a comment or a
    // parenthesis; returns the next position to look at, or `i` when the character is plain
    // text at the current level.
    qsizetype skip(qsizetype i)
    {
        const QChar c = m_text.at(i);
        // A doubled quote needs no special case: in 'it''s' the first literal ends at the second
        // quote and the next call opens another at the third, so the scan still ends outside the
        // text.
        if (c == QLatin1Char('\'') || c == QLatin1Char('"'))
            return closing(i + 1, QString(c));
        if (startsAt(i, QStringLiteral("--"))) {
            const qsizetype end = m_text.indexOf(QLatin1Char('\n'), i);
            // Set only when no line break follows the comment. The position returned is then the
            // end of the text, so no later call can reset the flag.
            m_inLineComment = end < 0;
            return end < 0 ? m_text.size() : end;
        }
        if (startsAt(i, QStringLiteral("/*")))
            return closing(i + 2, QStringLiteral("*/"));
        if (c == QLatin1Char('(')) {
            ++m_depth;
            return i + 1;
        }
        if (c == QLatin1Char(')')) {
            // An unmatched ")" takes the depth below zero, and findOuterClause then matches
            // nothing until a "(" balances it.
            --m_depth;
            return i + 1;
        }
        return i;
    }

    int depth() const { return m_depth; }
    // Whether the text ends inside a "--" comment: anything appended on its line is commented.
    bool endsInLineComment() const { return m_inLineComment; }

private:
    bool startsAt(qsizetype i, const QString &what) const { return QStringView(m_text).mid(i).startsWith(what); }
    qsizetype closing(qsizetype from, const QString &end) const
    {
        const qsizetype at = m_text.indexOf(end, from);
        return at < 0 ? m_text.size() : at + end.size();
    }

    const QString &m_text;
    int m_depth = 0;
    bool m_inLineComment = false;
};

// The end of `keyword` when it is spelled at `i` (any case, blanks of any length between its
// words, no word character after it); -1 otherwise.
qsizetype keywordEnd(const QString &text, qsizetype i, const QStringList &words)
{
    qsizetype at = i;
    for (qsizetype w = 0; w < words.size(); ++w) {
        if (w > 0) {
            const qsizetype blanks = at;
            while (at < text.size() && text.at(at).isSpace())
                ++at;
            // At least one blank is required between words: "order   by" matches, "orderby" does
            // not, nor does a comment placed between the two words.
            if (at == blanks)
                return -1;
        }
        if (QStringView(text).mid(at, words.at(w).size()).compare(words.at(w), Qt::CaseInsensitive) != 0)
            return -1;
        at += words.at(w).size();
    }
    if (at < text.size() && isWordChar(text.at(at)))
        return -1;
    return at;
}

// The scan starts as plain text at the first character, so a fragment passed here must not begin
// inside a quote or comment.
bool endsInLineComment(const QString &text)
{
    StatementScanner scanner(text);
    for (qsizetype i = 0; i < text.size();) {
        const qsizetype next = scanner.skip(i);
        i = next == i ? i + 1 : next;
    }
    return scanner.endsInLineComment();
}

} // namespace

// Each position goes to the scanner first, and the keyword is tried only where the scanner did not
// move. In "select (select 1 from t where a = 1) from u where b = 2" the first "where" is passed
// at depth 1 and the second is returned.
ClauseAt findOuterClause(const QString &statement, const QString &keyword)
{
    const QStringList words = keyword.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    StatementScanner scanner(statement);
    for (qsizetype i = 0; i < statement.size();) {
        const qsizetype next = scanner.skip(i);
        if (next != i) {
            i = next;
            continue;
        }
        if (scanner.depth() == 0 && (i == 0 || !isWordChar(statement.at(i - 1)))) {
            const qsizetype end = keywordEnd(statement, i, words);
            if (end >= 0)
                return {i, end};
        }
        ++i;
    }
    return {};
}

// Everything before the outer "where" or "order by" is kept as it stands, and the rest is written
// again. For column N, "select * from t where a = 1" gains order by "N" ASC with its marker
// comment; the next call finds that text and writes DESC, and the one after finds no ASC and
// writes ASC again.
QString toggleOrderBy(const QString &statement, const QString &column)
{
    const QString quoted = quoteIdentifier(column);
    qsizetype bodyEnd = statement.size();
    if (statement.endsWith(QLatin1Char('\n')))
        --bodyEnd;
    const ClauseAt where = findOuterClause(statement, QStringLiteral("where"));
    ClauseAt order = findOuterClause(statement, QStringLiteral("order by"));
    if (where.found() && order.start < where.start)
        order = {};   // an ordering before the condition is no outer ordering of this statement

    const qsizetype headEnd = where.found() ? where.start : order.found() ? order.start : statement.size();
    QString text = statement.left(headEnd);
    if (where.found()) {
        // A GROUP BY or HAVING standing between the condition and the ordering is carried along as
        // part of the condition.
        const qsizetype conditionEnd = order.found() ? order.start : bodyEnd;
        const QString condition = statement.mid(where.end, conditionEnd - where.end).trimmed();
        text += QStringLiteral(" where ") + condition;
        // A condition ending in a "--" comment would swallow the ordering written after it.
        if (endsInLineComment(condition))
            text += QLatin1Char('\n');
    }
    const QString ordering = order.found() ? statement.mid(order.end, bodyEnd - order.end).trimmed() : QString();
    const QString ascending = QStringLiteral(" ASC /* ORDER ASC */");
    const QString descending = QStringLiteral(" DESC /* ORDER DESC */");
    // Matches the exact spelling this function writes, marker comment included; an ascending order
    // written by hand without that comment is first rewritten as ascending.
    const bool wasAscending = statement.contains(QStringLiteral(" order by ") + quoted + ascending);
    if (ordering != quoted)
        text += QStringLiteral(" order by ") + quoted + (wasAscending ? descending : ascending);
    return text;
}

QString quoteIdentifier(const QString &name)
{
    QString quoted = name;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

// The closing parenthesis is an element of its own, so once the lines are joined by line breaks, a
// "--" comment ending the statement cannot swallow it.
QStringList wrapStatement(const QString &statement, const QString &orderField)
{
    QStringList lines{QStringLiteral("SELECT * FROM ("), statement, QStringLiteral(")"), WhereMarker, OrderByMarker};
    if (!orderField.trimmed().isEmpty())
        lines << QStringLiteral("ORDER BY ") + quoteIdentifier(orderField.trimmed());
    return lines;
}

bool isLikeComparison(const QString &comparisonName)
{
    return comparisonName == QLatin1String("Contendo") || comparisonName == QLatin1String("Iniciado")
        || comparisonName == QLatin1String("Finalizado");
}

// Only the comparison becomes SQL text. "Iniciado" with "abc" gives "LIKE :VALOR_PESQUISA" and
// binds "abc%".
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
    // The name itself is copied into the SQL here, so only these six operators pass.
    static const QStringList plain{QStringLiteral("="), QStringLiteral("<"), QStringLiteral("<="),
                                   QStringLiteral(">"), QStringLiteral(">="), QStringLiteral("<>")};
    if (plain.contains(comparisonName))
        return {comparisonName + QLatin1Char(' ') + param, v};
    throw dbe::Error(QCoreApplication::translate("lookup::LookupDialog", "Comparação desconhecida: %1").arg(comparisonName));
}

// For text, the typed value must go through valueInCase with the same mode; Upper() on the column
// against a lower-case value would find nothing.
QString columnExpression(CaseMode mode, const QString &column, ColumnKind kind, const QString &comparisonName)
{
    const QString quoted = quoteIdentifier(column);
    if (kind == ColumnKind::Date)
        return isLikeComparison(comparisonName) ? quoted : QStringLiteral("TRUNC(") + quoted + QLatin1Char(')');
    if (kind == ColumnKind::Number)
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

// Everything from the ordering marker to the end is dropped, so nothing that must survive may
// follow it; the search condition stands above the marker and stays.
void setOrderByLine(QStringList &lines, const QString &column)
{
    const qsizetype order = lastLineContaining(lines, OrderByMarker);
    if (order >= 0)
        lines.erase(lines.begin() + order, lines.end());
    lines << OrderByMarker << QStringLiteral("ORDER BY ") + quoteIdentifier(column);
}

} // namespace lookup
