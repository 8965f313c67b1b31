/*
 * Serves stub replies for the video server's login, logout, account, category and settings
 * endpoints to tests. Each request passes through answer(): a path listed in failWith fails first,
 * then the session cookie picks the user, login checks the name and the password "pw", and the
 * remaining endpoints need a known session. count() reports how often a path was requested, from
 * the stub's recorded requests.
 */
#pragma once

#include "uploader/core/testing/stub_server.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>

namespace tavo::test {

// The account endpoints of the video server on a StubServer: two accounts ("ann" may upload,
// "bob" may not), sessions set by /api/login, and per-path status overrides.
class AccountServer
{
public:
    // Every request the stub receives is answered by answer() on this object.
    AccountServer() : stub([this](const StubServer::Request &r) { return answer(r); }) {}

    QString base() const { return stub.base(); }
    int count(const QByteArray &path) const
    {
        return int(
            std::count_if(stub.requests.begin(), stub.requests.end(), [&](const auto &r) { return r.path == path; }));
    }

    StubServer stub;
    QMap<QByteArray, int> failWith;  // path → status of an error reply
    // Returned as is by /api/local/config; tests may replace it to serve other settings.
    QByteArray settings = R"({"version":"2.4.1","transcode":{"mode":"auto","crf":23,"preset":"veryfast",
        "renditions":[{"name":"720p","height":720,"bitrate":"2500k"}],"hls_time":6,"hevc":false},
        "watermark":{"enabled":false},"has_watermark_image":false})";

private:
    StubServer::Response answer(const StubServer::Request &r)
    {
        if (failWith.contains(r.path))
            return StubServer::json(failWith.value(r.path), "{}");
        // Only the exact cookies set by login name a user; any other cookie, or none, gives an
        // empty user.
        const QByteArray cookie = r.headers.value("cookie");
        const QByteArray user = cookie == "tavo_session=tok-ann"   ? "ann"
                                : cookie == "tavo_session=tok-bob" ? "bob"
                                                                   : "";
        if (r.path == "/api/login") {
            const QJsonObject body = QJsonDocument::fromJson(r.body).object();
            const QString name = body.value(QStringLiteral("username")).toString();
            if ((name != QLatin1String("ann") && name != QLatin1String("bob")) ||
                body.value(QStringLiteral("password")).toString() != QLatin1String("pw"))
                return StubServer::json(401, R"({"error":"用户名或密码错误"})");
            // The cookie tok-<name> is what the check above maps back to the user, e.g. bob gets
            // tavo_session=tok-bob.
            return {200, "{}", {{"Set-Cookie", "tavo_session=tok-" + name.toUtf8() + "; Path=/; HttpOnly"}}};
        }
        // Logout succeeds without a session.
        if (r.path == "/api/logout")
            return StubServer::json(200, "{}");
        if (user.isEmpty())
            return StubServer::json(401, R"({"error":"未登录"})");
        // ann's reply lists two permissions; bob's list is empty.
        if (r.path == "/api/me")
            return StubServer::json(200, R"({"username":")" + user + R"(","role_name":null,"perms":[)" +
                                             (user == "ann" ? R"("video.upload","meta.manage")" : "") + "]}");
        if (r.path == "/api/categories")
            return StubServer::json(200, R"({"items":[{"id":1,"name":"电影"},{"id":2,"name":"剧集"}]})");
        if (r.path == "/api/local/config")
            return StubServer::json(200, settings);
        return StubServer::json(404, R"({"error":"not found"})");
    }
};

}  // namespace tavo::test
