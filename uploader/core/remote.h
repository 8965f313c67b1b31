#pragma once

#include "uploader/core/remotetask.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>
#include <optional>

class EncoderRun;

// The remote mode: runs one `tavo-encoder watch` child while switched on with a folder and a
// login, turns its event lines into a status line and the task list, and reconnects with a
// growing pause after unexpected ends.
class Remote : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool enabled READ enabled WRITE setEnabled NOTIFY changed)
    Q_PROPERTY(QString folder READ folder WRITE setFolder NOTIFY changed)
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY changed)
    Q_PROPERTY(QString status READ status NOTIFY changed)
    Q_PROPERTY(QDateTime lastBeat READ lastBeatOrNull NOTIFY changed)

public:
    static constexpr int firstRetry = 10;
    static constexpr int longestRetry = 120;
    static constexpr int healthySeconds = 60;
    // Texts of the folder panel that the interface opens for `folder`.
    static inline const QString folderPanelButton = QStringLiteral("选择监控文件夹");
    static inline const QString folderPanelMessage = QStringLiteral("选百度网盘（或别的下载软件）保存视频的文件夹");

    // Loads the settings and the task history; starts nothing.
    explicit Remote(QObject *parent = nullptr);
    ~Remote() override;

    bool enabled() const { return enabled_; }
    void setEnabled(bool value);
    QString folder() const { return folder_; }
    void setFolder(const QString &value);
    QString name() const { return name_; }
    void setName(const QString &value);
    QString status() const { return status_; }
    std::optional<QDateTime> lastBeat() const { return lastBeat_; }
    QDateTime lastBeatOrNull() const { return lastBeat_.value_or(QDateTime()); }
    const QList<RemoteTask> &tasks() const { return tasks_; }
    bool isRunning() const;

    void setOnSessionExpired(std::function<void()> callback) { onSessionExpired_ = std::move(callback); }
    // Milliseconds per second of every pause and check; tests shorten it.
    void setSecondMs(int ms) { secondMs_ = ms; }

    // Called after each successful refresh; restarts unless the same login already runs.
    void apply(const QString &server, const QString &session);
    // Pauses open tasks, saves the history and asks the child to end.
    void stop();

    // One event line of the child.
    void handle(const QByteArray &line);
    void applyTask(const QJsonObject &event);
    void saveTasks();
    void clearTaskHistory();
    void removeTask(const QString &id);

signals:
    void changed();

private:
    void restart();
    void launchFailed(const QString &why);
    void ended(EncoderRun *run, bool bySignal, int code);
    void setStatus(const QString &value);
    void retryAfter(int seconds);
    QString computerId() const;

    bool enabled_ = false;
    QString folder_;
    QString name_;
    QString status_;
    std::optional<QDateTime> lastBeat_;
    QList<RemoteTask> tasks_;

    QPointer<EncoderRun> process_;
    QString server_;
    QString session_;
    bool stopping_ = false;
    int retryDelay_ = firstRetry;
    int secondMs_ = 1000;
    std::function<void()> onSessionExpired_;
};
