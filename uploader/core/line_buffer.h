#pragma once

#include <QByteArray>
#include <QList>

// Cuts a child's standard output into lines on byte 10; a line longer than the limit is dropped
// whole so one runaway line cannot grow memory without end.
class LineBuffer
{
public:
    static constexpr qsizetype kDefaultLimit = 8 * 1024 * 1024;

    explicit LineBuffer(qsizetype limit = kDefaultLimit) : m_limit(limit) {}

    QList<QByteArray> append(const QByteArray &chunk);
    const QByteArray &data() const { return m_data; }

private:
    QByteArray m_data;
    qsizetype m_limit;
    bool m_skipping = false;  // inside an overlong line, until its newline
};
