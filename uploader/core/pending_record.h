#pragma once

#include "uploader/core/records/job_options.h"

#include <QJsonObject>
#include <QUuid>
#include <optional>

class JsonReader;

// The saved form of a job that has not ended, one element of pending.json; a history record
// holds the same fields and more.
class PendingRecord
{
public:
    QUuid id;
    QString url;
    QString title;
    JobOptions options;
    QString referer;
    // Written only when the encoder was started under another title than `title` (a link job
    // whose title the encoder found); readers that do not know it ignore it.
    std::optional<QString> startTitle;

    QJsonObject toJson() const;
    static std::optional<PendingRecord> fromJson(const QJsonObject &object);

protected:
    // Reads the fields above; false when one is missing or malformed.
    bool read(JsonReader &in);
};
