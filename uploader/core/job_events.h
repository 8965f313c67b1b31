#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

class Job;

// Applies one event line of an encoder `run` child to its job.
class JobEvents
{
public:
    enum class Outcome {
        None,
        Finished,        // the job has just ended: the queue finishes it
        SessionExpired,  // ended by an error that says the login has expired
    };

    static Outcome apply(Job &job, const QByteArray &line);
    // Step key to the label shown as the job's stage.
    static const QHash<QString, QString> &stageNames();
};
