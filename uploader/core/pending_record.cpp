/*
 * Turns a PendingRecord into its JSON object and back. fromJson fills the fields through read()
 * and only then takes startTitle, which it accepts only as a string; toJson writes startTitle only
 * when it differs from title.
 */
#include "uploader/core/pending_record.h"

#include "uploader/core/records/json_reader.h"

QJsonObject PendingRecord::toJson() const
{
    QJsonObject o{
        {QStringLiteral("id"), JsonReader::uuidText(id)},
        {QStringLiteral("url"), url},
        {QStringLiteral("title"), title},
        {QStringLiteral("options"), options.toJson()},
        {QStringLiteral("referer"), referer},
    };
    if (startTitle && *startTitle != title)
        o.insert(QStringLiteral("startTitle"), *startTitle);
    return o;
}

bool PendingRecord::read(JsonReader &in)
{
    id = in.uuid(QStringLiteral("id"));
    url = in.url(QStringLiteral("url"));
    title = in.text(QStringLiteral("title"));
    const auto decoded = JobOptions::fromJson(in.child(QStringLiteral("options")));
    referer = in.text(QStringLiteral("referer"));
    if (decoded)
        options = *decoded;
    // Options that fail to decode leave the default options in place, but the record is then
    // refused.
    return in.ok() && decoded;
}

std::optional<PendingRecord> PendingRecord::fromJson(const QJsonObject &object)
{
    JsonReader in(object);
    PendingRecord record;
    if (!record.read(in))
        return std::nullopt;
    if (const QJsonValue start = object.value(QStringLiteral("startTitle")); start.isString())
        record.startTitle = start.toString();
    return record;
}
