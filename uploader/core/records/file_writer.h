#pragma once

#include <QByteArray>
#include <QString>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <list>
#include <mutex>
#include <thread>

// Writes the uploader's own files on a thread of its own, so a long history costs the window nothing. A file
// asked for again before its turn is written once, with the newest content, and files are written in the order
// of their newest request: a history that takes jobs over lands before the pending list that drops them.
// A write that fails (a full disk) leaves the old file and is tried again after a while, until it lands or a
// newer content for the same file takes its place.
class FileWriter
{
public:
    // Encodes the file, on the writer's thread.
    using Content = std::function<QByteArray()>;
    // Told on the writer's thread once the content is on disk.
    using Written = std::function<void()>;

    static constexpr std::chrono::milliseconds kRetryAfter{3000};

    explicit FileWriter(std::chrono::milliseconds retryAfter = kRetryAfter);
    // Writes what is still asked for (a failed write once more), then stops.
    ~FileWriter();
    FileWriter(const FileWriter &) = delete;
    FileWriter &operator=(const FileWriter &) = delete;

    // Written atomically.
    void save(const QString &path, Content content, Written written = {});
    // Returns once every file asked for so far has been written or has failed once.
    void flush();

private:
    struct Request {
        QString path;
        Content content;
        Written written;
    };

    void loop();
    void forget(const QString &path);

    const std::chrono::milliseconds m_retryAfter;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_done;
    std::list<Request> m_waiting;  // oldest request first
    std::list<Request> m_failed;   // waiting for room, tried again at m_retryAt
    std::chrono::steady_clock::time_point m_retryAt;
    bool m_writing = false;
    bool m_stopping = false;
    std::thread m_thread;
};
