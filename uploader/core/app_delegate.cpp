#include "uploader/core/app_delegate.h"

#include "uploader/core/app_model.h"
#include "uploader/core/desktop/quit_signals.h"

#include <QCoreApplication>

AppDelegate::AppDelegate(std::unique_ptr<QuitQuestion> question, std::function<void()> quit, QObject *parent)
    : QObject(parent), m_question(std::move(question)),
      m_quit(quit ? std::move(quit) : [] { QCoreApplication::quit(); })
{}

bool AppDelegate::shouldTerminate()
{
    if (!m_model)
        return true;
    const int running = m_model->queue()->running();
    if (running == 0) {
        m_model->remote()->stop();
        return true;
    }
    const QString message = QStringLiteral("还有 %1 个视频正在处理").arg(running);
    if (m_question->ask(message, kInformative, {kKeepButton, kPauseButton}) == 0)
        return false;
    pauseAndStop();
    return true;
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
