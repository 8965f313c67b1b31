#pragma once

#include <QByteArray>
#include <QString>
#include <condition_variable>
#include <functional>
#include <list>
#include <mutex>
#include <thread>

// Writes the uploader's own files on a thread of its own, so a long history costs the window nothing. A file
// asked for again before its turn is written once, with the newest content, and files are written in the order
// of their newest request: a history that takes jobs over lands before the pending list that drops them.
class FileWriter
{
public:
    // Encodes the file, on the writer's thread.
    using Content = std::function<QByteArray()>;

    FileWriter();
    // Writes what is still asked for, then stops.
    ~FileWriter();
    FileWriter(const FileWriter &) = delete;
    FileWriter &operator=(const FileWriter &) = delete;

    // Written atomically; a failed write is ignored.
    void save(const QString &path, Content content);
    // Returns once every file asked for so far is on disk.
    void flush();

private:
    struct Request {
        QString path;
        Content content;
    };

    void loop();

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_done;
    std::list<Request> m_waiting;  // oldest request first
    bool m_writing = false;
    bool m_stopping = false;
    std::thread m_thread;
};
