// mainwindow-shots <folder>: renders the main window with a realistic list (running, waiting, done and
// failed jobs, remote tasks), its empty state and a drag over it, at a frozen time, into PNG files.
#include "tools/mainwindow-shots/mainwindow_strips.h"
#include "uploader/core/history.h"
#include "uploader/kit/frame_clock.h"
#include "uploader/kit/tests/manual_animation_driver.h"
#include "uploader/kit/theme.h"
#include "uploader/main_window/link_bar.h"
#include "uploader/main_window/tests/window_fixture.h"

#include <QApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>
#include <QTextStream>
#include <QVBoxLayout>

using namespace tavo::test;

namespace {

// Stands where the settings pane goes; the pane itself belongs to the application shell.
QWidget *paneStandIn()
{
    // A plain widget with one dim label, pushed to the top by the stretch.
    auto *pane = new QWidget;
    auto *layout = new QVBoxLayout(pane);
    layout->setContentsMargins(18, 18, 18, 18);
    auto *label = new QLabel(QStringLiteral("设置面板"));
    label->setStyleSheet(QStringLiteral("color: rgba(255,255,255,150); font-size: 15px;"));
    layout->addWidget(label);
    layout->addStretch();
    return pane;
}

bool save(QWidget *window, const QDir &out, const QString &name)
{
    // Advances animations by 600 ms and then processes pending events, so the grab shows settled
    // animations and handled layout and paint requests. A failed write is reported on stderr and
    // returned as false.
    ManualAnimationDriver().step(600);
    QApplication::processEvents();
    const QImage image = window->grab().toImage();
    const QString path = out.filePath(name + QStringLiteral(".png"));
    if (image.isNull() || !image.save(path)) {
        QTextStream(stderr) << "mainwindow-shots: cannot write " << path << "\n";
        return false;
    }
    return true;
}

void fill(tavo::test::WindowFixture &f)
{
    // Queues three episodes of one series, with the episode set to 7, plus one HLS link. It then
    // marks two jobs running, counted from the end of the list: if each file and the link make one
    // job, jobs[size-4] is the first episode and last() is the link.
    Queue &queue = f.queue();
    JobOptions series;
    series.categoryName = QStringLiteral("剧集");
    series.seriesTitle = QStringLiteral("漫长的季节");
    series.episode = 7;
    queue.add({f.video(QStringLiteral("漫长的季节 E07.mkv")), f.video(QStringLiteral("漫长的季节 E08.mkv")),
               f.video(QStringLiteral("漫长的季节 E09.mkv"))},
              series);
    queue.add(QStringLiteral("https://media.example.com/hls/2024/spring/index.m3u8"), {}, {});
    const QList<Job *> jobs = queue.jobs();
    tavo::test::makeRunning(jobs[jobs.size() - 4], QStringLiteral("transcode"), QStringLiteral("转码"), 0.62);
    tavo::test::makeRunning(jobs.last(), QStringLiteral("download"), QStringLiteral("下载"), 0.29);

    // One remote task in each state: running partway through upload, queued, done with a vid, and
    // failed with a message.
    Remote &remote = f.remote();
    remote.applyTask(tavo::test::remoteTask(QStringLiteral("山河令 第12集"), QStringLiteral("running"),
                                            QStringLiteral("upload"), 0.375,
                                            {{QStringLiteral("series"), QStringLiteral("山河令")},
                                             {QStringLiteral("episode"), 12},
                                             {QStringLiteral("src_bytes"), 2'100'000'000}}));
    remote.applyTask(tavo::test::remoteTask(QStringLiteral("纪录片 海洋"), QStringLiteral("queued")));
    remote.applyTask(tavo::test::remoteTask(QStringLiteral("狂飙 第3集"), QStringLiteral("done"),
                                            QStringLiteral("done"), 1,
                                            {{QStringLiteral("vid"), QStringLiteral("v90211")}}));
    remote.applyTask(tavo::test::remoteTask(QStringLiteral("旧片 1998"), QStringLiteral("failed"), {}, 0,
                                            {{QStringLiteral("msg"), QStringLiteral("源文件读不出来：文件不完整")}}));
}

}  // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc < 2) {
        QTextStream(stderr) << "usage: mainwindow-shots <folder>\n";
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    // mkpath also succeeds when the folder already exists; any other failure exits with 1.
    if (!QDir().mkpath(out.path()))
        return 1;
    // Freezing the clock makes every shot use the same time.
    FrameClock::instance().freeze(FrameClock::wallSeconds());
    bool ok = true;
    {
        // Each fixture lives in its own block, so its window is destroyed before the next one is
        // built.
        tavo::test::WindowFixture empty;
        // Since && short-circuits, once ok is false the later open and save calls are skipped.
        ok = ok && empty.open();
        empty.window->setSettingsPane(paneStandIn());
        empty.window->resize(1280, 820);
        ok = ok && save(empty.window.get(), out, QStringLiteral("main-empty"));
    }
    {
        tavo::test::WindowFixture f;
        // Fourteen sample history entries are written before open(), ahead of the window's
        // creation.
        History::save(tavo::test::sampleHistory(14, QDateTime::currentDateTimeUtc()));
        ok = ok && f.open();
        f.queue().setConcurrency(0);
        f.window->setSettingsPane(paneStandIn());
        f.window->resize(1280, 820);
        fill(f);
        ok = ok && save(f.window.get(), out, QStringLiteral("main-list"));

        // Enters and submits a link, then scrolls the list to its end for the third shot.
        f.window->linkBar()->linkField()->setText(QStringLiteral("ftp://nothing"));
        f.window->linkBar()->addLinks();
        f.window->list()->verticalScrollBar()->setValue(f.window->list()->verticalScrollBar()->maximum());
        ok = ok && save(f.window.get(), out, QStringLiteral("main-history-hint"));

        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/a.mp4"))});
        // A synthetic drag enter with one local file URL is sent straight to the window for the
        // drop shot. The matching leave event follows, after the save.
        QDragEnterEvent enter(QPoint(600, 400), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(f.window.get(), &enter);
        ok = ok && save(f.window.get(), out, QStringLiteral("main-dropping"));
        QDragLeaveEvent leave;
        QCoreApplication::sendEvent(f.window.get(), &leave);
    }
    // The strips are rendered only when every shot succeeded; any failure gives exit code 1.
    return ok && renderMainWindowStrips(out) ? 0 : 1;
}
