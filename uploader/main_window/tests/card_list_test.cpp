#include "qt/kit/testing/focus_mark.h"
#include "qt/kit/testing/named_child.h"
#include "qt/kit/testing/nameless_focus.h"
#include "qt/widgets/styled_button.h"
#include "uploader/components/stat.h"
#include "uploader/core/history.h"
#include "uploader/main_window/empty_state.h"
#include "uploader/main_window/history_header.h"
#include "uploader/main_window/link_bar.h"
#include "uploader/main_window/main_header.h"
#include "uploader/main_window/testing/window_fixture.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QScrollBar>

using tavo::test::namedChild;
using tavo::test::WindowFixture;

namespace {

constexpr int kWait = 15000;

// The shown controls of a row in the order they stand on screen: the card, its title field, its buttons from
// left to right; the history header's buttons.
QList<QWidget *> rowStops(QWidget *row)
{
    QList<QWidget *> stops;
    if (row->focusPolicy() != Qt::NoFocus)
        stops << row;
    QList<QWidget *> inside;
    for (QWidget *w : row->findChildren<QWidget *>())
        if (w->isVisible() && (w->focusPolicy() & Qt::TabFocus))
            inside << w;
    std::sort(inside.begin(), inside.end(), [](QWidget *a, QWidget *b) { return a->x() < b->x(); });
    return stops + inside;
}

}  // namespace

// The list of the main window: its rows, the Tab walk through them and their accessibility.
class CardListTest : public QObject
{
    Q_OBJECT

private slots:
    void init() { m_fx = tavo::test::freshWindowFixture(); }
    void cleanup() { m_fx.reset(); }

    void emptyStateThenList()
    {
        QVERIFY(m_fx->open());
        QVERIFY(!m_fx->window->showsList());
        QVERIFY(namedChild<EmptyState>(m_fx->window, QStringLiteral("emptyState"))->errorText().isEmpty());

        // One finished entry is enough for the list, which then starts with the history header at the top.
        m_fx->remote().applyTask(tavo::test::remoteTask(QStringLiteral("t1"), QStringLiteral("done")));
        QVERIFY(m_fx->window->showsList());
        QCOMPARE(m_fx->list().rows().first().kind, ListRow::Kind::HistoryHeader);
        QCOMPARE(m_fx->list().rowTop(0), 0);
        QCOMPARE(m_fx->list().historyHeader()->countText(), QStringLiteral("1 条"));

        m_fx->queue().setConcurrency(0);
        m_fx->queue().add({m_fx->video(QStringLiteral("a.mp4"))}, {});
        const QList<ListRow> rows = m_fx->list().rows();
        QCOMPARE(rows.size(), 3);
        QCOMPARE(rows[1].kind, ListRow::Kind::HistoryHeader);
        QCOMPARE(m_fx->list().rowTop(1), m_fx->list().rowTop(0) +
                                             JobCard::heightFor(*rows[0].job, m_fx->list().viewport()->width()) +
                                             CardList::kSpacing + CardList::kHistoryGap);

        // Whatever takes the focus by Tab (the list itself too, whose keys scroll it) says what it is.
        const QStringList nameless = tavo::test::namelessFocusable(m_fx->window.get());
        QVERIFY2(nameless.isEmpty(), qPrintable(nameless.join(QLatin1Char(' '))));
    }

