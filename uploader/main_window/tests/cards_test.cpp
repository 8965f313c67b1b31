/*
 * Drives the main window's job cards and remote task cards through real queue runs and checks what
 * each card shows: status text, accessible description, icon, actions, menu items, stage row and
 * progress bar. Each test gets a new WindowFixture in init and loses it in cleanup, so queue,
 * cards and window start fresh per test. A file job runs the script given to the fixture for its
 * name: "out" lines emit JSON events, and "waitfile" lines hold the run until the test calls
 * release with the same name, so the card can be checked between events. Setting concurrency to 0
 * keeps a new job waiting until the test raises it.
 */
#include "qt/kit/testing/named_child.h"
#include "qt/kit/theme.h"
#include "qt/widgets/styled_button.h"
#include "uploader/components/flow_progress.h"
#include "uploader/core/pending.h"
#include "uploader/main_window/stage_line.h"
#include "uploader/main_window/testing/window_fixture.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <cmath>

using tavo::test::namedChild;
using tavo::test::WindowFixture;

namespace {

// Timeout in milliseconds for the QTRY waits in this file, so each wait gives up after 15 seconds.
constexpr int kWait = 15000;
using Step = StageLine::Step;

// Builds a script line that reports transcode progress as a fraction, e.g. 0.29 gives "p":0.29,
// which the card shows as 29%.
QString progressLine(double p)
{
    return QStringLiteral("out {\"event\":\"progress\",\"stage\":\"transcode\",\"p\":%1}").arg(p);
}

// What assistive tools hear beside the card's title.
QString description(QWidget *card)
{
    return QAccessible::queryAccessibleInterface(card)->text(QAccessible::Description);
}

// Builds a script line for a stage event, e.g. stage("upload") gives
// {"event":"stage","stage":"upload"}.
QString stage(const char *key)
{
    return QStringLiteral("out {\"event\":\"stage\",\"stage\":\"%1\"}").arg(QLatin1String(key));
}

}  // namespace

// Qt Test case: each private slot is a test, and init and cleanup run around every one of them.
class CardsTest : public QObject
{
    Q_OBJECT

private slots:
    // A window that fails to open fails the test here, before any card is looked up.
    void init()
    {
        m_fx = std::make_unique<WindowFixture>();
        QVERIFY(m_fx->open());
    }
    // Destroying the fixture between tests keeps jobs, cards and scripts from leaking into the
    // next test.
    void cleanup() { m_fx.reset(); }

