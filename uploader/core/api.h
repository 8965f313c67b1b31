#pragma once

#include "uploader/core/api_error.h"
#include "uploader/core/records/category.h"
#include "uploader/core/records/local_config.h"
#include "uploader/core/records/me.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QNetworkCookie>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class QNetworkAccessManager;
class QNetworkRequest;

// Client of the video server's API for one address and one session token. Calls complete on
// the main thread; a callback gets either a value or the error.
class API : public std::enable_shared_from_this<API>
{
public:
    template <class T> using Callback = std::function<void(const std::optional<T> &value, const APIError &error)>;

    struct Reply {
        int status = 0;
        QByteArray body;
        QList<QNetworkCookie> cookies;
    };

    static constexpr int kRequestTimeoutMs = 60000;
    static constexpr int kIdleTimeoutMs = 20000;
    static constexpr qint64 kReplyLimit = 32 * 1024 * 1024;

    // `idleTimeoutMs` is set only by tests: the longest silence of the server within one request.
    API(const QString &server, const QString &session, int idleTimeoutMs = kIdleTimeoutMs);

    QString server() const { return m_server; }
    QString session() const { return m_session; }

    // Blanks around the address and every "/" at its ends removed; nothing else is checked.
    static QString normalise(const QString &server);
    // A token that could be sent as a cookie: not empty and free of control characters.
    static bool isUsableToken(const QString &token);

    // Success only for a status from 200 to 299.
    void request(const QString &method, const QString &path, const std::optional<QJsonObject> &body,
                 Callback<Reply> done) const;
    // On success the session is the reply's tavo_session cookie; on failure it stays.
    void login(const QString &username, const QString &password,
               std::function<void(const std::optional<APIError> &)> done);
    void me(Callback<Me> done) const;
    void categories(Callback<QList<Category>> done) const;
    void localConfig(Callback<LocalConfig> done) const;
    // The reply's top-level object (empty when it is none), also read from error replies.
    void postJSON(const QString &path, const QJsonObject &body, double timeoutSeconds,
                  Callback<QJsonObject> done) const;

    // The process-wide manager: no cookie jar of its own, same-origin redirects only.
    static QNetworkAccessManager *network();

private:
    std::optional<QNetworkRequest> prepare(const QString &path, int timeoutMs) const;
    void send(const QNetworkRequest &request, const QByteArray &method, const QByteArray &body, int timeoutMs,
              std::function<void(const std::optional<Reply> &, const APIError &)> done) const;

    QString m_server;
    QString m_session;
    int m_idleTimeoutMs;
};
