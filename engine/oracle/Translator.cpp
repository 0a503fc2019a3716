// Oracle SQL to SQLite: a tokenizer plus rewrite passes over the significant tokens of one
// statement. A pass replaces a token's text, drops it, or adds text before or after it; only the
// outer-join pass moves anything (a table and its conditions go after the FROM list, as text).
// Wrapping passes run innermost first (division before concatenation, result-column aliases
// last), so text added at a shared boundary nests correctly.
//
// Speed: a statement the connection has not seen is translated before SQLite prepares it, so the
// translation should cost well under the preparation. Tokens are views into the source, upper
// case is written once into one buffer, keyword classes come from a table built at compile time,
// and finished translations are shared by every connection of the process.
#include "engine/oracle/Translator.h"

#include <QHash>
#include <QVarLengthArray>
#include <algorithm>
#include <array>
#include <mutex>
#include <string_view>

#include "engine/Errors.h"
#include "engine/Routines.h"
#include "engine/SqlText.h"
#include "engine/oracle/Values.h"
#include "engine/oracle/Tokenizer.h"

namespace dbe::oracle {

namespace {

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
QString upperWord(QStringView word)
{
    QString out(word.size(), Qt::Uninitialized);
    QChar *p = out.data();
    for (qsizetype i = 0; i < word.size(); ++i) {
        const char16_t c = word[i].unicode();
        if (c >= 0x80)
            return word.toString().toUpper();
        p[i] = QChar(c >= u'a' && c <= u'z' ? char16_t(c - (u'a' - u'A')) : c);
    }
    return out;
}

// Whether a word is the keyword in upper case (words with other letters than ASCII ones can
// still be: toUpper() turns some of them into ASCII).
bool isKeyword(QStringView word, QLatin1String keyword)
{
    if (word.size() == keyword.size()) {
        bool ascii = true;
        for (qsizetype i = 0; i < word.size(); ++i) {
            char16_t c = word[i].unicode();
            if (c >= 0x80) {
                ascii = false;
                break;
            }
            if (c >= u'a' && c <= u'z')
                c = char16_t(c - (u'a' - u'A'));
            if (c != char16_t(static_cast<unsigned char>(keyword.data()[i])))
                return false;
        }
        if (ascii)
            return true;
    } else {
        bool ascii = true;
        for (QChar c : word)
            ascii = ascii && c.unicode() < 0x80;
        if (ascii)
            return false;
    }
    return sameText(upperWord(word), keyword);
}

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

constexpr KeywordTable Keywords = buildKeywordTable();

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

constexpr std::string_view KnownSchemas[] = {"DURVO", "DURVO_FIS", "DURVO_GER", "DURVO_MAN", "DURVO_MAT", "DURVO_RH"};

bool isKnownSchema(QStringView upperName)
{
    return std::any_of(std::begin(KnownSchemas), std::end(KnownSchemas), [&](std::string_view schema) {
        return sameText(upperName, QLatin1String(schema.data(), qsizetype(schema.size())));
    });
}

// Date formats accepted by TRUNC and ROUND on dates; any other text is a number of digits.
bool isDateFormatLiteral(const QString &value)
{
    static constexpr std::string_view formats[] = {
        "DD", "DDD", "J", "MM", "MON", "MONTH", "RM", "YYYY", "YYY", "YY", "Y", "YEAR", "SYYYY", "SYEAR",
        "Q", "HH", "HH12", "HH24", "MI", "D", "DY", "DAY", "IW", "WW", "W", "IYYY", "CC", "SCC",
    };
    const QString format = value.trimmed().toUpper();
    return std::any_of(std::begin(formats), std::end(formats), [&](std::string_view f) {
        return sameText(format, QLatin1String(f.data(), qsizetype(f.size())));
    });
}

// Edits of a typical statement (names, aliases, wrapped operands), made without growing.
constexpr int ExpectedEdits = 32;

// Room for ' AS ""' and a few doubled quotes around a result column's name.
constexpr int AliasExtra = 16;

// NUMBER(*) and INTEGER: Oracle's largest precision.
constexpr int MaxNumberPrecision = 38;

// Routines registered later change how a name without parentheses translates, so every answer
// a translation relied on is noted; a shared translation is reused only while they still hold.
struct RoutineAnswer
{
    QString name;
    bool routine;
};
thread_local std::vector<RoutineAnswer> *t_routineAnswers = nullptr;

bool routineKnown(const QString &qualifiedName)
{
    const bool known = isRoutine(qualifiedName);
    if (t_routineAnswers)
        t_routineAnswers->push_back({qualifiedName, known});
    return known;
}

struct Edit
{
    QString prefix;
    QString text;
    QString suffix;
    bool replaced = false;
};

struct StatementResult
{
    QString sql;
    QSet<int> dateColumns;
    bool isSelect = false;
};

// What the passes ask of a significant token, in one place.
struct SigToken
{
    int token;          // index in the token list
    int begin;
    int length;
    int upperBegin;     // words and parameters: their upper case in m_upper
    int upperLength;
    int match;          // the other parenthesis, or -1
    int depth;
    int edit;           // index of its edit, or -1
    TokenKind kind;
    unsigned char flags;
    bool hasHash;       // a word with '#', which SQLite takes only quoted
    bool moved;         // its upper case is longer or shorter than the word
    char16_t first;     // symbols: their one or two characters
    char16_t second;
};

// Significant tokens of a token list.
std::vector<int> significantIndexes(const std::vector<Token> &tokens)
{
    std::vector<int> sig;
    sig.reserve(tokens.size());
    for (size_t i = 0; i < tokens.size(); ++i) {
        if (isSignificant(tokens[i]))
            sig.push_back(int(i));
    }
    return sig;
}

// Output text written straight into a buffer (QString::append costs a call per token).
class Writer
{
public:
    explicit Writer(qsizetype capacity) : m_out(qMax<qsizetype>(capacity, 16), Qt::Uninitialized)
    {
        m_data = reinterpret_cast<char16_t *>(m_out.data());
    }
    Q_ALWAYS_INLINE void add(QStringView text)
    {
        const qsizetype n = text.size();
        if (m_used + n > m_out.size())
            grow(n);
        std::copy_n(text.utf16(), n, m_data + m_used);
        m_used += n;
    }
    Q_ALWAYS_INLINE void add(char16_t c)
    {
        if (m_used + 1 > m_out.size())
            grow(1);
        m_data[m_used++] = c;
    }
    QString take()
    {
        m_out.truncate(m_used);
        return std::move(m_out);
    }

private:
    void grow(qsizetype needed)
    {
        m_out.resize(qMax(m_out.size() * 2, m_used + needed));
        m_data = reinterpret_cast<char16_t *>(m_out.data());
    }

    QString m_out;
    char16_t *m_data = nullptr;
    qsizetype m_used = 0;
};

class Rewriter
{
public:
    Rewriter(const QString &sql, bool procedureCall, std::vector<Token> tokens = {});
    StatementResult run();

private:
    // --- token access ---------------------------------------------------------------------
    // The passes ask these thousands of times: inlined, a test against a literal folds to a
    // few comparisons.
    Q_ALWAYS_INLINE int count() const { return m_count; }
    Q_ALWAYS_INLINE const SigToken &info(int s) const { return m_info[size_t(s)]; }
    const Token &tok(int s) const { return m_tokens[size_t(info(s).token)]; }
    Q_ALWAYS_INLINE QStringView text(int s) const { return QStringView(m_src.utf16() + info(s).begin, info(s).length); }
    Q_ALWAYS_INLINE TokenKind kind(int s) const { return info(s).kind; }
    Q_ALWAYS_INLINE bool valid(int s) const { return unsigned(s) < unsigned(m_count); }
    Q_ALWAYS_INLINE bool isWord(int s) const { return valid(s) && kind(s) == TokenKind::Word; }
    Q_ALWAYS_INLINE QStringView upper(int s) const
    {
        return QStringView(m_upper.constData() + info(s).upperBegin, info(s).upperLength);
    }
    Q_ALWAYS_INLINE bool word(int s, QLatin1String keyword) const
    {
        return isWord(s) && sameText(upper(s), keyword);
    }
    Q_ALWAYS_INLINE bool sym(int s, QLatin1String symbol) const
    {
        if (!valid(s))
            return false;
        const SigToken &t = info(s);
        return t.kind == TokenKind::Symbol && t.length == symbol.size()
            && t.first == char16_t(static_cast<unsigned char>(symbol.data()[0]))
            && (symbol.size() == 1 || t.second == char16_t(static_cast<unsigned char>(symbol.data()[1])));
    }
    Q_ALWAYS_INLINE int match(int s) const { return info(s).match; }
    Q_ALWAYS_INLINE int depth(int s) const { return info(s).depth; }

