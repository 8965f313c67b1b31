/*
 * Table tests for the site address helpers. They check which addresses may be opened, how film and
 * person ids are read from a page address, how search text is packed into a single query
 * parameter, and that person pages are built only from plain ids. Every check is a direct call
 * with no model, browser or event loop involved.
 */
#include "uploader/collector/model/douban_sites.h"

#include <QTest>
#include <QUrlQuery>

class DoubanSitesTest : public QObject
{
    Q_OBJECT

private slots:
    void addressRule_data();
    void addressRule();
    void pageIDs_data();
    void pageIDs();
    void searchKeepsTheTextOneParameter();
    void personPagesTakeOnlyPlainIDs();
};

// Allowed means the lower-case https scheme and a host that is the domain itself or one of its
// subdomains. A look-alike host, the domain used as a prefix of another host, user info before
// another host, the image domain, plain http and text without a scheme are all refused.
void DoubanSitesTest::addressRule_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("allowed");
    QTest::newRow("movie host") << "https://movie.douban.com/subject/1234567/" << true;
    QTest::newRow("domain itself") << "https://douban.com/" << true;
    QTest::newRow("login host") << "https://accounts.douban.com/passport/login" << true;
    QTest::newRow("plain http") << "http://movie.douban.com/" << false;
    QTest::newRow("scheme in capitals") << "HTTPS://movie.douban.com/" << false;
    QTest::newRow("look-alike host") << "https://evildouban.com/" << false;
    QTest::newRow("domain as a prefix") << "https://movie.douban.com.evil.example/" << false;
    QTest::newRow("user info trick") << "https://movie.douban.com@evil.example/" << false;
    QTest::newRow("image domain") << "https://img1.doubanio.com/x.jpg" << false;
    QTest::newRow("no address") << "movie.douban.com" << false;
}

void DoubanSitesTest::addressRule()
{
    QFETCH(QString, address);
    QFETCH(bool, allowed);
    QCOMPARE(DoubanSites::allowedAddress(address).has_value(), allowed);
}

// Film ids come only from /subject/ on the movie host, with three digits accepted and two or
// thirteen refused. Person ids come from celebrity or personage paths on the movie or main host,
// never the search host. A film address never yields a person id, and the reverse also holds.
void DoubanSitesTest::pageIDs_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("subject");
    QTest::addColumn<QString>("person");
    QTest::newRow("film") << "https://movie.douban.com/subject/1234567/"
                          << "1234567"
                          << "";
    QTest::newRow("film, further part") << "https://movie.douban.com/subject/1234567/celebrities"
                                        << "1234567"
                                        << "";
    QTest::newRow("film, three digits, no slash") << "https://movie.douban.com/subject/123"
                                                  << "123"
                                                  << "";
    QTest::newRow("two digits") << "https://movie.douban.com/subject/12/"
                                << ""
                                << "";
    QTest::newRow("thirteen digits") << "https://movie.douban.com/subject/1234567890123/"
                                     << ""
                                     << "";
    QTest::newRow("film path on the main host") << "https://www.douban.com/subject/1234567/"
                                                << ""
                                                << "";
    // Digits outside ASCII are refused, although Unicode counts them as digits.
    QTest::newRow("Arabic-Indic digits") << QString::fromUtf8("https://movie.douban.com/subject/١٢٣٤/") << ""
                                         << "";
    QTest::newRow("celebrity on movie host") << "https://movie.douban.com/celebrity/1000001/"
                                             << ""
                                             << "1000001";
    QTest::newRow("personage on movie host") << "https://movie.douban.com/personage/1000001/"
                                             << ""
                                             << "1000001";
    QTest::newRow("personage on main host") << "https://www.douban.com/personage/27260288/"
                                            << ""
                                            << "27260288";
    QTest::newRow("celebrity on main host") << "https://www.douban.com/celebrity/1000001/"
                                            << ""
                                            << "1000001";
    QTest::newRow("person on search host") << "https://search.douban.com/personage/1000001/"
                                           << ""
                                           << "";
    QTest::newRow("start page") << "https://movie.douban.com/"
                                << ""
                                << "";
}

void DoubanSitesTest::pageIDs()
{
    QFETCH(QString, address);
    QFETCH(QString, subject);
    QFETCH(QString, person);
    // An absent id is compared as an empty string, which is what the rows expect for "no id".
    const QUrl url(address);
    QCOMPARE(DoubanSites::subjectID(url).value_or(QString()), subject);
    QCOMPARE(DoubanSites::personID(url).value_or(QString()), person);
}

// Characters with query meaning (space, &, = and #) must stay inside the single search_text value
// and must not start a fragment.
void DoubanSitesTest::searchKeepsTheTextOneParameter()
{
    const QUrl url = DoubanSites::searchPage(QStringLiteral("星际 & 穿越=#1"));
    QCOMPARE(url.host(), QStringLiteral("search.douban.com"));
    QCOMPARE(url.path(), QStringLiteral("/movie/subject_search"));
    QUrlQuery query(url);
    QCOMPARE(query.queryItems().size(), 1);
    QCOMPARE(query.queryItemValue(QStringLiteral("search_text"), QUrl::FullyDecoded), QStringLiteral("星际 & 穿越=#1"));
    QVERIFY(url.fragment().isEmpty());
}

// The main host uses personage and the movie host celebrity. An id that is too short, carries a
// path or query, or uses non-ASCII digits gives no address at all.
void DoubanSitesTest::personPagesTakeOnlyPlainIDs()
{
    QCOMPARE(DoubanSites::personPage(QStringLiteral("1000001"), false)->toString(),
             QStringLiteral("https://www.douban.com/personage/1000001/"));
    QCOMPARE(DoubanSites::personPage(QStringLiteral("1000001"), true)->toString(),
             QStringLiteral("https://movie.douban.com/celebrity/1000001/"));
    for (const QString &bad : {QStringLiteral("12"), QStringLiteral("../1234"), QStringLiteral("1234/../../x"),
                               QStringLiteral("1234?x=1"), QString::fromUtf8("١٢٣٤")})
        QVERIFY2(!DoubanSites::personPage(bad, false), qPrintable(bad));
}

QTEST_GUILESS_MAIN(DoubanSitesTest)
#include "douban_sites_test.moc"
