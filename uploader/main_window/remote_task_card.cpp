/*
 * Card widget for one remote task in the main list. setTask stores a copy of the task, and refresh
 * pushes its icon, texts, progress, buttons and accessibility text into the child widgets, then
 * relayout places them. The layout uses CardLayout rows over a column narrowed by the width of the
 * action button in the top-right corner. heightFor computes the same height from a task and a
 * width alone, so the list can size a row without a card. A done task with a vid offers copying
 * its ID; other finished tasks offer removal through Remote::removeTask.
 */
#include "uploader/main_window/remote_task_card.h"

#include "qt/kit/fonts.h"
#include "qt/kit/theme.h"
#include "qt/widgets/plain_label.h"
#include "qt/widgets/styled_button.h"
#include "uploader/components/eliding_label.h"
#include "uploader/components/flow_progress.h"
#include "uploader/core/remote.h"
#include "uploader/core/text/contract_text.h"
#include "uploader/main_window/card_buttons.h"
#include "uploader/main_window/card_layout.h"
#include "uploader/main_window/remote_card_text.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>

namespace {

namespace taskState = tavo::contract::task_state;
using ContractText::is;

const QString kCopyId = QStringLiteral("复制 ID");
const QString kTrash = QStringLiteral("trash");
// The button's spacer before it keeps at least this much room.
constexpr int kSpacer = 8;

// Copy needs a done state and a vid; trash is for the other finished tasks, so at most one of the
// two shows.
bool showsCopy(const RemoteTask &task) { return is(task.state, taskState::kDone) && task.vid.has_value(); }
bool showsTrash(const RemoteTask &task) { return task.isFinished() && !showsCopy(task); }

// Room taken from the text column: the spacer of 8 plus the visible button's width, or 0 for tasks
// showing no button, whose column then spans the full width.
int buttonWidth(const RemoteTask &task)
{
    if (showsCopy(task))
        return kSpacer + CardButtons::width(kCopyId);
    if (showsTrash(task))
        return kSpacer + CardButtons::width({}, kTrash);
    return 0;
}

// Shared by heightFor and relayout, so the measured height matches the rows actually laid out.
CardLayout::Column columnFor(const RemoteTask &task)
{
    CardLayout::Column column;
    column.progress = is(task.state, taskState::kRunning);
    column.status = RemoteCardText::status(task);
    return column;
}

}  // namespace

RemoteTaskCard::RemoteTaskCard(Remote *remote, QWidget *parent)
    : CardFrame(parent), m_remote(remote), m_title(new ElidingLabel(Qt::ElideRight, this)),
      m_meta(new ElidingLabel(Qt::ElideMiddle, this)), m_progress(new FlowProgress(0, false, {}, this)),
      m_status(new QLabel(this)), m_copy(ghostButton(kCopyId, Theme::ok())),
      m_trash(ghostButton({}, Qt::white, kTrash, QStringLiteral("删除")))
{
    m_progress->setObjectName(QStringLiteral("progress"));
    PlainLabel::dress(m_title, CardLayout::titleFont(), Qt::white);
    PlainLabel::dress(m_meta, CardLayout::metaFont(), Theme::text3());
    PlainLabel::dress(m_status, CardLayout::statusFont(false), Theme::text3());
    m_status->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // ghostButton builds the buttons without a parent; they are reparented here and start hidden
    // until refresh decides.
    for (StyledButton *button : {m_copy, m_trash}) {
        button->setParent(this);
        button->hide();
    }
    connect(m_copy, &QAbstractButton::clicked, this, &RemoteTaskCard::copyVid);
    connect(m_trash, &QAbstractButton::clicked, this, &RemoteTaskCard::remove);
}

void RemoteTaskCard::setTask(const RemoteTask &task)
{
    // An identical task changes nothing, so refresh and relayout are skipped.
    if (m_hasTask && task == m_task)
        return;
    // forgetHover runs only when the id, state or stage changes; a progress update alone keeps the
    // hover state.
    if (!m_hasTask || task.id != m_task.id || task.state != m_task.state || task.stage != m_task.stage)
        forgetHover();
    m_task = task;
    m_hasTask = true;
    refresh();
}

int RemoteTaskCard::heightFor(const RemoteTask &task, int width)
{
    // Needs no card instance: the same column and button width relayout would use.
    return CardLayout::height(columnFor(task), CardFrame::columnWidth(width, buttonWidth(task)));
}

