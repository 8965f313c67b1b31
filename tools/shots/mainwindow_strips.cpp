/*
 * Renders main-window motions as PNG strips. Each strip builds a fresh WindowFixture, stocked by
 * default with a sample history and two videos, the first of them made running. It lets the window
 * settle for 1500 ms on the manual animation driver, then runs a start callback whose motion
 * saveMotionStrip captures at the Take's times. A Take chooses the times, the width, the stocking
 * and an optional widget to crop to, which a callback looks up again for each frame.
 * renderMainWindowStrips runs the strips in order, and its ok && chain stops at the first failure.
 */
#include "tools/shots/mainwindow_strips.h"

#include "qt/kit/testing/manual_animation_driver.h"
#include "qt/kit/testing/motion_strip.h"
#include "qt/kit/testing/named_child.h"
#include "qt/widgets/styled_button.h"
#include "uploader/core/history.h"
#include "uploader/main_window/link_bar.h"
#include "uploader/main_window/testing/window_fixture.h"

#include <QDir>
#include <QHoverEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QTextStream>
#include <functional>

using tavo::test::namedChild;

namespace {

// Half the 1280-wide window, so whole-window strips are scaled down unless a Take asks for 1280.
constexpr int kFrameWidth = 640;

// How a strip is taken.
struct Take {
    QList<double> times = tavo::test::kStripTimes;
    // The widget whose place in the window the strip shows (none: the whole window), looked up on each frame.
    std::function<QWidget *(tavo::test::WindowFixture &)> pictured;
    int frameWidth = kFrameWidth;
    // A history, one running and one waiting job; else the window starts empty.
    bool stocked = true;
};

// Returns false when the fixture cannot open or the strip cannot be saved; the path is printed
// only on success.
bool strip(const QDir &out, const char *name, const std::function<void(tavo::test::WindowFixture &)> &start,
           const Take &take = {})
{
    tavo::test::WindowFixture f;
    // The history must be saved before open for the fixture to start with it.
    if (take.stocked)
        History::save(tavo::test::sampleHistory(6, QDateTime::currentDateTimeUtc()));
    if (!f.open())
        return false;
    // With concurrency 0, season-e07 runs only because makeRunning says so, and season-e08 stays
    // waiting.
    f.queue().setConcurrency(0);
    f.window->resize(1280, 820);
    if (take.stocked) {
        f.queue().add({f.video(QStringLiteral("season-e07.mkv")), f.video(QStringLiteral("season-e08.mkv"))}, {});
        tavo::test::makeRunning(tavo::test::WindowFixture::find(f.queue(), QStringLiteral("season-e07.mkv")),
                                QStringLiteral("transcode"), QStringLiteral("转码"), 0.62);
    }
    const auto &pictured = take.pictured;
    const QString path = out.filePath(QStringLiteral("strip-") + QLatin1String(name) + QStringLiteral(".png"));
    std::function<QRect()> area;
    // The crop callback captures f by reference, which holds because saveMotionStrip runs inside
    // f's lifetime. It maps the widget's origin into window coordinates and falls back to the
    // whole window when the lookup gives null.
    if (pictured) {
        area = [&] {
            QWidget *widget = pictured(f);
            return widget ? QRect(widget->mapTo(f.window.get(), QPoint(0, 0)), widget->size()) : f.window->rect();
        };
    }
    const bool ok = tavo::test::saveMotionStrip(
        f.window.get(),
        [&] {
            tavo::test::ManualAnimationDriver().step(1500);
            start(f);
        },
        path, take.times, pictured ? 800 : take.frameWidth, area);
    if (ok)
        QTextStream(stdout) << path << '\n';
    return ok;
}

// Returns the first job in ordered() whose state is finished, or nullptr; card-out then removes
// nothing.
Job *firstFinished(const Queue &queue)
{
    for (Job *job : queue.ordered()) {
        if (job->state().isFinished())
            return job;
    }
    return nullptr;
}

}  // namespace

