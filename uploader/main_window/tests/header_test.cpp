/*
 * Checks the main header's Stat counters for running, waiting, done and failed jobs, and the
 * history header's retry-all, clear-failed and clear-history actions, as queue jobs and remote
 * tasks change state. It also checks that the collector button follows the signed-in account. Each
 * test makes a fresh fixture in init and opens the window itself. Two helpers reach the
 * clear-history confirmation through the history header's clear button and pick its buttons by
 * text.
 */
#include "qt/kit/testing/named_child.h"
#include "qt/widgets/styled_button.h"
#include "uploader/components/stat.h"
#include "uploader/core/history.h"
#include "uploader/main_window/history_header.h"
#include "uploader/main_window/main_header.h"
#include "uploader/main_window/testing/window_fixture.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>

using tavo::test::namedChild;
using tavo::test::WindowFixture;

namespace {

// Timeout in milliseconds for the QTRY waits here, 15 seconds.
constexpr int kWait = 15000;

// Returns null if there is no history header; otherwise clicks its clear button and returns the
// box named "confirmation" under it.
QMessageBox *openConfirmation(WindowFixture &f)
{
    HistoryHeader *header = f.list().historyHeader();
    if (!header)
        return nullptr;
    QTest::mouseClick(namedChild<StyledButton>(header, QStringLiteral("clearButton")), Qt::LeftButton);
    return namedChild<QMessageBox>(header, QStringLiteral("confirmation"));
}

// Returns the first button whose text matches, or null if none matches or it is not a QPushButton.
QPushButton *button(QMessageBox *box, const QString &text)
{
    for (QAbstractButton *b : box->buttons()) {
        if (b->text() == text)
            return qobject_cast<QPushButton *>(b);
    }
    return nullptr;
}

}  // namespace

// The counters of the window's header and the history header's bulk actions.
class HeaderTest : public QObject
{
    Q_OBJECT

private slots:
    void init() { m_fx = tavo::test::freshWindowFixture(); }
    void cleanup() { m_fx.reset(); }

    // The header counts a job as running from its start, not only once something else changes.
    void countersWhileAJobRuns()
    {
        QVERIFY(m_fx->open());
        m_fx->script(QStringLiteral("a.mp4"), {"out {\"event\":\"stage\",\"stage\":\"transcode\"}", "wait"});
        // Checked right after add, with no wait: a already counts as running and b as waiting.
        m_fx->queue().add({m_fx->video(QStringLiteral("a.mp4")), m_fx->video(QStringLiteral("b.mp4"))}, {});
        MainHeader *header = m_fx->header();
        QCOMPARE(namedChild<Stat>(header, QStringLiteral("running"))->value(), 1);
        // The running counter pulses while something runs.
        QVERIFY(namedChild<Stat>(header, QStringLiteral("running"))->pulse());
        QCOMPARE(namedChild<Stat>(header, QStringLiteral("waiting"))->value(), 1);
        QCOMPARE(namedChild<Stat>(header, QStringLiteral("running"))->accessibleName(), QStringLiteral("处理中 1"));
        Job *a = m_fx->find(m_fx->queue(), QStringLiteral("a.mp4"));
        // After the first stage event the counts stay the same, so they were right from the start.
        QTRY_COMPARE_WITH_TIMEOUT(a->stageKey(), QStringLiteral("transcode"), kWait);
        QCOMPARE(namedChild<Stat>(header, QStringLiteral("running"))->value(), 1);
        QCOMPARE(namedChild<Stat>(header, QStringLiteral("waiting"))->value(), 1);
    }

