/*
 * Shows one queue job as a card: a title (an editable field while a local file waits, a label
 * otherwise), a meta line, a stage line, a progress bar, a status text and the buttons that fit
 * the job's state. setJob swaps the watched job, saving any pending title edit first and
 * reconnecting Job::changed to refresh. refresh sets the text and visibility of every part from
 * the job's state and ends in relayout, which places the parts in the rows CardLayout gives and
 * lines the visible buttons up from the right edge. A typed title goes into the job at once but
 * reaches the queue's pending list only through saveTitle: on Return, on focus loss or on a job
 * switch. heightFor and estimatedHeight give heights without a card, using the same column and
 * actions-width rules as relayout.
 */
#include "uploader/main_window/job_card.h"

#include "qt/kit/fonts.h"
#include "qt/kit/rounded_box.h"
#include "qt/kit/theme.h"
#include "qt/widgets/plain_label.h"
#include "qt/widgets/styled_button.h"
#include "uploader/components/eliding_label.h"
#include "uploader/components/flow_progress.h"
#include "uploader/core/app_model.h"
#include "uploader/core/job.h"
#include "uploader/core/queue.h"
#include "uploader/main_window/card_buttons.h"
#include "uploader/main_window/card_fonts.h"
#include "uploader/main_window/card_layout.h"
#include "uploader/main_window/file_reveal.h"
#include "uploader/main_window/job_card_text.h"
#include "uploader/main_window/stage_line.h"

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <array>

namespace {

const QString kCopyId = QStringLiteral("复制 ID");
const QString kCancel = QStringLiteral("取消");
const QString kRetry = QStringLiteral("重试");
const QString kRemove = QStringLiteral("删除这条记录");

QFont speedFont() { return CardFonts::mono(12, true); }

// The focused title's plate, as the settings' fields look: it reaches past the text on the left so the
// text stays in line with the meta line below it.
constexpr int kPlateLeft = 6;
constexpr int kPlateRight = 2;
constexpr int kPlateHeight = 3;
constexpr double kPlateRadius = 7;

// The width kept beside the text column for each state's buttons: the copy button for Done, the
// cancel button for Waiting and Running, and retry plus the icon-only trash in one row for Failed
// and Cancelled. A kind outside the switch gets no room.
int actionsWidthFor(JobState::Kind kind)
{
    switch (kind) {
    case JobState::Done: return CardButtons::width(kCopyId);
    case JobState::Waiting:
    case JobState::Running: return CardButtons::width(kCancel);
    case JobState::Failed:
    case JobState::Cancelled:
        return CardButtons::rowWidth({CardButtons::width(kRetry), CardButtons::width({}, QStringLiteral("trash"))});
    }
    return 0;
}

// Decides which rows the card has: stages for every state but Waiting, progress only while
// Running. Both heightFor and relayout build the column here, so a height computed without a card
// agrees with the laid-out card.
CardLayout::Column columnFor(const Job &job, const CardStatus &status)
{
    const JobState::Kind kind = job.state().kind();
    CardLayout::Column column;
    column.stages = kind != JobState::Waiting;
    column.progress = kind == JobState::Running;
    column.status = status;
    return column;
}

}  // namespace