bool renderMainWindowStrips(const QDir &out)
{
    bool ok = strip(out, "card-in",
                    [](tavo::test::WindowFixture &f) { f.queue().add({f.video(QStringLiteral("new-2025.mp4"))}, {}); });
    ok = ok && strip(out, "card-out", [](tavo::test::WindowFixture &f) {
             if (Job *job = firstFinished(f.queue()))
                 f.queue().remove(job);
         });
    ok = ok && strip(out, "referer-row", [](tavo::test::WindowFixture &f) {
             namedChild<StyledButton>(namedChild<LinkBar>(f.window, QStringLiteral("linkBar")),
                                      QStringLiteral("refererToggle"))
                 ->click();
         });
    ok = ok && strip(out, "link-hint", [](tavo::test::WindowFixture &f) {
             namedChild<LinkBar>(f.window, QStringLiteral("linkBar"))
                 ->linkField()
                 ->setText(QStringLiteral("ftp://nothing"));
             namedChild<LinkBar>(f.window, QStringLiteral("linkBar"))->addLinks();
         });
    ok = ok && strip(
                   out, "pointer-light",
                   [](tavo::test::WindowFixture &f) {
                       JobCard *card = f.card(QStringLiteral("season-e07.mkv"));
                       if (!card)
                           return;
                       const QPointF at(card->width() * 0.7, card->height() * 0.4);
                       QHoverEvent move(QEvent::HoverMove, at, at, QPointF(-1, -1));
                       QCoreApplication::sendEvent(card, &move);
                   },
                   Take{{0}, {}});
    // The running card close up, its stage row moving on; then the job finishing, its symbol replaced while the
    // card moves down into the history (the whole window, full size).
    Take closeUp;
    closeUp.pictured = [](tavo::test::WindowFixture &f) -> QWidget * {
        return f.card(QStringLiteral("season-e07.mkv"));
    };
    ok = ok && strip(
                   out, "stage-change",
                   [](tavo::test::WindowFixture &f) {
                       tavo::test::WindowFixture::find(f.queue(), QStringLiteral("season-e07.mkv"))
                           ->setStageKey(QStringLiteral("upload"));
                   },
                   closeUp);
    ok = ok && strip(
                   out, "card-finishes",
                   [](tavo::test::WindowFixture &f) {
                       Job *job = tavo::test::WindowFixture::find(f.queue(), QStringLiteral("season-e07.mkv"));
                       // The finish time is set before the state changes to done, so it is already
                       // there when the card reacts to the new state.
                       job->setFinishedAt(QDateTime::currentDateTime());
                       job->setState(JobState::done(QStringLiteral("v-20250101")));
                       job->setStageKey(QStringLiteral("done"));
                   },
                   Take{tavo::test::kStripTimes, {}, 1280});
    // The first job coming to an empty window, and the last one going: the empty state and the list cross-fade.
    Take empty;
    // Unstocked: no history is saved and no video is added, so the window starts empty.
    empty.stocked = false;
    ok = ok &&
         strip(
             out, "empty-to-list",
             [](tavo::test::WindowFixture &f) { f.queue().add({f.video(QStringLiteral("first.mp4"))}, {}); }, empty);
    ok = ok && strip(out, "list-to-empty", [](tavo::test::WindowFixture &f) {
             // Every active job is cancelled first, then clearHistory runs over a queue with none
             // left active.
             for (Job *job : f.queue().ordered()) {
                 if (job->state().isActive())
                     job->setState(JobState::cancelled());
             }
             f.queue().clearHistory();
         });
    // A drag of files coming over the window: the drop overlay fades in.
    ok = ok && strip(out, "drop-overlay", [](tavo::test::WindowFixture &f) {
             // The mime data lives on the stack, which is enough because sendEvent delivers the
             // event before returning.
             QMimeData data;
             data.setUrls({f.video(QStringLiteral("dragged.mp4"))});
             QDragEnterEvent enter(QPoint(640, 410), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
             QCoreApplication::sendEvent(f.window.get(), &enter);
         });
    // The link field taking the focus: the bar's glow, tint and symbol light up.
    ok = ok && strip(out, "link-focus", [](tavo::test::WindowFixture &f) {
             QLineEdit *field = namedChild<LinkBar>(f.window, QStringLiteral("linkBar"))->linkField();
             // Focus is taken away first and 500 ms are allowed to pass, so the strip starts from
             // the unfocused look even if the field already had focus.
             QFocusEvent away(QEvent::FocusOut);
             QCoreApplication::sendEvent(field, &away);
             tavo::test::ManualAnimationDriver().step(500);
             QFocusEvent in(QEvent::FocusIn);
             QCoreApplication::sendEvent(field, &in);
         });
    return ok;
}
