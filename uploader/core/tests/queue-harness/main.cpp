// A queue in a process of its own, for tests that kill it: runs the jobs of the files named on its command
// line and prints "finished VID" once the queue has taken in a job's finish.
#include "uploader/core/queue.h"
#include "uploader/core/testing/queue_fixture.h"

#include <QCoreApplication>
#include <QSet>
#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    Queue queue(std::make_unique<tavo::test::CountingInhibitor>(std::make_shared<int>(0)));
    QList<QUrl> files;
    for (const QString &path : app.arguments().mid(1))
        files.append(QUrl::fromLocalFile(path));
    // The jobs of the history are no news.
    const QList<Job *> loaded = queue.jobs();
    QSet<const Job *> told(loaded.begin(), loaded.end());
    QObject::connect(&queue, &Queue::changed, &queue, [&] {
        for (const Job *job : queue.jobs()) {
            if (job->state().kind() != JobState::Done || told.contains(job))
                continue;
            told.insert(job);
            std::printf("finished %s\n", qPrintable(job->state().vid()));
            std::fflush(stdout);
        }
    });
    queue.setConcurrency(int(files.size()));
    queue.add(files, JobOptions());
    return app.exec();
}
