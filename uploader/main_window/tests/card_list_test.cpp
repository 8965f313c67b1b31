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
#include <QWheelEvent>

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

// One turn of the wheel over the middle of widget, notches down (negative: up).
void wheel(QWidget *widget, int notches)
{
    const QPointF at(widget->width() / 2.0, widget->height() / 2.0);
    QWheelEvent event(at, widget->mapToGlobal(at), QPoint(), QPoint(0, -120 * notches), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(widget, &event);
}

// Where the row that holds w comes to rest as the rows glide, in the view's coordinates; empty when w is in no
// job row.
QRect settledRow(CardList &list, QWidget *w)
{
    while (w && w->parentWidget() != list.viewport())
        w = w->parentWidget();
    for (int i = 0; w && i < list.rows().size(); ++i) {
        const ListRow &row = list.rows()[i];
        if (row.kind == ListRow::Kind::Job && list.cardFor(row.job) == w)
            return QRect(0, list.rowTop(i) - list.verticalScrollBar()->value(), w->width(), w->height());
    }
    return {};
}

// What is wrong with where the focus is, for a person scrolling the list (empty when nothing is): it belongs on
// a row at least partly in view (where it is drawn, or where it comes to rest as the rows glide), a card
// wearing its focus ring, or on the list itself; after scrolling by hand (whole), on a card wholly in view.
QString focusProblem(CardList &list, bool whole)
{
    QWidget *focused = QApplication::focusWidget();
    if (!focused)
        return QStringLiteral("no focus");
    if (focused == &list)
        return {};
    const QString what =
        QString::fromLatin1(focused->metaObject()->className()) + QLatin1Char(' ') + focused->accessibleName();
    if (!list.isAncestorOf(focused))
        return QStringLiteral("outside the list, on ") + what;
    if (!focused->isVisible())
        return QStringLiteral("on a hidden ") + what;
    const QRect view = list.viewport()->rect();
    const QRect drawn(focused->mapTo(list.viewport(), QPoint()), focused->size());
    const QRect settled = settledRow(list, focused);
    if (!view.intersects(drawn) && !view.intersects(settled))
        return QStringLiteral("on %1 out of view, drawn at %2, settling at %3 in a view %4 high")
            .arg(what)
            .arg(drawn.top())
            .arg(settled.top())
            .arg(view.height());
    // (A card fading in, just added, shows its ring as it comes.)
    if (qobject_cast<CardFrame *>(focused) && !focused->graphicsEffect() && !tavo::test::showsFocusMark(focused))
        return QStringLiteral("on %1 without its ring").arg(what);
    if (whole && !view.contains(settled))
        return QStringLiteral("on %1 cut by the edge, at %2 to %3 in a view %4 high")
            .arg(what)
            .arg(settled.top())
            .arg(settled.bottom())
            .arg(view.height());
    return {};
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

    void pagingKeepsTheFocusInView_data()
    {
        QTest::addColumn<int>("jobs");
        QTest::addColumn<QSize>("window");
        QTest::newRow("12 jobs") << 12 << QSize(1100, 760);
        QTest::newRow("12 jobs, low window") << 12 << QSize(1100, 640);
        QTest::newRow("206 jobs") << 206 << QSize(1100, 760);
        QTest::newRow("206 jobs, low window") << 206 << QSize(1100, 640);
    }

    // A card down in the history has the focus, and the list is paged by keys, turned by the wheel and dragged
    // by its scroll bar while rows come and go: the list lives through all of it (a card leaving the view hands
    // on the focus, which scrolls the list inside the pass that hid it), and after every step the focus is on a
    // row in view or on the list, never out of sight or in another part of the window.
    void pagingKeepsTheFocusInView()
    {
        QFETCH(int, jobs);
        QFETCH(QSize, window);
        History::save(tavo::test::sampleHistory(jobs, QDateTime::currentDateTimeUtc()));
        QVERIFY(m_fx->open());
        m_fx->window->resize(window);
        m_fx->window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_fx->window.get()));
        m_fx->queue().setConcurrency(0);
        CardList &list = m_fx->list();
        QScrollBar *bar = list.verticalScrollBar();
        const JobOptions options = m_fx->model->options();

        // Tab to the third card of the history.
        list.setFocus(Qt::OtherFocusReason);
        for (int cards = 0, i = 0; cards < 3 && i < 20; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            if (qobject_cast<JobCard *>(QApplication::focusWidget()))
                ++cards;
        }
        QVERIFY(qobject_cast<JobCard *>(QApplication::focusWidget()));

        QStringList problems;
        // Scrolled by hand (keys, the wheel, the bar), the focused card is wholly in view; moved by the program
        // or by rows coming and going, at least partly.
        const auto check = [&](const QString &step, bool byHand = true) {
            if (const QString problem = focusProblem(list, byHand); !problem.isEmpty())
                problems << step + QStringLiteral(": ") + problem;
        };
        const auto press = [&](Qt::Key key, const char *name) {
            QTest::keyClick(QApplication::focusWidget(), key);
            check(QString::fromLatin1(name));
        };

        // As the report has it: Down, Down, Page Down, then paging both ways.
        press(Qt::Key_Down, "Down");
        press(Qt::Key_Down, "Down");
        for (int i = 0; i < 4; ++i)
            press(Qt::Key_PageDown, "Page Down");
        for (int i = 0; i < 3; ++i)
            press(Qt::Key_PageUp, "Page Up");
        for (int i = 0; i < 6; ++i)
            press(Qt::Key_PageDown, "Page Down");
        for (int i = 0; i < 10; ++i)
            press(Qt::Key_Down, "Down");
        for (int i = 0; i < 10; ++i)
            press(Qt::Key_Up, "Up");

        // The wheel, both ways, a little and a lot.
        for (int notches : {1, 3, 8, -2, -8, 12, -20, 40}) {
            wheel(list.viewport(), notches);
            check(QStringLiteral("wheel %1").arg(notches));
        }

        // The scroll bar, by pages and by a drag, and set by the program.
        for (int i = 0; i < 3; ++i) {
            bar->triggerAction(QAbstractSlider::SliderPageStepSub);
            check(QStringLiteral("bar a page up"));
        }
        for (int value : {bar->maximum() / 2, bar->maximum(), 0}) {
            bar->setSliderPosition(value);
            bar->triggerAction(QAbstractSlider::SliderMove);
            check(QStringLiteral("bar dragged to %1").arg(value));
        }
        for (int value : {bar->maximum() / 2, bar->maximum(), bar->maximum() / 3, 0}) {
            bar->setValue(value);
            check(QStringLiteral("bar set to %1").arg(value), false);
        }

        // Rows coming and going while it scrolls: new jobs at the head, the focused job's own row removed, a
        // whole kind of rows cleared.
        bar->setValue(bar->maximum() / 2);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        for (int i = 0; i < 4; ++i) {
            m_fx->queue().add({m_fx->video(QStringLiteral("new%1.mp4").arg(i))}, {});
            press(Qt::Key_PageDown, "Page Down after an add");
            wheel(list.viewport(), -3);
            check(QStringLiteral("wheel after an add"));
            if (auto *card = qobject_cast<JobCard *>(QApplication::focusWidget()); card && card->job()) {
                m_fx->queue().remove(card->job());
                check(QStringLiteral("the focused job removed"), false);
            }
            press(Qt::Key_PageUp, "Page Up after a remove");
        }
        m_fx->queue().clearFailed();
        check(QStringLiteral("failed jobs cleared"), false);
        for (int i = 0; i < 3; ++i)
            press(Qt::Key_PageDown, "Page Down after the clearing");
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QStringLiteral("; "))));

        // Nothing of the settings pane was touched on the way.
        QVERIFY(m_fx->model->options() == options);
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
