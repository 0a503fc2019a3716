// Result columns: Oracle's names for select items without an alias, and the date columns.
#include "engine/oracle/Rewriter.h"

namespace dbe::oracle::rewrite {

bool Rewriter::isDatePrimary(int first, int last) const
{
    if (!valid(first))
        return false;
    if (sym(first, QLatin1String("(")) && match(first) == last)
        return isDateExpression(first + 1, last - 1);
    if (kind(first) != TokenKind::Word)
        return false;
    const QStringView w = upper(first);
    if (oneOf(w, {"SYSDATE", "SYSTIMESTAMP"}))
        return first == last;
    if (oneOf(w, {"DATE", "TIMESTAMP"}) && last == first + 1)
        return true;
    if (!sym(first + 1, QLatin1String("(")) || match(first + 1) != last)
        return false;
    const int open = first + 1;
    const int argEnd = argumentEnd(open + 1, last);
    if (oneOf(w, {"ADD_MONTHS", "LAST_DAY", "TO_DATE", "NEXT_DAY"}))
        return true;
    if (oneOf(w, {"TRUNC", "ROUND"})) {
        if (argEnd + 1 < last && kind(argEnd + 2) == TokenKind::String)
            return isDateFormatLiteral(stringLiteralValue(text(argEnd + 2)));
        return isDateExpression(open + 1, argEnd);
    }
    if (oneOf(w, {"NVL", "COALESCE", "GREATEST", "LEAST"}))
        return isDateExpression(open + 1, argEnd);
    if (sameText(w, QLatin1String("CAST"))) {
        for (int i = last - 1; i > open; --i) {
            if (word(i, QLatin1String("AS")))
                return word(i + 1, QLatin1String("DATE")) || word(i + 1, QLatin1String("TIMESTAMP"));
        }
    }
    return false;
}

// A date plus or minus numbers; date - date is a number of days.
bool Rewriter::isDateExpression(int first, int last) const
{
    const int e = unaryPrimaryEnd(first);
    if (e < 0 || e > last || e != primaryEnd(first) || !isDatePrimary(first, e))
        return false;
    int i = e + 1;
    while (i <= last) {
        if (!sym(i, QLatin1String("+")) && !sym(i, QLatin1String("-")))
            return false;
        const int t = termEnd(i + 1);
        if (t < 0 || t > last)
            return false;
        if (sym(i, QLatin1String("-")) && primaryEnd(i + 1) == t && isDatePrimary(i + 1, t))
            return false;
        i = t + 1;
    }
    return true;
}

// Adds Oracle's name to each select item that has no alias, and notes the date columns.
void Rewriter::handleSelectList(int selectToken, bool collectDates, bool laterBranch)
{
    for (int s = selectToken + 1;
         word(s, QLatin1String("DISTINCT")) || word(s, QLatin1String("ALL")) || word(s, QLatin1String("UNIQUE")); ++s) {
        if (word(s, QLatin1String("UNIQUE")))
            replace(s, QStringLiteral("DISTINCT"));
    }
    int column = 0;
    for (const SelectItem &item : selectItems(selectToken)) {
        const int first = item.first;
        const int last = item.end;
        const int exprEnd = item.last;
        if (!item.star) {
            if (!item.aliased && !m_procedureCall) {
                // ' AS "name"', quotes in the name doubled.
                QString alias;
                alias.reserve(tok(last).begin + tok(last).length - tok(first).begin + AliasExtra);
                alias += QLatin1String(" AS \"");
                auto addName = [&alias](QStringView name) {
                    if (std::find(name.utf16(), name.utf16() + name.size(), u'"') == name.utf16() + name.size()) {
                        alias += name;
                        return;
                    }
                    for (QChar c : name) {
                        if (c == u'"')
                            alias += c;
                        alias += c;
                    }
                };
                if (chainEnd(first) == last && (kind(first) == TokenKind::Word || kind(first) == TokenKind::Quoted)
                    && !isRoutineChain(first, last)) {
                    // A column: Oracle names it after the column alone.
                    if (kind(last) == TokenKind::Word)
                        addName(upper(last));
                    else
                        addName(text(last).mid(1, text(last).size() - 2).toString().replace(QLatin1String("\"\""),
                                                                                            QLatin1String("\"")));
                } else {
                    for (int k = first; k <= last; ++k)
                        addName((kind(k) == TokenKind::Word || kind(k) == TokenKind::Parameter) ? upper(k) : text(k));
                }
                alias += u'"';
                // On the server a name in capitals is written in small letters, as every
                // reference to it is (the engine gives result names back in capitals).
                if (forPostgres() && alias.toUpper() == alias)
                    alias = alias.toLower();
                after(last, alias);
            }
            // A column of a table needs no mark: the engine types it by its declared type (in a
            // compound query, by the first branch's only).
            const bool tableColumn = !laterBranch && chainEnd(first) == exprEnd && !sym(exprEnd + 1, QLatin1String("("))
                && (kind(first) == TokenKind::Word || kind(first) == TokenKind::Quoted) && fromTablesOnly(selectToken);
            if (collectDates && exprEnd >= first
                && (isDateExpression(first, exprEnd) || (!tableColumn && exprType(first, exprEnd) == ValueType::Date)))
                m_result.dateColumns.insert(column);
        } else if (collectDates && last == first) {
            // SELECT * FROM (inline view): the view's date expressions are this list's columns.
            const std::vector<FromItem> from = fromItems(selectToken);
            if (from.size() == 1 && from.front().subquery >= 0) {
                const std::vector<SelectItem> items = selectItems(from.front().subquery);
                for (const SelectItem &viewItem : items) {
                    if (!viewItem.star && exprType(viewItem.first, viewItem.last) == ValueType::Date)
                        m_result.dateColumns.insert(column);
                    ++column;
                }
                --column;
            }
        }
        ++column;
    }
}

void Rewriter::nameResultColumns()
{
    // Every branch of a top-level compound query types the result: a column that is NULL in the
    // first branch and a date in a later one is a date, as Oracle types it.
    bool first = true;
    for (int s = 0; s < count(); ++s) {
        if (!word(s, QLatin1String("SELECT")))
            continue;
        const bool top = depth(s) == 0;
        handleSelectList(s, top, top && !first);
        if (top)
            first = false;
    }
}

} // namespace dbe::oracle::rewrite
