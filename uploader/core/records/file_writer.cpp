#include "uploader/core/records/file_writer.h"

#include "uploader/core/records/data_file.h"

FileWriter::FileWriter() : m_thread([this] { loop(); }) {}

FileWriter::~FileWriter()
{
    {
        const std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_one();
    m_thread.join();
}

void FileWriter::save(const QString &path, Content content)
{
    {
        const std::lock_guard lock(m_mutex);
        m_waiting.remove_if([&](const Request &r) { return r.path == path; });
        m_waiting.push_back({path, std::move(content)});
    }
    m_wake.notify_one();
}

void FileWriter::flush()
{
    std::unique_lock lock(m_mutex);
    m_done.wait(lock, [this] { return m_waiting.empty() && !m_writing; });
}

void FileWriter::loop()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_stopping || !m_waiting.empty(); });
        if (m_waiting.empty())
            return;
        Request next = std::move(m_waiting.front());
        m_waiting.pop_front();
        m_writing = true;
        lock.unlock();
        DataFile::write(next.path, next.content());
        // The content's captures go here, off the caller's thread too.
        next = {};
        lock.lock();
        m_writing = false;
        m_done.notify_all();
    }
}
