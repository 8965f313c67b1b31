#pragma once

#include "uploader/core/quit_question.h"

#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>
#include <optional>

class AppModel;

// The application's quit guard: asks before pausing running jobs, stops the remote agent on
// every quit, and quits without asking on SIGTERM or SIGHUP. While the data folder takes no writes it
// says what quitting would lose and lets the person stay to make room; after a signal the jobs are paused
// first, and staying quits once the files have landed. It guards the logout too, which cancels running jobs
// rather than pausing them.
class AppDelegate : public QObject
{
    Q_OBJECT

public:
    static inline const QString kKeepButton = QStringLiteral("继续处理");
    static inline const QString kPauseButton = QStringLiteral("暂停并退出");
    static inline const QString kInformative =
        QStringLiteral("现在退出也不会丢：已经转好、已经上传的部分会保留，下次打开软件自动从断点接着做。");
    static inline const QString kLogoutButton = QStringLiteral("退出登录");
    static inline const QString kLogoutInformative =
        QStringLiteral("退出登录会取消这些任务：已经转好、已经上传的部分都会删掉，下次要从头再做。");
    // While the data folder takes no writes.
    static inline const QString kUnsavedMessage = QStringLiteral("还有记录没有保存");
    static inline const QString kStayButton = QStringLiteral("先不退出");
    static inline const QString kQuitAnywayButton = QStringLiteral("仍然退出");

    // Without `quit` the application's event loop is ended.
    explicit AppDelegate(std::unique_ptr<QuitQuestion> question, std::function<void()> quit = {},
                         QObject *parent = nullptr);

    // Set by the shell when the main window appears.
    void setModel(AppModel *model) { m_model = model; }
    // True: quit now (the jobs are paused and the remote agent stopped); false: the quit is cancelled.
    bool shouldTerminate();
    // SIGTERM and SIGHUP quit like the answer "暂停并退出"; a second one quits at once.
    void watchQuitSignals();
    // Logs out, asking first while jobs run; true when the session has ended.
    bool requestLogout();

private:
    struct Question {
        QString message;
        QString informative;
        QStringList buttons;
    };
    using Asking = std::function<std::optional<Question>()>;

    // How many jobs the answer concerns; empty when none.
    static QString message(int running, int waiting);
    // Asks while `current` has a question, following it as the jobs and the saves go on: the chosen button's
    // index (0, the first, keeps the application as it is), or nothing once no question is left.
    std::optional<int> ask(const Asking &current);
    // Before a quit: while jobs run, or while the files lack something.
    std::optional<Question> quitQuestion() const;
    // After the jobs are paused: while the files lack something.
    std::optional<Question> unsavedQuestion() const;
    // What quitting now would lose, and why; empty while nothing would be.
    QString lossText() const;
    void pauseAndStop();
    void quitOnSignal();

    std::unique_ptr<QuitQuestion> m_question;
    std::function<void()> m_quit;
    QPointer<AppModel> m_model;
    bool m_asking = false;
    bool m_quitWhenSaved = false;
};
