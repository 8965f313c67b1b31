// The list's insertion and removal transitions and the job card's pointer light, on a hand-stepped clock.
#include "qt/kit/reduced_motion.h"
#include "qt/kit/row_transitions.h"
#include "qt/kit/testing/manual_animation_driver.h"
#include "qt/kit/tilt.h"
#include "uploader/components/flow_progress.h"
#include "uploader/main_window/testing/window_fixture.h"

#include <QHoverEvent>
#include <QImage>
#include <QLineEdit>
#include <cmath>

using tavo::test::ManualAnimationDriver;
using tavo::test::WindowFixture;

class ListMotionTest : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        fx_ = std::make_unique<WindowFixture>();
        QVERIFY(fx_->open());
        fx_->queue().setConcurrency(0);
        fx_->queue().add({fx_->video(QStringLiteral("a.mp4"))}, {});
        m_driver.step(2000);
    }
    void cleanup()
    {
        fx_.reset();
        ReducedMotion::override(std::nullopt);
    }

    void aCardComesInFadingAndGoesShrinking()
    {
        RowTransitions *motion = fx_->list().transitions();
        fx_->queue().add({fx_->video(QStringLiteral("b.mp4"))}, {});
        Job *b = WindowFixture::find(fx_->queue(), QStringLiteral("b.mp4"));
        JobCard *card = fx_->card(b);
        QVERIFY(card && card->isVisible());
        QCOMPARE(motion->enteringOpacity(card), 0.0);
        m_driver.step(100);
        const double in = motion->enteringOpacity(card);
        QVERIFY2(in > 0.25 && in < 0.8, qPrintable(QString::number(in)));
        // While it comes in the card is live: its title can be edited.
        QVERIFY(card->findChild<QLineEdit *>()->isVisible());
        m_driver.step(2000);
        QCOMPARE(motion->enteringOpacity(card), 1.0);
        QVERIFY(!card->graphicsEffect());

        fx_->queue().cancel(b);
        m_driver.step(2000);
        fx_->queue().remove(b);
        QCOMPARE(motion->leavingCount(), 1);
        QVERIFY(!fx_->card(b));
        QCOMPARE(motion->progress(), 0.0);
        m_driver.step(100);
        // The list's spring (0.45 s, 0.85) is well on its way after 0.1 s: the picture shrinks towards 0.95.
        const double p = motion->progress();
        QVERIFY2(p > 0.25 && p < 0.8, qPrintable(QString::number(p)));
        QVERIFY(motion->leavingCount() == 1);
        QCOMPARE(RowTransitions::leavingScaleAt(p), 1 - 0.05 * p);
        QCOMPARE(RowTransitions::leavingOpacityAt(p), 1 - p);
        QCOMPARE(RowTransitions::leavingScaleAt(1), 0.95);
        m_driver.step(2000);
        QCOMPARE(motion->leavingCount(), 0);
    }

    void reducedMotionChangesTheListAtOnce()
    {
        ReducedMotion::override(true);
        fx_->queue().add({fx_->video(QStringLiteral("c.mp4"))}, {});
        JobCard *card = fx_->card(QStringLiteral("c.mp4"));
        QVERIFY(card);
        QCOMPARE(fx_->list().transitions()->enteringOpacity(card), 1.0);
        QVERIFY(!card->graphicsEffect());
    }

    void pointerLightKeepsTheProgressBar()
    {
        Job *a = WindowFixture::find(fx_->queue(), QStringLiteral("a.mp4"));
        tavo::test::makeRunning(a, QStringLiteral("transcode"), QStringLiteral("转码"), 0.5);
        m_driver.step(1000);
        JobCard *card = fx_->card(a);
        QVERIFY(card && card->pointerLight());
        auto *bar = card->findChild<FlowProgress *>();
        QVERIFY(bar && bar->isVisible());
        const QPoint barAt = bar->mapTo(card, QPoint(bar->width() / 4, bar->height() / 2));
        const QImage before = card->grab().toImage();
        const QPoint at(card->width() / 2, card->height() - 12);
        QHoverEvent move(QEvent::HoverMove, QPointF(at), QPointF(at), QPointF(-1, -1));
        QCoreApplication::sendEvent(card, &move);
        QVERIFY(card->pointerLight()->hoverPoint());
        const QImage lit = card->grab().toImage();
        // The light brightens the card under the pointer, and the bar's fill still shows in the same place.
        const QColor plain = before.pixelColor(at), bright = lit.pixelColor(at);
        QVERIFY(bright.red() + bright.green() > plain.red() + plain.green());
        QCOMPARE(lit.pixelColor(barAt).red() > 120, before.pixelColor(barAt).red() > 120);
        QVERIFY(before.pixelColor(barAt).red() > 120);
        QHoverEvent leave(QEvent::HoverLeave, QPointF(-1, -1), QPointF(-1, -1), QPointF(-1, -1));
        QCoreApplication::sendEvent(card, &leave);
        QVERIFY(!card->pointerLight()->hoverPoint());
    }

private:
    ManualAnimationDriver m_driver;
    std::unique_ptr<WindowFixture> fx_;
};

QTEST_MAIN(ListMotionTest)
#include "list_motion_test.moc"
