/*
 * Talks HTTP to the video server through one process-wide QNetworkAccessManager. prepare checks
 * the address and builds a request that carries the session cookie by hand. send puts a
 * whole-request timer and a size cap on the reply, then turns the finished reply into a Reply or
 * an APIError. request and postJSON add the status check, getRecord decodes JSON records, and
 * login reads the session cookie back. A failure with no HTTP status reaches the callback with
 * status 0.
 */
#include "uploader/core/api.h"

#include "uploader/core/network_error_text.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkCookieJar>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>
#include <QUrl>

namespace {

// request reports a bad address with this text, and postJSON uses the short form below.
const QString kBadAddress =
    QStringLiteral("服务器地址格式不对，例如 https://video.example.com 或 http://192.168.1.10:8080");
const QString kBadAddressShort = QStringLiteral("服务器地址格式不对");

// Cookies are ours to set and read; Qt's jar would replace the manual Cookie header.
class NoCookieJar : public QNetworkCookieJar
{
public:
    using QNetworkCookieJar::QNetworkCookieJar;
    // Nothing is added to a request and nothing is stored. The Cookie header from prepare is then
    // the only cookie sent, and the Set-Cookie headers stay on the reply for login to read.
    QList<QNetworkCookie> cookiesForUrl(const QUrl &) const override { return {}; }
    bool setCookiesFromUrl(const QList<QNetworkCookie> &, const QUrl &) override { return false; }
};

// The body's "error" string is used when it is a string. Otherwise the text names the status, for
// example 500 for an empty 500 reply.
APIError statusError(int status, const QJsonObject &body)
{
    const QJsonValue error = body.value(QStringLiteral("error"));
    if (error.isString())
        return {status, error.toString()};
    return {status, QStringLiteral("服务器返回 %1").arg(status)};
}

// Invalid JSON, or JSON that is not an object, yields an empty object.
QJsonObject objectOf(const QByteArray &bytes) { return QJsonDocument::fromJson(bytes).object(); }

// A success body that is no JSON object, or lacks what the record needs.
APIError undecodable(const QString &path) { return {0, QStringLiteral("服务器返回的数据格式不对（%1）").arg(path)}; }

// Transport and status errors pass through unchanged. A 2xx body that is not an object, or that
// decode rejects, becomes an undecodable error naming the path.
template <class T, class Decode>
void getRecord(const API &api, const QString &path, Decode decode, API::Callback<T> done)
{
    api.request(QStringLiteral("GET"), path, std::nullopt,
                [path, decode, done](const std::optional<API::Reply> &reply, const APIError &error) {
                    if (!reply)
                        return done(std::nullopt, error);
                    const QJsonDocument doc = QJsonDocument::fromJson(reply->body);
                    const std::optional<T> value = doc.isObject() ? decode(doc.object()) : std::optional<T>();
                    if (!value)
                        return done(std::nullopt, undecodable(path));
                    done(value, {});
                });
}

}  // namespace

API::API(const QString &server, const QString &session, int idleTimeoutMs)
    : m_server(normalise(server)), m_session(session), m_idleTimeoutMs(idleTimeoutMs)
{}

QString API::normalise(const QString &server)
{
    qsizetype begin = 0;
    qsizetype end = server.size();
    const auto blank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    while (begin < end && blank(server.at(begin)))
        ++begin;
    while (end > begin && blank(server.at(end - 1)))
        --end;
    while (begin < end && server.at(begin) == QLatin1Char('/'))
        ++begin;
    while (end > begin && server.at(end - 1) == QLatin1Char('/'))
        --end;
    return server.mid(begin, end - begin);
}

bool API::isUsableToken(const QString &token)
{
    if (token.isEmpty())
        return false;
    // The token goes verbatim into a raw Cookie header, so characters below 0x20 and DEL (0x7f)
    // are refused.
    return std::none_of(token.begin(), token.end(), [](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7f; });
}

QNetworkAccessManager *API::network()
{
    // The QPointer becomes null if the manager is destroyed along with the application, so the
    // next call builds a fresh one.
    static QPointer<QNetworkAccessManager> shared;
    if (!shared) {
        shared = new QNetworkAccessManager(QCoreApplication::instance());
        shared->setCookieJar(new NoCookieJar(shared));
        shared->setRedirectPolicy(QNetworkRequest::SameOriginRedirectPolicy);
        // This is the manager's default; prepare sets a timeout on each request as well.
        shared->setTransferTimeout(kIdleTimeoutMs);
    }
    return shared;
}

std::optional<QNetworkRequest> API::prepare(const QString &path, int timeoutMs) const
{
    // Paths start with "/", which fits the trailing slash that normalise strips.
    const QString text = m_server + path;
    // QUrl lowers the scheme, so the exact spelling is checked on the text.
    const QString scheme = text.left(text.indexOf(QLatin1Char(':')));
    if (!text.contains(QLatin1Char(':')) || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return std::nullopt;
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid())
        return std::nullopt;
    QNetworkRequest request(url);
    // Manual on both sides keeps Qt from loading or saving cookies for this request.
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    // The silence limit is the smaller value. For example, request passes 60000 and the default
    // instance has 20000, so the server may go silent for at most 20000 ms.
    request.setTransferTimeout(std::min(timeoutMs, m_idleTimeoutMs));
    if (!m_session.isEmpty())
        request.setRawHeader("Cookie", "tavo_session=" + m_session.toUtf8());
    return request;
}

