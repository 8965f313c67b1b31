/*
 * RemoteTask follows one remote task through the events an encoder child reports. fresh starts a
 * task from an event with a string id, merge folds each later event in, and toJson and fromJson
 * store the task in the history file. merge is lenient and keeps old values when a field is
 * missing or mistyped, while fromJson refuses the whole record on any bad key. Timestamps come
 * from the caller's now, never from the event.
 */
#include "uploader/core/records/remote_task.h"

#include "qt/base/json_fields.h"
#include "uploader/core/records/event_fields.h"
#include "uploader/core/records/json_reader.h"
#include "uploader/core/text/iso_date.h"

#include <QFileInfo>
#include <QUrl>

namespace {

namespace key = tavo::contract::key;
namespace taskState = tavo::contract::task_state;

using ContractText::is;

QJsonValue taskValue(const QJsonObject &event, std::string_view name) { return event.value(ContractText::name(name)); }

// A byte count above 0 cut to a whole number; values beyond 64 bits are refused.
std::optional<qint64> byteCount(const QJsonValue &value)
{
    const std::optional<double> number = JsonFields::number(value);
    const std::optional<qint64> count = number ? JsonFields::wholePart(*number) : std::nullopt;
    // Zero, negative values and fractions below 1 give nothing, so a 0 in an event never replaces
    // a known size; 1536.7 becomes 1536.
    return count && *count > 0 ? count : std::nullopt;
}

template <typename Field> void setNonEmpty(const QJsonObject &event, std::string_view name, Field &out)
{
    // An empty string is treated like a missing key, so it cannot blank a field that is already
    // set.
    if (auto value = EventFields::nonEmptyText(event, name))
        out = *value;
}

void setText(const QJsonObject &event, std::string_view name, QString &out)
{
    // Unlike setNonEmpty, an empty string here does overwrite, so an event can clear the series or
    // the stage.
    if (auto value = EventFields::text(event, name))
        out = *value;
}

}  // namespace

bool RemoteTask::isFinishedState(const QString &state)
{
    // Paused is counted along with done and failed as a finished state.
    return is(state, taskState::kDone) || is(state, taskState::kFailed) || is(state, taskState::kPaused);
}

QString RemoteTask::displayTitle() const
{
    if (!title.isEmpty())
        return title;
    // A link shows as its host and path, or as the whole text when the host is empty; an invalid
    // URL falls through to the rules below.
    if (file.startsWith(QLatin1String("http"))) {
        const QUrl url(file);
        if (url.isValid())
            return QStringLiteral("链接：") + (url.host().isEmpty() ? file : url.host() + url.path());
    }
    if (file.startsWith(QStringLiteral("视频：")))
        return file.mid(3);
    // Otherwise the text is taken as a path and shown without its folder and last suffix:
    // /v/show.ep1.mp4 shows as show.ep1.
    return QFileInfo(file).completeBaseName();
}

std::optional<RemoteTask> RemoteTask::fresh(const QJsonObject &event, const QDateTime &now)
{
    const QJsonValue id = taskValue(event, key::kId);
    // An event without a string id cannot start a task; the file is optional and stays empty when
    // it is absent.
    if (!id.isString())
        return std::nullopt;
    RemoteTask task;
    task.id = id.toString();
    const QJsonValue file = taskValue(event, key::kFile);
    if (file.isString())
        task.file = file.toString();
    task.updatedAt = now;
    return task;
}

void RemoteTask::merge(const QJsonObject &event, const QDateTime &now)
{
    setNonEmpty(event, key::kFile, file);
    setNonEmpty(event, key::kTitle, title);
    setText(event, key::kSeries, series);
    if (const auto n = JsonFields::integer(taskValue(event, key::kEpisode)); n && JsonFields::fitsInt(*n))
        episode = int(*n);
    if (const auto n = byteCount(taskValue(event, key::kSrcBytes)))
        srcBytes = *n;
    if (const auto n = byteCount(taskValue(event, key::kOutBytes)))
        outBytes = *n;
    if (const QJsonValue d = taskValue(event, key::kDuration); d.isDouble() && d.toDouble() > 0)
        duration = d.toDouble();
    setNonEmpty(event, key::kVid, vid);
    setNonEmpty(event, key::kMsg, msg);
    setText(event, key::kStage, stage);
    if (const QJsonValue p = taskValue(event, key::kP); p.isDouble())
        progress = p.toDouble();

    const QJsonValue given = taskValue(event, key::kState);
    // An event without a state string is taken as running, so such an update marks the task
    // running again.
    state = given.isString() ? given.toString() : ContractText::name(taskState::kRunning);
    updatedAt = now;
    // startedAt and finishedAt are each set once, at the first running or finished event, and
    // later events never move them.
    if (is(state, taskState::kRunning) && !startedAt)
        startedAt = now;
    // Done forces progress to 1, whatever the event's progress said.
    if (is(state, taskState::kDone))
        progress = 1;
    if (isFinished() && !finishedAt)
        finishedAt = now;
}

QJsonObject RemoteTask::toJson() const
{
    QJsonObject o{{QStringLiteral("id"), id},
                  {QStringLiteral("file"), file},
                  {QStringLiteral("title"), title},
                  {QStringLiteral("series"), series},
                  {QStringLiteral("episode"), episode},
                  {QStringLiteral("state"), state},
                  {QStringLiteral("stage"), stage},
                  {QStringLiteral("progress"), progress},
                  {QStringLiteral("srcBytes"), srcBytes},
                  {QStringLiteral("outBytes"), outBytes},
                  {QStringLiteral("duration"), duration},
                  {QStringLiteral("updatedAt"), IsoDate::format(updatedAt)}};
    // vid, msg and the optional dates are written only when set; fromJson reads them back as
    // optional.
    if (vid)
        o.insert(QStringLiteral("vid"), *vid);
    if (msg)
        o.insert(QStringLiteral("msg"), *msg);
    if (startedAt)
        o.insert(QStringLiteral("startedAt"), IsoDate::format(*startedAt));
    if (finishedAt)
        o.insert(QStringLiteral("finishedAt"), IsoDate::format(*finishedAt));
    return o;
}

std::optional<RemoteTask> RemoteTask::fromJson(const QJsonObject &object)
{
    JsonReader r(object);
    RemoteTask t;
    t.id = r.text(QStringLiteral("id"));
    t.file = r.text(QStringLiteral("file"));
    t.title = r.text(QStringLiteral("title"));
    t.series = r.text(QStringLiteral("series"));
    const qint64 episode = r.integer(QStringLiteral("episode"));
    t.state = r.text(QStringLiteral("state"));
    t.stage = r.text(QStringLiteral("stage"));
    t.progress = r.number(QStringLiteral("progress"));
    t.vid = r.optionalText(QStringLiteral("vid"));
    t.msg = r.optionalText(QStringLiteral("msg"));
    t.srcBytes = r.integer(QStringLiteral("srcBytes"));
    t.outBytes = r.integer(QStringLiteral("outBytes"));
    t.duration = r.number(QStringLiteral("duration"));
    t.startedAt = r.optionalDate(QStringLiteral("startedAt"));
    t.updatedAt = r.date(QStringLiteral("updatedAt"));
    t.finishedAt = r.optionalDate(QStringLiteral("finishedAt"));
    // Episode is narrowed only after fitsInt, so an out-of-range stored value refuses the record.
    if (!r.ok() || !JsonFields::fitsInt(episode))
        return std::nullopt;
    t.episode = int(episode);
    return t;
}