    // Cards made in another order than the rows they show: Tab still goes down the list, each card's controls
    // right after it, and every hand-drawn stop wears the focus ring while it has the focus (and only then).
    void tabGoesDownTheList()
    {
        QVERIFY(m_fx->open());
        m_fx->window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_fx->window.get()));
        m_fx->script(QStringLiteral("c.mp4"), {"out {\"event\":\"error\",\"msg\":\"坏了\"}", "exit 1"});
        m_fx->queue().add({m_fx->video(QStringLiteral("c.mp4"))}, {});
        QTRY_COMPARE_WITH_TIMEOUT(namedChild<Stat>(m_fx->header(), QStringLiteral("failed"))->value(), 1, kWait);
        m_fx->queue().setConcurrency(0);
        m_fx->queue().add({m_fx->video(QStringLiteral("a.mp4")), m_fx->video(QStringLiteral("b.mp4"))}, {});
        m_fx->remote().applyTask(
            tavo::test::remoteTask(QStringLiteral("t1"), QStringLiteral("done"), {}, 1, {{"vid", "abc123def456"}}));
        CardList &list = m_fx->list();

        QList<QWidget *> expected;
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
        QVERIFY(expected.size() >= 9);

        list.setFocus(Qt::OtherFocusReason);
        QList<QWidget *> walked;
        QWidget *before = nullptr;
        for (int i = 0; i < expected.size(); ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QWidget *now = QApplication::focusWidget();
            walked << now;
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
        History::save(tavo::test::sampleHistory(24, QDateTime::currentDateTimeUtc()));
        QVERIFY(m_fx->open());
        m_fx->window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_fx->window.get()));
        CardList &list = m_fx->list();
        QCOMPARE(list.rows().size(), 25);
        QVERIFY(list.verticalScrollBar()->maximum() > 0);

        list.setFocus(Qt::OtherFocusReason);
        QSet<const Job *> reached;
        for (int i = 0; i < 200 && (i == 0 || list.isAncestorOf(QApplication::focusWidget())); ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            if (auto *card = qobject_cast<JobCard *>(QApplication::focusWidget())) {
                QVERIFY(!reached.contains(card->job()));
                reached.insert(card->job());
                QVERIFY(list.viewport()->rect().contains(card->geometry()));
            }
        }
        QCOMPARE(reached.size(), 24);
        QVERIFY(!list.isAncestorOf(QApplication::focusWidget()));

        // Backwards the list itself is passed over, on to the link bar.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        QVERIFY(list.isAncestorOf(QApplication::focusWidget()));
        reached.clear();
        for (int i = 0; i < 200 && list.isAncestorOf(QApplication::focusWidget()); ++i) {
            if (auto *card = qobject_cast<JobCard *>(QApplication::focusWidget()))
                reached.insert(card->job());
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        }
        QCOMPARE(reached.size(), 24);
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
        m_fx->queue().setConcurrency(0);
        QTRY_VERIFY_WITH_TIMEOUT(m_fx->model->loggedIn(), kWait);
        CardList &list = m_fx->list();
        const QList<Job *> retryable = m_fx->queue().retryableJobs();
        QVERIFY(retryable.size() >= 2);
        Job *failed = retryable.last();
        const QString url = failed->url();
        int row = 0;
        while (row < list.rows().size() && list.rows()[row].job != failed)
            ++row;
        list.scrollToRow(row);
        QVERIFY(list.verticalScrollBar()->value() > 0);
        StyledButton *retry = m_fx->card(failed)->action(QStringLiteral("重试"));
        QVERIFY(retry);
        retry->setFocus(Qt::TabFocusReason);
        QTest::keyClick(retry, Qt::Key_Space);

        const QList<Job *> jobs = m_fx->queue().jobs();
        const auto copy = std::find_if(jobs.begin(), jobs.end(),
                                       [&](const Job *j) { return j->url() == url && j->state().isActive(); });
        QVERIFY(copy != jobs.end());
        JobCard *card = m_fx->card(*copy);
        QVERIFY(card);
        QCOMPARE(QApplication::focusWidget(), card);
        QVERIFY(tavo::test::showsFocusMark(card));
        QVERIFY(list.viewport()->rect().contains(card->geometry()));
    }

    // Over accessibility the list is a list whose items are its cards, named by their titles, in the order they
    // stand; the history header is a group among them and each card's buttons lie within its item.
    void listAndCardsOverAccessibility()
    {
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
            QCOMPARE(child->parent(), iface);
            QCOMPARE(iface->indexOfChild(child), i);
            QCOMPARE(child->role(), i == 0 ? QAccessible::Grouping : QAccessible::ListItem);
            read << child->text(QAccessible::Name);
        }
        QCOMPARE(read, expected);

        const Job *failed = m_fx->queue().retryableJobs().first();
        QAccessibleInterface *card = QAccessible::queryAccessibleInterface(m_fx->card(failed));
        QStringList buttons;
        for (int i = 0; i < card->childCount(); ++i) {
            if (card->child(i)->role() == QAccessible::PushButton && !card->child(i)->state().invisible)
                buttons << card->child(i)->text(QAccessible::Name);
        }
        QCOMPARE(buttons, (QStringList{QStringLiteral("重试"), QStringLiteral("删除")}));
    }

    // With a saved login whose first settings read is slow, the list makes its cards before the window shows:
    // their buttons still sit at the top right, and a cancelled or failed card has its trash button.
    void cardsMadeBeforeTheWindowShows()
    {
        History::save(tavo::test::sampleHistory(4, QDateTime::currentDateTimeUtc()));
        m_fx->model = m_fx->start(QStringLiteral("tok-ann"), m_fx->http.base());
        m_fx->window = std::make_unique<MainWindow>(m_fx->model.get());
        m_fx->window->resize(1100, 760);
        CardList &list = m_fx->list();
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
            if (kind == JobState::Failed || kind == JobState::Cancelled)
                QCOMPARE(card->actionTexts(), (QStringList{QStringLiteral("重试"), QStringLiteral("删除")}));
            for (const QString &text : card->actionTexts()) {
                const QRect at = card->action(text)->geometry();
                QVERIFY2(at.left() > card->width() / 2 && at.top() > 0 && at.right() < card->width(), qPrintable(text));
                QVERIFY(card->action(text)->isVisible());
            }
            ++checked;
        }
        QCOMPARE(checked, 4);
    }

    // A long history: the list sizes every row but builds cards only for the few in view. Rows out of sight
    // are sized as one-line cards until they come near; the oldest one here needs three lines.
    void thousandsOfEntries()
    {
        QList<HistoryRecord> records = tavo::test::sampleHistory(3000, QDateTime::currentDateTimeUtc());
        records.last().status = QStringLiteral("failed");
        records.last().vid.reset();
        records.last().error = QStringLiteral("转码失败：") + QString(400, QChar(0x6ce2));
        History::save(records);
        QVERIFY(m_fx->open());
        CardList &list = m_fx->list();
        QCOMPARE(list.rows().size(), 3001);
        QVERIFY(list.cardWidgets() > 3);
        QVERIFY(list.cardWidgets() < 40);
        QCOMPARE(list.historyHeader()->countText(), QStringLiteral("3000 条"));

        QScrollBar *bar = list.verticalScrollBar();
        QVERIFY(bar->maximum() > 3000 * 60);
        bar->setValue(bar->maximum() / 2);
        QVERIFY(list.cardWidgets() < 40);
        bar->setValue(bar->maximum());
        Job *last = list.rows().last().job;
        JobCard *card = list.cardFor(last);
        QVERIFY(card);
        QCOMPARE(card->titleText(), last->displayTitle());
        QCOMPARE(card->height(), JobCard::heightFor(*last, list.viewport()->width()));
        QVERIFY(card->height() > JobCard::estimatedHeight(JobState::Failed, list.viewport()->width()));
        // The end of the content is the end of the view: the range followed the real height.
        QCOMPARE(bar->value(), bar->maximum());
        QCOMPARE(card->geometry().bottom() + 1 + CardList::kSpacing, list.viewport()->height());
        QVERIFY(list.cardWidgets() < 40);
        QVERIFY(!list.historyHeader());
    }

private:
    std::unique_ptr<WindowFixture> m_fx;
};

QTEST_MAIN(CardListTest)
#include "card_list_test.moc"
