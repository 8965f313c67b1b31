// The application model against the stand-in video server, run in this process.
#include "uploader/core/testing/standin_fixture.h"

#include <QTest>

using namespace tavo::test;

namespace {

using tavo::devserver::Account;
using tavo::devserver::Fault;

// "ann" may upload, "bob" may not; packages are not decoded.
class AccountsFixture : public StandInFixture
{
public:
    // ann has the upload permission and bob has none; both use the password "pw", and the tests
    // expect ann's token "tok-ann".
    AccountsFixture()
        : StandInFixture(
              {Account{"ann", "tok-ann", "", {"video.upload"}, "pw"}, Account{"bob", "tok-bob", "", {}, "pw"}}, false)
    {}
};

}  // namespace

class StandInTest : public QObject
{
    Q_OBJECT

private slots:
    // A login result of nullopt means success; the token, permissions, two categories and the
    // config are all in place before it returns.
    void loginAndLogout()
    {
        AccountsFixture f;
        auto model = f.start({}, {});
        // The base URL is given with a trailing slash and still works.
        model->setServer(f.base + QStringLiteral("/"));
        QCOMPARE(f.login(*model, QStringLiteral("ann"), QStringLiteral("pw")), std::nullopt);
        QVERIFY(model->loggedIn());
        QCOMPARE(f.tokens->token, QStringLiteral("tok-ann"));
        QCOMPARE(model->me()->perms, QStringList{QStringLiteral("video.upload")});
        QCOMPARE(model->categories().size(), 2);
        QVERIFY(model->config().has_value());
        QCOMPARE(model->loadError(), QString());
        model->logout();
        QVERIFY(!model->loggedIn());
        QVERIFY(f.tokens->token.isEmpty());
        // Logout posts to the server in the background, so the request count is polled.
        QTRY_COMPARE(f.seen("POST", "/api/logout"), 1);
    }

    void refusedLogins()
    {
        AccountsFixture f;
        auto model = f.start({}, {});
        model->setServer(f.base);
        const auto wrong = f.login(*model, QStringLiteral("ann"), QStringLiteral("nope"));
        // A wrong password comes back as a 401 with the server's message.
        QCOMPARE(wrong, (APIError{401, QStringLiteral("用户名或密码错误")}));
        const auto noPermission = f.login(*model, QStringLiteral("bob"), QStringLiteral("pw"));
        // bob logs in but lacks the upload permission: the model answers 403 with its own text and
        // logs out, which makes the one logout request checked next.
        QCOMPARE(noPermission, (APIError{403, AppModel::kNoUploadText}));
        QTRY_COMPARE(f.seen("POST", "/api/logout"), 1);
        QVERIFY(!model->loggedIn());
        QVERIFY(f.tokens->token.isEmpty());
    }

    void expiredAtStart()
    {
        AccountsFixture f;
        f.server->state().accounts.expire(true);
        // Starting from a saved token counts as logged in until the server answers that the
        // session has expired.
        auto model = f.start(QStringLiteral("tok-ann"), f.base);
        QVERIFY(model->loggedIn());
        QTRY_VERIFY(!model->loggedIn());
        // The expiry then logs out, shows the expired text and clears the stored token.
        QCOMPARE(model->loadError(), AppModel::kExpiredText);
        QVERIFY(f.tokens->token.isEmpty());
    }

    void settingsMissingOnOldServer()
    {
        AccountsFixture f;
        Fault fault;
        // The config path answers 404, so the model treats the server as too old.
        fault.Path = "/api/local/config";
        fault.Times = 0;
        fault.Status = 404;
        f.server->state().faults.add(fault);
        auto model = f.start(QStringLiteral("tok-ann"), f.base);
        // The model stays logged in, and categories still load, despite the too-old error.
        QTRY_COMPARE(model->loadError(), AppModel::kTooOldText);
        QVERIFY(model->loggedIn());
        QCOMPARE(model->categories().size(), 2);
    }
};

QTEST_GUILESS_MAIN(StandInTest)
#include "standin_test.moc"
