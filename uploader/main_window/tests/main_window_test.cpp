/*
 * Exercises the main window end to end through WindowFixture. The fixture supplies a fake server
 * (http), scripted upload processes (script), remote tasks (remote) and a file picker answer, and
 * History::save before open seeds the list. The tests cover the card list's rows, Tab order and
 * accessibility, the header counters and bulk history actions, the load error views, and adding
 * jobs by drop, link bar, clipboard and add button. The helpers in the anonymous namespace turn
 * queue contents into comparable strings, simulate drag and drop, and pick out row widgets and
 * message box buttons.
 */
#include "qt/kit/testing/focus_mark.h"
#include "qt/kit/testing/named_child.h"
#include "qt/kit/testing/nameless_focus.h"
#include "qt/widgets/styled_button.h"
#include "uploader/components/stat.h"
#include "uploader/core/history.h"
#include "uploader/main_window/empty_state.h"
#include "uploader/main_window/history_header.h"
#include "uploader/main_window/link_bar.h"
#include "uploader/main_window/load_error_view.h"
#include "uploader/main_window/main_header.h"
#include "uploader/main_window/testing/window_fixture.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QDropEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>

using tavo::test::namedChild;
using tavo::test::WindowFixture;

namespace {

// Milliseconds each QTRY wait allows for asynchronous work, such as a script finishing or the
// settings arriving.
constexpr int kWait = 15000;

// One entry per job in queue order, made of the URL's file name and its episode, or "-" when none
// is set; e.g. a job for a.mp4 with episode 1 gives "a.mp4=1".
QStringList episodes(const Queue &queue)
{
    QStringList out;
    for (const Job *job : queue.jobs()) {
        const auto e = job->options().episode;
        out << QUrl(job->url()).fileName() + QLatin1Char('=') + (e ? QString::number(*e) : QStringLiteral("-"));
    }
    return out;
}

// Drags data over the window and drops it, as a file manager or a browser would; returns whether the
// window took the drop.
bool dropOn(MainWindow &window, QMimeData *data, bool *overlayShown = nullptr)
{
    // Both events target the window's centre, so the drop lands inside the window whatever its
    // size.
    const QPoint at(window.width() / 2, window.height() / 2);
    QDragEnterEvent enter(at, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&window, &enter);
    // isDropping is read right after the enter event, which tells whether the overlay came up
    // before any drop.
    if (overlayShown)
        *overlayShown = window.isDropping();
    QDropEvent drop(QPointF(at), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&window, &drop);
    const bool taken = drop.isAccepted();
    // The helper owns data: both events were sent synchronously and are done with it, so callers
    // must pass a fresh heap object and must not use it afterwards.
    delete data;
    // A drop counts as taken only if it was accepted and the overlay is gone again; a refused drop
    // gives false even when the overlay was shown.
    return taken && !window.isDropping();
}

// Heap allocated because dropOn deletes it.
QMimeData *urls(const QList<QUrl> &list)
{
    auto *data = new QMimeData;
    data->setUrls(list);
    return data;
}

// Returns null when historyHeader() gives null; otherwise clicks the header's clear button and
// looks up the box named "confirmation" under the header.
QMessageBox *openConfirmation(WindowFixture &f)
{
    HistoryHeader *header = f.list().historyHeader();
    if (!header)
        return nullptr;
    QTest::mouseClick(namedChild<StyledButton>(header, QStringLiteral("clearButton")), Qt::LeftButton);
    return namedChild<QMessageBox>(header, QStringLiteral("confirmation"));
}

// The shown controls of a row in the order they stand on screen: the card, its title field, its buttons from
// left to right; the history header's buttons.
QList<QWidget *> rowStops(QWidget *row)
{
    QList<QWidget *> stops;
    // The row widget is a stop only if it takes focus at all.
    if (row->focusPolicy() != Qt::NoFocus)
        stops << row;
    QList<QWidget *> inside;
    // findChildren searches all descendants; hidden controls and those without Tab focus are left
    // out.
    for (QWidget *w : row->findChildren<QWidget *>())
        if (w->isVisible() && (w->focusPolicy() & Qt::TabFocus))
            inside << w;
    std::sort(inside.begin(), inside.end(), [](QWidget *a, QWidget *b) { return a->x() < b->x(); });
    return stops + inside;
}

// Matches a button by its exact text; gives null if none has that text or the match is not a
// QPushButton.
QPushButton *button(QMessageBox *box, const QString &text)
{
    for (QAbstractButton *b : box->buttons()) {
        if (b->text() == text)
            return qobject_cast<QPushButton *>(b);
    }
    return nullptr;
}

}  // namespace

