#pragma once

#include <QByteArray>
#include <QString>

class Job;

// Applies one event line of an encoder `run` child to its job.
namespace JobEvents {

enum class Outcome {
    None,
    Finished,        // the job has just ended: the queue finishes it
    SessionExpired,  // ended by an error that says the login has expired
};

Outcome apply(Job &job, const QByteArray &line);
// The time left that a job's progress showed, which means nothing once the job has ended without its work done.
void dropTimeLeft(Job &job);

}  // namespace JobEvents
