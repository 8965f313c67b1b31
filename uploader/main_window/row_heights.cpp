#include "uploader/main_window/row_heights.h"

#include "uploader/core/job.h"
#include "uploader/main_window/job_card.h"
#include "uploader/main_window/job_card_text.h"
#include "uploader/main_window/list_rows.h"

#include <QSet>
#include <algorithm>

namespace {
// Heights of jobs that went, kept beyond those of the rows before they are dropped.
constexpr int kSlack = 64;
}  // namespace

RowHeight RowHeights::of(const Job &job, int width, bool exact)
{
    // A card's height follows its state and status text: a job unchanged since, or the same text at the same
    // width, needs no new measurement, and a row out of sight takes the height of a one-line status until it
    // comes near.
    Measured &known = m_measured[job.id()];
    if (known.width == width && known.revision == job.revision())
        return {known.height, true};
    if (!exact && known.width != width)
        return {JobCard::estimatedHeight(job.state().kind(), width), false};
    const QString signature =
        QString::number(int(job.state().kind())) + QLatin1Char('|') + JobCardText::status(job).text;
    if (known.width == width && known.signature == signature) {
        known.revision = job.revision();
        return {known.height, true};
    }
    if (!exact)
        return {JobCard::estimatedHeight(job.state().kind(), width), false};
    known.signature = signature;
    known.revision = job.revision();
    known.width = width;
    known.height = JobCard::heightFor(job, width);
    return {known.height, true};
}

void RowHeights::keepOnly(const QList<ListRow> &rows)
{
    const auto jobs =
        std::count_if(rows.begin(), rows.end(), [](const ListRow &row) { return row.kind == ListRow::Kind::Job; });
    if (m_measured.size() <= jobs + kSlack)
        return;
    QSet<QUuid> present;
    for (const ListRow &row : rows) {
        if (row.kind == ListRow::Kind::Job)
            present.insert(row.job->id());
    }
    for (auto it = m_measured.begin(); it != m_measured.end();)
        it = present.contains(it.key()) ? std::next(it) : m_measured.erase(it);
}
