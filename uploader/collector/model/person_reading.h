#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>

// What the person flows read of the page script's person result.
namespace PersonReading {

// The page-structure report for a person whose page was read poorly; ends with a line break.
QString outlineReport(const QString &name, const QStringList &missing, const QJsonObject &outline);
// The person as posted: photo_b64 added when there are bytes, photo_url removed.
QJsonObject posted(QJsonObject person, const std::optional<QByteArray> &photo);

}  // namespace PersonReading
