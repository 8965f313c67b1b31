#pragma once

#include "uploader/collector/testing/test_certificate.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QSslServer>

#include <functional>

namespace tavo::test {

// A loopback HTTPS server standing in for several hosts of the film site: pages are chosen by the Host header and
// the path (without the query). One request per connection.
class FixtureSite : public QObject
{
    Q_OBJECT

public:
    struct Response {
        int status = 200;
        QByteArray contentType = "text/html; charset=utf-8";
        QByteArray body;
        QByteArray location;
        // The Content-Length sent: -1 the body's size, kNoLength none (the end of the connection ends the body).
        qint64 claimedLength = -1;
        // Held back this long before it is sent.
        int delayMs = 0;
    };
    struct Request {
        QString host;
        QString path;
        QByteArray cookie;
        QByteArray referer;
        QByteArray userAgent;
    };

    static constexpr qint64 kNoLength = -2;

    explicit FixtureSite(const QStringList &hosts, QObject *parent = nullptr);

    quint16 port() const { return m_server.serverPort(); }
    const TestCertificate &certificate() const { return m_certificate; }

    void page(const QString &host, const QString &path, const Response &response);
    // A fixture page file (from the test resources) with each "{{name}}" of vars replaced by its value, and
    // "{{port}}" by this server's port.
    void pageFile(const QString &host, const QString &path, const QString &file,
                  const QHash<QByteArray, QByteArray> &vars = {});
    void redirect(const QString &host, const QString &path, const QString &to, int status = 302);
    QList<Request> requests() const;
    int count(const QString &host, const QString &path) const;

    static QByteArray fixture(const QString &file, const QHash<QByteArray, QByteArray> &vars = {});

private:
    void serve(QSslSocket *socket);

    TestCertificate m_certificate;
    QSslServer m_server;
    QHash<QString, Response> m_pages;
    QList<Request> m_requests;
};

}  // namespace tavo::test
