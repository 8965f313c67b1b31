#include "uploader/core/app_delegate.h"

#include "uploader/core/app_model.h"
#include "uploader/core/desktop/quit_signals.h"

#include <QCoreApplication>
#include <QTimer>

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
    if (askWhileRunning(kLogoutInformative, {kKeepButton, kLogoutButton}).value_or(1) == 0)
        return false;
    // The session may have expired while the question was up; the jobs then go on.
    if (!m_model || !m_model->loggedIn())
        return false;
    m_model->logout();
    return true;
}

std::optional<int> AppDelegate::askWhileRunning(const QString &informative, const QStringList &buttons)
{
    Queue *queue = m_model->queue();
    for (;;) {
        const int running = queue->running();
        if (running == 0)
            return std::nullopt;
        // Jobs go on while the question waits: it follows their count, and goes when the last one ends
        // (checked once the queue has started what it starts next).
        const QMetaObject::Connection watch = connect(queue, &Queue::changed, this, [this] {
            QTimer::singleShot(0, this, [this] {
                if (!m_asking || !m_model)
                    return;
                if (const int now = m_model->queue()->running(); now == 0)
                    m_question->withdraw();
                else
                    m_question->setMessage(message(now));
            });
        });
        m_asking = true;
        const int answer = m_question->ask(message(running), informative, buttons);
        m_asking = false;
        disconnect(watch);
        if (answer != QuitQuestion::kWithdrawn)
            return answer;
    }
}

QString AppDelegate::message(int running) { return QStringLiteral("还有 %1 个视频正在处理").arg(running); }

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
