/*
 * Decides whether the application may quit while videos are still being processed, and stops the
 * queue and remote agent before quitting. shouldTerminate() asks the person only when work is
 * running. A quit signal from the system skips the question, pauses and stops the work, then calls
 * quit_, which is QCoreApplication::quit unless another function was passed in.
 */
#include "uploader/core/appdelegate.h"

#include "uploader/core/appmodel.h"
#include "uploader/core/quitsignals.h"

#include <QCoreApplication>

AppDelegate::AppDelegate(std::unique_ptr<QuitQuestion> question, std::function<void()> quit, QObject *parent)
    : QObject(parent), question_(std::move(question)), quit_(quit ? std::move(quit) : [] { QCoreApplication::quit(); })
{}

bool AppDelegate::shouldTerminate()
{
    // With no model there is nothing to stop, so quitting goes ahead.
    if (!model_)
        return true;
    const int running = model_->queue()->running();
    if (running == 0) {
        model_->remote()->stop();
        return true;
    }
    const QString message = QStringLiteral("还有 %1 个视频正在处理").arg(running);
    // Answer 0 is keepButton, the first button listed, so quitting is cancelled and the work
    // continues.
    if (question_->ask(message, informative, {keepButton, pauseButton}) == 0)
        return false;
    pauseAndStop();
    return true;
}

void AppDelegate::pauseAndStop()
{
    if (!model_)
        return;
    model_->queue()->shutdown();
    model_->remote()->stop();
}

void AppDelegate::watchQuitSignals()
{
    // The watcher is a child of the delegate, so it lives as long as the delegate does.
    auto *watcher = new QuitSignals(this);
    connect(watcher, &QuitSignals::received, this, [this] {
        pauseAndStop();
        quit_();
    });
}
