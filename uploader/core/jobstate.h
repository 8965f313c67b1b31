/*
 * A value type for where a job stands: a kind plus one text, which is the video id for Done, the
 * reason for Failed, and unused for the other kinds. Q_GADGET and its properties expose kind, vid
 * and reason to Qt's meta-object system. Q_DECLARE_METATYPE lets the type travel inside QVariant.
 */
#pragma once

#include <QMetaType>
#include <QString>

// Where a job stands; done carries the server's video id, failed the reason shown to the user.
class JobState
{
    Q_GADGET
    Q_PROPERTY(Kind kind READ kind)
    Q_PROPERTY(QString vid READ vid)
    Q_PROPERTY(QString reason READ reason)

public:
    enum Kind { Done, Failed, Waiting, Running, Cancelled };
    Q_ENUM(Kind)

    JobState() = default;
    static JobState done(const QString &vid) { return JobState(Done, vid); }
    static JobState failed(const QString &reason) { return JobState(Failed, reason); }
    static JobState waiting() { return JobState(Waiting); }
    static JobState running() { return JobState(Running); }
    static JobState cancelled() { return JobState(Cancelled); }

    Kind kind() const { return kind_; }
    // vid and reason return empty text unless the kind is the one that carries them.
    QString vid() const { return kind_ == Done ? text_ : QString(); }
    QString reason() const { return kind_ == Failed ? text_ : QString(); }
    // Waiting and Running count as active; Done, Failed and Cancelled count as finished.
    bool isActive() const { return kind_ == Waiting || kind_ == Running; }
    bool isFinished() const { return !isActive(); }

    bool operator==(const JobState &other) const
    {
        // The text is compared only for Done and Failed, so any two Waiting states are equal.
        return kind_ == other.kind_ && ((kind_ != Done && kind_ != Failed) || text_ == other.text_);
    }

private:
    explicit JobState(Kind kind, const QString &text = {}) : kind_(kind), text_(text) {}

    Kind kind_ = Waiting;
    QString text_;
};

Q_DECLARE_METATYPE(JobState)