    // --- edits ----------------------------------------------------------------------------
    void replace(int s, const QString &text)
    {
        Edit &e = edit(s);
        e.text = text;
        e.replaced = true;
    }
    void drop(int s) { replace(s, QString()); }
    void dropRange(int first, int last)
    {
        for (int s = first; s <= last; ++s)
            drop(s);
    }
    void wrap(int first, int last, const QString &open, const QString &close)
    {
        edit(first).prefix.prepend(open);
        edit(last).suffix.append(close);
    }
    void before(int s, const QString &text) { edit(s).prefix.prepend(text); }
    void after(int s, const QString &text) { edit(s).suffix.append(text); }
    // Few tokens change: their edits are made on first use.
    Edit &edit(int s)
    {
        SigToken &t = m_info[size_t(s)];
        if (t.edit < 0) {
            t.edit = int(m_edits.size());
            m_edits.emplace_back();
        }
        return m_edits[size_t(t.edit)];
    }
    bool replaced(int s) const { return info(s).edit >= 0 && m_edits[size_t(info(s).edit)].replaced; }
    QString render(int first, int last) const;
    QString originalText(int first, int last) const
    {
        const Token &a = tok(first);
        const Token &b = tok(last);
        return m_src.mid(a.begin, b.begin + b.length - a.begin).toString();
    }
    QString renderAll() const;
    void appendOutput(Writer &out, int s) const;

    // --- structure ------------------------------------------------------------------------
    using Parts = QVarLengthArray<QStringView, 4>;
    int chainEnd(int s) const;
    Parts chainParts(int first, int last) const;
    static QString joinParts(const Parts &parts);
    QString partsSqliteName(const Parts &parts, int first) const;
    Q_ALWAYS_INLINE bool has(int s, KeywordFlag flag) const { return (info(s).flags & flag) != 0; }
    Q_ALWAYS_INLINE bool isOperandWord(int s) const { return isWord(s) && !has(s, NonOperand); }
    bool isOperandEnd(int s) const;
    int primaryEnd(int s) const;
    int unaryPrimaryEnd(int s) const;
    int termEnd(int s) const;
    int primaryStartBackward(int e) const;
    int additiveStartBackward(int e) const;
    int caseEnd(int s) const;
    int caseStartBackward(int e) const;
    int topLevelArgCount(int open) const;
    int argumentEnd(int start, int close) const;

    // --- passes ---------------------------------------------------------------------------
    void resolveNames();
    int handleTable(int s, int expectKind);
    int handleChain(int s);
    bool isRoutineChain(int first, int last) const;
    void rewriteSpecialSyntax();
    void unqualifySetTargets();
    void rewriteCast(int s);
    void rewriteDivision();
    void rewriteConcatenation();
    void rewriteOuterJoins();
    void coerceParameters();
    void nameResultColumns();
    int handleSelectList(int selectToken, bool collectDates);
    bool isDateExpression(int first, int last) const;
    bool isDatePrimary(int first, int last) const;

