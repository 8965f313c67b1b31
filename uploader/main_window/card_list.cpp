#include "uploader/main_window/card_list.h"

#include "qt/kit/motion_gate.h"
#include "qt/kit/row_transitions.h"
#include "qt/kit/spring_animation.h"
#include "uploader/components/tab_chain.h"
#include "uploader/core/app_model.h"
#include "uploader/main_window/card_list_accessible.h"
#include "uploader/main_window/history_header.h"
#include "uploader/main_window/job_card.h"
#include "uploader/main_window/remote_task_card.h"

#include <QApplication>
#include <QPainter>
#include <QScrollBar>
#include <QSet>
#include <algorithm>
#include <limits>
#include <utility>

namespace {
// Spare cards kept for reuse while scrolling; beyond this they are deleted.
constexpr int kSpares = 4;
// Rows this close to the view are measured for real before they show.
constexpr int kOverscan = 400;
// Passes run back to back when the focus handlers of one ask for another; a pass that hands on the focus
// asks for at most one more.
constexpr int kPassRounds = 4;

// Whether Tab may stop at w now.
bool takesTab(const QWidget *w) { return w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus); }

// The indexes of the rows (tops ascending) whose settled place lies within a view of height at scroll, or
// within the overscan around it.
std::pair<int, int> nearRange(const QVector<int> &tops, int scroll, int height)
{
    const auto first = std::upper_bound(tops.begin(), tops.end(), scroll - kOverscan);
    const int from = std::max(0, int(first - tops.begin()) - 1);
    const auto end = std::lower_bound(tops.begin(), tops.end(), scroll + height + kOverscan);
    return {from, std::max(from, int(end - tops.begin()))};
}
}  // namespace

CardList::CardList(AppModel *model, QWidget *parent)
    : QAbstractScrollArea(parent), m_model(model), m_header(new HistoryHeader(model, viewport())),
      m_motion(new SpringAnimation(0.45, 0.85, 1, this)), m_transitions(new RowTransitions(this))
{
    m_transitions->setObjectName(QStringLiteral("transitions"));
    CardListAccessible::install();
    setFrameShape(QFrame::NoFrame);
    // It takes the focus (keys scroll it): named after the window's title over it.
    setAccessibleName(QStringLiteral("任务队列"));
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    verticalScrollBar()->setSingleStep(40);
    m_header->hide();
    connect(m_motion, &SpringAnimation::valueChanged, this, [this](double p) {
        m_transitions->setProgress(p);
        place();
        if (m_transitions->leavingCount() > 0)
            viewport()->update();
    });
    // Settled (not merely interrupted by the next change): the cards paint directly again.
    connect(m_motion, &QAbstractAnimation::finished, this, [this] {
        if (m_motion->value() != 1)
            return;
        m_transitions->finish();
        m_glide.endEntrances();
        viewport()->update();
    });
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) { ensureFocusVisible(now); });
    // A person scrolls (keys, the wheel, the bar): the position has moved, the value follows right after.
    connect(verticalScrollBar(), &QAbstractSlider::actionTriggered, this,
            [this] { m_scrolledByHand = verticalScrollBar()->sliderPosition() != verticalScrollBar()->value(); });
    rebuild();
}

void CardList::rebuild()
{
    askAfterPass(Pending::Rebuild);
    place();
}

void CardList::readRows()
{
    const bool animate = !m_rows.isEmpty() && MotionGate::open(viewport());
    const QHash<QString, QWidget *> shownBefore = m_alive;
    // Where the rows were drawn, read before they are replaced.
    const DrawnRows before{
        m_rows, m_index, m_tops, m_heights, m_glide, m_motion->value(), verticalScrollBar()->value()};
    m_transitions->finish();

    Queue *queue = m_model->queue();
    Remote *remote = m_model->remote();
    m_rows = ListRows::build(queue->ordered(), remote->tasks());
    m_index.clear();
    m_index.reserve(m_rows.size());
    for (int i = 0; i < m_rows.size(); ++i)
        m_index.insert(m_rows[i].key, i);
    m_taskIndex.clear();
    const QList<RemoteTask> &tasks = remote->tasks();
    for (int i = int(tasks.size()) - 1; i >= 0; --i)
        m_taskIndex.insert(tasks[i].id, i);
    measureAll();
    watchActiveJobs();

    m_glide.clear();
    if (animate) {
        glide(before);
        // Cards that go leave a picture of themselves where they were.
        const int scroll = verticalScrollBar()->value();
        for (auto it = shownBefore.constBegin(); it != shownBefore.constEnd(); ++it) {
            if (!m_index.contains(it.key()) && qobject_cast<JobCard *>(it.value()) && it.value()->isVisible())
                m_transitions->leave(it.value(), it.value()->geometry().translated(0, scroll));
        }
    }
    m_header->setCount(ListRows::historyCount(m_rows));
    m_header->refresh();
    if (!m_glide.isEmpty() || m_transitions->leavingCount() > 0) {
        m_transitions->setProgress(0);
        m_motion->jumpTo(0);
        m_motion->animateTo(1);
    } else {
        m_motion->jumpTo(1);
    }
}

