#pragma once

#include "uploader/core/records/file_writer.h"
#include "uploader/core/records/remote_history.h"
#include "uploader/core/records/remote_task.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <functional>
#include <optional>

class EncoderRun;

// The remote mode: runs one `tavo-encoder watch` child while switched on with a folder and a
// login, turns its event lines into a status line and the task list, and reconnects with a
// growing pause after unexpected ends.
class Remote : public QObject
{
    Q_OBJECT

public:
    static constexpr int kFirstRetry = 10;
    static constexpr int kLongestRetry = 120;
    static constexpr int kHealthySeconds = 60;
    // Texts of the folder panel that the interface opens for `folder`.
    static inline const QString kFolderPanelButton = QStringLiteral("选择监控文件夹");
    static inline const QString kFolderPanelMessage = QStringLiteral("选百度网盘（或别的下载软件）保存视频的文件夹");

    // Loads the settings and the task history; starts nothing.
    explicit Remote(QObject *parent = nullptr);
    ~Remote() override;

    bool enabled() const { return m_enabled; }
    void setEnabled(bool value);
    QString folder() const { return m_folder; }
    void setFolder(const QString &value);
    QString name() const { return m_name; }
    void setName(const QString &value);
    QString status() const { return m_status; }
    std::optional<QDateTime> lastBeat() const { return m_lastBeat; }
    const QList<RemoteTask> &tasks() const { return m_tasks; }
    bool isRunning() const;
    // Why the history cannot be saved; nothing while it can.
    std::optional<SaveProblem> saveProblem() const { return m_saveProblem; }
    // The finished tasks the history file lacks while it cannot be saved.
    int unsaved() const;

    void setOnSessionExpired(std::function<void()> callback) { m_onSessionExpired = std::move(callback); }
    // Milliseconds per second of every pause, and of the health check unless set below; tests
    // shorten it.
    void setSecondMs(int ms) { m_secondMs = ms; }
    // Milliseconds a child must run before the pause starts over; tests set it apart from the
    // pauses, so that a loaded machine cannot make a child that dies at once look healthy.
    void setHealthyMs(int ms) { m_healthyMs = ms; }

    // Called after each successful refresh; restarts unless the same login already runs.
    void apply(const QString &server, const QString &session);
    // Pauses open tasks, saves the history and asks the child to end.
    void stop();

    // One event line of the child.
    void handle(const QByteArray &line);
    void applyTask(const QJsonObject &event);
    // Writes the history on a thread of its own; a failed write is tried again until it lands.
    void saveTasks();
    // Returns once the history saved so far has landed or failed.
    void flushSaves();
    void clearTaskHistory();
    void removeTask(const QString &id);

signals:
    void changed();
    // The history could not be saved, or can again.
    void savesChanged();

private:
    void restart();
    void launchFailed(const QString &why);
    void ended(EncoderRun *run, bool bySignal, int code);
    void setStatus(const QString &value);
    void retryAfter(int seconds);
    QString computerId() const;

    bool m_enabled = false;
    QString m_folder;
    QString m_name;
    QString m_status;
    std::optional<QDateTime> m_lastBeat;
    QList<RemoteTask> m_tasks;
    // The ids of the tasks in the history file on disk.
    QSet<QString> m_saved;
    std::optional<SaveProblem> m_saveProblem;

    QPointer<EncoderRun> m_process;
    QString m_server;
    QString m_session;
    bool m_stopping = false;
    int m_retryDelay = kFirstRetry;
    int m_secondMs = 1000;
    std::optional<int> m_healthyMs;
    std::function<void()> m_onSessionExpired;
    // Its end writes what is still asked for.
    FileWriter m_files;
};
