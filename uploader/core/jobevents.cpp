/*
 * Turns each JSON event line from the encoder child into changes of a Job, reading every key by
 * its literal name; the event's name picks a handler that updates the stage, progress, detail,
 * speed or state. Stage events restart the stage clock, and progress reports estimate the time
 * left from the elapsed time and the progress fraction. apply returns Finished or SessionExpired
 * when an event ends the job, and stageNames gives the Chinese label for each stage key.
 */
#include "uploader/core/jobevents.h"

#include "uploader/core/formatters.h"
#include "uploader/core/job.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>
#include <optional>

namespace {

std::optional<QString> text(const QJsonObject &event, const char *key)
{
    const QJsonValue value = event.value(QLatin1String(key));
    // Absent, null and non-string values all read as nothing.
    if (!value.isString())
        return std::nullopt;
    return value.toString();
}

// Non-finite numbers, and whole numbers beyond 64 bits, count as absent.
std::optional<double> number(const QJsonObject &event, const char *key)
{
    const QJsonValue value = event.value(QLatin1String(key));
    // Values must stay below 9.2e18, under qint64's maximum of about 9.22e18, so the cast in
    // integer cannot overflow.
    if (!value.isDouble() || !std::isfinite(value.toDouble()) || std::abs(value.toDouble()) >= 9.2e18)
        return std::nullopt;
    return value.toDouble();
}

std::optional<qint64> integer(const QJsonObject &event, const char *key)
{
    const auto value = number(event, key);
    // A fractional value such as 3.5 reads as absent rather than being truncated.
    if (!value || std::trunc(*value) != *value)
        return std::nullopt;
    return static_cast<qint64>(*value);
}

// Seconds from when to now in UTC, keeping milliseconds: 2500 ms gives 2.5.
double secondsSince(const QDateTime &when) { return when.msecsTo(QDateTime::currentDateTimeUtc()) / 1000.0; }

void applyStage(Job &job, const QJsonObject &event)
{
    static const QStringList keyed = {QStringLiteral("download"), QStringLiteral("transcode"), QStringLiteral("upload"),
                                      QStringLiteral("verify"),   QStringLiteral("poster"),    QStringLiteral("done")};
    const QString key = text(event, "stage").value_or(QString());
    // A stage missing from stageNames is shown as its raw key.
    job.setStage(JobEvents::stageNames().value(key, key));
    // Only these six keys become the stage key; config, init and unknown names change just the
    // label.
    if (keyed.contains(key))
        job.setStageKey(key);
    job.setSpeed(QString());
    job.setProgress(0);
    // The clock restarts here, and the time-left estimate counts from this moment. Only the upload
    // stage keeps its detail line.
    job.setStageStartedAt(QDateTime::currentDateTimeUtc());
    if (key != QLatin1String("upload"))
        job.setDetail(QString());
}

void applyProgress(Job &job, const QJsonObject &event)
{
    // A missing or non-numeric p sets progress to 0.
    job.setProgress(number(event, "p").value_or(0));
    const QString stage = text(event, "stage").value_or(QString());
    const auto bytes = number(event, "bytes");
    const auto total = number(event, "total_bytes");
    // A download shows bytes against the total when the total is known; speed changes only when a
    // positive speed is reported.
    if (stage == QLatin1String("download") && bytes) {
        job.setDetail(total ? fmtBytes(*bytes) + QStringLiteral(" / ") + fmtBytes(*total)
                            : QStringLiteral("已下载 ") + fmtBytes(*bytes));
        if (const auto speed = number(event, "speed"); speed && *speed > 0)
            job.setSpeed(fmtBytes(*speed) + QStringLiteral("/s"));
        return;
    }
    // Upload speed is the average since the stage began, shown only after 1.5 s so a tiny elapsed
    // time cannot yield a huge rate.
    if (stage == QLatin1String("upload") && bytes && total) {
        job.setDetail(fmtBytes(*bytes) + QStringLiteral(" / ") + fmtBytes(*total));
        if (job.stageStartedAt().isValid()) {
            if (const double elapsed = secondsSince(job.stageStartedAt()); elapsed > 1.5)
                job.setSpeed(fmtBytes(*bytes / elapsed) + QStringLiteral("/s"));
        }
        return;
    }
    // Example: 20 s into a stage at progress 0.25, the whole stage projects to 20 / 0.25 = 80 s,
    // so about 60 s remain. Nothing is shown until progress passes 0.02.
    if (job.stageStartedAt().isValid() && job.progress() > 0.02) {
        const double elapsed = secondsSince(job.stageStartedAt());
        job.setDetail(QStringLiteral("剩余约 ") + fmtDuration(elapsed / job.progress() - elapsed));
    }
}

void applyEncoded(Job &job, const QJsonObject &event)
{
    QStringList names;
    // Non-string entries in renditions are skipped; the names are joined with the Chinese
    // enumeration comma.
    for (const QJsonValue &value : event.value(QLatin1String("renditions")).toArray()) {
        if (value.isString())
            names.append(value.toString());
    }
    job.setDetail(names.join(QStringLiteral("、")));
    job.setDuration(number(event, "duration").value_or(0));
    job.setOutBytes(static_cast<qint64>(number(event, "bytes").value_or(0)));
    // The source size is the local file's size, which is 0 for a link job.
    job.setSrcBytes(job.fileSize());
}

void applyDone(Job &job, const QJsonObject &event)
{
    job.setState(JobState::done(text(event, "vid").value_or(QString())));
    job.setProgress(1);
    job.setStage(QStringLiteral("完成"));
    job.setStageKey(QStringLiteral("done"));
    job.setSpeed(QString());
    if (job.startedAt().isValid())
        job.setDetail(QStringLiteral("用时 ") + fmtDuration(secondsSince(job.startedAt())));
    if (!job.warning().isEmpty())
        job.setDetail(job.detail() + QStringLiteral("  ·  ⚠ ") + job.warning());
}

void applyResume(Job &job, const QJsonObject &event)
{
    const QString phase = text(event, "phase").value_or(QString());
    const auto segments = integer(event, "segments");
    // The segment count is shown only when it is a whole number and the phase is transcode.
    if (segments && phase == QLatin1String("transcode"))
        job.setDetail(QStringLiteral("从上次中断处接着转码（已有 ") + QString::number(*segments) +
                      QStringLiteral(" 段）"));
    else if (phase == QLatin1String("upload"))
        job.setDetail(QStringLiteral("接着上传剩下的文件"));
}

}  // namespace

