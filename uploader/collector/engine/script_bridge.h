#pragma once

#include <QJsonValue>
#include <QObject>

// The object the isolated script world reaches over the web channel; the page's own world cannot see it.
class ScriptBridge : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    Q_INVOKABLE void done(int id, const QJsonValue &value) { emit finished(id, value, {}); }
    Q_INVOKABLE void fail(int id, const QString &error)
    {
        emit finished(id, {}, error.isEmpty() ? QStringLiteral("?") : error);
    }
    Q_INVOKABLE void progress(int id, const QJsonValue &body) { emit progressed(id, body); }

signals:
    void finished(int id, const QJsonValue &value, const QString &error);
    void progressed(int id, const QJsonValue &body);
};
