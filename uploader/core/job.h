#pragma once

#include "uploader/core/records/job_options.h"
#include "uploader/core/records/job_state.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QUuid>
#include <optional>

class EncoderRun;

// One local job as the job card sees it; changes of the observed fields emit changed().
class Job : public QObject
{
    Q_OBJECT

public:
    // url is the source's absolute text: a file URL or an http(s) link as given.
    Job(const QString &url, const JobOptions &options, const QString &referer, const QUuid &id,
        QObject *parent = nullptr);

    QUuid id() const { return m_id; }
    QString url() const { return m_url; }
    JobOptions options() const { return m_options; }
    QString referer() const { return m_referer; }
    bool isFileUrl() const;
    QString localPath() const;

    QString title() const { return m_title; }
    JobState state() const { return m_state; }
    QString stage() const { return m_stage; }
    double progress() const { return m_progress; }
    QString detail() const { return m_detail; }
    QString speed() const { return m_speed; }
    double duration() const { return m_duration; }
    qint64 outBytes() const { return m_outBytes; }
    qint64 srcBytes() const { return m_srcBytes; }
    QString stageKey() const { return m_stageKey; }
    qint64 fileSize() const;
    QString displayTitle() const;
    // Counts the changes of the observed fields, so a view that keeps what it made of a job can tell whether
    // the job changed since.
    quint64 revision() const { return m_revision; }

    void setTitle(const QString &value) { set(m_title, value); }
    void setState(const JobState &value) { set(m_state, value); }
    void setStage(const QString &value) { set(m_stage, value); }
    void setProgress(double value) { set(m_progress, value); }
    void setDetail(const QString &value) { set(m_detail, value); }
    void setSpeed(const QString &value) { set(m_speed, value); }
    void setDuration(double value) { set(m_duration, value); }
    void setOutBytes(qint64 value) { set(m_outBytes, value); }
    void setSrcBytes(qint64 value) { set(m_srcBytes, value); }
    void setStageKey(const QString &value) { set(m_stageKey, value); }

    // Not observed.
    QString warning() const { return m_warning; }
    void setWarning(const QString &value) { m_warning = value; }
    // The running encoder child, while there is one.
    EncoderRun *process() const;
    void setProcess(EncoderRun *run);
    QDateTime startedAt() const { return m_startedAt; }
    void setStartedAt(const QDateTime &when) { m_startedAt = when; }
    QDateTime stageStartedAt() const { return m_stageStartedAt; }
    void setStageStartedAt(const QDateTime &when) { m_stageStartedAt = when; }
    // The progress the current stage's rate counts from, at stageStartedAt: 0 from the stage's start;
    // none after a resume until the next report, which picks up part-way and becomes the new start.
    std::optional<double> stageBase() const { return m_stageBase; }
    void setStageBase(std::optional<double> value) { m_stageBase = value; }
    QDateTime finishedAt() const { return m_finishedAt; }
    void setFinishedAt(const QDateTime &when) { m_finishedAt = when; }
    bool suspended() const { return m_suspended; }
    void setSuspended(bool value) { m_suspended = value; }
    bool restored() const { return m_restored; }
    void setRestored(bool value) { m_restored = value; }
    // The title the encoder was started with, kept once the encoder's own title has filled an
    // empty one: a resumed run must name the job as its first run did, or it finds no job folder.
    std::optional<QString> startTitle() const { return m_startTitle; }
    void setStartTitle(const std::optional<QString> &value) { m_startTitle = value; }
    QString encoderTitle() const { return m_startTitle.value_or(m_title); }

signals:
    void changed();

private:
    template <typename T> void set(T &field, const T &value)
    {
        if (field == value)
            return;
        field = value;
        ++m_revision;
        emit changed();
    }

    const QUuid m_id;
    const QString m_url;
    const JobOptions m_options;
    const QString m_referer;
    QString m_title;
    JobState m_state = JobState::waiting();
    QString m_stage;
    double m_progress = 0;
    QString m_detail;
    QString m_speed;
    QString m_warning;
    double m_duration = 0;
    qint64 m_outBytes = 0;
    qint64 m_srcBytes = 0;
    QString m_stageKey;
    QPointer<EncoderRun> m_process;
    QDateTime m_startedAt;
    QDateTime m_stageStartedAt;
    std::optional<double> m_stageBase = 0.0;
    QDateTime m_finishedAt;
    bool m_suspended = false;
    bool m_restored = false;
    std::optional<QString> m_startTitle;
    quint64 m_revision = 0;
};
