/*
 * Downloads one image for the collector with redirects handled by hand. download checks the first
 * address and arms a single timeout. fetch sends each hop and re-checks every redirect target.
 * Whichever of the size limit, the timer, a failed check or the final reply comes first calls
 * done, through finish, exactly once. The body is accepted only with status 200, a size inside the
 * limits and data that decodes as an image.
 */
#include "uploader/collector/model/image_download.h"

#include "uploader/collector/model/douban_sites.h"

#include <QImage>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslConfiguration>
#include <QTimer>

#include <memory>

namespace {

// Finishes a fetch once, whichever of the reply, the size limit or the timer comes first.
void finish(const std::shared_ptr<ImageSource::Done> &done, const std::optional<QByteArray> &bytes)
{
    if (*done) {
        auto call = std::move(*done);
        *done = nullptr;
        call(bytes);
    }
}

// The body must be over kMinBytes and at most kMaxBytes, so a 200-byte body is rejected.
std::optional<QByteArray> imageBytes(QNetworkReply *reply, const QByteArray &body)
{
    if (reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() != 200)
        return std::nullopt;
    if (body.size() <= ImageDownload::kMinBytes || body.size() > ImageDownload::kMaxBytes)
        return std::nullopt;
    if (QImage::fromData(body).isNull())
        return std::nullopt;
    return body;
}

}  // namespace

// Manual redirects let fetch check each Location before following it.
ImageDownload::ImageDownload(TestRoute route) : m_route(std::move(route)), m_network(new QNetworkAccessManager)
{
    m_network->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    m_network->setCookieJar(nullptr);
}

ImageDownload::~ImageDownload() { delete m_network; }

void ImageDownload::download(const QString &url, const QString &userAgent, Done done)
{
    // The callback is shared by the reply handlers and the timer, and finish empties it on first
    // use.
    auto once = std::make_shared<Done>(std::move(done));
    const QUrl address(url, QUrl::StrictMode);
    // The text must begin with https: exactly and the strictly parsed address must be on the image
    // domain, or the download fails without a request.
    if (!url.startsWith(QLatin1String("https:")) || !DoubanSites::isImageAddress(address))
        return finish(once, std::nullopt);
    fetch(address, userAgent, 0, once);
    // One limit for the whole fetch, redirects included.
    QTimer::singleShot(kTimeoutMs, m_network, [once] { finish(once, std::nullopt); });
}

void ImageDownload::fetch(const QUrl &url, const QString &userAgent, int redirects, std::shared_ptr<Done> done)
{
    QUrl target = url;
    QNetworkRequest request;
    if (auto port = m_route.loopbackPorts.find(url.host()); port != m_route.loopbackPorts.end()) {
        target.setHost(QStringLiteral("127.0.0.1"));
        target.setPort(*port);
        request.setRawHeader("Host", url.host().toUtf8());
        request.setPeerVerifyName(url.host());
    }
    if (!m_route.trusted.isEmpty()) {
        QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
        ssl.addCaCertificates(m_route.trusted);
        request.setSslConfiguration(ssl);
    }
    request.setUrl(target);
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    // Every request claims the movie host's root as its referer and uses the caller's user agent.
    request.setRawHeader("Referer", (QStringLiteral("https://") + DoubanSites::kMovieHost + QLatin1Char('/')).toUtf8());
    request.setRawHeader("User-Agent", userAgent.toUtf8());
    request.setTransferTimeout(kTimeoutMs);

    QNetworkReply *reply = m_network->get(request);
    auto body = std::make_shared<QByteArray>();
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [reply, body, done] {
        body->append(reply->readAll());
        // The limit is enforced while reading: done gets none and the transfer is aborted, and the
        // later finished signal returns early because done is already empty.
        if (body->size() > kMaxBytes) {
            finish(done, std::nullopt);
            reply->abort();
        }
    });
    QObject::connect(reply, &QNetworkReply::finished, m_network, [this, reply, body, done, url, userAgent, redirects] {
        reply->deleteLater();
        if (!*done)
            return;
        body->append(reply->readAll());
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        // A relative Location is resolved against the current hop. redirects counts the hops
        // already followed, so five redirects are allowed and a sixth fails.
        if (status >= 300 && status < 400 && reply->hasRawHeader("Location")) {
            const QUrl next = url.resolved(QUrl::fromEncoded(reply->rawHeader("Location"), QUrl::StrictMode));
            if (redirects >= kMaxRedirects || !DoubanSites::isImageAddress(next))
                return finish(done, std::nullopt);
            return fetch(next, userAgent, redirects + 1, done);
        }
        finish(done, reply->error() == QNetworkReply::NoError ? imageBytes(reply, *body) : std::nullopt);
    });
}
