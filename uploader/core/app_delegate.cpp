/*
 * Guards quitting and logging out while jobs run or while records cannot be saved.
 * shouldTerminate, requestLogout and the signal path each build a Question from the model's queue
 * and save state. ask shows it through QuitQuestion and rechecks it whenever the queue or the
 * saves change, withdrawing and re-asking once it has changed. An answered quit pauses the queue,
 * stops the remote agent and flushes its saves; a quit with nothing to ask only stops the remote
 * agent. After a signal, staying defers the quit until nothing is left unsaved.
 */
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
    // Before setModel there are no jobs to guard, so the quit proceeds freely.
    if (!m_model)
        return true;
    const std::optional<int> answer = ask([this] { return quitQuestion(); });
    // No question means nothing is running and nothing would be lost.
    if (!answer) {
        m_model->remote()->stop();
        return true;
    }
    // Index 0 is always the stay button (kKeepButton or kStayButton), so it cancels the quit.
    if (*answer == 0)
        return false;
    pauseAndStop();
    return true;
}

namespace {

int waitingJobs(const Queue &queue)
{
    // Only Waiting jobs count here; running ones are counted by the queue itself.
    const QList<Job *> jobs = queue.jobs();
    return int(std::count_if(jobs.begin(), jobs.end(),
                             [](const Job *job) { return job->state().kind() == JobState::Waiting; }));
}

}  // namespace

bool AppDelegate::requestLogout()
{
    if (!m_model)
        return false;
    // Logging out cancels the waiting jobs too, so they count; a quit keeps them for the next launch.
    const auto question = [this]() -> std::optional<Question> {
        const Queue &queue = *m_model->queue();
        const QString text = message(queue.running(), waitingJobs(queue));
        if (text.isEmpty())
            return std::nullopt;
        return Question{text, kLogoutInformative, {kKeepButton, kLogoutButton}};
    };
    // value_or(1) treats "no question" like pressing kLogoutButton, at index 1, so a logout with
    // no jobs goes straight ahead.
    if (ask(question).value_or(1) == 0)
        return false;
    // The session may have expired while the question was up; the jobs then go on.
    if (!m_model || !m_model->loggedIn())
        return false;
    m_model->logout();
    return true;
}

QString AppDelegate::lossText() const
{
    const std::optional<SaveProblem> problem = m_model->saveProblem();
    // Without a save problem, nothing is reported as lost, even if some records are unsaved.
    if (!problem)
        return {};
    const Queue::Unsaved queue = m_model->queue()->unsaved();
    QStringList lost;
    if (queue.finished > 0)
        lost << QStringLiteral("%1 个已经做完的任务的记录").arg(queue.finished);
    if (queue.active > 0)
        lost << QStringLiteral("%1 个还没做完的视频").arg(queue.active);
    if (const int remote = m_model->remote()->unsaved(); remote > 0)
        lost << QStringLiteral("%1 个远程任务的记录").arg(remote);
    if (lost.isEmpty())
        return {};
    // For example, 2 finished and 1 remote record are joined as two items between the reason and
    // the whenSaved part.
    return problem->reason() + QStringLiteral("，现在退出会丢掉") + lost.join(QStringLiteral("、")) +
           QStringLiteral("。先不退出的话，") + problem->whenSaved() + QStringLiteral("会自动保存。");
}

std::optional<AppDelegate::Question> AppDelegate::quitQuestion() const
{
    const int running = m_model->queue()->running();
    // With nothing running, a question appears only if the files lack something.
    if (running == 0)
        return unsavedQuestion();
    // While saves fail, quitting is never said to lose nothing.
    QString informative = lossText();
    if (const std::optional<SaveProblem> problem = m_model->saveProblem(); informative.isEmpty() && problem)
        informative = problem->reason() + QStringLiteral("，新的记录暂时存不进去。");
    return Question{
        message(running, 0), informative.isEmpty() ? kInformative : informative, {kKeepButton, kPauseButton}};
}

std::optional<AppDelegate::Question> AppDelegate::unsavedQuestion() const
{
    const QString loss = lossText();
    if (loss.isEmpty())
        return std::nullopt;
    return Question{kUnsavedMessage, loss, {kStayButton, kQuitAnywayButton}};
}

std::optional<int> AppDelegate::ask(const Asking &current)
{
    // Each withdrawal loops back and asks afresh with whatever question now applies.
    for (;;) {
        const std::optional<Question> question = current();
        if (!question)
            return std::nullopt;
        // Jobs and saves go on while the question waits: it follows them, and goes when it no longer applies
        // (checked once the queue has started what it starts next).
        const auto follow = [this, current, question] {
            // The captured `question` is the one on screen. If only the message changes, for
            // example a job count, it is updated in place. A changed informative text or button
            // set withdraws it, and the loop re-asks.
            QTimer::singleShot(0, this, [this, current, question] {
                // m_asking drops deferred checks that arrive after the answer was given.
                if (!m_asking || !m_model)
                    return;
                const std::optional<Question> now = current();
                if (!now || now->informative != question->informative || now->buttons != question->buttons)
                    m_question->withdraw();
                else
                    m_question->setMessage(now->message);
            });
        };
        // These connections live only while the question is shown.
        const QMetaObject::Connection jobs = connect(m_model->queue(), &Queue::changed, this, follow);
        const QMetaObject::Connection saves = connect(m_model, &AppModel::savesChanged, this, follow);
        m_asking = true;
        const int answer = m_question->ask(question->message, question->informative, question->buttons);
        m_asking = false;
        disconnect(jobs);
        disconnect(saves);
        if (answer != QuitQuestion::kWithdrawn)
            return answer;
        if (!m_model)
            return std::nullopt;
    }
}

QString AppDelegate::message(int running, int waiting)
{
    // For example, message(3, 2) names both counts, message(0, 2) names only the waiting jobs, and
    // message(0, 0) is empty.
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
    // Stopping the queue and the remote agent before flushing means the flushed history already
    // holds their final state.
    m_model->remote()->stop();
    // Like the queue's files: what the history lacks is known before anyone is asked about it.
    m_model->remote()->flushSaves();
}

void AppDelegate::watchQuitSignals()
{
    auto *watcher = new QuitSignals(this);
    connect(watcher, &QuitSignals::received, this, &AppDelegate::quitOnSignal);
}

void AppDelegate::quitOnSignal()
{
    // A second signal, or one with no model, quits immediately.
    if (m_quitWhenSaved || !m_model) {
        m_quit();
        return;
    }
    // The jobs are paused first, so the unsaved question counts only what is left after the pause.
    // value_or(1) quits when nothing is unsaved.
    pauseAndStop();
    if (ask([this] { return unsavedQuestion(); }).value_or(1) != 0) {
        m_quit();
        return;
    }
    // Staying: the paused jobs wait, and the quit the signal asked for comes once the files have landed.
    m_quitWhenSaved = true;
    connect(m_model, &AppModel::savesChanged, this, [this] {
        if (m_quitWhenSaved && m_model && !unsavedQuestion()) {
            m_quitWhenSaved = false;
            m_quit();
        }
    });
}
