/*
 * Builds Category values from the server's JSON replies: fromJson reads one object's id and name,
 * and listFromJson applies it to each element of the reply's items array.
 */
#include "uploader/core/records/category.h"

#include "uploader/core/records/json_reader.h"

#include <QJsonArray>

std::optional<Category> Category::fromJson(const QJsonObject &object)
{
    JsonReader reader(object);
    Category category;
    category.id = reader.integer(QStringLiteral("id"));
    category.name = reader.text(QStringLiteral("name"));
    if (!reader.ok())
        return std::nullopt;
    return category;
}

std::optional<QList<Category>> Category::listFromJson(const QJsonObject &reply)
{
    const QJsonValue items = reply.value(QStringLiteral("items"));
    if (!items.isArray())
        return std::nullopt;
    QList<Category> list;
    for (const QJsonValue &item : items.toArray()) {
        // A non-object element, or one missing id or name, fails the whole list rather than just
        // that entry.
        const auto category = item.isObject() ? fromJson(item.toObject()) : std::nullopt;
        if (!category)
            return std::nullopt;
        list.append(*category);
    }
    return list;
}
