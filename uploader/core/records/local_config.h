#pragma once

#include "uploader/core/records/rendition.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>

// The part of the server's transcoding settings that the uploader shows; every key it names
// must be present.
class LocalConfig
{
public:
    struct Transcode {
        QString mode;
        qint64 crf = 0;
        QString preset;
        QList<Rendition> renditions;
        qint64 hls_time = 0;
        bool hevc = false;
    };
    struct Watermark {
        bool enabled = false;
    };

    QString version;
    Transcode transcode;
    Watermark watermark;
    bool has_watermark_image = false;

    static std::optional<LocalConfig> fromJson(const QJsonObject &object);
};
