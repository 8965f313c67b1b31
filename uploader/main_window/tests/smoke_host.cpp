// The main window on a real display for the accessibility smoke test: the stand-in video server in this
// process, the real encoder, a logged-in account, and one generated clip dropped on the window as a file
// manager would drop it. The test reads the window over AT-SPI; this program only stays up until it is ended.
#include "uploader/core/testing/standin_fixture.h"
#include "uploader/main_window/main_window.h"

#include <QApplication>
#include <QDropEvent>
#include <QLabel>
#include <QMimeData>
#include <QProcess>
#include <QTimer>
#include <QVBoxLayout>
#include <cstdio>

using namespace tavo::test;

namespace {

void dropFile(MainWindow &window, const QString &path)
{
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(path)});
    const QPoint at(window.width() / 2, window.height() / 2);
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&window, &enter);
    QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&window, &drop);
}

}  // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    StandInFixture f({tavo::devserver::Account{"ann", "tok-ann", "", {"video.upload"}, "pw"}}, true);
    qputenv("TAVO_ENCODER", TAVO_ENCODER_PATH);
    const QString clip = f.videos() + QStringLiteral("/clip.mp4");
    if (!StandInFixture::makeClip(clip, 60000))
        return 1;
    std::unique_ptr<AppModel> model = f.start({}, {});
    model->setServer(f.base);
    if (f.login(*model, QStringLiteral("ann"), QStringLiteral("pw"))) {
        std::fprintf(stderr, "smoke host: login failed\n");
        return 1;
    }
    MainWindow window(model.get());
    auto *pane = new QWidget;
    (new QVBoxLayout(pane))->addWidget(new QLabel(QStringLiteral("设置面板")));
    window.setSettingsPane(pane);
    window.setWindowTitle(QStringLiteral("Velmora Tavo"));
    window.resize(1200, 760);
    window.show();
    QTimer::singleShot(500, &window, [&] {
        dropFile(window, clip);
        std::printf("dropped %s\n", qPrintable(clip));
        std::fflush(stdout);
    });
    return QApplication::exec();
}
