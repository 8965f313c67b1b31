// The list's insertion and removal transitions and the job card's own motions (pointer light, stage row, icon),
// on a hand-stepped clock.
#include "qt/kit/easing.h"
#include "qt/kit/reduced_motion.h"
#include "qt/kit/row_transitions.h"
#include "qt/kit/symbol_swap.h"
#include "qt/kit/testing/manual_animation_driver.h"
#include "qt/kit/testing/named_child.h"
#include "qt/kit/theme.h"
#include "qt/kit/tilt.h"
#include "qt/widgets/swap_transition.h"
#include "uploader/components/drop_overlay.h"
#include "uploader/components/flow_progress.h"
#include "uploader/components/glass.h"
#include "uploader/components/symbol_view.h"
#include "uploader/main_window/empty_state.h"
#include "uploader/main_window/link_bar.h"
#include "uploader/main_window/stage_line.h"
#include "uploader/main_window/testing/window_fixture.h"

#include <QHoverEvent>
#include <QImage>
#include <QLineEdit>
#include <QMimeData>
#include <cmath>

using tavo::test::ManualAnimationDriver;
using tavo::test::namedChild;
using tavo::test::WindowFixture;

namespace {

// Whether two colours agree to within rounding, alpha included.
bool near(const QColor &a, const QColor &b)
{
    // 0.01 on the 0 to 1 scale is about 2.5 of 255 levels per channel, enough to absorb float
    // rounding in animated colours.
    return std::abs(a.redF() - b.redF()) < 0.01 && std::abs(a.greenF() - b.greenF()) < 0.01 &&
           std::abs(a.blueF() - b.blueF()) < 0.01 && std::abs(a.alphaF() - b.alphaF()) < 0.01;
}

QColor between(const QColor &a, const QColor &b, double p)
{
    return QColor::fromRgbF(
        float(a.redF() + (b.redF() - a.redF()) * p), float(a.greenF() + (b.greenF() - a.greenF()) * p),
        float(a.blueF() + (b.blueF() - a.blueF()) * p), float(a.alphaF() + (b.alphaF() - a.alphaF()) * p));
}

}  // namespace

