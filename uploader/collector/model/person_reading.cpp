/*
 * Helpers for the person flow: a text report of a page whose fields were not recognised, and the
 * person object in the form it is posted.
 */
#include "uploader/collector/model/person_reading.h"

#include "qt/base/json_fields.h"

namespace PersonReading {

QString outlineReport(const QString &name, const QStringList &missing, const QJsonObject &outline)
{
    // The text runs as name and missing fields, then the page title, headings joined by a slash
    // and colon lines joined by a bar, each on its own indented line.
    return QStringLiteral("【") + name + QStringLiteral("】没认出：") + missing.join(QStringLiteral("、")) +
           QStringLiteral("\n  标题：") + JsonFields::text(outline.value(QStringLiteral("title"))).value_or(QString()) +
           QStringLiteral("\n  小标题：") +
           JsonFields::texts(outline.value(QStringLiteral("heads"))).join(QStringLiteral(" / ")) +
           QStringLiteral("\n  带冒号的行：") +
           JsonFields::texts(outline.value(QStringLiteral("colon"))).join(QStringLiteral(" | ")) + QLatin1Char('\n');
}

// Works on its own copy of the person. A downloaded photo is added as base64, and photo_url is
// always removed, so only the image itself is posted.
QJsonObject posted(QJsonObject person, const std::optional<QByteArray> &photo)
{
    if (photo)
        person.insert(QStringLiteral("photo_b64"), QString::fromLatin1(photo->toBase64()));
    person.remove(QStringLiteral("photo_url"));
    return person;
}

}  // namespace PersonReading
