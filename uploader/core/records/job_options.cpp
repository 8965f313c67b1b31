/*
 * Converts JobOptions to and from one JSON object. toJson writes every field but leaves out
 * episode and posterPath when they are empty. fromJson reads them back through a JsonReader that
 * refuses the whole object on a missing key or a wrong type.
 */
#include "uploader/core/records/job_options.h"

#include "qt/base/json_fields.h"
#include "uploader/core/records/json_reader.h"

QJsonObject JobOptions::toJson() const
{
    QJsonObject object{
        {QStringLiteral("categoryID"), categoryID},   {QStringLiteral("categoryName"), categoryName},
        {QStringLiteral("profile"), profile},         {QStringLiteral("watermark"), watermark},
        {QStringLiteral("seriesTitle"), seriesTitle}, {QStringLiteral("season"), season},
        {QStringLiteral("preset"), preset},
    };
    if (episode)
        object.insert(QStringLiteral("episode"), *episode);
    if (posterPath)
        object.insert(QStringLiteral("posterPath"), *posterPath);
    return object;
}

std::optional<JobOptions> JobOptions::fromJson(const QJsonObject &object)
{
    JsonReader in(object);
    JobOptions options;
    options.categoryID = in.integer(QStringLiteral("categoryID"));
    options.categoryName = in.text(QStringLiteral("categoryName"));
    options.profile = in.text(QStringLiteral("profile"));
    options.watermark = in.boolean(QStringLiteral("watermark"));
    options.seriesTitle = in.text(QStringLiteral("seriesTitle"));
    // Season and episode are read as 64-bit values and narrowed only after fitsInt confirms they
    // fit an int, so an out-of-range value refuses the object instead of wrapping.
    const qint64 season = in.integer(QStringLiteral("season"));
    const auto episode = in.optionalInteger(QStringLiteral("episode"));
    options.preset = in.text(QStringLiteral("preset"));
    options.posterPath = in.optionalText(QStringLiteral("posterPath"));
    if (!in.ok() || !JsonFields::fitsInt(season) || (episode && !JsonFields::fitsInt(*episode)))
        return std::nullopt;
    options.season = int(season);
    if (episode)
        options.episode = int(*episode);
    return options;
}
