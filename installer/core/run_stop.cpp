/*
 * One mutex and condition variable serve both waits; release sets the flag and wakes every waiter.
 */
#include "installer/core/run_stop.h"

bool RunStop::waitReleased(std::chrono::milliseconds limit)
{
    std::unique_lock lock(m_lock);
    return m_changed.wait_for(lock, limit, [this] { return m_released; });
}

void RunStop::sleepFor(std::chrono::duration<double> seconds)
{
    std::unique_lock lock(m_lock);
    // The predicate is never true, so this returns only at timeout or once a stop is requested.
    m_changed.wait_for(lock, m_source.get_token(), seconds, [] { return false; });
}

void RunStop::release()
{
    {
        std::lock_guard lock(m_lock);
        m_released = true;
    }
    m_changed.notify_all();
}
