/*
 * Serves HTTP on the loopback address at a port the system picks. It parses each request only as
 * far as the tests need: method, path, lower-cased headers and a body sized by Content-Length.
 * Each connection gets its own buffer. Once a full request has arrived, it is added to requests
 * and passed to the handler, or answered with 404 when no handler is set. The reply carries
 * Content-Length and Connection: close, and then the socket is closed. Tests set the handler when
 * constructing the server or later with setHandler, and read requests afterwards.
 */
#pragma once

#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QTcpServer>
#include <QTcpSocket>
#include <functional>

namespace tavo::test {

// A small HTTP/1.1 server on 127.0.0.1 for replies the stand-in server cannot give; each
// connection carries one request and is closed after the answer.
class StubServer : public QTcpServer
{
public:
    struct Request {
        QByteArray method;
        QByteArray path;
        QHash<QByteArray, QByteArray> headers;  // names in lower case
        QByteArray body;
    };
    struct Response {
        int status = 200;
        QByteArray body;
        QList<QPair<QByteArray, QByteArray>> headers;
    };
    using Handler = std::function<Response(const Request &)>;

    explicit StubServer(Handler handler = {}) : m_handler(std::move(handler))
    {
        // Port 0 lets the system choose a free port; base() reads it back through serverPort().
        listen(QHostAddress::LocalHost, 0);
        // The loop takes every pending connection each time the signal fires.
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = nextPendingConnection())
                serve(socket);
        });
    }

    QString base() const { return QStringLiteral("http://127.0.0.1:%1").arg(serverPort()); }
    void setHandler(Handler handler) { m_handler = std::move(handler); }
    QList<Request> requests;

    static Response json(int status, const QByteArray &body)
    {
        return {status, body, {{"Content-Type", "application/json"}}};
    }

private:
    void serve(QTcpSocket *socket)
    {
        // The buffer lives on the heap because both lambdas share it; the disconnected handler
        // frees it together with the socket.
        auto *buffer = new QByteArray;
        connect(socket, &QTcpSocket::disconnected, socket, [socket, buffer] {
            delete buffer;
            socket->deleteLater();
        });
        // readyRead can deliver a request in pieces, so the handler keeps appending and returns
        // until both the header block and the whole body are present.
        connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
            buffer->append(socket->readAll());
            const qsizetype headEnd = buffer->indexOf("\r\n\r\n");
            if (headEnd < 0)
                return;
            Request request;
            // Lines are split on '\n' only; trimmed() then removes the '\r'.
            const QList<QByteArray> lines = buffer->left(headEnd).split('\n');
            // For example, "GET /api/me HTTP/1.1" gives the method GET and the path /api/me.
            const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
            request.method = first.value(0);
            request.path = first.value(1);
            for (qsizetype i = 1; i < lines.size(); ++i) {
                const qsizetype colon = lines[i].indexOf(':');
                // colon > 0 skips lines that have no colon or have an empty header name.
                if (colon > 0)
                    request.headers.insert(lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed());
            }
            // A missing Content-Length header is read as 0, meaning no body.
            const qsizetype length = request.headers.value("content-length", "0").toLongLong();
            // For example, if the headers end at offset 100 and the length is 5, 109 bytes are
            // needed.
            if (buffer->size() < headEnd + 4 + length)
                return;
            request.body = buffer->mid(headEnd + 4, length);
            buffer->clear();
            requests.append(request);
            const Response response = m_handler ? m_handler(request) : Response{404, {}, {}};
            // The reason phrase is always "X"; only the status number differs.
            QByteArray out = "HTTP/1.1 " + QByteArray::number(response.status) + " X\r\n";
            for (const auto &[name, value] : response.headers)
                out += name + ": " + value + "\r\n";
            out += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\nConnection: close\r\n\r\n";
            out += response.body;
            socket->write(out);
            // disconnectFromHost closes the connection once the pending write has gone out, which
            // fires disconnected and frees the buffer.
            socket->disconnectFromHost();
        });
    }

    Handler m_handler;
};

}  // namespace tavo::test
