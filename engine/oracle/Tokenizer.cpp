#include "engine/oracle/Tokenizer.h"

#include <array>

namespace dbe::oracle {

namespace {

// Character classes of ASCII, looked up without Qt's Unicode tables; other characters ask QChar.
enum CharClass : unsigned char { SpaceChar = 1, WordStartChar = 2, WordPartChar = 4, PlainWordStartChar = 8 };

constexpr int AsciiLimit = 128;

constexpr std::array<unsigned char, AsciiLimit> asciiClasses()
{
    std::array<unsigned char, AsciiLimit> classes{};
    for (int c = 0; c < AsciiLimit; ++c) {
        unsigned char k = 0;
        if (c == ' ' || (c >= '\t' && c <= '\r'))
            k |= SpaceChar;
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_')
            k |= WordStartChar | WordPartChar;
        if ((c >= '0' && c <= '9') || c == '$' || c == '#')
            k |= WordPartChar;
        // A word for sure: no N'...', q'...' or Nq'...' literal starts with it.
        if ((k & WordStartChar) && c != 'n' && c != 'N' && c != 'q' && c != 'Q')
            k |= PlainWordStartChar;
        classes[size_t(c)] = k;
    }
    return classes;
}

constexpr std::array<unsigned char, AsciiLimit> AsciiClasses = asciiClasses();

inline bool isSpace(QChar c)
{
    return c.unicode() < AsciiLimit ? (AsciiClasses[c.unicode()] & SpaceChar) != 0 : c.isSpace();
}

inline bool isWordStart(QChar c)
{
    return c.unicode() < AsciiLimit ? (AsciiClasses[c.unicode()] & WordStartChar) != 0 : c.isLetter();
}

inline bool isWordPart(QChar c)
{
    return c.unicode() < AsciiLimit ? (AsciiClasses[c.unicode()] & WordPartChar) != 0 : c.isLetterOrNumber();
}

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// Closing delimiter of an Oracle alternative quote q'<open>...<close>'.
QChar closingDelimiter(QChar open)
{
    switch (open.unicode()) {
    case u'[': return u']';
    case u'{': return u'}';
    case u'(': return u')';
    case u'<': return u'>';
    default: return open;
    }
}

// Two-character operators; anything else is a one-character symbol.
bool isPairSymbol(QChar a, QChar b)
{
    switch (a.unicode()) {
    case u'|': return b == u'|';
    case u'<': return b == u'=' || b == u'>';
    case u'>': return b == u'=';
    case u'!': return b == u'=';
    case u'^': return b == u'=';
    case u':': return b == u'=' || b == u':';
    case u'=': return b == u'>';
    case u'*': return b == u'*';
    case u'.': return b == u'.';
    default: return false;
    }
}

} // namespace

std::vector<Token> tokenize(QStringView sql)
{
    std::vector<Token> tokens;
    tokens.reserve(size_t(sql.size() / 3) + 4);
    const int n = int(sql.size());
    int i = 0;
    auto push = [&](TokenKind kind, int begin, int end) { tokens.push_back({kind, begin, end - begin}); };

    while (i < n) {
        const QChar c = sql[i];
        const int start = i;
        if (c.unicode() < AsciiLimit && (AsciiClasses[c.unicode()] & PlainWordStartChar)) {
            // The most frequent token, decided without the checks below.
            ++i;
            while (i < n && isWordPart(sql[i]))
                ++i;
            push(TokenKind::Word, start, i);
            continue;
        }
        const QChar next = i + 1 < n ? sql[i + 1] : QChar();

        if (isSpace(c)) {
            while (i < n && isSpace(sql[i]))
                ++i;
            push(TokenKind::Space, start, i);
        } else if (c == u'-' && next == u'-') {
            while (i < n && sql[i] != u'\n')
                ++i;
            push(TokenKind::Comment, start, i);
        } else if (c == u'/' && next == u'*') {
            i += 2;
            while (i < n && !(sql[i] == u'*' && i + 1 < n && sql[i + 1] == u'/'))
                ++i;
            i = qMin(n, i + 2);
            push(TokenKind::Comment, start, i);
        } else if (c == u'\'' || ((c == u'n' || c == u'N') && next == u'\'')) {
            i += c == u'\'' ? 1 : 2;
            while (i < n) {
                if (sql[i] == u'\'') {
                    if (i + 1 < n && sql[i + 1] == u'\'') {
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                ++i;
            }
            push(TokenKind::String, start, i);
        } else if ((c == u'q' || c == u'Q' || ((c == u'n' || c == u'N') && (next == u'q' || next == u'Q')))
                   && [&] {
                          const int quote = (c == u'n' || c == u'N') ? i + 2 : i + 1;
                          return quote + 1 < n && sql[quote] == u'\'';
                      }()) {
            const int quote = (c == u'n' || c == u'N') ? i + 2 : i + 1;
            const QChar close = closingDelimiter(sql[quote + 1]);
            i = quote + 2;
            while (i < n && !(sql[i] == close && i + 1 < n && sql[i + 1] == u'\''))
                ++i;
            i = qMin(n, i + 2);
            push(TokenKind::String, start, i);
        } else if (c == u'"') {
            ++i;
            while (i < n) {
                if (sql[i] == u'"') {
                    if (i + 1 < n && sql[i + 1] == u'"') {
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                ++i;
            }
            push(TokenKind::Quoted, start, i);
        } else if (isDigit(c) || (c == u'.' && isDigit(next))) {
            while (i < n && isDigit(sql[i]))
                ++i;
            // "1..2" is no decimal point (ranges in PL/SQL); "1.5" and "1." are.
            if (i < n && sql[i] == u'.' && !(i + 1 < n && sql[i + 1] == u'.')) {
                ++i;
                while (i < n && isDigit(sql[i]))
                    ++i;
            }
            if (i < n && (sql[i] == u'e' || sql[i] == u'E')) {
                int j = i + 1;
                if (j < n && (sql[j] == u'+' || sql[j] == u'-'))
                    ++j;
                if (j < n && isDigit(sql[j])) {
                    i = j;
                    while (i < n && isDigit(sql[i]))
                        ++i;
                }
            }
            push(TokenKind::Number, start, i);
        } else if (isWordStart(c)) {
            while (i < n && isWordPart(sql[i]))
                ++i;
            push(TokenKind::Word, start, i);
        } else if (c == u':' && next != u':' && next != u'=' && (isWordPart(next))) {
            i += 1;
            while (i < n && isWordPart(sql[i]))
                ++i;
            push(TokenKind::Parameter, start, i);
        } else if (!next.isNull() && isPairSymbol(c, next)) {
            i += 2;
            push(TokenKind::Symbol, start, i);
        } else {
            ++i;
            push(TokenKind::Symbol, start, i);
        }
    }
    return tokens;
}

QString stringLiteralValue(QStringView text)
{
    int begin = 0;
    if (!text.isEmpty() && (text[0] == u'n' || text[0] == u'N'))
        begin = 1;
    if (begin < text.size() && (text[begin] == u'q' || text[begin] == u'Q')) {
        // q'<d>...<d>'
        const int contentBegin = begin + 3;
        const int contentEnd = int(text.size()) - 2;
        return contentEnd > contentBegin ? text.mid(contentBegin, contentEnd - contentBegin).toString() : QString();
    }
    QStringView body = text.mid(begin + 1);
    if (body.endsWith(u'\''))
        body.chop(1);
    QString value;
    value.reserve(body.size());
    for (int i = 0; i < body.size(); ++i) {
        value.append(body[i]);
        if (body[i] == u'\'' && i + 1 < body.size() && body[i + 1] == u'\'')
            ++i;
    }
    return value;
}

QString quoteLiteral(QStringView value)
{
    QString out;
    out.reserve(value.size() + 2);
    out.append(u'\'');
    for (QChar c : value) {
        if (c == u'\'')
            out.append(u'\'');
        out.append(c);
    }
    out.append(u'\'');
    return out;
}

} // namespace dbe::oracle
