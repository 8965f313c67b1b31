#pragma once

#include "uploader/core/desktop/save_problem.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <list>
#include <mutex>
#include <optional>
#include <thread>

// Writes the uploader's own files on a thread of its own, so a long history costs the window nothing. A file
// asked for again before its turn is written once, with the newest content. The leading files go first, in their
// order, and the others after them in the order of their newest request: the journal that makes a finish durable
// lands before the history that takes the job over and the pending list that drops it. A write that fails (a
// full disk, a read-only folder) leaves the old file and is tried again after a while, until it lands or a newer
// content for the same file takes its place; while a leading file fails nothing after it is written, as one of
// them could drop what only the leading file carries.
class FileWriter
{
public:
    // The file's bytes, made on the writer's thread; nothing removes the file.
    using Content = std::function<std::optional<QByteArray>()>;
    // Told on the writer's thread after each try of the content: true once it is on disk.
    using Tried = std::function<void(bool landed)>;
    // Told on the writer's thread when saving starts to fail, with why, or works again, with nothing.
    using ProblemChanged = std::function<void(const std::optional<SaveProblem> &)>;

    static constexpr std::chrono::milliseconds kRetryAfter{3000};

    explicit FileWriter(QStringList leading = {}, std::chrono::milliseconds retryAfter = kRetryAfter);
    // Writes what is still asked for, in order and once more each; a leading file that fails drops the files
    // after it. Then stops.
    ~FileWriter();
    FileWriter(const FileWriter &) = delete;
    FileWriter &operator=(const FileWriter &) = delete;

    // Set before the first save.
    void setOnProblem(ProblemChanged changed) { m_onProblem = std::move(changed); }
    // Written atomically.
    void save(const QString &path, Content content, Tried tried = {});
    // Returns once every file asked for so far has landed, has failed, or waits behind a leading one that failed.
    void flush();

private:
    struct Request {
        QString path;
        int rank = 0;
        Content content;
        Tried tried;
        bool failed = false;
    };

    void loop();
    // A failed request goes back before the others of its rank: it was asked for before them.
    void insert(Request request, bool beforeEqual);
    // The request to write now, if any: failed ones wait for their retry.
    std::list<Request>::iterator next();
    int rankOf(const QString &path) const;
    void setProblem(const std::optional<SaveProblem> &problem, std::unique_lock<std::mutex> &lock);

    const QStringList m_leading;
    const std::chrono::milliseconds m_retryAfter;
    ProblemChanged m_onProblem;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_done;
    std::list<Request> m_waiting;  // in the order they are written
    std::chrono::steady_clock::time_point m_retryAt;
    std::optional<SaveProblem> m_problem;
    bool m_writing = false;
    bool m_stopping = false;
    std::thread m_thread;
};
