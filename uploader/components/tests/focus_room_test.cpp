// The focus ring of a switch and a stepper leaves room for what it surrounds.
#include "qt/kit/focus_ring.h"
#include "qt/kit/testing/focus_mark.h"
#include "qt/kit/theme.h"
#include "uploader/components/stepper.h"
#include "uploader/components/switch_toggle.h"

#include <QLabel>
#include <QTest>

using namespace tavo::test;

namespace {

// Runs of bright and dark pixels along the middle row from the right edge inwards, as "B" and "d", until
// `count` runs are seen.
QString runsFromTheRight(const QImage &picture, int count)
{
    QString runs;
    const int y = picture.height() / 2;
    for (int x = picture.width() - 1; x >= 0 && runs.size() < count; --x) {
        const QChar kind = picture.pixelColor(x, y).lightness() > 90 ? QLatin1Char('B') : QLatin1Char('d');
        if (runs.isEmpty() || runs.back() != kind)
            runs += kind;
    }
    return runs;
}

}  // namespace

class FocusRoomTest : public QObject
{
    Q_OBJECT

private slots:
    // Around the lit orange track the ring stands apart, with a band of the ground between them; unfocused
    // the ground meets the track directly.
    void theSwitchRingKeepsAGapFromTheLitTrack()
    {
        QWidget window;
        auto *toggle = new SwitchToggle(QStringLiteral("desktopcomputer"), QStringLiteral("接受后台远程转码"), &window);
        toggle->setCheckedQuietly(true);
        toggle->resize(toggle->sizeHint());
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QCOMPARE(runsFromTheRight(paintedOnGround(toggle), 3), QStringLiteral("dBd"));
        toggle->setFocus(Qt::TabFocusReason);
        QVERIFY(toggle->hasFocus());
        // Ground, ring, gap, track.
        QCOMPARE(runsFromTheRight(paintedOnGround(toggle), 4), QStringLiteral("dBdB"));
    }

    // The ring and its dark band run inside the stepper's edge; its label and buttons stand clear of them.
    void theStepperRingMissesItsLabel()
    {
        QWidget window;
        auto *stepper = new Stepper(1, 4, &window);
        stepper->setLabel(QStringLiteral("1 个任务"));
        stepper->resize(240, stepper->sizeHint().height());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QRect label = stepper->labelWidget()->geometry();
        const int depth = int(std::ceil(FocusRing::kDepth));
        QVERIFY2(label.left() >= depth && label.top() >= depth,
                 qPrintable(QStringLiteral("label at %1,%2").arg(label.left()).arg(label.top())));
        QVERIFY(stepper->rect().adjusted(depth, depth, -depth, -depth).contains(label));
        for (QWidget *button : stepper->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
            if (button != stepper->labelWidget())
                QVERIFY(stepper->rect().adjusted(depth, depth, -depth, -depth).contains(button->geometry()));
    }
};

QTEST_MAIN(FocusRoomTest)
#include "focus_room_test.moc"
