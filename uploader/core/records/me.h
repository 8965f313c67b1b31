#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <optional>

// The logged-in account as the server describes it.
class Me
{
public:
    QString username;
    std::optional<QString> role_name;
    QStringList perms;

    bool can(const QString &permission) const { return perms.contains(permission); }

    static std::optional<Me> fromJson(const QJsonObject &object);
};
