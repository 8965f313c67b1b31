/*
 * Shows the queue title, four counters, and the collector and add buttons, and keeps them current
 * through refresh, which the owner calls when the model changes. The constructor calls refresh
 * once so the first paint shows real numbers. The buttons only re-emit their clicks as the
 * header's signals. The waiting, done and failed counters are counted from the job states, while
 * the running counter comes from the queue itself.
 */
#include "uploader/main_window/main_header.h"

#include "qt/kit/fonts.h"
#include "qt/kit/glow_button_style.h"
#include "qt/kit/theme.h"
#include "qt/widgets/plain_label.h"
#include "qt/widgets/styled_button.h"
#include "uploader/components/stat.h"
#include "uploader/core/app_model.h"
#include "uploader/main_window/card_frame.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

// Counts jobs whose state kind equals kind exactly; count_if's difference type is narrowed to int.
int countIn(const QList<Job *> &jobs, JobState::Kind kind)
{
    return int(std::count_if(jobs.begin(), jobs.end(), [kind](const Job *job) { return job->state().kind() == kind; }));
}

}  // namespace

MainHeader::MainHeader(AppModel *model, QWidget *parent)
    : QWidget(parent), m_model(model), m_running(new Stat(QStringLiteral("处理中"), 0, Theme::accent2(), false)),
      m_waiting(new Stat(QStringLiteral("等待"), 0, Theme::text2(), false)),
      m_done(new Stat(QStringLiteral("完成"), 0, Theme::ok(), false)),
      m_failed(new Stat(QStringLiteral("失败"), 0, Theme::bad(), false)),
      m_collector(CardFrame::ghostButton(QStringLiteral("豆瓣采集"), Qt::white, QStringLiteral("film.stack"))),
      m_add(new StyledButton(QStringLiteral("添加视频"), GlowButtonStyle(false).look()))
{
    // The names let each counter and button be looked up with findChild.
    m_running->setObjectName(QStringLiteral("running"));
    m_waiting->setObjectName(QStringLiteral("waiting"));
    m_done->setObjectName(QStringLiteral("done"));
    m_failed->setObjectName(QStringLiteral("failed"));
    m_collector->setObjectName(QStringLiteral("collectorButton"));
    m_add->setObjectName(QStringLiteral("addButton"));
    auto *title = new QLabel(QStringLiteral("任务队列"));
    PlainLabel::dress(title, Fonts::rounded(24, Fonts::Weight::Heavy), Qt::white);
    m_collector->setToolTip(QStringLiteral("用内置浏览器登录豆瓣、手动搜索，把影片、演员资料和海报采集到内部资料库"));
    m_add->setSymbol(QStringLiteral("plus"));

    auto *stats = new QHBoxLayout;
    stats->setSpacing(14);
    for (Stat *stat : {m_running, m_waiting, m_done, m_failed})
        stats->addWidget(stat);
    stats->addStretch();
    auto *left = new QVBoxLayout;
    left->setSpacing(4);
    left->addWidget(title);
    left->addLayout(stats);

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(6, 0, 6, 0);
    row->setSpacing(14);
    row->addLayout(left);
    row->addStretch(1);
    row->addWidget(m_collector);
    row->addWidget(m_add);

    connect(m_collector, &QAbstractButton::clicked, this, &MainHeader::collectorRequested);
    connect(m_add, &QAbstractButton::clicked, this, &MainHeader::addRequested);
    refresh();
}

void MainHeader::refresh()
{
    const Queue *queue = m_model->queue();
    const QList<Job *> jobs = queue->jobs();
    // Taken from the queue rather than counted from job states like the other three counters.
    const int running = queue->running();
    // The running counter pulses only while at least one job runs.
    m_running->setPulse(running > 0);
    m_running->setValue(running);
    m_waiting->setValue(countIn(jobs, JobState::Waiting));
    m_done->setValue(countIn(jobs, JobState::Done));
    m_failed->setValue(countIn(jobs, JobState::Failed));
    // The counters are drawn by hand; assistive tools read them by name.
    for (const auto &[stat, label] : {std::pair{m_running, "处理中"}, std::pair{m_waiting, "等待"},
                                      std::pair{m_done, "完成"}, std::pair{m_failed, "失败"}})
        stat->setAccessibleName(QStringLiteral("%1 %2").arg(QString::fromUtf8(label)).arg(stat->value()));

    const auto &me = m_model->me();
    // The collector shows only for a signed-in user holding the meta.manage permission; with no
    // user it stays hidden.
    m_collector->setVisible(me && me->can(QStringLiteral("meta.manage")));
    // Until the server config has loaded, the add button is disabled and drawn without its glow;
    // MainWindow::choose and drop also refuse while it is missing.
    const bool ready = m_model->config().has_value();
    m_add->setLook(GlowButtonStyle(ready).look());
    m_add->setEnabled(ready);
}
