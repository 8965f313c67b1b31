/*
 * Finds http and https links in free text and checks them as URLs. extract first drops zero-width
 * characters and splits at every Unicode space. It then cuts each token at its first scheme and at
 * the first closing punctuation, and keeps unique candidates of at least nine graphemes. jobUrl
 * accepts a link as written or, failing that, its percent-encoded form. In both cases the text
 * must pass the strict parse and have an http or https scheme and a host.
 */
#include "uploader/core/text/link_extractor.h"

#include "qt/base/ascii.h"
#include "qt/base/graphemes.h"

#include <QUrl>

namespace {

// A URL as written: only URL characters, escapes complete, and a shape Qt accepts strictly.
bool parses(const QString &text)
{
    static const QString kAllowed = QStringLiteral("-._~:/?#[]@!$&'()*+,;=");
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'%') {
            // A % must be followed by two hex digits. The test i + 2 >= size also catches a % in
            // either of the last two places.
            if (i + 2 >= text.size() || !Ascii::isHexDigit(text[i + 1]) || !Ascii::isHexDigit(text[i + 2]))
                return false;
        } else if (!Ascii::isAlnum(c) && !kAllowed.contains(c)) {
            return false;
        }
    }
    // Both the character scan and Qt's strict parse must pass, and empty text is refused.
    return !text.isEmpty() && QUrl(text, QUrl::StrictMode).isValid();
}

QString percentEncodedForQuery(const QString &text)
{
    // Reserved and sub-delimiter characters stay as written, so mainly spaces, non-ASCII and other
    // refused characters get escaped. A literal % is not in the set and becomes %25.
    static const QByteArray kAllowed = QByteArrayLiteral("-._~!$&'()*+,;=:@/?#");
    return QString::fromLatin1(QUrl::toPercentEncoding(text, kAllowed));
}

// Every Unicode space and line or paragraph separator (em and thin spaces, U+2028, U+0085…)
// parts two links, not only ASCII white space.
QStringList splitAtSpace(const QString &text)
{
    QStringList tokens;
    qsizetype start = 0;
    // i runs one past the end so that the last token is flushed. Consecutive spaces leave i equal
    // to start and add nothing.
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i < text.size() && !text[i].isSpace())
            continue;
        if (i > start)
            tokens.append(text.mid(start, i - start));
        start = i + 1;
    }
    return tokens;
}

}  // namespace

QStringList LinkExtractor::extract(const QString &input)
{
    // Zero-width characters are dropped rather than treated as spaces, so they join the pieces on
    // either side.
    static const QString kInvisible = QStringLiteral("\u200B\u200C\u200D\u2060\uFEFF");
    static const QString kEnders = QStringLiteral("，。！？、；：）】》」』“”‘’<>\"");
    static const QString kStripped = QStringLiteral(".,;:!?'\")]");

    QString text;
    text.reserve(input.size());
    for (QChar c : input) {
        if (kInvisible.contains(c))
            continue;
        text.append(c);
    }

    QStringList links;
    const QStringList tokens = splitAtSpace(text);
    for (const QString &token : tokens) {
        const qsizetype plain = token.indexOf(QLatin1String("http://"), 0, Qt::CaseInsensitive);
        const qsizetype secure = token.indexOf(QLatin1String("https://"), 0, Qt::CaseInsensitive);
        if (plain < 0 && secure < 0)
            continue;
        const qsizetype start = plain < 0 ? secure : secure < 0 ? plain : std::min(plain, secure);
        QString candidate = token.mid(start);
        for (qsizetype i = 0; i < candidate.size(); ++i) {
            if (kEnders.contains(candidate[i])) {
                candidate.truncate(i);
                break;
            }
        }
        while (!candidate.isEmpty() && kStripped.contains(candidate.back()))
            candidate.chop(1);
        if (Graphemes::count(candidate) >= 9 && !links.contains(candidate))
            links.append(candidate);
    }
    return links;
}

std::optional<QString> LinkExtractor::jobUrl(const QString &link)
{
    QString text = link;
    if (!parses(text)) {
        text = percentEncodedForQuery(link);
        if (!parses(text))
            return std::nullopt;
    }
    const QString scheme = text.section(QLatin1Char(':'), 0, 0).toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        return std::nullopt;
    // A link that parses but has no host is still refused.
    if (QUrl(text, QUrl::StrictMode).host().isEmpty())
        return std::nullopt;
    return text;
}
