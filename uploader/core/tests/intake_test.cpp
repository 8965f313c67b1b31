/*
 * Checks how the queue takes in dropped paths and pasted text: which files and links become jobs,
 * in what order, and which episode numbers they get. Each slot runs on a fresh fixture and queue
 * made in init, and the helpers below reduce the queue to file names or episode values in job
 * order so whole lists can be compared. Files are made empty with touch. Link extraction is also
 * checked on its own through the static Queue::extractLinks.
 */
#include "uploader/core/pending.h"
#include "uploader/core/testing/queue_fixture.h"

#include <QFile>

using namespace tavo::test;

namespace {

// File name of each job's local path, in queue order, so folder and sort results compare as one
// list.
QStringList names(const Queue &queue)
{
    QStringList list;
    for (const Job *job : queue.jobs())
        list.append(QFileInfo(job->localPath()).fileName());
    return list;
}

// Episode option of each job in queue order; an empty optional means the job has no episode
// number.
QList<std::optional<int>> episodes(const Queue &queue)
{
    QList<std::optional<int>> list;
    for (const Job *job : queue.jobs())
        list.append(job->options().episode);
    return list;
}

// Creates an empty file and any missing parent folders; the QVERIFY inside a void helper only
// returns from the helper, and the calling slot carries on.
void touch(const QString &path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
}

// Series options through the fixture with 0 as the middle argument; the default title makes a
// series, while an empty title (the no series row) gives no numbering at all.
JobOptions series(std::optional<int> episode, const QString &title = QStringLiteral("剧"))
{
    return QueueFixture::series(title, 0, episode);
}

}  // namespace