JobCard::JobCard(Queue *queue, AppModel *model, QWidget *parent)
    : CardFrame(parent), m_queue(queue), m_model(model), m_titleEdit(new QLineEdit(this)),
      m_title(new ElidingLabel(Qt::ElideRight, this)), m_speed(new QLabel(this)),
      m_meta(new ElidingLabel(Qt::ElideMiddle, this)), m_stages(new StageLine(this)),
      m_progress(new FlowProgress(0, false, {}, this)), m_status(new QLabel(this)),
      m_copy(ghostButton(kCopyId, Theme::ok())), m_cancel(ghostButton(kCancel, Qt::white)),
      m_retry(ghostButton(kRetry, Theme::accent2())),
      m_trash(ghostButton({}, Qt::white, QStringLiteral("trash"), QStringLiteral("删除")))
{
    m_titleEdit->setObjectName(QStringLiteral("titleEdit"));
    m_progress->setObjectName(QStringLiteral("progress"));
    m_stages->setObjectName(QStringLiteral("stageLine"));
    m_status->setObjectName(QStringLiteral("statusLabel"));
    addPointerLight();
    m_titleEdit->setPlaceholderText(QStringLiteral("标题"));
    m_titleEdit->setAccessibleName(QStringLiteral("标题"));
    m_titleEdit->setFrame(false);
    m_titleEdit->setFont(CardLayout::titleFont());
    m_titleEdit->setAcceptDrops(false);
    QPalette palette = m_titleEdit->palette();
    palette.setColor(QPalette::Base, Qt::transparent);
    palette.setColor(QPalette::Text, Qt::white);
    palette.setColor(QPalette::PlaceholderText, Theme::text3());
    m_titleEdit->setPalette(palette);
    PlainLabel::dress(m_title, CardLayout::titleFont(), Qt::white);
    PlainLabel::dress(m_speed, speedFont(), Theme::accent2());
    PlainLabel::dress(m_meta, CardLayout::metaFont(), Theme::text3());
    PlainLabel::dress(m_status, CardLayout::statusFont(false), Theme::text3());
    m_status->setWordWrap(true);
    m_status->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // ghostButton makes the buttons without this card as parent, so each is adopted here and kept
    // hidden until refresh decides which apply.
    for (StyledButton *button : {m_copy, m_cancel, m_retry, m_trash}) {
        button->setParent(this);
        button->hide();
    }

    // textChanged, not textEdited: assistive tools set the text as a whole. The job gets the title without
    // surrounding blanks (blanks alone are no title); the field keeps what is typed.
    connect(m_titleEdit, &QLineEdit::textChanged, this, [this](const QString &text) {
        const QString title = text.trimmed();
        // Only a waiting job takes a new title, and only a real change marks it edited. When
        // refresh puts the job's own title into the field, the trimmed text equals it, so no save
        // starts.
        if (m_job && m_job->state().kind() == JobState::Waiting && m_job->title() != title) {
            m_job->setTitle(title);
            m_titleEdited = true;
            // Set whole from outside the field (an assistive tool): the edit is made.
            if (!m_titleEdit->hasFocus())
                saveTitle();
        }
    });
    // Return is one of the points where an edit counts as made.
    connect(m_titleEdit, &QLineEdit::returnPressed, this, &JobCard::saveTitle);
    // The filter sees the field's focus changes, to save on focus-out and to repaint the plate.
    m_titleEdit->installEventFilter(this);
    connect(m_copy, &QAbstractButton::clicked, this, [this] {
        if (m_job)
            copy(m_job->state().vid());
    });
    connect(m_cancel, &QAbstractButton::clicked, this, [this] {
        if (m_job)
            m_queue->cancel(m_job);
    });
    connect(m_retry, &QAbstractButton::clicked, this, &JobCard::retry);
    connect(m_trash, &QAbstractButton::clicked, this, &JobCard::remove);
}

void JobCard::setJob(Job *job)
{
    if (job == m_job)
        return;
    // Saved before m_job changes, since saveTitle checks the state of the job the edit belongs to.
    saveTitle();
    // The old job's changes must no longer refresh this card once it shows another one.
    disconnect(m_watch);
    m_job = job;
    forgetHover();
    if (job)
        m_watch = connect(job, &Job::changed, this, &JobCard::refresh);
    refresh();
}

int JobCard::heightFor(const Job &job, int width)
{
    // The real status text is measured, so a long failure reason that wraps gives a taller card
    // than estimatedHeight does.
    const CardStatus status = JobCardText::status(job);
    return CardLayout::height(columnFor(job, status),
                              CardFrame::columnWidth(width, actionsWidthFor(job.state().kind())));
}

int JobCard::estimatedHeight(JobState::Kind kind, int width)
{
    // Shared by every card: one width is cached at a time, and a call with another width
    // recomputes all five heights. Two calls at width 400 compute once; calls alternating 400 and
    // 380 recompute each time.
    static int knownWidth = -1;
    static std::array<int, 5> heights{};
    if (width != knownWidth) {
        knownWidth = width;
        for (int k = 0; k < int(heights.size()); ++k) {
            CardLayout::Column column;
            // Each index is taken as a JobState::Kind, with the same row rules as columnFor; the
            // status stays default, the single-line case.
            column.stages = k != JobState::Waiting;
            column.progress = k == JobState::Running;
            heights[k] = CardLayout::height(column, CardFrame::columnWidth(width, actionsWidthFor(JobState::Kind(k))));
        }
    }
    // A kind outside the table reads the last entry instead of running past the array.
    return heights[std::clamp(int(kind), 0, int(heights.size()) - 1)];
}

