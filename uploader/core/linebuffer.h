#pragma once

#include <QByteArray>
#include <QList>

// Cuts a child's standard output into lines on byte 10; a line longer than the limit is dropped
// whole so one runaway line cannot grow memory without end.
class LineBuffer
{
public:
    static constexpr qsizetype defaultLimit = 8 * 1024 * 1024;

    explicit LineBuffer(qsizetype limit = defaultLimit) : limit_(limit) {}

    QList<QByteArray> append(const QByteArray &chunk);
    const QByteArray &data() const { return data_; }

private:
    QByteArray data_;
    qsizetype limit_;
    bool skipping_ = false;  // inside an overlong line, until its newline
};
