// The main window on a 1366×768 X display, walked by keyboard: the focus in the settings pane stays in view
// however it arrives, rows that open below it come into view, what a person types is judged trimmed, and the
// window and its controls say over accessibility what they are.
#include "uploader/app/message_box_quit_question.h"
#include "uploader/app/uploader_shell.h"
#include "uploader/components/segmented_choice.h"
#include "uploader/components/stepper.h"
#include "uploader/core/app_model.h"
#include "uploader/core/remote.h"
#include "uploader/core/testing/model_fixture.h"
#include "uploader/main_window/job_card.h"
#include "uploader/main_window/main_window.h"
#include "uploader/main_window/testing/sample_queue.h"
#include "uploader/views/settings_pane.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QWindow>

using namespace tavo::test;

namespace {

constexpr int kWait = 10000;

template <typename T> T *named(QWidget *root, const QString &name)
{
    for (T *w : root->findChildren<T *>())
        if (w->accessibleName() == name)
            return w;
    return nullptr;
}

template <typename T> T *withText(QWidget *root, const QString &text)
{
    for (T *w : root->findChildren<T *>())
        if (w->text() == text)
            return w;
    return nullptr;
}

// The stepper a screen reader describes as `description`.
Stepper *stepper(QWidget *root, const QString &description)
{
    for (Stepper *s : root->findChildren<Stepper *>())
        if (s->accessibleDescription() == description)
            return s;
    return nullptr;
}

QString describe(const QWidget *w)
{
    const QString name = w->accessibleName().isEmpty() ? w->accessibleDescription() : w->accessibleName();
    return QStringLiteral("%1 %2").arg(QLatin1String(w->metaObject()->className()), name);
}

class WalkFixture : public ModelFixture
{
public:
    bool open()
    {
        shell = std::make_unique<UploaderShell>(restored(), std::make_unique<MessageBoxQuitQuestion>());
        shell->setQuitAction([] {});
        shell->start();
        QWidget *window = shell->mainWindow();
        window->activateWindow();
        if (!QTest::qWaitForWindowActive(window) || !waitForSettings(*shell->model()))
            return false;
        main = window->findChild<MainWindow *>();
        if (!main)
            main = qobject_cast<MainWindow *>(window);
        pane = window->findChild<SettingsPane *>();
        options = named<QScrollArea>(window, QStringLiteral("新任务使用的选项"));
        return main && pane && options && QTest::qWaitFor([this] { return bar()->maximum() > 0; }, kWait) && settled();
    }

    // Once the layout passes still pending have run (a wrapped text takes its height on a later one), rows
    // stand where a person sees them.
    bool settled() const
    {
        for (int i = 0; i < 100; ++i) {
            const int height = options->widget()->height();
            QTest::qWait(50);
            if (options->widget()->height() == height)
                return true;
        }
        return false;
    }

    QScrollBar *bar() const { return options->verticalScrollBar(); }
    bool scrolled(const QWidget *w) const { return w && options->widget()->isAncestorOf(w); }
    // Wholly inside the visible part of the options.
    bool inView(const QWidget *w) const
    {
        const QRect r(w->mapTo(options->viewport(), QPoint()), w->size());
        return w->isVisible() && options->viewport()->rect().contains(r);
    }
    // Scrolls so that w's bottom edge stands at the bottom of the visible part.
    void putAtTheBottom(const QWidget *w) const
    {
        const int bottom = w->mapTo(options->widget(), QPoint(0, w->height())).y();
        bar()->setValue(bottom - options->viewport()->height());
    }

    std::unique_ptr<UploaderShell> shell;
    MainWindow *main = nullptr;
    SettingsPane *pane = nullptr;
    QScrollArea *options = nullptr;
};

}  // namespace

class WindowWalkTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        if (screen.size() != QSize(1366, 768))
            QSKIP("wants a 1366×768 screen");
    }

    // A whole round of Tab (and of Shift+Tab) through the window. Before every stop in the options the
    // options were left scrolled away from it, as the wheel might have left them: to the end before Tab
    // comes in from the cards and the header, to the top before Shift+Tab comes in from "退出登录". Every
    // stop in the options shows in full.
    void everyStopOfTheWalkIsInView_data()
    {
        QTest::addColumn<bool>("forward");
        QTest::newRow("Tab") << true;
        QTest::newRow("Shift+Tab") << false;
    }
    void everyStopOfTheWalkIsInView()
    {
        QFETCH(bool, forward);
        WalkFixture f;
        QVERIFY(f.open());
        QWidget *start = QApplication::focusWidget();
        QVERIFY(start);
        QStringList stops;
        for (int i = 0; i < 200; ++i) {
            QWidget *before = QApplication::focusWidget();
            if (!f.scrolled(before))
                f.bar()->setValue(forward ? f.bar()->maximum() : 0);
            QTest::keyClick(before, Qt::Key_Tab, forward ? Qt::NoModifier : Qt::ShiftModifier);
            QWidget *now = QApplication::focusWidget();
            QVERIFY(now);
            if (f.scrolled(now)) {
                QTRY_VERIFY2_WITH_TIMEOUT(f.inView(now), qPrintable(describe(now)), kWait);
                stops << describe(now);
            }
            if (now == start)
                break;
        }
        QCOMPARE(QApplication::focusWidget(), start);
        // The walk came through the options from end to end.
        QVERIFY2(stops.size() >= 7, qPrintable(stops.join(QStringLiteral(", "))));
        const QString first = forward ? stops.constFirst() : stops.constLast();
        const QString last = forward ? stops.constLast() : stops.constFirst();
        QVERIFY2(first.endsWith(QStringLiteral("分类")), qPrintable(first));
        QVERIFY2(last.startsWith(QStringLiteral("Stepper")), qPrintable(last));
    }

    // Switching the remote agent on opens its name field, folder button and status line below the switch;
    // they come into view with it, the switch staying in view too.
    void theRemoteSwitchBringsItsRowsIntoView()
    {
        WalkFixture f;
        QVERIFY(f.open());
        auto *toggle = withText<QAbstractButton>(f.pane, QStringLiteral("接受后台远程转码"));
        QVERIFY(toggle);
        toggle->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(f.inView(toggle));
        f.putAtTheBottom(toggle);
        QVERIFY(f.inView(toggle));
        QTest::keyClick(toggle, Qt::Key_Space);
        QVERIFY(f.shell->model()->remote()->enabled());
        auto *name = named<QLineEdit>(f.pane, QStringLiteral("这台电脑的名字"));
        auto *folder = withText<QAbstractButton>(f.pane, QStringLiteral("选择监控文件夹"));
        QVERIFY(name && folder);
        QTRY_VERIFY(withText<QLabel>(f.pane, QStringLiteral("请先选择监控文件夹")));
        QLabel *status = withText<QLabel>(f.pane, QStringLiteral("请先选择监控文件夹"));
        QTRY_VERIFY_WITH_TIMEOUT(f.inView(name) && f.inView(folder) && f.inView(status), kWait);
        QVERIFY(f.inView(toggle));
        QCOMPARE(QApplication::focusWidget(), toggle);
        f.shell->model()->remote()->setEnabled(false);
    }

    // The remote switch is the last row in view, its section going on below. A click on it, the button held
    // as a person holds it with the pointer still, switches it on: the focus the press gives it does not
    // move it from under the pointer. Once on, its rows come into view.
    void aClickOnTheLastRowInViewLandsOnIt()
    {
        WalkFixture f;
        QVERIFY(f.open());
        auto *toggle = withText<QAbstractButton>(f.pane, QStringLiteral("接受后台远程转码"));
        QVERIFY(toggle);
        f.putAtTheBottom(toggle);
        QVERIFY(f.inView(toggle));
        QVERIFY(!toggle->hasFocus() && !toggle->isChecked());
        QWindow *window = f.shell->mainWindow()->windowHandle();
        const QPoint at = toggle->mapTo(toggle->window(), QPoint(toggle->width() - 20, toggle->height() / 2));
        QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, at);
        QTest::qWait(150);
        QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, at);
        QVERIFY(toggle->hasFocus());
        QVERIFY(toggle->isChecked());
        QVERIFY(f.shell->model()->remote()->enabled());
        auto *name = named<QLineEdit>(f.pane, QStringLiteral("这台电脑的名字"));
        QVERIFY(name);
        QTRY_VERIFY_WITH_TIMEOUT(f.inView(name) && f.inView(toggle), kWait);
        f.shell->model()->remote()->setEnabled(false);
    }

    // The concurrency stepper cut off at the bottom edge: a held click on its visible part steps it up, and
    // the stepper then comes into view only as far as it was cut off, so a second click at the same spot
    // steps it up again.
    void aClickedControlCutOffStaysUnderThePointer()
    {
        WalkFixture f;
        QVERIFY(f.open());
        Stepper *concurrency = stepper(f.pane, QStringLiteral("同时处理"));
        QVERIFY(concurrency);
        auto *up = named<QAbstractButton>(concurrency, QStringLiteral("增加"));
        QVERIFY(up);
        QCOMPARE(f.shell->model()->queue()->concurrency(), 1);
        f.putAtTheBottom(concurrency);
        f.bar()->setValue(f.bar()->value() - concurrency->height() / 3);
        QVERIFY(!f.inView(concurrency));
        QWindow *window = f.shell->mainWindow()->windowHandle();
        const QPoint at = up->mapTo(up->window(), QPoint(up->width() / 2, up->height() / 4));
        QVERIFY(f.options->viewport()->rect().contains(f.options->viewport()->mapFrom(up->window(), at)));
        for (int clicks = 1; clicks <= 2; ++clicks) {
            QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, at);
            QTest::qWait(150);
            QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, at);
            QVERIFY(concurrency->hasFocus());
            QCOMPARE(f.shell->model()->queue()->concurrency(), 1 + clicks);
            QTRY_VERIFY_WITH_TIMEOUT(f.inView(concurrency), kWait);
        }
        f.shell->model()->queue()->setConcurrency(1);
    }

    // Blanks around a series title are not part of it, and blanks alone are no series: no season and
    // episode rows, nothing in the card's summary.
    void theSeriesTitleIsTrimmed()
    {
        WalkFixture f;
        QVERIFY(f.open());
        auto *series = named<QLineEdit>(f.pane, QStringLiteral("剧名，留空为单独影片"));
        QVERIFY(series);
        Stepper *season = stepper(f.pane, QStringLiteral("季"));
        QVERIFY(season);
        series->setFocus(Qt::TabFocusReason);
        QTest::keyClick(series, Qt::Key_Space);
        series->insert(QStringLiteral("\u3000"));
        QCOMPARE(f.shell->model()->options().seriesTitle, QString());
        QTest::qWait(300);
        QVERIFY(!season->isVisible());
        series->insert(QStringLiteral("长安"));
        QTest::keyClick(series, Qt::Key_Space);
        QCOMPARE(series->text(), QStringLiteral(" \u3000长安 "));
        QCOMPARE(f.shell->model()->options().seriesTitle, QStringLiteral("长安"));
        QTRY_VERIFY(season->isVisible());
        // Typing on after a blank keeps it inside the title.
        series->insert(QStringLiteral("十二时辰"));
        QCOMPARE(f.shell->model()->options().seriesTitle, QStringLiteral("长安 十二时辰"));
    }

    // The waiting card's title: blanks around it are dropped, and a cleared title shows the file's name (what
    // the encoder names the video by), not its percent-encoded address.
    void theWaitingTitleIsTrimmedAndFallsBackToTheFileName()
    {
        WalkFixture f;
        QVERIFY(f.open());
        Queue *queue = f.shell->model()->queue();
        queue->setConcurrency(0);
        queue->add({f.video(QStringLiteral("第 1 集 100%.mp4"))}, f.shell->model()->options());
        QCOMPARE(queue->jobs().size(), 1);
        Job *job = queue->jobs().constFirst();
        JobCard *card = nullptr;
        QTRY_VERIFY((card = [&]() -> JobCard * {
            for (JobCard *c : f.main->findChildren<JobCard *>())
                if (c->job() == job)
                    return c;
            return nullptr;
        }()));
        auto *title = named<QLineEdit>(card, QStringLiteral("标题"));
        QVERIFY(title);
        // As an assistive tool sets it: whole.
        title->setText(QStringLiteral("  新的标题 "));
        QCOMPARE(job->title(), QStringLiteral("新的标题"));
        title->setText(QStringLiteral("   "));
        QCOMPARE(job->title(), QString());
        QCOMPARE(job->displayTitle(), QStringLiteral("第 1 集 100%"));
        QTRY_COMPARE(card->accessibleName(), QStringLiteral("第 1 集 100%"));
        queue->cancel(job);
    }

    // Over accessibility the window is a frame named by its title; the transcoding mode says its choice; a
    // running card's step row says which step is under way.
    void theWindowAndItsControlsSayWhatTheyAre()
    {
        WalkFixture f;
        QVERIFY(f.open());
        QAccessibleInterface *window = QAccessible::queryAccessibleInterface(f.shell->mainWindow());
        QCOMPARE(window->role(), QAccessible::Window);
        QCOMPARE(window->text(QAccessible::Name), QStringLiteral("Velmora Tavo"));

        auto *mode = f.pane->findChild<SegmentedChoice *>();
        QVERIFY(mode);
        QAccessibleInterface *choice = QAccessible::queryAccessibleInterface(mode);
        QCOMPARE(choice->text(QAccessible::Name), QStringLiteral("转码方式"));
        QCOMPARE(choice->text(QAccessible::Description), QStringLiteral("按服务器"));
        choice->child(1)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(choice->text(QAccessible::Description), QStringLiteral("原画质"));
        QCOMPARE(choice->text(QAccessible::Value), QStringLiteral("原画质"));

        Queue *queue = f.shell->model()->queue();
        queue->setConcurrency(0);
        queue->add({f.video(QStringLiteral("a.mp4")), f.video(QStringLiteral("b.mp4"))}, f.shell->model()->options());
        QCOMPARE(queue->jobs().size(), 2);
        makeRunning(queue->jobs().at(0), QStringLiteral("upload"), QStringLiteral("上传"), 0.4);
        Job *failed = queue->jobs().at(1);
        failed->setStageKey(QStringLiteral("transcode"));
        failed->setStage(QStringLiteral("转码"));
        failed->setState(JobState::failed(QStringLiteral("转码失败")));
        const auto stepsOf = [&](const Job *job) {
            for (JobCard *card : f.main->findChildren<JobCard *>())
                if (card->job() == job)
                    for (QWidget *w : card->findChildren<QWidget *>())
                        if (w->inherits("StageLine"))
                            return w->accessibleName();
            return QString();
        };
        QTRY_COMPARE(stepsOf(queue->jobs().at(0)),
                     QStringLiteral("正在上传：转码（已完成）、上传（进行中）、核对、完成"));
        QTRY_COMPARE(stepsOf(failed), QStringLiteral("转码失败：转码（失败）、上传、核对、完成"));
        queue->jobs().at(0)->setState(JobState::cancelled());
    }
};

QTEST_MAIN(WindowWalkTest)
#include "window_walk_test.moc"
