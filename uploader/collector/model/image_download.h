#pragma once

#include "uploader/collector/model/image_source.h"

#include <QHash>
#include <QList>
#include <QSslCertificate>

class QNetworkAccessManager;
class QUrl;

// Fetches posters and portraits outside the browser: no cookies, https on the image domain only (redirects
// included), the size limit enforced while reading, one time limit for the whole fetch, and the bytes decoded as an
// image once before they are handed on. Runs on the main thread's event loop; the transfer itself is Qt's.
class ImageDownload : public ImageSource
{
public:
    static constexpr qint64 kMinBytes = 200;
    static constexpr qint64 kMaxBytes = 4 * 1024 * 1024;
    static constexpr int kTimeoutMs = 20000;
    static constexpr int kMaxRedirects = 5;

    // Set only by tests: hosts sent to a loopback port instead of being resolved, and extra trusted certificates.
    struct TestRoute {
        QHash<QString, quint16> loopbackPorts;
        QList<QSslCertificate> trusted;
    };

    explicit ImageDownload(TestRoute route = {});
    ~ImageDownload() override;

    void download(const QString &url, const QString &userAgent, Done done) override;

private:
    void fetch(const QUrl &url, const QString &userAgent, int redirects, std::shared_ptr<Done> done);

    TestRoute m_route;
    QNetworkAccessManager *m_network;
};
