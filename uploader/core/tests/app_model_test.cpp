/*
 * Exercises the application model through a fixture that supplies a fake HTTP server with per-path
 * request counts and forced failures, a token store that counts removals, and scripted encoder
 * runs for queued videos. Each test either builds a logged-out model with `start(token, server)`
 * and logs in via `setServer` then `login`, or gets a logged-in model from a saved session with
 * `restored()`, whose account, category and settings reads finish asynchronously. The tests cover
 * refused logins, rejected saved sessions, how each failing read maps to a load error, and how an
 * expired session, whether reported by a job or by the watch process, is handled. They also check
 * that logging out cancels jobs. `QSettings` is shared state between the model and the checks.
 */
#include "uploader/core/testing/model_fixture.h"

#include <QSettings>
#include <QTest>

using namespace tavo::test;

class AppModelTest : public QObject
{
    Q_OBJECT

private slots:
    void loginReadsEverything()
    {
        ModelFixture f;
        // Empty token and server, so there is no saved session and the model starts logged out.
        auto model = f.start({}, {});
        QVERIFY(!model->loggedIn());
        model->setServer(QStringLiteral(" ") + f.http.base() + QStringLiteral("/ "));
        // `login` yields no error on success and an `APIError` otherwise.
        QCOMPARE(f.login(*model, QStringLiteral("ann"), QStringLiteral("pw")), std::nullopt);
        QVERIFY(model->loggedIn());
        QCOMPARE(model->server(), f.http.base());
        QCOMPARE(QSettings().value(QStringLiteral("server")).toString(), f.http.base());
        QCOMPARE(QSettings().value(QStringLiteral("username")).toString(), QStringLiteral("ann"));
        QCOMPARE(f.tokens->token, QStringLiteral("tok-ann"));
        QCOMPARE(model->me()->username, QStringLiteral("ann"));
        QCOMPARE(model->categories().size(), 2);
        QCOMPARE(model->config()->version, QStringLiteral("2.4.1"));
        QCOMPARE(model->loadError(), QString());
        // The refresh after a login does not read the account again.
        QCOMPARE(f.http.count("/api/me"), 1);
        // The queue receives the session token and server, so later jobs run as this account.
        QCOMPARE(model->queue()->session(), QStringLiteral("tok-ann"));
        QCOMPARE(model->queue()->server(), f.http.base());
    }

