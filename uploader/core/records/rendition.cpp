/*
 * Decodes one rendition from a JSON object: name and bitrate must be text and height an integer,
 * and any failed read yields nothing.
 */
#include "uploader/core/records/rendition.h"

#include "uploader/core/records/json_reader.h"

std::optional<Rendition> Rendition::fromJson(const QJsonObject &object)
{
    JsonReader reader(object);
    Rendition rendition;
    rendition.name = reader.text(QStringLiteral("name"));
    rendition.height = reader.integer(QStringLiteral("height"));
    rendition.bitrate = reader.text(QStringLiteral("bitrate"));
    if (!reader.ok())
        return std::nullopt;
    return rendition;
}