void CardList::glide(const DrawnRows &before)
{
    // Only rows near the view, before or after the change, move; a long history further down jumps to its
    // place, so a change costs the same whatever the length of the list.
    QSet<int> moving;
    const auto [from, to] = nearRange(m_tops, verticalScrollBar()->value(), viewport()->height());
    for (int i = from; i < to; ++i)
        moving.insert(i);
    const auto [oldFrom, oldTo] = nearRange(before.tops, before.scroll, viewport()->height());
    const auto addOld = [&](const QString &key) {
        if (const auto at = m_index.constFind(key); at != m_index.constEnd())
            moving.insert(*at);
    };
    for (int i = oldFrom; i < oldTo; ++i)
        addOld(before.rows[i].key);
    // Rows that were still gliding through the view.
    for (auto it = m_alive.constBegin(); it != m_alive.constEnd(); ++it)
        addOld(it.key());
    m_glide.plan(before, m_rows, m_tops, m_heights, moving);
}

void CardList::watchActiveJobs()
{
    for (const QMetaObject::Connection &watch : std::as_const(m_jobWatches))
        disconnect(watch);
    m_jobWatches.clear();
    for (const ListRow &row : std::as_const(m_rows)) {
        if (row.kind == ListRow::Kind::Job && row.job->state().isActive())
            m_jobWatches.append(connect(row.job, &Job::changed, this, [this, key = row.key] { jobChanged(key); }));
    }
}

void CardList::jobChanged(const QString &key)
{
    const int i = m_index.value(key, -1);
    // A job that starts running gains its stage row and bar: the row grows with it, gliding like any change.
    if (i >= 0 && measure(m_rows[i], viewport()->width(), true).height != m_heights[i].height)
        rebuild();
}

RowHeight CardList::measure(const ListRow &row, int width, bool exact)
{
    switch (row.kind) {
    case ListRow::Kind::HistoryHeader: return {HistoryHeader::rowHeight(), true};
    case ListRow::Kind::RemoteTask:
        return {RemoteTaskCard::heightFor(m_model->remote()->tasks().at(m_taskIndex.value(row.taskId)), width), true};
    case ListRow::Kind::Job: break;
    }
    return m_measured.of(*row.job, width, exact);
}

void CardList::measureAll()
{
    const int width = viewport()->width();
    m_heights.resize(m_rows.size());
    for (int i = 0; i < m_rows.size(); ++i)
        m_heights[i] = measure(m_rows[i], width, false);
    m_measured.keepOnly(m_rows);
    stack();
}

void CardList::stack()
{
    m_tops.resize(m_rows.size());
    const bool active = ListRows::hasActive(m_rows);
    int y = 0;
    for (int i = 0; i < m_rows.size(); ++i) {
        if (i > 0)
            y += kSpacing;
        if (m_rows[i].kind == ListRow::Kind::HistoryHeader && active)
            y += kHistoryGap;
        m_tops[i] = y;
        y += m_heights[i].height;
    }
    m_total = m_rows.isEmpty() ? 0 : y + kSpacing;
    QScrollBar *bar = verticalScrollBar();
    const QSignalBlocker quiet(bar);
    bar->setPageStep(viewport()->height());
    bar->setRange(0, std::max(0, m_total - viewport()->height()));
}

