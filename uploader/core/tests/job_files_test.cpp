/*
 * Checks how jobs turn into history and pending records on disk and back again. Before each test,
 * a fresh TestHome gives the test an empty data directory, which is dropped afterwards.
 * History::save and load, and Pending::save and load, write and read JSON files in that directory.
 * HistoryRecord::fromJob and makeJob convert between a Job and its stored record. Data-driven
 * cases feed hand-built JSON through record() to fix which files load and which are rejected
 * whole, and the other tests cover defaults, file layout, the record limit and how undecodable
 * files are kept aside.
 */
#include "uploader/core/desktop/testing/test_home.h"
#include "uploader/core/history.h"
#include "uploader/core/job.h"
#include "uploader/core/pending.h"
#include "uploader/core/records/data_file.h"
#include "uploader/core/records/json_reader.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>
#include <QTimeZone>
#include <QUrl>
#include <memory>

using namespace tavo::test;

namespace {

// Test JSON written with single quotes, which moc reads more easily than raw strings.
QByteArray q(const char *text) { return QByteArray(text).replace('\'', '"'); }

// If the open fails, readAll yields an empty array, so a missing file shows up as a failed content
// check and not as a crash.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

// Missing parent directories are created first, so a data file can be written before anything else
// has made the directory. A failed open is recorded as a test failure and returns from this helper
// only; the caller carries on.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// One history record with four arg placeholders. %1 appends keys inside options, %2 is the status,
// %3 is the finishedAt text and %4 appends top-level keys. Text for %1 and %4 must start with a
// comma, because it follows the last key.
const QByteArray kRecord =
    q("{'id':'0f8fad5b-d9cb-469f-a165-70867728950e','url':'https://example.com/v','title':'T',"
      "  'options':{'categoryID':3,'categoryName':'电影','profile':'default','watermark':true,'seriesTitle':'',"
      "  'season':0,'preset':''%1},'referer':'','status':'%2','detail':'d','finishedAt':'%3'%4}");

// The defaults give a record that reads cleanly: status done and a whole-second UTC time ending in
// Z. For example, record(q(",'episode':1.5")) puts ,"episode":1.5 right after "preset":"" inside
// options.
QByteArray record(const QString &optionsExtra = {}, const QString &status = QStringLiteral("done"),
                  const QString &date = QStringLiteral("2025-03-04T05:06:07Z"), const QString &extra = {})
{
    // All four values are put in by one arg call, so text put in for one placeholder is not
    // scanned again for the later ones.
    return QString::fromUtf8(kRecord).arg(optionsExtra, status, date, extra).toUtf8();
}

}  // namespace

class JobFilesTest : public QObject
{
    Q_OBJECT

private slots:
    // A new TestHome for each test function, so files written by one test never reach the next.
    void init() { m_home = std::make_unique<TestHome>(); }
    void cleanup() { m_home.reset(); }

    // A local file URL gives the file name minus its last suffix as the title (a.b.mp4 gives a.b).
    // A web link has no title and displays its host in lower case.
    void newJobDefaults()
    {
        const Job file(QUrl::fromLocalFile(QStringLiteral("/v/a.b.mp4")).toString(), {}, {}, QUuid::createUuid());
        QCOMPARE(file.title(), QStringLiteral("a.b"));
        QCOMPARE(file.state(), JobState::waiting());
        QCOMPARE(file.fileSize(), 0);  // gone from disk
        const Job link(QStringLiteral("https://Example.com/x"), {}, {}, QUuid::createUuid());
        QCOMPARE(link.title(), QString());
        QCOMPARE(link.displayTitle(), QStringLiteral("example.com"));
        // A cleared title shows the name the encoder gives the video, never the percent-encoded address.
        const Job hostless(QStringLiteral("file:///v/%E7%89%87%20a.mp4"), {}, {}, QUuid::createUuid());
        const_cast<Job &>(hostless).setTitle(QString());
        QCOMPARE(hostless.displayTitle(), QStringLiteral("片 a"));
        // A URL with neither a host nor a file name displays as its own text.
        const Job hostlessLink(QStringLiteral("data:,x"), {}, {}, QUuid::createUuid());
        QCOMPARE(hostlessLink.displayTitle(), QStringLiteral("data:,x"));
    }

