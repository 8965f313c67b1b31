/*
 * Tests a segmented picker's pure geometry helpers (segment width, rest centres, hit testing, the
 * rubber band past the ends, thumb stretch) and its press, drag and release handling. init
 * installs a CountingHaptics as the shared feedback and cleanup removes it, so ticks count only
 * the current slot. A press selects nothing. The release writes the selection and emits
 * selectionWritten. The press ticks once, and so does each change of segment under the pointer.
 */
#include "qt/kit/haptic_feedback.h"
#include "qt/kit/testing/manual_animation_driver.h"
#include "uploader/components/segmented.h"

#include <QSignalSpy>
#include <QTest>
#include <cmath>

using tavo::test::ManualAnimationDriver;

namespace {

// Records each feedback request and its pattern instead of producing one; init resets ticks.
class CountingHaptics : public HapticFeedback
{
public:
    void perform(Pattern pattern) override
    {
        ++ticks;
        last = pattern;
    }
    int ticks = 0;
    Pattern last = Pattern::Generic;
};

const QList<Segmented::Item> kTwo = {{QStringLiteral("fast"), QStringLiteral("快速")},
                                     {QStringLiteral("best"), QStringLiteral("高质量")}};
const QList<Segmented::Item> kThree = {{QStringLiteral("a"), QStringLiteral("甲")},
                                       {QStringLiteral("b"), QStringLiteral("乙")},
                                       {QStringLiteral("c"), QStringLiteral("丙")}};

// y 16 is the middle row of the 32-high control; x is rounded to the nearest pixel.
QPoint at(double x) { return QPoint(int(std::lround(x)), 16); }

}  // namespace

class SegmentedTest : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        m_haptics.ticks = 0;
        HapticFeedback::setShared(&m_haptics);
    }
    void cleanup() { HapticFeedback::setShared(nullptr); }
    void geometry();
    void segmentAt_data();
    void segmentAt();
    void rubberBand_data();
    void rubberBand();
    void clickSelectsAndTicksOnce();
    void clickOnSelectedWritesItBack();
    void dragTicksPerSegmentAndHighlightsEarly();
    void releaseOutsidePicksAnEnd();
    void unmatchedSelectionRestsOnFirst();
    void thumbSpringsToRelease();
    void degenerateControlsIgnoreInput();

private:
    CountingHaptics m_haptics;
};

void SegmentedTest::geometry()
{
    // 234 wide with two segments gives 114 each and a 3-point inset on both sides: centres at 3 +
    // 57 = 60 and 3 + 114 + 57 = 174.
    QCOMPARE(Segmented::segmentWidth(234, 2), 114.0);
    QCOMPARE(Segmented::restCentre(234, 2, 0), 60.0);
    QCOMPARE(Segmented::restCentre(234, 2, 1), 174.0);
    // Stretch is zero at the centre, 5 at 57 away (half a segment) and capped at 10 far away.
    QCOMPARE(Segmented::stretch(60, 60, 114), 0.0);
    QCOMPARE(Segmented::stretch(117, 60, 114), 5.0);
    QCOMPARE(Segmented::stretch(400, 60, 114), 10.0);
    Segmented seg(QStringLiteral("fast"), kTwo);
    QCOMPARE(seg.height(), 32);
    QCOMPARE(seg.maximumHeight(), 32);
}

void SegmentedTest::segmentAt_data()
{
    QTest::addColumn<double>("x");
    QTest::addColumn<int>("index");
    // The first segment spans 3 to 117, so 116 maps to 0 and 117 already to 1. Points outside the
    // control clamp to the nearest end, and a point inside the inset still maps to 0.
    QTest::newRow("116 first") << 116.0 << 0;
    QTest::newRow("120 second") << 120.0 << 1;
    QTest::newRow("117 boundary") << 117.0 << 1;
    QTest::newRow("far left") << -500.0 << 0;
    QTest::newRow("inset truncates to 0") << 1.0 << 0;
    QTest::newRow("far right") << 900.0 << 1;
}

void SegmentedTest::segmentAt()
{
    QFETCH(double, x);
    QFETCH(int, index);
    QCOMPARE(Segmented::segmentAt(x, 234, 2), index);
}

