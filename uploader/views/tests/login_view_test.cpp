// The login screen against the stand-in video server run in this process.
#include "qt/kit/testing/focus_mark.h"
#include "qt/kit/testing/named_child.h"
#include "qt/widgets/styled_button.h"
#include "uploader/components/login_button.h"
#include "uploader/components/neon_field.h"
#include "uploader/components/server_row_button.h"
#include "uploader/components/shake.h"
#include "uploader/core/testing/standin_fixture.h"
#include "uploader/core/testing/stub_server.h"
#include "uploader/views/login_view.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTcpServer>
#include <QTest>

using namespace tavo::test;

namespace {

using tavo::devserver::Account;

// "ann" may upload, "bob" may not.
class LoginFixture : public StandInFixture
{
public:
    LoginFixture()
        : StandInFixture(
              {Account{"ann", "tok-ann", "", {"video.upload"}, "pw"}, Account{"bob", "tok-bob", "", {}, "pw"}}, false)
    {}

    // A model with the given saved address and user name, and its login screen on screen.
    LoginView *open(const QString &server, const QString &user)
    {
        // The first argument is empty here, unlike the token that
        // startupFailureShowsUntilALoginStarts passes, so the model starts without one and the
        // login screen is what the user sees.
        model = start({}, server);
        // The name is set before the view is built, so the screen opens on the saved name and the
        // focus tests can check where the cursor lands.
        model->setUsername(user);
        view = std::make_unique<LoginView>(model.get());
        view->resize(900, 600);
        view->show();
        // hasFocus and QApplication::focusWidget only report widgets in the active window, so
        // every later focus check depends on this activation and wait.
        view->activateWindow();
        // A timeout only warns, so the test goes on and fails at its own, more specific checks.
        if (!QTest::qWaitForWindowActive(view.get()))
            qWarning("login screen not active");
        return view.get();
    }
    // The usual starting point: saved address, the first account's name, and the password field
    // already focused, ready for typing.
    LoginView *openReady()
    {
        LoginView *v = open(base, QStringLiteral("ann"));
        // Focus is applied after the screen appears, not at construction, so this polls until the
        // view reports the password field.
        if (!QTest::qWaitFor([v] { return v->focus() == LoginView::Field::password; }))
            qWarning("password field never focused");
        return v;
    }

    // The model is declared before the view, so the view is destroyed first and never outlives the
    // model it was given.
    std::unique_ptr<AppModel> model;
    std::unique_ptr<LoginView> view;
};

QString closedPortAddress()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    const quint16 port = probe.serverPort();
    probe.close();
    return QStringLiteral("http://127.0.0.1:%1").arg(port);
}

}  // namespace

class LoginViewTest : public QObject
{
    Q_OBJECT

private slots:
    void firstStartKeepsTheAddressFieldOpenWhileTyping()
    {
        LoginFixture f;
        LoginView *v = f.open(QString(), QString());
        // With no saved address, the editable field replaces the server row.
        QVERIFY(namedChild<QLineEdit>(v, QStringLiteral("serverField"))->isVisible());
        QVERIFY(!namedChild<ServerRowButton>(v, QStringLiteral("serverRow"))->isVisible());
        // Retried because the screen hands out its first focus after it is shown.
        QTRY_VERIFY(v->focus() == LoginView::Field::server);
        QVERIFY(namedChild<QLineEdit>(v, QStringLiteral("serverField"))->hasFocus());
        QVERIFY(namedChild<NeonField>(v, QStringLiteral("serverNeon"))->isFocused());
        QTest::keyClicks(namedChild<QLineEdit>(v, QStringLiteral("serverField")), QStringLiteral("http://"));
        QCOMPARE(f.model->server(), QStringLiteral("http://"));
        QVERIFY(namedChild<QLineEdit>(v, QStringLiteral("serverField"))->isVisible());
        QVERIFY(namedChild<QLineEdit>(v, QStringLiteral("serverField"))->hasFocus());
        QVERIFY(namedChild<StyledButton>(v, QStringLiteral("doneButton"))->isVisible());
    }

