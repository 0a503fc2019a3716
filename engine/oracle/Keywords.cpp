// Word comparisons of the translator.
#include "engine/oracle/Keywords.h"

#include <algorithm>

namespace dbe::oracle::rewrite {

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
bool isOneOf(QStringView word, std::initializer_list<std::string_view> keywords)
{
    return std::any_of(keywords.begin(), keywords.end(), [&](std::string_view k) {
        return isKeyword(word, QLatin1String(k.data(), qsizetype(k.size())));
    });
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
} // namespace dbe::oracle::rewrite
