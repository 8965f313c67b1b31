// The running job card as the real encoder drives it: a clip goes through tavo-encoder to the stand-in
// server while the card is checked at every change of its job.
#include "qt/kit/testing/named_child.h"
#include "uploader/core/testing/standin_fixture.h"
#include "uploader/main_window/card_frame.h"
#include "uploader/main_window/card_list.h"
#include "uploader/main_window/job_card.h"
#include "uploader/main_window/job_card_text.h"
#include "uploader/main_window/main_window.h"

#include <QLabel>
#include <QTimer>

using namespace tavo::test;

namespace {

constexpr int kJobWaitMs = 60000;

// Pixels in area bright enough to be the status line's text (light grey on the dark glass).
int textPixels(const QImage &image, const QRect &area)
{
    int count = 0;
    const QRect inside = area.intersected(image.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x) {
            if (qGray(image.pixel(x, y)) > 150)
                ++count;
        }
    }
    return count;
}

}  // namespace

class RunningCardTest : public QObject
{
    Q_OBJECT

private slots:
    // At every step of a real run the card is as tall as its rows, so the running status line shows in full
    // under the bar with the card's padding below it.
    void runningCardShowsItsStatusLine()
    {
        StandInFixture f({tavo::devserver::Account{"ann", "tok-ann", "", {"video.upload"}, "pw"}}, true);
        qputenv("TAVO_ENCODER", TAVO_ENCODER_PATH);
        const QString clip = f.videos() + QStringLiteral("/clip.mp4");
        QVERIFY(StandInFixture::makeClip(clip, kJobWaitMs));
        std::unique_ptr<AppModel> model = f.start({}, {});
        model->setServer(f.base);
        QVERIFY(!f.login(*model, QStringLiteral("ann"), QStringLiteral("pw")));
        MainWindow window(model.get());
        window.resize(1100, 760);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        model->queue()->add({QUrl::fromLocalFile(clip)}, window.currentOptions());
        Job *job = f.find(*model->queue(), QStringLiteral("clip.mp4"));
        QVERIFY(job);

        QStringList statuses;
        QStringList faults;
        int litChecks = 0;
        const auto check = [&] {
            JobCard *card = window.list()->cardFor(job);
            if (!card || job->state().kind() != JobState::Running)
                return;
            const QLabel *status = namedChild<QLabel>(card, QStringLiteral("statusLabel"));
            if (status->text().isEmpty())
                return;
            const int wanted = JobCard::heightFor(*job, card->width());
            if (card->height() != wanted)
                faults.append(QStringLiteral("%1: card %2 high, its rows need %3")
                                  .arg(status->text())
                                  .arg(card->height())
                                  .arg(wanted));
            else if (status->geometry().bottom() + 1 + CardFrame::kPadding > card->height())
                faults.append(QStringLiteral("%1: status ends at %2 in a card %3 high")
                                  .arg(status->text())
                                  .arg(status->geometry().bottom() + 1)
                                  .arg(card->height()));
            else if (textPixels(card->grab().toImage(), status->geometry()) == 0)
                faults.append(QStringLiteral("%1: no text drawn in the status row").arg(status->text()));
            ++litChecks;
        };
        // Lines come in batches: every status is noted as it comes, the card checked once the views have it.
        connect(job, &Job::changed, this, [&] {
            if (job->state().kind() == JobState::Running)
                statuses.append(JobCardText::status(*job).text);
            QTimer::singleShot(0, this, check);
        });

        QTRY_VERIFY_WITH_TIMEOUT(job->state().isFinished(), kJobWaitMs);
        QCOMPARE(job->state().kind(), JobState::Done);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
        QVERIFY2(litChecks > 0, "the card was never seen running");
        // The encoder's own stages reach the line, in its monospaced status with percent and amounts.
        QVERIFY2(std::any_of(statuses.begin(), statuses.end(),
                             [](const QString &s) { return s.startsWith(QStringLiteral("转码")); }),
                 qPrintable(statuses.join(QLatin1Char('|'))));
        QVERIFY2(std::any_of(statuses.begin(), statuses.end(),
                             [](const QString &s) {
                                 return s.startsWith(QStringLiteral("上传  ")) && s.contains(QStringLiteral("%  ·  "));
                             }),
                 qPrintable(statuses.join(QLatin1Char('|'))));
    }
};

QTEST_MAIN(RunningCardTest)
#include "running_card_test.moc"
