// The login and the start-up against a keyring that answers only after the person has taken
// their time with its prompt (a slow Secret Service on a private session bus).
#include "uploader/core/desktop/keychain.h"
#include "uploader/core/desktop/keychain_token_store.h"
#include "uploader/core/testing/model_fixture.h"

#include <QDBusInterface>
#include <QDBusMetaType>
#include <QDBusReply>
#include <QElapsedTimer>
#include <QTest>

using namespace tavo::test;

namespace {

// The service's prompt delay is longer than any wait of ours; this covers it with room to spare.
constexpr int kAnswerWaitMs = 40000;

QDBusInterface control()
{
    return QDBusInterface(QStringLiteral("org.freedesktop.secrets"), QStringLiteral("/org/freedesktop/secrets"),
                          QStringLiteral("org.tavo.test.SecretControl"));
}

// What the service holds, by account.
QMap<QString, QString> stored()
{
    QDBusInterface service = control();
    const QDBusReply<QMap<QString, QString>> reply = service.call(QStringLiteral("Secrets"));
    return reply.isValid() ? reply.value() : QMap<QString, QString>{{QStringLiteral("error"), reply.error().message()}};
}

class PromptFixture : public ModelFixture
{
public:
    std::unique_ptr<AppModel> realStore()
    {
        QSettings().setValue(QStringLiteral("server"), http.base());
        return std::make_unique<AppModel>(std::make_unique<KeychainTokenStore>(),
                                          std::make_unique<CountingInhibitor>(inhibitions));
    }
};

bool answered()
{
    return QTest::qWaitFor([] { return Keychain::unanswered() == 0; }, kAnswerWaitMs);
}

}  // namespace

class KeychainPromptTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        if (qEnvironmentVariableIntValue("TAVO_SLOW_SECRET_SERVICE") != 1)
            QSKIP("needs the slow Secret Service of keychain_prompt.sh");
        qDBusRegisterMetaType<QMap<QString, QString>>();
    }

    // The login goes on while the keyring asks; its late answer stores the token.
    void loginWhileTheKeyringAsks()
    {
        PromptFixture f;
        auto model = f.realStore();
        QElapsedTimer clock;
        clock.start();
        QCOMPARE(f.login(*model, QStringLiteral("ann"), QStringLiteral("pw")), std::nullopt);
        QVERIFY2(clock.elapsed() < 5000, qPrintable(QString::number(clock.elapsed())));
        QVERIFY(model->loggedIn());
        QVERIFY(Keychain::unanswered() > 0);

        QVERIFY(answered());
        QCOMPARE(stored().value(KeychainTokenStore::kAccount), QStringLiteral("tok-ann"));
        QVERIFY(model->loggedIn());
    }

    // Locked at start-up: the read gives up, the model starts logged out, and the unlock that
    // comes afterwards lands nowhere.
    void startWhileTheKeyringIsLocked()
    {
        PromptFixture f;
        QVERIFY(control().call(QStringLiteral("LockAll")).errorMessage().isEmpty());
        QElapsedTimer clock;
        clock.start();
        auto model = f.realStore();
        QVERIFY(clock.elapsed() < 15000);
        QVERIFY(!model->loggedIn());
        QVERIFY(answered());
        QVERIFY(!model->loggedIn());
        QCOMPARE(stored().value(KeychainTokenStore::kAccount), QStringLiteral("tok-ann"));
    }

    // A logout while the keyring still asks about the login's token: the token ends removed.
    void logoutBeforeTheAnswer()
    {
        PromptFixture f;
        auto model = f.realStore();
        QVERIFY(answered());
        QCOMPARE(f.login(*model, QStringLiteral("ann"), QStringLiteral("pw")), std::nullopt);
        model->logout();
        QVERIFY(!model->loggedIn());
        QVERIFY(answered());
        QVERIFY(!stored().contains(KeychainTokenStore::kAccount));
        QVERIFY(!stored().contains(QStringLiteral("error")));
    }
};

QTEST_GUILESS_MAIN(KeychainPromptTest)
#include "keychain_prompt_test.moc"