void JobCard::refresh()
{
    if (!m_job)
        return;
    const Job &job = *m_job;
    const JobState state = job.state();
    const JobState::Kind kind = state.kind();
    const bool link = !job.isFileUrl();
    // Changes of the job shown move; a card handed another job shows it at once.
    const bool same = m_shown == m_job.data();
    m_shown = m_job.data();

    const QString kindSymbol = link ? QStringLiteral("globe") : QStringLiteral("film");
    switch (kind) {
    case JobState::Done: setIcon(QStringLiteral("checkmark"), Theme::ok(), same); break;
    case JobState::Failed: setIcon(QStringLiteral("exclamationmark"), Theme::bad(), same); break;
    case JobState::Cancelled: setIcon(QStringLiteral("xmark"), Theme::text3(), same); break;
    case JobState::Waiting: setIcon(kindSymbol, Theme::text2(), same); break;
    case JobState::Running: setIcon(kindSymbol, std::nullopt, same); break;
    }

    // Only a waiting local file has an editable title; a link keeps the label even while it waits.
    const bool editable = kind == JobState::Waiting && !link;
    m_titleEdit->setVisible(editable);
    m_title->setVisible(!editable);
    // Compared trimmed, so what is being typed survives: a field holding "Trip " trims to "Trip",
    // equal to the job's title, and keeps its trailing blank.
    if (editable && m_titleEdit->text().trimmed() != job.title())
        m_titleEdit->setText(job.title());
    m_title->setFullText(job.displayTitle());
    m_speed->setText(kind == JobState::Running ? job.speed() : QString());
    m_speed->setVisible(!m_speed->text().isEmpty());
    m_meta->setFullText(JobCardText::meta(job));

    m_stages->setVisible(kind != JobState::Waiting);
    m_stages->setJob(link, StageLine::currentStep(job.stageKey(), job.stage()), kind == JobState::Running, same,
                     kind == JobState::Failed ? StageLine::failedStep(link, job.stageKey(), job.stage()) : QString());
    m_progress->setVisible(kind == JobState::Running);
    // With no progress yet (0 or below) the bar runs indeterminate rather than showing an empty
    // bar.
    m_progress->setIndeterminate(job.progress() <= 0);
    m_progress->setValue(job.progress());

    CardLayout::showStatus(m_status, JobCardText::status(job));

    m_copy->setVisible(kind == JobState::Done);
    // Cancel follows state.isActive() rather than a single kind.
    m_cancel->setVisible(state.isActive());
    // From the state, not from what is on screen: a card may be made before its window shows.
    const bool finishedBadly = kind == JobState::Failed || kind == JobState::Cancelled;
    m_retry->setVisible(finishedBadly);
    m_trash->setVisible(finishedBadly);

    setLit(kind == JobState::Running);
    setAccentBar(kind == JobState::Running);
    setAccessibleName(job.displayTitle());
    // Running, the percentage changes it often: told only when it does.
    if (const QString description = JobCardText::stateDescription(job); description != accessibleDescription())
        setAccessibleDescription(description);
    // Visibility changed above decides the row heights and which buttons take room, so layout
    // comes last.
    relayout();
}

void JobCard::resizeEvent(QResizeEvent *event)
{
    CardFrame::resizeEvent(event);
    relayout();
}

int JobCard::actionsWidth() const { return m_job ? actionsWidthFor(m_job->state().kind()) : 0; }

void JobCard::relayout()
{
    if (!m_job)
        return;
    const CardLayout::Column column = columnFor(*m_job, JobCardText::status(*m_job));
    const int left = columnLeft();
    const int w = columnWidth(width(), actionsWidth());
    const CardLayout::Rows rows = CardLayout::rows(column, w);

    const int speedWidth = !m_speed->isHidden() ? m_speed->sizeHint().width() : 0;
    // The title gives up the speed's width plus an 8 px gap: at w = 300 with a 60 px speed the
    // title gets 232 px, and with no speed it gets all 300.
    const int titleWidth = std::max(0, w - (speedWidth > 0 ? speedWidth + 8 : 0));
    m_titleEdit->setGeometry(left, rows.title.y(), titleWidth, rows.title.height());
    m_title->setGeometry(left, rows.title.y(), titleWidth, rows.title.height());
    m_speed->setGeometry(left + w - speedWidth, rows.title.y(), speedWidth, rows.title.height());
    m_meta->setGeometry(left, rows.meta.y(), w, rows.meta.height());
    m_stages->setGeometry(left, rows.stages.y(), w, rows.stages.height());
    m_progress->setGeometry(left, rows.progress.y(), w, rows.progress.height());
    m_status->setGeometry(left, rows.status.y(), w, rows.status.height());

    // Buttons are placed right to left from kPadding inside the right edge, 8 px apart and
    // kPadding from the top. Trash is first in the list, so it ends up rightmost and retry stands
    // to its left.
    int x = width() - kPadding;
    for (StyledButton *button : {m_trash, m_retry, m_cancel, m_copy}) {
        if (button->isHidden())
            continue;
        const QSize size = button->sizeHint();
        x -= size.width();
        button->setGeometry(x, kPadding, size.width(), size.height());
        x -= 8;
    }
}