    // Three ways a login is refused; an unreachable server has status 0 and a connection-failure
    // message instead of an HTTP status.
    void refusedLogins_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("reachable");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        QTest::newRow("wrong password") << "ann"
                                        << "nope" << true << 401 << "用户名或密码错误";
        // Here the model replaces the server's own 403 text with its fixed message.
        QTest::newRow("no upload permission") << "bob"
                                              << "pw" << true << 403 << AppModel::kNoUploadText;
        QTest::newRow("unreachable") << "ann"
                                     << "pw" << false << 0 << "连接服务器失败：服务器拒绝连接";
    }
    void refusedLogins()
    {
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(bool, reachable);
        QFETCH(int, status);
        QFETCH(QString, message);
        ModelFixture f;
        auto model = f.start({}, {});
        // Unlike a successful login, a refused one leaves the server text exactly as typed,
        // including the slash.
        QString typed = f.http.base() + QStringLiteral("/");
        if (!reachable) {
            // Listening on port 0 picks a free port, and the server is destroyed at the end of
            // this block, so connecting to that port is refused.
            QTcpServer closed;
            QVERIFY(closed.listen(QHostAddress::LocalHost, 0));
            typed = QStringLiteral("http://127.0.0.1:%1/").arg(closed.serverPort());
        }
        model->setServer(typed);
        const std::optional<APIError> error = f.login(*model, user, password);
        QVERIFY(error);
        QCOMPARE(*error, (APIError{status, message}));
        QVERIFY(!model->loggedIn());
        QVERIFY(!model->me());
        QCOMPARE(model->server(), typed);
        QVERIFY(f.tokens->token.isEmpty());
        // Nothing is saved to settings when the login fails.
        QVERIFY(!QSettings().contains(QStringLiteral("server")));
        // A 403 means the server did create a session, so the model logs it out; the `QTRY_` form
        // waits, because that request is sent asynchronously after `login` returns.
        if (status == 403) {
            QTRY_COMPARE(f.http.count("/api/logout"), 1);
            QCOMPARE(f.http.stub.requests.last().headers.value("cookie"), QByteArray("tavo_session=tok-bob"));
        }
    }

    void restoreRefreshes()
    {
        ModelFixture f;
        auto model = f.restored();
        QVERIFY(model->loggedIn());
        // The refresh after a restore is asynchronous, and config is the value the test waits on
        // before checking the rest.
        QTRY_VERIFY(model->config().has_value());
        QCOMPARE(model->me()->username, QStringLiteral("ann"));
        QCOMPARE(f.http.count("/api/me"), 1);
        // The very first request already carries the saved token as the session cookie.
        QCOMPARE(f.http.stub.requests.first().headers.value("cookie"), QByteArray("tavo_session=tok-ann"));
    }

    // Saved sessions the model must not use: no server, an empty token, or a token with CR or LF,
    // which would split the cookie header.
    void unusableSavedSessions_data()
    {
        QTest::addColumn<QString>("token");
        QTest::addColumn<bool>("withServer");
        QTest::newRow("empty server") << "tok-ann" << false;
        QTest::newRow("empty token") << "" << true;
        QTest::newRow("header injection") << "tok-ann\r\nX-Admin: 1" << true;
        QTest::newRow("line break") << "tok-ann\n" << true;
    }
    void unusableSavedSessions()
    {
        QFETCH(QString, token);
        QFETCH(bool, withServer);
        ModelFixture f;
        auto model = f.start(token, withServer ? f.http.base() : QString());
        QVERIFY(!model->loggedIn());
        // Gives any request the model might send asynchronously time to reach the server before
        // checking that none arrived.
        QTest::qWait(100);
        QVERIFY(f.http.stub.requests.isEmpty());
        // The stored token is left in place.
        QCOMPARE(f.tokens->token, token);
        // An unusable token is ignored, never deleted from the store.
        QCOMPARE(f.tokens->removals, 0);
    }

    // For each of the three reads, 404 means the server is too old and keeps the login, while 401
    // means expiry and logs out; for example, "401 /api/me" expects `loggedIn` false.
    void refreshFailures_data()
    {
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("loggedIn");
        QTest::addColumn<QString>("loadError");
        for (const char *path : {"/api/me", "/api/categories", "/api/local/config"}) {
            QTest::newRow(qPrintable(QStringLiteral("404 ") + QLatin1String(path)))
                << QByteArray(path) << 404 << true << AppModel::kTooOldText;
            QTest::newRow(qPrintable(QStringLiteral("401 ") + QLatin1String(path)))
                << QByteArray(path) << 401 << false << AppModel::kExpiredText;
        }
        // Any other failure says which read it was.
        QTest::newRow("502 account") << QByteArray("/api/me") << 502 << true << "读取账号信息失败：服务器返回 502";
        QTest::newRow("502 categories") << QByteArray("/api/categories") << 502 << true
                                        << "读取分类失败：服务器返回 502";
        QTest::newRow("500 settings") << QByteArray("/api/local/config") << 500 << true
                                      << "读取转码设置失败：服务器返回 500";
    }
    void refreshFailures()
    {
        QFETCH(QByteArray, path);
        QFETCH(int, status);
        QFETCH(bool, loggedIn);
        QFETCH(QString, loadError);
        ModelFixture f;
        // The fake server answers this path with the given status instead of its normal reply.
        f.http.failWith.insert(path, status);
        auto model = f.restored();
        QTRY_COMPARE(model->loadError(), loadError);
        QCOMPARE(model->loggedIn(), loggedIn);
        // The token is cleared exactly when the failure logged the model out.
        QCOMPARE(f.tokens->token.isEmpty(), !loggedIn);
        QVERIFY(!model->config());
        // When only the settings read fails and the login survives, the categories still arrive.
        if (path == "/api/local/config" && loggedIn)
            QCOMPARE(model->categories().size(), 2);
    }

    void unknownCategoryReset()
    {
        ModelFixture f;
        auto model = f.restored();
        JobOptions options;
        // Category 99 is not among the two the server offers, so after the refresh its ID is reset
        // to 0 while the name is kept.
        options.categoryID = 99;
        options.categoryName = QStringLiteral("纪录片");
        model->setOptions(options);
        QTRY_VERIFY(model->config().has_value());
        QCOMPARE(model->options().categoryID, 0);
        QCOMPARE(model->options().categoryName, QStringLiteral("纪录片"));
    }

    void expiryFromJobLineKeepsOtherJobsRunning()
    {
        ModelFixture f;
        // a.mp4 waits for the "go" file, then prints an error event carrying the expiry message
        // and exits 1.
        f.script(QStringLiteral("a.mp4"),
                 {"waitfile go", R"(out {"event":"error","msg":"登录已过期，请重新登录"})", "exit 1"});
        f.script(QStringLiteral("b.mp4"), {"wait"});
        auto model = f.restored();
        QTRY_VERIFY(model->config().has_value());
        // Concurrency 2 lets both jobs run together, so the test can see that the second one
        // survives the first one's expiry.
        model->queue()->setConcurrency(2);
        model->queue()->add({f.video(QStringLiteral("a.mp4")), f.video(QStringLiteral("b.mp4"))}, model->options());
        QTRY_COMPARE(model->queue()->running(), 2);
        // Lets a.mp4's script get past its `waitfile`.
        f.release(QStringLiteral("go"));
        QTRY_VERIFY(!model->loggedIn());
        QCOMPARE(model->loadError(), AppModel::kExpiredText);
        QVERIFY(!model->me());
        QVERIFY(f.tokens->token.isEmpty());
        QCOMPARE(model->queue()->running(), 1);
        // The pause shows that b.mp4 is not stopped later either.
        QTest::qWait(100);
        QCOMPARE(model->queue()->running(), 1);
        // b.mp4's script waits forever, so it must be cancelled for the test to end.
        model->queue()->cancelAll();
        QTRY_COMPARE(model->queue()->running(), 0);
    }

    void expiryFromWatchThenJobCountsOnce()
    {
        ModelFixture f;
        // The watched folder must exist before remote watching is enabled in settings.
        QDir().mkpath(f.home.path() + QStringLiteral("/watched"));
        QSettings().setValue(QStringLiteral("remote.enabled"), true);
        QSettings().setValue(QStringLiteral("remote.folder"), f.home.path() + QStringLiteral("/watched"));
        // One release triggers both expiries: the watch exits with code 4 at once, and a.mp4
        // reports expiry 100 ms later.
        f.script(QStringLiteral("watch"), {"waitfile expire", "exit 4"});
        f.script(QStringLiteral("a.mp4"),
                 {"waitfile expire", "sleep 100", R"(out {"event":"error","msg":"登录已过期"})", "exit 1"});
        f.script(QStringLiteral("b.mp4"), {"wait"});
        auto model = f.restored();
        QTRY_VERIFY(model->remote()->isRunning());
        model->queue()->setConcurrency(2);
        model->queue()->add({f.video(QStringLiteral("a.mp4")), f.video(QStringLiteral("b.mp4"))}, model->options());
        QTRY_COMPARE(model->queue()->running(), 2);
        f.release(QStringLiteral("expire"));
        QTRY_VERIFY(!model->loggedIn());
        QTRY_COMPARE(model->queue()->running(), 1);
        // One removal means the second expiry report did not clear the session again.
        QCOMPARE(f.tokens->removals, 1);
        QCOMPARE(model->loadError(), AppModel::kExpiredText);
        QVERIFY(!model->remote()->isRunning());
        model->queue()->cancelAll();
        QTRY_COMPARE(model->queue()->running(), 0);
    }

    void logoutCancelsJobs()
    {
        ModelFixture f;
        f.script(QStringLiteral("a.mp4"), {"wait"});
        auto model = f.restored();
        QTRY_VERIFY(model->config().has_value());
        model->queue()->add({f.video(QStringLiteral("a.mp4")), f.video(QStringLiteral("b.mp4"))}, model->options());
        QTRY_COMPARE(model->queue()->running(), 1);
        // Logout is synchronous for the login state and token, but the server call and job
        // cancellation finish later, hence the `QTRY_` checks below.
        model->logout();
        QVERIFY(!model->loggedIn());
        QVERIFY(!model->me());
        QVERIFY(f.tokens->token.isEmpty());
        // Config and server outlive the logout; only the account and token go.
        QVERIFY(model->config().has_value());
        QCOMPARE(model->server(), f.http.base());
        QTRY_COMPARE(f.http.count("/api/logout"), 1);
        // The logout request still carries the token that was just removed locally.
        QCOMPARE(f.http.stub.requests.last().headers.value("cookie"), QByteArray("tavo_session=tok-ann"));
        QTRY_COMPARE(model->queue()->running(), 0);
        // Every job, including ones that never started, ends Cancelled.
        for (Job *job : model->queue()->jobs())
            QCOMPARE(job->state().kind(), JobState::Cancelled);
    }
};

QTEST_GUILESS_MAIN(AppModelTest)
#include "app_model_test.moc"