class IntakeTest : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        m_fx = std::make_unique<QueueFixture>();
        m_queue = m_fx->makeQueue();
        // Without this, added jobs could start running and change state while a slot is still
        // checking them.
        m_queue->setConcurrency(0);  // jobs stay waiting
    }
    void cleanup()
    {
        // The queue is destroyed before the fixture that made it.
        m_queue.reset();
        m_fx.reset();
    }

    void folderWalk()
    {
        const QString root = m_fx->videos() + QStringLiteral("/drop");
        touch(root + QStringLiteral("/b10.mp4"));
        touch(root + QStringLiteral("/b2.MKV"));
        touch(root + QStringLiteral("/.hidden.mp4"));
        touch(root + QStringLiteral("/notes.txt"));
        touch(root + QStringLiteral("/.secret/c.mp4"));
        touch(root + QStringLiteral("/season/a1.mov"));
        touch(m_fx->videos() + QStringLiteral("/outside/linked.mp4"));
        QVERIFY(QFile::link(m_fx->videos() + QStringLiteral("/outside"), root + QStringLiteral("/link")));
        // The drop holds a hidden file, a hidden folder, a text file and a link to a folder
        // outside the drop; none of them becomes a job.
        m_queue->add({QUrl::fromLocalFile(root)}, {});
        // b2 sorts before b10, so numbers in names are compared by value; the upper-case MKV
        // extension is accepted, and the subfolder's file comes after the root's files.
        QCOMPARE(names(*m_queue), QStringList({"b2.MKV", "b10.mp4", "a1.mov"}));
        m_queue->flushSaves();
        // Jobs reach the pending file only after flushSaves, one record per queued file.
        QCOMPARE(Pending::load().size(), 3);
    }

    void singleFiles()
    {
        // Dropped in this order, the upper-case MOV and the path made without the fixture's video
        // helper are queued, while the mp3 and the web URL are not.
        m_queue->add({m_fx->video(QStringLiteral("x.MOV")), m_fx->video(QStringLiteral("song.mp3")),
                      QUrl::fromLocalFile(m_fx->videos() + QStringLiteral("/not-yet.mp4")),
                      QUrl(QStringLiteral("https://e.com/a.mp4"))},
                     {});
        // Added files are sorted by name, not kept in drop order.
        QCOMPARE(names(*m_queue), QStringList({"not-yet.mp4", "x.MOV"}));
    }

    void sameFileTwiceInOneDrop()
    {
        const QString root = m_fx->videos() + QStringLiteral("/d");
        touch(root + QStringLiteral("/e1.mp4"));
        touch(root + QStringLiteral("/e2.mp4"));
        // e1 arrives twice, once through the folder and once through a path with a /./ part, and
        // the two are taken as one file.
        m_queue->add({QUrl::fromLocalFile(root), QUrl::fromLocalFile(root + QStringLiteral("/./e1.mp4"))}, series(5));
        QCOMPARE(names(*m_queue), QStringList({"e1.mp4", "e2.mp4"}));
        // The repeat uses up no number, so the folder's two files get 5 and 6.
        QCOMPARE(episodes(*m_queue), (QList<std::optional<int>>{5, 6}));
    }

    void activeJobsSkipped()
    {
        const QUrl a = m_fx->video(QStringLiteral("a.mp4"));
        const QUrl b = m_fx->video(QStringLiteral("b.mp4"));
        const QUrl c = m_fx->video(QStringLiteral("c.mp4"));
        m_queue->add({a}, {});
        m_queue->add({b}, {});
        m_queue->jobs().at(1)->setState(JobState::done(QStringLiteral("v")));
        // a is still waiting and so active; b is done, so it may be queued again.
        m_queue->add({a, b, c}, series(5));
        QCOMPARE(names(*m_queue), QStringList({"a.mp4", "b.mp4", "b.mp4", "c.mp4"}));
        // The skipped file uses up no episode number.
        QCOMPARE(m_queue->jobs().at(2)->options().episode, 5);
        QCOMPARE(m_queue->jobs().at(3)->options().episode, 6);
    }

    void numbering_data()
    {
        QTest::addColumn<JobOptions>("options");
        QTest::addColumn<QList<std::optional<int>>>("expected");
        // Files are given as e3, e1, e2 but numbered after sorting, so e1 gets 5 and e3 gets 7.
        QTest::newRow("from 5") << series(5) << QList<std::optional<int>>{5, 6, 7};
        QTest::newRow("absent") << series(std::nullopt) << QList<std::optional<int>>{{}, {}, {}};
        // An episode of 0 counts the same as an absent one: no job gets a number.
        QTest::newRow("zero") << series(0) << QList<std::optional<int>>{{}, {}, {}};
        QTest::newRow("no series") << series(5, QString()) << QList<std::optional<int>>{{}, {}, {}};
    }
    void numbering()
    {
        QFETCH(JobOptions, options);
        QFETCH(QList<std::optional<int>>, expected);
        m_queue->add({m_fx->video(QStringLiteral("e3.mp4")), m_fx->video(QStringLiteral("e1.mp4")),
                      m_fx->video(QStringLiteral("e2.mp4"))},
                     options);
        QCOMPARE(names(*m_queue), QStringList({"e1.mp4", "e2.mp4", "e3.mp4"}));
        QCOMPARE(episodes(*m_queue), expected);
    }

    void extractLinks_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("links");
        // A Chinese comma after the link ends it and is not part of it.
        QTest::newRow("between Chinese words")
            << QStringLiteral("看这个https://v.example.com/a/b，很好看") << QStringList{"https://v.example.com/a/b"};
        QTest::newRow("parentheses and full stop")
            << QStringLiteral("(http://e.com/x).") << QStringList{"http://e.com/x"};
        QTest::newRow("capitals kept") << QStringLiteral("HTTPS://E.COM/A") << QStringList{"HTTPS://E.COM/A"};
        // Nine characters is the shortest link taken; one less gives nothing.
        QTest::newRow("nine characters") << QStringLiteral("http://ab") << QStringList{"http://ab"};
        QTest::newRow("eight characters") << QStringLiteral("http://a") << QStringList{};
        QTest::newRow("repeat") << QStringLiteral("http://e.com/1\nhttp://e.com/1") << QStringList{"http://e.com/1"};
        // Zero-width characters are removed, while the ideographic and no-break spaces split the
        // text, so the x after the second link is left out.
        QTest::newRow("invisible and wide spaces")
            << QStringLiteral("\u200Bhttp://e.com/\u200Da\u3000http://e.com/b\u00A0x")
            << QStringList{"http://e.com/a", "http://e.com/b"};
        // A second scheme inside one token does not split it.
        QTest::newRow("two links in a token")
            << QStringLiteral("http://a.com/1http://b.com/2") << QStringList{"http://a.com/1http://b.com/2"};
        QTest::newRow("quoted") << QStringLiteral("\"https://e.com/q?a=1\"") << QStringList{"https://e.com/q?a=1"};
        QTest::newRow("angle bracket") << QStringLiteral("<https://e.com/x>") << QStringList{"https://e.com/x"};
        QTest::newRow("earlier of the two schemes")
            << QStringLiteral("xhttps://e.com/http://") << QStringList{"https://e.com/http://"};
        QTest::newRow("ftp only") << QStringLiteral("ftp://e.com/file") << QStringList{};
        QTest::newRow("no link") << QStringLiteral("没有链接") << QStringList{};
    }
    void extractLinks()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, links);
        QCOMPARE(Queue::extractLinks(text), links);
    }

    void addLinks()
    {
        const int added =
            m_queue->add(QStringLiteral("https://e.com/中文?q=a b http://e.com/x#frag https:///nohost HTTP://E.com/Y "
                                        "https://e.com/%E4%B8%AD%E6%96%87?q=a"),
                         QStringLiteral("https://page"), series(2));
        QCOMPARE(added, 3);  // the last link equals the first once encoded
        QStringList urls;
        for (const Job *job : m_queue->jobs())
            urls.append(job->url());
        // The Chinese path of the first link is stored percent-encoded.
        QCOMPARE(urls, QStringList({"https://e.com/%E4%B8%AD%E6%96%87?q=a", "http://e.com/x#frag", "HTTP://E.com/Y"}));
        // Three links numbered from 2 give 2, 3 and 4.
        QCOMPARE(m_queue->jobs().at(2)->options().episode, 4);
        QCOMPARE(m_queue->jobs().at(0)->referer(), QStringLiteral("https://page"));
        QCOMPARE(m_queue->jobs().at(0)->title(), QString());

        // Already active: nothing added, the pending file is still written.
        m_queue->flushSaves();
        // Removing the file first shows that the adds below rewrite it, even though both of them
        // add nothing.
        QFile::remove(Pending::fileURL());
        QCOMPARE(m_queue->add(QStringLiteral("http://e.com/x#frag"), QString(), {}), 0);
        QCOMPARE(m_queue->add(QStringLiteral("nothing here"), QString(), {}), 0);
        m_queue->flushSaves();
        QVERIFY(QFile::exists(Pending::fileURL()));
    }

private:
    std::unique_ptr<QueueFixture> m_fx;
    std::unique_ptr<Queue> m_queue;
};

QTEST_GUILESS_MAIN(IntakeTest)
#include "intake_test.moc"
