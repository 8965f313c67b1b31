#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <QUuid>

#include <optional>

// Strict reader of one object of the uploader's files: a missing required key or a wrong type
// marks the whole object unreadable; unknown keys are ignored.
class JsonReader
{
public:
    explicit JsonReader(const QJsonObject &object) : object_(object) {}

    bool ok() const { return ok_; }
    const QJsonObject &object() const { return object_; }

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

    static std::optional<qint64> toInteger(const QJsonValue &value);
    static QString uuidText(const QUuid &id);

private:
    QJsonValue required(const QString &key);
    bool fail()
    {
        ok_ = false;
        return false;
    }

    QJsonObject object_;
    bool ok_ = true;
};