void API::send(const QNetworkRequest &request, const QByteArray &method, const QByteArray &body, int timeoutMs,
               std::function<void(const std::optional<Reply> &, const APIError &)> done) const
{
    QNetworkRequest req = request;
    // A null body, as request passes for no JSON, means no Content-Type header. The body of a JSON
    // object is never null.
    if (!body.isNull())
        req.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    QNetworkReply *reply = network()->sendCustomRequest(req, method, body);
    // The transfer timeout only notices silence; this bounds the whole request.
    QTimer::singleShot(timeoutMs, reply, [reply] {
        reply->setProperty("tavoTimedOut", true);
        reply->abort();
    });
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64) {
        // This aborts as soon as more than 32 MiB has arrived. The finished handler checks the
        // flag before anything else, so the abort is not reported as a network error.
        if (received > kReplyLimit) {
            reply->setProperty("tavoTooLarge", true);
            reply->abort();
        }
    });
    QObject::connect(reply, &QNetworkReply::finished, reply, [reply, done] {
        // deleteLater keeps the reply readable for the rest of this handler.
        reply->deleteLater();
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        const QNetworkReply::NetworkError error = reply->error();
        if (reply->property("tavoTooLarge").toBool())
            return done(std::nullopt, {0, QStringLiteral("服务器返回的内容太大")});
        // A refused redirect still carries the 3xx status; it counts as no reply.
        const bool redirectRefused =
            error == QNetworkReply::InsecureRedirectError || error == QNetworkReply::TooManyRedirectsError;
        // Without a status no HTTP answer arrived, so the result is a network failure.
        if (!status.isValid() || redirectRefused) {
            // Nothing cancels a call: Qt ends a transfer that went silent past its limit as cancelled.
            const bool timedOut =
                reply->property("tavoTimedOut").toBool() || error == QNetworkReply::OperationCanceledError;
            // Both the whole-request timer and Qt's silence timeout are described as a timeout,
            // not as a cancellation.
            const QString why = NetworkErrorText::describe(timedOut ? QNetworkReply::TimeoutError : error);
            return done(std::nullopt, {0, QStringLiteral("连接服务器失败：") + why});
        }
        // Any HTTP status, 4xx and 5xx included, is a Reply at this point; the callers judge the
        // status.
        Reply out;
        out.status = status.toInt();
        out.body = reply->readAll();
        out.cookies = QNetworkCookie::parseCookies(reply->rawHeader("Set-Cookie"));
        done(out, {});
    });
}

void API::request(const QString &method, const QString &path, const std::optional<QJsonObject> &body,
                  Callback<Reply> done) const
{
    // The whole request is bounded at 60000 ms, and the silence limit is min(60000,
    // m_idleTimeoutMs).
    const auto request = prepare(path, kRequestTimeoutMs);
    if (!request)
        return done(std::nullopt, {0, kBadAddress});
    const QByteArray bytes = body ? QJsonDocument(*body).toJson(QJsonDocument::Compact) : QByteArray();
    send(*request, method.toUtf8(), bytes, kRequestTimeoutMs,
         [done](const std::optional<Reply> &reply, const APIError &error) {
             if (!reply)
                 return done(std::nullopt, error);
             // For a non-2xx reply, the error text comes from the body's "error" field when there
             // is one.
             if (reply->status < 200 || reply->status > 299)
                 return done(std::nullopt, statusError(reply->status, objectOf(reply->body)));
             done(reply, {});
         });
}

void API::login(const QString &username, const QString &password,
                std::function<void(const std::optional<APIError> &)> done)
{
    const QJsonObject body{{QStringLiteral("username"), username}, {QStringLiteral("password"), password}};
    request(QStringLiteral("POST"), QStringLiteral("/api/login"), body,
            [self = shared_from_this(), done](const std::optional<Reply> &reply, const APIError &error) {
                if (!reply)
                    return done(error);
                for (const QNetworkCookie &cookie : reply->cookies) {
                    // The first tavo_session cookie wins. A 2xx reply without one is an error with
                    // status 0.
                    if (cookie.name() == "tavo_session") {
                        self->m_session = QString::fromUtf8(cookie.value());
                        return done(std::nullopt);
                    }
                }
                done(APIError{0, QStringLiteral("服务器没有返回登录凭证")});
            });
}

void API::me(Callback<Me> done) const
{
    getRecord<Me>(*this, QStringLiteral("/api/me"), &Me::fromJson, std::move(done));
}

void API::categories(Callback<QList<Category>> done) const
{
    getRecord<QList<Category>>(*this, QStringLiteral("/api/categories"), &Category::listFromJson, std::move(done));
}

void API::localConfig(Callback<LocalConfig> done) const
{
    getRecord<LocalConfig>(*this, QStringLiteral("/api/local/config"), &LocalConfig::fromJson, std::move(done));
}

void API::postJSON(const QString &path, const QJsonObject &body, double timeoutSeconds,
                   Callback<QJsonObject> done) const
{
    // Seconds become milliseconds, clamped to between 1 ms and 24 hours. For example, 0 gives 1 ms
    // and 90.5 gives 90500 ms. The same value bounds both the silence and the whole request.
    const int timeoutMs = int(std::clamp(timeoutSeconds * 1000.0, 1.0, 24.0 * 3600 * 1000));
    const auto request = prepare(path, timeoutMs);
    if (!request)
        return done(std::nullopt, {0, kBadAddressShort});
    send(*request, "POST", QJsonDocument(body).toJson(QJsonDocument::Compact), timeoutMs,
         [done](const std::optional<Reply> &reply, const APIError &error) {
             if (!reply)
                 return done(std::nullopt, error);
             // The object is read before the status check. An error reply's "error" field then
             // feeds statusError, and a success returns the object, or an empty one if the body
             // has none.
             const QJsonObject object = objectOf(reply->body);
             if (reply->status < 200 || reply->status > 299)
                 return done(std::nullopt, statusError(reply->status, object));
             done(object, {});
         });
}
