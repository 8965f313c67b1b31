#pragma once

#include <QHashFunctions>
#include <QJsonObject>
#include <QString>
#include <optional>

// One rung of the server's rendition ladder, as the settings pane lists it.
class Rendition
{
public:
    QString name;
    qint64 height = 0;
    QString bitrate;

    friend bool operator==(const Rendition &, const Rendition &) = default;

    static std::optional<Rendition> fromJson(const QJsonObject &object);
};

inline size_t qHash(const Rendition &rendition, size_t seed = 0)
{
    return qHashMulti(seed, rendition.name, rendition.height, rendition.bitrate);
}
