#include "uploader/core/records/file_writer.h"

#include "uploader/core/records/data_file.h"

#include <algorithm>

FileWriter::FileWriter(std::chrono::milliseconds retryAfter) : m_retryAfter(retryAfter), m_thread([this] { loop(); }) {}

FileWriter::~FileWriter()
{
    {
        const std::lock_guard lock(m_mutex);
        m_stopping = true;
        m_waiting.splice(m_waiting.end(), m_failed);
    }
    m_wake.notify_one();
    m_thread.join();
}

void FileWriter::forget(const QString &path)
{
    m_waiting.remove_if([&](const Request &r) { return r.path == path; });
    m_failed.remove_if([&](const Request &r) { return r.path == path; });
}

void FileWriter::save(const QString &path, Content content, Written written)
{
    {
        const std::lock_guard lock(m_mutex);
        forget(path);
        m_waiting.push_back({path, std::move(content), std::move(written)});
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
        const auto due = [this] { return !m_failed.empty() && std::chrono::steady_clock::now() >= m_retryAt; };
        const auto ready = [&] { return m_stopping || !m_waiting.empty() || due(); };
        if (m_failed.empty())
            m_wake.wait(lock, ready);
        else
            m_wake.wait_until(lock, m_retryAt, ready);
        if (m_waiting.empty() && due())
            m_waiting.splice(m_waiting.end(), m_failed);
        if (m_waiting.empty()) {
            if (m_stopping)
                return;
            continue;
        }
        Request next = std::move(m_waiting.front());
        m_waiting.pop_front();
        m_writing = true;
        lock.unlock();
        const QByteArray bytes = next.content();
        const bool written = DataFile::write(next.path, bytes);
        if (written && next.written)
            next.written();
        lock.lock();
        const bool superseded =
            std::any_of(m_waiting.begin(), m_waiting.end(), [&](const Request &r) { return r.path == next.path; });
        if (!written && !superseded && !m_stopping) {
            // Encoded once; the retry only writes.
            next.content = [bytes] { return bytes; };
            m_failed.push_back(std::move(next));
            m_retryAt = std::chrono::steady_clock::now() + m_retryAfter;
        }
        lock.unlock();
        // The content's captures go here, off the caller's thread too.
        next = {};
        lock.lock();
        m_writing = false;
        m_done.notify_all();
    }
}
