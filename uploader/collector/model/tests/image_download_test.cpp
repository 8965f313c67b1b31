/*
 * Tests ImageDownload against a local FixtureSite that serves three host names, with a TestRoute
 * that sends each host to the site's loopback port and trusts its certificate. initTestCase
 * registers every path once, and the data-driven answers test fetches one URL per row. It compares
 * the returned byte count, or -1 when nothing came back, with the expected size. fetch turns the
 * download's callback into a blocking call by running the event loop until the callback fires.
 * After every row the test also checks that the third host's /ok.png was never requested.
 */
#include "uploader/collector/model/image_download.h"
#include "uploader/collector/testing/fixture_site.h"

#include <QBuffer>
#include <QImage>
#include <QTest>

using namespace tavo::test;
using Response = FixtureSite::Response;

namespace {

// The third host is served by the fixture too, so a request that wrongly reached it would connect
// and be counted by the site instead of failing silently.
const QStringList kHosts{QStringLiteral("img1.doubanio.com"), QStringLiteral("img3.doubanio.com"),
                         QStringLiteral("evil.example")};

// A PNG padded after its end to exactly size bytes (decoders stop at the end chunk).
QByteArray png(qsizetype size)
{
    QImage image(1, 1, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    // The padding is max(size - n, 0) zero bytes, where n is the encoded PNG's length: png(1000)
    // appends 1000 - n zeros, and a size below n returns the PNG unpadded.
    bytes.append(QByteArray(std::max<qsizetype>(size - bytes.size(), 0), '\0'));
    return bytes;
}

// Every fixture claims image/png, so each failing row is refused for its status, size, length,
// redirect or content, not for its declared type.
Response answer(int status, const QByteArray &body)
{
    Response r;
    r.status = status;
    r.contentType = "image/png";
    r.body = body;
    return r;
}

}  // namespace

class ImageDownloadTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void answers_data();
    void answers();
    void sendsNoCookiesAndNamesTheSite();

private:
    std::optional<QByteArray> fetch(const QString &url, const QString &ua = QStringLiteral("UA/1"));

    std::unique_ptr<FixtureSite> m_site;
    std::unique_ptr<ImageDownload> m_download;
};

void ImageDownloadTest::initTestCase()
{
    m_site = std::make_unique<FixtureSite>(kHosts);
    ImageDownload::TestRoute route;
    for (const QString &host : kHosts)
        route.loopbackPorts.insert(host, m_site->port());
    route.trusted.append(m_site->certificate().certificate);
    // One ImageDownload is built here and reused by every row of answers and by
    // sendsNoCookiesAndNamesTheSite.
    m_download = std::make_unique<ImageDownload>(route);

    const QString img1 = kHosts.at(0);
    m_site->page(img1, QStringLiteral("/ok.png"), answer(200, png(1000)));
    // The table expects 200 bytes refused and 201 accepted, so the smallest accepted size is 201.
    m_site->page(img1, QStringLiteral("/200.png"), answer(200, png(200)));
    m_site->page(img1, QStringLiteral("/201.png"), answer(200, png(201)));
    // Status 203 carries a full image, yet the row expects nothing: among the statuses tried, only
    // 200 is accepted.
    m_site->page(img1, QStringLiteral("/203.png"), answer(203, png(1000)));
    m_site->page(img1, QStringLiteral("/404.png"), answer(404, png(1000)));
    // Together with huge.png this pins kMaxBytes as inclusive: exactly kMaxBytes is returned, one
    // byte more is not.
    m_site->page(img1, QStringLiteral("/largest.png"), answer(200, png(ImageDownload::kMaxBytes)));
    m_site->page(img1, QStringLiteral("/huge.png"), answer(200, png(ImageDownload::kMaxBytes + 1)));
    Response cut = answer(200, png(1000));
    // The response claims 5000 bytes but carries 1000; the "cut short" row expects no bytes.
    cut.claimedLength = 5000;
    m_site->page(img1, QStringLiteral("/cut.png"), cut);
    Response unsized = answer(200, png(ImageDownload::kMaxBytes + 1));
    // With no claimed length, the limit can only be applied to the body itself: the table expects
    // this one refused and the 900-byte one below returned.
    unsized.claimedLength = FixtureSite::kNoLength;
    m_site->page(img1, QStringLiteral("/unsized-huge.png"), unsized);
    Response unsizedSmall = answer(200, png(900));
    unsizedSmall.claimedLength = FixtureSite::kNoLength;
    m_site->page(img1, QStringLiteral("/unsized.png"), unsizedSmall);
    // A 200 response of plain 'a' bytes labelled image/png is expected to be refused, so the body
    // is checked for being an image.
    m_site->page(img1, QStringLiteral("/text.png"), answer(200, QByteArray(1000, 'a')));
    m_site->redirect(img1, QStringLiteral("/to-img3"), QStringLiteral("https://img3.doubanio.com/ok.png"));
    // Only this redirect passes 301 explicitly; the others use the site's default redirect status.
    m_site->redirect(img1, QStringLiteral("/relative"), QStringLiteral("/ok.png"), 301);
    m_site->redirect(img1, QStringLiteral("/to-evil"), QStringLiteral("https://evil.example/ok.png"));
    m_site->redirect(img1, QStringLiteral("/to-http"), QStringLiteral("http://img1.doubanio.com/ok.png"));
    // This redirect points at itself, so following it never ends; the row expects the download to
    // give up with no bytes.
    m_site->redirect(img1, QStringLiteral("/loop"), QStringLiteral("https://img1.doubanio.com/loop"));
    // The sizes 700 and 800 differ from 1000, so the byte count shows which host and path actually
    // answered.
    m_site->page(kHosts.at(1), QStringLiteral("/ok.png"), answer(200, png(700)));
    m_site->page(kHosts.at(2), QStringLiteral("/ok.png"), answer(200, png(800)));
}

