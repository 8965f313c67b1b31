/*
 * Tests a box that shows or hides one child through a single amount from 0 to 1, which drives its
 * height, a vertical slide and a fade. With a 0.2 eased timing, stepping 100 puts the amount at
 * easeOut of 0.5. The height, offset, opacity and the child's real position must all follow that
 * one number. init forces full motion and cleanup clears the override; the second slot forces
 * reduced motion, so each change completes inside the call.
 */
#include "qt/kit/easing.h"
#include "qt/kit/reduced_motion.h"
#include "qt/kit/testing/manual_animation_driver.h"
#include "qt/kit/testing/shown_window.h"
#include "qt/kit/transition.h"
#include "uploader/components/reveal_box.h"

#include <QGraphicsColorizeEffect>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <cmath>

using tavo::test::ManualAnimationDriver;
using Shown = tavo::test::ShownWindow;

class RevealTest : public QObject
{
    Q_OBJECT

private slots:
    void init() { ReducedMotion::override(false); }
    void cleanup() { ReducedMotion::override(std::nullopt); }

    void revealGrowsSlidesAndFades()
    {
        ManualAnimationDriver driver;
        Shown shown;
        auto *column = new QVBoxLayout(&shown.window);
        auto *field = new QLineEdit;
        field->setFixedHeight(40);
        field->setAccessibleName(QStringLiteral("来源页"));
        auto *glow = new QGraphicsColorizeEffect;
        field->setGraphicsEffect(glow);
        auto *box =
            new RevealBox(field, Timing::eased(Easing::easeOut(), 0.2), RevealBox::Look{true, true, true, true});
        // Hidden before it joins the layout, so the window comes up without it.
        box->setShown(false, false);
        column->addWidget(box);
        column->addStretch();
        QVERIFY(QTest::qWaitForWindowExposed(&shown.window));
        QVERIFY(!box->isVisible());

        box->setShown(true);
        QVERIFY(box->isVisible() && field->isVisible());
        driver.step(100);
        const double a = box->amount();
        QVERIFY(std::abs(a - Easing::easeOut().valueForProgress(0.5)) < 1e-6);
        // The height it asks for is the field's 40 scaled by the amount and rounded.
        QCOMPARE(box->heightForWidth(box->width()), int(std::lround(40 * a)));
        // The content starts a full 40 above and slides down to 0 as the amount reaches 1.
        QCOMPARE(box->offsetAt(a, true), -(1 - a) * 40);
        QVERIFY(std::abs(box->opacityAt(a, true) - a) < 1e-9);
        QCOMPARE(field->mapTo(box, QPoint()).y(), int(std::lround(-(1 - a) * 40)));
        // The fade wraps the content, which keeps an effect of its own.
        QVERIFY(field->parentWidget()->graphicsEffect());
        QCOMPARE(field->graphicsEffect(), glow);
        // Usable while it moves.
        field->setFocus();
        QTest::keyClicks(field, QStringLiteral("x"));
        QCOMPARE(field->text(), QStringLiteral("x"));
        driver.step(200);
        QCOMPARE(box->amount(), 1.0);
        QTRY_COMPARE(box->height(), 40);
        QCOMPARE(field->mapTo(box, QPoint()).y(), 0);
        QVERIFY(!field->parentWidget()->graphicsEffect());  // at rest it paints directly

        // Hiding leaves the box visible while it shrinks; it turns invisible only after the full
        // 0.2, and then asks for no height.
        box->setShown(false);
        QVERIFY(box->isVisible());
        driver.step(100);
        QVERIFY(box->amount() > 0 && box->amount() < 1);
        driver.step(200);
        QVERIFY(!box->isVisible());
        QCOMPARE(box->heightForWidth(300), 0);
    }

    void revealWithReducedMotionIsAtOnce()
    {
        Shown shown;
        // Spring timing with a default Look; no driver is needed because reduced motion completes
        // both changes at once.
        auto *box = new RevealBox(new QLineEdit, Timing::spring(0.35, 0.825), RevealBox::Look{}, &shown.window);
        QVERIFY(QTest::qWaitForWindowExposed(&shown.window));
        ReducedMotion::override(true);
        box->setShown(false);
        QVERIFY(!box->isVisible());
        box->setShown(true);
        QCOMPARE(box->amount(), 1.0);
        QVERIFY(box->isVisible());
    }
};

QTEST_MAIN(RevealTest)
#include "reveal_test.moc"
