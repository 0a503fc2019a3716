#pragma once

#include <QString>
#include <QStringView>
#include <vector>

namespace dbe::oracle {

// Lexical classes of Oracle SQL. Blanks and comments are tokens too, so a statement can be
// written back exactly as it came, apart from what a rewrite changes.
enum class TokenKind : unsigned char {
    Space,
    Comment,     // -- line or /* block */ (hints included)
    Word,        // unquoted identifier or keyword
    Quoted,      // "quoted identifier"
    String,      // 'text', N'text', q'[text]'
    Number,      // 12, 1.5, .5, 1e3
    Parameter,   // :name or :1
    Symbol,      // ( ) , . ; operators; multi-character ones such as || <= <> := ::
};

struct Token
{
    TokenKind kind;
    int begin;
    int length;
};

std::vector<Token> tokenize(QStringView sql);

inline QStringView tokenText(QStringView sql, const Token &token)
{
    return sql.mid(token.begin, token.length);
}

inline bool isSignificant(const Token &token)
{
    return token.kind != TokenKind::Space && token.kind != TokenKind::Comment;
}

// The value of a string token without its quotes, with doubled quotes undone.
QString stringLiteralValue(QStringView tokenText);

// A string as an SQL literal ('it''s').
QString quoteLiteral(QStringView value);

} // namespace dbe::oracle
