#pragma once

#include "uploader/core/quit_question.h"

#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>

class AppModel;

// The application's quit guard: asks before pausing running jobs, stops the remote agent on
// every quit, and quits without asking on SIGTERM or SIGHUP.
class AppDelegate : public QObject
{
    Q_OBJECT

public:
    static inline const QString kKeepButton = QStringLiteral("继续处理");
    static inline const QString kPauseButton = QStringLiteral("暂停并退出");
    static inline const QString kInformative =
        QStringLiteral("现在退出也不会丢：已经转好、已经上传的部分会保留，下次打开软件自动从断点接着做。");

    // Without `quit` the application's event loop is ended.
    explicit AppDelegate(std::unique_ptr<QuitQuestion> question, std::function<void()> quit = {},
                         QObject *parent = nullptr);

    // Set by the shell when the main window appears.
    void setModel(AppModel *model) { m_model = model; }
    // Closing the last window quits, through the guard below.
    static bool quitAfterLastWindowClosed() { return true; }
    // True: quit now (the jobs are paused and the remote agent stopped); false: the quit is cancelled.
    bool shouldTerminate();
    // SIGTERM and SIGHUP quit like the answer "暂停并退出".
    void watchQuitSignals();

private:
    static QString message(int running);
    void pauseAndStop();

    std::unique_ptr<QuitQuestion> m_question;
    std::function<void()> m_quit;
    QPointer<AppModel> m_model;
    bool m_asking = false;
};
