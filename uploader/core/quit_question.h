#pragma once

#include <QString>
#include <QStringList>

// The modal question asked before quitting with running jobs; the interface layer answers it.
class QuitQuestion
{
public:
    // What ask() returns when the question was withdrawn before anyone answered.
    static constexpr int kWithdrawn = -1;

    virtual ~QuitQuestion() = default;
    // The index of the chosen button; the first is the default and also the answer to Escape.
    virtual int ask(const QString &message, const QString &informative, const QStringList &buttons) = 0;
    // While ask() waits: the message changes as the situation it asks about changes.
    virtual void setMessage(const QString &message) { (void)message; }
    // While ask() waits: the question no longer applies; ask() returns kWithdrawn.
    virtual void withdraw() {}
};
