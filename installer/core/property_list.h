#pragma once

#include <QString>
#include <QVariantMap>
#include <optional>

// XML property lists read into Qt values that keep their types: string → QString, integer → qint64,
// real → double, true/false → bool, date → QDateTime, data → QByteArray, array → QVariantList, dict → QVariantMap.
namespace PropertyList {
// The top-level dictionary of the file at path; nullopt when it cannot be read or is not a dictionary.
std::optional<QVariantMap> readFile(const QString &path);
std::optional<QVariantMap> parse(const QByteArray &xml);
// A property list holding one dictionary of strings, in key order.
QByteArray writeStrings(const QMap<QString, QString> &values);
}  // namespace PropertyList