bool CardList::measureExactly(int from, int to)
{
    const int width = viewport()->width();
    const int scroll = verticalScrollBar()->value();
    const bool atEnd = scroll > 0 && scroll == verticalScrollBar()->maximum();
    int shift = 0;
    bool changed = false;
    for (int i = from; i < to; ++i) {
        if (m_heights[i].measured)
            continue;
        const int height = measure(m_rows[i], width, true).height;
        const int was = std::exchange(m_heights[i], RowHeight{height, true}).height;
        if (height == was)
            continue;
        // A row above the top edge that grows pushes the view down with it, so what is on screen stays put.
        if (m_tops[i] < scroll)
            shift += height - was;
        changed = true;
    }
    if (!changed)
        return false;
    stack();
    // A view scrolled to the end stays at the end.
    const int target = atEnd ? verticalScrollBar()->maximum() : scroll + shift;
    if (target != scroll) {
        const QSignalBlocker quiet(verticalScrollBar());
        verticalScrollBar()->setValue(target);
    }
    return true;
}

int CardList::shownTop(int index) const
{
    return m_glide.top(m_rows[index].key, m_tops.value(index), m_motion->value());
}

int CardList::shownHeight(int index) const
{
    return m_glide.height(m_rows[index].key, m_heights.value(index).height, m_motion->value());
}

void CardList::askAfterPass(Pending work) { m_pending = std::max(m_pending, work); }

void CardList::place()
{
    if (m_placing) {
        askAfterPass(Pending::Place);
        return;
    }
    m_placing = true;
    // A pass hands on the focus and shows and hides cards, whose focus handlers may scroll the list or change
    // its rows; what they ask for runs here, after the pass, never inside it.
    for (int round = 0; round < kPassRounds; ++round) {
        switch (std::exchange(m_pending, Pending::None)) {
        case Pending::Rebuild: readRows(); break;
        case Pending::Measure: measureAll(); break;
        case Pending::Place:
        case Pending::None: break;
        }
        placeOnce();
        if (m_pending == Pending::None)
            break;
    }
    m_placing = false;
    // Still unsettled (focus handlers that keep asking): the rest waits for the event loop.
    if (m_pending != Pending::None)
        QMetaObject::invokeMethod(this, &CardList::place, Qt::QueuedConnection);
}

void CardList::placeOnce()
{
    // Rows measured for real as they come near may change the stack; a second pass places them.
    for (int pass = 0; pass < 3; ++pass) {
        const auto [from, to] = nearRange(m_tops, verticalScrollBar()->value(), viewport()->height());
        if (!measureExactly(from, to))
            break;
    }
    const int scroll = verticalScrollBar()->value();
    const int viewHeight = viewport()->height();
    const int width = viewport()->width();
    // Rows whose settled place is in view, plus those still gliding through it.
    const auto first = std::upper_bound(m_tops.begin(), m_tops.end(), scroll);
    int from = std::max(0, int(first - m_tops.begin()) - 1);
    // The top edge in the gap under a row: that row is out of view.
    if (from < m_rows.size() && m_tops[from] + m_heights[from].height <= scroll)
        ++from;
    QHash<QString, int> wanted;
    for (int i = from; i < m_rows.size() && m_tops[i] < scroll + viewHeight; ++i)
        wanted.insert(m_rows[i].key, i);
    for (const QString &key : m_glide.shifted()) {
        const int i = m_index.value(key, -1);
        if (i < 0)
            continue;
        const int top = shownTop(i);
        if (top + shownHeight(i) > scroll && top < scroll + viewHeight)
            wanted.insert(key, i);
    }

    // The row that holds the focus stays until the focus has moved on: hiding it would have Qt pass the focus
    // down its chain, to a card out of view or out of the list.
    QWidget *focus = window()->focusWidget();
    QString holder;
    const QList<QString> alive = m_alive.keys();
    for (const QString &key : alive) {
        if (wanted.contains(key))
            continue;
        QWidget *widget = m_alive.value(key);
        if (focus && (widget == focus || widget->isAncestorOf(focus)))
            holder = key;
        else
            release(m_alive.take(key));
    }
    for (auto it = wanted.constBegin(); it != wanted.constEnd(); ++it) {
        const int i = it.value();
        QWidget *widget = widgetFor(m_rows[i]);
        const int height = m_heights[i].height;
        widget->setGeometry(0, shownTop(i) - scroll, width, height);
        // A row that grew is uncovered with the glide (masked, not resized: every size would be drawn anew).
        if (const int shown = shownHeight(i); shown < height)
            widget->setMask(QRegion(0, 0, width, shown));
        else if (!widget->mask().isEmpty())
            widget->clearMask();
        // A card that comes in fades in; a running one shows at once, as its bar's glow cannot be drawn
        // inside a fade.
        if (m_glide.entering(m_rows[i].key) && m_rows[i].job->state().kind() != JobState::Running)
            m_transitions->enter(widget);
        if (widget->isHidden())
            widget->show();
    }
    const bool scrolledByHand = std::exchange(m_scrolledByHand, false);
    if (!holder.isEmpty()) {
        handFocusOn(m_alive.value(holder), wanted, false);
        release(m_alive.take(holder));
    } else if (const int row = scrolledByHand ? rowOf(focus) : -1; row >= 0 && !wholeInView(row)) {
        // Scrolled by hand, the focus stays on a card wholly in view, where its ring shows; rows that move
        // for other reasons (a card above growing) keep it, so a title being typed is not left.
        handFocusOn(m_alive.value(m_rows[row].key), wanted, true);
    }
    orderTabs(wanted);
}