    void focusLandsOnTheFirstMissingInput_data()
    {
        QTest::addColumn<bool>("server");
        QTest::addColumn<QString>("user");
        QTest::addColumn<int>("field");
        // The field column holds LoginView::Field as an int so it can travel through QTest's data
        // table.
        QTest::newRow("address and name saved") << true << "ann" << int(LoginView::Field::password);
        QTest::newRow("name missing") << true << "" << int(LoginView::Field::username);
        QTest::newRow("nothing saved") << false << "" << int(LoginView::Field::server);
    }
    void focusLandsOnTheFirstMissingInput()
    {
        QFETCH(bool, server);
        QFETCH(QString, user);
        QFETCH(int, field);
        LoginFixture f;
        // false gives an empty address, which is what makes the address field the first missing
        // input.
        LoginView *v = f.open(server ? f.base : QString(), user);
        QCOMPARE(namedChild<ServerRowButton>(v, QStringLiteral("serverRow"))->isVisible(), server);
        QTRY_VERIFY(v->focus().has_value());
        QCOMPARE(int(*v->focus()), field);
        // Maps the expected field number back to its line edit: 0 as the server field, 1 as the
        // user name, anything else as the password.
        QLineEdit *expected = field == 0   ? namedChild<QLineEdit>(v, QStringLiteral("serverField"))
                              : field == 1 ? namedChild<QLineEdit>(v, QStringLiteral("usernameField"))
                                           : namedChild<QLineEdit>(v, QStringLiteral("passwordField"));
        QVERIFY(expected->hasFocus());
        // appeared() rises as the entry animation plays; over 0.95 means the screen has nearly
        // finished coming in.
        QTRY_VERIFY(v->appeared() > 0.95);
    }