    // A duplicate stop counts as failed but is not retried; a cancelled job is in no counter.
    void countersAndBulkActions()
    {
        QVERIFY(m_fx->open());
        // Three slots let a, b and c run together: a finishes, b exits with code 5 and no message,
        // and c fails with a message.
        m_fx->queue().setConcurrency(3);
        m_fx->script(QStringLiteral("a.mp4"), {"out {\"event\":\"done\",\"vid\":\"v1\"}"});
        m_fx->script(QStringLiteral("b.mp4"), {"exit 5"});
        m_fx->script(QStringLiteral("c.mp4"), {"out {\"event\":\"error\",\"msg\":\"上传失败\"}", "exit 1"});
        m_fx->queue().add({m_fx->video(QStringLiteral("a.mp4")), m_fx->video(QStringLiteral("b.mp4")),
                           m_fx->video(QStringLiteral("c.mp4"))},
                          {});
        // Waits until none of the three is running before the next batch.
        QTRY_COMPARE_WITH_TIMEOUT(m_fx->queue().running(), 0, kWait);
        // With one slot, d runs and waits on its script, e waits, and f is cancelled while
        // waiting.
        m_fx->queue().setConcurrency(1);
        m_fx->script(QStringLiteral("d.mp4"), {"out {\"event\":\"stage\",\"stage\":\"transcode\"}", "wait"});
        m_fx->queue().add({m_fx->video(QStringLiteral("d.mp4")), m_fx->video(QStringLiteral("e.mp4")),
                           m_fx->video(QStringLiteral("f.mp4"))},
                          {});
        m_fx->queue().cancel(m_fx->find(m_fx->queue(), QStringLiteral("f.mp4")));

        MainHeader *header = m_fx->header();
        QCOMPARE(namedChild<Stat>(header, QStringLiteral("running"))->value(), 1);
        QVERIFY(namedChild<Stat>(header, QStringLiteral("running"))->pulse());
        QCOMPARE(namedChild<Stat>(header, QStringLiteral("waiting"))->value(), 1);
        QCOMPARE(namedChild<Stat>(header, QStringLiteral("done"))->value(), 1);
        // Failed is 2, b and c; the cancelled f appears in no counter.
        QCOMPARE(namedChild<Stat>(header, QStringLiteral("failed"))->value(), 2);
        QCOMPARE(namedChild<Stat>(header, QStringLiteral("failed"))->accessibleName(), QStringLiteral("失败 2"));

        HistoryHeader *history = m_fx->list().historyHeader();
        QVERIFY(history);
        // Four history entries: a done, b and c failed, f cancelled.
        QCOMPARE(history->countText(), QStringLiteral("4 条"));
        QCOMPARE(namedChild<StyledButton>(history, QStringLiteral("retryAllButton"))->text(),
                 QStringLiteral("重试全部失败的（1）"));
        QVERIFY(namedChild<StyledButton>(history, QStringLiteral("retryAllButton"))->isVisible());
        QVERIFY(namedChild<StyledButton>(history, QStringLiteral("clearFailedButton"))->isVisible());

        // c gets a waiting script so the retried job stays active.
        m_fx->script(QStringLiteral("c.mp4"), {"wait"});
        QTest::mouseClick(namedChild<StyledButton>(history, QStringLiteral("retryAllButton")), Qt::LeftButton);
        QVERIFY(m_fx->find(m_fx->queue(), QStringLiteral("c.mp4"))->state().isActive());
        // Waiting is now 2: e and the retried c, with d still running.
        QCOMPARE(namedChild<Stat>(header, QStringLiteral("waiting"))->value(), 2);
        // Only the duplicate stop is left failed: no retry-all, but it can still be cleared.
        QVERIFY(!namedChild<StyledButton>(history, QStringLiteral("retryAllButton"))->isVisible());
        QVERIFY(namedChild<StyledButton>(history, QStringLiteral("clearFailedButton"))->isVisible());
        // Clearing the failed removes b, the only one left failed.
        QTest::mouseClick(namedChild<StyledButton>(history, QStringLiteral("clearFailedButton")), Qt::LeftButton);
        QCOMPARE(namedChild<Stat>(header, QStringLiteral("failed"))->value(), 0);
        QVERIFY(!m_fx->find(m_fx->queue(), QStringLiteral("b.mp4")));
        QVERIFY(!namedChild<StyledButton>(history, QStringLiteral("clearFailedButton"))->isVisible());
    }

    void retryAllNeedsLogin()
    {
        QVERIFY(m_fx->open());
        m_fx->script(QStringLiteral("c.mp4"), {"out {\"event\":\"error\",\"msg\":\"坏了\"}", "exit 1"});
        m_fx->queue().add({m_fx->video(QStringLiteral("c.mp4"))}, {});
        QTRY_COMPARE_WITH_TIMEOUT(namedChild<Stat>(m_fx->header(), QStringLiteral("failed"))->value(), 1, kWait);
        // After logout, retry-all must do nothing: the failed count stays 1.
        m_fx->model->logout();
        QTest::mouseClick(namedChild<StyledButton>(m_fx->list().historyHeader(), QStringLiteral("retryAllButton")),
                          Qt::LeftButton);
        QCOMPARE(namedChild<Stat>(m_fx->header(), QStringLiteral("failed"))->value(), 1);
    }

