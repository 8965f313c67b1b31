/*
 * Splits incoming chunks at newlines and holds any unfinished tail in data_ for the next call; a
 * line longer than limit_ is dropped, and skipping_ discards its later bytes until its newline.
 */
#include "uploader/core/linebuffer.h"

QList<QByteArray> LineBuffer::append(const QByteArray &chunk)
{
    QList<QByteArray> lines;
    qsizetype from = 0;
    while (from < chunk.size()) {
        const qsizetype newline = chunk.indexOf('\n', from);
        if (newline < 0) {
            if (!skipping_)
                data_.append(chunk.constData() + from, chunk.size() - from);
            break;
        }
        if (!skipping_) {
            data_.append(chunk.constData() + from, newline - from);
            if (data_.size() <= limit_)
                lines.append(data_);
        }
        data_.clear();
        skipping_ = false;
        from = newline + 1;
    }
    // A tail already past the limit is freed now rather than held until its newline arrives.
    if (data_.size() > limit_) {
        data_.clear();
        skipping_ = true;
    }
    return lines;
}
