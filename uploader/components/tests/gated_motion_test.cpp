/*
 * Checks that a switch's knob and a segmented control's thumb and titles land on their end state
 * at once when the widget was never shown or reduced motion is forced on, and animate otherwise.
 * Each Row bundles a factory, a user-style change and an end-state test, so both slots push the
 * same two controls through the same steps. init forces reduced motion off and cleanup clears the
 * override, so each slot starts from a known setting. Animations advance only through driver.step,
 * which makes the in-flight checks repeatable.
 */
#include "qt/kit/reduced_motion.h"
#include "qt/kit/testing/manual_animation_driver.h"
#include "uploader/components/segmented.h"
#include "uploader/components/switch_toggle.h"

#include <QAbstractAnimation>
#include <QTest>
#include <cmath>
#include <functional>
#include <memory>

using tavo::test::ManualAnimationDriver;

namespace {

const QList<Segmented::Item> kTwo = {{QStringLiteral("fast"), QStringLiteral("快速")},
                                     {QStringLiteral("best"), QStringLiteral("高质量")}};

// Motions of the widget still running (its springs, the knob's slide, the titles' fade).
int running(const QWidget &widget)
{
    // findChildren searches recursively, so animations owned by nested objects count too; stopped
    // or paused ones add nothing.
    int count = 0;
    for (const QAbstractAnimation *a : widget.findChildren<QAbstractAnimation *>())
        count += a->state() == QAbstractAnimation::Running ? 1 : 0;
    return count;
}

// A control, a change a person makes, and whether it shows that change's end state.
struct Row {
    const char *name;
    std::function<std::unique_ptr<QWidget>()> make;
    std::function<void(QWidget &)> change;
    std::function<bool(const QWidget &)> atEnd;
};

// Built fresh on each call, so every pass gets new widgets. The segmented factory fixes the width
// at 234 because its end test compares against restCentre(234, 2, 1), the resting centre of the
// second of two segments.
QList<Row> rows()
{
    return {
        {"switch knob",
         [] { return std::make_unique<SwitchToggle>(QStringLiteral("drop.halffull"), QStringLiteral("加水印")); },
         [](QWidget &w) { static_cast<SwitchToggle &>(w).setChecked(true); },
         [](const QWidget &w) { return static_cast<const SwitchToggle &>(w).knob() == 1.0; }},
        {"segmented thumb and titles",
         [] {
             auto s = std::make_unique<Segmented>(QStringLiteral("fast"), kTwo);
             s->resize(234, 32);
             return s;
         },
         [](QWidget &w) { static_cast<Segmented &>(w).setSelection(QStringLiteral("best")); },
         [](const QWidget &w) {
             const auto &s = static_cast<const Segmented &>(w);
             // Both must hold: the thumb within 0.01 of that centre, and the lit title being
             // segment 1.
             return std::abs(s.thumbCentre() - Segmented::restCentre(234, 2, 1)) < 0.01 && s.currentSegment() == 1;
         }},
    };
}

}  // namespace

// The controls' own motions ask the kit's gate: nobody sees them, or less motion is asked for, and they
// show their end state at once instead of running.
class GatedMotionTest : public QObject
{
    Q_OBJECT

private slots:
    void init() { ReducedMotion::override(false); }
    void cleanup() { ReducedMotion::override(std::nullopt); }

    // Never shown, and with reduced motion off, the change must still reach its end with nothing
    // left running.
    void unseenControlsShowTheEndAtOnce()
    {
        ManualAnimationDriver driver;
        for (const Row &row : rows()) {
            const auto widget = row.make();
            row.change(*widget);
            QVERIFY2(row.atEnd(*widget), row.name);
            QVERIFY2(running(*widget) == 0, row.name);
        }
    }

    void shownControlsMoveUnlessLessMotionIsAsked()
    {
        ManualAnimationDriver driver;
        // Each control runs once with full motion and once with reduced. With full motion the
        // change is not at its end yet and something is running; with reduced it is at its end
        // with nothing running. In both cases it is at its end after stepping 2000.
        for (const bool reduced : {false, true}) {
            ReducedMotion::override(reduced);
            for (const Row &row : rows()) {
                // The suffix tells the two passes apart in failure messages.
                const QByteArray name = QByteArray(row.name) + (reduced ? " with less motion" : "");
                const auto widget = row.make();
                widget->show();
                // The widget must be exposed before the change; otherwise it counts as unseen, as
                // in the slot above.
                QVERIFY(QTest::qWaitForWindowExposed(widget.get()));
                row.change(*widget);
                QVERIFY2(row.atEnd(*widget) == reduced, name.constData());
                QVERIFY2((running(*widget) == 0) == reduced, name.constData());
                driver.step(2000);
                QVERIFY2(row.atEnd(*widget), name.constData());
            }
        }
    }
};

QTEST_MAIN(GatedMotionTest)
#include "gated_motion_test.moc"
