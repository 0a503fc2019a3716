// Outer joins: Oracle's "a.x = b.y(+)" in WHERE becomes "LEFT JOIN b ON a.x = b.y" for
// comma-joined tables.
#include "engine/oracle/Rewriter.h"

#include <algorithm>

#include "engine/Errors.h"

namespace dbe::oracle::rewrite {

void Rewriter::rewriteOuterJoins()
{
    if (!hasOuterJoinMarker())
        return;
    for (int sel = 0; sel < count(); ++sel) {
        if (!word(sel, QLatin1String("SELECT")))
            continue;
        const SelectClauses clauses = selectClauses(sel);
        if (clauses.from < 0 || clauses.where < 0)
            continue;
        std::vector<JoinItem> items;
        if (!plainFromItems(clauses, &items))
            continue;
        const std::vector<std::pair<int, int>> conditions = whereConditions(clauses, depth(sel));
        if (!moveMarkedConditions(conditions, &items))
            continue;
        writeLeftJoins(clauses, &items);
    }
}

bool Rewriter::hasOuterJoinMarker() const
{
    for (int s = 0; s + 2 < count(); ++s) {
        if (sym(s, QLatin1String("(")) && sym(s + 1, QLatin1String("+")) && sym(s + 2, QLatin1String(")")))
            return true;
    }
    return false;
}

// FROM and WHERE of the SELECT at its own level, and where its WHERE ends.
Rewriter::SelectClauses Rewriter::selectClauses(int sel) const
{
    const int level = depth(sel);
    SelectClauses c{-1, -1, count()};
    for (int i = sel + 1; valid(i); ++i) {
        if (sym(i, QLatin1String("(")) && match(i) > 0) {
            i = match(i);
            continue;
        }
        if (depth(i) < level || sym(i, QLatin1String(")"))) {
            c.end = i;
            break;
        }
        if (!isWord(i))
            continue;
        const QStringView w = upper(i);
        if (sameText(w, QLatin1String("FROM")) && c.from < 0)
            c.from = i;
        else if (sameText(w, QLatin1String("WHERE")) && c.from >= 0 && c.where < 0)
            c.where = i;
        else if (oneOf(w, {"GROUP", "ORDER", "HAVING"}) || has(i, Compound) || sameText(w, QLatin1String("CONNECT"))) {
            c.end = i;
            break;
        }
    }
    return c;
}

// The table items of the FROM list, when it holds only plain comma-separated tables (two or more).
bool Rewriter::plainFromItems(const SelectClauses &clauses, std::vector<JoinItem> *items) const
{
    int itemStart = clauses.from + 1;
    for (int i = clauses.from + 1; i <= clauses.where; ++i) {
        if (sym(i, QLatin1String("(")) && match(i) > 0) {
            i = match(i);
            continue;
        }
        if (isWord(i) && sameText(upper(i), QLatin1String("JOIN")))
            return false;
        if (sym(i, QLatin1String(",")) || i == clauses.where) {
            JoinItem item{itemStart, i - 1, items->empty() ? -1 : itemStart - 1, QString(), {}};
            if (item.last < item.first)
                return false;
            const int nameToken = item.last;
            item.name = (kind(nameToken) == TokenKind::Word ? upper(nameToken) : text(nameToken)).toString();
            items->push_back(item);
            itemStart = i + 1;
        }
    }
    return items->size() >= 2;
}

// The top-level AND terms of the WHERE clause; none when an OR joins them.
std::vector<std::pair<int, int>> Rewriter::whereConditions(const SelectClauses &clauses, int level) const
{
    int condStart = clauses.where + 1;
    std::vector<std::pair<int, int>> conditions;
    for (int i = clauses.where + 1; i <= clauses.end; ++i) {
        if (i < clauses.end && sym(i, QLatin1String("(")) && match(i) > 0) {
            i = match(i);
            continue;
        }
        if (i == clauses.end || word(i, QLatin1String("AND"))) {
            if (i < clauses.end) {
                // "BETWEEN x AND y" keeps its AND.
                bool between = false;
                for (int k = i - 1; k >= condStart; --k) {
                    if (word(k, QLatin1String("BETWEEN"))) {
                        between = true;
                        break;
                    }
                    if (word(k, QLatin1String("AND")))
                        break;
                }
                if (between)
                    continue;
            }
            conditions.push_back({condStart, i - 1});
            condStart = i + 1;
        } else if (word(i, QLatin1String("OR")) && depth(i) == level) {
            conditions.clear();
            break;
        }
    }
    return conditions;
}

// Takes each condition with a (+) marker out of WHERE (it becomes "1 = 1") and gives it to the
// table its marked columns belong to, which becomes optional. False when none was marked.
bool Rewriter::moveMarkedConditions(const std::vector<std::pair<int, int>> &conditions, std::vector<JoinItem> *items)
{
    bool moved = false;
    for (const auto &[first, last] : conditions) {
        QString owner;
        for (int k = first; k + 2 <= last; ++k) {
            if (sym(k, QLatin1String("(")) && sym(k + 1, QLatin1String("+")) && sym(k + 2, QLatin1String(")"))) {
                // The column before the marker names the optional table.
                const int column = k - 1;
                if (sym(column - 1, QLatin1String(".")) && valid(column - 2)) {
                    owner = (kind(column - 2) == TokenKind::Word ? upper(column - 2) : text(column - 2)).toString();
                } else {
                    throw Error(QStringLiteral("Outer join (+) needs a qualified column: %1")
                                    .arg(originalText(first, last).simplified()));
                }
                dropRange(k, k + 2);
            }
        }
        if (owner.isEmpty())
            continue;
        auto it = std::find_if(items->begin(), items->end(), [&](const JoinItem &item) { return item.name == owner; });
        if (it == items->end())
            throw Error(QStringLiteral("Outer join (+) on an unknown table: %1").arg(owner));
        it->optional = true;
        it->conditions.append(render(first, last));
        replace(first, QStringLiteral("1 = 1"));
        for (int k = first; k <= last; ++k) {
            edit(k).prefix.clear();
            edit(k).suffix.clear();
            if (k > first)
                drop(k);
        }
        moved = true;
    }
    return moved;
}

// Plain tables first, then each optional table as a LEFT JOIN with its conditions.
void Rewriter::writeLeftJoins(const SelectClauses &clauses, std::vector<JoinItem> *items)
{
    QString joins;
    for (JoinItem &item : *items) {
        if (!item.optional)
            continue;
        joins += QStringLiteral(" LEFT JOIN ") + render(item.first, item.last) + QStringLiteral(" ON ")
            + item.conditions.join(QStringLiteral(" AND "));
        for (int k = item.first; k <= item.last; ++k) {
            edit(k) = Edit();
            drop(k);
        }
    }
    // Commas: keep one between consecutive remaining tables.
    bool firstKept = true;
    for (JoinItem &item : *items) {
        if (item.comma >= 0)
            drop(item.comma);
        if (item.optional)
            continue;
        if (!firstKept)
            before(item.first, QStringLiteral(", "));
        firstKept = false;
    }
    after(clauses.where - 1, joins);
    if (items->front().optional)
        throw Error(QStringLiteral("Outer join (+) on every table of the FROM list"));
}

} // namespace dbe::oracle::rewrite
