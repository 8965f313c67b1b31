/*
 * Tests what the main window does with dropped data: file URLs, folders, links and plain text
 * arrive through synthetic drag-enter and drop events and become queue jobs with their episode
 * numbers, referer and options. Each test starts from freshWindowFixture and opens the window
 * itself, so one test can make the settings request fail before opening. Most tests set
 * concurrency to 0 so the dropped jobs stay waiting and can be inspected.
 */
#include "qt/kit/testing/named_child.h"
#include "qt/widgets/styled_button.h"
#include "uploader/main_window/link_bar.h"
#include "uploader/main_window/testing/window_fixture.h"

#include <QClipboard>
#include <QDir>
#include <QDropEvent>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMimeData>

using tavo::test::namedChild;
using tavo::test::WindowFixture;

namespace {

// Timeout in milliseconds for the QTRY waits here, 15 seconds.
constexpr int kWait = 15000;

// Lists each job as "file=episode" in queue order, with "-" when the job has no episode, e.g.
// "a.mp4=1".
QStringList episodes(const Queue &queue)
{
    QStringList out;
    for (const Job *job : queue.jobs()) {
        const auto e = job->options().episode;
        out << QUrl(job->url()).fileName() + QLatin1Char('=') + (e ? QString::number(*e) : QStringLiteral("-"));
    }
    return out;
}

// Drags data over the window and drops it, as a file manager or a browser would; returns whether the
// window took the drop.
bool dropOn(MainWindow &window, QMimeData *data, bool *overlayShown = nullptr)
{
    // Both events land at the centre of the window.
    const QPoint at(window.width() / 2, window.height() / 2);
    QDragEnterEvent enter(at, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&window, &enter);
    // The overlay is read between enter and drop, while the drag is still over the window.
    if (overlayShown)
        *overlayShown = window.isDropping();
    QDropEvent drop(QPointF(at), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&window, &drop);
    const bool taken = drop.isAccepted();
    // The helper takes ownership of the mime data and deletes it after both events.
    delete data;
    // True only if the drop was accepted and the overlay is gone afterwards.
    return taken && !window.isDropping();
}

QMimeData *urls(const QList<QUrl> &list)
{
    // Returned raw so dropOn can take and free it.
    auto *data = new QMimeData;
    data->setUrls(list);
    return data;
}

}  // namespace

// Files, text and posters dropped on the window.
class DropTest : public QObject
{
    Q_OBJECT

private slots:
    // The window is not opened here; each test opens it, so beforeSettings can first make the
    // settings request fail.
    void init() { m_fx = tavo::test::freshWindowFixture(); }
    void cleanup() { m_fx.reset(); }

