// The application shell: its windows, the collector by identifier, and the quit guard.
#include "qt/kit/testing/focus_mark.h"
#include "qt/kit/testing/named_child.h"
#include "qt/widgets/styled_button.h"
#include "uploader/app/message_box_quit_question.h"
#include "uploader/app/uploader_shell.h"
#include "uploader/core/app_delegate.h"
#include "uploader/core/history.h"
#include "uploader/core/remote.h"
#include "uploader/core/testing/model_fixture.h"
#include "uploader/core/testing/saved_history.h"
#include "uploader/core/testing/small_disk.h"
#include "uploader/main_window/card_list.h"
#include "uploader/main_window/link_bar.h"
#include "uploader/main_window/main_header.h"
#include "uploader/main_window/main_window.h"
#include "uploader/views/login_view.h"
#include "uploader/views/root_view.h"
#include "uploader/views/settings_pane.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <functional>

#include <unistd.h>

using namespace tavo::test;

namespace {

// A question still up after a while gets the answer the test does not expect, so that a fault fails the
// test instead of hanging it.
void unansweredAfterAWhile(QMessageBox &box, const QString &answer)
{
    QTimer::singleShot(10000, &box, [&box, answer] {
        for (QAbstractButton *b : box.buttons())
            if (b->text() == answer)
                b->click();
    });
}

class ShellFixture : public ModelFixture
{
public:
    // A shell over a model restored with a session (or not), its question answered by `answer`.
    void open(bool session, const QString &answer = {})
    {
        auto question = std::make_unique<MessageBoxQuitQuestion>();
        question->setOnShown([this, answer](QMessageBox &box) {
            asked << box.text();
            if (onAsked)
                onAsked(box);
            for (QAbstractButton *b : box.buttons())
                if (b->text() == answer)
                    b->click();
        });
        shell = std::make_unique<UploaderShell>(session ? restored() : start({}, {}), std::move(question));
        shell->setQuitAction([this] { ++quits; });
        shell->start();
        QVERIFY(QTest::qWaitForWindowExposed(shell->mainWindow()));
    }

    // Runs while the question is up, before the answer is clicked.
    std::function<void(QMessageBox &)> onAsked;
    std::unique_ptr<UploaderShell> shell;
    QStringList asked;
    int quits = 0;
};

}  // namespace

class ShellTest : public QObject
{
    Q_OBJECT

private slots:
    void mainWindowShowsTheScreenOfTheSession()
    {
        ShellFixture f;
        f.open(false);
        QCOMPARE(f.shell->mainWindow()->windowTitle(), QStringLiteral("Velmora Tavo"));
        QVERIFY(qobject_cast<LoginView *>(namedChild<QWidget>(f.shell->rootView(), QStringLiteral("current"))));
        QVERIFY(f.shell->mainWindow()->minimumSize().width() >= 900);
        QVERIFY(f.shell->mainWindow()->minimumSize().height() >= 600);
        // Until the logged-in screen has appeared the guard has no model: quitting needs no question.
        QVERIFY(f.shell->delegate()->shouldTerminate());
    }

    // Typing goes to the link field as soon as the main screen is there, after a cold start and after a
    // login alike, so the clipboard hint's Return starts the download.
    void theLinkFieldTakesTheFocus_data()
    {
        QTest::addColumn<bool>("session");
        QTest::newRow("cold start") << true;
        QTest::newRow("after the login") << false;
    }
    void theLinkFieldTakesTheFocus()
    {
        QFETCH(bool, session);
        ShellFixture f;
        f.open(session);
        QVERIFY(QTest::qWaitForWindowActive(f.shell->mainWindow()));
        if (!session) {
            auto *login =
                qobject_cast<LoginView *>(namedChild<QWidget>(f.shell->rootView(), QStringLiteral("current")));
            QVERIFY(login);
            f.shell->model()->setServer(f.http.base());
            f.shell->model()->setUsername(QStringLiteral("ann"));
            namedChild<QLineEdit>(login, QStringLiteral("passwordField"))->setText(QStringLiteral("pw"));
            login->submit();
            QTRY_VERIFY(f.shell->rootView()->showsMain());
        }
        auto *main = qobject_cast<MainWindow *>(namedChild<QWidget>(f.shell->rootView(), QStringLiteral("current")));
        QVERIFY(main);
        QTRY_COMPARE(QApplication::focusWidget(), namedChild<LinkBar>(main, QStringLiteral("linkBar"))->linkField());
    }

