#pragma once

#include "uploader/core/joboptions.h"
#include "uploader/core/jobstate.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QUuid>

class EncoderRun;

// One local job as the job card sees it; changes of the observed fields emit changed().
class Job : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QUuid id READ id CONSTANT)
    Q_PROPERTY(QString url READ url CONSTANT)
    Q_PROPERTY(JobOptions options READ options CONSTANT)
    Q_PROPERTY(QString referer READ referer CONSTANT)
    Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY changed)
    Q_PROPERTY(JobState state READ state NOTIFY changed)
    Q_PROPERTY(QString stage READ stage NOTIFY changed)
    Q_PROPERTY(double progress READ progress NOTIFY changed)
    Q_PROPERTY(QString detail READ detail NOTIFY changed)
    Q_PROPERTY(QString speed READ speed NOTIFY changed)
    Q_PROPERTY(double duration READ duration NOTIFY changed)
    Q_PROPERTY(qint64 outBytes READ outBytes NOTIFY changed)
    Q_PROPERTY(qint64 srcBytes READ srcBytes NOTIFY changed)
    Q_PROPERTY(QString stageKey READ stageKey NOTIFY changed)
    Q_PROPERTY(qint64 fileSize READ fileSize NOTIFY changed)
    Q_PROPERTY(QString displayTitle READ displayTitle NOTIFY changed)

public:
    // url is the source's absolute text: a file URL or an http(s) link as given.
    Job(const QString &url, const JobOptions &options, const QString &referer, const QUuid &id,
        QObject *parent = nullptr);

    QUuid id() const { return id_; }
    QString url() const { return url_; }
    JobOptions options() const { return options_; }
    QString referer() const { return referer_; }
    bool isFileUrl() const;
    QString localPath() const;

    QString title() const { return title_; }
    JobState state() const { return state_; }
    QString stage() const { return stage_; }
    double progress() const { return progress_; }
    QString detail() const { return detail_; }
    QString speed() const { return speed_; }
    double duration() const { return duration_; }
    qint64 outBytes() const { return outBytes_; }
    qint64 srcBytes() const { return srcBytes_; }
    QString stageKey() const { return stageKey_; }
    qint64 fileSize() const;
    QString displayTitle() const;

    void setTitle(const QString &value) { set(title_, value); }
    void setState(const JobState &value) { set(state_, value); }
    void setStage(const QString &value) { set(stage_, value); }
    void setProgress(double value) { set(progress_, value); }
    void setDetail(const QString &value) { set(detail_, value); }
    void setSpeed(const QString &value) { set(speed_, value); }
    void setDuration(double value) { set(duration_, value); }
    void setOutBytes(qint64 value) { set(outBytes_, value); }
    void setSrcBytes(qint64 value) { set(srcBytes_, value); }
    void setStageKey(const QString &value) { set(stageKey_, value); }

    // Not observed.
    QString warning() const { return warning_; }
    void setWarning(const QString &value) { warning_ = value; }
    // The running encoder child, while there is one.
    EncoderRun *process() const;
    void setProcess(EncoderRun *run);
    QDateTime startedAt() const { return startedAt_; }
    void setStartedAt(const QDateTime &when) { startedAt_ = when; }
    QDateTime stageStartedAt() const { return stageStartedAt_; }
    void setStageStartedAt(const QDateTime &when) { stageStartedAt_ = when; }
    QDateTime finishedAt() const { return finishedAt_; }
    void setFinishedAt(const QDateTime &when) { finishedAt_ = when; }
    bool suspended() const { return suspended_; }
    void setSuspended(bool value) { suspended_ = value; }
    bool restored() const { return restored_; }
    void setRestored(bool value) { restored_ = value; }

signals:
    void changed();

private:
    template <typename T> void set(T &field, const T &value)
    {
        if (field == value)
            return;
        field = value;
        emit changed();
    }

    const QUuid id_;
    const QString url_;
    const JobOptions options_;
    const QString referer_;
    QString title_;
    JobState state_ = JobState::waiting();
    QString stage_;
    double progress_ = 0;
    QString detail_;
    QString speed_;
    QString warning_;
    double duration_ = 0;
    qint64 outBytes_ = 0;
    qint64 srcBytes_ = 0;
    QString stageKey_;
    QPointer<EncoderRun> process_;
    QDateTime startedAt_;
    QDateTime stageStartedAt_;
    QDateTime finishedAt_;
    bool suspended_ = false;
    bool restored_ = false;
};
