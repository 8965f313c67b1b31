/*
 * Prepares a fixture site and the web engine's environment for tests that run a real engine.
 * prepare creates the global site and writes the engine flags: the refused host goes to a loopback
 * port that is never listened on, every other host goes to the site, and certificate errors are
 * ignored. site and imageRoute hand that same site to tests and to ImageDownload, and both read
 * g_site, so prepare must run first. serveFilmSite registers the film pages, people, the
 * verification page and generated pictures on whichever site it is given.
 */
#include "uploader/collector/testing/engine_environment.h"

#include <QBuffer>
#include <QImage>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace tavo::test {
namespace {

// Null until prepare runs; from then on it is owned here until the process exits.
std::unique_ptr<FixtureSite> g_site;

const QString kMovie = QStringLiteral("movie.douban.com");
const QString kMain = QStringLiteral("www.douban.com");
const QString kImages = QStringLiteral("img1.doubanio.com");

// A loopback port that refuses connections for the life of the process: bound, so no one else takes it, but
// never listening.
quint16 refusingPort()
{
    // The lambda runs once. The zeroed sin_port asks the kernel for any free port, getsockname
    // reads back the one chosen, and the socket is never closed, so the port stays bound.
    static const quint16 port = [] {
        const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof(address);
        if (fd < 0 || bind(fd, reinterpret_cast<sockaddr *>(&address), size) != 0 ||
            getsockname(fd, reinterpret_cast<sockaddr *>(&address), &size) != 0)
            qFatal("no loopback port for the refused host");
        return ntohs(address.sin_port);
    }();
    return port;
}

QByteArray picture(int size)
{
    QImage image(size, size, QImage::Format_RGB32);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            image.setPixelColor(x, y, QColor::fromHsv((x * 7 + y * 13) % 360, 200, 230));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

void servePicture(FixtureSite *site, const QString &path, int size)
{
    FixtureSite::Response r;
    r.contentType = "image/png";
    r.body = picture(size);
    // No status is set, so these responses use Response's default status.
    site->page(kImages, path, r);
}

}  // namespace

void EngineEnvironment::serveFilmSite(FixtureSite *site)
{
    site->pageFile(kMovie, QStringLiteral("/"), QStringLiteral("start.html"));
    site->pageFile(QStringLiteral("search.douban.com"), QStringLiteral("/movie/subject_search"),
                   QStringLiteral("search.html"));
    // The film page's substitutions include a script that sets a cookie when the page runs.
    site->pageFile(
        kMovie, QStringLiteral("/subject/1234567/"), QStringLiteral("film.html"),
        {{"title", "测试电影"}, {"id", "1234567"}, {"pagescript", "document.cookie = 'dbcl2=test-login; path=/';"}});
    site->pageFile(kMovie, QStringLiteral("/subject/1234567/celebrities"), QStringLiteral("credits.html"));
    const QList<std::pair<int, QByteArray>> people{
        {1000001, "导演甲"}, {1000002, "编剧乙"}, {1000003, "演员丙"}, {1000006, "演员己"}};
    // These four people share one template, with name and id filled in per page.
    for (const auto &[id, name] : people)
        site->pageFile(kMovie, QStringLiteral("/celebrity/%1/").arg(id), QStringLiteral("person_full.html"),
                       {{"name", name}, {"id", QByteArray::number(id)}});
    // The credits call this person 演员戊; the page's own heading names them otherwise.
    site->pageFile(kMovie, QStringLiteral("/celebrity/1000005/"), QStringLiteral("person_partial.html"),
                   {{"name", "戊某"}, {"id", "1000005"}});
    // The site's check, sent with 403 in place of the page asked for.
    FixtureSite::Response check;
    check.status = 403;
    check.body = FixtureSite::fixture(QStringLiteral("verify.html"));
    site->page(kMain, kVerificationPath, check);
    // 1000004 and 1000009 get pictures but no person page.
    for (int id : {1000001, 1000002, 1000003, 1000004, 1000005, 1000006, 1000009})
        servePicture(site, QStringLiteral("/view/celebrity/raw/public/p%1.jpg").arg(id), 24);
    for (int id : {1234567, 2222222, 3333333})
        servePicture(site, QStringLiteral("/view/photo/l_ratio_poster/public/p%1.jpg").arg(id), 40);
    // The pages also show the small sizes in the browser itself.
    for (int id : {1234567, 2222222, 3333333})
        servePicture(site, QStringLiteral("/view/photo/s_ratio_poster/public/p%1.jpg").arg(id), 40);
    for (int id : {1000001, 1000002, 1000003, 1000005, 1000006})
        servePicture(site, QStringLiteral("/view/celebrity/m/public/p%1.jpg").arg(id), 24);
}

FixtureSite *EngineEnvironment::site() { return g_site.get(); }

void EngineEnvironment::prepare()
{
    // Wildcard and bare domains are both listed, so the main host, the film and search hosts and
    // the image hosts are all served by this site.
    g_site =
        std::make_unique<FixtureSite>(QStringList{QStringLiteral("*.douban.com"), QStringLiteral("douban.com"),
                                                  QStringLiteral("*.doubanio.com"), QStringLiteral("evil.example")});
    const QByteArray port = QByteArray::number(g_site->port());
    // The first rule that matches a host applies.
    const QByteArray rules = "MAP " + kRefusedHost.toUtf8() + " 127.0.0.1:" + QByteArray::number(refusingPort()) +
                             ", MAP * 127.0.0.1:" + port;
    // Ignoring certificate errors lets the engine accept the fixture's certificate, and the last
    // two flags stop the engine's own background requests.
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--ignore-certificate-errors --host-resolver-rules=\"" + rules +
                                              "\" --disable-background-networking --disable-component-update");
    // The engine's sandbox refuses to start as root.
    if (geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
}

ImageDownload::TestRoute EngineEnvironment::imageRoute()
{
    ImageDownload::TestRoute route;
    // Only the two image hosts get a loopback port; downloads from any other host get no route
    // here.
    for (const QString &host : {QStringLiteral("img1.doubanio.com"), QStringLiteral("img3.doubanio.com")})
        route.loopbackPorts.insert(host, g_site->port());
    route.trusted.append(g_site->certificate().certificate);
    return route;
}

}  // namespace tavo::test
