/*
 * Converts between a Job, a HistoryRecord and its JSON form. fromJob snapshots a finished job and
 * maps its state to a status string, and makeJob rebuilds a Job from that string. toJson and
 * fromJson extend PendingRecord's fields with the finish-only ones, leaving out unset optionals.
 */
#include "uploader/core/history_record.h"

#include "uploader/core/job.h"
#include "uploader/core/records/json_reader.h"
#include "uploader/core/text/contract_text.h"
#include "uploader/core/text/iso_date.h"
#include "uploader/core/text/stage_labels.h"

std::optional<HistoryRecord> HistoryRecord::fromJob(const Job &job)
{
    const JobState state = job.state();
    if (state.isActive())
        return std::nullopt;
    HistoryRecord record;
    record.id = job.id();
    record.url = job.url();
    record.title = job.title();
    record.options = job.options();
    record.referer = job.referer();
    record.detail = job.detail();
    // A finished job without a finish time is stamped with the current UTC time.
    record.finishedAt = job.finishedAt().isValid() ? job.finishedAt() : QDateTime::currentDateTimeUtc();
    // Zero values are left unset, so toJson omits them instead of writing 0.
    if (job.duration() > 0)
        record.duration = job.duration();
    if (job.outBytes() >= 1)
        record.outBytes = job.outBytes();
    // When the job has no source byte count, its file size stands in if it is at least 1.
    if (job.srcBytes() >= 1)
        record.srcBytes = job.srcBytes();
    else if (const qint64 size = job.fileSize(); size >= 1)
        record.srcBytes = size;
    switch (state.kind()) {
    case JobState::Done:
        record.status = QStringLiteral("done");
        record.vid = state.vid();
        break;
    case JobState::Failed:
        record.status = QStringLiteral("failed");
        record.error = state.reason();
        break;
    // Any inactive kind other than Done or Failed is saved as "cancelled".
    default: record.status = QStringLiteral("cancelled"); break;
    }
    return record;
}

Job *HistoryRecord::makeJob(QObject *parent) const
{
    auto *job = new Job(url, options, referer, id, parent);
    job->setTitle(title);
    job->setDetail(detail);
    job->setFinishedAt(finishedAt);
    job->setDuration(duration.value_or(0));
    job->setOutBytes(outBytes.value_or(0));
    job->setSrcBytes(srcBytes.value_or(0));
    // A done job is also put at the done stage with progress 1, so a restored job looks complete.
    if (status == QLatin1String("done")) {
        job->setState(JobState::done(vid.value_or(QString())));
        const QString done = ContractText::name(tavo::contract::stage::kDone);
        job->setStage(StageLabels::job(done));
        job->setStageKey(done);
        job->setProgress(1);
    } else if (status == QLatin1String("failed")) {
        job->setState(JobState::failed(error.value_or(QStringLiteral("失败"))));
    } else {
        job->setState(JobState::cancelled());
    }
    return job;
}

QJsonObject HistoryRecord::toJson() const
{
    QJsonObject object = PendingRecord::toJson();
    object.insert(QStringLiteral("status"), status);
    object.insert(QStringLiteral("detail"), detail);
    object.insert(QStringLiteral("finishedAt"), IsoDate::format(finishedAt));
    if (vid)
        object.insert(QStringLiteral("vid"), *vid);
    if (error)
        object.insert(QStringLiteral("error"), *error);
    if (duration)
        object.insert(QStringLiteral("duration"), *duration);
    if (outBytes)
        object.insert(QStringLiteral("outBytes"), *outBytes);
    if (srcBytes)
        object.insert(QStringLiteral("srcBytes"), *srcBytes);
    return object;
}

std::optional<HistoryRecord> HistoryRecord::fromJson(const QJsonObject &object)
{
    JsonReader in(object);
    HistoryRecord record;
    const bool common = record.read(in);
    record.status = in.text(QStringLiteral("status"));
    record.vid = in.optionalText(QStringLiteral("vid"));
    record.error = in.optionalText(QStringLiteral("error"));
    record.detail = in.text(QStringLiteral("detail"));
    record.finishedAt = in.date(QStringLiteral("finishedAt"));
    record.duration = in.optionalNumber(QStringLiteral("duration"));
    record.outBytes = in.optionalInteger(QStringLiteral("outBytes"));
    record.srcBytes = in.optionalInteger(QStringLiteral("srcBytes"));
    // Every field is read before the check, and a problem in the common part or in any field
    // rejects the whole record.
    if (!common || !in.ok())
        return std::nullopt;
    return record;
}