    void addressIsTrimmedOnReturn_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        // Surrounding blanks and the line break go, trailing slashes go too; a leading slash is
        // dropped; blanks alone leave an empty address.
        QTest::newRow("blanks, line break and slashes") << "  http://10.0.0.2:8080//  \n"
                                                        << "http://10.0.0.2:8080";
        QTest::newRow("leading slash") << "/http://a"
                                       << "http://a";
        QTest::newRow("only blanks") << "   "
                                     << "";
    }
    void addressIsTrimmedOnReturn()
    {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        LoginFixture f;
        LoginView *v = f.open(QString(), QString());
        QTRY_VERIFY(namedChild<QLineEdit>(v, QStringLiteral("serverField"))->hasFocus());
        namedChild<QLineEdit>(v, QStringLiteral("serverField"))->setText(typed);
        QTest::keyClick(namedChild<QLineEdit>(v, QStringLiteral("serverField")), Qt::Key_Return);
        QCOMPARE(f.model->server(), stored);
        // An empty result keeps the address open for editing and the server row hidden; anything
        // else closes it and shows the row.
        QCOMPARE(v->editServer(), stored.isEmpty());
        QCOMPARE(namedChild<ServerRowButton>(v, QStringLiteral("serverRow"))->isVisible(), !stored.isEmpty());
        // A field that goes fades out first.
        QTRY_COMPARE(namedChild<QLineEdit>(v, QStringLiteral("serverField"))->isVisible(), stored.isEmpty());
        // Focus moves on to the user name even when the address ended up empty.
        QVERIFY(namedChild<QLineEdit>(v, QStringLiteral("usernameField"))->hasFocus());
    }

    void changeOpensTheAddressAgain()
    {
        LoginFixture f;
        LoginView *v = f.openReady();
        QTest::mouseClick(namedChild<ServerRowButton>(v, QStringLiteral("serverRow")), Qt::LeftButton);
        QVERIFY(namedChild<QLineEdit>(v, QStringLiteral("serverField"))->isVisible());
        QVERIFY(namedChild<StyledButton>(v, QStringLiteral("doneButton"))->isVisible());
        QTRY_VERIFY(namedChild<QLineEdit>(v, QStringLiteral("serverField"))->hasFocus());
        namedChild<QLineEdit>(v, QStringLiteral("serverField"))->setText(f.base + QStringLiteral("/"));
        // The done button applies the same trimming as Return: the trailing slash is dropped,
        // leaving exactly the fixture's base.
        QTest::mouseClick(namedChild<StyledButton>(v, QStringLiteral("doneButton")), Qt::LeftButton);
        QCOMPARE(f.model->server(), f.base);
        QVERIFY(namedChild<ServerRowButton>(v, QStringLiteral("serverRow"))->isVisible());
        QVERIFY(namedChild<QLineEdit>(v, QStringLiteral("usernameField"))->hasFocus());
    }

    // Tab goes down the form as it stands on screen, and the drawn buttons wear the focus ring while they
    // have the focus.
    void tabWalksTheFormAndRingsTheButtons()
    {
        LoginFixture f;
        LoginView *v = f.openReady();
        // Typing a password enables the login button; a disabled button could not take focus and
        // would drop out of the Tab order.
        QTest::keyClicks(namedChild<QLineEdit>(v, QStringLiteral("passwordField")), QStringLiteral("pw"));
        QVERIFY(!tavo::test::showsFocusMark(namedChild<LoginButton>(v, QStringLiteral("loginButton"))));
        QVERIFY(!tavo::test::showsFocusMark(namedChild<ServerRowButton>(v, QStringLiteral("serverRow"))));
        const QList<QWidget *> expected = {namedChild<LoginButton>(v, QStringLiteral("loginButton")),
                                           namedChild<ServerRowButton>(v, QStringLiteral("serverRow")),
                                           namedChild<QLineEdit>(v, QStringLiteral("usernameField")),
                                           namedChild<QLineEdit>(v, QStringLiteral("passwordField"))};
        // Starting from the password field, four Tabs pass the login button, server row and user
        // name and wrap back to the password.
        for (QWidget *stop : expected) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), stop);
        }
        // Focus is back on the password, so the next Tab reaches the login button again, and the
        // one after shows that the ring follows focus and leaves the button it left.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QVERIFY(tavo::test::showsFocusMark(namedChild<LoginButton>(v, QStringLiteral("loginButton"))));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QVERIFY(tavo::test::showsFocusMark(namedChild<ServerRowButton>(v, QStringLiteral("serverRow"))));
        QVERIFY(!tavo::test::showsFocusMark(namedChild<LoginButton>(v, QStringLiteral("loginButton"))));

        // Space opens the address; its done button follows the field.
        QTest::keyClick(namedChild<ServerRowButton>(v, QStringLiteral("serverRow")), Qt::Key_Space);
        QTRY_VERIFY(namedChild<QLineEdit>(v, QStringLiteral("serverField"))->hasFocus());
        QTest::keyClick(namedChild<QLineEdit>(v, QStringLiteral("serverField")), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), namedChild<StyledButton>(v, QStringLiteral("doneButton")));
        QVERIFY(tavo::test::showsFocusMark(namedChild<StyledButton>(v, QStringLiteral("doneButton"))));
    }

    // The login is the screen's default action: Return on a focused button logs in, as the password
    // field's Return does, while the fields keep their own Return.
    void returnOnAButtonLogsIn_data()
    {
        QTest::addColumn<bool>("onLoginButton");
        QTest::newRow("login button") << true;
        QTest::newRow("server row") << false;
    }
    void returnOnAButtonLogsIn()
    {
        QFETCH(bool, onLoginButton);
        LoginFixture f;
        LoginView *v = f.openReady();
        QTest::keyClicks(namedChild<QLineEdit>(v, QStringLiteral("passwordField")), QStringLiteral("pw"));
        QWidget *button = onLoginButton
                              ? static_cast<QWidget *>(namedChild<LoginButton>(v, QStringLiteral("loginButton")))
                              : namedChild<ServerRowButton>(v, QStringLiteral("serverRow"));
        // At most four Tabs: the walk above puts the login button one step from the password field
        // and the server row two.
        for (int i = 0; i < 4 && QApplication::focusWidget() != button; ++i)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), button);
        QTest::keyClick(button, Qt::Key_Return);
        QVERIFY(v->isBusy());
        QTRY_VERIFY(f.model->loggedIn());
        QTRY_VERIFY(!v->isBusy());
        QCOMPARE(f.seen("POST", "/api/login"), 1);
    }

    void returnInTheUserNameOnlyMovesOn()
    {
        LoginFixture f;
        LoginView *v = f.openReady();
        QTest::keyClicks(namedChild<QLineEdit>(v, QStringLiteral("passwordField")), QStringLiteral("pw"));
        // Focus is moved by code so both fields are already filled when Return is pressed, proving
        // it is the field, not missing input, that keeps Return from logging in.
        namedChild<QLineEdit>(v, QStringLiteral("usernameField"))->setFocus(Qt::TabFocusReason);
        QTest::keyClick(namedChild<QLineEdit>(v, QStringLiteral("usernameField")), Qt::Key_Return);
        QVERIFY(namedChild<QLineEdit>(v, QStringLiteral("passwordField"))->hasFocus());
        QVERIFY(!v->isBusy());
        QCOMPARE(f.seen("POST", "/api/login"), 0);
    }

    void buttonNeedsEveryInput()
    {
        LoginFixture f;
        LoginView *v = f.open(f.base, QString());
        QTRY_VERIFY(namedChild<QLineEdit>(v, QStringLiteral("usernameField"))->hasFocus());
        // With the name missing, the login button starts disabled.
        QVERIFY(!namedChild<LoginButton>(v, QStringLiteral("loginButton"))->isEnabled());
        QTest::keyClicks(namedChild<QLineEdit>(v, QStringLiteral("usernameField")), QStringLiteral("ann"));
        QTest::keyClick(namedChild<QLineEdit>(v, QStringLiteral("usernameField")), Qt::Key_Return);
        QVERIFY(namedChild<QLineEdit>(v, QStringLiteral("passwordField"))->hasFocus());
        // Return in the user name moved focus on but, with no password yet, nothing can be sent.
        QVERIFY(!v->canSubmit());
        // Blanks count: the password is sent as typed.
        QTest::keyClicks(namedChild<QLineEdit>(v, QStringLiteral("passwordField")), QStringLiteral("  "));
        QVERIFY(v->canSubmit());
        QVERIFY(namedChild<LoginButton>(v, QStringLiteral("loginButton"))->isEnabled());
        // The typed name reached the model, not only the field.
        QCOMPARE(f.model->username(), QStringLiteral("ann"));
    }

    void refusedLoginShowsTheServersTextAndShakes_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("message");
        // The first row expects the server's own refusal text; the second expects the model's
        // kNoUploadText, because that account logs in but lacks the upload permission.
        QTest::newRow("wrong password") << "ann"
                                        << "nope"
                                        << "用户名或密码错误";
        QTest::newRow("no upload permission") << "bob"
                                              << "pw" << AppModel::kNoUploadText;
    }
    void refusedLoginShowsTheServersTextAndShakes()
    {
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(QString, message);
        LoginFixture f;
        LoginView *v = f.open(f.base, user);
        QTRY_VERIFY(namedChild<QLineEdit>(v, QStringLiteral("passwordField"))->hasFocus());
        QTest::keyClicks(namedChild<QLineEdit>(v, QStringLiteral("passwordField")), password);
        QTest::keyClick(namedChild<QLineEdit>(v, QStringLiteral("passwordField")), Qt::Key_Return);
        QVERIFY(v->isBusy());
        // The button's label switches to the busy text in the same step as the submit.
        QCOMPARE(namedChild<LoginButton>(v, QStringLiteral("loginButton"))->text(), LoginButton::kBusyText);
        QTRY_VERIFY(!v->isBusy());
        QCOMPARE(namedChild<QLabel>(v, QStringLiteral("messageLabel"))->text(), message);
        QCOMPARE(namedChild<LoginButton>(v, QStringLiteral("loginButton"))->text(), LoginButton::kIdleText);
        QVERIFY(!f.model->loggedIn());
        // After a refusal the password stays as typed and keeps focus, ready for a correction.
        QCOMPARE(namedChild<QLineEdit>(v, QStringLiteral("passwordField"))->text(), password);
        QVERIFY(namedChild<QLineEdit>(v, QStringLiteral("passwordField"))->hasFocus());
        // One swing out and back, twice to each side, ending at rest.
        QVERIFY(namedChild<Shake>(v, QStringLiteral("shake"))->animatableData() < 1);
        // animatableData climbs to 1.0 as the shake plays out; this waits in real time for the
        // end.
        QTRY_COMPARE(namedChild<Shake>(v, QStringLiteral("shake"))->animatableData(), 1.0);
        QCOMPARE(namedChild<Shake>(v, QStringLiteral("shake"))->offset(), 0.0);
        // A refused login stores no token.
        QVERIFY(f.tokens->token.isEmpty());
    }

    void unreachableServerIsReported()
    {
        LoginFixture f;
        LoginView *v = f.open(closedPortAddress(), QStringLiteral("ann"));
        QTRY_VERIFY(namedChild<QLineEdit>(v, QStringLiteral("passwordField"))->hasFocus());
        QTest::keyClicks(namedChild<QLineEdit>(v, QStringLiteral("passwordField")), QStringLiteral("pw"));
        // submit() is called directly; the outcome depends on the closed port alone, not on how
        // the login was started.
        v->submit();
        QTRY_VERIFY(!v->isBusy());
        // Only the prefix is fixed; the rest is the network error, and the label's full text is
        // printed if the check fails.
        QVERIFY2(namedChild<QLabel>(v, QStringLiteral("messageLabel"))
                     ->text()
                     .startsWith(QStringLiteral("连接服务器失败：")),
                 qPrintable(namedChild<QLabel>(v, QStringLiteral("messageLabel"))->text()));
    }

    void serverTextIsShownAsPlainText()
    {
        LoginFixture f;
        // Every request to this stub gets a 403 whose error text contains markup.
        StubServer stub([](const StubServer::Request &) {
            return StubServer::json(403, R"({"error":"<b>账号</b>已停用<br>请联系管理员"})");
        });
        LoginView *v = f.open(stub.base(), QStringLiteral("ann"));
        QTRY_VERIFY(namedChild<QLineEdit>(v, QStringLiteral("passwordField"))->hasFocus());
        QTest::keyClicks(namedChild<QLineEdit>(v, QStringLiteral("passwordField")), QStringLiteral("pw"));
        v->submit();
        QTRY_VERIFY(!v->isBusy());
        QCOMPARE(namedChild<QLabel>(v, QStringLiteral("messageLabel"))->text(),
                 QStringLiteral("<b>账号</b>已停用<br>请联系管理员"));
        // PlainText makes the label show the tags literally instead of rendering them.
        QCOMPARE(namedChild<QLabel>(v, QStringLiteral("messageLabel"))->textFormat(), Qt::PlainText);
    }

    void secondReturnStartsNoSecondLogin()
    {
        LoginFixture f;
        LoginView *v = f.openReady();
        QTest::keyClicks(namedChild<QLineEdit>(v, QStringLiteral("passwordField")), QStringLiteral("pw"));
        // Two Returns, a click and a direct submit arrive while the first login is still in
        // flight; only one POST may reach the server.
        QTest::keyClick(namedChild<QLineEdit>(v, QStringLiteral("passwordField")), Qt::Key_Return);
        QTest::keyClick(namedChild<QLineEdit>(v, QStringLiteral("passwordField")), Qt::Key_Return);
        QTest::mouseClick(namedChild<LoginButton>(v, QStringLiteral("loginButton")), Qt::LeftButton);
        v->submit();
        QTRY_VERIFY(f.model->loggedIn());
        QTRY_VERIFY(!v->isBusy());
        QCOMPARE(f.seen("POST", "/api/login"), 1);
    }

    void successForgetsThePassword()
    {
        LoginFixture f;
        LoginView *v = f.openReady();
        QTest::keyClicks(namedChild<QLineEdit>(v, QStringLiteral("passwordField")), QStringLiteral("pw"));
        QTest::keyClick(namedChild<QLineEdit>(v, QStringLiteral("passwordField")), Qt::Key_Return);
        QTRY_VERIFY(f.model->loggedIn());
        QTRY_VERIFY(!v->isBusy());
        QCOMPARE(namedChild<QLineEdit>(v, QStringLiteral("passwordField"))->text(), QString());
        // Neither the undo history nor the clipboard can bring it back.
        QVERIFY(!namedChild<QLineEdit>(v, QStringLiteral("passwordField"))->isUndoAvailable());
        QCOMPARE(namedChild<QLineEdit>(v, QStringLiteral("passwordField"))->echoMode(), QLineEdit::Password);
        // The account's token is stored on success.
        QCOMPARE(f.tokens->token, QStringLiteral("tok-ann"));
        // A blank message is a single space, not an empty string.
        QCOMPARE(namedChild<QLabel>(v, QStringLiteral("messageLabel"))->text(), QStringLiteral(" "));
    }

    void startupFailureShowsUntilALoginStarts()
    {
        LoginFixture f;
        // Expired accounts make the saved token fail at startup, so the model comes up logged out
        // with its expiry text.
        f.server->state().accounts.expire(true);
        auto model = f.start(QStringLiteral("tok-ann"), f.base);
        QTRY_VERIFY(!model->loggedIn());
        // The view is built on the stack after the model, so it is destroyed first.
        LoginView view(model.get());
        view.show();
        QCOMPARE(namedChild<QLabel>(&view, QStringLiteral("messageLabel"))->text(), AppModel::kExpiredText);
        // Expiry is lifted before submitting, so the later refusal comes from the wrong password
        // alone.
        f.server->state().accounts.expire(false);
        model->setUsername(QStringLiteral("ann"));
        namedChild<QLineEdit>(&view, QStringLiteral("passwordField"))->setText(QStringLiteral("nope"));
        view.submit();
        // Submitting clears the startup error and blanks the label at once, before the reply
        // arrives.
        QCOMPARE(model->loadError(), QString());
        QCOMPARE(namedChild<QLabel>(&view, QStringLiteral("messageLabel"))->text(), QStringLiteral(" "));
        QTRY_VERIFY(!view.isBusy());
        QCOMPARE(namedChild<QLabel>(&view, QStringLiteral("messageLabel"))->text(), QStringLiteral("用户名或密码错误"));
    }

    void emptyMessageKeepsItsHeight()
    {
        LoginFixture f;
        LoginView *v = f.openReady();
        QCOMPARE(namedChild<QLabel>(v, QStringLiteral("messageLabel"))->text(), QStringLiteral(" "));
        // The blank message keeps at least 18 pixels of height.
        QVERIFY(namedChild<QLabel>(v, QStringLiteral("messageLabel"))->height() >= 18);
    }
};

QTEST_MAIN(LoginViewTest)
#include "login_view_test.moc"