    // The history file is pretty-printed, with keys sorted and times in whole seconds with a Z;
    // the 890 ms are dropped. The id is written in JsonReader's text form, and outBytes and the
    // episode, never set here, are left out.
    void historyFileForm()
    {
        Job job(QStringLiteral("https://example.com/v"), {}, {}, QUuid::createUuid());
        job.setState(JobState::done(QStringLiteral("v1")));
        job.setFinishedAt(QDateTime(QDate(2025, 3, 4), QTime(5, 6, 7, 890), Qt::UTC));
        job.setDuration(12.5);
        // The job is done, so fromJob returns a record to dereference.
        History::save({*HistoryRecord::fromJob(job)});

        const QByteArray bytes = readFile(m_home->data() + QStringLiteral("/history.json"));
        QVERIFY(bytes.contains("\n    {\n"));  // pretty-printed
        QVERIFY(bytes.contains("\"finishedAt\": \"2025-03-04T05:06:07Z\""));
        QVERIFY(bytes.contains(JsonReader::uuidText(job.id()).toLatin1()));
        QVERIFY(!bytes.contains("outBytes"));
        QVERIFY(!bytes.contains("episode"));
        const QJsonObject object = QJsonDocument::fromJson(bytes).array().at(0).toObject();
        // Exactly these ten top-level keys appear; outBytes is left out because the job never set
        // it.
        QCOMPARE(object.keys(), QStringList({"detail", "duration", "finishedAt", "id", "options", "referer", "status",
                                             "title", "url", "vid"}));
        QVERIFY(bytes.indexOf("\"detail\"") < bytes.indexOf("\"vid\""));  // sorted in the file too
    }

    void recordFromJob()
    {
        const QString path = m_home->path() + QStringLiteral("/src.mp4");
        writeFile(path, QByteArray(1234, 'x'));
        Job job(QUrl::fromLocalFile(path).toString(), {}, {}, QUuid::createUuid());
        // Only finished states give a record; a new job is waiting.
        QVERIFY(!HistoryRecord::fromJob(job));
        job.setState(JobState::running());
        QVERIFY(!HistoryRecord::fromJob(job));

        job.setState(JobState::cancelled());
        // One second of slack, so a clock tick between here and fromJob cannot fail the
        // comparison.
        const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-1);
        const HistoryRecord cancelled = *HistoryRecord::fromJob(job);
        QVERIFY(cancelled.finishedAt >= before);  // no finish time: the moment of saving
        QCOMPARE(cancelled.status, QStringLiteral("cancelled"));
        QVERIFY(!cancelled.duration && !cancelled.outBytes);
        QCOMPARE(cancelled.srcBytes, 1234);  // the file's current size stands in for 0