    // One file job from waiting to done: what its card shows at each step.
    void jobThroughItsStates()
    {
        // With no run slots, the job added below stays waiting, so its waiting card can be checked
        // first.
        m_fx->queue().setConcurrency(0);
        // The four waitfile gates split the run into steps: p1 before the first progress, p2
        // before the second, up before the upload stage and end before done.
        m_fx->script(QStringLiteral("a.mp4"), {"out {\"event\":\"stage\",\"stage\":\"transcode\"}", "waitfile p1",
                                               progressLine(0.29), "waitfile p2", progressLine(0.456), "waitfile up",
                                               "out {\"event\":\"stage\",\"stage\":\"upload\"}", "waitfile end",
                                               "out {\"event\":\"done\",\"vid\":\"v-77\"}"});
        m_fx->queue().add({m_fx->video(QStringLiteral("a.mp4"))}, m_fx->window->currentOptions());
        JobCard *card = m_fx->card(QStringLiteral("a.mp4"));
        QVERIFY(card);

        // Waiting: an editable title bound to the job, no stage row, cancel only.
        QVERIFY(card->titleEditable());
        QCOMPARE(namedChild<QLineEdit>(card, QStringLiteral("titleEdit"))->placeholderText(), QStringLiteral("标题"));
        // Setting the field's text reaches the job's title at once, as the next line shows with no
        // key press or focus change.
        namedChild<QLineEdit>(card, QStringLiteral("titleEdit"))->setText(QStringLiteral("我的片子"));
        QCOMPARE(m_fx->find(m_fx->queue(), QStringLiteral("a.mp4"))->title(), QStringLiteral("我的片子"));
        QVERIFY(namedChild<StageLine>(card, QStringLiteral("stageLine"))->isHidden());
        QCOMPARE(card->statusText(), QStringLiteral("排队中"));
        QCOMPARE(description(card), QStringLiteral("排队中"));
        QCOMPARE(card->actionTexts(), QStringList{QStringLiteral("取消")});
        QCOMPARE(card->iconSymbol(), QStringLiteral("film"));
        QVERIFY(!card->isLit());

        // Opening one slot lets the queue start the job; the first script line is the transcode
        // stage, so the status becomes its label.
        m_fx->queue().setConcurrency(1);
        QTRY_COMPARE_WITH_TIMEOUT(card->statusText(), QStringLiteral("转码"), kWait);
        // Running with no progress yet: indeterminate bar, no percentage, plain title, lit card.
        QVERIFY(!card->titleEditable());
        QCOMPARE(card->titleText(), QStringLiteral("我的片子"));
        QVERIFY(namedChild<FlowProgress>(card, QStringLiteral("progress"))->isVisible());
        QVERIFY(namedChild<FlowProgress>(card, QStringLiteral("progress"))->isIndeterminate());
        QVERIFY(card->isLit());
        QCOMPARE(card->iconColor(), std::nullopt);
        // A file job's row has four steps, and the first is active during transcode.
        QCOMPARE(namedChild<StageLine>(card, QStringLiteral("stageLine"))->shownStates(),
                 (QList<Step>{Step::Active, Step::Pending, Step::Pending, Step::Pending}));
        QCOMPARE(card->menuTexts(), QStringList{QStringLiteral("在文件管理器中显示")});

        m_fx->release(QStringLiteral("p1"));
        // 0.29 shows as 29%; only the start is compared because the status can carry more after
        // the percentage.
        QTRY_VERIFY_WITH_TIMEOUT(card->statusText().startsWith(QStringLiteral("转码  29%")), kWait);
        QVERIFY(!namedChild<FlowProgress>(card, QStringLiteral("progress"))->isIndeterminate());
        m_fx->release(QStringLiteral("p2"));
        // 0.456 shows as 45%, not 46%, so the percentage is cut down rather than rounded.
        QTRY_VERIFY_WITH_TIMEOUT(card->statusText().startsWith(QStringLiteral("转码  45%")), kWait);
        QCOMPARE(description(card), card->statusText());

        m_fx->release(QStringLiteral("up"));
        // The upload stage marks the first step done and moves the active mark to the second.
        QTRY_COMPARE_WITH_TIMEOUT(namedChild<StageLine>(card, QStringLiteral("stageLine"))->shownStates(),
                                  (QList<Step>{Step::Done, Step::Active, Step::Pending, Step::Pending}), kWait);

        m_fx->release(QStringLiteral("end"));
        Job *job = m_fx->find(m_fx->queue(), QStringLiteral("a.mp4"));
        QTRY_COMPARE_WITH_TIMEOUT(job->state().kind(), JobState::Done, kWait);
        // The card is looked up again by job rather than reusing the old pointer, so the checks
        // read whatever card the list holds for the finished job.
        card = m_fx->card(job);
        QVERIFY(card);
        // The elapsed time follows this prefix and varies per run, so only the start is compared.
        QVERIFY(card->statusText().startsWith(QStringLiteral("已入库  ·  ID v-77  ·  用时")));
        QCOMPARE(description(card), card->statusText());
        // The finish time joins the card once the queue tells of the finish, after its journal has landed.
        QTRY_VERIFY_WITH_TIMEOUT(m_fx->card(job)->metaText().startsWith(QStringLiteral("今天 ")), kWait);
        // Looked up again after the finish time appears, for the same reason as above.
        card = m_fx->card(job);
        QCOMPARE(card->iconSymbol(), QStringLiteral("checkmark"));
        QCOMPARE(namedChild<StageLine>(card, QStringLiteral("stageLine"))->shownStates(),
                 (QList<Step>{Step::Done, Step::Done, Step::Done, Step::Done}));
        QCOMPARE(card->actionTexts(), QStringList{QStringLiteral("复制 ID")});
        QCOMPARE(card->menuTexts(), (QStringList{QStringLiteral("在文件管理器中显示"), QStringLiteral("复制视频 ID"),
                                                 QStringLiteral("删除这条记录")}));
        QVERIFY(!card->isLit());

        // Seeding the clipboard with other text proves the click below wrote the ID rather than
        // finding it already there.
        QGuiApplication::clipboard()->setText(QStringLiteral("old"));
        QTest::mouseClick(card->action(QStringLiteral("复制 ID")), Qt::LeftButton);
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("v-77"));

