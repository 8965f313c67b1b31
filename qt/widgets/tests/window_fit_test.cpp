// Where windows open, on screens of the sizes people have: a laptop's 1366 × 768, 1920 × 1080 at 150 %
// (1280 × 720 points, with a panel), a large screen, one smaller than the window may become, and a
// second screen beside the first.
#include "qt/widgets/bare_layout.h"
#include "qt/widgets/window_fit.h"

#include <QApplication>
#include <QFile>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

class WindowFitTest : public QObject
{
    Q_OBJECT

private slots:
    void fitsTheFreeArea_data();
    void fitsTheFreeArea();
    void opensOnItsOwnScreen();
};

void WindowFitTest::fitsTheFreeArea_data()
{
    QTest::addColumn<QRect>("available");
    QTest::addColumn<QSize>("preferred");
    QTest::addColumn<QSize>("minimum");
    QTest::addColumn<QMargins>("frame");
    QTest::addColumn<QRect>("placed");
    const QMargins title = WindowFit::kFrameAllowance;
    QTest::newRow("laptop, main window") << QRect(0, 0, 1366, 768) << QSize(1200, 800) << QSize(900, 600) << title
                                         << QRect(83, 36, 1200, 732);
    QTest::newRow("1280 x 720 points under a panel")
        << QRect(0, 32, 1280, 688) << QSize(1200, 800) << QSize(900, 600) << title << QRect(40, 68, 1200, 652);
    QTest::newRow("large screen keeps the preferred size")
        << QRect(0, 0, 2560, 1440) << QSize(1200, 800) << QSize(900, 600) << title << QRect(680, 338, 1200, 800);
    QTest::newRow("never below the minimum, title bar on screen")
        << QRect(0, 0, 800, 600) << QSize(1200, 800) << QSize(900, 600) << title << QRect(0, 36, 900, 600);
    QTest::newRow("fixed installer window")
        << QRect(0, 0, 1366, 768) << QSize(620, 500) << QSize(620, 500) << title << QRect(373, 152, 620, 500);
    QTest::newRow("collector on a second screen, a frame all round")
        << QRect(1366, 0, 1920, 1080) << QSize(1100, 760) << QSize(960, 680) << QMargins(4, 30, 4, 4)
        << QRect(1366 + 406 + 4, 143 + 30, 1100, 760);
    QTest::newRow("collector on a laptop")
        << QRect(0, 0, 1366, 768) << QSize(1100, 760) << QSize(960, 680) << title << QRect(133, 36, 1100, 732);
}

void WindowFitTest::fitsTheFreeArea()
{
    QFETCH(QRect, available);
    QFETCH(QSize, preferred);
    QFETCH(QSize, minimum);
    QFETCH(QMargins, frame);
    QFETCH(QRect, placed);
    const QRect rect = WindowFit::placed(available, preferred, minimum, frame);
    QCOMPARE(rect, placed);
    QVERIFY(rect.width() >= minimum.width() && rect.height() >= minimum.height());
}

// The window is measured against the screen it is on, with its own minimum (a layout's counts too).
void WindowFitTest::opensOnItsOwnScreen()
{
    QScreen *small = nullptr;
    for (QScreen *screen : QGuiApplication::screens())
        if (screen->name() == QLatin1String("small"))
            small = screen;
    QVERIFY(small);
    QCOMPARE(small->availableGeometry(), QRect(1366, 0, 1024, 600));
    QWidget window;
    auto *layout = BareLayout::vbox(&window);
    auto *inner = new QWidget(&window);
    inner->setMinimumSize(1100, 500);
    layout->addWidget(inner);
    window.setScreen(small);
    window.setMinimumSize(300, 550);
    WindowFit::place(&window, QSize(1200, 800));
    // As wide as its content needs, as high as the screen leaves room for under a title bar.
    QCOMPARE(window.size(), QSize(1100, 600 - WindowFit::kFrameAllowance.top()));
    QCOMPARE(window.pos(), QPoint(1366, 0));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(window.screen(), small);
}

int main(int argc, char **argv)
{
    // Two screens side by side, set up before the application object exists.
    QTemporaryDir dir;
    const QString config = dir.filePath(QStringLiteral("screens.json"));
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly))
        return 1;
    file.write(R"({"screens": [
        {"name": "laptop", "x": 0, "y": 0, "width": 1366, "height": 768, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1},
        {"name": "small", "x": 1366, "y": 0, "width": 1024, "height": 600, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}
    ]})");
    file.close();
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(config));
    QApplication app(argc, argv);
    WindowFitTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "window_fit_test.moc"