    QString m_sql;
    QStringView m_src;
    std::vector<Token> m_tokens;
    std::vector<SigToken> m_info;
    int m_count = 0;
    QString m_upper;        // the source, words and parameters in upper case
    std::vector<Edit> m_edits;
    std::vector<bool> m_concatDone;
    bool m_procedureCall = false;
    StatementResult m_result;
};

Rewriter::Rewriter(const QString &sql, bool procedureCall, std::vector<Token> tokens)
    : m_sql(sql), m_src(m_sql), m_tokens(tokens.empty() ? tokenize(m_src) : std::move(tokens)),
      m_procedureCall(procedureCall)
{
    m_info.reserve(m_tokens.size());
    // The source with its words and parameters in upper case where they stand; an upper case of
    // another length (some non-ASCII letters) goes after the end.
    m_upper = QString(m_src.data(), m_src.size());
    char16_t *upperOut = reinterpret_cast<char16_t *>(m_upper.data());
    std::vector<int> open;
    int level = 0;
    for (size_t i = 0; i < m_tokens.size(); ++i) {
        const Token &t = m_tokens[i];
        if (!isSignificant(t))
            continue;
        SigToken info{int(i), t.begin, t.length, t.begin, t.length, -1, 0, -1, t.kind, 0, false, false, 0, 0};
        if (t.kind == TokenKind::Word || t.kind == TokenKind::Parameter) {
            char16_t *word = upperOut + t.begin;
            bool ascii = true;
            bool hash = false;
            for (int k = 0; k < t.length; ++k) {
                const char16_t c = word[k];
                ascii = ascii && c < 0x80;
                hash = hash || c == u'#';
                if (c >= u'a' && c <= u'z')
                    word[k] = char16_t(c - (u'a' - u'A'));
            }
            if (!ascii) {
                const QString u = m_src.mid(t.begin, t.length).toString().toUpper();
                if (u.size() == t.length) {
                    std::copy_n(u.utf16(), u.size(), word);
                } else {
                    info.upperBegin = int(m_upper.size());
                    info.upperLength = int(u.size());
                    m_upper += u;
                    upperOut = reinterpret_cast<char16_t *>(m_upper.data());
                    info.moved = true;
                }
                hash = u.contains(u'#');
            }
            if (t.kind == TokenKind::Word) {
                const quint64 key = packWord(upperOut + info.upperBegin, info.upperLength);
                info.flags = key ? keywordFlagsOfKey(key) : 0;
                info.hasHash = hash;
            }
        } else if (t.kind == TokenKind::Symbol) {
            const char16_t *src = m_src.utf16() + t.begin;
            info.first = src[0];
            info.second = t.length > 1 ? src[1] : 0;
        }
        const int s = int(m_info.size());
        if (t.kind == TokenKind::Symbol && t.length == 1 && info.first == u'(') {
            info.depth = level++;
            open.push_back(s);
        } else if (t.kind == TokenKind::Symbol && t.length == 1 && info.first == u')') {
            level = qMax(0, level - 1);
            info.depth = level;
            if (!open.empty()) {
                info.match = open.back();
                m_info[size_t(open.back())].match = s;
                open.pop_back();
            }
        } else {
            info.depth = level;
        }
        m_info.push_back(info);
    }
    const size_t n = m_info.size();
    m_count = int(n);
    m_edits.reserve(ExpectedEdits);
    m_concatDone.assign(n, false);
}

void Rewriter::appendOutput(Writer &out, int s) const
{
    static const Edit unchanged;
    const Edit &e = info(s).edit < 0 ? unchanged : m_edits[size_t(info(s).edit)];
    if (!e.prefix.isEmpty())
        out.add(e.prefix);
    if (e.replaced) {
        out.add(e.text);
    } else {
        switch (kind(s)) {
        case TokenKind::Word:
            // Oracle allows '#' in names, SQLite only inside quotes.
            if (info(s).hasHash) {
                out.add(u'"');
                out.add(upper(s));
                out.add(u'"');
            } else {
                out.add(upper(s));
            }
            break;
        case TokenKind::Parameter:
            out.add(upper(s));
            break;
        default:
            out.add(text(s));
            break;
        }
    }
    if (!e.suffix.isEmpty())
        out.add(e.suffix);
}

QString Rewriter::render(int first, int last) const
{
    Writer out(tok(last).begin + tok(last).length - tok(first).begin + 16);
    for (int s = first; s <= last; ++s) {
        if (s > first) {
            // Keep the blanks and comments between the two tokens.
            const Token &prev = tok(s - 1);
            const Token &cur = tok(s);
            out.add(m_src.mid(prev.begin + prev.length, cur.begin - prev.begin - prev.length));
        }
        appendOutput(out, s);
    }
    return out.take();
}

QString Rewriter::renderAll() const
{
    // Unchanged tokens, and the blanks and comments between them, are copied from the upper-case
    // source in runs; only the tokens with edits are written one by one.
    Writer out(m_src.size() + m_src.size() / 4 + 64);
    const QStringView base(m_upper.constData(), m_src.size());
    qsizetype run = 0;
    for (int s = 0; s < count(); ++s) {
        const SigToken &t = info(s);
        if (t.edit < 0 && !t.hasHash && !t.moved)
            continue;
        out.add(base.mid(run, t.begin - run));
        appendOutput(out, s);
        run = t.begin + t.length;
    }
    out.add(base.mid(run));
    return out.take();
}

int Rewriter::chainEnd(int s) const
{
    while (sym(s + 1, QLatin1String(".")) && valid(s + 2)
           && (kind(s + 2) == TokenKind::Word || kind(s + 2) == TokenKind::Quoted || sym(s + 2, QLatin1String("*"))))
        s += 2;
    return s;
}

Rewriter::Parts Rewriter::chainParts(int first, int last) const
{
    Parts parts;
    for (int s = first; s <= last; s += 2)
        parts.append(kind(s) == TokenKind::Word ? upper(s) : text(s));
    return parts;
}

QString Rewriter::joinParts(const Parts &parts)
{
    QString joined;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        if (i > 0)
            joined += u'.';
        joined += parts[i];
    }
    return joined;
}

// sqliteName() of the chain starting at first, without building the dotted name for words.
QString Rewriter::partsSqliteName(const Parts &parts, int first) const
{
    bool words = true;
    for (int k = 0; k < parts.size(); ++k)
        words = words && kind(first + 2 * k) == TokenKind::Word;
    if (!words)
        return sqliteName(joinParts(parts));
    qsizetype size = 2 * (parts.size() - 1);
    for (QStringView part : parts)
        size += part.size();
    QString name(size, Qt::Uninitialized);
    char16_t *out = reinterpret_cast<char16_t *>(name.data());
    for (qsizetype i = 0; i < parts.size(); ++i) {
        if (i > 0) {
            *out++ = u'_';
            *out++ = u'_';
        }
        out = std::copy_n(parts[i].utf16(), parts[i].size(), out);
    }
    return name;
}

bool Rewriter::isOperandEnd(int s) const
{
    if (!valid(s))
        return false;
    switch (kind(s)) {
    case TokenKind::Number:
    case TokenKind::String:
    case TokenKind::Parameter:
    case TokenKind::Quoted:
        return true;
    case TokenKind::Word:
        return sameText(upper(s), QLatin1String("END")) || !has(s, NonOperand);
    case TokenKind::Symbol:
        return sym(s, QLatin1String(")"));
    default:
        return false;
    }
}

int Rewriter::caseEnd(int s) const
{
    int nesting = 0;
    for (int i = s; i < count(); ++i) {
        if (word(i, QLatin1String("CASE")))
            ++nesting;
        else if (word(i, QLatin1String("END")) && --nesting == 0)
            return i;
    }
    return -1;
}

int Rewriter::caseStartBackward(int e) const
{
    int nesting = 0;
    for (int i = e; i >= 0; --i) {
        if (word(i, QLatin1String("END")))
            ++nesting;
        else if (word(i, QLatin1String("CASE")) && --nesting == 0)
            return i;
    }
    return -1;
}

// Last token of the primary expression starting at s (literal, parameter, column, function
// call with its OVER/WITHIN GROUP clause, parenthesised expression, CASE ... END), or -1.
int Rewriter::primaryEnd(int s) const
{
    if (!valid(s))
        return -1;
    int e = -1;
    switch (kind(s)) {
    case TokenKind::Number:
    case TokenKind::String:
    case TokenKind::Parameter:
        return s;
    case TokenKind::Quoted:
        e = chainEnd(s);
        break;
    case TokenKind::Symbol:
        if (!sym(s, QLatin1String("(")) || match(s) < 0)
            return -1;
        return match(s);
    case TokenKind::Word: {
        const QStringView w = upper(s);
        if (sameText(w, QLatin1String("CASE")))
            return caseEnd(s);
        if (oneOf(w, {"DATE", "TIMESTAMP"}) && valid(s + 1)
            && kind(s + 1) == TokenKind::String)
            return s + 1;
        if (has(s, NonOperand))
            return -1;
        e = chainEnd(s);
        if (sym(e + 1, QLatin1String("(")) && match(e + 1) > 0 && !sym(e + 2, QLatin1String("+"))) {
            e = match(e + 1);
            if (word(e + 1, QLatin1String("WITHIN")) && word(e + 2, QLatin1String("GROUP"))
                && sym(e + 3, QLatin1String("(")) && match(e + 3) > 0)
                e = match(e + 3);
            if ((word(e + 1, QLatin1String("OVER")) || word(e + 1, QLatin1String("KEEP")))
                && sym(e + 2, QLatin1String("(")) && match(e + 2) > 0)
                e = match(e + 2);
        }
        break;
    }
    default:
        return -1;
    }
    // Oracle's outer-join marker belongs to the column.
    if (sym(e + 1, QLatin1String("(")) && sym(e + 2, QLatin1String("+")) && sym(e + 3, QLatin1String(")")))
        e += 3;
    return e;
}

int Rewriter::unaryPrimaryEnd(int s) const
{
    while (sym(s, QLatin1String("+")) || sym(s, QLatin1String("-")) || word(s, QLatin1String("PRIOR")))
        ++s;
    return primaryEnd(s);
}

int Rewriter::termEnd(int s) const
{
    int e = unaryPrimaryEnd(s);
    while (e >= 0 && (sym(e + 1, QLatin1String("*")) || sym(e + 1, QLatin1String("/")))) {
        const int next = unaryPrimaryEnd(e + 2);
        if (next < 0)
            break;
        e = next;
    }
    return e;
}

// First token of the primary expression that ends at e, or -1.
int Rewriter::primaryStartBackward(int e) const
{
    if (!valid(e))
        return -1;
    switch (kind(e)) {
    case TokenKind::Number:
    case TokenKind::Parameter:
        return e;
    case TokenKind::String:
        if (word(e - 1, QLatin1String("DATE")) || word(e - 1, QLatin1String("TIMESTAMP")))
            return e - 1;
        return e;
    case TokenKind::Word:
    case TokenKind::Quoted: {
        if (word(e, QLatin1String("END")))
            return caseStartBackward(e);
        if (kind(e) == TokenKind::Word && has(e, NonOperand))
            return -1;
        int s = e;
        while (sym(s - 1, QLatin1String(".")) && valid(s - 2)
               && (kind(s - 2) == TokenKind::Word || kind(s - 2) == TokenKind::Quoted))
            s -= 2;
        return s;
    }
    case TokenKind::Symbol: {
        if (!sym(e, QLatin1String(")")) || match(e) < 0)
            return -1;
        int open = match(e);
        // column(+)
        if (open == e - 2 && sym(e - 1, QLatin1String("+")))
            return primaryStartBackward(open - 1);
        // f(...) OVER (...), f(...) WITHIN GROUP (...), f(...) KEEP (...)
        if (word(open - 1, QLatin1String("OVER")) || word(open - 1, QLatin1String("KEEP"))) {
            return primaryStartBackward(open - 2);
        }
        if (word(open - 1, QLatin1String("GROUP")) && word(open - 2, QLatin1String("WITHIN")))
            return primaryStartBackward(open - 3);
        if (valid(open - 1) && (isOperandWord(open - 1) || kind(open - 1) == TokenKind::Quoted)) {
            int s = open - 1;
            while (sym(s - 1, QLatin1String(".")) && valid(s - 2)
                   && (kind(s - 2) == TokenKind::Word || kind(s - 2) == TokenKind::Quoted))
                s -= 2;
            return s;
        }
        return open;
    }
    default:
        return -1;
    }
}

// First token of the additive-level expression (operands joined by + - * / ||) that ends at e.
int Rewriter::additiveStartBackward(int e) const
{
    int start = -1;
    while (true) {
        int s = primaryStartBackward(e);
        if (s < 0)
            return start;
        // Unary signs belong to the operand.
        while ((sym(s - 1, QLatin1String("+")) || sym(s - 1, QLatin1String("-"))) && !isOperandEnd(s - 2))
            --s;
        start = s;
        if (sym(s - 1, QLatin1String("+")) || sym(s - 1, QLatin1String("-")) || sym(s - 1, QLatin1String("*"))
            || sym(s - 1, QLatin1String("/")) || sym(s - 1, QLatin1String("||"))) {
            e = s - 2;
            continue;
        }
        return start;
    }
}

int Rewriter::argumentEnd(int start, int close) const
{
    for (int s = start; s < close; ++s) {
        if (sym(s, QLatin1String("(")) && match(s) > 0) {
            s = match(s);
            continue;
        }
        if (sym(s, QLatin1String(",")))
            return s - 1;
    }
    return close - 1;
}

int Rewriter::topLevelArgCount(int open) const
{
    const int close = match(open);
    if (close < 0 || close == open + 1)
        return 0;
    int args = 1;
    for (int s = open + 1; s < close; ++s) {
        if (sym(s, QLatin1String("(")) && match(s) > 0)
            s = match(s);
        else if (sym(s, QLatin1String(",")))
            ++args;
    }
    return args;
}

// --- names ----------------------------------------------------------------------------------

enum ExpectTable { ExpectNone, ExpectFrom, ExpectDml, ExpectName };

void Rewriter::resolveNames()
{
    struct Level
    {
        bool fromClause = false;
        bool functionCall = false;
    };
    std::vector<Level> levels(1);
    int expect = ExpectNone;

    for (int s = 0; s < count(); ++s) {
        if (sym(s, QLatin1String("("))) {
            levels.push_back({false, isOperandWord(s - 1) || kind(qMax(0, s - 1)) == TokenKind::Quoted});
            expect = ExpectNone;
            continue;
        }
        if (sym(s, QLatin1String(")"))) {
            if (levels.size() > 1)
                levels.pop_back();
            continue;
        }
        if (sym(s, QLatin1String(","))) {
            if (levels.back().fromClause)
                expect = ExpectFrom;
            continue;
        }
        if (kind(s) != TokenKind::Word)
            continue;

        if (expect != ExpectNone && (sameText(upper(s), QLatin1String("IF")) || sameText(upper(s), QLatin1String("NOT"))
                                     || sameText(upper(s), QLatin1String("EXISTS"))))
            continue;     // CREATE TABLE IF NOT EXISTS name
        if (expect != ExpectNone && !has(s, NonOperand)) {
            const int kindOfTable = expect;
            expect = ExpectNone;
            s = handleTable(s, kindOfTable);
            continue;
        }

        const QStringView w = upper(s);
        if (sameText(w, QLatin1String("FROM"))) {
            if (!levels.back().functionCall) {
                levels.back().fromClause = true;
                expect = word(s - 1, QLatin1String("DELETE")) ? ExpectDml : ExpectFrom;
            }
            continue;
        }
        if (sameText(w, QLatin1String("JOIN"))) {
            expect = ExpectFrom;
            continue;
        }
        if (sameText(w, QLatin1String("UPDATE"))) {
            if (!word(s - 1, QLatin1String("FOR")))
                expect = ExpectDml;
            continue;
        }
        if (sameText(w, QLatin1String("INTO"))) {
            expect = word(s - 1, QLatin1String("INSERT")) ? ExpectDml : ExpectName;
            continue;
        }
        if (sameText(w, QLatin1String("DELETE"))) {
            if (!word(s + 1, QLatin1String("FROM")) && valid(s + 1)) {
                // Oracle's "DELETE table".
                after(s, QStringLiteral(" FROM"));
                expect = ExpectDml;
            }
            continue;
        }
        if (oneOf(w, {"TABLE", "REFERENCES", "VIEW"})) {
            expect = ExpectName;
            continue;
        }
        if (has(s, FromClauseEnd))
            levels.back().fromClause = false;
        s = handleChain(s);
    }
}

int Rewriter::handleTable(int s, int expectKind)
{
    if (kind(s) != TokenKind::Word)
        return s;
    const int e = chainEnd(s);
    const Parts parts = chainParts(s, e);
    bool renamed = false;
    if (parts.size() == 2 && isKnownSchema(parts[0])) {
        replace(s, partsSqliteName(parts, s));
        dropRange(s + 1, e);
        renamed = true;
    }
    if (expectKind == ExpectName)
        return e;

    int a = e + 1;
    const bool hasAs = word(a, QLatin1String("AS"));
    if (hasAs)
        ++a;
    const bool hasAlias = valid(a)
        && (kind(a) == TokenKind::Quoted || (kind(a) == TokenKind::Word && !has(a, ClauseWord) && !has(a, NonOperand)));
    const QStringView bare = parts.last();
    if (expectKind == ExpectFrom) {
        if (!hasAlias && renamed)
            after(e, QLatin1Char(' ') + bare.toString());
    } else if (expectKind == ExpectDml) {
        // SQLite wants "AS" before the alias of an INSERT, UPDATE or DELETE target.
        if (hasAlias && !hasAs)
            before(a, QStringLiteral("AS "));
        else if (!hasAlias && renamed)
            after(e, QStringLiteral(" AS ") + bare.toString());
    }
    return hasAlias ? a : e;
}

int Rewriter::handleChain(int s)
{
    const int e = chainEnd(s);
    const bool call = sym(e + 1, QLatin1String("(")) && !sym(e + 2, QLatin1String("+"));
    if (e == s) {
        // A single word: only the pseudo-columns and MINUS change.
        if (sym(s - 1, QLatin1String(".")) || kind(s) != TokenKind::Word)
            return e;
        const QStringView w = upper(s);
        if (sameText(w, QLatin1String("MINUS")))
            replace(s, QStringLiteral("EXCEPT"));
        else if (!call && oneOf(w, {"SYSDATE", "SYSTIMESTAMP"}))
            replace(s, QStringLiteral("DBE_SYSDATE()"));
        else if (!call && sameText(w, QLatin1String("USER")))
            replace(s, QStringLiteral("DBE_USER()"));
        return e;
    }
    Parts parts = chainParts(s, e);
    const QStringView last = parts.last();

    if (parts.size() >= 2 && oneOf(last, {"NEXTVAL", "CURRVAL"})) {
        parts.removeLast();
        replace(s, QStringLiteral("DBE_%1(%2)").arg(last, quoteLiteral(joinParts(parts))));
        dropRange(s + 1, e);
        return e;
    }
    if (parts.size() >= 2 && isKnownSchema(parts[0])) {
        bool routine = call || routineKnown(joinParts(parts));
        if (parts.size() == 3 && !routine)
            routine = parts[1].startsWith(QLatin1String("PKG_"));
        if (parts.size() > 3) {
            return e;
        }
        if (routine) {
            replace(s, partsSqliteName(parts, s) + (call ? QString() : QStringLiteral("()")));
            dropRange(s + 1, e);
        } else if (parts.size() == 2) {
            replace(s, partsSqliteName(parts, s));
            dropRange(s + 1, e);
        } else {
            // schema.table.column: the table name is the column's qualifier.
            drop(s);
            drop(s + 1);
        }
        return e;
    }
    return e;
}

// schema.function or schema.package.function written without parentheses.
bool Rewriter::isRoutineChain(int first, int last) const
{
    if (first == last || !isWord(first) || !isKnownSchema(upper(first)))
        return false;
    const Parts parts = chainParts(first, last);
    if (parts.size() < 2 || parts.size() > 3 || !isKnownSchema(parts[0]))
        return false;
    return parts.size() == 2 || routineKnown(joinParts(parts)) || parts[1].startsWith(QLatin1String("PKG_"));
}

// --- special syntax -------------------------------------------------------------------------

void Rewriter::rewriteCast(int s)
{
    const int open = s + 1;
    const int close = match(open);
    if (close < 0)
        return;
    int as = -1;
    for (int i = open + 1; i < close; ++i) {
        if (sym(i, QLatin1String("(")) && match(i) > 0) {
            i = match(i);
            continue;
        }
        if (word(i, QLatin1String("AS")))
            as = i;
    }
    if (as < 0 || !isWord(as + 1))
        return;
    const QStringView type = upper(as + 1);
    QStringList sizes;
    if (sym(as + 2, QLatin1String("(")) && match(as + 2) > 0) {
        for (int i = as + 3; i < match(as + 2); ++i) {
            if (kind(i) == TokenKind::Number)
                sizes.append(text(i).toString());
            else if (sym(i, QLatin1String("*")))
                sizes.append(QString::number(MaxNumberPrecision));
        }
    }
    QString function;
    QString extra;
    if (oneOf(type, {"NUMBER", "NUMERIC", "DECIMAL", "DEC"})) {
        function = QStringLiteral("DBE_NUMBER");
        if (sizes.size() == 1)
            extra = QStringLiteral(", %1, 0").arg(sizes[0]);
        else if (sizes.size() >= 2)
            extra = QStringLiteral(", %1, %2").arg(sizes[0], sizes[1]);
    } else if (oneOf(type, {"INTEGER", "INT", "SMALLINT"})) {
        function = QStringLiteral("DBE_NUMBER");
        extra = QStringLiteral(", %1, 0").arg(MaxNumberPrecision);
    } else if (oneOf(type, {"FLOAT", "REAL", "DOUBLE", "BINARY_DOUBLE", "BINARY_FLOAT"})) {
        function = QStringLiteral("DBE_NUMBER");
    } else if (oneOf(type, {"VARCHAR2", "VARCHAR", "NVARCHAR2", "CHAR", "NCHAR"})) {
        function = QStringLiteral("DBE_VARCHAR");
        const bool fixed = oneOf(type, {"CHAR", "NCHAR"});
        const QString size = sizes.isEmpty() ? (fixed ? QStringLiteral("1") : QString()) : sizes[0];
        if (!size.isEmpty())
            extra = QStringLiteral(", %1, %2").arg(size, fixed ? QStringLiteral("1") : QStringLiteral("0"));
    } else if (oneOf(type, {"DATE", "TIMESTAMP"})) {
        function = QStringLiteral("TO_DATE");
    } else {
        return;
    }
    replace(s, function);
    replace(as, extra);
    dropRange(as + 1, close - 1);
}

void Rewriter::rewriteSpecialSyntax()
{
    for (int s = 0; s < count(); ++s) {
        switch (kind(s)) {
        case TokenKind::String: {
            const QStringView t = text(s);
            const QString value = stringLiteralValue(t);
            if (value.isEmpty()) {
                // Oracle has no empty string: '' is NULL.
                replace(s, QStringLiteral("NULL"));
            } else if (!t.startsWith(u'\'')) {
                replace(s, quoteLiteral(value));     // N'...', q'[...]'
            }
            if (word(s - 1, QLatin1String("DATE")) || word(s - 1, QLatin1String("TIMESTAMP"))) {
                bool ok = false;
                const double days = parseDateLiteral(value, &ok);
                if (!ok)
                    throw Error(QStringLiteral("ORA-01861: literal does not match format string"));
                drop(s - 1);
                replace(s, numberLiteral(days));
            }
            break;
        }
        case TokenKind::Word: {
            const QStringView w = upper(s);
            const bool call = sym(s + 1, QLatin1String("(")) && match(s + 1) > 0 && !sym(s - 1, QLatin1String("."));
            if (!call) {
                if (sameText(w, QLatin1String("FOR")) && word(s + 1, QLatin1String("UPDATE")) && depth(s) == 0) {
                    // Row locks mean nothing to a single-user file.
                    dropRange(s, count() - 1);
                    return;
                }
                break;
            }
            const int open = s + 1;
            const int close = match(open);
            if (sameText(w, QLatin1String("CAST"))) {
                rewriteCast(s);
            } else if (sameText(w, QLatin1String("LISTAGG"))) {
                replace(s, QStringLiteral("GROUP_CONCAT"));
                if (topLevelArgCount(open) == 1)
                    before(close, QStringLiteral(", ''"));
                if (word(close + 1, QLatin1String("WITHIN")) && word(close + 2, QLatin1String("GROUP"))
                    && sym(close + 3, QLatin1String("(")) && match(close + 3) > 0)
                    dropRange(close + 1, match(close + 3));
            } else if (sameText(w, QLatin1String("TO_CHAR")) && topLevelArgCount(open) == 1
                       && isDateExpression(open + 1, close - 1)) {
                // The session's date format (NLS_DATE_FORMAT of the ERP).
                before(close, QStringLiteral(", 'DD/MM/YYYY'"));
            } else if (sameText(w, QLatin1String("WM_CONCAT"))) {
                replace(s, QStringLiteral("GROUP_CONCAT"));
            } else if (sameText(w, QLatin1String("EXTRACT")) && isWord(open + 1)
                       && word(open + 2, QLatin1String("FROM"))) {
                replace(s, QStringLiteral("DBE_EXTRACT"));
                replace(open + 1, quoteLiteral(upper(open + 1)));
                replace(open + 2, QStringLiteral(","));
            } else if (sameText(w, QLatin1String("TRIM"))) {
                int from = -1;
                for (int i = open + 1; i < close; ++i) {
                    if (sym(i, QLatin1String("(")) && match(i) > 0)
                        i = match(i);
                    else if (word(i, QLatin1String("FROM")))
                        from = i;
                }
                if (from < 0)
                    break;
                // TRIM([LEADING|TRAILING|BOTH] [c] FROM s) -> DBE_TRIM(mode, c, s)
                replace(s, QStringLiteral("DBE_TRIM"));
                int first = open + 1;
                QString mode = QStringLiteral("'B'");
                if (word(first, QLatin1String("LEADING")) || word(first, QLatin1String("TRAILING"))
                    || word(first, QLatin1String("BOTH"))) {
                    mode = quoteLiteral(upper(first).left(1));
                    drop(first);
                    ++first;
                }
                after(open, mode + QStringLiteral(", "));
                replace(from, first == from ? QStringLiteral("' ',") : QStringLiteral(","));
            }
            break;
        }
        default:
            break;
        }
    }
}

// UPDATE t x SET x.col = ...: SQLite takes only bare column names as targets.
void Rewriter::unqualifySetTargets()
{
    if (!word(0, QLatin1String("UPDATE")))
        return;
    int s = 1;
    while (valid(s) && !(word(s, QLatin1String("SET")) && depth(s) == 0))
        ++s;
    bool atTarget = true;
    for (++s; valid(s); ++s) {
        if (depth(s) != 0)
            continue;
        if (word(s, QLatin1String("WHERE")) || word(s, QLatin1String("RETURNING")))
            return;
        if (sym(s, QLatin1String(","))) {
            atTarget = true;
            continue;
        }
        if (atTarget && (isWord(s) || kind(s) == TokenKind::Quoted)) {
            const int e = chainEnd(s);
            if (e > s && sym(e + 1, QLatin1String("=")))
                dropRange(s, e - 1);
            s = e;
        }
        atTarget = false;
    }
}

// Oracle divides numbers exactly: 7 / 2 is 3.5, and dividing by zero is an error. A text
// literal in arithmetic is converted as Oracle converts it (or fails with ORA-01722).
void Rewriter::rewriteDivision()
{
    auto isTextOperand = [&](int k) {
        return valid(k) && kind(k) == TokenKind::String && !word(k - 1, QLatin1String("DATE"))
            && !word(k - 1, QLatin1String("TIMESTAMP")) && !replaced(k);
    };
    for (int s = 0; s < count(); ++s) {
        const bool arithmetic = sym(s, QLatin1String("+")) || sym(s, QLatin1String("-")) || sym(s, QLatin1String("*"))
            || sym(s, QLatin1String("/"));
        if (!arithmetic || !isOperandEnd(s - 1))
            continue;
        for (int k : {s - 1, s + 1}) {
            if (isTextOperand(k))
                wrap(k, k, QStringLiteral("TO_NUMBER("), QStringLiteral(")"));
        }
    }
    for (int s = 0; s < count(); ++s) {
        if (!sym(s, QLatin1String("/")) || !isOperandEnd(s - 1))
            continue;
        const int first = s + 1;
        const int last = unaryPrimaryEnd(first);
        if (last < 0)
            continue;
        if (first == last && kind(first) == TokenKind::Number) {
            const QStringView t = text(first);
            bool ok = false;
            const double value = t.toDouble(&ok);
            if (ok && value != 0.0) {
                if (!t.contains(u'.') && !t.contains(u'e') && !t.contains(u'E'))
                    replace(first, t.toString() + QStringLiteral(".0"));
                continue;
            }
        }
        wrap(first, last, QStringLiteral("DBE_DIVISOR("), QStringLiteral(")"));
    }
}

// a || b: NULL counts as an empty string. In Oracle || binds like + and -, in SQLite tighter
// than everything, so each chain becomes one function call over its operands.
void Rewriter::rewriteConcatenation()
{
    for (int s = 0; s < count(); ++s) {
        if (!sym(s, QLatin1String("||")) || m_concatDone[size_t(s)])
            continue;
        const int start = additiveStartBackward(s - 1);
        if (start < 0)
            continue;
        int op = s;
        int end = -1;
        std::vector<int> operators;
        while (true) {
            const int e = termEnd(op + 1);
            if (e < 0)
                break;
            operators.push_back(op);
            end = e;
            if (sym(e + 1, QLatin1String("||"))) {
                op = e + 1;
                continue;
            }
            break;
        }
        if (end < 0)
            continue;
        for (int o : operators) {
            replace(o, QStringLiteral(","));
            m_concatDone[size_t(o)] = true;
        }
        wrap(start, end, QStringLiteral("DBE_CONCAT("), QStringLiteral(")"));
    }
}

// ":p = 0": a parameter bound as text meets a number with no column to give it a type; Oracle
// converts the text, SQLite would compare text with number and find them different.
void Rewriter::coerceParameters()
{
    auto isComparison = [&](int k) {
        return sym(k, QLatin1String("=")) || sym(k, QLatin1String("<>")) || sym(k, QLatin1String("!="))
            || sym(k, QLatin1String("^=")) || sym(k, QLatin1String("<")) || sym(k, QLatin1String(">"))
            || sym(k, QLatin1String("<=")) || sym(k, QLatin1String(">="));
    };
    // A lone operand: nothing of higher precedence glued to it.
    auto lone = [&](int k, int other) {
        const int outer = k < other ? k - 1 : k + 1;
        return !(sym(outer, QLatin1String("+")) || sym(outer, QLatin1String("-")) || sym(outer, QLatin1String("*"))
                 || sym(outer, QLatin1String("/")) || sym(outer, QLatin1String("||")) || sym(outer, QLatin1String(".")));
    };
    for (int s = 1; s + 1 < count(); ++s) {
        if (!isComparison(s))
            continue;
        for (const auto &[parameter, number] : {std::pair{s - 1, s + 1}, std::pair{s + 1, s - 1}}) {
            if (kind(parameter) == TokenKind::Parameter && kind(number) == TokenKind::Number && lone(parameter, s)
                && lone(number, s))
                wrap(parameter, parameter, QStringLiteral("TO_NUMBER("), QStringLiteral(")"));
        }
    }
}

// --- result columns -------------------------------------------------------------------------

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
// Returns the token where the select list ended.
int Rewriter::handleSelectList(int selectToken, bool collectDates)
{
    const int level = depth(selectToken);
    int s = selectToken + 1;
    while (word(s, QLatin1String("DISTINCT")) || word(s, QLatin1String("ALL")) || word(s, QLatin1String("UNIQUE"))) {
        if (word(s, QLatin1String("UNIQUE")))
            replace(s, QStringLiteral("DISTINCT"));
        ++s;
    }
    int column = 0;
    while (valid(s)) {
        const int first = s;
        int i = s;
        for (; valid(i); ++i) {
            if (sym(i, QLatin1String("(")) && match(i) > 0) {
                i = match(i);
                continue;
            }
            if (depth(i) < level || sym(i, QLatin1String(")")) || sym(i, QLatin1String(",")) || sym(i, QLatin1String(";")))
                break;
            if (isWord(i) && depth(i) == level && has(i, SelectListEnd))
                break;
        }
        const int last = i - 1;
        if (last >= first && !sym(last, QLatin1String("*"))) {
            // alias?
            int exprEnd = last;
            bool hasAlias = false;
            if (last > first && (kind(last) == TokenKind::Quoted || isOperandWord(last))) {
                if (word(last - 1, QLatin1String("AS"))) {
                    hasAlias = true;
                    exprEnd = last - 2;
                } else if (isOperandEnd(last - 1) && !sym(last - 1, QLatin1String("."))) {
                    hasAlias = true;
                    exprEnd = last - 1;
                }
            }
            if (!hasAlias && !m_procedureCall) {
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
                after(last, alias);
            }
            if (collectDates && exprEnd >= first && isDateExpression(first, exprEnd))
                m_result.dateColumns.insert(column);
        }
        ++column;
        if (sym(i, QLatin1String(","))) {
            s = i + 1;
            continue;
        }
        return i;
    }
    return s;
}

void Rewriter::nameResultColumns()
{
    bool first = true;
    for (int s = 0; s < count(); ++s) {
        if (!word(s, QLatin1String("SELECT")))
            continue;
        const bool collect = first && depth(s) == 0;
        if (depth(s) == 0)
            first = false;
        handleSelectList(s, collect);
    }
}

// Oracle's "a.x = b.y(+)" in WHERE becomes "LEFT JOIN b ON a.x = b.y" for comma-joined tables.
void Rewriter::rewriteOuterJoins()
{
    bool any = false;
    for (int s = 0; s + 2 < count(); ++s) {
        if (sym(s, QLatin1String("(")) && sym(s + 1, QLatin1String("+")) && sym(s + 2, QLatin1String(")"))) {
            any = true;
            break;
        }
    }
    if (!any)
        return;

    for (int sel = 0; sel < count(); ++sel) {
        if (!word(sel, QLatin1String("SELECT")))
            continue;
        const int level = depth(sel);
        // Find FROM and WHERE of this SELECT at its level.
        int from = -1;
        int where = -1;
        int end = count();
        for (int i = sel + 1; valid(i); ++i) {
            if (sym(i, QLatin1String("(")) && match(i) > 0) {
                i = match(i);
                continue;
            }
            if (depth(i) < level || sym(i, QLatin1String(")"))) {
                end = i;
                break;
            }
            if (!isWord(i))
                continue;
            const QStringView w = upper(i);
            if (sameText(w, QLatin1String("FROM")) && from < 0)
                from = i;
            else if (sameText(w, QLatin1String("WHERE")) && from >= 0 && where < 0)
                where = i;
            else if (oneOf(w, {"GROUP", "ORDER", "HAVING"})
                     || has(i, Compound) || sameText(w, QLatin1String("CONNECT"))) {
                end = i;
                break;
            }
        }
        if (from < 0 || where < 0)
            continue;

        // Table items of the FROM list: only plain comma-separated tables.
        struct Item
        {
            int first;
            int last;
            int comma;      // the comma before the item, or -1
            QString name;   // alias or bare table name
            QStringList conditions;
            bool optional = false;
        };
        std::vector<Item> items;
        bool plain = true;
        int itemStart = from + 1;
        for (int i = from + 1; i <= where; ++i) {
            if (sym(i, QLatin1String("(")) && match(i) > 0) {
                i = match(i);
                continue;
            }
            if (isWord(i) && (sameText(upper(i), QLatin1String("JOIN")))) {
                plain = false;
                break;
            }
            if (sym(i, QLatin1String(",")) || i == where) {
                Item item{itemStart, i - 1, items.empty() ? -1 : itemStart - 1, QString(), {}};
                if (item.last < item.first) {
                    plain = false;
                    break;
                }
                const int nameToken = item.last;
                item.name = (kind(nameToken) == TokenKind::Word ? upper(nameToken) : text(nameToken)).toString();
                items.push_back(item);
                itemStart = i + 1;
            }
        }
        if (!plain || items.size() < 2)
            continue;

        // Conditions: top-level AND terms of the WHERE clause.
        int condStart = where + 1;
        std::vector<std::pair<int, int>> conditions;
        for (int i = where + 1; i <= end; ++i) {
            if (i < end && sym(i, QLatin1String("(")) && match(i) > 0) {
                i = match(i);
                continue;
            }
            if (i == end || word(i, QLatin1String("AND"))) {
                if (i < end && word(i, QLatin1String("AND"))) {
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
                if (word(i, QLatin1String("OR")))
                    break;
                conditions.push_back({condStart, i - 1});
                condStart = i + 1;
            } else if (word(i, QLatin1String("OR")) && depth(i) == level) {
                conditions.clear();
                break;
            }
        }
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
            auto it = std::find_if(items.begin(), items.end(), [&](const Item &item) { return item.name == owner; });
            if (it == items.end())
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
        if (!moved)
            continue;
        // Plain tables first, then each optional table as a LEFT JOIN.
        QString joins;
        for (Item &item : items) {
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
        for (Item &item : items) {
            if (item.comma >= 0)
                drop(item.comma);
            if (item.optional)
                continue;
            if (!firstKept)
                before(item.first, QStringLiteral(", "));
            firstKept = false;
        }
        after(where - 1, joins);
        if (items.front().optional)
            throw Error(QStringLiteral("Outer join (+) on every table of the FROM list"));
    }
}

StatementResult Rewriter::run()
{
    if (count() > 0) {
        m_result.isSelect = word(0, QLatin1String("SELECT")) || word(0, QLatin1String("WITH"))
            || (sym(0, QLatin1String("(")) && word(1, QLatin1String("SELECT")));
    }
    resolveNames();
    rewriteSpecialSyntax();
    unqualifySetTargets();
    // "(SELECT ...) MINUS (SELECT ...)": SQLite takes no parentheses around compound members.
    std::vector<bool> member(size_t(count()), false);
    auto makeMember = [&](int open) {
        if (!member[size_t(open)])
            before(open, QStringLiteral("SELECT * FROM "));
        member[size_t(open)] = true;
    };
    for (int s = 0; s < count(); ++s) {
        if (!isWord(s) || !has(s, Compound))
            continue;
        // The group before the operator is a member only when it starts the member; otherwise it
        // is a subquery inside the member ("... = (SELECT MAX(...)) UNION ALL ...").
        const int prev = s - 1;
        if (sym(prev, QLatin1String(")")) && match(prev) >= 0 && word(match(prev) + 1, QLatin1String("SELECT"))) {
            const int open = match(prev);
            const int before_ = open - 1;
            if (!valid(before_) || sym(before_, QLatin1String("(")) || word(before_, QLatin1String("ALL"))
                || (isWord(before_) && has(before_, Compound)))
                makeMember(open);
        }
        int next = s + 1;
        if (word(next, QLatin1String("ALL")))
            ++next;
        if (sym(next, QLatin1String("(")) && word(next + 1, QLatin1String("SELECT")))
            makeMember(next);
    }
    rewriteDivision();
    rewriteConcatenation();
    rewriteOuterJoins();
    for (int s = 0; s + 2 < count(); ++s) {
        if (sym(s, QLatin1String("(")) && sym(s + 1, QLatin1String("+")) && sym(s + 2, QLatin1String(")"))
            && !replaced(s))
            throw Error(QStringLiteral("Outer join (+) is translated only in the WHERE conditions of comma-joined "
                                       "tables: %1").arg(firstLine(m_sql)));
    }
    coerceParameters();
    nameResultColumns();
    m_result.sql = renderAll();
    return m_result;
}

// --- statements and blocks ------------------------------------------------------------------

QString firstWordOf(const std::vector<Token> &tokens, QStringView sql, size_t *index = nullptr)
{
    for (size_t i = 0; i < tokens.size(); ++i) {
        if (!isSignificant(tokens[i]))
            continue;
        if (index)
            *index = i;
        return tokens[i].kind == TokenKind::Word ? tokenText(sql, tokens[i]).toString().toUpper() : QString();
    }
    return QString();
}

QString sequenceStatement(const QString &sql, bool create)
{
    const std::vector<Token> tokens = tokenize(sql);
    const std::vector<int> sig = significantIndexes(tokens);
    auto up = [&](size_t k) {
        return k < sig.size() ? tokenText(sql, tokens[size_t(sig[k])]).toString().toUpper() : QString();
    };
    // CREATE SEQUENCE name ... / DROP SEQUENCE name
    QString name;
    size_t k = 2;
    while (k < sig.size()) {
        name += up(k);
        if (sameText(up(k + 1), QLatin1String("."))) {
            name += QLatin1Char('.');
            k += 2;
            continue;
        }
        ++k;
        break;
    }
    if (!create)
        return QStringLiteral("DELETE FROM DBE_SEQUENCES WHERE NAME = %1").arg(quoteLiteral(name));
    QString start = QStringLiteral("1");
    QString increment = QStringLiteral("1");
    for (; k < sig.size(); ++k) {
        const QString w = up(k);
        auto number = [&](size_t at) {
            QString value = up(at);
            if (oneOf(value, {"-", "+"}))
                value += up(at + 1);
            return value;
        };
        if (sameText(w, QLatin1String("START")) && sameText(up(k + 1), QLatin1String("WITH")))
            start = number(k + 2);
        else if (sameText(w, QLatin1String("INCREMENT")) && sameText(up(k + 1), QLatin1String("BY")))
            increment = number(k + 2);
    }
    return QStringLiteral("INSERT INTO DBE_SEQUENCES (NAME, LAST_VALUE, INCREMENT_BY) VALUES (%1, %2 - (%3), %3)")
        .arg(quoteLiteral(name), start, increment);
}

bool isOneOf(QStringView word, std::initializer_list<std::string_view> keywords)
{
    return std::any_of(keywords.begin(), keywords.end(), [&](std::string_view k) {
        return isKeyword(word, QLatin1String(k.data(), qsizetype(k.size())));
    });
}

// tokens and sig: the statement's tokens and their significant ones, when known already.
StatementResult translateStatement(const QString &sql, bool inBlock, std::vector<Token> tokens = {},
                                   std::vector<int> sig = {})
{
    if (tokens.empty()) {
        tokens = tokenize(sql);
        sig = significantIndexes(tokens);
    }
    // Words only: the k-th significant token is the keyword.
    auto isWordAt = [&](size_t k) { return k < sig.size() && tokens[size_t(sig[k])].kind == TokenKind::Word; };
    auto wordAt = [&](size_t k) { return isWordAt(k) ? tokenText(sql, tokens[size_t(sig[k])]) : QStringView(); };
    auto is = [&](size_t k, QLatin1String keyword) { return isWordAt(k) && isKeyword(wordAt(k), keyword); };
    StatementResult result;
    if (is(0, QLatin1String("SET")) && is(1, QLatin1String("ROLE"))) {
        // Roles do not exist on the development database (and the password never leaves here).
        result.sql = QStringLiteral("SELECT 1");
        return result;
    }
    if (is(0, QLatin1String("ALTER")) && is(1, QLatin1String("SESSION"))) {
        result.sql = QStringLiteral("SELECT 1");
        return result;
    }
    if (is(0, QLatin1String("COMMENT")) && is(1, QLatin1String("ON"))) {
        result.sql = QStringLiteral("SELECT 1");
        return result;
    }
    if ((is(0, QLatin1String("CREATE")) || is(0, QLatin1String("DROP"))) && is(1, QLatin1String("SEQUENCE"))) {
        result.sql = sequenceStatement(sql, is(0, QLatin1String("CREATE")));
        return result;
    }
    if (is(0, QLatin1String("EXECUTE")) && is(1, QLatin1String("IMMEDIATE")))
        throw Error(QStringLiteral("Dynamic SQL is not supported on the development database: %1").arg(firstLine(sql)));

    const bool callWord = isWordAt(0) && isOneOf(wordAt(0), {"CALL", "EXEC", "EXECUTE"});
    const bool call = callWord
        || (inBlock
            && !(isWordAt(0)
                 && isOneOf(wordAt(0), {"SELECT", "WITH", "INSERT", "UPDATE", "DELETE", "MERGE", "COMMIT", "ROLLBACK",
                                        "SAVEPOINT", "SET", "LOCK"})));
    if (call) {
        // A procedure call: SQLite runs it as a function in a SELECT.
        size_t first = callWord ? 1 : 0;
        if (first >= sig.size())
            throw Error(QStringLiteral("Procedure call without a name: %1").arg(firstLine(sql)));
        for (size_t k = 0; k < sig.size(); ++k) {
            const Token &t = tokens[size_t(sig[k])];
            if (t.kind == TokenKind::Symbol && sameText(tokenText(sql, t), QLatin1String(":=")))
                throw Error(QStringLiteral("PL/SQL assignments are not supported on the development database: %1")
                                .arg(firstLine(sql)));
        }
        const bool refused = isWordAt(first)
            && isOneOf(wordAt(first), {"IF", "LOOP", "FOR", "WHILE", "BEGIN", "DECLARE", "RAISE", "RETURN", "EXIT",
                                       "CASE", "GOTO", "OPEN", "FETCH", "CLOSE"});
        if (refused || tokens[size_t(sig[first])].kind != TokenKind::Word)
            throw Error(QStringLiteral("PL/SQL statement not supported on the development database: %1").arg(firstLine(sql)));
        const Token &nameToken = tokens[size_t(sig[first])];
        QString callText = sql.mid(nameToken.begin).trimmed();
        // The name ends where the chain of identifiers ends.
        size_t last = first;
        while (last + 2 < sig.size() && tokenText(sql, tokens[size_t(sig[last + 1])]) == QLatin1String("."))
            last += 2;
        const bool hasArguments = last + 1 < sig.size() && tokenText(sql, tokens[size_t(sig[last + 1])]) == QLatin1String("(");
        if (!hasArguments) {
            const Token &end = tokens[size_t(sig[last])];
            callText = sql.mid(nameToken.begin, end.begin + end.length - nameToken.begin) + QStringLiteral("()")
                + sql.mid(end.begin + end.length);
        }
        Rewriter rewriter(QStringLiteral("SELECT ") + callText.trimmed(), true);
        result = rewriter.run();
        result.isSelect = false;
        result.dateColumns.clear();
        return result;
    }
    Rewriter rewriter(sql, false, std::move(tokens));
    return rewriter.run();
}

// Splits at top-level semicolons; returns the pieces with their text.
QStringList splitStatements(const QString &sql, const std::vector<Token> &tokens, size_t from, size_t to)
{
    QStringList pieces;
    int level = 0;
    int start = from < tokens.size() ? tokens[from].begin : int(sql.size());
    for (size_t i = from; i < to; ++i) {
        const Token &t = tokens[i];
        if (t.kind != TokenKind::Symbol)
            continue;
        const QStringView s = tokenText(sql, t);
        if (sameText(s, QLatin1String("(")))
            ++level;
        else if (sameText(s, QLatin1String(")")))
            level = qMax(0, level - 1);
        else if (sameText(s, QLatin1String(";")) && level == 0) {
            pieces.append(sql.mid(start, t.begin - start));
            start = t.begin + 1;
        }
    }
    const int end = to < tokens.size() ? tokens[to].begin : int(sql.size());
    if (end > start)
        pieces.append(sql.mid(start, end - start));
    return pieces;
}

} // namespace

const QStringList &knownSchemas()
{
    static const QStringList schemas{QStringLiteral("DURVO"),     QStringLiteral("DURVO_MAT"),
                                     QStringLiteral("DURVO_FIS"), QStringLiteral("DURVO_GER"),
                                     QStringLiteral("DURVO_RH"),  QStringLiteral("DURVO_MAN")};
    Q_ASSERT(std::all_of(schemas.begin(), schemas.end(), [](const QString &schema) { return isKnownSchema(schema); }));
    return schemas;
}

QString sqliteName(const QString &qualifiedOracleName)
{
    QString name = qualifiedOracleName.trimmed().toUpper();
    name.remove(u'"');
    name.replace(u'.', QLatin1String("__"));
    return name;
}

namespace {

Translation translateText(const QString &oracleSql)
{
    Translation translation;
    std::vector<Token> tokens = tokenize(oracleSql);
    std::vector<int> sig = significantIndexes(tokens);
    if (sig.empty()) {
        translation.statements.append(oracleSql);
        return translation;
    }
    auto textAt = [&](int k) { return tokenText(oracleSql, tokens[size_t(sig[size_t(k)])]); };
    // The k-th significant token is the keyword, in any case.
    auto is = [&](int k, QLatin1String keyword) { return isKeyword(textAt(k), keyword); };
    const int n = int(sig.size());

    if (is(0, QLatin1String("DECLARE")))
        throw Error(QStringLiteral("PL/SQL declarations are not supported on the development database: %1")
                        .arg(firstLine(oracleSql)));
    if (is(0, QLatin1String("BEGIN")) && n > 1
        && !(n > 1 && (is(1, QLatin1String("TRANSACTION")) || is(1, QLatin1String("DEFERRED"))
                       || is(1, QLatin1String("IMMEDIATE")) || is(1, QLatin1String("EXCLUSIVE"))
                       || sameText(textAt(1), QLatin1String(";"))))) {
        // BEGIN statement; statement; END [name];
        int last = n - 1;
        if (sameText(textAt(last), QLatin1String("/")))
            --last;
        if (last >= 0 && sameText(textAt(last), QLatin1String(";")))
            --last;
        if (last >= 0 && !is(last, QLatin1String("END")) && last > 0 && is(last - 1, QLatin1String("END")))
            --last;
        if (last <= 0 || !is(last, QLatin1String("END")))
            throw Error(QStringLiteral("PL/SQL block without END: %1").arg(firstLine(oracleSql)));
        translation.isBlock = true;
        const QStringList pieces = splitStatements(oracleSql, tokens, size_t(sig[0]) + 1, size_t(sig[size_t(last)]));
        for (const QString &piece : pieces) {
            const std::vector<Token> pieceTokens = tokenize(piece);
            const QString word = firstWordOf(pieceTokens, piece);
            if (isCommentOnly(piece)
                || (sameText(word, QLatin1String("NULL")) && significantIndexes(pieceTokens).size() == 1))
                continue;
            if (sameText(word, QLatin1String("EXCEPTION")))
                throw Error(QStringLiteral("PL/SQL exception handlers are not supported on the development database: %1")
                                .arg(firstLine(piece)));
            translation.statements.append(translateStatement(piece.trimmed(), true).sql);
        }
        return translation;
    }

    // A single statement; a trailing ";" or "/" is tolerated, a second statement is not.
    int last = n - 1;
    while (last >= 0 && (sameText(textAt(last), QLatin1String(";")) || sameText(textAt(last), QLatin1String("/")))
           && tokens[size_t(sig[size_t(last)])].kind == TokenKind::Symbol)
        --last;
    if (last < 0) {
        translation.statements.append(QString());     // nothing but terminators
        return translation;
    }
    for (int k = 0; k < last; ++k) {
        if (tokens[size_t(sig[size_t(k)])].kind == TokenKind::Symbol && sameText(textAt(k), QLatin1String(";")))
            throw Error(QStringLiteral("ORA-00911: invalid character"));
    }
    QString text = oracleSql;
    if (last < n - 1) {
        // Without the terminators (the tokens before them stay as they are).
        const Token &end = tokens[size_t(sig[size_t(last)])];
        text = oracleSql.left(end.begin + end.length);
    }
    // CREATE OR REPLACE VIEW: SQLite has no OR REPLACE, so the view is dropped first.
    if (n > 4 && is(0, QLatin1String("CREATE")) && is(1, QLatin1String("OR")) && is(2, QLatin1String("REPLACE"))
        && is(3, QLatin1String("VIEW"))) {
        const Token &orToken = tokens[size_t(sig[1])];
        const Token &viewToken = tokens[size_t(sig[3])];
        text = text.left(orToken.begin) + text.mid(viewToken.begin);
        const StatementResult created = translateStatement(text, false);
        const StatementResult name = translateStatement(QStringLiteral("DROP VIEW IF EXISTS ") + textAt(4).toString()
                                                            + (n > 6 && sameText(textAt(5), QLatin1String("."))
                                                                   ? QLatin1Char('.') + textAt(6).toString()
                                                                   : QString()),
                                                        false);
        translation.statements << name.sql << created.sql;
        return translation;
    }
    if (last < n - 1) {
        tokens.resize(size_t(sig[size_t(last)]) + 1);
        sig.resize(size_t(last) + 1);
    }
    const StatementResult result = translateStatement(text, false, std::move(tokens), std::move(sig));
    translation.statements.append(result.sql);
    translation.dateColumns = result.dateColumns;
    translation.isSelect = result.isSelect;
    return translation;
}

// Translations shared by every connection of the process: a text translates the same way on
// any connection, as long as the routines it relied on are registered as they were.
struct SharedTranslation
{
    Translation translation;
    std::vector<RoutineAnswer> routineAnswers;
};

// Like a connection's own cache: bounded, and emptied when full.
constexpr qsizetype MaxSharedTranslations = 4000;

struct SharedTranslations
{
    std::mutex mutex;
    QHash<QString, SharedTranslation> entries;
};

SharedTranslations &sharedTranslations()
{
    static SharedTranslations shared;
    return shared;
}

// Notes the routine answers of one translation on this thread.
class RoutineAnswerRecorder
{
public:
    explicit RoutineAnswerRecorder(std::vector<RoutineAnswer> *answers) : m_previous(t_routineAnswers)
    {
        t_routineAnswers = answers;
    }
    ~RoutineAnswerRecorder() { t_routineAnswers = m_previous; }
    RoutineAnswerRecorder(const RoutineAnswerRecorder &) = delete;
    RoutineAnswerRecorder &operator=(const RoutineAnswerRecorder &) = delete;

private:
    std::vector<RoutineAnswer> *m_previous;
};

} // namespace

Translation translate(const QString &oracleSql)
{
    SharedTranslations &shared = sharedTranslations();
    SharedTranslation found;
    bool hit = false;
    {
        std::lock_guard<std::mutex> lock(shared.mutex);
        const auto it = shared.entries.constFind(oracleSql);
        if (it != shared.entries.constEnd()) {
            found = *it;
            hit = true;
        }
    }
    if (hit && std::all_of(found.routineAnswers.begin(), found.routineAnswers.end(),
                           [](const RoutineAnswer &a) { return isRoutine(a.name) == a.routine; }))
        return found.translation;

    SharedTranslation made;
    {
        RoutineAnswerRecorder recorder(&made.routineAnswers);
        made.translation = translateText(oracleSql);     // a failure is not kept: it throws again
    }
    std::lock_guard<std::mutex> lock(shared.mutex);
    if (shared.entries.size() >= MaxSharedTranslations)
        shared.entries.clear();
    shared.entries.insert(oracleSql, made);
    return made.translation;
}

} // namespace dbe::oracle