        // A failure keeps its message as the error and has no vid.
        job.setState(JobState::failed(QStringLiteral("坏了")));
        QCOMPARE(HistoryRecord::fromJob(job)->error, QStringLiteral("坏了"));
        QVERIFY(!HistoryRecord::fromJob(job)->vid);
    }

    // A failed job with every option set is saved and reloaded. The id, URL, options, referer,
    // state, finish time, title and a byte count past 32 bits must all come back equal.
    void roundTrip()
    {
        JobOptions options;
        options.seriesTitle = QStringLiteral("剧 \"名\"");
        options.season = 2;
        options.episode = 5;
        options.posterPath = QStringLiteral("/p/海报.jpg");
        options.categoryID = 9007199254740993;  // beyond double precision
        // FullyEncoded keeps the space and the Chinese name percent-encoded, which is the form
        // url() is compared against after loading.
        Job job(QUrl::fromLocalFile(QStringLiteral("/v/空 格.mp4")).toString(QUrl::FullyEncoded), options,
                QStringLiteral("https://ref"), QUuid::createUuid());
        job.setState(JobState::failed(QStringLiteral("x")));
        job.setFinishedAt(QDateTime(QDate(2025, 1, 2), QTime(3, 4, 5), Qt::UTC));
        // Five billion is more than a 32-bit integer holds, so this checks that the count keeps
        // its full width through the file.
        job.setOutBytes(5000000000);
        History::save({*HistoryRecord::fromJob(job)});

        const QList<HistoryRecord> loaded = History::load();
        QCOMPARE(loaded.size(), 1);
        std::unique_ptr<Job> back(loaded.first().makeJob());
        QCOMPARE(back->id(), job.id());
        QCOMPARE(back->url(), QStringLiteral("file:///v/%E7%A9%BA%20%E6%A0%BC.mp4"));
        QCOMPARE(back->options(), options);
        QCOMPARE(back->state(), JobState::failed(QStringLiteral("x")));
        QCOMPARE(back->finishedAt(), job.finishedAt());
        QCOMPARE(back->outBytes(), 5000000000);
        // The default title, taken from the decoded file name, survives the round trip.
        QCOMPARE(back->title(), QStringLiteral("空 格"));
    }

    // Each row pairs a stored status, plus optional top-level keys, with the JobState that makeJob
    // must give. Only the lower-case done and failed keep their meaning. Done takes its vid if one
    // is present, and failed without an error gets the fixed message in the row. Anything else,
    // including Done, loads as cancelled.
    void makeJobByStatus_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("extra");
        QTest::addColumn<JobState>("state");
        QTest::newRow("done without vid") << "done"
                                          << "" << JobState::done({});
        QTest::newRow("done") << "done" << QString::fromUtf8(q(",'vid':'v9'")) << JobState::done(QStringLiteral("v9"));
        QTest::newRow("failed without error") << "failed"
                                              << "" << JobState::failed(QStringLiteral("失败"));
        QTest::newRow("Done in capitals") << "Done"
                                          << "" << JobState::cancelled();
        QTest::newRow("unknown") << "weird"
                                 << "" << JobState::cancelled();
    }
    void makeJobByStatus()
    {
        QFETCH(QString, status);
        QFETCH(QString, extra);
        QFETCH(JobState, state);
        // The file is a one-element array holding the row's record with a valid fixed date.
        writeFile(History::fileURL(), "[" + record({}, status, QStringLiteral("2025-03-04T05:06:07Z"), extra) + "]");
        const QList<HistoryRecord> loaded = History::load();
        QCOMPARE(loaded.size(), 1);
        std::unique_ptr<Job> job(loaded.first().makeJob());
        QCOMPARE(job->state(), state);
        // Only a done job loads with a stage key, the text done; every other state has an empty
        // one.
        QCOMPARE(job->stageKey(), state.kind() == JobState::Done ? QStringLiteral("done") : QString());
        // A job rebuilt from history is not marked restored.
        QVERIFY(!job->restored());
    }

    // Each row pairs a whole file with whether it loads. Loading is all or nothing, so one bad
    // record out of two empties the result. Null optional options, unknown keys at either level
    // and an upper-case UUID are accepted. Fractional seconds, a +00:00 offset in place of Z, a
    // string or fraction where an integer belongs, a top level that is not an array, options
    // without preset and an id that is not a UUID are all rejected.
    void readingRules_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<bool>("readable");
        QTest::newRow("plain") << "[" + record() + "]" << true;
        QTest::newRow("episode null") << "[" + record(q(",'episode':null,'posterPath':null")) + "]" << true;
        QTest::newRow("unknown keys") << "[" + record(q(",'x':1"), "done", "2025-03-04T05:06:07Z", q(",'y':[]")) + "]"
                                      << true;
        QTest::newRow("fractional seconds") << "[" + record({}, "done", "2025-03-04T05:06:07.5Z") + "]" << false;
        QTest::newRow("offset zone") << "[" + record({}, "done", "2025-03-04T05:06:07+00:00") + "]" << false;
        QTest::newRow("wrong type") << "[" + record(q(",'episode':'5'")) + "]" << false;
        QTest::newRow("fractional integer") << "[" + record(q(",'episode':1.5")) + "]" << false;
        QTest::newRow("one bad of two") << "[" + record() + "," + record({}, "done", "yesterday") + "]" << false;
        QTest::newRow("not an array") << record() << false;
        QByteArray noPreset = "[" + record() + "]";
        // The preset key is removed together with its leading comma, so the JSON stays valid and
        // only the missing key causes the rejection.
        noPreset.replace(q(",'preset':''"), "");
        QTest::newRow("options lack preset") << noPreset << false;
        QByteArray badId = "[" + record() + "]";
        // x is not a hex digit, so the id no longer parses as a UUID.
        badId.replace("0f8fad5b-", "0f8fad5x-");
        QTest::newRow("id no uuid") << badId << false;
        QByteArray upperId = "[" + record() + "]";
        upperId.replace("0f8fad5b-d9cb-469f-a165-70867728950e", "0F8FAD5B-D9CB-469F-A165-70867728950E");
        QTest::newRow("upper-case id") << upperId << true;
    }
    void readingRules()
    {
        QFETCH(QByteArray, file);
        QFETCH(bool, readable);
        writeFile(History::fileURL(), file);
        // A file counts as readable when any record loads; a rejected file loads as empty.
        QCOMPARE(History::load().size() > 0, readable);
    }

    // A UTC time that falls in the local clock's spring-forward gap is still a valid date.
    void dateInLocalGapReads()
    {
        // TZ is saved and put back right after the load, so the zone set for this test cannot leak
        // into later tests.
        const QByteArray oldTz = qgetenv("TZ");
        const bool hadTz = qEnvironmentVariableIsSet("TZ");
        qputenv("TZ", "Europe/Berlin");
        writeFile(History::fileURL(), "[" + record({}, "done", "2025-03-30T02:30:00Z") + "]");
        const QList<HistoryRecord> loaded = History::load();
        if (hadTz)
            qputenv("TZ", oldTz);
        else
            qunsetenv("TZ");
        QCOMPARE(loaded.size(), 1);
        // The time comes back unchanged in UTC, neither shifted nor invalid.
        QCOMPARE(loaded.first().finishedAt, QDateTime(QDate(2025, 3, 30), QTime(2, 30), QTimeZone::utc()));
    }

    // An undecodable file is copied aside before it counts as empty, so the next save loses nothing.
    void badFileKeptAside()
    {
        const QDir dir(m_home->data());
        // Five undecodable pending files in a row each load as empty. The number of copies kept
        // aside is capped at DataFile::kKeptCopies, and the copy of the last bad file is among
        // those kept.
        for (int i = 0; i < 5; ++i) {
            writeFile(Pending::fileURL(), "garbage " + QByteArray::number(i));
            QVERIFY(Pending::load().isEmpty());
        }
        const QStringList copies = dir.entryList({QStringLiteral("pending.json.bad-*")}, QDir::Files);
        QCOMPARE(copies.size(), DataFile::kKeptCopies);
        QByteArrayList kept;
        for (const QString &copy : copies)
            kept.append(readFile(dir.filePath(copy)));
        QVERIFY(kept.contains("garbage 4"));

        writeFile(History::fileURL(), "");
        QVERIFY(History::load().isEmpty());
        QVERIFY(dir.entryList({QStringLiteral("history.json.bad-*")}, QDir::Files).isEmpty());  // nothing to keep
    }

    // Saving kMaxRecords+1 records keeps the first kMaxRecords in list order, so only the last one
    // is dropped.
    void historyKeepsFirst5000()
    {
        QList<HistoryRecord> records;
        Job job(QStringLiteral("https://example.com/v"), {}, {}, QUuid::createUuid());
        job.setState(JobState::cancelled());
        job.setFinishedAt(QDateTime::currentDateTimeUtc());
        for (int i = 0; i < History::kMaxRecords + 1; ++i) {
            // Copies of one cancelled record with fresh ids, so each is a distinct entry.
            HistoryRecord record = *HistoryRecord::fromJob(job);
            record.id = QUuid::createUuid();
            records.append(record);
        }
        History::save(records);
        const QList<HistoryRecord> loaded = History::load();
        QCOMPARE(loaded.size(), History::kMaxRecords);
        QCOMPARE(loaded.last().id, records.at(History::kMaxRecords - 1).id);
    }

    // The pending file is written without any whitespace, unlike the pretty-printed history. An
    // empty save still writes an empty JSON array.
    void pendingIsCompact()
    {
        Pending::save({{QUuid::createUuid(), QStringLiteral("https://e.com/x"), QString(), {}, QString()}});
        const QByteArray bytes = readFile(Pending::fileURL());
        QVERIFY(!bytes.contains(' ') && !bytes.contains('\n'));
        QCOMPARE(Pending::load().size(), 1);
        Pending::save({});
        QCOMPARE(readFile(Pending::fileURL()), QByteArray("[]"));
    }

private:
    // The temporary home of the current test; its data() directory holds history.json and
    // pending.json.
    std::unique_ptr<TestHome> m_home;
};

QTEST_GUILESS_MAIN(JobFilesTest)
#include "job_files_test.moc"