void SegmentedTest::rubberBand_data()
{
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("band");
    // Last centre at 174, first at 60 in a 234-point control of two.
    QTest::newRow("inside untouched") << 100.0 << 100.0;
    // Past an end the band gives 18·(1 − 1/(d/40 + 1)) for distance d: at d = 40 that is 9, so 214
    // lands at 183 and 20 at 51.
    QTest::newRow("40 past the last") << 214.0 << 183.0;
    QTest::newRow("40 before the first") << 20.0 << 51.0;
    QTest::newRow("never 18 past") << 100000.0 << 174.0 + 18 * (1 - 1 / (99826.0 / 40 + 1));
}

void SegmentedTest::rubberBand()
{
    QFETCH(double, x);
    QFETCH(double, band);
    QVERIFY2(std::abs(Segmented::rubberBand(x, 234, 2) - band) < 1e-9,
             qPrintable(QString::number(Segmented::rubberBand(x, 234, 2))));
    // However far the pointer goes, the band stays short of 18 past the last centre.
    QVERIFY(Segmented::rubberBand(x, 234, 2) < 174 + 18);
}

void SegmentedTest::clickSelectsAndTicksOnce()
{
    ManualAnimationDriver driver;
    Segmented seg(QStringLiteral("fast"), kTwo);
    seg.resize(234, 32);
    seg.show();
    QSignalSpy written(&seg, &Segmented::selectionWritten);
    // Pressing at 200 in the second segment ticks once with Alignment, but the selection stays
    // "fast".
    QTest::mousePress(&seg, Qt::LeftButton, {}, at(200));
    QVERIFY(seg.isPressed());
    QCOMPARE(m_haptics.ticks, 1);
    QCOMPARE(m_haptics.last, HapticFeedback::Pattern::Alignment);
    QCOMPARE(seg.selection(), QStringLiteral("fast"));  // only the release writes
    driver.step(300);
    QVERIFY(seg.pressAmount() > 0.9);  // grows and glows on the press
    QTest::mouseRelease(&seg, Qt::LeftButton, {}, at(200));
    QCOMPARE(seg.selection(), QStringLiteral("best"));
    QCOMPARE(written.size(), 1);
    QCOMPARE(written.first().first().toString(), QStringLiteral("best"));
    QVERIFY(!seg.isPressed());
    // After the release, the drag position is cleared and lastIndex is back at -1; the release
    // adds no tick.
    QVERIFY(!seg.dragX());
    QCOMPARE(seg.lastIndex(), -1);
    QCOMPARE(m_haptics.ticks, 1);
}

void SegmentedTest::clickOnSelectedWritesItBack()
{
    // Clicking the segment already selected still ticks and emits the same value again.
    Segmented seg(QStringLiteral("fast"), kTwo);
    seg.resize(234, 32);
    seg.show();
    QSignalSpy written(&seg, &Segmented::selectionWritten);
    QTest::mouseClick(&seg, Qt::LeftButton, {}, at(60));
    QCOMPARE(m_haptics.ticks, 1);
    QCOMPARE(written.size(), 1);
    QCOMPARE(written.first().first().toString(), QStringLiteral("fast"));
}

void SegmentedTest::dragTicksPerSegmentAndHighlightsEarly()
{
    Segmented seg(QStringLiteral("a"), kThree);
    seg.resize(306, 32);  // segments of 100
    seg.show();
    // The press at 50 ticks once; moving to 90 stays in segment 0 and adds nothing. Moving from
    // 250 to 60 jumps from segment 2 to 0 and ticks only once.
    QTest::mousePress(&seg, Qt::LeftButton, {}, at(50));
    QCOMPARE(seg.currentSegment(), 0);
    QTest::mouseMove(&seg, at(90));
    QCOMPARE(m_haptics.ticks, 1);
    QTest::mouseMove(&seg, at(110));
    QCOMPARE(m_haptics.ticks, 2);
    QCOMPARE(seg.currentSegment(), 1);  // the title under the thumb lights before the release
    QCOMPARE(seg.selection(), QStringLiteral("a"));
    QTest::mouseMove(&seg, at(130));
    QCOMPARE(m_haptics.ticks, 2);
    QTest::mouseMove(&seg, at(250));
    QCOMPARE(m_haptics.ticks, 3);
    QTest::mouseMove(&seg, at(60));
    QCOMPARE(m_haptics.ticks, 4);
    QTest::mouseRelease(&seg, Qt::LeftButton, {}, at(60));
    // Released back in the first segment, the selection is unchanged.
    QCOMPARE(seg.selection(), QStringLiteral("a"));
}

