#pragma once

#include "uploader/core/text/contract_text.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <optional>

// One task that the server gave this computer, as the "rtask" lines of the watch child report it.
class RemoteTask
{
public:
    QString id;
    QString file;
    QString title;
    QString series;
    int episode = 0;
    QString state = ContractText::name(tavo::contract::task_state::kQueued);
    QString stage;
    double progress = 0;
    std::optional<QString> vid;
    std::optional<QString> msg;
    qint64 srcBytes = 0;
    qint64 outBytes = 0;
    double duration = 0;
    std::optional<QDateTime> startedAt;
    QDateTime updatedAt;
    std::optional<QDateTime> finishedAt;

    friend bool operator==(const RemoteTask &, const RemoteTask &) = default;

    // "done", "failed" and "paused" are finished; everything else is open.
    static bool isFinishedState(const QString &state);
    bool isFinished() const { return isFinishedState(state); }
    QString displayTitle() const;

    // A task first seen in an event; nothing without a text "id".
    static std::optional<RemoteTask> fresh(const QJsonObject &event, const QDateTime &now);
    // Applies one "rtask" event; keys of another type leave their field as it is.
    void merge(const QJsonObject &event, const QDateTime &now);

    QJsonObject toJson() const;
    static std::optional<RemoteTask> fromJson(const QJsonObject &object);
};