bool CardList::wholeInView(int row) const
{
    const int scroll = verticalScrollBar()->value();
    return m_tops[row] >= scroll && m_tops[row] + m_heights[row].height <= scroll + viewport()->height();
}

void CardList::handFocusOn(QWidget *holder, const QHash<QString, int> &shown, bool wholeOnly)
{
    const int row = m_index.value(m_alive.key(holder), -1);
    // Where its row stands now, or, for a row that went, where its card was drawn.
    const int at = row >= 0 ? m_tops[row] : holder->y() + verticalScrollBar()->value();
    QWidget *target = wholeOnly ? nullptr : this;
    std::pair<bool, int> best{false, std::numeric_limits<int>::min()};
    for (auto it = shown.constBegin(); it != shown.constEnd(); ++it) {
        QWidget *widget = m_alive.value(it.key());
        // Cards only: the history header's buttons empty or clear the history.
        if (!widget || widget == holder || !takesTab(widget))
            continue;
        const bool whole = wholeInView(it.value());
        if (wholeOnly && !whole)
            continue;
        // A card wholly in view first, the nearest one to where the focus was among them.
        const std::pair<bool, int> rank{whole, -std::abs(m_tops[it.value()] - at)};
        if (rank > best) {
            best = rank;
            target = widget;
        }
    }
    if (target)
        target->setFocus(Qt::OtherFocusReason);
}

