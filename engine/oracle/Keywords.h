#pragma once
// Inside the translator: word comparisons and the keyword classes the rewrite passes ask about.
// The classes come from a table built at compile time, so a lookup is a multiplication and one
// or two comparisons.

#include <QString>
#include <QStringView>
#include <array>
#include <initializer_list>
#include <string_view>

namespace dbe::oracle::rewrite {

// Exact comparison with an ASCII literal (keywords against words already in upper case, symbols).
Q_ALWAYS_INLINE bool sameText(QStringView text, QLatin1String keyword)
{
    if (text.size() != keyword.size())
        return false;
    const char16_t *t = text.utf16();
    const char *k = keyword.data();
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (t[i] != char16_t(static_cast<unsigned char>(k[i])))
            return false;
    }
    return true;
}

// Whether text is exactly one of the ASCII literals.
Q_ALWAYS_INLINE bool oneOf(QStringView text, std::initializer_list<std::string_view> literals)
{
    for (std::string_view literal : literals) {
        if (sameText(text, QLatin1String(literal.data(), qsizetype(literal.size()))))
            return true;
    }
    return false;
}


// Upper case of a word as toUpper() gives it; the ASCII case without Unicode tables.
QString upperWord(QStringView word);

// Whether a word is the keyword in upper case (words with other letters than ASCII ones can
// still be: toUpper() turns some of them into ASCII).
bool isKeyword(QStringView word, QLatin1String keyword);

// Whether a word (any case) is one of the keywords.
bool isOneOf(QStringView word, std::initializer_list<std::string_view> keywords);


enum KeywordFlag : unsigned char {
    ClauseWord = 1,
    NonOperand = 2,
    Compound = 4,
    SelectListEnd = 8,
    FromClauseEnd = 16,
};

// Words that end a table reference: whatever follows the table is not its alias.
constexpr std::string_view ClauseWords[] = {
    "WHERE", "SET", "ON", "USING", "JOIN", "LEFT", "RIGHT", "INNER", "OUTER", "FULL", "CROSS", "NATURAL",
    "GROUP", "ORDER", "HAVING", "UNION", "INTERSECT", "MINUS", "EXCEPT", "CONNECT", "START", "VALUES",
    "SELECT", "WITH", "LIMIT", "OFFSET", "FETCH", "FOR", "WINDOW", "RETURNING", "INDEXED", "NOT",
    "DEFAULT", "PARTITION", "SAMPLE", "PIVOT", "UNPIVOT", "WHEN", "THEN", "END", "ADD", "MODIFY",
    "RENAME", "DROP", "AS",
};

// Reserved words that never stand for a value: they end an operand, and are never an alias.
constexpr std::string_view NonOperandWords[] = {
    "AND", "OR", "NOT", "FROM", "WHERE", "SELECT", "THEN", "ELSE", "WHEN", "END", "IS", "IN", "LIKE",
    "BETWEEN", "AS", "ON", "BY", "GROUP", "ORDER", "HAVING", "UNION", "INTERSECT", "MINUS", "EXCEPT",
    "ALL", "DISTINCT", "UNIQUE", "ESCAPE", "INTO", "VALUES", "SET", "JOIN", "LEFT", "RIGHT", "INNER",
    "OUTER", "FULL", "CROSS", "USING", "WITH", "ASC", "DESC", "NULLS", "FOR", "CONNECT", "START",
    "PRIOR", "EXISTS", "ANY", "SOME", "RETURN", "CASE", "OVER", "WITHIN", "KEEP", "PARTITION",
    "UPDATE", "DELETE", "INSERT", "MERGE", "LIMIT", "OFFSET", "COLLATE", "GLOB", "REGEXP", "MATCH",
    "ISNULL", "NOTNULL",
};

constexpr std::string_view CompoundWords[] = {"UNION", "INTERSECT", "MINUS", "EXCEPT"};

