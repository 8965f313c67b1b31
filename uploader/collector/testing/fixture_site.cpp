/*
 * Runs a loopback HTTPS server that stands in for several web hosts so collector tests can run
 * without the network. Tests register canned responses keyed by host plus path, through page,
 * pageFile or redirect, and the port is only known after the constructor's listen call. Each
 * connection's bytes are gathered until the header block ends; the request is then parsed, logged
 * for requests() and count(), and answered once, after which the connection is closed.
 * Unregistered pages get a 404 page.
 */
#include "uploader/collector/testing/fixture_site.h"

#include <QFile>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QTimer>
#include <QUrl>

namespace tavo::test {
namespace {

// Maps a status to the reason phrase on the status line; any other code gets a generic phrase, so
// 500 is sent as "HTTP/1.1 500 Status".
QByteArray reasonOf(int status)
{
    switch (status) {
    case 200: return "OK";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    default: return "Status";
    }
}

}  // namespace

// The certificate is made before the server is configured, since the member initialiser runs first
// and the SSL setup below needs it.
FixtureSite::FixtureSite(const QStringList &hosts, QObject *parent)
    : QObject(parent), m_certificate(TestCertificate::make(hosts))
{
    QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
    ssl.setLocalCertificate(m_certificate.certificate);
    ssl.setPrivateKey(m_certificate.key);
    // The server asks clients for no certificate of their own; only the server side is
    // authenticated.
    ssl.setPeerVerifyMode(QSslSocket::VerifyNone);
    m_server.setSslConfiguration(ssl);
    connect(&m_server, &QSslServer::pendingConnectionAvailable, this, [this] {
        while (m_server.hasPendingConnections()) {
            // A null result from the cast is skipped so the loop still drains the remaining
            // pending connections.
            auto *socket = qobject_cast<QSslSocket *>(m_server.nextPendingConnection());
            if (!socket)
                continue;
            // Parenting each socket to the site means any socket still open is deleted with the
            // site; a closed one deletes itself through deleteLater on disconnect.
            socket->setParent(this);
            connect(socket, &QSslSocket::readyRead, this, [this, socket] { serve(socket); });
            connect(socket, &QSslSocket::disconnected, socket, &QObject::deleteLater);
        }
    });
    // Port 0 lets the system pick a free port; port() reads it back, and pageFile and the tests
    // use it to build addresses.
    m_server.listen(QHostAddress::LocalHost, 0);
}

void FixtureSite::page(const QString &host, const QString &path, const Response &response)
{
    // The key is the plain concatenation of host and path, the same form serve() looks up, so a
    // later call for the same pair replaces the earlier response.
    m_pages.insert(host + path, response);
}

void FixtureSite::pageFile(const QString &host, const QString &path, const QString &file,
                           const QHash<QByteArray, QByteArray> &vars)
{
    QHash<QByteArray, QByteArray> all = vars;
    // The port is inserted after the caller's values, so a caller's own "port" entry is
    // overwritten by the real port.
    all.insert("port", QByteArray::number(port()));
    Response response;
    response.body = fixture(file, all);
    page(host, path, response);
}

void FixtureSite::redirect(const QString &host, const QString &path, const QString &to, int status)
{
    Response response;
    response.status = status;
    response.location = to.toUtf8();
    page(host, path, response);
}

QList<FixtureSite::Request> FixtureSite::requests() const { return m_requests; }

int FixtureSite::count(const QString &host, const QString &path) const
{
    // Counts logged requests whose host and query-free path both match exactly.
    return int(std::count_if(m_requests.begin(), m_requests.end(),
                             [&](const Request &r) { return r.host == host && r.path == path; }));
}

QByteArray FixtureSite::fixture(const QString &file, const QHash<QByteArray, QByteArray> &vars)
{
    // Files come from the Qt resource prefix below; an unreadable or missing file yields empty
    // text, on which the replacements do nothing.
    QFile f(QStringLiteral(":/collector-fixtures/") + file);
    QByteArray text = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    for (auto it = vars.begin(); it != vars.end(); ++it)
        text.replace("{{" + it.key() + "}}", it.value());
    return text;
}

void FixtureSite::serve(QSslSocket *socket)
{
    // Partial reads are kept in a dynamic property on the socket until the blank line ending the
    // header block arrives.
    QByteArray buffer = socket->property("buffer").toByteArray() + socket->readAll();
    const qsizetype end = buffer.indexOf("\r\n\r\n");
    if (end < 0) {
        socket->setProperty("buffer", buffer);
        return;
    }
    const QList<QByteArray> lines = buffer.left(end).split('\n');
    const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
    Request request;
    // Going through QUrl drops the query, so "/subject/1/?from=x" is logged and matched as
    // "/subject/1/".
    request.path = QUrl(QString::fromUtf8(first.value(1))).path();
    for (const QByteArray &line : lines.mid(1)) {
        const qsizetype colon = line.indexOf(':');
        const QByteArray name = line.left(colon).trimmed().toLower();
        const QByteArray value = line.mid(colon + 1).trimmed();
        if (name == "host")
            request.host =
                QString::fromUtf8(value.left(value.lastIndexOf(':') > 0 ? value.lastIndexOf(':') : value.size()));
        else if (name == "cookie")
            request.cookie = value;
        else if (name == "referer")
            request.referer = value;
        else if (name == "user-agent")
            request.userAgent = value;
    }
    m_requests.append(request);

    Response response;
    const auto it = m_pages.constFind(request.host + request.path);
    if (it != m_pages.constEnd()) {
        response = *it;
    } else {
        response.status = 404;
        response.body = "<html><head><title>页面不存在</title></head><body><h1>404</h1></body></html>";
    }
    QByteArray head = "HTTP/1.1 " + QByteArray::number(response.status) + ' ' + reasonOf(response.status) + "\r\n";
    head += "Content-Type: " + response.contentType + "\r\n";
    if (!response.location.isEmpty())
        head += "Location: " + response.location + "\r\n";
    // With claimedLength 10 and a 20-byte body the header says 10; with -1 it says 20; with
    // kNoLength no header is sent and the close ends the body.
    const qint64 length = response.claimedLength >= 0 ? response.claimedLength : response.body.size();
    if (response.claimedLength != kNoLength)
        head += "Content-Length: " + QByteArray::number(length) + "\r\n";
    head += "Connection: close\r\n\r\n";
    // The socket is the timer's context, so if it is destroyed during the delay the write is
    // dropped instead of touching a dead object.
    QTimer::singleShot(response.delayMs, socket, [socket, bytes = head + response.body] {
        socket->write(bytes);
        // Closing after the single write matches the "Connection: close" header: one request per
        // connection.
        socket->disconnectFromHost();
    });
}

}  // namespace tavo::test