    // One drop is one batch: files sorted by path and numbered across the whole drop.
    void dropIsOneBatch()
    {
        QVERIFY(m_fx->open());
        m_fx->queue().setConcurrency(0);
        JobOptions options = m_fx->model->options();
        options.seriesTitle = QStringLiteral("长安");
        options.episode = 1;
        // Options with a series and episode 1 so the drop's numbering can be checked.
        m_fx->model->setOptions(options);

        bool overlay = false;
        QVERIFY(
            dropOn(*m_fx->window,
                   urls({m_fx->video(QStringLiteral("c.mp4")), m_fx->video(QStringLiteral("a.mp4")),
                         m_fx->video(QStringLiteral("b.mp4")), QUrl(QStringLiteral("https://v.example.com/x.mp4"))}),
                   &overlay));
        QVERIFY(overlay);
        // Files dropped as c, a, b come out sorted and numbered 1 to 3; the link job also gets
        // episode 1.
        QCOMPARE(episodes(m_fx->queue()), (QStringList{"a.mp4=1", "b.mp4=2", "c.mp4=3", "x.mp4=1"}));
        // A dropped link takes no Referer, whatever the field holds.
        for (const Job *job : m_fx->queue().jobs())
            QVERIFY(job->referer().isEmpty());

        // A folder numbers its own videos and skips the rest.
        const QString folder = m_fx->home.path() + QStringLiteral("/season");
        QVERIFY(QDir().mkpath(folder + QStringLiteral("/sub")));
        // A nested video and a non-video file test that the folder is walked into subfolders and
        // that other files are skipped.
        for (const char *name : {"e2.mkv", "e1.mkv", "sub/e3.mkv", "notes.txt"}) {
            QFile file(folder + QLatin1Char('/') + QLatin1String(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        QVERIFY(dropOn(*m_fx->window, urls({QUrl::fromLocalFile(folder)})));
        // mid(4) skips the four jobs from the first drop; the nested e3 is numbered after e1 and
        // e2.
        QCOMPARE(episodes(m_fx->queue()).mid(4), (QStringList{"e1.mkv=1", "e2.mkv=2", "e3.mkv=3"}));
    }

    void droppedTextAndPoster()
    {
        QVERIFY(m_fx->open());
        m_fx->queue().setConcurrency(0);
        // A referer is typed into the link bar so the checks below prove dropped links ignore it.
        namedChild<QLineEdit>(namedChild<LinkBar>(m_fx->window, QStringLiteral("linkBar")),
                              QStringLiteral("refererField"))
            ->setText(QStringLiteral("https://page.example.com/"));
        JobOptions options = m_fx->model->options();
        options.posterPath = QStringLiteral("/p/poster.jpg");
        // Category id 2 is expected to resolve to a named category on each job.
        options.categoryID = 2;
        m_fx->model->setOptions(options);

        auto *text = new QMimeData;
        // Two links inside ordinary text: each becomes its own job.
        text->setText(QStringLiteral("看这个 https://a.example.com/1.m3u8，还有 https://b.example.com/2.mp4"));
        QVERIFY(dropOn(*m_fx->window, text));
        QCOMPARE(m_fx->queue().jobs().size(), 2);
        for (const Job *job : m_fx->queue().jobs()) {
            QVERIFY(job->referer().isEmpty());
            // Both links share the drop's one options value, poster included.
            QCOMPARE(job->options().posterPath, std::optional<QString>(QStringLiteral("/p/poster.jpg")));
            QCOMPARE(job->options().categoryName, QStringLiteral("剧集"));
        }
        // The poster is used by this drop and then cleared from the model's options.
        QVERIFY(!m_fx->model->options().posterPath);

        // An id with no known category gets the fallback name.
        options.categoryID = 99;
        m_fx->model->setOptions(options);
        QVERIFY(dropOn(*m_fx->window, urls({QUrl(QStringLiteral("https://c.example.com/3.mp4"))})));
        QCOMPARE(m_fx->queue().jobs().last()->options().categoryName, QStringLiteral("未分类"));
    }

    // Before the settings arrive a drop is refused and leaves the poster where it is; the link field's
    // Return still adds links.
    void beforeSettings()
    {
        // The settings request returns 500, so settings never arrive.
        m_fx->http.failWith.insert("/api/local/config", 500);
        QVERIFY(m_fx->open(QStringLiteral("tok-ann"), false));
        // Waits until the model reports the load error.
        QTRY_VERIFY_WITH_TIMEOUT(!m_fx->model->loadError().isEmpty(), kWait);
        m_fx->queue().setConcurrency(0);
        JobOptions options = m_fx->model->options();
        options.posterPath = QStringLiteral("/p/poster.jpg");
        m_fx->model->setOptions(options);

        bool overlay = false;
        // The overlay still shows on enter, but the drop is refused and no job is added.
        QVERIFY(!dropOn(*m_fx->window, urls({m_fx->video(QStringLiteral("a.mp4"))}), &overlay));
        QVERIFY(overlay);
        QVERIFY(m_fx->queue().jobs().isEmpty());
        QCOMPARE(m_fx->model->options().posterPath, std::optional<QString>(QStringLiteral("/p/poster.jpg")));

        LinkBar *bar = namedChild<LinkBar>(m_fx->window, QStringLiteral("linkBar"));
        bar->linkField()->setText(QStringLiteral("https://a.example.com/1.mp4"));
        // The download button stays disabled, yet Return in the field adds the link and clears it.
        QVERIFY(!namedChild<StyledButton>(bar, QStringLiteral("downloadButton"))->isEnabled());
        QTest::keyClick(bar->linkField(), Qt::Key_Return);
        QCOMPARE(m_fx->queue().jobs().size(), 1);
        QVERIFY(bar->linkField()->text().isEmpty());
    }

private:
    std::unique_ptr<WindowFixture> m_fx;
};

QTEST_MAIN(DropTest)
#include "drop_test.moc"