class MainWindowTest : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        // The bar looks at the clipboard when it comes on screen.
        QGuiApplication::clipboard()->clear();
        // The fixture is made only after the clipboard is emptied, so no earlier test's clipboard
        // fills the link bar.
        m_fx = std::make_unique<WindowFixture>();
    }
    void cleanup() { m_fx.reset(); }

    void emptyStateThenList()
    {
        // With no history and no tasks the window opens on the empty state, which carries no
        // error.
        QVERIFY(m_fx->open());
        QVERIFY(!m_fx->window->showsList());
        QVERIFY(namedChild<EmptyState>(m_fx->window, QStringLiteral("emptyState"))->errorText().isEmpty());

        // One finished entry is enough for the list, which then starts with the history header at the top.
        m_fx->remote().applyTask(tavo::test::remoteTask(QStringLiteral("t1"), QStringLiteral("done")));
        QVERIFY(m_fx->window->showsList());
        // The header is the first row and starts at y 0.
        QCOMPARE(m_fx->list().rows().first().kind, ListRow::Kind::HistoryHeader);
        QCOMPARE(m_fx->list().rowTop(0), 0);
        QCOMPARE(m_fx->list().historyHeader()->countText(), QStringLiteral("1 条"));

        // Concurrency 0 keeps the new job from starting, so it stays active and is listed above
        // the header.
        m_fx->queue().setConcurrency(0);
        m_fx->queue().add({m_fx->video(QStringLiteral("a.mp4"))}, {});
        const QList<ListRow> rows = m_fx->list().rows();
        // The waiting job, the header and the finished task.
        QCOMPARE(rows.size(), 3);
        QCOMPARE(rows[1].kind, ListRow::Kind::HistoryHeader);
        // The header's top is the job row's top plus the job card's height at the viewport width,
        // the row spacing and the extra gap before the history.
        QCOMPARE(m_fx->list().rowTop(1), m_fx->list().rowTop(0) +
                                             JobCard::heightFor(*rows[0].job, m_fx->list().viewport()->width()) +
                                             CardList::kSpacing + CardList::kHistoryGap);

        // Whatever takes the focus by Tab (the list itself too, whose keys scroll it) says what it is.
        const QStringList nameless = tavo::test::namelessFocusable(m_fx->window.get());
        // The names of any focusable widgets without an accessible name are joined into the
        // failure message.
        QVERIFY2(nameless.isEmpty(), qPrintable(nameless.join(QLatin1Char(' '))));
    }

    // Cards made in another order than the rows they show: Tab still goes down the list, each card's controls
    // right after it, and every hand-drawn stop wears the focus ring while it has the focus (and only then).
    void tabGoesDownTheList()
    {
        QVERIFY(m_fx->open());
        // Key clicks go to the focus widget, which needs an active window.
        m_fx->window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_fx->window.get()));
        // c.mp4's script reports an error and exits with 1, so its job fails; the test waits for
        // the failed counter before going on.
        m_fx->script(QStringLiteral("c.mp4"), {"out {\"event\":\"error\",\"msg\":\"坏了\"}", "exit 1"});
        m_fx->queue().add({m_fx->video(QStringLiteral("c.mp4"))}, {});
        QTRY_COMPARE_WITH_TIMEOUT(namedChild<Stat>(m_fx->window->header(), QStringLiteral("failed"))->value(), 1,
                                  kWait);
        // a and b are then held waiting and a finished remote task is added, which gives active
        // jobs, the header and history rows with cards of different kinds.
        m_fx->queue().setConcurrency(0);
        m_fx->queue().add({m_fx->video(QStringLiteral("a.mp4")), m_fx->video(QStringLiteral("b.mp4"))}, {});
        m_fx->remote().applyTask(
            tavo::test::remoteTask(QStringLiteral("t1"), QStringLiteral("done"), {}, 1, {{"vid", "abc123def456"}}));
        CardList &list = m_fx->list();

        QList<QWidget *> expected;
        // The expected stops follow the rows in list order: a job's card, a task's card, or the
        // history header for the header row, each followed by its own controls.
        for (int i = 0; i < list.rows().size(); ++i) {
            const ListRow &row = list.rows()[i];
            QWidget *widget = list.historyHeader();
            if (row.kind == ListRow::Kind::Job)
                widget = m_fx->card(row.job);
            else if (row.kind == ListRow::Kind::RemoteTask)
                widget = m_fx->taskCard(row.taskId);
            QVERIFY(widget);
            expected << rowStops(widget);
        }
        // The loop below presses Tab once per expected stop, so this makes sure a real walk is
        // checked.
        QVERIFY(expected.size() >= 9);

        // The walk starts on the list itself, so the first Tab lands on the first row's first
        // stop.
        list.setFocus(Qt::OtherFocusReason);
        QList<QWidget *> walked;
        QWidget *before = nullptr;
        for (int i = 0; i < expected.size(); ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QWidget *now = QApplication::focusWidget();
            walked << now;
            // A hand-drawn stop (CardFrame or StyledButton) must show its mark now, and the stop
            // just left must have dropped it.
            if (qobject_cast<CardFrame *>(now) || qobject_cast<StyledButton *>(now))
                QVERIFY2(tavo::test::showsFocusMark(now), qPrintable(now->accessibleName()));
            if (before && (qobject_cast<CardFrame *>(before) || qobject_cast<StyledButton *>(before)))
                QVERIFY(!tavo::test::showsFocusMark(before));
            before = now;
        }
        QCOMPARE(walked, expected);
        // Past the last row Tab leaves the list.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QVERIFY(!list.isAncestorOf(QApplication::focusWidget()));
    }

    // A history longer than the view: Tab goes on past the last card in view down to the last row, and
    // Shift+Tab comes all the way back up and out of the list.
    void tabReachesRowsOutOfView()
    {
        // 24 saved records give 25 rows with the header, more than the view holds, as the nonzero
        // scroll maximum confirms.
        History::save(tavo::test::sampleHistory(24, QDateTime::currentDateTimeUtc()));
        QVERIFY(m_fx->open());
        m_fx->window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_fx->window.get()));
        CardList &list = m_fx->list();
        QCOMPARE(list.rows().size(), 25);
        QVERIFY(list.verticalScrollBar()->maximum() > 0);

        list.setFocus(Qt::OtherFocusReason);
        QSet<const Job *> reached;
        // At most 200 presses; after the first, the loop stops as soon as the focus leaves the
        // list.
        for (int i = 0; i < 200 && (i == 0 || list.isAncestorOf(QApplication::focusWidget())); ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            if (auto *card = qobject_cast<JobCard *>(QApplication::focusWidget())) {
                // Each card gets the focus once and only while it lies wholly inside the viewport,
                // so the list scrolls to it.
                QVERIFY(!reached.contains(card->job()));
                reached.insert(card->job());
                QVERIFY(list.viewport()->rect().contains(card->geometry()));
            }
        }
        // All 24 history cards were reached, including those that started out of view.
        QCOMPARE(reached.size(), 24);
        QVERIFY(!list.isAncestorOf(QApplication::focusWidget()));

        // Backwards the list itself is passed over, on to the link bar.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        // From outside, one Shift+Tab goes back into the list.
        QVERIFY(list.isAncestorOf(QApplication::focusWidget()));
        reached.clear();
        // Walks back until the focus leaves the list, collecting the cards again.
        for (int i = 0; i < 200 && list.isAncestorOf(QApplication::focusWidget()); ++i) {
            if (auto *card = qobject_cast<JobCard *>(QApplication::focusWidget()))
                reached.insert(card->job());
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        }
        QCOMPARE(reached.size(), 24);
        // The focus ends inside the link bar, past the list widget.
        QVERIFY(
            namedChild<LinkBar>(m_fx->window, QStringLiteral("linkBar"))->isAncestorOf(QApplication::focusWidget()));
    }

    // "重试" by keyboard on a card down in the history: the focus follows the job to its new card at the head
    // of the list, with its mark, rather than falling to whichever card came next.
    void retryKeepsTheFocusOnTheJob()
    {
        History::save(tavo::test::sampleHistory(12, QDateTime::currentDateTimeUtc()));
        QVERIFY(m_fx->open());
        m_fx->window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_fx->window.get()));
        // Concurrency 0 keeps the retried job waiting, so it stays active.
        m_fx->queue().setConcurrency(0);
        // Retrying needs a logged-in model (compare retryAllNeedsLogin), hence the wait.
        QTRY_VERIFY_WITH_TIMEOUT(m_fx->model->loggedIn(), kWait);
        CardList &list = m_fx->list();
        const QList<Job *> retryable = m_fx->queue().retryableJobs();
        QVERIFY(retryable.size() >= 2);
        // The last retryable job sits low in the history, so reaching it takes a scroll, which the
        // scroll value check confirms.
        Job *failed = retryable.last();
        const QString url = failed->url();
        int row = 0;
        // Linear search for the failed job's row.
        while (row < list.rows().size() && list.rows()[row].job != failed)
            ++row;
        list.scrollToRow(row);
        QVERIFY(list.verticalScrollBar()->value() > 0);
        StyledButton *retry = m_fx->card(failed)->action(QStringLiteral("重试"));
        QVERIFY(retry);
        retry->setFocus(Qt::TabFocusReason);
        // Space on a focused button presses it, as a keyboard user would.
        QTest::keyClick(retry, Qt::Key_Space);

        const QList<Job *> jobs = m_fx->queue().jobs();
        // The active job is found by URL and active state rather than by the old pointer.
        const auto copy = std::find_if(jobs.begin(), jobs.end(),
                                       [&](const Job *j) { return j->url() == url && j->state().isActive(); });
        QVERIFY(copy != jobs.end());
        JobCard *card = m_fx->card(*copy);
        QVERIFY(card);
        // The job's new card holds the focus, shows its mark and lies inside the viewport.
        QCOMPARE(QApplication::focusWidget(), card);
        QVERIFY(tavo::test::showsFocusMark(card));
        QVERIFY(list.viewport()->rect().contains(card->geometry()));
    }

    // Over accessibility the list is a list whose items are its cards, named by their titles, in the order they
    // stand; the history header is a group among them and each card's buttons lie within its item.
    void listAndCardsOverAccessibility()
    {
        // Four saved records, so the rows are the header followed by four cards.
        History::save(tavo::test::sampleHistory(4, QDateTime::currentDateTimeUtc()));
        QVERIFY(m_fx->open());
        CardList &list = m_fx->list();
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(&list);
        QVERIFY(iface);
        QCOMPARE(iface->role(), QAccessible::List);
        QCOMPARE(iface->text(QAccessible::Name), QStringLiteral("任务队列"));

        QStringList expected;
        for (const ListRow &row : list.rows())
            expected << (row.kind == ListRow::Kind::Job ? row.job->displayTitle() : QStringLiteral("历史记录"));
        QStringList read;
        for (int i = 0; i < iface->childCount(); ++i) {
            QAccessibleInterface *child = iface->child(i);
            QVERIFY(child);
            // Each child's parent is the list and indexOfChild gives back its index, so the tree
            // is consistent in both directions.
            QCOMPARE(child->parent(), iface);
            QCOMPARE(iface->indexOfChild(child), i);
            // Row 0 is the history header, because no active rows stand above it.
            QCOMPARE(child->role(), i == 0 ? QAccessible::Grouping : QAccessible::ListItem);
            read << child->text(QAccessible::Name);
        }
        QCOMPARE(read, expected);

        const Job *failed = m_fx->queue().retryableJobs().first();
        QAccessibleInterface *card = QAccessible::queryAccessibleInterface(m_fx->card(failed));
        QStringList buttons;
        for (int i = 0; i < card->childCount(); ++i) {
            // Only push buttons not marked invisible count, so hidden actions are left out.
            if (card->child(i)->role() == QAccessible::PushButton && !card->child(i)->state().invisible)
                buttons << card->child(i)->text(QAccessible::Name);
        }
        QCOMPARE(buttons, (QStringList{QStringLiteral("重试"), QStringLiteral("删除")}));
    }

    void loadErrorAndRetry()
    {
        // The settings request fails with 500, so the model reports a load error and the empty
        // state shows it.
        m_fx->http.failWith.insert("/api/local/config", 500);
        QVERIFY(m_fx->open(QStringLiteral("tok-ann"), false));
        QTRY_VERIFY_WITH_TIMEOUT(!m_fx->model->loadError().isEmpty(), kWait);
        EmptyState *empty = namedChild<EmptyState>(m_fx->window, QStringLiteral("emptyState"));
        QCOMPARE(empty->errorText(), m_fx->model->loadError());
        QVERIFY(empty->retryButton()->isVisible());
        // Adding stays disabled while the settings are missing.
        QVERIFY(!namedChild<StyledButton>(m_fx->window->header(), QStringLiteral("addButton"))->isEnabled());

        m_fx->http.failWith.clear();
        // With the failure rule gone, the retry's request succeeds and config() gets a value.
        QTest::mouseClick(empty->retryButton(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(m_fx->model->config().has_value(), kWait);
        QVERIFY(empty->errorText().isEmpty());
        QVERIFY(!empty->retryButton()->isVisible());
        QVERIFY(namedChild<StyledButton>(m_fx->window->header(), QStringLiteral("addButton"))->isEnabled());
    }

    // The error wraps over as many lines as it needs and shows them all, in a narrow window too.
    void loadErrorWrapsWhole()
    {
        m_fx->http.failWith.insert("/api/local/config", 404);
        QVERIFY(m_fx->open(QStringLiteral("tok-ann"), false));
        // A 404 leads to kTooOldText.
        QTRY_COMPARE_WITH_TIMEOUT(m_fx->model->loadError(), AppModel::kTooOldText, kWait);
        QLabel *label = namedChild<EmptyState>(m_fx->window, QStringLiteral("emptyState"))->errorLabel();
        const int line = label->fontMetrics().lineSpacing();
        for (const int width : {1100, 600}) {
            // Each pass narrows the empty state to the window width less kPaneWidth and 200
            // pixels.
            namedChild<EmptyState>(m_fx->window, QStringLiteral("emptyState"))
                ->setFixedWidth(width - MainWindow::kPaneWidth - 200);
            QTRY_VERIFY(label->width() <= namedChild<EmptyState>(m_fx->window, QStringLiteral("emptyState"))->width());
            const int needed = label->heightForWidth(label->width());
            // The label must be at least as tall as heightForWidth, so no wrapped line is clipped,
            // and at least half as wide as the empty state.
            QVERIFY2(label->height() >= needed, qPrintable(QStringLiteral("%1 < %2").arg(label->height()).arg(needed)));
            QVERIFY(label->width() >= namedChild<EmptyState>(m_fx->window, QStringLiteral("emptyState"))->width() / 2);
            // At 600 the text needs two lines or more.
            if (width == 600)
                QVERIFY(needed >= 2 * line);
        }
    }

    // With a history the empty state never shows: the failed read and its retry stand above the list, and
    // the retry there reads the settings.
    void loadErrorAboveTheList()
    {
        // Two history records force the list view instead of the empty state.
        History::save(tavo::test::sampleHistory(2, QDateTime::currentDateTimeUtc()));
        m_fx->http.failWith.insert("/api/local/config", 404);
        QVERIFY(m_fx->open(QStringLiteral("tok-ann"), false));
        QTRY_COMPARE_WITH_TIMEOUT(m_fx->model->loadError(), AppModel::kTooOldText, kWait);
        QVERIFY(m_fx->window->showsList());
        LoadErrorView *error = namedChild<LoadErrorView>(m_fx->window, QStringLiteral("listError"));
        QVERIFY(error->isVisible());
        QCOMPARE(error->errorText(), AppModel::kTooOldText);
        QVERIFY(error->errorLabel()->height() >= error->errorLabel()->heightForWidth(error->errorLabel()->width()));
        // The error view ends above the list's top edge.
        QVERIFY(error->geometry().bottom() < m_fx->list().geometry().top());
        QVERIFY(error->retryButton()->isVisible());
        QCOMPARE(error->retryButton()->text(), QStringLiteral("重试"));
        QVERIFY(!namedChild<StyledButton>(m_fx->window->header(), QStringLiteral("addButton"))->isEnabled());

        m_fx->http.failWith.clear();
        QTest::mouseClick(error->retryButton(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(m_fx->model->config().has_value(), kWait);
        // Once the settings are read, the error view hides and its text is cleared.
        QVERIFY(error->isHidden());
        QVERIFY(error->errorText().isEmpty());
        QVERIFY(namedChild<StyledButton>(m_fx->window->header(), QStringLiteral("addButton"))->isEnabled());
    }

    // The header counts a job as running from its start, not only once something else changes.
    void countersWhileAJobRuns()
    {
        QVERIFY(m_fx->open());
        // a.mp4 reports the transcode stage and then waits, so it keeps running; b.mp4 is left
        // waiting behind it.
        m_fx->script(QStringLiteral("a.mp4"), {"out {\"event\":\"stage\",\"stage\":\"transcode\"}", "wait"});
        m_fx->queue().add({m_fx->video(QStringLiteral("a.mp4")), m_fx->video(QStringLiteral("b.mp4"))}, {});
        MainHeader *header = m_fx->window->header();
        // These counters are checked right after add, before any event from the script has
        // arrived.
        QCOMPARE(header->running()->value(), 1);
        QVERIFY(header->running()->pulse());
        QCOMPARE(namedChild<Stat>(header, QStringLiteral("waiting"))->value(), 1);
        QCOMPARE(header->running()->accessibleName(), QStringLiteral("处理中 1"));
        Job *a = m_fx->find(m_fx->queue(), QStringLiteral("a.mp4"));
        // After the stage event arrives the counters are unchanged.
        QTRY_COMPARE_WITH_TIMEOUT(a->stageKey(), QStringLiteral("transcode"), kWait);
        QCOMPARE(header->running()->value(), 1);
        QCOMPARE(namedChild<Stat>(header, QStringLiteral("waiting"))->value(), 1);
    }

    // A duplicate stop counts as failed but is not retried; a cancelled job is in no counter.
    void countersAndBulkActions()
    {
        QVERIFY(m_fx->open());
        // Three slots let a, b and c run at once: a finishes with a vid, b exits with 5 and no
        // event, and c reports an error and exits with 1.
        m_fx->queue().setConcurrency(3);
        m_fx->script(QStringLiteral("a.mp4"), {"out {\"event\":\"done\",\"vid\":\"v1\"}"});
        m_fx->script(QStringLiteral("b.mp4"), {"exit 5"});
        m_fx->script(QStringLiteral("c.mp4"), {"out {\"event\":\"error\",\"msg\":\"上传失败\"}", "exit 1"});
        m_fx->queue().add({m_fx->video(QStringLiteral("a.mp4")), m_fx->video(QStringLiteral("b.mp4")),
                           m_fx->video(QStringLiteral("c.mp4"))},
                          {});
        // Waits until all three have stopped.
        QTRY_COMPARE_WITH_TIMEOUT(m_fx->queue().running(), 0, kWait);
        // With one slot, d runs and waits in transcode, e waits behind it, and f is cancelled
        // before it starts.
        m_fx->queue().setConcurrency(1);
        m_fx->script(QStringLiteral("d.mp4"), {"out {\"event\":\"stage\",\"stage\":\"transcode\"}", "wait"});
        m_fx->queue().add({m_fx->video(QStringLiteral("d.mp4")), m_fx->video(QStringLiteral("e.mp4")),
                           m_fx->video(QStringLiteral("f.mp4"))},
                          {});
        m_fx->queue().cancel(m_fx->find(m_fx->queue(), QStringLiteral("f.mp4")));

        MainHeader *header = m_fx->window->header();
        // Counters: running 1 (d), waiting 1 (e), done 1 (a), failed 2 (b and c); the cancelled f
        // is in none.
        QCOMPARE(header->running()->value(), 1);
        QVERIFY(header->running()->pulse());
        QCOMPARE(namedChild<Stat>(header, QStringLiteral("waiting"))->value(), 1);
        QCOMPARE(header->done()->value(), 1);
        QCOMPARE(namedChild<Stat>(header, QStringLiteral("failed"))->value(), 2);
        QCOMPARE(namedChild<Stat>(header, QStringLiteral("failed"))->accessibleName(), QStringLiteral("失败 2"));

        HistoryHeader *history = m_fx->list().historyHeader();
        QVERIFY(history);
        // The history holds a, b, c and f.
        QCOMPARE(history->countText(), QStringLiteral("4 条"));
        // Retry-all counts only c; b is the failed job that is not retried.
        QCOMPARE(namedChild<StyledButton>(history, QStringLiteral("retryAllButton"))->text(),
                 QStringLiteral("重试全部失败的（1）"));
        QVERIFY(namedChild<StyledButton>(history, QStringLiteral("retryAllButton"))->isVisible());
        QVERIFY(namedChild<StyledButton>(history, QStringLiteral("clearFailedButton"))->isVisible());

        // c is rescripted to wait, so its retry stays active instead of failing again.
        m_fx->script(QStringLiteral("c.mp4"), {"wait"});
        QTest::mouseClick(namedChild<StyledButton>(history, QStringLiteral("retryAllButton")), Qt::LeftButton);
        QVERIFY(m_fx->find(m_fx->queue(), QStringLiteral("c.mp4"))->state().isActive());
        // Waiting 2: e and the retried c, both behind d in the single slot.
        QCOMPARE(namedChild<Stat>(header, QStringLiteral("waiting"))->value(), 2);
        // Only the duplicate stop is left failed: no retry-all, but it can still be cleared.
        QVERIFY(!namedChild<StyledButton>(history, QStringLiteral("retryAllButton"))->isVisible());
        QVERIFY(namedChild<StyledButton>(history, QStringLiteral("clearFailedButton"))->isVisible());
        // Clearing the failed jobs removes b from the queue and brings the failed counter to zero.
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
        QTRY_COMPARE_WITH_TIMEOUT(namedChild<Stat>(m_fx->window->header(), QStringLiteral("failed"))->value(), 1,
                                  kWait);
        // While logged out, retry-all leaves c failed.
        m_fx->model->logout();
        QTest::mouseClick(namedChild<StyledButton>(m_fx->list().historyHeader(), QStringLiteral("retryAllButton")),
                          Qt::LeftButton);
        QCOMPARE(namedChild<Stat>(m_fx->window->header(), QStringLiteral("failed"))->value(), 1);
    }

    void clearHistoryConfirmation()
    {
        QVERIFY(m_fx->open());
        // A finished local job a, a waiting job w (concurrency 0) and three remote tasks: done,
        // paused and running.
        m_fx->script(QStringLiteral("a.mp4"), {"out {\"event\":\"done\",\"vid\":\"v1\"}"});
        m_fx->queue().add({m_fx->video(QStringLiteral("a.mp4"))}, {});
        QTRY_COMPARE_WITH_TIMEOUT(m_fx->window->header()->done()->value(), 1, kWait);
        m_fx->queue().setConcurrency(0);
        m_fx->queue().add({m_fx->video(QStringLiteral("w.mp4"))}, {});
        m_fx->remote().applyTask(tavo::test::remoteTask(QStringLiteral("r-done"), QStringLiteral("done")));
        m_fx->remote().applyTask(tavo::test::remoteTask(QStringLiteral("r-paused"), QStringLiteral("paused")));
        m_fx->remote().applyTask(tavo::test::remoteTask(QStringLiteral("r-run"), QStringLiteral("running")));

        QMessageBox *box = openConfirmation(*m_fx);
        QVERIFY(box);
        // Three history entries: a, r-done and r-paused; w and r-run are active.
        QCOMPARE(box->text(), QStringLiteral("清空全部 3 条历史记录？"));
        QCOMPARE(
            box->informativeText(),
            QStringLiteral("只删除本机的记录，已经上传到服务器的视频不受影响。正在处理和排队的任务也不会被删除。"));
        // Cancelling closes the box and removes nothing: two jobs and three tasks remain.
        QTest::mouseClick(button(box, QStringLiteral("取消")), Qt::LeftButton);
        QTRY_VERIFY(!namedChild<QMessageBox>(m_fx->list().historyHeader(), QStringLiteral("confirmation")));
        QCOMPARE(m_fx->queue().jobs().size(), 2);
        QCOMPARE(m_fx->remote().tasks().size(), 3);

        box = openConfirmation(*m_fx);
        QVERIFY(box);
        // Confirming removes only the history: w and r-run stay, and with no history left the
        // header is gone.
        QTest::mouseClick(button(box, QStringLiteral("清空")), Qt::LeftButton);
        QCOMPARE(m_fx->queue().jobs().size(), 1);
        QVERIFY(m_fx->queue().jobs().first()->state().isActive());
        QCOMPARE(m_fx->remote().tasks().size(), 1);
        QCOMPARE(m_fx->remote().tasks().first().id, QStringLiteral("r-run"));
        QVERIFY(!m_fx->list().historyHeader());
    }

    void collectorButton_data()
    {
        // Each row pairs a fixture token with whether the collector button should show for it.
        QTest::addColumn<QString>("token");
        QTest::addColumn<bool>("shown");
        QTest::newRow("may manage the film library") << "tok-ann" << true;
        QTest::newRow("may not") << "tok-bob" << false;
    }
    void collectorButton()
    {
        QFETCH(QString, token);
        QFETCH(bool, shown);
        QVERIFY(m_fx->open(token));
        // Visibility depends on the user info from me(), which arrives asynchronously.
        QTRY_VERIFY_WITH_TIMEOUT(m_fx->model->me().has_value(), kWait);
        StyledButton *collector = namedChild<StyledButton>(m_fx->window->header(), QStringLiteral("collectorButton"));
        QCOMPARE(collector->isVisible(), shown);
        if (shown) {
            // When the button is shown, one click emits collectorRequested exactly once.
            QSignalSpy opened(m_fx->window.get(), &MainWindow::collectorRequested);
            QTest::mouseClick(collector, Qt::LeftButton);
            QCOMPARE(opened.size(), 1);
        }
    }

    // One drop is one batch: files sorted by path and numbered across the whole drop.
    void dropIsOneBatch()
    {
        QVERIFY(m_fx->open());
        // Concurrency 0 keeps the dropped jobs waiting, so the queue can be read as they were
        // added.
        m_fx->queue().setConcurrency(0);
        // A series title and a starting episode of 1 are set before the drop.
        JobOptions options = m_fx->model->options();
        options.seriesTitle = QStringLiteral("长安");
        options.episode = 1;
        m_fx->model->setOptions(options);

        bool overlay = false;
        // Local files dropped in the order c, a, b, plus one web link.
        QVERIFY(
            dropOn(*m_fx->window,
                   urls({m_fx->video(QStringLiteral("c.mp4")), m_fx->video(QStringLiteral("a.mp4")),
                         m_fx->video(QStringLiteral("b.mp4")), QUrl(QStringLiteral("https://v.example.com/x.mp4"))}),
                   &overlay));
        QVERIFY(overlay);
        // The local files come out sorted a, b, c with episodes 1 to 3; the link follows with
        // episode 1.
        QCOMPARE(episodes(m_fx->queue()), (QStringList{"a.mp4=1", "b.mp4=2", "c.mp4=3", "x.mp4=1"}));
        // A dropped link takes no Referer, whatever the field holds.
        for (const Job *job : m_fx->queue().jobs())
            QVERIFY(job->referer().isEmpty());

        // A folder numbers its own videos and skips the rest.
        const QString folder = m_fx->home.path() + QStringLiteral("/season");
        // A folder with two videos at its top, one in sub and a text file.
        QVERIFY(QDir().mkpath(folder + QStringLiteral("/sub")));
        for (const char *name : {"e2.mkv", "e1.mkv", "sub/e3.mkv", "notes.txt"}) {
            QFile file(folder + QLatin1Char('/') + QLatin1String(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        QVERIFY(dropOn(*m_fx->window, urls({QUrl::fromLocalFile(folder)})));
        // mid(4) skips the four jobs of the first drop; the folder's videos, including the one in
        // sub, are numbered 1 to 3 in path order, and notes.txt adds no job.
        QCOMPARE(episodes(m_fx->queue()).mid(4), (QStringList{"e1.mkv=1", "e2.mkv=2", "e3.mkv=3"}));
    }

    void droppedTextAndPoster()
    {
        QVERIFY(m_fx->open());
        m_fx->queue().setConcurrency(0);
        // A Referer typed into the bar, which dropped links must not take.
        namedChild<QLineEdit>(namedChild<LinkBar>(m_fx->window, QStringLiteral("linkBar")),
                              QStringLiteral("refererField"))
            ->setText(QStringLiteral("https://page.example.com/"));
        JobOptions options = m_fx->model->options();
        // A poster and category id 2 are set on the options before the drop.
        options.posterPath = QStringLiteral("/p/poster.jpg");
        options.categoryID = 2;
        m_fx->model->setOptions(options);

        auto *text = new QMimeData;
        // Plain text with two links inside it; the drop turns both into jobs.
        text->setText(QStringLiteral("看这个 https://a.example.com/1.m3u8，还有 https://b.example.com/2.mp4"));
        QVERIFY(dropOn(*m_fx->window, text));
        QCOMPARE(m_fx->queue().jobs().size(), 2);
        for (const Job *job : m_fx->queue().jobs()) {
            QVERIFY(job->referer().isEmpty());
            // Both links share the drop's one options value, poster included.
            QCOMPARE(job->options().posterPath, std::optional<QString>(QStringLiteral("/p/poster.jpg")));
            // The category name is the one the settings give for id 2.
            QCOMPARE(job->options().categoryName, QStringLiteral("剧集"));
        }
        // The drop uses up the poster, so the model's options no longer hold it.
        QVERIFY(!m_fx->model->options().posterPath);

        // With id 99 the next dropped job gets a different category name.
        options.categoryID = 99;
        m_fx->model->setOptions(options);
        QVERIFY(dropOn(*m_fx->window, urls({QUrl(QStringLiteral("https://c.example.com/3.mp4"))})));
        QCOMPARE(m_fx->queue().jobs().last()->options().categoryName, QStringLiteral("未分类"));
    }

    // Before the settings arrive a drop is refused and leaves the poster where it is; the link field's
    // Return still adds links.
    void beforeSettings()
    {
        // The settings fail to load.
        m_fx->http.failWith.insert("/api/local/config", 500);
        QVERIFY(m_fx->open(QStringLiteral("tok-ann"), false));
        QTRY_VERIFY_WITH_TIMEOUT(!m_fx->model->loadError().isEmpty(), kWait);
        m_fx->queue().setConcurrency(0);
        JobOptions options = m_fx->model->options();
        options.posterPath = QStringLiteral("/p/poster.jpg");
        m_fx->model->setOptions(options);

        bool overlay = false;
        // The drop is refused although the overlay showed; no job is added and the poster stays.
        QVERIFY(!dropOn(*m_fx->window, urls({m_fx->video(QStringLiteral("a.mp4"))}), &overlay));
        QVERIFY(overlay);
        QVERIFY(m_fx->queue().jobs().isEmpty());
        QCOMPARE(m_fx->model->options().posterPath, std::optional<QString>(QStringLiteral("/p/poster.jpg")));

        LinkBar *bar = namedChild<LinkBar>(m_fx->window, QStringLiteral("linkBar"));
        bar->linkField()->setText(QStringLiteral("https://a.example.com/1.mp4"));
        // The download button is disabled, yet Return in the link field adds the link and empties
        // the field.
        QVERIFY(!namedChild<StyledButton>(bar, QStringLiteral("downloadButton"))->isEnabled());
        QTest::keyClick(bar->linkField(), Qt::Key_Return);
        QCOMPARE(m_fx->queue().jobs().size(), 1);
        QVERIFY(bar->linkField()->text().isEmpty());
    }

    void linkBar()
    {
        QVERIFY(m_fx->open());
        m_fx->queue().setConcurrency(0);
        LinkBar *bar = namedChild<LinkBar>(m_fx->window, QStringLiteral("linkBar"));
        // With the field empty the button is disabled, and Return gives the no-link hint.
        QVERIFY(!namedChild<StyledButton>(bar, QStringLiteral("downloadButton"))->isEnabled());
        QTest::keyClick(bar->linkField(), Qt::Key_Return);
        QCOMPARE(bar->hint(), QStringLiteral("没有识别到 http/https 链接"));

        // Whitespace only still leaves the button disabled.
        bar->linkField()->setText(QStringLiteral("  \t "));
        QVERIFY(!namedChild<StyledButton>(bar, QStringLiteral("downloadButton"))->isEnabled());
        // The toggle reveals the referer field.
        QTest::mouseClick(namedChild<StyledButton>(bar, QStringLiteral("refererToggle")), Qt::LeftButton);
        QVERIFY(bar->refererShown());
        // A referer with whitespace around it.
        namedChild<QLineEdit>(bar, QStringLiteral("refererField"))
            ->setText(QStringLiteral("  https://page.example.com/p\t"));
        // Two http links around an ftp one; only the two http links become jobs.
        bar->linkField()->setText(QStringLiteral("https://a.example.com/1.mp4 ftp://no https://b.example.com/2.mp4"));
        QVERIFY(namedChild<StyledButton>(bar, QStringLiteral("downloadButton"))->isEnabled());
        QTest::mouseClick(namedChild<StyledButton>(bar, QStringLiteral("downloadButton")), Qt::LeftButton);
        QCOMPARE(m_fx->queue().jobs().size(), 2);
        // Each job's referer is the field's text trimmed, while the field itself keeps the
        // whitespace.
        for (const Job *job : m_fx->queue().jobs())
            QCOMPARE(job->referer(), QStringLiteral("https://page.example.com/p"));
        // After adding, the link field and the hint are cleared.
        QVERIFY(bar->linkField()->text().isEmpty());
        QVERIFY(bar->hint().isEmpty());
        QCOMPARE(namedChild<QLineEdit>(bar, QStringLiteral("refererField"))->text(),
                 QStringLiteral("  https://page.example.com/p\t"));

        // Links already waiting are not added again: nothing recognised, the text stays.
        bar->linkField()->setText(QStringLiteral("https://a.example.com/1.mp4"));
        QTest::keyClick(bar->linkField(), Qt::Key_Return);
        QCOMPARE(m_fx->queue().jobs().size(), 2);
        QCOMPARE(bar->hint(), QStringLiteral("没有识别到 http/https 链接"));
        QCOMPARE(bar->linkField()->text(), QStringLiteral("https://a.example.com/1.mp4"));
    }

    void clipboardSuggestion_data()
    {
        const QString link = QStringLiteral("https://a.example.com/1.mp4");
        // Columns: the clipboard text, the text already typed into the link field, and the field's
        // expected text afterwards.
        QTest::addColumn<QString>("clipboard");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("field");
        // The surrounding text and line breaks are dropped, and the two links are joined by one
        // space.
        QTest::newRow("two links") << "  看 https://a.example.com/1.mp4\nhttps://b.example.com/2.mp4 \n"
                                   << ""
                                   << "https://a.example.com/1.mp4 https://b.example.com/2.mp4";
        // The link, a space and filler make 3999 characters in all (link.size() + 1 + 3999 -
        // link.size() - 1); a clipboard this long is still read.
        QTest::newRow("3999 characters are read")
            << link + QString(3999 - link.size() - 1, QChar(0x4e00)).prepend(' ') << "" << link;
        // The same layout at 4000 characters is not read, so the field stays empty.
        QTest::newRow("4000 are not") << link + QString(4000 - link.size() - 1, QChar(0x4e00)).prepend(' ') << ""
                                      << "";
        QTest::newRow("no link") << "只是文字"
                                 << ""
                                 << "";
        // Text already in the field stays as typed.
        QTest::newRow("the field holds text") << link << "我的"
                                              << "我的";
        // SERVER is replaced in the test by the model's server address, and a link to that address
        // is not suggested.
        QTest::newRow("the server's own address") << "SERVER/api/x"
                                                  << ""
                                                  << "";
    }
    void clipboardSuggestion()
    {
        QFETCH(QString, clipboard);
        QFETCH(QString, typed);
        QFETCH(QString, field);
        QVERIFY(m_fx->open());
        // Puts the real server address into the row's clipboard text.
        clipboard.replace(QStringLiteral("SERVER"), m_fx->model->server());
        LinkBar *bar = namedChild<LinkBar>(m_fx->window, QStringLiteral("linkBar"));
        bar->linkField()->setText(typed);
        QGuiApplication::clipboard()->setText(clipboard);
        // Each time the bar comes on screen it looks at the clipboard.
        bar->hide();
        bar->show();
        QCOMPARE(bar->linkField()->text(), field);
        // A hint is expected only when the field was filled from the clipboard, that is when it is
        // non-empty and differs from what was typed.
        QCOMPARE(bar->hint(),
                 field.isEmpty() || field == typed ? QString() : QStringLiteral("已从剪贴板填入链接，按回车开始下载"));
        // Suggesting a link adds no job.
        QVERIFY(m_fx->queue().jobs().isEmpty());
    }

    void addButton()
    {
        QVERIFY(m_fx->open());
        // Added jobs stay waiting.
        m_fx->queue().setConcurrency(0);
        JobOptions options = m_fx->model->options();
        options.posterPath = QStringLiteral("/p/poster.jpg");
        m_fx->model->setOptions(options);
        StyledButton *add = namedChild<StyledButton>(m_fx->window->header(), QStringLiteral("addButton"));

        // Cancelling the panel keeps the poster.
        QTest::mouseClick(add, Qt::LeftButton);
        QVERIFY(m_fx->model->options().posterPath);
        // Only non-video files: the poster is used up, nothing is added.
        const QString text = m_fx->home.path() + QStringLiteral("/notes.txt");
        // An empty text file; pickerAnswer then sets what the picker returns on the next click.
        QFile(text).open(QIODevice::WriteOnly);
        *m_fx->pickerAnswer = QList<QUrl>{QUrl::fromLocalFile(text)};
        QTest::mouseClick(add, Qt::LeftButton);
        QVERIFY(!m_fx->model->options().posterPath);
        QVERIFY(m_fx->queue().jobs().isEmpty());

        *m_fx->pickerAnswer = QList<QUrl>{m_fx->video(QStringLiteral("b.mp4")), m_fx->video(QStringLiteral("a.mp4"))};
        // Two picked videos add two jobs.
        QTest::mouseClick(add, Qt::LeftButton);
        QCOMPARE(m_fx->queue().jobs().size(), 2);
    }

    // With a saved login whose first settings read is slow, the list makes its cards before the window shows:
    // their buttons still sit at the top right, and a cancelled or failed card has its trash button.
    void cardsMadeBeforeTheWindowShows()
    {
        History::save(tavo::test::sampleHistory(4, QDateTime::currentDateTimeUtc()));
        // Starts the model with a saved token and builds the window without showing it, so the
        // cards are made before show.
        m_fx->model = m_fx->start(QStringLiteral("tok-ann"), m_fx->http.base());
        m_fx->window = std::make_unique<MainWindow>(m_fx->model.get());
        m_fx->window->resize(1100, 760);
        CardList &list = m_fx->list();
        // The header plus four history rows, and cards already exist before the window is shown.
        QCOMPARE(list.rows().size(), 5);
        QVERIFY(list.cardWidgets() > 0);
        m_fx->window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_fx->window.get()));

        int checked = 0;
        for (const ListRow &row : list.rows()) {
            if (row.kind != ListRow::Kind::Job)
                continue;
            JobCard *card = list.cardFor(row.job);
            QVERIFY(card);
            const JobState::Kind kind = row.job->state().kind();
            // Failed and cancelled cards offer exactly these two actions.
            if (kind == JobState::Failed || kind == JobState::Cancelled)
                QCOMPARE(card->actionTexts(), (QStringList{QStringLiteral("重试"), QStringLiteral("删除")}));
            for (const QString &text : card->actionTexts()) {
                const QRect at = card->action(text)->geometry();
                // Each action lies in the card's right half, below its top edge and inside its
                // right edge.
                QVERIFY2(at.left() > card->width() / 2 && at.top() > 0 && at.right() < card->width(), qPrintable(text));
                QVERIFY(card->action(text)->isVisible());
            }
            ++checked;
        }
        // All four job rows were checked.
        QCOMPARE(checked, 4);
    }

    // A long history: the list sizes every row but builds cards only for the few in view. Rows out of sight
    // are sized as one-line cards until they come near; the oldest one here needs three lines.
    void thousandsOfEntries()
    {
        QList<HistoryRecord> records = tavo::test::sampleHistory(3000, QDateTime::currentDateTimeUtc());
        // The last record becomes a failed entry with a 400-character error, so its card needs
        // more lines than the estimate.
        records.last().status = QStringLiteral("failed");
        records.last().vid.reset();
        records.last().error = QStringLiteral("转码失败：") + QString(400, QChar(0x6ce2));
        History::save(records);
        QVERIFY(m_fx->open());
        CardList &list = m_fx->list();
        QCOMPARE(list.rows().size(), 3001);
        // Only cards in and near the view are built: more than 3 and fewer than 40.
        QVERIFY(list.cardWidgets() > 3);
        QVERIFY(list.cardWidgets() < 40);
        QCOMPARE(list.historyHeader()->countText(), QStringLiteral("3000 条"));

        QScrollBar *bar = list.verticalScrollBar();
        // The scroll range exceeds 180000 pixels, more than 60 per row on average over the 3000
        // entries.
        QVERIFY(bar->maximum() > 3000 * 60);
        // In the middle of the list the widget count is still bounded.
        bar->setValue(bar->maximum() / 2);
        QVERIFY(list.cardWidgets() < 40);
        // At the end, the last row's card is built with its real height.
        bar->setValue(bar->maximum());
        Job *last = list.rows().last().job;
        JobCard *card = list.cardFor(last);
        QVERIFY(card);
        QCOMPARE(card->titleText(), last->displayTitle());
        QCOMPARE(card->height(), JobCard::heightFor(*last, list.viewport()->width()));
        // Its height is greater than the estimate for a failed row.
        QVERIFY(card->height() > JobCard::estimatedHeight(JobState::Failed, list.viewport()->width()));
        // The end of the content is the end of the view: the range followed the real height.
        QCOMPARE(bar->value(), bar->maximum());
        // The card's bottom plus 1 plus kSpacing equals the viewport height, so the last card ends
        // one spacing above the view's bottom.
        QCOMPARE(card->geometry().bottom() + 1 + CardList::kSpacing, list.viewport()->height());
        QVERIFY(list.cardWidgets() < 40);
        // The header is far out of view and has no widget, so historyHeader() gives null.
        QVERIFY(!list.historyHeader());
    }

private:
    std::unique_ptr<WindowFixture> m_fx;
};

QTEST_MAIN(MainWindowTest)
#include "main_window_test.moc"