void SegmentedTest::releaseOutsidePicksAnEnd()
{
    Segmented seg(QStringLiteral("a"), kThree);
    seg.resize(306, 32);
    seg.show();
    QTest::mousePress(&seg, Qt::LeftButton, {}, at(150));
    // The pointer is below the control and far right. The drag position is rubber-banded, and
    // releasing selects the last item; releasing far up-left selects the first.
    QTest::mouseMove(&seg, QPoint(900, 40));
    QCOMPARE(*seg.dragX(), Segmented::rubberBand(900, 306, 3));
    QTest::mouseRelease(&seg, Qt::LeftButton, {}, QPoint(900, 40));
    QCOMPARE(seg.selection(), QStringLiteral("c"));
    QTest::mousePress(&seg, Qt::LeftButton, {}, at(150));
    QTest::mouseRelease(&seg, Qt::LeftButton, {}, QPoint(-400, -10));
    QCOMPARE(seg.selection(), QStringLiteral("a"));
}

void SegmentedTest::unmatchedSelectionRestsOnFirst()
{
    // "gone" matches no item, so index, thumb and lit title rest on the first item while
    // selection() still reports "gone". Only a click writes "fast".
    Segmented seg(QStringLiteral("gone"), kTwo);
    seg.resize(234, 32);
    seg.show();
    QCOMPARE(seg.index(), 0);
    QCOMPARE(seg.thumbCentre(), 60.0);
    QCOMPARE(seg.currentSegment(), 0);
    QCOMPARE(seg.selection(), QStringLiteral("gone"));
    QTest::mouseClick(&seg, Qt::LeftButton, {}, at(60));
    QCOMPARE(seg.selection(), QStringLiteral("fast"));
}

void SegmentedTest::thumbSpringsToRelease()
{
    ManualAnimationDriver driver;
    Segmented seg(QStringLiteral("fast"), kTwo);
    seg.resize(234, 32);
    seg.show();
    QTest::mousePress(&seg, Qt::LeftButton, {}, at(60));
    // Dragged 40 past the last centre, the thumb settles at the band's 183 and stretches. After
    // the release it springs back to 174, and stretch and press amount decay to zero.
    QTest::mouseMove(&seg, at(214));
    driver.step(600);
    QVERIFY(std::abs(seg.thumbCentre() - 183) < 0.5);  // 9 points past the last centre
    QVERIFY(seg.thumbStretch() > 9.5);
    QTest::mouseRelease(&seg, Qt::LeftButton, {}, at(214));
    QCOMPARE(seg.selection(), QStringLiteral("best"));
    driver.step(60);
    QVERIFY(seg.thumbStretch() < 9.5);
    driver.step(2000);
    QVERIFY(std::abs(seg.thumbCentre() - 174) < 0.01);
    QVERIFY(std::abs(seg.thumbStretch()) < 0.01);
    QVERIFY(std::abs(seg.pressAmount()) < 0.01);
}

void SegmentedTest::degenerateControlsIgnoreInput()
{
    // At 6 wide the two 3-point insets leave segments of zero width, so a click writes nothing,
    // yet painting still yields an image.
    Segmented narrow(QStringLiteral("fast"), kTwo);
    narrow.resize(6, 32);
    narrow.show();
    QSignalSpy written(&narrow, &Segmented::selectionWritten);
    QTest::mouseClick(&narrow, Qt::LeftButton, {}, QPoint(3, 16));
    QCOMPARE(written.size(), 0);
    QVERIFY(!narrow.grab().isNull());

    // With no items a click writes nothing and index stays 0. Neither control produces a haptic
    // tick.
    Segmented empty(QStringLiteral("x"), {});
    empty.resize(200, 32);
    empty.show();
    QSignalSpy none(&empty, &Segmented::selectionWritten);
    QTest::mouseClick(&empty, Qt::LeftButton, {}, QPoint(100, 16));
    QCOMPARE(none.size(), 0);
    QCOMPARE(empty.index(), 0);
    QVERIFY(!empty.grab().isNull());
    QCOMPARE(m_haptics.ticks, 0);
}

QTEST_MAIN(SegmentedTest)
#include "segmented_test.moc"