        // Deleting the record removes the job from the queue; with nothing left, the window stops
        // showing the list.
        QVERIFY(card->runMenuItem(QStringLiteral("删除这条记录")));
        QVERIFY(m_fx->queue().jobs().isEmpty());
        QVERIFY(!m_fx->window->showsList());
    }

    void cancelRetryRemove()
    {
        // Only a.mp4 reports a stage; b.mp4 just waits, so the later checks can tell the two
        // apart.
        m_fx->script(QStringLiteral("a.mp4"), {"out {\"event\":\"stage\",\"stage\":\"transcode\"}", "wait"});
        m_fx->script(QStringLiteral("b.mp4"), {"wait"});
        m_fx->queue().add({m_fx->video(QStringLiteral("a.mp4")), m_fx->video(QStringLiteral("b.mp4"))}, {});
        Job *a = m_fx->find(m_fx->queue(), QStringLiteral("a.mp4"));
        Job *b = m_fx->find(m_fx->queue(), QStringLiteral("b.mp4"));
        // Waiting for the transcode stage ensures a is really running before it is cancelled.
        QTRY_COMPARE_WITH_TIMEOUT(a->stageKey(), QStringLiteral("transcode"), kWait);

        // The waiting one is cancelled at once, the running one through the encoder.
        QTest::mouseClick(m_fx->card(b)->action(QStringLiteral("取消")), Qt::LeftButton);
        // Compared at once with no wait: cancelling a waiting job takes effect synchronously.
        QCOMPARE(b->state().kind(), JobState::Cancelled);
        QTest::mouseClick(m_fx->card(a)->action(QStringLiteral("取消")), Qt::LeftButton);
        // A running job needs a timed wait, since its cancel goes through the encoder process.
        QTRY_COMPARE_WITH_TIMEOUT(a->state().kind(), JobState::Cancelled, kWait);

        JobCard *card = m_fx->card(a);
        QCOMPARE(card->statusText(), QStringLiteral("已取消"));
        QCOMPARE(card->iconSymbol(), QStringLiteral("xmark"));
        QCOMPARE(card->actionTexts(), (QStringList{QStringLiteral("重试"), QStringLiteral("删除")}));

        // Retry puts a new waiting job in the old one's place; the card follows the new job.
        m_fx->script(QStringLiteral("a.mp4"), {"wait"});
        QTest::mouseClick(card->action(QStringLiteral("重试")), Qt::LeftButton);
        Job *again = m_fx->find(m_fx->queue(), QStringLiteral("a.mp4"));
        // Retry makes a distinct Job object, not a reset of the cancelled one.
        QVERIFY(again != a);
        QVERIFY(again->state().isActive());
        QVERIFY(m_fx->card(again));

        QTest::mouseClick(m_fx->card(b)->action(QStringLiteral("删除")), Qt::LeftButton);
        // Only the retried job for a.mp4 remains once b is removed.
        QCOMPARE(m_fx->queue().jobs().size(), 1);
    }

    void retryNeedsLogin()
    {
        // The error event's message becomes the failed card's status, and the non-zero exit ends
        // the run.
        m_fx->script(QStringLiteral("a.mp4"), {"out {\"event\":\"error\",\"msg\":\"坏了\"}", "exit 1"});
        m_fx->queue().add({m_fx->video(QStringLiteral("a.mp4"))}, {});
        Job *a = m_fx->find(m_fx->queue(), QStringLiteral("a.mp4"));
        QTRY_COMPARE_WITH_TIMEOUT(a->state().kind(), JobState::Failed, kWait);
        JobCard *card = m_fx->card(a);
        QCOMPARE(card->statusText(), QStringLiteral("坏了"));
        // The accessible description adds a failure prefix that the visible status leaves out.
        QCOMPARE(description(card), QStringLiteral("失败：坏了"));
        QCOMPARE(card->iconSymbol(), QStringLiteral("exclamationmark"));
        // After logout, the retry click must not replace the job: a is still first in the queue.
        m_fx->model->logout();
        QTest::mouseClick(card->action(QStringLiteral("重试")), Qt::LeftButton);
        QCOMPARE(m_fx->queue().jobs().first(), a);
    }

    // A waiting file job's title shows as a field while it has the focus, and the edit reaches the pending list
    // as soon as it is made: by Return, or by moving on with Tab.
    void titleEditIsShownAndSaved_data()
    {
        // Each row names the key that ends the edit, stored as an int and cast back to Qt::Key.
        QTest::addColumn<int>("key");
        QTest::newRow("Tab") << int(Qt::Key_Tab);
        QTest::newRow("Return") << int(Qt::Key_Return);
    }
    void titleEditIsShownAndSaved()
    {
        QFETCH(int, key);
        m_fx->queue().setConcurrency(0);
        m_fx->queue().add({m_fx->video(QStringLiteral("a.mp4"))}, {});
        JobCard *card = m_fx->card(QStringLiteral("a.mp4"));
        QVERIFY(card && card->titleEditable());
        QLineEdit *field = namedChild<QLineEdit>(card, QStringLiteral("titleEdit"));
        // A point 6 px left of the field, at half its height, on the plate's rim; e.g. a field at
        // (40, 10) that is 24 px high gives (34, 22).
        const QPoint edge = namedChild<QLineEdit>(card, QStringLiteral("titleEdit"))->geometry().topLeft() -
                            QPoint(6, 0) +
                            QPoint(0, namedChild<QLineEdit>(card, QStringLiteral("titleEdit"))->height() / 2);
        // The pixel is sampled from a grab of the card before focus, to compare with the focused
        // look below.
        const QColor unfocused = card->grab().toImage().pixelColor(edge);
        // No plate is drawn while the field lacks focus.
        QVERIFY(card->titlePlate().isEmpty());

        field->setFocus(Qt::TabFocusReason);
        QVERIFY(!card->titlePlate().isEmpty());
        QVERIFY(card->titlePlate().contains(edge));
        // The plate's rim in the accent, where the card's glass was.
        const QColor focused = card->grab().toImage().pixelColor(edge);
        // Straight-line distance in RGB between a colour and the theme accent; identical colours
        // give 0.
        const auto fromAccent = [](const QColor &c) {
            const QColor a = Theme::accent();
            return std::hypot(c.red() - a.red(), c.green() - a.green(), c.blue() - a.blue());
        };
        // Focused must be within 30 of the accent and unfocused more than 100 away; the two colour
        // names are printed on failure.
        QVERIFY2(fromAccent(focused) < 30 && fromAccent(unfocused) > 100,
                 qPrintable(focused.name() + " " + unfocused.name()));

        // The pending file is written off the window's thread: wait for it before reading it.
        const auto saved = [this] {
            m_fx->queue().flushSaves();
            // value(0) yields a default entry if the pending list is empty, so the lambda never
            // indexes past the end.
            return Pending::load().value(0).title;
        };
        const QString before = saved();
        // Ctrl+A selects the old title so the typed text replaces it.
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(field, QStringLiteral("My film"));
        // Typing alone does not save; the title on disk is still the old one until the closing
        // key.
        QCOMPARE(saved(), before);
        QTest::keyClick(field, Qt::Key(key));
        QCOMPARE(saved(), QStringLiteral("My film"));
        // Only Tab moves focus away, which also hides the plate; Return keeps focus, so these
        // checks apply to the Tab row only.
        if (key == Qt::Key_Tab) {
            QVERIFY(!field->hasFocus());
            QVERIFY(card->titlePlate().isEmpty());
        }
        // An assistive tool sets the text whole, from outside the field: that is the edit made.
        field->clearFocus();
        field->setText(QStringLiteral("别的片名"));
        QCOMPARE(saved(), QStringLiteral("别的片名"));
    }

    // A job of about a second runs through its stages in one burst: at every change of the job the row lights
    // the step its status line names (the registration opens the upload), lit in full from the start, and no
    // other step carries the ring; a status that names no step lights none.
    void rowFollowsTheStatusThroughQuickStages()
    {
        // No gates in this script, so every stage and the done event arrive in one burst once the
        // job starts.
        m_fx->script(QStringLiteral("a.mp4"),
                     {stage("config"), stage("transcode"), progressLine(0.5),
                      QStringLiteral("out {\"event\":\"encoded\",\"bytes\":1000}"), stage("init"), stage("upload"),
                      stage("verify"), stage("poster"), QStringLiteral("out {\"event\":\"done\",\"vid\":\"v-1\"}")});
        // The job is held waiting so the change handler below is connected before its first event.
        m_fx->queue().setConcurrency(0);
        m_fx->queue().add({m_fx->video(QStringLiteral("a.mp4"))}, {});
        Job *job = m_fx->queue().jobs().first();
        JobCard *card = m_fx->card(job);
        StageLine *line = namedChild<StageLine>(card, QStringLiteral("stageLine"));
        // Maps a status label to the step title it should light; the registration label lights the
        // upload step, and a label not in the map looks up an empty string.
        const QHash<QString, QString> named = {{QStringLiteral("转码"), QStringLiteral("转码")},
                                               {QStringLiteral("登记"), QStringLiteral("上传")},
                                               {QStringLiteral("上传"), QStringLiteral("上传")},
                                               {QStringLiteral("核对"), QStringLiteral("核对")}};
        // The row's step list; .second is the step title compared against the mapped label.
        const QList<StageLine::Item> steps = StageLine::steps(false);
        QStringList seen;
        QStringList wrong;
        // Checked on each change of the job while it runs, so a wrong row between two quick stages
        // is caught.
        connect(job, &Job::changed, card, [&] {
            if (job->state().kind() != JobState::Running)
                return;
            // The label is the status text up to its first double space, e.g. a transcode status
            // with a percentage gives just the transcode label.
            const QString label = card->statusText().section(QStringLiteral("  "), 0, 0);
            // A label is recorded only when it differs from the last one, so repeated changes
            // under one label appear once.
            if (!label.isEmpty() && (seen.isEmpty() || seen.constLast() != label))
                seen.append(label);
            for (int i = 0; i < steps.size(); ++i) {
                const bool lit = steps[i].second == named.value(label);
                // A step counts as shown lit only if all four hold: active state, full title
                // weight, accent dot and full ring.
                const bool shownLit = line->shownStates().value(i) == Step::Active && line->titleWeight(i) == 1 &&
                                      line->dotColor(i) == Theme::accent() && line->ringShare(i) == 1;
                const bool ring = line->ringShare(i) > 0;
                // An entry is added when the expected and shown lit state differ, or when an unlit
                // step carries any ring.
                if (lit != shownLit || (!lit && ring))
                    wrong.append(label + QStringLiteral(" / ") + steps[i].second);
            }
        });
        m_fx->queue().setConcurrency(1);
        QTRY_COMPARE_WITH_TIMEOUT(job->state().kind(), JobState::Done, kWait);
        QCOMPARE(seen, (QStringList{QStringLiteral("准备"), QStringLiteral("读取设置"), QStringLiteral("转码"),
                                    QStringLiteral("登记"), QStringLiteral("上传"), QStringLiteral("核对"),
                                    QStringLiteral("上传海报")}));
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QStringLiteral(", "))));
    }

    // A failed job's row marks the step it failed at, and what it got through as done.
    void failedStepIsMarked_data()
    {
        // Each row gives the script lines before the failure and the row states expected
        // afterwards.
        QTest::addColumn<QStringList>("stages");
        QTest::addColumn<QList<Step>>("shown");
        QTest::newRow("reading the settings")
            << QStringList{stage("config")} << QList<Step>{Step::Failed, Step::Pending, Step::Pending, Step::Pending};
        // Failing during the encode marks the first step failed, the same as failing while reading
        // settings.
        QTest::newRow("encoding") << QStringList{stage("config"), stage("transcode"), progressLine(0.3)}
                                  << QList<Step>{Step::Failed, Step::Pending, Step::Pending, Step::Pending};
        // Once the encode has finished, a failure at registration marks the first step done and
        // the second failed.
        QTest::newRow("registration, after the encode")
            << QStringList{stage("transcode"), QStringLiteral("out {\"event\":\"encoded\",\"bytes\":1000}"),
                           stage("init")}
            << QList<Step>{Step::Done, Step::Failed, Step::Pending, Step::Pending};
        QTest::newRow("verification") << QStringList{stage("transcode"), stage("init"), stage("upload"),
                                                     stage("verify")}
                                      << QList<Step>{Step::Done, Step::Done, Step::Failed, Step::Pending};
    }
    void failedStepIsMarked()
    {
        QFETCH(QStringList, stages);
        QFETCH(QList<Step>, shown);
        m_fx->script(QStringLiteral("a.mp4"),
                     stages + QStringList{"out {\"event\":\"error\",\"msg\":\"服务器返回 502\"}", "exit 1"});
        m_fx->queue().add({m_fx->video(QStringLiteral("a.mp4"))}, {});
        Job *job = m_fx->queue().jobs().first();
        QTRY_COMPARE_WITH_TIMEOUT(job->state().kind(), JobState::Failed, kWait);
        JobCard *card = m_fx->card(job);
        QVERIFY(card);
        QCOMPARE(namedChild<StageLine>(card, QStringLiteral("stageLine"))->shownStates(), shown);
        // The row's accessible name must also mark the failure in words.
        QVERIFY(namedChild<StageLine>(card, QStringLiteral("stageLine"))
                    ->accessibleName()
                    .contains(QStringLiteral("（失败）")));
    }

    // Outside texts are shown as they are, never as markup.
    void outsideTextIsPlain()
    {
        // The error text carries tags and an entity, so any rich-text rendering would change it.
        const QString reason = QStringLiteral("<img src=x><b>坏</b> &amp;");
        // The file name carries markup too, to check the title as well as the status.
        m_fx->script(QStringLiteral("<i>x&amp;.mp4"),
                     {QStringLiteral("out {\"event\":\"error\",\"msg\":\"%1\"}").arg(reason), "exit 1"});
        m_fx->queue().add({m_fx->video(QStringLiteral("<i>x&amp;.mp4"))}, {});
        Job *job = m_fx->queue().jobs().first();
        QTRY_COMPARE_WITH_TIMEOUT(job->state().kind(), JobState::Failed, kWait);
        JobCard *card = m_fx->card(job);
        // Each label on the card is set to plain text, not left to Qt's automatic format
        // detection.
        for (QLabel *label : card->findChildren<QLabel *>())
            QCOMPARE(label->textFormat(), Qt::PlainText);
        QCOMPARE(card->statusText(), reason);
        // The title is the file name without its extension, with the entity kept as literal
        // characters.
        QCOMPARE(card->titleText(), QStringLiteral("<i>x&amp;"));
    }

    void linkJob()
    {
        m_fx->queue().setConcurrency(0);
        // Adding a link returns the number of jobs made, here 1.
        QCOMPARE(m_fx->queue().add(QStringLiteral("https://media.example.com/v/1.m3u8"), {}, {}), 1);
        Job *job = m_fx->queue().jobs().first();
        JobCard *card = m_fx->card(job);
        QVERIFY(!card->titleEditable());
        // A link job's title is the link's host name, and it cannot be edited.
        QCOMPARE(card->titleText(), QStringLiteral("media.example.com"));
        QCOMPARE(card->iconSymbol(), QStringLiteral("globe"));
        QCOMPARE(card->menuTexts(), QStringList{QStringLiteral("复制链接")});
        QVERIFY(card->runMenuItem(QStringLiteral("复制链接")));
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("https://media.example.com/v/1.m3u8"));

        // A link job has the download step first: at "upload", download and transcode are done.
        job->setState(JobState::running());
        job->setStageKey(QStringLiteral("upload"));
        // A link job's row has five steps instead of four.
        QCOMPARE(namedChild<StageLine>(card, QStringLiteral("stageLine"))->shownStates(),
                 (QList<Step>{Step::Done, Step::Done, Step::Active, Step::Pending, Step::Pending}));
        // A stage key with no step in the row leaves every step pending, none done.
        job->setStageKey(QStringLiteral("poster"));
        QCOMPARE(namedChild<StageLine>(card, QStringLiteral("stageLine"))->shownStates(),
                 QList<Step>(5, Step::Pending));
    }

    // Remote cards follow task records applied through applyTask; each card is looked up again
    // after an update rather than kept.
    void remoteTaskCards()
    {
        Remote &remote = m_fx->remote();
        remote.applyTask(tavo::test::remoteTask(QStringLiteral("q1"), QStringLiteral("queued")));
        RemoteTaskCard *queued = m_fx->taskCard(QStringLiteral("q1"));
        QVERIFY(queued);
        // A queued remote task has no progress bar, no actions and no menu, and its title is the
        // task id.
        QCOMPARE(queued->statusText(), QStringLiteral("排队中（等前面的任务做完）"));
        QVERIFY(namedChild<FlowProgress>(queued, QStringLiteral("progress"))->isHidden());
        QVERIFY(queued->actionTexts().isEmpty());
        QVERIFY(queued->menuTexts().isEmpty());
        QCOMPARE(queued->titleText(), QStringLiteral("q1"));

        remote.applyTask(
            tavo::test::remoteTask(QStringLiteral("q1"), QStringLiteral("running"), QStringLiteral("download")));
        RemoteTaskCard *running = m_fx->taskCard(QStringLiteral("q1"));
        QCOMPARE(running->statusText(), QStringLiteral("读取"));
        // A running task with no progress value shows an indeterminate bar.
        QVERIFY(namedChild<FlowProgress>(running, QStringLiteral("progress"))->isIndeterminate());
        QVERIFY(running->isLit());
        remote.applyTask(tavo::test::remoteTask(QStringLiteral("q1"), QStringLiteral("running"),
                                                QStringLiteral("transcode"), 0.375));
        // 0.375 shows as 37%, cut down like file jobs.
        QCOMPARE(m_fx->taskCard(QStringLiteral("q1"))->statusText(), QStringLiteral("转码  37%"));

        remote.applyTask(tavo::test::remoteTask(QStringLiteral("q1"), QStringLiteral("done"), QStringLiteral("done"), 1,
                                                {{QStringLiteral("vid"), QStringLiteral("v5")}}));
        RemoteTaskCard *done = m_fx->taskCard(QStringLiteral("q1"));
        // The ID comes from the done record's vid; no elapsed time follows, unlike a file job.
        QCOMPARE(done->statusText(), QStringLiteral("已入库  ·  ID v5"));
        QCOMPARE(done->actionTexts(), QStringList{QStringLiteral("复制 ID")});
        QCOMPARE(done->menuTexts(), (QStringList{QStringLiteral("复制视频 ID"), QStringLiteral("删除这条记录")}));
        QTest::mouseClick(done->action(QStringLiteral("复制 ID")), Qt::LeftButton);
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("v5"));

        remote.applyTask(tavo::test::remoteTask(QStringLiteral("n1"), QStringLiteral("done")));
        RemoteTaskCard *noId = m_fx->taskCard(QStringLiteral("n1"));
        // A done record without a vid shows an empty ID and offers only deletion.
        QCOMPARE(noId->statusText(), QStringLiteral("已入库  ·  ID "));
        QCOMPARE(noId->actionTexts(), QStringList{QStringLiteral("删除")});
        QCOMPARE(noId->menuTexts(), QStringList{QStringLiteral("删除这条记录")});
        QTest::mouseClick(noId->action(QStringLiteral("删除")), Qt::LeftButton);
        // Deleting n1 leaves only q1 among the tasks.
        QCOMPARE(remote.tasks().size(), 1);

        remote.applyTask(tavo::test::remoteTask(QStringLiteral("p1"), QStringLiteral("paused")));
        QCOMPARE(m_fx->taskCard(QStringLiteral("p1"))->statusText(), QStringLiteral("已中断"));
        QCOMPARE(m_fx->taskCard(QStringLiteral("p1"))->iconSymbol(), QStringLiteral("pause.fill"));
        QVERIFY(m_fx->taskCard(QStringLiteral("p1"))->runMenuItem(QStringLiteral("删除这条记录")));
        // Deleting through the menu also removes the card.
        QVERIFY(!m_fx->taskCard(QStringLiteral("p1")));
    }

private:
    // Owned for one test: made in init, destroyed in cleanup.
    std::unique_ptr<WindowFixture> m_fx;
};

// QTEST_MAIN supplies main; the moc include is needed because the Q_OBJECT class is declared in
// this source file.
QTEST_MAIN(CardsTest)
#include "cards_test.moc"
