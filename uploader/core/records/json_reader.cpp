/*
 * Each getter looks up one key and checks its type. On a mismatch it clears the ok flag but still
 * returns a default or converted value, so a caller can read every field in a row and check ok()
 * once at the end. Required getters go through required, which fails on an absent key. Optional
 * getters go through present, which treats absent and null as nothing.
 */
#include "uploader/core/records/json_reader.h"

#include "qt/base/json_fields.h"
#include "uploader/core/text/iso_date.h"

#include <QRegularExpression>
#include <QUrl>

QJsonValue JsonReader::required(const QString &key)
{
    const QJsonValue value = m_object.value(key);
    // A key holding JSON null counts as present here and then fails the getter's type check.
    if (value.isUndefined())
        fail();
    return value;
}

QString JsonReader::text(const QString &key)
{
    const QJsonValue value = required(key);
    if (!value.isString())
        fail();
    return value.toString();
}

bool JsonReader::boolean(const QString &key)
{
    const QJsonValue value = required(key);
    if (!value.isBool())
        fail();
    return value.toBool();
}

qint64 JsonReader::integer(const QString &key)
{
    const auto value = JsonFields::integer(required(key));
    if (!value)
        fail();
    // After a failure the value is 0; the caller must check ok() rather than trust it.
    return value.value_or(0);
}

double JsonReader::number(const QString &key)
{
    const QJsonValue value = required(key);
    if (!value.isDouble())
        fail();
    return value.toDouble();
}

QString JsonReader::uuidText(const QUuid &id) { return id.toString(QUuid::WithoutBraces).toUpper(); }

QUuid JsonReader::uuid(const QString &key)
{
    // The pattern accepts only the bare 8-4-4-4-12 hex form, so braced ids, which
    // QUuid::fromString would also take, are refused.
    static const QRegularExpression shape(
        QStringLiteral("^[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}$"));
    const QString value = text(key);
    if (!shape.match(value).hasMatch()) {
        fail();
        return {};
    }
    return QUuid::fromString(value);
}

QString JsonReader::url(const QString &key)
{
    const QString value = text(key);
    if (value.isEmpty() || !QUrl(value, QUrl::StrictMode).isValid())
        fail();
    return value;
}

QDateTime JsonReader::date(const QString &key)
{
    const QDateTime value = IsoDate::parse(text(key));
    if (!value.isValid())
        fail();
    return value;
}

QJsonObject JsonReader::child(const QString &key)
{
    const QJsonValue value = required(key);
    if (!value.isObject())
        fail();
    return value.toObject();
}

std::optional<QJsonValue> JsonReader::present(const QString &key) const
{
    const QJsonValue value = m_object.value(key);
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    return value;
}

std::optional<QString> JsonReader::optionalText(const QString &key)
{
    const auto value = present(key);
    if (!value)
        return std::nullopt;
    if (!value->isString()) {
        fail();
        return std::nullopt;
    }
    return value->toString();
}

std::optional<qint64> JsonReader::optionalInteger(const QString &key)
{
    const auto value = present(key);
    if (!value)
        return std::nullopt;
    const auto number = JsonFields::integer(*value);
    if (!number)
        fail();
    return number;
}

std::optional<double> JsonReader::optionalNumber(const QString &key)
{
    const auto value = present(key);
    if (!value)
        return std::nullopt;
    if (!value->isDouble()) {
        fail();
        return std::nullopt;
    }
    return value->toDouble();
}

std::optional<QDateTime> JsonReader::optionalDate(const QString &key)
{
    if (!present(key))
        return std::nullopt;
    // A present key is read strictly through date, so a malformed date fails the object instead of
    // reading as nothing.
    return date(key);
}
