/*
 * Holds one fixture site shared by all engine tests and points the engine at it. Every host name
 * is resolved to the site's loopback port and certificate errors are ignored. The image downloader
 * gets its own route to the same port and trusts the site's certificate. prepare must run before
 * the engine starts, since it passes the flags through the environment.
 */
#include "engine_fixture.h"

#include <unistd.h>

namespace tavo::test {
namespace {

std::unique_ptr<FixtureSite> g_site;

}  // namespace

FixtureSite *EngineEnvironment::site() { return g_site.get(); }

void EngineEnvironment::prepare()
{
    g_site = std::make_unique<FixtureSite>(QStringList{QStringLiteral("*.douban.com"), QStringLiteral("douban.com"),
                                                       QStringLiteral("*.doubanio.com"), QStringLiteral("evil.example")});
    const QByteArray port = QByteArray::number(g_site->port());
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--ignore-certificate-errors --host-resolver-rules=\"MAP * 127.0.0.1:" + port +
                                              "\" --disable-background-networking --disable-component-update");
    // The engine's sandbox refuses to start as root.
    if (geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
}

ImageDownload::TestRoute EngineEnvironment::imageRoute()
{
    ImageDownload::TestRoute route;
    for (const QString &host : {QStringLiteral("img1.doubanio.com"), QStringLiteral("img3.doubanio.com")})
        route.loopbackPorts.insert(host, g_site->port());
    route.trusted.append(g_site->certificate().certificate);
    return route;
}

}  // namespace tavo::test