    // Tab goes as the screen reads: the options pane on the left, then the header, the link bar and the list.
    void tabFollowsTheScreen()
    {
        ShellFixture f;
        f.open(true);
        QVERIFY(QTest::qWaitForWindowActive(f.shell->mainWindow()));
        auto *main = qobject_cast<MainWindow *>(namedChild<QWidget>(f.shell->rootView(), QStringLiteral("current")));
        QVERIFY(main);
        f.shell->model()->remote()->applyTask(QJsonObject{{"event", "rtask"},
                                                          {"id", "t1"},
                                                          {"file", "/srv/in/clip.mp4"},
                                                          {"state", "done"},
                                                          {"vid", "abc123def456"}});
        QTRY_VERIFY(main->showsList());
        QTRY_VERIFY(namedChild<StyledButton>(namedChild<QWidget>(main, QStringLiteral("mainHeader")),
                                             QStringLiteral("addButton"))
                        ->isEnabled());
        const QList<QWidget *> areas = {namedChild<QWidget>(main, QStringLiteral("settingsPane")),
                                        namedChild<QWidget>(main, QStringLiteral("mainHeader")),
                                        static_cast<QWidget *>(namedChild<LinkBar>(main, QStringLiteral("linkBar"))),
                                        static_cast<QWidget *>(main->list())};
        auto areaOf = [&](QWidget *w) {
            for (int i = 0; i < areas.size(); ++i)
                if (areas[i] == w || areas[i]->isAncestorOf(w))
                    return i;
            return -1;
        };
        namedChild<QWidget>(main, QStringLiteral("settingsPane"))->setFocus(Qt::TabFocusReason);
        QList<int> visited = {areaOf(QApplication::focusWidget())};
        for (int i = 0; i < 60 && visited.size() < 5; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QWidget *now = QApplication::focusWidget();
            // Every drawn stop wears the kit's ring (the switch and the pickers light their own outline).
            if (now->inherits("StyledButton") || now->inherits("CardFrame") || now->inherits("Stepper") ||
                now->inherits("SegmentedChoice"))
                QVERIFY2(showsFocusMark(now), now->metaObject()->className());
            const int area = areaOf(now);
            if (area != visited.last())
                visited << area;
        }
        QCOMPARE(visited, (QList<int>{0, 1, 2, 3, 0}));
    }

    void savedSessionGoesStraightToTheMainScreen()
    {
        ShellFixture f;
        f.open(true);
        QVERIFY(qobject_cast<MainWindow *>(namedChild<QWidget>(f.shell->rootView(), QStringLiteral("current"))));
        QCOMPARE(f.shell->rootView()->findChildren<LoginView *>().size(), 0);
    }

    void collectorOpensByItsIdentifier()
    {
        ShellFixture f;
        f.open(true);
        QVERIFY(!f.shell->openWindow(QStringLiteral("settings")));
        QVERIFY(!f.shell->collectorWindow());
        QVERIFY(f.shell->openWindow(QStringLiteral("douban")));
        QWidget *collector = f.shell->collectorWindow();
        QVERIFY(collector);
        QCOMPARE(collector->windowTitle(), QStringLiteral("豆瓣采集"));
        QCOMPARE(QAccessible::queryAccessibleInterface(collector)->role(), QAccessible::Window);
        QVERIFY(collector->isVisible());
        QVERIFY(f.shell->openWindow(QStringLiteral("douban")));
        QCOMPARE(f.shell->collectorWindow(), collector);
        // With the collector still open, closing the main window quits nothing.
        QVERIFY(f.shell->mainWindow()->close());
        QTest::qWait(20);
        QCOMPARE(f.quits, 0);
        QVERIFY(collector->close());
        QTRY_COMPARE(f.quits, 1);
    }

    void closingTheLastWindowAsksWhileJobsRun()
    {
        ShellFixture f;
        f.script(QStringLiteral("long.mp4"), {QStringLiteral("waitfile go")});
        f.open(true, AppDelegate::kKeepButton);
        QTRY_VERIFY(f.shell->model()->config().has_value());
        f.shell->model()->queue()->add({f.video(QStringLiteral("long.mp4"))}, JobOptions{});
        QTRY_COMPARE(f.shell->model()->queue()->running(), 1);

        QVERIFY(!f.shell->mainWindow()->close());
        QCOMPARE(f.asked, QStringList{QStringLiteral("还有 1 个视频正在处理")});
        QVERIFY(f.shell->mainWindow()->isVisible());
        QCOMPARE(f.quits, 0);
        QCOMPARE(f.shell->model()->queue()->running(), 1);
        f.release(QStringLiteral("go"));
    }

