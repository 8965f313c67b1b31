/*
 * Every write runs on one background thread fed by m_waiting, a list kept in rank order under
 * m_mutex. save replaces any waiting request for the same path. loop takes the first writable
 * request, builds and writes it outside the lock, and on failure puts it back as failed with a
 * retry deadline. flush waits on m_done, and problem changes reach the callback with the lock
 * released.
 */
#include "uploader/core/records/file_writer.h"

#include "uploader/core/records/data_file.h"

#include <algorithm>
#include <climits>

FileWriter::FileWriter(QStringList leading, std::chrono::milliseconds retryAfter)
    : m_leading(std::move(leading)), m_retryAfter(retryAfter), m_thread([this] { loop(); })
{}

FileWriter::~FileWriter()
{
    {
        const std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_one();
    m_thread.join();
}

int FileWriter::rankOf(const QString &path) const
{
    const qsizetype index = m_leading.indexOf(path);
    // Non-leading files all share INT_MAX, so they follow every leading file; with leading
    // {journal, history}, journal ranks 0, history 1 and any other path INT_MAX.
    return index < 0 ? INT_MAX : int(index);
}

void FileWriter::insert(Request request, bool beforeEqual)
{
    const auto place = std::find_if(m_waiting.begin(), m_waiting.end(), [&](const Request &r) {
        return beforeEqual ? r.rank >= request.rank : r.rank > request.rank;
    });
    m_waiting.insert(place, std::move(request));
}

void FileWriter::save(const QString &path, Content content, Tried tried)
{
    {
        const std::lock_guard lock(m_mutex);
        // The older request for this path is removed first, so only the newest content is written,
        // placed in the order of this request.
        m_waiting.remove_if([&](const Request &r) { return r.path == path; });
        insert({path, rankOf(path), std::move(content), std::move(tried)}, false);
    }
    m_wake.notify_one();
}

std::list<FileWriter::Request>::iterator FileWriter::next()
{
    for (auto it = m_waiting.begin(); it != m_waiting.end(); ++it) {
        // A failed request is skipped until its retry. At a leading rank the scan stops, so
        // nothing ranked after a failing leading file can be written. While stopping, failed
        // requests are returned too, so each gets one last try.
        if (!it->failed || m_stopping)
            return it;
        if (it->rank != INT_MAX)
            break;
    }
    return m_waiting.end();
}

void FileWriter::flush()
{
    std::unique_lock lock(m_mutex);
    m_done.wait(lock, [this] { return !m_writing && next() == m_waiting.end(); });
}

void FileWriter::setProblem(const std::optional<SaveProblem> &problem, std::unique_lock<std::mutex> &lock)
{
    if (problem == m_problem)
        return;
    m_problem = problem;
    if (!m_onProblem)
        return;
    lock.unlock();
    m_onProblem(problem);
    lock.lock();
}

void FileWriter::loop()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        const auto ready = [this] { return m_stopping || next() != m_waiting.end(); };
        const bool retrying =
            std::any_of(m_waiting.begin(), m_waiting.end(), [](const Request &r) { return r.failed; });
        // wait_until returns false when the deadline passes with nothing writable; that is the
        // moment to clear the failed flags.
        if (retrying && !m_wake.wait_until(lock, m_retryAt, ready)) {
            // Every failed file gets its turn again.
            for (Request &r : m_waiting)
                r.failed = false;
        } else if (!retrying) {
            m_wake.wait(lock, ready);
        }
        const auto at = next();
        if (at == m_waiting.end()) {
            if (m_stopping)
                return;
            continue;
        }
        Request request = std::move(*at);
        m_waiting.erase(at);
        m_writing = true;
        // The content is built and written without the lock, so callers of save and flush are
        // never held up by the disk.
        lock.unlock();
        const std::optional<QByteArray> bytes = request.content();
        const std::optional<SaveProblem> problem =
            bytes ? DataFile::write(request.path, *bytes) : DataFile::remove(request.path);
        if (request.tried)
            request.tried(!problem);
        lock.lock();
        const bool superseded =
            std::any_of(m_waiting.begin(), m_waiting.end(), [&](const Request &r) { return r.path == request.path; });
        if (problem && m_stopping) {
            // The last chance is gone; what comes after a leading file must not land without it.
            if (request.rank != INT_MAX)
                m_waiting.clear();
        } else if (problem && !superseded) {
            // Encoded once; the retry only writes.
            request.content = [bytes] { return bytes; };
            request.failed = true;
            insert(std::move(request), true);
            m_retryAt = std::chrono::steady_clock::now() + m_retryAfter;
        }
        const bool stillFailed =
            std::any_of(m_waiting.begin(), m_waiting.end(), [](const Request &r) { return r.failed; });
        // A success clears the reported problem only when no other request is still failed;
        // otherwise the earlier problem stands.
        setProblem(problem ? problem : stillFailed ? m_problem : std::nullopt, lock);
        lock.unlock();
        // The content's captures go here, off the caller's thread too.
        request = {};
        lock.lock();
        // This is cleared only after the content is destroyed, so flush cannot return while it is
        // still being released.
        m_writing = false;
        m_done.notify_all();
    }
}