const QHash<QString, QString> &JobEvents::stageNames()
{
    // Built once on first use. Keys not listed here have no entry, so callers fall back to the raw
    // key.
    static const QHash<QString, QString> names = {
        {QStringLiteral("config"), QStringLiteral("读取设置")}, {QStringLiteral("download"), QStringLiteral("下载")},
        {QStringLiteral("transcode"), QStringLiteral("转码")},  {QStringLiteral("init"), QStringLiteral("登记")},
        {QStringLiteral("upload"), QStringLiteral("上传")},     {QStringLiteral("verify"), QStringLiteral("核对")},
        {QStringLiteral("poster"), QStringLiteral("上传海报")}, {QStringLiteral("done"), QStringLiteral("完成")},
    };
    return names;
}

JobEvents::Outcome JobEvents::apply(Job &job, const QByteArray &line)
{
    const QJsonDocument doc = QJsonDocument::fromJson(line);
    if (!doc.isObject())
        return Outcome::None;
    const QJsonObject event = doc.object();
    const auto name = text(event, "event");
    // An object without a string event field changes nothing.
    if (!name)
        return Outcome::None;

    if (*name == QLatin1String("stage")) {
        applyStage(job, event);
    } else if (*name == QLatin1String("progress")) {
        applyProgress(job, event);
    } else if (*name == QLatin1String("title")) {
        // Only an empty title is filled; a job with a title ignores the event.
        if (const auto title = text(event, "title"); title && job.title().isEmpty())
            job.setTitle(*title);
    } else if (*name == QLatin1String("log")) {
        if (const auto msg = text(event, "msg"))
            job.setDetail(*msg);
    } else if (*name == QLatin1String("encoded")) {
        applyEncoded(job, event);
    } else if (*name == QLatin1String("warn")) {
        // A warn event without msg clears the stored warning.
        job.setWarning(text(event, "msg").value_or(QString()));
    } else if (*name == QLatin1String("retry")) {
        job.setDetail(QStringLiteral("补传 ") + QString::number(integer(event, "missing").value_or(0)) +
                      QStringLiteral(" 个文件"));
    } else if (*name == QLatin1String("done")) {
        applyDone(job, event);
        return Outcome::Finished;
    } else if (*name == QLatin1String("duplicate_stop") ||
               (*name == QLatin1String("duplicate") && job.state().kind() == JobState::Running)) {
        job.setState(JobState::failed(QStringLiteral("重复，已自动停止：") +
                                      text(event, "msg").value_or(QStringLiteral("这部影片已经有了或正在被处理"))));
        return Outcome::Finished;
    } else if (*name == QLatin1String("resume")) {
        applyResume(job, event);
    } else if (*name == QLatin1String("cancelled")) {
        job.setState(JobState::cancelled());
        return Outcome::Finished;
    } else if (*name == QLatin1String("error")) {
        const QString reason = text(event, "msg").value_or(QStringLiteral("未知错误"));
        job.setState(JobState::failed(reason));
        // A reason that contains the login-expired text returns SessionExpired; any other reason,
        // including the unknown-error default, returns Finished.
        return reason.contains(QStringLiteral("登录已过期")) ? Outcome::SessionExpired : Outcome::Finished;
    }
    // The remaining events, and names that are not recognised, leave the job running.
    return Outcome::None;
}
