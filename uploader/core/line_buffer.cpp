/*
 * Splits incoming chunks at newlines and holds any unfinished tail in m_data for the next call. A
 * line longer than m_limit is dropped, and m_skipping discards its later bytes until its newline.
 */
#include "uploader/core/line_buffer.h"

QList<QByteArray> LineBuffer::append(const QByteArray &chunk)
{
    QList<QByteArray> lines;
    qsizetype from = 0;
    while (from < chunk.size()) {
        const qsizetype newline = chunk.indexOf('\n', from);
        if (newline < 0) {
            if (!m_skipping)
                m_data.append(chunk.constData() + from, chunk.size() - from);
            break;
        }
        if (!m_skipping) {
            m_data.append(chunk.constData() + from, newline - from);
            // A line exactly m_limit bytes long is still kept.
            if (m_data.size() <= m_limit)
                lines.append(m_data);
        }
        m_data.clear();
        m_skipping = false;
        from = newline + 1;
    }
    // A tail already past the limit is freed now rather than held until its newline arrives.
    if (m_data.size() > m_limit) {
        m_data.clear();
        m_skipping = true;
    }
    return lines;
}
