#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <QUuid>
#include <optional>

// Strict reader of one object of the uploader's files: a missing required key or a wrong type
// marks the whole object unreadable; unknown keys are ignored. Numbers are range-checked as
// qt/base/json_fields.h reads them.
class JsonReader
{
public:
    explicit JsonReader(const QJsonObject &object) : m_object(object) {}

    bool ok() const { return m_ok; }
    const QJsonObject &object() const { return m_object; }

    QString text(const QString &key);
    bool boolean(const QString &key);
    qint64 integer(const QString &key);
    double number(const QString &key);
    QUuid uuid(const QString &key);
    QString url(const QString &key);
    QDateTime date(const QString &key);
    QJsonObject child(const QString &key);

    // Absent and null read as nothing; another type is a failure.
    std::optional<QString> optionalText(const QString &key);
    std::optional<qint64> optionalInteger(const QString &key);
    std::optional<double> optionalNumber(const QString &key);
    std::optional<QDateTime> optionalDate(const QString &key);

    static QString uuidText(const QUuid &id);

private:
    QJsonValue required(const QString &key);
    // Nothing for an absent or null key.
    std::optional<QJsonValue> present(const QString &key) const;
    bool fail()
    {
        m_ok = false;
        return false;
    }

    QJsonObject m_object;
    bool m_ok = true;
};
