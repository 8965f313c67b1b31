#pragma once

#include "uploader/core/pending_record.h"

#include <QDateTime>
#include <QJsonObject>
#include <QUuid>
#include <optional>

class Job;
class QObject;

// The saved form of a finished job, one element of history.json.
class HistoryRecord : public PendingRecord
{
public:
    QString status;
    std::optional<QString> vid;
    std::optional<QString> error;
    QString detail;
    QDateTime finishedAt;
    std::optional<double> duration;
    std::optional<qint64> outBytes;
    std::optional<qint64> srcBytes;

    // Nothing for a job that is still waiting or running.
    static std::optional<HistoryRecord> fromJob(const Job &job);
    Job *makeJob(QObject *parent = nullptr) const;

    QJsonObject toJson() const;
    static std::optional<HistoryRecord> fromJson(const QJsonObject &object);
};