    void clearHistoryConfirmation()
    {
        QVERIFY(m_fx->open());
        m_fx->script(QStringLiteral("a.mp4"), {"out {\"event\":\"done\",\"vid\":\"v1\"}"});
        m_fx->queue().add({m_fx->video(QStringLiteral("a.mp4"))}, {});
        QTRY_COMPARE_WITH_TIMEOUT(namedChild<Stat>(m_fx->header(), QStringLiteral("done"))->value(), 1, kWait);
        m_fx->queue().setConcurrency(0);
        m_fx->queue().add({m_fx->video(QStringLiteral("w.mp4"))}, {});
        // Remote tasks in three states: two finished, one running.
        m_fx->remote().applyTask(tavo::test::remoteTask(QStringLiteral("r-done"), QStringLiteral("done")));
        m_fx->remote().applyTask(tavo::test::remoteTask(QStringLiteral("r-paused"), QStringLiteral("paused")));
        m_fx->remote().applyTask(tavo::test::remoteTask(QStringLiteral("r-run"), QStringLiteral("running")));

        QMessageBox *box = openConfirmation(*m_fx);
        QVERIFY(box);
        // Three entries count as history: done a, r-done and r-paused; the waiting w and the
        // running r-run are left out.
        QCOMPARE(box->text(), QStringLiteral("清空全部 3 条历史记录？"));
        QCOMPARE(
            box->informativeText(),
            QStringLiteral("只删除本机的记录，已经上传到服务器的视频不受影响。正在处理和排队的任务也不会被删除。"));
        // Cancel keeps every job and task; the box's closing is awaited because it does not happen
        // at once.
        QTest::mouseClick(button(box, QStringLiteral("取消")), Qt::LeftButton);
        QTRY_VERIFY(!namedChild<QMessageBox>(m_fx->list().historyHeader(), QStringLiteral("confirmation")));
        QCOMPARE(m_fx->queue().jobs().size(), 2);
        QCOMPARE(m_fx->remote().tasks().size(), 3);

        box = openConfirmation(*m_fx);
        QVERIFY(box);
        // Confirming leaves only the waiting w and r-run, and the history header goes away with no
        // history left.
        QTest::mouseClick(button(box, QStringLiteral("清空")), Qt::LeftButton);
        QCOMPARE(m_fx->queue().jobs().size(), 1);
        QVERIFY(m_fx->queue().jobs().first()->state().isActive());
        QCOMPARE(m_fx->remote().tasks().size(), 1);
        QCOMPARE(m_fx->remote().tasks().first().id, QStringLiteral("r-run"));
        QVERIFY(!m_fx->list().historyHeader());
    }

    void collectorButton_data()
    {
        QTest::addColumn<QString>("token");
        QTest::addColumn<bool>("shown");
        // Each row pairs a login token with whether the collector button should show for it.
        QTest::newRow("may manage the film library") << "tok-ann" << true;
        QTest::newRow("may not") << "tok-bob" << false;
    }

    void collectorButton()
    {
        QFETCH(QString, token);
        QFETCH(bool, shown);
        QVERIFY(m_fx->open(token));
        // The button depends on the loaded account, so the check waits for me() first.
        QTRY_VERIFY_WITH_TIMEOUT(m_fx->model->me().has_value(), kWait);
        StyledButton *collector = namedChild<StyledButton>(m_fx->header(), QStringLiteral("collectorButton"));
        QCOMPARE(collector->isVisible(), shown);
        if (shown) {
            // One click must emit collectorRequested exactly once.
            QSignalSpy opened(m_fx->window.get(), &MainWindow::collectorRequested);
            QTest::mouseClick(collector, Qt::LeftButton);
            QCOMPARE(opened.size(), 1);
        }
    }

private:
    // Owned for one test: made in init, destroyed in cleanup.
    std::unique_ptr<WindowFixture> m_fx;
};

// QTEST_MAIN supplies main; the moc include is needed for the Q_OBJECT class declared in this
// file.
QTEST_MAIN(HeaderTest)
#include "header_test.moc"
