#include "engine/SqlText.h"

#include "engine/oracle/Tokenizer.h"

namespace dbe {

using oracle::Token;
using oracle::TokenKind;

QStringList parameterNames(const QString &sql)
{
    QStringList names;
    for (const Token &token : oracle::tokenize(sql)) {
        if (token.kind != TokenKind::Parameter)
            continue;
        const QString name = QStringView(sql).mid(token.begin + 1, token.length - 1).toString().toUpper();
        if (!names.contains(name))
            names.append(name);
    }
    return names;
}

bool isCommentOnly(const QString &sql)
{
    for (const Token &token : oracle::tokenize(sql)) {
        if (oracle::isSignificant(token))
            return false;
    }
    return true;
}

QString firstLine(const QString &sql)
{
    for (QStringView line : QStringView(sql).split(u'\n')) {
        const QStringView trimmed = line.trimmed();
        if (!trimmed.isEmpty())
            return trimmed.toString();
    }
    return QString();
}

} // namespace dbe
