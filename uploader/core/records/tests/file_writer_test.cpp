// The job files' writer: saves asked for while it is busy collapse into the newest, files land in the order of
// their newest request, and nothing asked for is lost at its end.
#include "uploader/core/records/file_writer.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
}

// Holds the writer inside one write until opened.
struct Gate {
    std::mutex mutex;
    std::condition_variable changed;
    bool entered = false;
    bool open = false;

    void pass()
    {
        std::unique_lock lock(mutex);
        entered = true;
        changed.notify_all();
        changed.wait(lock, [this] { return open; });
    }
    void waitEntered()
    {
        std::unique_lock lock(mutex);
        changed.wait(lock, [this] { return entered; });
    }
    void release()
    {
        const std::lock_guard lock(mutex);
        open = true;
        changed.notify_all();
    }
};

}  // namespace

class FileWriterTest : public QObject
{
    Q_OBJECT

private slots:
    void savesWhileBusyCollapseIntoTheNewest()
    {
        QTemporaryDir dir;
        const QString held = dir.filePath(QStringLiteral("held.json"));
        const QString history = dir.filePath(QStringLiteral("history.json"));
        const QString pending = dir.filePath(QStringLiteral("pending.json"));
        Gate gate;
        std::mutex orderMutex;
        QStringList order;
        const auto content = [&](const QString &name, const QByteArray &bytes) {
            return [&, name, bytes] {
                const std::lock_guard lock(orderMutex);
                order.append(name);
                return bytes;
            };
        };
        FileWriter writer;
        writer.save(held, [&] {
            gate.pass();
            return QByteArray("held");
        });
        gate.waitEntered();
        writer.save(history, content(QStringLiteral("history 1"), "h1"));
        writer.save(pending, content(QStringLiteral("pending 1"), "p1"));
        writer.save(history, content(QStringLiteral("history 2"), "h2"));
        writer.save(pending, content(QStringLiteral("pending 2"), "p2"));
        gate.release();
        writer.flush();
        // Each file once, with its newest content; the history before the pending list asked for after it.
        QCOMPARE(order, QStringList({QStringLiteral("history 2"), QStringLiteral("pending 2")}));
        QCOMPARE(contents(history), QByteArray("h2"));
        QCOMPARE(contents(pending), QByteArray("p2"));
        QCOMPARE(contents(held), QByteArray("held"));
    }

    void itsEndWritesWhatIsStillAskedFor()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("history.json"));
        {
            FileWriter writer;
            for (int i = 0; i < 50; ++i)
                writer.save(path, [i] { return QByteArray::number(i); });
        }
        QCOMPARE(contents(path), QByteArray("49"));
    }

    // The content is made on the writer's thread, not the caller's.
    void encodesAwayFromTheCaller()
    {
        QTemporaryDir dir;
        std::atomic<bool> sameThread{true};
        const auto caller = std::this_thread::get_id();
        FileWriter writer;
        writer.save(dir.filePath(QStringLiteral("a.json")), [&] {
            sameThread = std::this_thread::get_id() == caller;
            return QByteArray("[]");
        });
        writer.flush();
        QVERIFY(!sameThread);
    }
};

QTEST_GUILESS_MAIN(FileWriterTest)
#include "file_writer_test.moc"
