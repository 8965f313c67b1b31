/*
 * The header row above finished jobs: an icon, a title, an item count set from outside, a rule
 * taking the free width, and three buttons. refresh reads the queue to show retry-all with the
 * number of retryable jobs, and clear-failed only when some job has failed; it must be called
 * again as the queue changes. Clearing history asks first through a warning box, and only its
 * confirm button clears both the local queue history and the remote agent's task history.
 */
#include "uploader/main_window/history_header.h"

#include "qt/kit/fonts.h"
#include "qt/kit/theme.h"
#include "qt/widgets/plain_label.h"
#include "qt/widgets/styled_button.h"
#include "uploader/components/dialog_fit.h"
#include "uploader/components/symbol_view.h"
#include "uploader/components/theme_line.h"
#include "uploader/core/app_model.h"
#include "uploader/main_window/card_buttons.h"
#include "uploader/main_window/card_fonts.h"
#include "uploader/main_window/card_frame.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>

namespace {

class Rule : public QWidget
{
public:
    Rule()
    {
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // One pixel high; its colour is read from ThemeLine at each paint, so a theme change shows
        // on the next repaint.
        setFixedHeight(1);
    }

protected:
    void paintEvent(QPaintEvent *) override { QPainter(this).fillRect(rect(), ThemeLine::color()); }
};

}  // namespace

HistoryHeader::HistoryHeader(AppModel *model, QWidget *parent)
    : QWidget(parent), m_model(model), m_countLabel(new QLabel),
      m_retryAll(CardFrame::ghostButton({}, Theme::accent2(), QStringLiteral("arrow.clockwise"))),
      m_clearFailed(CardFrame::ghostButton(QStringLiteral("清除失败的"), Qt::white, QStringLiteral("xmark.bin"))),
      m_clear(CardFrame::ghostButton(QStringLiteral("清空历史"), Theme::bad(), QStringLiteral("trash")))
{
    m_retryAll->setObjectName(QStringLiteral("retryAllButton"));
    m_clearFailed->setObjectName(QStringLiteral("clearFailedButton"));
    m_clear->setObjectName(QStringLiteral("clearButton"));
    auto *title = new QLabel(QStringLiteral("历史记录"));
    PlainLabel::dress(title, Fonts::system(13, Fonts::Weight::Semibold), Theme::text2());
    PlainLabel::dress(m_countLabel, CardFonts::mono(12), Theme::text3());
    m_retryAll->setToolTip(QStringLiteral("把所有失败的任务一次全部重新排队；“重复已停止”的不会重试"));
    m_clearFailed->setToolTip(QStringLiteral("只清掉失败的记录，完成的留着"));

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(6, 0, 6, 0);
    row->setSpacing(10);
    row->addWidget(new SymbolView(QStringLiteral("clock.arrow.circlepath"), 14, Theme::text3()));
    row->addWidget(title);
    row->addWidget(m_countLabel);
    row->addWidget(new Rule, 1);
    row->addWidget(m_retryAll);
    row->addWidget(m_clearFailed);
    row->addWidget(m_clear);

    connect(m_retryAll, &QAbstractButton::clicked, this, &HistoryHeader::retryAll);
    connect(m_clearFailed, &QAbstractButton::clicked, this, [this] { m_model->queue()->clearFailed(); });
    connect(m_clear, &QAbstractButton::clicked, this, &HistoryHeader::confirmClear);
    // Starts at a zero count and with button visibility read from the queue, until the owner sets
    // the real count.
    setCount(0);
    refresh();
}

int HistoryHeader::rowHeight() { return CardButtons::height(); }

void HistoryHeader::setCount(int count)
{
    m_count = count;
    m_countLabel->setText(countText());
}

QString HistoryHeader::countText() const { return QStringLiteral("%1 条").arg(m_count); }

void HistoryHeader::refresh()
{
    Queue *queue = m_model->queue();
    const qsizetype retryable = queue->retryableJobs().size();
    m_retryAll->setText(QStringLiteral("重试全部失败的（%1）").arg(retryable));
    // Hidden when nothing can be retried, so the button never shows a zero.
    m_retryAll->setVisible(retryable > 0);
    const QList<Job *> jobs = queue->jobs();
    // Decided from job states directly rather than from the retryable list, so the two buttons are
    // shown independently.
    m_clearFailed->setVisible(
        std::any_of(jobs.begin(), jobs.end(), [](const Job *job) { return job->state().kind() == JobState::Failed; }));
}

void HistoryHeader::retryAll()
{
    // Does nothing when not logged in; no message is shown.
    if (m_model->loggedIn())
        m_model->queue()->retryAllFailed();
}

void HistoryHeader::confirmClear()
{
    // Once a box has been made and is still referenced, further clicks return at once instead of
    // stacking dialogs.
    if (m_confirm)
        return;
    auto *box = new QMessageBox(this);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setTextFormat(Qt::PlainText);
    box->setIcon(QMessageBox::Warning);
    box->setWindowTitle(QStringLiteral("清空历史"));
    // The count shown is m_count as last given to setCount, not read from the queue.
    box->setText(QStringLiteral("清空全部 %1 条历史记录？").arg(m_count));
    box->setInformativeText(
        QStringLiteral("只删除本机的记录，已经上传到服务器的视频不受影响。正在处理和排队的任务也不会被删除。"));
    DialogFit::message(*box);
    QPushButton *clear = box->addButton(QStringLiteral("清空"), QMessageBox::DestructiveRole);
    QPushButton *cancel = box->addButton(QStringLiteral("取消"), QMessageBox::RejectRole);
    // Cancel is both default and escape, so Enter or Esc never clears.
    box->setDefaultButton(cancel);
    box->setEscapeButton(cancel);
    // The model is the connection's context, so the slot goes away with the model; it captures the
    // model pointer, not this.
    connect(clear, &QAbstractButton::clicked, m_model, [model = m_model] {
        model->queue()->clearHistory();
        model->remote()->clearTaskHistory();
    });
    m_confirm = box;
    m_confirm->setObjectName(QStringLiteral("confirmation"));
    // open() shows the box window-modal and returns at once; the clearing runs later from the
    // button's signal.
    box->open();
}