void RemoteTaskCard::refresh()
{
    const QString &state = m_task.state;
    // A running task's icon gets no colour (nullopt); queued and unknown states share it with
    // text2.
    if (is(state, taskState::kDone))
        setIcon(QStringLiteral("checkmark"), Theme::ok());
    else if (is(state, taskState::kFailed))
        setIcon(QStringLiteral("exclamationmark"), Theme::bad());
    else if (is(state, taskState::kPaused))
        setIcon(QStringLiteral("pause.fill"), Theme::text3());
    else if (is(state, taskState::kRunning))
        setIcon(QStringLiteral("desktopcomputer"), std::nullopt);
    else
        setIcon(QStringLiteral("desktopcomputer"), Theme::text2());

    const bool running = is(state, taskState::kRunning);
    m_title->setFullText(m_task.displayTitle());
    m_meta->setFullText(RemoteCardText::meta(m_task));
    m_progress->setVisible(running);
    // Progress of 0 or less shows an indeterminate bar instead of an empty one.
    m_progress->setIndeterminate(m_task.progress <= 0);
    m_progress->setValue(m_task.progress);

    CardLayout::showStatus(m_status, RemoteCardText::status(m_task));

    m_copy->setVisible(showsCopy(m_task));
    m_trash->setVisible(showsTrash(m_task));
    setLit(running);
    setAccessibleName(m_task.displayTitle());
    // The description is set only when it differs from the current one.
    if (const QString description = RemoteCardText::stateDescription(m_task); description != accessibleDescription())
        setAccessibleDescription(description);
    relayout();
}

void RemoteTaskCard::resizeEvent(QResizeEvent *event)
{
    CardFrame::resizeEvent(event);
    relayout();
}

void RemoteTaskCard::relayout()
{
    // Before the first setTask there is nothing to place, which covers resizes that come earlier.
    if (!m_hasTask)
        return;
    const int left = columnLeft();
    const int w = columnWidth(width(), buttonWidth(m_task));
    const CardLayout::Rows rows = CardLayout::rows(columnFor(m_task), w);
    m_title->setGeometry(left, rows.title.y(), w, rows.title.height());
    m_meta->setGeometry(left, rows.meta.y(), w, rows.meta.height());
    m_progress->setGeometry(left, rows.progress.y(), w, rows.progress.height());
    m_status->setGeometry(left, rows.status.y(), w, rows.status.height());
    for (StyledButton *button : {m_copy, m_trash}) {
        const QSize size = button->sizeHint();
        // Both buttons sit at the same top-right spot; the visibility rules leave at most one
        // shown.
        button->setGeometry(width() - kPadding - size.width(), kPadding, size.width(), size.height());
    }
}

QString RemoteTaskCard::titleText() const { return m_title->fullText(); }
QString RemoteTaskCard::metaText() const { return m_meta->fullText(); }
QString RemoteTaskCard::statusText() const { return m_status->text(); }

// The trash button has no text, only a symbol, so it is reported and found by its accessible name
// "删除".
QStringList RemoteTaskCard::actionTexts() const
{
    QStringList texts;
    if (!m_copy->isHidden())
        texts << m_copy->text();
    if (!m_trash->isHidden())
        texts << m_trash->accessibleName();
    return texts;
}

// Only visible buttons match; any other text gives nullptr.
StyledButton *RemoteTaskCard::action(const QString &text) const
{
    if (!m_copy->isHidden() && text == m_copy->text())
        return m_copy;
    if (!m_trash->isHidden() && text == m_trash->accessibleName())
        return m_trash;
    return nullptr;
}

void RemoteTaskCard::fillMenu(QMenu &menu)
{
    // The menu offers copying whenever a vid exists, even before the task is done, and removal for
    // any finished task, including done ones whose card shows no trash button.
    if (m_task.vid)
        menu.addAction(QStringLiteral("复制视频 ID"), this, &RemoteTaskCard::copyVid);
    if (m_task.isFinished())
        menu.addAction(QStringLiteral("删除这条记录"), this, &RemoteTaskCard::remove);
}

void RemoteTaskCard::copyVid() const
{
    if (m_task.vid)
        QGuiApplication::clipboard()->setText(*m_task.vid);
}

void RemoteTaskCard::remove()
{
    // The list may drop this card while the removal runs; keep the id.
    const QString id = m_task.id;
    // removeTask gets the local copy, so it does not read from this card after the list drops it.
    m_remote->removeTask(id);
}
