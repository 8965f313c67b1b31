/*
 * Sets up a temporary home for queue tests and points the queue at a fake encoder through the
 * TAVO_ENCODER and TAVO_FAKE_DIR environment variables. Tests talk to that encoder only through
 * files in fakeDir(). They write a script per source file and empty flag files into it, and read
 * back a per-file record and a log of starts from it. makeQueue gives each queue a
 * CountingInhibitor that shares the fixture's inhibitions counter, so a test can still read the
 * count after the queue is destroyed. The static helpers build series options and look up a job by
 * file name.
 */
#pragma once

#include "uploader/core/desktop/sleep_inhibitor.h"
#include "uploader/core/desktop/testing/test_home.h"
#include "uploader/core/queue.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <memory>

namespace tavo::test {

// Counts the sleep inhibitions the queue holds.
class CountingInhibitor : public SleepInhibitor
{
public:
    // The counter is shared so that it outlives the inhibitor, which the queue owns; begin adds
    // one and end takes one away, so the count is begins minus ends.
    explicit CountingInhibitor(std::shared_ptr<int> held) : m_held(std::move(held)) {}
    void begin(const QString &) override { ++*m_held; }
    void end() override { --*m_held; }

private:
    std::shared_ptr<int> m_held;
};

// A temporary home, the fake encoder as TAVO_ENCODER, and helpers to script it per source file.
class QueueFixture
{
public:
    QueueFixture()
    {
        QDir().mkpath(fakeDir());
        QDir().mkpath(videos());
        // qputenv changes this process's environment, and child processes started afterwards
        // inherit it.
        qputenv("TAVO_ENCODER", FAKE_ENCODER_PATH);
        qputenv("TAVO_FAKE_DIR", fakeDir().toUtf8());
    }

    QString fakeDir() const { return home.path() + QStringLiteral("/fake"); }
    QString videos() const { return home.path() + QStringLiteral("/videos"); }

    // The script that the fake encoder runs for the source file `name`.
    void script(const QString &name, const QStringList &lines) const
    {
        // The file name is the source name plus ".script"; for example, "a.mp4" gives
        // fake/a.mp4.script.
        QFile file(fakeDir() + QLatin1Char('/') + name + QStringLiteral(".script"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Lines are joined with newlines and no newline follows the last one.
        file.write(lines.join(QLatin1Char('\n')).toUtf8());
    }

    // Creates an empty file named `flag` in the fake folder; QVERIFY fails the test if it cannot
    // be created.
    void release(const QString &flag) const
    {
        QFile file(fakeDir() + QLatin1Char('/') + flag);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }

    QUrl video(const QString &name) const
    {
        const QString path = videos() + QLatin1Char('/') + name;
        QFile file(path);
        // Writes "video" only when the file is missing, so a second call for the same name keeps
        // the file and returns the same URL.
        if (!file.exists() && file.open(QIODevice::WriteOnly))
            file.write("video");
        return QUrl::fromLocalFile(path);
    }

    // Makes TAVO_ENCODER an executable file that is no program: starting it fails with "Exec format error".
    void useBrokenEncoder() const
    {
        const QString path = home.path() + QStringLiteral("/bad-encoder");
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write("\x7f"
                       "ELF garbage");
        file.close();
        file.setPermissions(QFile::ReadOwner | QFile::ExeOwner);
        qputenv("TAVO_ENCODER", path.toUtf8());
    }

    std::unique_ptr<Queue> makeQueue()
    {
        return std::make_unique<Queue>(std::make_unique<CountingInhibitor>(inhibitions));
    }

    // Returns an empty object when the record file is missing or does not hold a JSON object.
    QJsonObject recorded(const QString &name) const
    {
        QFile file(fakeDir() + QLatin1Char('/') + name + QStringLiteral(".record.json"));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QJsonDocument::fromJson(file.readAll()).object();
    }

    QStringList started() const
    {
        QFile file(fakeDir() + QStringLiteral("/started.log"));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        // SkipEmptyParts drops the empty piece after a trailing newline, so each entry is one
        // non-empty line.
        return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    static JobOptions series(const QString &title, int season, std::optional<int> episode)
    {
        JobOptions options;
        options.seriesTitle = title;
        options.season = season;
        options.episode = episode;
        return options;
    }

    // Because the suffix includes the slash, "a.mp4" does not match ".../ba.mp4"; an active job is
    // returned before any other job with the same name.
    static Job *find(const Queue &queue, const QString &name)
    {
        for (Job *job : queue.jobs()) {
            if (job->url().endsWith(QLatin1Char('/') + name) && job->state().isActive())
                return job;
        }
        for (Job *job : queue.jobs()) {
            if (job->url().endsWith(QLatin1Char('/') + name))
                return job;
        }
        return nullptr;
    }

    TestHome home;
    std::shared_ptr<int> inhibitions = std::make_shared<int>(0);
};

}  // namespace tavo::test
