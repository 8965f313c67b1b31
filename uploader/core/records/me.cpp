#include "uploader/core/records/me.h"

#include "uploader/core/records/json_reader.h"

#include <QJsonArray>

// Reads the account object. perms must be an array of strings, and a non-string element or a
// missing username refuses it all; role_name may be absent or null.
std::optional<Me> Me::fromJson(const QJsonObject &object)
{
    JsonReader reader(object);
    Me me;
    me.username = reader.text(QStringLiteral("username"));
    me.role_name = reader.optionalText(QStringLiteral("role_name"));
    const QJsonValue perms = object.value(QStringLiteral("perms"));
    if (!perms.isArray())
        return std::nullopt;
    for (const QJsonValue &perm : perms.toArray()) {
        if (!perm.isString())
            return std::nullopt;
        me.perms.append(perm.toString());
    }
    if (!reader.ok())
        return std::nullopt;
    return me;
}