    // Escape gives the safe answer: the jobs go on and the window stays.
    void escapeKeepsProcessing()
    {
        ShellFixture f;
        f.script(QStringLiteral("long.mp4"), {QStringLiteral("waitfile go")});
        f.onAsked = [](QMessageBox &box) {
            unansweredAfterAWhile(box, AppDelegate::kPauseButton);
            QTest::keyClick(&box, Qt::Key_Escape);
        };
        f.open(true);
        QTRY_VERIFY(f.shell->model()->config().has_value());
        f.shell->model()->queue()->add({f.video(QStringLiteral("long.mp4"))}, JobOptions{});
        QTRY_COMPARE(f.shell->model()->queue()->running(), 1);

        QVERIFY(!f.shell->mainWindow()->close());
        QCOMPARE(f.asked.size(), 1);
        QVERIFY(f.shell->mainWindow()->isVisible());
        QTest::qWait(20);
        QCOMPARE(f.quits, 0);
        QCOMPARE(f.shell->model()->queue()->running(), 1);
        f.release(QStringLiteral("go"));
    }

    // Jobs that end while the question is up: it counts the ones still running, and goes away with the
    // last, letting the quit that was asked for go ahead.
    void questionFollowsTheRunningJobs()
    {
        ShellFixture f;
        f.script(QStringLiteral("a.mp4"), {QStringLiteral("waitfile go-a"), R"(out {"event":"done","vid":"v-a"})"});
        f.script(QStringLiteral("b.mp4"), {QStringLiteral("waitfile go-b"), R"(out {"event":"done","vid":"v-b"})"});
        QString afterOne;
        bool boxGone = false;
        f.onAsked = [&afterOne, &boxGone, dir = f.fakeDir()](QMessageBox &box) {
            connect(&box, &QObject::destroyed, [&boxGone] { boxGone = true; });
            unansweredAfterAWhile(box, AppDelegate::kKeepButton);
            QFile(dir + QStringLiteral("/go-a")).open(QIODevice::WriteOnly);
            QTRY_COMPARE(box.text(), QStringLiteral("还有 1 个视频正在处理"));
            afterOne = box.text();
            QFile(dir + QStringLiteral("/go-b")).open(QIODevice::WriteOnly);
        };
        f.open(true);
        QTRY_VERIFY(f.shell->model()->config().has_value());
        Queue *queue = f.shell->model()->queue();
        queue->setConcurrency(2);
        queue->add({f.video(QStringLiteral("a.mp4")), f.video(QStringLiteral("b.mp4"))}, JobOptions{});
        QTRY_COMPARE(queue->running(), 2);

        QVERIFY(f.shell->mainWindow()->close());
        QCOMPARE(f.asked, QStringList{QStringLiteral("还有 2 个视频正在处理")});
        QCOMPARE(afterOne, QStringLiteral("还有 1 个视频正在处理"));
        QVERIFY(boxGone);
        QCOMPARE(queue->running(), 0);
        for (const Job *job : queue->jobs())
            QCOMPARE(job->state().kind(), JobState::Done);
        QTRY_COMPARE(f.quits, 1);
    }

    // The log-out button asks while a job runs, by keyboard too: Escape keeps the job and the session,
    // "退出登录" cancels the job and shows the login screen.
    void logoutAsksWhileJobsRun_data()
    {
        QTest::addColumn<bool>("logOut");
        QTest::newRow("Escape") << false;
        QTest::newRow("退出登录") << true;
    }
    void logoutAsksWhileJobsRun()
    {
        QFETCH(bool, logOut);
        ShellFixture f;
        f.script(QStringLiteral("long.mp4"), {QStringLiteral("waitfile go")});
        if (!logOut) {
            f.onAsked = [](QMessageBox &box) {
                unansweredAfterAWhile(box, AppDelegate::kLogoutButton);
                QTest::keyClick(&box, Qt::Key_Escape);
            };
        }
        f.open(true, logOut ? AppDelegate::kLogoutButton : QString());
        QTRY_VERIFY(f.shell->model()->config().has_value());
        Queue *queue = f.shell->model()->queue();
        queue->add({f.video(QStringLiteral("long.mp4"))}, JobOptions{});
        QTRY_COMPARE(queue->running(), 1);
        auto *main = qobject_cast<MainWindow *>(namedChild<QWidget>(f.shell->rootView(), QStringLiteral("current")));
        QVERIFY(main);
        auto *pane = qobject_cast<SettingsPane *>(namedChild<QWidget>(main, QStringLiteral("settingsPane")));
        QVERIFY(pane);

        namedChild<StyledButton>(pane, QStringLiteral("logoutButton"))->setFocus(Qt::TabFocusReason);
        QTest::keyClick(namedChild<StyledButton>(pane, QStringLiteral("logoutButton")), Qt::Key_Space);
        QCOMPARE(f.asked, QStringList{QStringLiteral("还有 1 个视频正在处理")});
        QCOMPARE(f.shell->model()->loggedIn(), !logOut);
        if (logOut) {
            QTRY_VERIFY(qobject_cast<LoginView *>(namedChild<QWidget>(f.shell->rootView(), QStringLiteral("current"))));
            QTRY_COMPARE(queue->jobs().constFirst()->state().kind(), JobState::Cancelled);
            return;
        }
        QTest::qWait(20);
        QVERIFY(f.shell->rootView()->showsMain());
        QCOMPARE(queue->running(), 1);
        f.release(QStringLiteral("go"));
    }

