/*
 * Tests the API client against StubServer, or against bare QTcpServer sockets where a server must
 * refuse or stay silent. The tests cover address handling, the session cookie going out and coming
 * back from login, the mapping of error statuses and bodies to messages, and the failures of
 * refused, silent and redirecting servers. Each call is driven to completion by Outcome, which
 * spins the event loop until the callback runs.
 */
#include "uploader/core/api.h"
#include "uploader/core/testing/stub_server.h"
#include "uploader/core/tests/api_wait.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>
#include <memory>

using namespace tavo::test;

namespace {

using Response = StubServer::Response;

// Sends one GET with no body and blocks until the callback runs or Outcome's wait gives up.
Outcome<API::Reply> get(const API &api, const QString &path)
{
    Outcome<API::Reply> out;
    api.request(QStringLiteral("GET"), path, std::nullopt, out.callback());
    out.wait();
    return out;
}

}  // namespace

class APITest : public QObject
{
    Q_OBJECT

private slots:
    // Rows expect leading spaces and tabs and every trailing slash to be removed, while a trailing
    // line break stays in the stored address.
    void addressNormalisation_data()
    {
        QTest::addColumn<QString>("given");
        QTest::addColumn<QString>("stored");
        QTest::newRow("blanks and slash") << " \thttps://v.example.com/ "
                                          << "https://v.example.com";
        QTest::newRow("two slashes") << "http://h:8080//"
                                     << "http://h:8080";
        QTest::newRow("line break kept") << "http://h\n"
                                         << "http://h\n";
        QTest::newRow("untouched") << "http://10.0.0.2:8080"
                                   << "http://10.0.0.2:8080";
    }
    void addressNormalisation()
    {
        QFETCH(QString, given);
        QFETCH(QString, stored);
        QCOMPARE(API(given, {}).server(), stored);
    }

    // Rows with "%1" get the stub's port, so the request would reach the stub if the address were
    // accepted.
    void badAddressSendsNothing_data()
    {
        QTest::addColumn<QString>("server");
        QTest::newRow("empty") << QString();
        QTest::newRow("no scheme") << QStringLiteral("127.0.0.1:%1");
        QTest::newRow("capital scheme") << QStringLiteral("HTTP://127.0.0.1:%1");
        QTest::newRow("other scheme") << QStringLiteral("ftp://127.0.0.1:%1");
    }
    void badAddressSendsNothing()
    {
        QFETCH(QString, server);
        StubServer stub([](const auto &) { return StubServer::json(200, "{}"); });
        const API api(server.contains(QLatin1String("%1")) ? server.arg(stub.serverPort()) : server, {});
        Outcome<Me> me;
        api.me(me.callback());
        QVERIFY(me.wait());
        // Status 0 marks a failure with no HTTP reply.
        QCOMPARE(me.error.status, 0);
        // The me() message starts with a fixed prefix and continues with an example, while
        // postJSON's message is exactly the short prefix.
        QVERIFY(me.error.message.startsWith(QStringLiteral("服务器地址格式不对，例如 ")));
        Outcome<QJsonObject> post;
        api.postJSON(QStringLiteral("/api/x"), {}, 5, post.callback());
        QVERIFY(post.wait());
        QCOMPARE(post.error.message, QStringLiteral("服务器地址格式不对"));
        // Waiting 50 ms gives any stray connection time to reach the stub before the test checks
        // that nothing arrived.
        QTest::qWait(50);
        QVERIFY(stub.requests.isEmpty());
    }

    // With no session there is no cookie header; with session "tok-1" the header is
    // tavo_session=tok-1, and a GET sends no content-type.
    void cookieOnlyWithSession()
    {
        StubServer stub([](const auto &) { return StubServer::json(200, "{}"); });
        QVERIFY(get(API(stub.base(), {}), QStringLiteral("/api/me")).value);
        QVERIFY(get(API(stub.base(), QStringLiteral("tok-1")), QStringLiteral("/api/me")).value);
        QCOMPARE(stub.requests.size(), 2);
        QVERIFY(!stub.requests[0].headers.contains("cookie"));
        QCOMPARE(stub.requests[1].headers.value("cookie"), QByteArray("tavo_session=tok-1"));
        QVERIFY(!stub.requests[1].headers.contains("content-type"));
    }

