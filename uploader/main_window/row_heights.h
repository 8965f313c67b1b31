#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QUuid>

class Job;
struct ListRow;

// A row's height in the list, and whether it was measured from its card or estimated for a row out of sight.
struct RowHeight {
    int height = 0;
    bool measured = false;
};

// The job cards' heights, kept per job so a history of thousands is measured once and not on every change.
class RowHeights
{
public:
    // The height of the job's card at width; when not exact, a job not measured at this width gets an estimate.
    RowHeight of(const Job &job, int width, bool exact);
    // Drops the heights of jobs no longer in rows, now and then, not on every change.
    void keepOnly(const QList<ListRow> &rows);

private:
    struct Measured {
        QString signature;
        quint64 revision = 0;  // the job's, when it was measured
        int width = -1;
        int height = 0;
    };

    QHash<QUuid, Measured> m_measured;
};
