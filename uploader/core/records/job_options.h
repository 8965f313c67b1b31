#pragma once

#include <QJsonObject>
#include <QString>
#include <optional>

// What the user chose for one local job; a plain value compared field by field.
class JobOptions
{
public:
    qint64 categoryID = 0;
    QString categoryName = QStringLiteral("未分类");
    QString profile = QStringLiteral("default");
    bool watermark = false;
    QString seriesTitle;
    int season = 0;
    std::optional<int> episode;
    QString preset;
    std::optional<QString> posterPath;

    bool operator==(const JobOptions &) const = default;

    QJsonObject toJson() const;
    // Nothing when a required key is missing or a value has the wrong type.
    static std::optional<JobOptions> fromJson(const QJsonObject &object);
};