void JobCard::saveTitle()
{
    // The flag is cleared before saving, so Return followed by focus loss saves once.
    if (!m_titleEdited)
        return;
    m_titleEdited = false;
    // If the job left Waiting meanwhile, no save is made; the title already set on the job stays.
    if (m_job && m_job->state().kind() == JobState::Waiting)
        m_queue->savePending();
}

bool JobCard::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_titleEdit && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) {
        if (event->type() == QEvent::FocusOut)
            saveTitle();
        // The plate's area is repainted on both focus changes, so it appears when the field gains
        // focus and disappears when it loses it.
        update(plateAroundTitle());
    }
    return CardFrame::eventFilter(watched, event);
}

QRect JobCard::plateAroundTitle() const
{
    // The plate reaches 6 px left, 2 px right and 3 px above and below the field: a field at (10,
    // 20, 200 × 24) gives (4, 17, 208 × 30).
    return m_titleEdit->geometry().adjusted(-kPlateLeft, -kPlateHeight, kPlateRight, kPlateHeight);
}

QRect JobCard::titlePlate() const
{
    return m_titleEdit->isHidden() || !m_titleEdit->hasFocus() ? QRect() : plateAroundTitle();
}

void JobCard::paintEvent(QPaintEvent *event)
{
    // The plate is painted after the frame, so it sits on top of the card's background.
    CardFrame::paintEvent(event);
    if (const QRect plate = titlePlate(); !plate.isEmpty()) {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        RoundedBox::paint(p, QRectF(plate), kPlateRadius, Theme::white(0.06), Theme::accent());
    }
}

// While editable, the field's raw text, blanks included; otherwise the label's full text, not the
// elided one.
QString JobCard::titleText() const { return titleEditable() ? m_titleEdit->text() : m_title->fullText(); }
bool JobCard::titleEditable() const { return !m_titleEdit->isHidden(); }
QString JobCard::metaText() const { return m_meta->fullText(); }
QString JobCard::statusText() const { return m_status->text(); }

QStringList JobCard::actionTexts() const
{
    QStringList texts;
    for (StyledButton *button : {m_copy, m_cancel, m_retry, m_trash}) {
        if (!button->isHidden())
            texts.append(button->text().isEmpty() ? button->accessibleName() : button->text());
    }
    return texts;
}

StyledButton *JobCard::action(const QString &text) const
{
    for (StyledButton *button : {m_copy, m_cancel, m_retry, m_trash}) {
        if (!button->isHidden() && (button->text() == text || button->accessibleName() == text))
            return button;
    }
    return nullptr;
}

void JobCard::fillMenu(QMenu &menu)
{
    if (!m_job)
        return;
    // The actions may fire after the job is gone; the guarded pointer makes them do nothing then.
    QPointer<Job> job = m_job;
    if (job->isFileUrl()) {
        menu.addAction(QStringLiteral("在文件管理器中显示"), this, [job] {
            if (job)
                FileReveal::reveal(job->localPath());
        });
    } else {
        menu.addAction(QStringLiteral("复制链接"), this, [this, job] {
            if (job)
                copy(job->url());
        });
    }
    const JobState state = job->state();
    if (state.kind() == JobState::Done) {
        menu.addAction(QStringLiteral("复制视频 ID"), this, [this, job] {
            if (job)
                copy(job->state().vid());
        });
    }
    // Removal is offered only for finished jobs; a running one is left to the Cancel button.
    if (state.isFinished()) {
        menu.addSeparator();
        menu.addAction(kRemove, this, &JobCard::remove);
    }
}

void JobCard::copy(const QString &text) const { QGuiApplication::clipboard()->setText(text); }

void JobCard::retry()
{
    // Nothing happens unless the model reports a login.
    if (!m_job || !m_model->loggedIn())
        return;
    const QWidget *focused = QApplication::focusWidget();
    // Checked before the retry, since the retry changes the list and the card's contents.
    const bool hadFocus = focused && (focused == this || isAncestorOf(focused));
    // The copy takes the old job's place in the queue.
    const qsizetype place = m_queue->jobs().indexOf(m_job.data());
    m_queue->retry(m_job);
    // The copy is looked up at the old index; if the list got shorter, no focus is asked for.
    if (hadFocus && place >= 0 && place < m_queue->jobs().size())
        emit focusWanted(m_queue->jobs().at(place));
}

void JobCard::remove()
{
    if (m_job)
        m_queue->remove(m_job);
}
