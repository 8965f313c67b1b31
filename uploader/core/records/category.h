#pragma once

#include <QHashFunctions>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>

// One of the server's video categories.
class Category
{
public:
    qint64 id = 0;
    QString name;

    friend bool operator==(const Category &, const Category &) = default;

    static std::optional<Category> fromJson(const QJsonObject &object);
    // The "items" of a categories reply, in the server's order; nothing when any element is bad.
    static std::optional<QList<Category>> listFromJson(const QJsonObject &reply);
};

inline size_t qHash(const Category &category, size_t seed = 0) { return qHashMulti(seed, category.id, category.name); }