void CardList::orderTabs(const QHash<QString, int> &shown)
{
    QVector<std::pair<int, QWidget *>> byRow;
    for (auto it = shown.constBegin(); it != shown.constEnd(); ++it)
        byRow.append({it.value(), m_alive.value(it.key())});
    std::sort(byRow.begin(), byRow.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    QList<QPointer<QWidget>> order;
    for (const auto &[row, widget] : std::as_const(byRow))
        order.append(widget);
    // The list places its rows on every frame of a glide; the chain changes only with the rows in view.
    if (order == m_tabOrder)
        return;
    m_tabOrder = order;
    QWidget *last = this;
    for (const auto &[row, widget] : std::as_const(byRow))
        last = TabChain::follow(last, widget);
}

QWidget *CardList::widgetFor(const ListRow &row)
{
    const QString key = row.key;
    QWidget *widget = m_alive.value(key);
    switch (row.kind) {
    case ListRow::Kind::HistoryHeader: widget = m_header; break;
    case ListRow::Kind::Job: {
        auto *card = static_cast<JobCard *>(widget);
        if (!card) {
            card = m_spareJobs.isEmpty() ? newJobCard() : m_spareJobs.takeLast();
            widget = card;
        }
        if (card->job() == row.job)
            card->refresh();
        else
            card->setJob(row.job);
        break;
    }
    case ListRow::Kind::RemoteTask: {
        auto *card = static_cast<RemoteTaskCard *>(widget);
        if (!card) {
            card = m_spareTasks.isEmpty() ? new RemoteTaskCard(m_model->remote(), viewport()) : m_spareTasks.takeLast();
            widget = card;
        }
        card->setTask(m_model->remote()->tasks().at(m_taskIndex.value(row.taskId)));
        break;
    }
    }
    m_alive.insert(key, widget);
    return widget;
}

JobCard *CardList::newJobCard()
{
    auto *card = new JobCard(m_model->queue(), m_model, viewport());
    connect(card, &JobCard::focusWanted, this, &CardList::focusJob);
    return card;
}

void CardList::focusJob(const Job *job)
{
    const int row = job ? m_index.value(ListRow::jobKey(job), -1) : -1;
    if (row < 0)
        return;
    scrollToRow(row);
    place();
    if (QWidget *card = m_alive.value(m_rows[row].key))
        card->setFocus(Qt::OtherFocusReason);
}

void CardList::release(QWidget *widget)
{
    if (!widget)
        return;
    m_transitions->forget(widget);
    widget->hide();
    widget->clearMask();
    if (widget == m_header)
        return;
    if (auto *card = qobject_cast<JobCard *>(widget)) {
        card->setJob(nullptr);
        if (m_spareJobs.size() < kSpares)
            m_spareJobs.append(card);
        else
            card->deleteLater();
    } else if (auto *card = qobject_cast<RemoteTaskCard *>(widget)) {
        if (m_spareTasks.size() < kSpares)
            m_spareTasks.append(card);
        else
            card->deleteLater();
    }
}

int CardList::cardWidgets() const
{
    return int(viewport()->findChildren<CardFrame *>(Qt::FindDirectChildrenOnly).size());
}

JobCard *CardList::cardFor(const Job *job) const
{
    return job ? qobject_cast<JobCard *>(m_alive.value(ListRow::jobKey(job))) : nullptr;
}

RemoteTaskCard *CardList::cardFor(const QString &taskId) const
{
    return qobject_cast<RemoteTaskCard *>(m_alive.value(ListRow::taskKey(taskId)));
}

HistoryHeader *CardList::historyHeader() const { return m_header->isHidden() ? nullptr : m_header; }

void CardList::scrollToRow(int index)
{
    if (index < 0 || index >= m_rows.size())
        return;
    QScrollBar *bar = verticalScrollBar();
    const int top = m_tops[index];
    const int bottom = top + m_heights[index].height;
    if (top < bar->value())
        bar->setValue(top);
    else if (bottom > bar->value() + viewport()->height())
        bar->setValue(bottom - viewport()->height());
}

int CardList::rowOf(QWidget *w) const
{
    for (; w; w = w->parentWidget()) {
        if (w->parentWidget() != viewport())
            continue;
        const QString key = m_alive.key(w);
        return key.isEmpty() ? -1 : m_index.value(key, -1);
    }
    return -1;
}

void CardList::ensureFocusVisible(QWidget *focused)
{
    if (const int row = rowOf(focused); row >= 0)
        scrollToRow(row);
}

void CardList::focusInEvent(QFocusEvent *event)
{
    QAbstractScrollArea::focusInEvent(event);
    // The list shows no mark of its own: Tab passes through it to its first row (or, backwards, on past
    // it), while a click still gives it the keys that scroll it.
    if (event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason)
        focusNextPrevChild(event->reason() == Qt::TabFocusReason);
}

bool CardList::focusNextPrevChild(bool next)
{
    // Only the rows in view have widgets, so Tab alone would stop at the last card in view. From the list
    // itself Tab goes to the first row; from a row, where Tab would leave the rows in view while more lie
    // beyond, the next of them comes into view and takes the focus.
    QWidget *focused = QApplication::focusWidget();
    int from = -1;
    if (focused != this || !next) {
        from = rowOf(focused);
        if (from < 0)
            return QAbstractScrollArea::focusNextPrevChild(next);
        QWidget *step = focused;
        do
            step = next ? step->nextInFocusChain() : step->previousInFocusChain();
        while (step != focused && !takesTab(step));
        if (rowOf(step) >= 0)
            return QAbstractScrollArea::focusNextPrevChild(next);
    }
    for (int row = next ? from + 1 : from - 1; row >= 0 && row < m_rows.size(); row += next ? 1 : -1) {
        scrollToRow(row);
        QWidget *widget = m_alive.value(m_rows[row].key);
        if (!widget)
            continue;
        QList<QWidget *> stops;
        for (QWidget *w : TabChain::members(widget)) {
            if (takesTab(w))
                stops.append(w);
        }
        if (stops.isEmpty())
            continue;
        (next ? stops.first() : stops.last())->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
        return true;
    }
    return QAbstractScrollArea::focusNextPrevChild(next);
}

void CardList::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    askAfterPass(Pending::Measure);
    place();
}

void CardList::scrollContentsBy(int, int)
{
    place();
    if (m_transitions->leavingCount() > 0)
        viewport()->update();
}

void CardList::paintEvent(QPaintEvent *)
{
    if (m_transitions->leavingCount() == 0)
        return;
    QPainter p(viewport());
    m_transitions->paint(p, verticalScrollBar()->value());
}
