// mainwindow-shots <folder>: renders the main window with a realistic list (running, waiting, done and
// failed jobs, remote tasks), its empty state and a drag over it, at a frozen time, into PNG files.
#include "qt/kit/frame_clock.h"
#include "qt/kit/testing/named_child.h"
#include "qt/kit/theme.h"
#include "tools/shots/mainwindow_strips.h"
#include "tools/shots/shot_sheet.h"
#include "uploader/core/history.h"
#include "uploader/main_window/link_bar.h"
#include "uploader/main_window/testing/window_fixture.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>
#include <QVBoxLayout>

using namespace tavo::test;

namespace {

// Stands where the settings pane goes; the pane itself belongs to the application shell.
QWidget *paneStandIn()
{
    // Returns a new parentless widget with a dim label at the top and stretch below; main hands it
    // to setSettingsPane.
    auto *pane = new QWidget;
    auto *layout = new QVBoxLayout(pane);
    layout->setContentsMargins(18, 18, 18, 18);
    auto *label = new QLabel(QStringLiteral("设置面板"));
    label->setStyleSheet(QStringLiteral("color: rgba(255,255,255,150); font-size: 15px;"));
    layout->addWidget(label);
    layout->addStretch();
    return pane;
}

// Animation time each picture is given.
constexpr int kSettleMs = 600;

// Adds three series episodes starting at episode 7 and one stream link, marks two of the jobs
// running at 0.62 and 0.29, and applies four remote tasks in the states running, queued, done and
// failed.
void fill(tavo::test::WindowFixture &f)
{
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
    ShotSheet sheet(QStringLiteral("mainwindow-shots"));
    // A nonzero status from open means a wrong command line (2) or a folder that cannot be made
    // (1); main exits with it before anything is drawn.
    if (const int status = sheet.open(app.arguments()))
        return status;
    // Freezing the frame clock at the current wall time makes every picture of the run read the
    // same moment.
    FrameClock::instance().freeze(FrameClock::wallSeconds());
    bool ok = true;
    {
        // This fixture opens before any History::save in the run, giving the window's empty state.
        tavo::test::WindowFixture empty;
        ok = ok && empty.open();
        empty.window->setSettingsPane(paneStandIn());
        empty.window->resize(1280, 820);
        ok = ok && sheet.grab(QStringLiteral("main-empty"), empty.window.get(), kSettleMs);
    }
    {
        tavo::test::WindowFixture f;
        // The history is saved before open so that the fixture starts with 14 sample entries.
        History::save(tavo::test::sampleHistory(14, QDateTime::currentDateTimeUtc()));
        ok = ok && f.open();
        // Concurrency 0 asks the queue to start nothing by itself, so only the makeRunning calls
        // in fill decide which jobs show as running.
        f.queue().setConcurrency(0);
        f.window->setSettingsPane(paneStandIn());
        f.window->resize(1280, 820);
        fill(f);
        ok = ok && sheet.grab(QStringLiteral("main-list"), f.window.get(), kSettleMs);

        // The ftp link is submitted through the link bar; the result is pictured with the list
        // scrolled to its bottom.
        namedChild<LinkBar>(f.window, QStringLiteral("linkBar"))->linkField()->setText(QStringLiteral("ftp://nothing"));
        namedChild<LinkBar>(f.window, QStringLiteral("linkBar"))->addLinks();
        f.window->list()->verticalScrollBar()->setValue(f.window->list()->verticalScrollBar()->maximum());
        ok = ok && sheet.grab(QStringLiteral("main-history-hint"), f.window.get(), kSettleMs);

        // The drag carries one local file URL and enters near the middle of the 1280 by 820
        // window.
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/a.mp4"))});
        QDragEnterEvent enter(QPoint(600, 400), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(f.window.get(), &enter);
        ok = ok && sheet.grab(QStringLiteral("main-dropping"), f.window.get(), kSettleMs);
        // The leave is sent after the grab so the window ends the drag it was shown.
        QDragLeaveEvent leave;
        QCoreApplication::sendEvent(f.window.get(), &leave);
    }
    // The strips go into the same folder once every still picture has been tried.
    ok = ok && renderMainWindowStrips(sheet.folder());
    // Exits 0 only when finish counts no failed save and every step above succeeded.
    return sheet.finish() == 0 && ok ? 0 : 1;
}