    // Text from the body's "error" field is used only when it is a non-empty string. A 401 with an
    // empty error gives the login-expired text, and every other case gives the generic "server
    // returned N" text.
    void errorReplies_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("description");
        QTest::newRow("401 empty error") << 401 << QByteArray(R"({"error":""})") << "登录已过期，请重新登录";
        QTest::newRow("401 with text") << 401 << QByteArray(R"({"error":"会话无效"})") << "会话无效";
        QTest::newRow("401 not json") << 401 << QByteArray("nope") << "服务器返回 401";
        QTest::newRow("500 number error") << 500 << QByteArray(R"({"error":5})") << "服务器返回 500";
        QTest::newRow("502 empty body") << 502 << QByteArray() << "服务器返回 502";
        QTest::newRow("403 array") << 403 << QByteArray(R"(["error"])") << "服务器返回 403";
    }
    void errorReplies()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, description);
        StubServer stub([&](const auto &) { return StubServer::json(status, body); });
        const Outcome<API::Reply> out = get(API(stub.base(), {}), QStringLiteral("/api/me"));
        QVERIFY(!out.value);
        QCOMPARE(out.error.status, status);
        QCOMPARE(out.error.errorDescription(), description);
    }

    // The reply sets two cookies and only the tavo_session value is taken. The login request still
    // carries the old session, and the password is sent unchanged, spaces included.
    void loginTakesSessionCookie()
    {
        StubServer stub([](const auto &) {
            return Response{
                200,
                "{}",
                {{"Set-Cookie", "theme=dark; Path=/"}, {"Set-Cookie", "tavo_session=s3cr3t; Path=/; HttpOnly"}}};
        });
        // The base address ends in a slash, and the request path must still come out as
        // /api/login.
        auto api = std::make_shared<API>(stub.base() + QStringLiteral("/"), QStringLiteral("old"));
        bool done = false;
        std::optional<APIError> error;
        api->login(QStringLiteral("ann"), QStringLiteral(" pw "), [&](const std::optional<APIError> &e) {
            done = true;
            error = e;
        });
        QTRY_VERIFY(done);
        QVERIFY(!error);
        QCOMPARE(api->session(), QStringLiteral("s3cr3t"));
        const StubServer::Request &sent = stub.requests.value(0);
        QCOMPARE(sent.method, QByteArray("POST"));
        QCOMPARE(sent.path, QByteArray("/api/login"));
        QCOMPARE(sent.headers.value("content-type"), QByteArray("application/json"));
        QCOMPARE(sent.headers.value("cookie"), QByteArray("tavo_session=old"));
        const QJsonObject body = QJsonDocument::fromJson(sent.body).object();
        QCOMPARE(body.value(QStringLiteral("username")).toString(), QStringLiteral("ann"));
        QCOMPARE(body.value(QStringLiteral("password")).toString(), QStringLiteral(" pw "));
    }

    // A 200 reply that sets no tavo_session cookie is still an error with status 0, and the old
    // session stays.
    void loginWithoutCookieKeepsSession()
    {
        StubServer stub([](const auto &) { return Response{200, "{}", {{"Set-Cookie", "other=1"}}}; });
        auto api = std::make_shared<API>(stub.base(), QStringLiteral("old"));
        std::optional<APIError> error;
        bool done = false;
        api->login(QStringLiteral("ann"), QStringLiteral("pw"), [&](const std::optional<APIError> &e) {
            done = true;
            error = e;
        });
        QTRY_VERIFY(done);
        QVERIFY(error);
        QCOMPARE(error->status, 0);
        QCOMPARE(error->message, QStringLiteral("服务器没有返回登录凭证"));
        QCOMPARE(api->session(), QStringLiteral("old"));
    }

    // An empty body or a JSON array counts as success with an empty object; errors follow the same
    // rules as errorReplies.
    void postJSONReplies_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<int>("keys");
        QTest::addColumn<QString>("message");
        QTest::newRow("empty body") << 200 << QByteArray() << true << 0 << QString();
        QTest::newRow("array") << 200 << QByteArray("[1,2]") << true << 0 << QString();
        QTest::newRow("object") << 201 << QByteArray(R"({"id":7,"ok":true})") << true << 2 << QString();
        QTest::newRow("403 with text") << 403 << QByteArray(R"({"error":"没有权限"})") << false << 0 << "没有权限";
        QTest::newRow("500 plain") << 500 << QByteArray("boom") << false << 0 << "服务器返回 500";
    }
    void postJSONReplies()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, ok);
        QFETCH(int, keys);
        QFETCH(QString, message);
        StubServer stub([&](const auto &) { return StubServer::json(status, body); });
        Outcome<QJsonObject> out;
        API(stub.base(), QStringLiteral("t"))
            .postJSON(QStringLiteral("/api/meta/film"), {{QStringLiteral("a"), 1}}, 5, out.callback());
        QVERIFY(out.wait());
        QCOMPARE(out.value.has_value(), ok);
        // On success, keys is the number of top-level fields in the reply object, for example 2
        // for {"id":7,"ok":true}.
        if (ok)
            QCOMPARE(out.value->size(), keys);
        else
            QCOMPARE(out.error, (APIError{status, message}));
        // Every row also checks that the JSON body was sent with its content type.
        QCOMPARE(stub.requests.value(0).headers.value("content-type"), QByteArray("application/json"));
        QCOMPARE(QJsonDocument::fromJson(stub.requests.value(0).body).object().value(QStringLiteral("a")).toInt(), 1);
    }

    // The handler captures reply by reference, so each call gets the value set just before it; a
    // reply without "items" fails with a non-empty message.
    void categoriesReply()
    {
        QByteArray reply;
        StubServer stub([&](const auto &) { return StubServer::json(200, reply); });
        const API api(stub.base(), QStringLiteral("t"));
        reply = R"({"items":[]})";
        Outcome<QList<Category>> empty;
        api.categories(empty.callback());
        QVERIFY(empty.wait());
        QVERIFY(empty.value && empty.value->isEmpty());
        reply = R"({"other":[]})";
        Outcome<QList<Category>> missing;
        api.categories(missing.callback());
        QVERIFY(missing.wait());
        QVERIFY(!missing.value);
        QVERIFY(!missing.error.message.isEmpty());
    }

    void unreachableServer()
    {
        // Listening and then closing gives a port that nothing listens on, so the connection is
        // refused.
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost, 0));
        const quint16 port = closed.serverPort();
        closed.close();
        const Outcome<API::Reply> out =
            get(API(QStringLiteral("http://127.0.0.1:%1").arg(port), {}), QStringLiteral("/api/me"));
        QVERIFY(!out.value);
        QCOMPARE(out.error.status, 0);
        QCOMPARE(out.error.message, QStringLiteral("连接服务器失败：服务器拒绝连接"));
    }

    // A server that takes the request and then says nothing: the idle limit ends the call, and the
    // text says the server did not answer in time (Qt reports that limit as a cancel).
    void silentServerTimesOut()
    {
        QTcpServer silent;
        QVERIFY(silent.listen(QHostAddress::LocalHost, 0));
        QList<QTcpSocket *> held;
        connect(&silent, &QTcpServer::newConnection, &silent, [&] {
            while (QTcpSocket *socket = silent.nextPendingConnection())
                held.append(socket);
        });
        const API api(QStringLiteral("http://127.0.0.1:%1").arg(silent.serverPort()), {}, 300);
        const QString timedOut = QStringLiteral("连接服务器失败：连接超时");
        const Outcome<API::Reply> read = get(api, QStringLiteral("/api/me"));
        QVERIFY(!read.value);
        QCOMPARE(read.error.status, 0);
        QCOMPARE(read.error.message, timedOut);
        Outcome<QJsonObject> post;
        api.postJSON(QStringLiteral("/api/x"), {}, 30, post.callback());
        QVERIFY(post.wait());
        QCOMPARE(post.error.message, timedOut);
        // Two held sockets show that both calls reached the server and were kept open, so the
        // failures came from the time limit and not from a refusal.
        QCOMPARE(held.size(), 2);
    }

    // The session cookie must not follow a redirect to another origin.
    void crossOriginRedirectRefused()
    {
        // The stub redirects /api/same to /api/landed on its own origin and redirects every other
        // path to /api/me on the other server.
        StubServer other([](const auto &) { return StubServer::json(200, "{}"); });
        StubServer stub([&](const StubServer::Request &request) {
            if (request.path == "/api/same")
                return Response{302, {}, {{"Location", "/api/landed"}}};
            if (request.path == "/api/landed")
                return StubServer::json(200, R"({"ok":true})");
            return Response{302, {}, {{"Location", other.base().toUtf8() + "/api/me"}}};
        });
        const API api(stub.base(), QStringLiteral("tok"));
        const Outcome<API::Reply> away = get(api, QStringLiteral("/api/me"));
        QVERIFY(!away.value);
        QCOMPARE(away.error.status, 0);
        QVERIFY(away.error.message.startsWith(QStringLiteral("连接服务器失败：")));
        // The other server received nothing, so the cross-origin redirect was not followed.
        QVERIFY(other.requests.isEmpty());

        // A same-origin redirect is followed, and the landed request still carries the session
        // cookie.
        const Outcome<API::Reply> same = get(api, QStringLiteral("/api/same"));
        QVERIFY(same.value);
        QCOMPARE(stub.requests.last().path, QByteArray("/api/landed"));
        QCOMPARE(stub.requests.last().headers.value("cookie"), QByteArray("tavo_session=tok"));
    }

    // Letters, digits, dots and hyphens pass; an empty token and tokens with CR, LF or a tab are
    // rejected.
    void tokenUsability()
    {
        QVERIFY(API::isUsableToken(QStringLiteral("abc.DEF-123")));
        QVERIFY(!API::isUsableToken(QString()));
        QVERIFY(!API::isUsableToken(QStringLiteral("abc\r\nX-Evil: 1")));
        QVERIFY(!API::isUsableToken(QStringLiteral("abc\n")));
        QVERIFY(!API::isUsableToken(QStringLiteral("a\tb")));
    }
};

// QTEST_GUILESS_MAIN provides a QCoreApplication, whose event loop the network calls and waits
// need.
QTEST_GUILESS_MAIN(APITest)
#include "api_test.moc"
