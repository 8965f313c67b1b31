/*
 * JobState is a small value pairing a Kind with one text, set only through the named constructors.
 * vid and reason return that text only for Done and Failed. Q_GADGET, Q_ENUM and the metatype
 * declaration let it travel through QVariant and Qt's meta-object system.
 */
#pragma once

#include <QMetaType>
#include <QString>

// Where a job stands; done carries the server's video id, failed the reason shown to the user.
class JobState
{
    Q_GADGET

public:
    enum Kind { Done, Failed, Waiting, Running, Cancelled };
    Q_ENUM(Kind)

    JobState() = default;
    static JobState done(const QString &vid) { return JobState(Done, vid); }
    static JobState failed(const QString &reason) { return JobState(Failed, reason); }
    static JobState waiting() { return JobState(Waiting); }
    static JobState running() { return JobState(Running); }
    static JobState cancelled() { return JobState(Cancelled); }

    Kind kind() const { return m_kind; }
    QString vid() const { return m_kind == Done ? m_text : QString(); }
    QString reason() const { return m_kind == Failed ? m_text : QString(); }
    bool isActive() const { return m_kind == Waiting || m_kind == Running; }
    bool isFinished() const { return !isActive(); }

    bool operator==(const JobState &other) const
    {
        // The text counts only for Done and Failed; for the other kinds, equal kinds are equal.
        return m_kind == other.m_kind && ((m_kind != Done && m_kind != Failed) || m_text == other.m_text);
    }

private:
    explicit JobState(Kind kind, const QString &text = {}) : m_kind(kind), m_text(text) {}

    Kind m_kind = Waiting;
    QString m_text;
};

Q_DECLARE_METATYPE(JobState)
