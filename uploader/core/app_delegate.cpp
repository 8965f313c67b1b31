#include "uploader/core/app_delegate.h"

#include "uploader/core/app_model.h"
#include "uploader/core/desktop/quit_signals.h"

#include <QCoreApplication>
#include <QTimer>
#include <algorithm>

AppDelegate::AppDelegate(std::unique_ptr<QuitQuestion> question, std::function<void()> quit, QObject *parent)
    : QObject(parent), m_question(std::move(question)),
      m_quit(quit ? std::move(quit) : [] { QCoreApplication::quit(); })
{}

bool AppDelegate::shouldTerminate()
{
    if (!m_model)
        return true;
    const std::optional<int> answer = askWhileRunning(kInformative, {kKeepButton, kPauseButton});
    if (!answer) {
        m_model->remote()->stop();
        return true;
    }
    if (*answer == 0)
        return false;
    pauseAndStop();
    return true;
}

bool AppDelegate::requestLogout()
{
    if (!m_model)
        return false;
    // Logging out cancels the waiting jobs too, so they count; a quit keeps them for the next launch.
    if (askWhileRunning(kLogoutInformative, {kKeepButton, kLogoutButton}, true).value_or(1) == 0)
        return false;
    // The session may have expired while the question was up; the jobs then go on.
    if (!m_model || !m_model->loggedIn())
        return false;
    m_model->logout();
    return true;
}

namespace {

int waitingJobs(const Queue &queue)
{
    const QList<Job *> jobs = queue.jobs();
    return int(std::count_if(jobs.begin(), jobs.end(),
                             [](const Job *job) { return job->state().kind() == JobState::Waiting; }));
}

}  // namespace

std::optional<int> AppDelegate::askWhileRunning(const QString &informative, const QStringList &buttons,
                                                bool countWaiting)
{
    Queue *queue = m_model->queue();
    const auto text = [countWaiting](const Queue &q) {
        return message(q.running(), countWaiting ? waitingJobs(q) : 0);
    };
    for (;;) {
        if (text(*queue).isEmpty())
            return std::nullopt;
        // Jobs go on while the question waits: it follows their count, and goes when the last one ends
        // (checked once the queue has started what it starts next).
        const QMetaObject::Connection watch = connect(queue, &Queue::changed, this, [this, text] {
            QTimer::singleShot(0, this, [this, text] {
                if (!m_asking || !m_model)
                    return;
                if (const QString now = text(*m_model->queue()); now.isEmpty())
                    m_question->withdraw();
                else
                    m_question->setMessage(now);
            });
        });
        m_asking = true;
        const int answer = m_question->ask(text(*queue), informative, buttons);
        m_asking = false;
        disconnect(watch);
        if (answer != QuitQuestion::kWithdrawn)
            return answer;
    }
}

QString AppDelegate::message(int running, int waiting)
{
    if (running > 0 && waiting > 0)
        return QStringLiteral("还有 %1 个视频正在处理，%2 个在排队").arg(running).arg(waiting);
    if (running > 0)
        return QStringLiteral("还有 %1 个视频正在处理").arg(running);
    if (waiting > 0)
        return QStringLiteral("还有 %1 个视频在排队").arg(waiting);
    return {};
}

void AppDelegate::pauseAndStop()
{
    if (!m_model)
        return;
    m_model->queue()->shutdown();
    m_model->remote()->stop();
}

void AppDelegate::watchQuitSignals()
{
    auto *watcher = new QuitSignals(this);
    connect(watcher, &QuitSignals::received, this, [this] {
        pauseAndStop();
        m_quit();
    });
}