// Words after which a select list ends.
constexpr std::string_view SelectListEndWords[] = {
    "FROM", "INTO", "UNION", "INTERSECT", "MINUS", "EXCEPT", "ORDER", "WHERE", "GROUP", "HAVING",
    "LIMIT", "WINDOW",
};

// Words that end the table list of a FROM clause.
constexpr std::string_view FromClauseEndWords[] = {
    "WHERE", "GROUP", "ORDER", "HAVING", "UNION", "INTERSECT", "MINUS", "EXCEPT", "CONNECT", "START",
    "FOR", "LIMIT", "WINDOW", "RETURNING", "SET",
};

// A keyword packed into a number: five bits a letter, so twelve letters fit. 0 is no keyword.
constexpr int PackedLetterBits = 5;
constexpr int MaxPackedLength = 12;

template<typename Char>
constexpr quint64 packWord(const Char *text, qsizetype size)
{
    if (size == 0 || size > MaxPackedLength)
        return 0;
    quint64 key = 0;
    for (qsizetype i = 0; i < size; ++i) {
        const auto c = static_cast<char16_t>(text[i]);
        if (c < u'A' || c > u'Z')
            return 0;
        key = (key << PackedLetterBits) | quint64(c - u'A' + 1);
    }
    return key;
}

constexpr std::size_t MaxKeywords = std::size(ClauseWords) + std::size(NonOperandWords) + std::size(CompoundWords)
    + std::size(SelectListEndWords) + std::size(FromClauseEndWords);

// Open addressing over packed keys, built by the compiler: a lookup is a multiplication and
// one or two comparisons. The table is kept at most half full.
constexpr std::size_t KeywordSlots = 512;
static_assert(KeywordSlots >= 2 * MaxKeywords);

constexpr std::size_t keywordSlot(quint64 key)
{
    return std::size_t((key * 0x9E3779B97F4A7C15ull) >> 55) & (KeywordSlots - 1);
}

struct KeywordTable
{
    std::array<quint64, KeywordSlots> keys{};
    std::array<unsigned char, KeywordSlots> flags{};
};

constexpr KeywordTable buildKeywordTable()
{
    KeywordTable table;
    auto add = [&](const auto &words, KeywordFlag flag) {
        for (std::string_view w : words) {
            const quint64 key = packWord(w.data(), qsizetype(w.size()));
            std::size_t slot = keywordSlot(key);
            while (table.keys[slot] != 0 && table.keys[slot] != key)
                slot = (slot + 1) & (KeywordSlots - 1);
            table.keys[slot] = key;
            table.flags[slot] |= flag;
        }
    };
    add(ClauseWords, ClauseWord);
    add(NonOperandWords, NonOperand);
    add(CompoundWords, Compound);
    add(SelectListEndWords, SelectListEnd);
    add(FromClauseEndWords, FromClauseEnd);
    return table;
}

inline constexpr KeywordTable Keywords = buildKeywordTable();

constexpr bool keywordsPack()
{
    auto packs = [](const auto &words) {
        for (std::string_view w : words) {
            if (packWord(w.data(), qsizetype(w.size())) == 0)
                return false;
        }
        return true;
    };
    return packs(ClauseWords) && packs(NonOperandWords) && packs(CompoundWords) && packs(SelectListEndWords)
        && packs(FromClauseEndWords);
}
static_assert(keywordsPack(), "every keyword packs to a non-zero key");

// The classes of a packed word.
Q_ALWAYS_INLINE unsigned char keywordFlagsOfKey(quint64 key)
{
    std::size_t slot = keywordSlot(key);
    while (Keywords.keys[slot] != 0) {
        if (Keywords.keys[slot] == key)
            return Keywords.flags[slot];
        slot = (slot + 1) & (KeywordSlots - 1);
    }
    return 0;
}

// Whether an upper-case name is one of the development database's schemas.
bool isKnownSchema(QStringView upperName);

// Date formats accepted by TRUNC and ROUND on dates; any other text is a number of digits.
bool isDateFormatLiteral(const QString &value);

} // namespace dbe::oracle::rewrite
