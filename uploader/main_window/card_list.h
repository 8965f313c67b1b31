#pragma once

#include "uploader/main_window/list_rows.h"
#include "uploader/main_window/row_glide.h"
#include "uploader/main_window/row_heights.h"

#include <QAbstractScrollArea>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QVector>

class AppModel;
class HistoryHeader;
class JobCard;
class RemoteTaskCard;
class RowTransitions;
class SpringAnimation;

// The scrolling list of remote tasks, jobs and the history header. Only the rows in view have widgets;
// the others are sized from their content, so a history of thousands stays light. Rows glide to their new
// places when the list changes.
class CardList : public QAbstractScrollArea
{
    Q_OBJECT

public:
    static constexpr int kSpacing = 10;
    static constexpr int kHistoryGap = 8;

    explicit CardList(AppModel *model, QWidget *parent = nullptr);

    // Re-reads the queue and the remote agent; the list is empty until the first call. Asked for while the
    // list places its rows (by a focus handler the placing set off), it runs once that pass is over.
    void rebuild();
    const QList<ListRow> &rows() const { return m_rows; }
    int contentHeight() const { return m_total; }
    // Top of row index in content coordinates, where it settles.
    int rowTop(int index) const { return m_tops.value(index); }
    // Where it is drawn now, on its way there.
    int drawnTop(int index) const { return index >= 0 && index < m_rows.size() ? shownTop(index) : 0; }
    // How much of it shows now: a row that grew is uncovered as the rows below glide away.
    int drawnHeight(int index) const { return index >= 0 && index < m_rows.size() ? shownHeight(index) : 0; }

    // Widgets alive now, spares included.
    int cardWidgets() const;
    JobCard *cardFor(const Job *job) const;
    RemoteTaskCard *cardFor(const QString &taskId) const;
    // The history header when it is in view.
    HistoryHeader *historyHeader() const;
    void scrollToRow(int index);
    // Scrolls the job's row into view and gives its card the focus.
    void focusJob(const Job *job);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void paintEvent(QPaintEvent *event) override;
    bool focusNextPrevChild(bool next) override;
    void focusInEvent(QFocusEvent *event) override;

private:
    RowHeight measure(const ListRow &row, int width, bool exact);
    void measureAll();
    void stack();
    // Replaces the estimates of rows from…to (exclusive) by real heights; true when one differed.
    bool measureExactly(int from, int to);
    // Work asked for while a pass runs, heaviest last.
    enum class Pending { None, Place, Measure, Rebuild };
    // Reads the rows anew from the queue and the remote agent, and plans their glide.
    void readRows();
    // Places the rows in view, one pass at a time: work asked for during a pass runs after it.
    void place();
    void placeOnce();
    void askAfterPass(Pending work);
    // holder, a row leaving the view (or, wholeOnly, one cut by its edge), holds the focus: it goes to the card
    // in view (wholly in view, when wholeOnly) nearest to holder's row, before holder is hidden; a row leaving
    // with no card in view hands it to the list itself, one cut by the edge keeps it.
    void handFocusOn(QWidget *holder, const QHash<QString, int> &shown, bool wholeOnly);
    // Where row settles lies wholly in view.
    bool wholeInView(int row) const;
    QWidget *widgetFor(const ListRow &row);
    JobCard *newJobCard();
    void release(QWidget *widget);

    int shownTop(int index) const;
    int shownHeight(int index) const;

    // Gives the rows that are in view, or come into it, their glide from where they were drawn.
    void glide(const DrawnRows &before);
    // The row whose widget holds w; -1 when none does.
    int rowOf(QWidget *w) const;
    void ensureFocusVisible(QWidget *focused);
    // Tab goes down the rows in view, each card's buttons right after it, whenever the cards were made.
    void orderTabs(const QHash<QString, int> &shown);
    // Active jobs change state and status between the queue's own notices; their rows follow.
    void watchActiveJobs();
    void jobChanged(const QString &key);

    AppModel *m_model;
    QList<ListRow> m_rows;
    QHash<QString, int> m_index;  // row key → index in m_rows
    QHash<QString, int> m_taskIndex;
    QVector<int> m_tops;
    QVector<RowHeight> m_heights;
    int m_total = 0;
    RowHeights m_measured;
    QList<QMetaObject::Connection> m_jobWatches;
    QHash<QString, QWidget *> m_alive;
    QList<JobCard *> m_spareJobs;
    QList<RemoteTaskCard *> m_spareTasks;
    HistoryHeader *m_header;
    RowGlide m_glide;
    SpringAnimation *m_motion;
    RowTransitions *m_transitions;
    QList<QPointer<QWidget>> m_tabOrder;  // the row widgets in the order last given to Tab
    bool m_placing = false;               // a pass runs
    bool m_scrolledByHand = false;        // the pass to come follows a person's scrolling
    Pending m_pending = Pending::None;
};
