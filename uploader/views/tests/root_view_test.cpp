// The window's root view: which screen shows, and the swap between them.
#include "qt/kit/testing/named_child.h"
#include "qt/widgets/swap_transition.h"
#include "uploader/core/testing/model_fixture.h"
#include "uploader/views/login_view.h"
#include "uploader/views/root_view.h"

#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

using namespace tavo::test;

namespace {

// Stands in for the logged-in screen, which lives in its own library.
class SignedIn : public QWidget
{
    Q_OBJECT

public:
    using QWidget::QWidget;
};

// Builds a RootView over a model, handing it a factory that counts each main screen it makes and
// returns a SignedIn placeholder, and spies on mainShown.
class RootFixture : public ModelFixture
{
public:
    void open(std::unique_ptr<AppModel> m)
    {
        // The model is stored before the view is built because RootView gets only the raw pointer.
        // Members are destroyed in reverse order, so the spy and the view go before the model they
        // point at.
        model = std::move(m);
        // The factory ignores its model argument and parents the placeholder to the given widget,
        // so the root's tree owns it and findChildren can see it.
        root = std::make_unique<RootView>(model.get(), [this](AppModel *model, QWidget *parent) {
            ++mainsMade;
            Q_UNUSED(model);
            return new SignedIn(parent);
        });
        // The spy is attached only after construction, yet the restored-session test still counts
        // one mainShown, so that signal must come no earlier than this line.
        shown = std::make_unique<QSignalSpy>(root.get(), &RootView::mainShown);
        root->resize(1000, 700);
        root->show();
        // QVERIFY inside this helper returns only from open, so a failure here is recorded but the
        // calling test keeps running.
        QVERIFY(QTest::qWaitForWindowExposed(root.get()));
    }
    // Counts every LoginView descendant, including one still kept while a swap runs.
    int logins() const { return int(root->findChildren<LoginView *>().size()); }

    std::unique_ptr<AppModel> model;
    std::unique_ptr<RootView> root;
    std::unique_ptr<QSignalSpy> shown;
    int mainsMade = 0;
};

}  // namespace

class RootViewTest : public QObject
{
    Q_OBJECT

private slots:
    void savedSessionOpensTheMainScreenDirectly()
    {
        RootFixture f;
        f.open(f.restored());
        QVERIFY(f.root->showsMain());
        QVERIFY(qobject_cast<SignedIn *>(namedChild<QWidget>(f.root, QStringLiteral("current"))));
        QCOMPARE(f.logins(), 0);
        QCOMPARE(f.mainsMade, 1);
        QCOMPARE(f.shown->count(), 1);
        // No swap ran, so the transition overlay is hidden from the start.
        QVERIFY(!namedChild<SwapTransition>(f.root, QStringLiteral("rootSwap"))->isVisible());
    }

    void loginAndLogoutSwapTheScreens()
    {
        RootFixture f;
        f.open(f.start({}, f.http.base()));
        auto *login = qobject_cast<LoginView *>(namedChild<QWidget>(f.root, QStringLiteral("current")));
        QVERIFY(login);
        QCOMPARE(f.shown->count(), 0);
        f.model->setUsername(QStringLiteral("ann"));
        namedChild<QLineEdit>(login, QStringLiteral("passwordField"))->setText(QStringLiteral("pw"));
        // Submitting completes asynchronously, hence QTRY. Right after the switch the transition
        // is running, and the old login view is gone only once it finishes.
        login->submit();
        QTRY_VERIFY(f.root->showsMain());
        QVERIFY(qobject_cast<SignedIn *>(namedChild<QWidget>(f.root, QStringLiteral("current"))));
        QCOMPARE(f.shown->count(), 1);
        QVERIFY(namedChild<SwapTransition>(f.root, QStringLiteral("rootSwap"))->isRunning());
        QTRY_VERIFY(!namedChild<SwapTransition>(f.root, QStringLiteral("rootSwap"))->isVisible());
        QCOMPARE(f.logins(), 0);

        // Logout switches screens at once: showsMain is false with no wait, and only the
        // transition itself is awaited.
        f.model->logout();
        QVERIFY(!f.root->showsMain());
        QVERIFY(qobject_cast<LoginView *>(namedChild<QWidget>(f.root, QStringLiteral("current"))));
        QVERIFY(namedChild<SwapTransition>(f.root, QStringLiteral("rootSwap"))->isRunning());
        // The timeout is four swap durations in milliseconds; a kSwapSeconds of 0.25 would give
        // 1000 ms.
        QTRY_VERIFY_WITH_TIMEOUT(!namedChild<SwapTransition>(f.root, QStringLiteral("rootSwap"))->isVisible(),
                                 int(RootView::kSwapSeconds * 4000));
        QCOMPARE(f.root->findChildren<SignedIn *>().size(), 0);
        // A new login screen starts from its first state.
        auto *again = qobject_cast<LoginView *>(namedChild<QWidget>(f.root, QStringLiteral("current")));
        // The password typed before logging in is absent, so this login view is a new one.
        QCOMPARE(namedChild<QLineEdit>(again, QStringLiteral("passwordField"))->text(), QString());
        QVERIFY(!again->isBusy());
    }

    void expiredSessionReturnsWithItsMessage()
    {
        RootFixture f;
        // A 401 on the session check turns the restored session away. The switch back happens
        // later, hence QTRY, and the login view carries the expired text.
        f.http.failWith.insert("/api/me", 401);
        f.open(f.restored());
        QTRY_VERIFY(!f.root->showsMain());
        auto *login = qobject_cast<LoginView *>(namedChild<QWidget>(f.root, QStringLiteral("current")));
        QVERIFY(login);
        QCOMPARE(login->message(), AppModel::kExpiredText);
    }

    void windowKeepsItsMinimumSize()
    {
        RootFixture f;
        f.open(f.start({}, {}));
        QCOMPARE(f.root->minimumSize(), QSize(RootView::kMinimumWidth, RootView::kMinimumHeight));
        f.root->resize(400, 300);
        // Qt clamps a resize below the minimum size. These literal bounds hold only while the
        // minimum constants are at least 900 by 600.
        QVERIFY(f.root->width() >= 900);
        QVERIFY(f.root->height() >= 600);
    }
};

QTEST_MAIN(RootViewTest)
#include "root_view_test.moc"
