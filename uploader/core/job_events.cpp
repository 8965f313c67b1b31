/*
 * Turns each JSON event line from the encoder child into changes of a Job: the event's name picks
 * a handler, which sets the job's stage, progress, detail line, speed or state. The time-left
 * estimate reads stageStartedAt and stageBase. Stage events reset both to the stage's start.
 * Resume events clear the base, so the next progress report sets a new one. apply returns Finished
 * or SessionExpired when an event ends the job, so the caller can finish it, and dropTimeLeft
 * clears an estimate left behind afterwards.
 */
#include "uploader/core/job_events.h"

#include "qt/base/json_fields.h"
#include "uploader/core/job.h"
#include "uploader/core/records/event_fields.h"
#include "uploader/core/text/contract_text.h"
#include "uploader/core/text/formatters.h"
#include "uploader/core/text/stage_labels.h"

#include <QJsonArray>
#include <QJsonObject>
#include <optional>

namespace {

namespace events = tavo::contract::event;
namespace keys = tavo::contract::key;
namespace stages = tavo::contract::stage;
namespace resumePhases = tavo::contract::resume_phase;

using ContractText::is;
using ContractText::name;
using EventFields::text;

// Non-finite numbers, and numbers beyond 64 bits, count as absent.
std::optional<double> number(const QJsonObject &event, std::string_view key)
{
    return JsonFields::number(event.value(QLatin1String(key)));
}

std::optional<qint64> integer(const QJsonObject &event, std::string_view key)
{
    return JsonFields::integer(event.value(QLatin1String(key)));
}

// Kept as one constant because dropTimeLeft recognises an estimate by this prefix.
const QString kTimeLeft = QStringLiteral("剩余约 ");

// Seconds from when to now in UTC, keeping milliseconds: 2500 ms gives 2.5.
double secondsSince(const QDateTime &when) { return when.msecsTo(QDateTime::currentDateTimeUtc()) / 1000.0; }

void applyStage(Job &job, const QJsonObject &event)
{
    // The stages kept as the job's stage key; "config" and "init" only change the label.
    static const QStringList keyed = {name(stages::kDownload), name(stages::kTranscode), name(stages::kUpload),
                                      name(stages::kVerify),   name(stages::kPoster),    name(stages::kDone)};
    // An absent stage reads as empty text, which matches no keyed stage, so the stage key keeps
    // its previous value.
    const QString key = text(event, keys::kStage).value_or(QString());
    job.setStage(StageLabels::job(key));
    if (keyed.contains(key))
        job.setStageKey(key);
    // Each new stage starts with no speed, zero progress and a rate base of 0 at the current time;
    // only the upload stage keeps the current detail line.
    job.setSpeed(QString());
    job.setProgress(0);
    job.setStageStartedAt(QDateTime::currentDateTimeUtc());
    job.setStageBase(0.0);
    if (!is(key, stages::kUpload))
        job.setDetail(QString());
}

void applyProgress(Job &job, const QJsonObject &event)
{
    // A missing or non-numeric p sets progress to 0.
    job.setProgress(number(event, keys::kP).value_or(0));
    const QString stage = text(event, keys::kStage).value_or(QString());
    const auto bytes = number(event, keys::kBytes);
    const auto total = number(event, keys::kTotalBytes);
    // A download shows bytes against the total when the total is known, else only the bytes so
    // far; speed changes only when a positive speed is reported.
    if (is(stage, stages::kDownload) && bytes) {
        job.setDetail(total ? fmtBytes(*bytes) + QStringLiteral(" / ") + fmtBytes(*total)
                            : QStringLiteral("已下载 ") + fmtBytes(*bytes));
        if (const auto speed = number(event, keys::kSpeed); speed && *speed > 0)
            job.setSpeed(fmtBytes(*speed) + QStringLiteral("/s"));
        return;
    }
    // Upload speed is the average since the stage began: 30,000,000 bytes after 10 s gives
    // fmtBytes(3,000,000) per second. It waits 1.5 s so a tiny elapsed time cannot yield a huge
    // rate.
    if (is(stage, stages::kUpload) && bytes && total) {
        job.setDetail(fmtBytes(*bytes) + QStringLiteral(" / ") + fmtBytes(*total));
        if (job.stageStartedAt().isValid()) {
            if (const double elapsed = secondsSince(job.stageStartedAt()); elapsed > 1.5)
                job.setSpeed(fmtBytes(*bytes / elapsed) + QStringLiteral("/s"));
        }
        return;
    }
    // The time left follows the rate since the stage's start, or since the resume: the work done before a
    // pause took no time of this run.
    if (!job.stageBase()) {
        job.setStageBase(job.progress());
        job.setStageStartedAt(QDateTime::currentDateTimeUtc());
        return;
    }
    // Example: base 0.40 and progress 0.50 after 20 s give done 0.10, so the time left is 20 ×
    // 0.50 / 0.10 = 100 s. Nothing is shown until more than 0.02 has been done since the base.
    const double done = job.progress() - *job.stageBase();
    if (job.stageStartedAt().isValid() && done > 0.02) {
        const double elapsed = secondsSince(job.stageStartedAt());
        job.setDetail(kTimeLeft + fmtDuration(elapsed * (1 - job.progress()) / done));
    }
}

void applyEncoded(Job &job, const QJsonObject &event)
{
    QStringList names;
    // Non-string entries in renditions are skipped; the names are joined with the Chinese
    // enumeration comma.
    for (const QJsonValue &value : event.value(name(keys::kRenditions)).toArray()) {
        if (value.isString())
            names.append(value.toString());
    }
    job.setDetail(names.join(QStringLiteral("、")));
    job.setDuration(number(event, keys::kDuration).value_or(0));
    // The output size is truncated to whole bytes. The source size is the local file's size, which
    // is 0 for a link job.
    job.setOutBytes(static_cast<qint64>(number(event, keys::kBytes).value_or(0)));
    job.setSrcBytes(job.fileSize());
}

void applyDone(Job &job, const QJsonObject &event)
{
    // A done event without vid still marks the job done, with an empty video id.
    job.setState(JobState::done(text(event, keys::kVid).value_or(QString())));
    job.setProgress(1);
    job.setStage(StageLabels::job(name(stages::kDone)));
    job.setStageKey(name(stages::kDone));
    job.setSpeed(QString());
    // The detail becomes the total time since the job started, followed by any warning kept from a
    // warn event.
    if (job.startedAt().isValid())
        job.setDetail(fmtTimeTaken(secondsSince(job.startedAt())));
    if (!job.warning().isEmpty())
        job.setDetail(job.detail() + QStringLiteral("  ·  ⚠ ") + job.warning());
}

void applyResume(Job &job, const QJsonObject &event)
{
    // A resumed job names the stage it picks up at; its next report starts the rate afresh.
    job.setStageBase(std::nullopt);
    const QString phase = text(event, keys::kPhase).value_or(QString());
    const auto segments = integer(event, keys::kSegments);
    // The segment count is shown only when it is a whole number and the phase is transcode; any
    // other phase leaves the detail as it was.
    if (segments && is(phase, resumePhases::kTranscode))
        job.setDetail(QStringLiteral("从上次中断处接着转码（已有 ") + QString::number(*segments) +
                      QStringLiteral(" 段）"));
    else if (is(phase, resumePhases::kUpload))
        job.setDetail(QStringLiteral("接着上传剩下的文件"));
}

}  // namespace

