#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <optional>
#include <string_view>

// The event lines an encoder child writes, by the contract's keys, read leniently
// (qt/base/json_fields.h): one odd field never costs the rest of the line.
namespace EventFields {

// The line's object, when it is one and carries a text "event".
std::optional<QJsonObject> parse(const QByteArray &line);
QString name(const QJsonObject &event);
std::optional<QString> text(const QJsonObject &event, std::string_view key);
// As text, with an empty string counting as absent.
std::optional<QString> nonEmptyText(const QJsonObject &event, std::string_view key);

}  // namespace EventFields
