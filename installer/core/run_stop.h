#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stop_token>

// How an installation run is stopped when its window closes. The main thread asks and waits while the run
// takes away what it has half made; the run lets the waiter go once nothing of it is left to wait for: at its
// end, or where the administrator command takes the rest over.
class RunStop
{
public:
    // Main thread: asks the run to stop, then waits until it lets go, at most `limit`; true when it did.
    void request() { m_source.request_stop(); }
    bool waitReleased(std::chrono::milliseconds limit);

    // Run thread.
    bool requested() const { return m_source.stop_requested(); }
    std::stop_token token() const { return m_source.get_token(); }
    // Sleeps for `seconds` unless a stop is asked for first.
    void sleepFor(std::chrono::duration<double> seconds);
    void release();

private:
    std::stop_source m_source;
    std::mutex m_lock;
    std::condition_variable_any m_changed;
    bool m_released = false;
};
