#pragma once

#include <QString>
#include <QUrl>

#include <optional>

// The film site's hosts by role and the rules for its addresses.
namespace DoubanSites {

// Film, credits and person pages; the start page is its root.
inline const QString kMovieHost = QStringLiteral("movie.douban.com");
// The site's general host, which also serves person pages.
inline const QString kMainHost = QStringLiteral("www.douban.com");
inline const QString kSearchHost = QStringLiteral("search.douban.com");
// The registrable domain all the hosts above share.
inline const QString kDomain = QStringLiteral("douban.com");
// Posters and portraits are fetched only from its subdomains.
inline const QString kImageDomain = QStringLiteral("doubanio.com");

QUrl startPage();
QUrl searchPage(const QString &text);
// The main host's page of a person, or the movie host's (onMovieHost); none unless id is a plain id.
std::optional<QUrl> personPage(const QString &id, bool onMovieHost);

// https (spelled exactly so) on the domain or one of its subdomains.
bool isAllowed(const QUrl &url);
std::optional<QUrl> allowedAddress(const QString &text);
// https on a subdomain of the image domain.
bool isImageAddress(const QUrl &url);

// 3 to 12 ASCII digits: the only ids that go into an address path.
bool isPlainID(const QString &id);
std::optional<QString> subjectID(const QUrl &url);
std::optional<QString> personID(const QUrl &url);

}  // namespace DoubanSites
