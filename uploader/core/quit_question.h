#pragma once

#include <QString>
#include <QStringList>

// The modal question asked before quitting with running jobs; the interface layer answers it.
class QuitQuestion
{
public:
    virtual ~QuitQuestion() = default;
    // The index of the chosen button; the first is the default.
    virtual int ask(const QString &message, const QString &informative, const QStringList &buttons) = 0;
};