std::optional<QByteArray> ImageDownloadTest::fetch(const QString &url, const QString &ua)
{
    // The outer optional stays empty until the callback runs; the inner one is the download's own
    // result, which may be empty.
    std::optional<std::optional<QByteArray>> result;
    m_download->download(url, ua, [&](const std::optional<QByteArray> &bytes) { result = bytes; });
    // qWaitFor runs the event loop for up to 15 s. On a timeout the 9-byte text matches no
    // expected size, so the row fails instead of hanging.
    if (!QTest::qWaitFor([&] { return result.has_value(); }, 15000))
        return QByteArray("timed out");
    return *result;
}

void ImageDownloadTest::answers_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<int>("size");
    QTest::newRow("an image") << "https://img1.doubanio.com/ok.png" << 1000;
    QTest::newRow("200 bytes") << "https://img1.doubanio.com/200.png" << -1;
    QTest::newRow("201 bytes") << "https://img1.doubanio.com/201.png" << 201;
    QTest::newRow("status 203") << "https://img1.doubanio.com/203.png" << -1;
    QTest::newRow("status 404") << "https://img1.doubanio.com/404.png" << -1;
    QTest::newRow("exactly 4 MiB") << "https://img1.doubanio.com/largest.png" << int(ImageDownload::kMaxBytes);
    QTest::newRow("over 4 MiB") << "https://img1.doubanio.com/huge.png" << -1;
    QTest::newRow("cut short") << "https://img1.doubanio.com/cut.png" << -1;
    QTest::newRow("no length, over 4 MiB") << "https://img1.doubanio.com/unsized-huge.png" << -1;
    QTest::newRow("no length") << "https://img1.doubanio.com/unsized.png" << 900;
    QTest::newRow("no image") << "https://img1.doubanio.com/text.png" << -1;
    QTest::newRow("redirect on the image domain") << "https://img1.doubanio.com/to-img3" << 700;
    QTest::newRow("relative redirect") << "https://img1.doubanio.com/relative" << 1000;
    QTest::newRow("redirect elsewhere") << "https://img1.doubanio.com/to-evil" << -1;
    QTest::newRow("redirect to http") << "https://img1.doubanio.com/to-http" << -1;
    QTest::newRow("endless redirects") << "https://img1.doubanio.com/loop" << -1;
    QTest::newRow("another host") << "https://evil.example/ok.png" << -1;
    // The bare domain is refused even though its subdomains are accepted.
    QTest::newRow("the image domain itself") << "https://doubanio.com/ok.png" << -1;
    QTest::newRow("plain http") << "http://img1.doubanio.com/ok.png" << -1;
}

void ImageDownloadTest::answers()
{
    QFETCH(QString, url);
    QFETCH(int, size);
    const std::optional<QByteArray> bytes = fetch(url);
    QCOMPARE(bytes ? int(bytes->size()) : -1, size);
    // This holds for every row, including the direct request to the third host, so that host is
    // refused before any request is sent.
    QCOMPARE(m_site->count(QStringLiteral("evil.example"), QStringLiteral("/ok.png")), 0);
}

void ImageDownloadTest::sendsNoCookiesAndNamesTheSite()
{
    QVERIFY(fetch(QStringLiteral("https://img3.doubanio.com/ok.png"), QStringLiteral("Agent/7")));
    // fetch waits for the callback, so the last recorded request is the one just made.
    const FixtureSite::Request last = m_site->requests().last();
    QCOMPARE(last.host, QStringLiteral("img3.doubanio.com"));
    QVERIFY(last.cookie.isEmpty());
    // The expected Referer is a fixed site address, not the image's URL, while the User-Agent is
    // the one passed to fetch.
    QCOMPARE(last.referer, QByteArray("https://movie.douban.com/"));
    QCOMPARE(last.userAgent, QByteArray("Agent/7"));
}

QTEST_GUILESS_MAIN(ImageDownloadTest)
#include "image_download_test.moc"
