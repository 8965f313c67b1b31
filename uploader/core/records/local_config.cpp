/*
 * Builds a LocalConfig from the server's settings object in layers. The top-level reader takes the
 * version, the flag and the two child objects. A second reader then takes watermark.enabled, and
 * readTranscode takes the transcode fields and its rendition list. A failure in any layer refuses
 * the whole config.
 */
#include "uploader/core/records/local_config.h"

#include "uploader/core/records/json_reader.h"

#include <QJsonArray>

namespace {

std::optional<LocalConfig::Transcode> readTranscode(const QJsonObject &object)
{
    JsonReader reader(object);
    LocalConfig::Transcode t;
    t.mode = reader.text(QStringLiteral("mode"));
    t.crf = reader.integer(QStringLiteral("crf"));
    t.preset = reader.text(QStringLiteral("preset"));
    t.hls_time = reader.integer(QStringLiteral("hls_time"));
    t.hevc = reader.boolean(QStringLiteral("hevc"));
    const QJsonValue renditions = object.value(QStringLiteral("renditions"));
    // The renditions array is checked by hand because JsonReader has no array getter.
    if (!reader.ok() || !renditions.isArray())
        return std::nullopt;
    for (const QJsonValue &value : renditions.toArray()) {
        // A non-object element, or a rendition that Rendition::fromJson refuses, drops the whole
        // transcode block.
        const auto rendition = value.isObject() ? Rendition::fromJson(value.toObject()) : std::nullopt;
        if (!rendition)
            return std::nullopt;
        t.renditions.append(*rendition);
    }
    return t;
}

}  // namespace

std::optional<LocalConfig> LocalConfig::fromJson(const QJsonObject &object)
{
    JsonReader reader(object);
    LocalConfig config;
    config.version = reader.text(QStringLiteral("version"));
    config.has_watermark_image = reader.boolean(QStringLiteral("has_watermark_image"));
    const QJsonObject transcode = reader.child(QStringLiteral("transcode"));
    const QJsonObject watermark = reader.child(QStringLiteral("watermark"));
    if (!reader.ok())
        return std::nullopt;
    JsonReader watermarkReader(watermark);
    config.watermark.enabled = watermarkReader.boolean(QStringLiteral("enabled"));
    const auto t = readTranscode(transcode);
    if (!watermarkReader.ok() || !t)
        return std::nullopt;
    config.transcode = *t;
    return config;
}