    // A job that finishes while the data folder's disk is full: the window says why nothing is saved, closing
    // it says what would be lost and lets the person stay; once there is room the text goes, the window
    // closes without a question, and the next start shows the job.
    void fullDataFolderIsShownAndKeepsTheWindowOpen()
    {
        ShellFixture f;
        SmallDisk disk(f.home.data(), 4 << 20);
        if (!disk.mounted())
            QSKIP("mounting a small file system is not allowed here");
        History::save(savedHistory(126));
        f.script(QStringLiteral("a.mp4"), {R"(out {"event":"done","vid":"v-a"})", "exit 0"});
        QStringList informative;
        f.onAsked = [&informative](QMessageBox &box) {
            unansweredAfterAWhile(box, AppDelegate::kQuitAnywayButton);
            informative << box.informativeText();
        };
        QVERIFY(disk.fill());
        f.open(true, AppDelegate::kStayButton);
        QTRY_VERIFY(f.shell->model()->config().has_value());
        f.shell->model()->queue()->add({f.video(QStringLiteral("a.mp4"))}, JobOptions{});
        QTRY_COMPARE(f.shell->model()->queue()->running(), 0);

        auto *text = namedChild<QLabel>(f.shell->mainWindow(), QStringLiteral("saveProblemText"));
        QTRY_VERIFY_WITH_TIMEOUT(text->isVisible(), 20000);
        const QString reason = QStringLiteral("数据文件夹“%1”所在的磁盘已满").arg(f.home.data());
        QVERIFY2(text->text().startsWith(reason), qPrintable(text->text()));
        QCOMPARE(text->accessibleName(), text->text());

        QVERIFY(!f.shell->mainWindow()->close());
        QCOMPARE(f.asked, QStringList{AppDelegate::kUnsavedMessage});
        QVERIFY2(informative.value(0).startsWith(reason) &&
                     informative.value(0).contains(QStringLiteral("现在退出会丢掉1 个已经做完的任务的记录。")),
                 qPrintable(informative.value(0)));
        QVERIFY(f.shell->mainWindow()->isVisible());
        QCOMPARE(f.quits, 0);

        disk.makeRoom();
        QTRY_VERIFY_WITH_TIMEOUT(!text->isVisible(), 20000);
        QVERIFY(f.shell->mainWindow()->close());
        QCOMPARE(f.asked.size(), 1);
        QTRY_COMPARE(f.quits, 1);
        f.shell.reset();
        auto queue = f.makeQueue();
        QCOMPARE(queue->jobs().size(), 127);
        QCOMPARE(ModelFixture::find(*queue, QStringLiteral("a.mp4"))->state(), JobState::done(QStringLiteral("v-a")));
    }

    void closingWithNothingRunningQuitsAtOnce()
    {
        ShellFixture f;
        f.open(true);
        QVERIFY(f.shell->mainWindow()->close());
        QVERIFY(f.asked.isEmpty());
        QTRY_COMPARE(f.quits, 1);
    }
};

int main(int argc, char **argv)
{
    // The collector window holds a web engine: it needs shared contexts before the application
    // exists, no sandbox as root, and no way out of the machine.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--host-resolver-rules=\"MAP * ~NOTFOUND\" "
                                          "--disable-background-networking --disable-component-update");
    if (geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QApplication app(argc, argv);
    ShellTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "shell_test.moc"