// Checks the list's and the job card's animations at fixed points in time, by stepping m_driver by
// a given number of milliseconds and reading values exposed by the animated objects. Each test
// starts with one waiting job, a.mp4, whose entry has already settled.
class ListMotionTest : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        m_fx = std::make_unique<WindowFixture>();
        QVERIFY(m_fx->open());
        // Concurrency 0 keeps added jobs waiting, so their cards change only when a test changes
        // them.
        m_fx->queue().setConcurrency(0);
        m_fx->queue().add({m_fx->video(QStringLiteral("a.mp4"))}, {});
        // Two seconds lets a.mp4's entry transition finish, so every test starts from rest.
        m_driver.step(2000);
    }
    void cleanup()
    {
        m_fx.reset();
        // Clears the reduced-motion override so a test that forces it on does not change the tests
        // after it.
        ReducedMotion::override(std::nullopt);
    }

    void aCardComesInFadingAndGoesShrinking()
    {
        RowTransitions *motion = namedChild<RowTransitions>(&m_fx->list(), QStringLiteral("transitions"));
        m_fx->queue().add({m_fx->video(QStringLiteral("b.mp4"))}, {});
        Job *b = WindowFixture::find(m_fx->queue(), QStringLiteral("b.mp4"));
        JobCard *card = m_fx->card(b);
        QVERIFY(card && card->isVisible());
        // A new card starts fully transparent, before the clock moves.
        QCOMPARE(motion->enteringOpacity(card), 0.0);
        m_driver.step(100);
        const double in = motion->enteringOpacity(card);
        // After 0.1 s the opacity is part way; the bounds are wide so they hold for any reasonable
        // easing.
        QVERIFY2(in > 0.25 && in < 0.8, qPrintable(QString::number(in)));
        // While it comes in the card is live: its title can be edited.
        QVERIFY(card->findChild<QLineEdit *>()->isVisible());
        m_driver.step(2000);
        QCOMPARE(motion->enteringOpacity(card), 1.0);
        // Once entry is over no graphics effect is left on the card.
        QVERIFY(!card->graphicsEffect());

        m_fx->queue().cancel(b);
        // Stepping between cancel and remove lets the cancelled card settle before it leaves.
        m_driver.step(2000);
        m_fx->queue().remove(b);
        // Removal leaves one leaving picture in the transitions while the card itself is gone at
        // once.
        QCOMPARE(motion->leavingCount(), 1);
        QVERIFY(!m_fx->card(b));
        QCOMPARE(motion->progress(), 0.0);
        m_driver.step(100);
        // The list's spring (0.45 s, 0.85) is well on its way after 0.1 s: the picture shrinks towards 0.95.
        const double p = motion->progress();
        QVERIFY2(p > 0.25 && p < 0.8, qPrintable(QString::number(p)));
        QVERIFY(motion->leavingCount() == 1);
        // Worked numbers: at p = 0.5 the leaving picture is scaled to 0.975 and drawn at opacity
        // 0.5.
        QCOMPARE(RowTransitions::leavingScaleAt(p), 1 - 0.05 * p);
        QCOMPARE(RowTransitions::leavingOpacityAt(p), 1 - p);
        QCOMPARE(RowTransitions::leavingScaleAt(1), 0.95);
        m_driver.step(2000);
        // Leaving pictures are dropped once the spring has settled.
        QCOMPARE(motion->leavingCount(), 0);
    }

    // A new job moves every history row down; those near the view glide, the rest of a long history jumps to its
    // new place at once.
    void onlyRowsNearTheViewGlide()
    {
        QList<QUrl> files;
        for (int i = 0; i < 40; ++i)
            files.append(m_fx->video(QStringLiteral("h%1.mp4").arg(i)));
        m_fx->queue().add(files, {});
        for (Job *job : m_fx->queue().jobs()) {
            if (job->url().contains(QStringLiteral("/h")))
                m_fx->queue().cancel(job);
        }
        m_driver.step(2000);
        CardList &list = m_fx->list();
        // 42 rows: a.mp4, the history header and the 40 history jobs.
        QCOMPARE(list.rows().size(), 42);
        const int last = int(list.rows().size()) - 1;
        // The last row lies more than three view heights down, well out of sight.
        QVERIFY(list.rowTop(last) > list.viewport()->height() * 3);

        m_fx->queue().add({m_fx->video(QStringLiteral("new.mp4"))}, {});
        // After the new job the header is at index 2, below the two active rows.
        const int header = 2;
        QCOMPARE(list.rows()[header].kind, ListRow::Kind::HistoryHeader);
        // Near the view the header is still drawn above its new layout position, gliding down.
        QVERIFY(list.drawnTop(header) < list.rowTop(header));
        // The far row is drawn at its new place at once, with no glide.
        QCOMPARE(list.drawnTop(last), list.rowTop(last));
        m_driver.step(2000);
        QCOMPARE(list.drawnTop(header), list.rowTop(header));
    }

    // A card that starts running grows (its stage row and bar): the cards below glide down, and the grown card is
    // uncovered with them, never lying over the next one on the way.
    void aGrowingCardDoesNotOverlapTheNext()
    {
        m_fx->queue().add({m_fx->video(QStringLiteral("b.mp4"))}, {});
        m_driver.step(2000);
        CardList &list = m_fx->list();
        Job *a = WindowFixture::find(m_fx->queue(), QStringLiteral("a.mp4"));
        QCOMPARE(list.rows()[0].job, a);
        // Row 1's top is recorded before card 0 grows.
        const int before = list.rowTop(1);
        tavo::test::makeRunning(a, QStringLiteral("transcode"), QStringLiteral("转码"), 0.5);
        // The layout position moves at once; only the drawn position animates.
        QVERIFY(list.rowTop(1) > before);
        for (int frame = 0; frame < 30; ++frame) {
            // For each 16 ms frame, card 0's drawn bottom plus spacing must stay at or above card
            // 1's drawn top, with 1 px slack for rounding.
            const int bottom = list.drawnTop(0) + list.drawnHeight(0);
            QVERIFY2(bottom + CardList::kSpacing <= list.drawnTop(1) + 1,
                     qPrintable(QStringLiteral("frame %1: %2 over %3").arg(frame).arg(bottom).arg(list.drawnTop(1))));
            const QRegion mask = m_fx->card(a)->mask();
            // While it grows the card is clipped by a mask to its drawn height; an empty mask
            // means the whole card shows.
            QCOMPARE(mask.isEmpty() ? m_fx->card(a)->height() : mask.boundingRect().height(), list.drawnHeight(0));
            m_driver.step(16);
        }
        m_driver.step(2000);
        QCOMPARE(list.drawnHeight(0), m_fx->card(a)->height());
        // Once settled the mask is cleared and the drawn height equals the card's height.
        QVERIFY(m_fx->card(a)->mask().isEmpty());
    }

    void reducedMotionChangesTheListAtOnce()
    {
        ReducedMotion::override(true);
        m_fx->queue().add({m_fx->video(QStringLiteral("c.mp4"))}, {});
        JobCard *card = m_fx->card(QStringLiteral("c.mp4"));
        QVERIFY(card);
        // With reduced motion the card enters at full opacity without any clock step.
        QCOMPARE(namedChild<RowTransitions>(&m_fx->list(), QStringLiteral("transitions"))->enteringOpacity(card), 1.0);
        QVERIFY(!card->graphicsEffect());
    }

    void pointerLightKeepsTheProgressBar()
    {
        Job *a = WindowFixture::find(m_fx->queue(), QStringLiteral("a.mp4"));
        tavo::test::makeRunning(a, QStringLiteral("transcode"), QStringLiteral("转码"), 0.5);
        m_driver.step(1000);
        JobCard *card = m_fx->card(a);
        QVERIFY(card && namedChild<Tilt>(card, QStringLiteral("pointerLight")));
        auto *bar = card->findChild<FlowProgress *>();
        QVERIFY(bar && bar->isVisible());
        // A point a quarter of the way along the bar, in card coordinates.
        const QPoint barAt = bar->mapTo(card, QPoint(bar->width() / 4, bar->height() / 2));
        const QImage before = card->grab().toImage();
        // The pointer sits at the card's horizontal middle, 12 px above its bottom edge.
        const QPoint at(card->width() / 2, card->height() - 12);
        QHoverEvent move(QEvent::HoverMove, QPointF(at), QPointF(at), QPointF(-1, -1));
        QCoreApplication::sendEvent(card, &move);
        QVERIFY(namedChild<Tilt>(card, QStringLiteral("pointerLight"))->hoverPoint());
        const QImage lit = card->grab().toImage();
        // The light brightens the card under the pointer, and the bar's fill still shows in the same place.
        const QColor plain = before.pixelColor(at), bright = lit.pixelColor(at);
        // Red plus green is used as a rough brightness measure.
        QVERIFY(bright.red() + bright.green() > plain.red() + plain.green());
        // The bar's fill reads above 120 in red both before and after, so the light does not hide
        // it.
        QCOMPARE(lit.pixelColor(barAt).red() > 120, before.pixelColor(barAt).red() > 120);
        QVERIFY(before.pixelColor(barAt).red() > 120);
        QHoverEvent leave(QEvent::HoverLeave, QPointF(-1, -1), QPointF(-1, -1), QPointF(-1, -1));
        QCoreApplication::sendEvent(card, &leave);
        // A hover leave clears the light's point.
        QVERIFY(!namedChild<Tilt>(card, QStringLiteral("pointerLight"))->hoverPoint());
    }

    // transcode → upload: the first step turns green with ease-out over 0.3 s, while the second, the one the
    // status now names, is lit at once and alone carries the ring; the accessible name is the new one at once.
    void stageChangeEasesToTheNewLook()
    {
        Job *a = WindowFixture::find(m_fx->queue(), QStringLiteral("a.mp4"));
        tavo::test::makeRunning(a, QStringLiteral("transcode"), QStringLiteral("转码"), 0.5);
        m_driver.step(1000);
        StageLine *line = namedChild<StageLine>(m_fx->card(a), QStringLiteral("stageLine"));
        QVERIFY(!namedChild<Transition>(line, QStringLiteral("change"))->isMoving());
        QVERIFY(near(line->dotColor(0), Theme::accent()));

        a->setStage(QStringLiteral("上传"));
        a->setStageKey(QStringLiteral("upload"));
        QVERIFY(namedChild<Transition>(line, QStringLiteral("change"))->isMoving());
        // The accessible name changes at once, while the colours animate.
        QVERIFY(line->accessibleName().startsWith(QStringLiteral("正在上传：转码（已完成）、上传（进行中）")));
        QVERIFY(near(line->dotColor(0), Theme::accent()));
        // The ring and the bold title move fully to step 1 at once; only the finished step eases.
        QCOMPARE(line->ringShare(0), 0.0);
        QCOMPARE(line->ringShare(1), 1.0);
        QCOMPARE(line->titleWeight(1), 1.0);
        m_driver.step(100);
        const double p = namedChild<Transition>(line, QStringLiteral("change"))->value();
        // After 0.1 s of a 0.3 s transition, the expected value is the ease-out curve at one
        // third; 0.08 allows for frame timing.
        const double expected = Easing::easeOut().valueForProgress(0.1 / 0.3);
        QVERIFY2(std::abs(p - expected) < 0.08, qPrintable(QStringLiteral("%1 against %2").arg(p).arg(expected)));
        // Dot 0 goes from accent towards the ok colour by p, while dot 1 stays accent.
        QVERIFY(near(line->dotColor(0), between(Theme::accent(), Theme::ok(), p)));
        QVERIFY(near(line->dotColor(1), Theme::accent()));
        QVERIFY(near(line->titleColor(1), Qt::white));
        // The connector after step 0 moves from faint white towards the ok colour at 0.6 opacity
        // by the same p.
        QVERIFY(near(line->connectorColor(0), between(Theme::white(0.1), Theme::withOpacity(Theme::ok(), 0.6), p)));
        // Step 0's title weight falls as 1 - p.
        QVERIFY(std::abs(line->titleWeight(0) - (1 - p)) < 1e-9);
        QCOMPARE(line->titleWeight(1), 1.0);

        // 400 ms more passes the 0.3 s end, so the transition has stopped.
        m_driver.step(400);
        QVERIFY(!namedChild<Transition>(line, QStringLiteral("change"))->isMoving());
        QVERIFY(near(line->dotColor(0), Theme::ok()));
        QVERIFY(near(line->dotColor(1), Theme::accent()));
        QVERIFY(near(line->titleColor(1), Qt::white));
        QCOMPARE(line->titleWeight(1), 1.0);
        QCOMPARE(line->titleWeight(0), 0.0);
    }

    // A finished job's row moves from how it was drawn before the job's fields changed one by one: the step that
    // was active turns green rather than first going dim.
    void finishedJobsRowMovesFromItsRunningLook()
    {
        Job *a = WindowFixture::find(m_fx->queue(), QStringLiteral("a.mp4"));
        tavo::test::makeRunning(a, QStringLiteral("verify"), QStringLiteral("核对"), 0.9);
        m_driver.step(1000);
        StageLine *line = namedChild<StageLine>(m_fx->card(a), QStringLiteral("stageLine"));
        // State, stage and stage key are set one after another, as separate changes.
        a->setState(JobState::done(QStringLiteral("v-1")));
        a->setStage(QStringLiteral("完成"));
        a->setStageKey(QStringLiteral("done"));
        QVERIFY(namedChild<Transition>(line, QStringLiteral("change"))->isMoving());
        m_driver.step(100);
        const double p = namedChild<Transition>(line, QStringLiteral("change"))->value();
        // Dot 2, the step that was active, eases from accent straight to ok instead of going dim
        // first.
        QVERIFY(near(line->dotColor(2), between(Theme::accent(), Theme::ok(), p)));
        m_driver.step(400);
        // After the transition all four dots show the ok colour.
        for (int i = 0; i < 4; ++i)
            QVERIFY(near(line->dotColor(i), Theme::ok()));
    }

    // running → done: the film symbol shrinks and fades while the check mark grows in; the new symbol is the
    // card's at once.
    void iconIsReplacedWithMotion()
    {
        Job *a = WindowFixture::find(m_fx->queue(), QStringLiteral("a.mp4"));
        tavo::test::makeRunning(a, QStringLiteral("verify"), QStringLiteral("核对"), 0.9);
        m_driver.step(1000);
        JobCard *card = m_fx->card(a);
        QCOMPARE(card->iconSymbol(), QStringLiteral("film"));
        a->setState(JobState::done(QStringLiteral("v-1")));
        a->setStageKey(QStringLiteral("done"));
        // The card object stays the same; only its icon is swapped.
        QCOMPARE(m_fx->card(a), card);
        SymbolSwap *icon = namedChild<SymbolSwap>(card, QStringLiteral("icon"));
        // The new symbol is set at once, and the old one is kept as outgoing while the motion
        // runs.
        QCOMPARE(icon->symbol(), QStringLiteral("checkmark"));
        QCOMPARE(icon->outgoingSymbol(), QStringLiteral("film"));
        QVERIFY(namedChild<Transition>(icon, QStringLiteral("symbolMotion"))->isMoving());
        m_driver.step(100);
        const double p = namedChild<Transition>(icon, QStringLiteral("symbolMotion"))->value();
        // The symbol motion uses ease-in-out over SymbolSwap::kSeconds.
        const double expected = Easing::easeInOut().valueForProgress(0.1 / SymbolSwap::kSeconds);
        QVERIFY2(std::abs(p - expected) < 0.08, qPrintable(QStringLiteral("%1 against %2").arg(p).arg(expected)));
        m_driver.step(400);
        QVERIFY(!namedChild<Transition>(icon, QStringLiteral("symbolMotion"))->isMoving());
        // The outgoing symbol is cleared when the motion ends.
        QVERIFY(icon->outgoingSymbol().isEmpty());
        QCOMPARE(card->iconColor(), std::optional<QColor>(Theme::ok()));
    }

    // The replace transition's halves: the old symbol is gone by 60 % of the way, the new one starts at 40 %.
    void symbolReplaceCrossesInTheMiddle_data()
    {
        // Each row gives the progress and the expected scale and opacity of the old and new
        // symbols.
        QTest::addColumn<double>("p");
        QTest::addColumn<double>("oldScale");
        QTest::addColumn<double>("oldOpacity");
        QTest::addColumn<double>("newScale");
        QTest::addColumn<double>("newOpacity");
        QTest::newRow("start") << 0.0 << 1.0 << 1.0 << 0.5 << 0.0;
        // The rows fit linear ramps: old scale 1 - 0.5·p/0.6 and old opacity 1 - p/0.6 up to 0.6;
        // at 0.3 that gives 0.75 and 0.5.
        QTest::newRow("old half gone") << 0.3 << 0.75 << 0.5 << 0.5 << 0.0;
        QTest::newRow("middle") << 0.5 << 0.5833 << 0.1667 << 0.5833 << 0.1667;
        // For the new symbol q = (p - 0.4)/0.6: at 0.6, q = 0.3333, scale 0.5 + 0.5·q = 0.6667 and
        // opacity q.
        QTest::newRow("old gone") << 0.6 << 0.5 << 0.0 << 0.6667 << 0.3333;
        QTest::newRow("end") << 1.0 << 0.5 << 0.0 << 1.0 << 1.0;
    }
    void symbolReplaceCrossesInTheMiddle()
    {
        QFETCH(double, p);
        QFETCH(double, oldScale);
        QFETCH(double, oldOpacity);
        QFETCH(double, newScale);
        QFETCH(double, newOpacity);
        // 1e-3 allows for the table values being rounded to four decimals.
        QVERIFY(std::abs(SymbolSwap::oldScaleAt(p) - oldScale) < 1e-3);
        QVERIFY(std::abs(SymbolSwap::oldOpacityAt(p) - oldOpacity) < 1e-3);
        QVERIFY(std::abs(SymbolSwap::newScaleAt(p) - newScale) < 1e-3);
        QVERIFY(std::abs(SymbolSwap::newOpacityAt(p) - newOpacity) < 1e-3);
    }

    void reducedMotionChangesTheCardAtOnce()
    {
        ReducedMotion::override(true);
        Job *a = WindowFixture::find(m_fx->queue(), QStringLiteral("a.mp4"));
        tavo::test::makeRunning(a, QStringLiteral("transcode"), QStringLiteral("转码"), 0.5);
        // Only 100 ms pass, so anything still moving would show here.
        m_driver.step(100);
        JobCard *card = m_fx->card(a);
        a->setStage(QStringLiteral("上传"));
        a->setStageKey(QStringLiteral("upload"));
        QVERIFY(
            !namedChild<Transition>(namedChild<StageLine>(card, QStringLiteral("stageLine")), QStringLiteral("change"))
                 ->isMoving());
        // Dot 0 is already the ok colour with no transition.
        QVERIFY(near(namedChild<StageLine>(card, QStringLiteral("stageLine"))->dotColor(0), Theme::ok()));
        a->setState(JobState::done(QStringLiteral("v-1")));
        QVERIFY(!namedChild<Transition>(namedChild<SymbolSwap>(card, QStringLiteral("icon")),
                                        QStringLiteral("symbolMotion"))
                     ->isMoving());
        // With reduced motion no outgoing symbol is kept.
        QVERIFY(namedChild<SymbolSwap>(card, QStringLiteral("icon"))->outgoingSymbol().isEmpty());
    }

    // The empty state and the list cross-fade with ease-out over 0.3 s when the jobs run out or the first one
    // comes; the page shown is live at once. Remote tasks alone switch at once.
    void emptyStateAndListCrossFade()
    {
        MainWindow *w = m_fx->window.get();
        SwapTransition *fade = namedChild<SwapTransition>(w, QStringLiteral("pageFade"));
        Job *a = WindowFixture::find(m_fx->queue(), QStringLiteral("a.mp4"));
        m_fx->queue().cancel(a);
        m_driver.step(2000);
        // Cancelling, settling and removing the only job empties the list and brings in the empty
        // state.
        m_fx->queue().remove(a);
        QVERIFY(!w->showsList());
        QVERIFY(namedChild<EmptyState>(w, QStringLiteral("emptyState"))->isVisible());
        QVERIFY(fade->isRunning());
        m_driver.step(100);
        const double p = fade->progress();
        const double expected = Easing::easeOut().valueForProgress(0.1 / 0.3);
        QVERIFY2(std::abs(p - expected) < 0.08, qPrintable(QStringLiteral("%1 against %2").arg(p).arg(expected)));
        // The incoming page's opacity equals the progress and the outgoing page's is 1 - p, so
        // they always add up to 1.
        QCOMPARE(SwapTransition::incomingOpacityAt(p), p);
        QCOMPARE(SwapTransition::outgoingOpacityAt(p), 1 - p);
        m_driver.step(400);
        QVERIFY(!fade->isRunning());
        // The fade layer itself is hidden once it ends.
        QVERIFY(!fade->isVisible());

        m_fx->queue().add({m_fx->video(QStringLiteral("b.mp4"))}, {});
        QVERIFY(w->showsList());
        QVERIFY(fade->isRunning());
        // The new card is visible while the fade is still running.
        QVERIFY(m_fx->card(QStringLiteral("b.mp4"))->isVisible());
        m_driver.step(500);
        QVERIFY(!fade->isRunning());

        Job *b = WindowFixture::find(m_fx->queue(), QStringLiteral("b.mp4"));
        m_fx->queue().cancel(b);
        // Cancel and remove with no step between them.
        m_fx->queue().remove(b);
        m_driver.step(500);
        QVERIFY(!w->showsList());
        // A remote task shows the list at once, with no fade, and clearing the task history
        // returns at once too.
        m_fx->remote().applyTask(tavo::test::remoteTask(QStringLiteral("t1"), QStringLiteral("done")));
        QVERIFY(w->showsList());
        QVERIFY(!fade->isRunning());
        m_fx->remote().clearTaskHistory();
        QVERIFY(!w->showsList());
        QVERIFY(!fade->isRunning());
    }

    // The drop overlay fades in over 0.25 s while a drag hovers, and out again when it leaves.
    void dropOverlayFades()
    {
        MainWindow *w = m_fx->window.get();
        auto *overlay = w->findChild<DropOverlay *>();
        QVERIFY(overlay && !overlay->isVisible());
        QMimeData data;
        data.setUrls({m_fx->video(QStringLiteral("c.mp4"))});
        const QPoint at(w->width() / 2, w->height() / 2);
        // A drag carrying one video URL enters at the window's centre.
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(w, &enter);
        QVERIFY(w->isDropping());
        QVERIFY(overlay->isVisible());
        // The overlay is visible but transparent at the start.
        QCOMPARE(overlay->opacity(), 0.0);
        m_driver.step(100);
        const double in = overlay->opacity();
        // 0.1 s of 0.25 s is 0.4 of the way along the ease-out curve; 0.1 allows for frame timing.
        const double expected = Easing::easeOut().valueForProgress(0.1 / 0.25);
        QVERIFY2(std::abs(in - expected) < 0.1, qPrintable(QStringLiteral("%1 against %2").arg(in).arg(expected)));
        m_driver.step(400);
        QCOMPARE(overlay->opacity(), 1.0);
        QDragLeaveEvent leave;
        QCoreApplication::sendEvent(w, &leave);
        QVERIFY(!w->isDropping());
        m_driver.step(100);
        // After leaving, the overlay stays visible while it fades out, and is hidden once faded.
        QVERIFY(overlay->isVisible());
        QVERIFY(overlay->opacity() > 0 && overlay->opacity() < 1);
        m_driver.step(400);
        QVERIFY(!overlay->isVisible());
    }

    // The link field's focus lights the bar with ease-out over 0.2 s: its glow and its symbol; the glass tint
    // follows on its own ease-out of 0.25 s.
    void linkBarLightsUpWithTheFocus()
    {
        LinkBar *bar = namedChild<LinkBar>(m_fx->window, QStringLiteral("linkBar"));
        Glass *glass = bar->findChild<Glass *>();
        QVERIFY(glass);
        // The field may hold the window's first focus.
        QFocusEvent out(QEvent::FocusOut);
        // Sending focus out first and settling gives a known starting point of 0.
        QCoreApplication::sendEvent(bar->linkField(), &out);
        m_driver.step(500);
        QCOMPARE(bar->focusAmount(), 0.0);
        QFocusEvent in(QEvent::FocusIn);
        QCoreApplication::sendEvent(bar->linkField(), &in);
        m_driver.step(100);
        const double f = bar->focusAmount();
        const double expected = Easing::easeOut().valueForProgress(0.1 / 0.2);
        QVERIFY2(std::abs(f - expected) < 0.1, qPrintable(QStringLiteral("%1 against %2").arg(f).arg(expected)));
        // The glass runs its own 0.25 s ease-out, so at 0.1 s it is less far along than the bar's
        // 0.2 s one.
        QVERIFY(glass->highlightAmount() > 0 && glass->highlightAmount() < f);
        m_driver.step(300);
        QCOMPARE(bar->focusAmount(), 1.0);
        QCOMPARE(namedChild<SymbolView>(bar, QStringLiteral("linkSymbol"))->lit(), 1.0);
        QCOMPARE(glass->highlightAmount(), 1.0);
        QCoreApplication::sendEvent(bar->linkField(), &out);
        m_driver.step(100);
        // Ease-out is past half its change at the midpoint, so fading out from 1 leaves the amount
        // below 0.5.
        QVERIFY(bar->focusAmount() > 0 && bar->focusAmount() < 0.5);
        m_driver.step(300);
        QCOMPARE(namedChild<SymbolView>(bar, QStringLiteral("linkSymbol"))->lit(), 0.0);
    }

    void reducedMotionSwitchesPagesAndOverlayAtOnce()
    {
        ReducedMotion::override(true);
        MainWindow *w = m_fx->window.get();
        Job *a = WindowFixture::find(m_fx->queue(), QStringLiteral("a.mp4"));
        m_fx->queue().cancel(a);
        // Cancel and remove with no clock step; with reduced motion the page switches without a
        // fade.
        m_fx->queue().remove(a);
        QVERIFY(!w->showsList());
        QVERIFY(!namedChild<SwapTransition>(w, QStringLiteral("pageFade"))->isRunning());
        QMimeData data;
        data.setUrls({m_fx->video(QStringLiteral("c.mp4"))});
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(w, &enter);
        // The overlay is at full opacity at once, with no fade.
        QCOMPARE(w->findChild<DropOverlay *>()->opacity(), 1.0);
    }

private:
    // Animation time in these tests advances through this driver's step calls; each check reads
    // values after a known number of milliseconds.
    ManualAnimationDriver m_driver;
    std::unique_ptr<WindowFixture> m_fx;
};

QTEST_MAIN(ListMotionTest)
#include "list_motion_test.moc"
