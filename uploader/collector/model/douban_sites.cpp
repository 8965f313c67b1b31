/*
 * Builds and checks the site's addresses: the start, search and person pages, which addresses may
 * be opened or used for images, and the film and person ids taken from paths. An id is a string of
 * 3 to 12 ASCII digits, checked both when a person address is built and when an id is read back.
 */
#include "uploader/collector/model/douban_sites.h"

#include <QStringList>

namespace DoubanSites {
namespace {

bool onDomain(const QString &host, const QString &domain, bool itself)
{
    // The leading dot keeps a look-alike host such as "x" + domain from matching; itself also
    // admits the bare domain.
    return (itself && host == domain) || host.endsWith(QLatin1Char('.') + domain);
}

// The id after a first path part in names, on one of hosts.
std::optional<QString> pathID(const QUrl &url, const QStringList &hosts, const QStringList &names)
{
    // The host must equal one of the listed hosts exactly; subdomains do not match.
    if (!url.isValid() || url.host().isEmpty() || !hosts.contains(url.host()))
        return std::nullopt;
    const QStringList parts = url.path().split(QLatin1Char('/'), Qt::SkipEmptyParts);
    // For example, /subject/1234567/comments splits into subject, 1234567 and comments, and gives
    // "1234567"; any later parts are ignored.
    if (parts.size() < 2 || !names.contains(parts.at(0)) || !isPlainID(parts.at(1)))
        return std::nullopt;
    return parts.at(1);
}

}  // namespace

QUrl startPage() { return QUrl(QStringLiteral("https://") + kMovieHost + QLatin1Char('/')); }

QUrl searchPage(const QString &text)
{
    QUrl url(QStringLiteral("https://") + kSearchHost + QStringLiteral("/movie/subject_search"));
    // The whole text is percent-encoded, so & or = in it cannot add query parameters.
    url.setQuery(QStringLiteral("search_text=") + QString::fromUtf8(QUrl::toPercentEncoding(text)));
    return url;
}

std::optional<QUrl> personPage(const QString &id, bool onMovieHost)
{
    if (!isPlainID(id))
        return std::nullopt;
    const QString path = onMovieHost ? QStringLiteral("/celebrity/") : QStringLiteral("/personage/");
    return QUrl(QStringLiteral("https://") + (onMovieHost ? kMovieHost : kMainHost) + path + id + QLatin1Char('/'));
}

bool isAllowed(const QUrl &url)
{
    return url.isValid() && url.scheme() == QLatin1String("https") && onDomain(url.host(), kDomain, true);
}

std::optional<QUrl> allowedAddress(const QString &text)
{
    // QUrl lowers the scheme, so its exact spelling is checked on the text.
    if (!text.startsWith(QLatin1String("https:")))
        return std::nullopt;
    const QUrl url(text, QUrl::StrictMode);
    if (!isAllowed(url))
        return std::nullopt;
    return url;
}

bool isImageAddress(const QUrl &url)
{
    // Image addresses must be on a subdomain; the bare image domain is refused.
    return url.isValid() && url.scheme() == QLatin1String("https") && onDomain(url.host(), kImageDomain, false);
}

bool isPlainID(const QString &id)
{
    // The length is checked first, so an empty or very long string is refused without scanning it.
    if (id.size() < 3 || id.size() > 12)
        return false;
    return std::all_of(id.begin(), id.end(), [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); });
}

std::optional<QString> subjectID(const QUrl &url) { return pathID(url, {kMovieHost}, {QStringLiteral("subject")}); }

std::optional<QString> personID(const QUrl &url)
{
    return pathID(url, {kMovieHost, kMainHost}, {QStringLiteral("personage"), QStringLiteral("celebrity")});
}

}  // namespace DoubanSites
