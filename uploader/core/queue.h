#pragma once

#include "uploader/core/desktop/sleep_inhibitor.h"
#include "uploader/core/encoder_run.h"
#include "uploader/core/history_record.h"
#include "uploader/core/job.h"
#include "uploader/core/records/file_writer.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>

// The local job queue: waiting, running and finished jobs, the encoder children that run them,
// and the history and pending files.
class Queue : public QObject
{
    Q_OBJECT

public:
    static constexpr int kShutdownWaitMs = 8000;

    // Loads both files; starts nothing and writes nothing. Without an inhibitor the desktop
    // bus one is used.
    explicit Queue(std::unique_ptr<SleepInhibitor> inhibitor = {}, QObject *parent = nullptr);
    ~Queue() override;

    QList<Job *> jobs() const { return m_jobs; }
    QList<Job *> ordered() const;
    QList<Job *> retryableJobs() const;
    int concurrency() const { return m_concurrency; }
    void setConcurrency(int value);
    int running() const;

    QString server() const { return m_server; }
    void setServer(const QString &value) { m_server = value; }
    QString session() const { return m_session; }
    void setSession(const QString &value) { m_session = value; }
    void setOnSessionExpired(std::function<void()> callback) { m_onSessionExpired = std::move(callback); }

    static QString helperURL();
    static QStringList extractLinks(const QString &text);
    static JobOptions numbered(const JobOptions &options, int index);
    // Prunes the work folder; touches no queue state, so it may run on any thread.
    static void cleanStaleWork();

    void add(const QList<QUrl> &urls, const JobOptions &options);
    int add(const QString &links, const QString &referer, const JobOptions &options);

    void pump();
    void saveHistory();
    void savePending();
    void cancel(Job *job);
    void retry(Job *job);
    void remove(Job *job);
    int retryAllFailed();
    void clearFailed();
    void clearHistory();
    void cancelAll();
    // Pauses every running job for the next launch; returns once the children have ended or
    // after the wait.
    void shutdown();
    void setShutdownWait(int ms) { m_shutdownWait = ms; }
    // Returns once the files saved so far are on disk, or wait behind one that failed; they are written on a
    // thread of their own.
    void flushSaves();

    // Why the files cannot be saved; nothing while they can. A failed save is tried again until it lands.
    std::optional<SaveProblem> saveProblem() const { return m_saveProblem; }
    // What the files on disk lack: finished jobs that would be lost or come back to run again, and jobs still
    // to do that a launch would not find.
    struct Unsaved {
        int finished = 0;
        int active = 0;
    };
    Unsaved unsaved() const;

signals:
    void changed();
    // The files could not be saved, or can again, or what they lack changed while they cannot.
    void savesChanged();

private:
    void start(Job *job);
    void handle(Job *job, const QByteArray &line);
    void finish(Job *job);
    void ended(Job *job, EncoderRun *run, const EncoderRun::Exit &exit);
    QList<Job *> finishedNewestFirst() const;
    void append(Job *job);
    void dispose(Job *job);
    void removeWhere(const std::function<bool(const Job *)> &match);
    bool hasLiveChild() const;
    // The job's finish goes to the journal, which writeJournal() makes durable before the long history
    // is rewritten.
    void remember(const Job *job);
    void writeJournal();
    // Emits changed() now, or once the journal holds every finish so far.
    void tell();
    void historyLanded(quint64 upTo);
    // Each save's outcome, on this thread.
    void landed(const std::function<void()> &apply);
    void setSaveProblem(const std::optional<SaveProblem> &problem);

    QList<Job *> m_jobs;
    int m_concurrency = 1;
    QString m_server;
    QString m_session;
    std::function<void()> m_onSessionExpired;
    std::unique_ptr<SleepInhibitor> m_inhibitor;
    bool m_activity = false;
    bool m_shuttingDown = false;
    int m_shutdownWait = kShutdownWaitMs;
    // Finished jobs that history.json on disk may still lack, each with the number of its finish.
    struct Unlanded {
        quint64 number;
        HistoryRecord record;
    };
    QList<Unlanded> m_unlanded;
    // The history record of each finished job, made when it finished or at the first save after the start.
    QHash<QUuid, HistoryRecord> m_records;
    quint64 m_finishes = 0;
    // The ids in finished.json and pending.json on disk.
    QSet<QUuid> m_journalOnDisk;
    QSet<QUuid> m_pendingOnDisk;
    std::optional<SaveProblem> m_saveProblem;
    // The newest finish the journal has been tried with; the queue tells of changes only once it has.
    quint64 m_journalTried = 0;
    bool m_unannounced = false;
    // Its end writes what is still asked for.
    FileWriter m_files;
};