void JobEvents::dropTimeLeft(Job &job)
{
    // A done job keeps its detail. For any other state, only a detail that starts with the
    // time-left prefix is cleared, so log or byte text stays.
    if (job.state().kind() != JobState::Done && job.detail().startsWith(kTimeLeft))
        job.setDetail(QString());
}

JobEvents::Outcome JobEvents::apply(Job &job, const QByteArray &line)
{
    // A line that is not a readable event object changes nothing.
    const std::optional<QJsonObject> fields = EventFields::parse(line);
    if (!fields)
        return Outcome::None;
    const QJsonObject &event = *fields;
    const QString name = EventFields::name(event);

    if (is(name, events::kStage)) {
        applyStage(job, event);
    } else if (is(name, events::kProgress)) {
        applyProgress(job, event);
    } else if (is(name, events::kTitle)) {
        // Only an empty title is filled, and a job with a title ignores the event. The empty title
        // the run started with is stored once, before the fill.
        if (const auto title = text(event, keys::kTitle); title && job.title().isEmpty()) {
            if (!job.startTitle())
                job.setStartTitle(job.title());
            job.setTitle(*title);
        }
    } else if (is(name, events::kLog)) {
        if (const auto msg = text(event, keys::kMsg))
            job.setDetail(*msg);
    } else if (is(name, events::kEncoded)) {
        applyEncoded(job, event);
    } else if (is(name, events::kWarn)) {
        // A warn event without msg clears the stored warning, which only applyDone ever shows.
        job.setWarning(text(event, keys::kMsg).value_or(QString()));
    } else if (is(name, events::kRetry)) {
        // A missing or fractional missing count shows as 0.
        job.setDetail(QStringLiteral("补传 ") + QString::number(integer(event, keys::kMissing).value_or(0)) +
                      QStringLiteral(" 个文件"));
    } else if (is(name, events::kDone)) {
        applyDone(job, event);
        return Outcome::Finished;
    } else if (is(name, events::kDuplicateStop) ||
               (is(name, events::kDuplicate) && job.state().kind() == JobState::Running)) {
        job.setState(
            JobState::failed(ContractText::text(tavo::contract::kDuplicateStopped) +
                             text(event, keys::kMsg).value_or(QStringLiteral("这部影片已经有了或正在被处理"))));
        return Outcome::Finished;
    } else if (is(name, events::kResume)) {
        applyResume(job, event);
    } else if (is(name, events::kCancelled)) {
        job.setState(JobState::cancelled());
        return Outcome::Finished;
    } else if (is(name, events::kError)) {
        const QString reason = text(event, keys::kMsg).value_or(QStringLiteral("未知错误"));
        job.setState(JobState::failed(reason));
        // When msg is absent the reason is the unknown-error text. A reason that contains the
        // login-expired mark returns SessionExpired; any other reason returns Finished.
        return reason.contains(ContractText::text(tavo::contract::kLoginExpiredMark)) ? Outcome::SessionExpired
                                                                                      : Outcome::Finished;
    }
    // The remaining events, and names that are not recognised, leave the job running.
    return Outcome::None;
}
