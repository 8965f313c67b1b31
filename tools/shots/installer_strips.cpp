/*
 * Renders a fixed list of installer motions into PNG strips in a folder, building a fresh
 * Installer and InstallerView for each strip. A Strip's before callback sets the state before the
 * view exists, and its change callback starts the motion once the first screen has settled.
 * saveMotionStrip takes frames at kStripTimes. Each written path is printed, and the run stops at
 * the first strip that cannot be written.
 */
#include "tools/shots/installer_strips.h"

#include "installer/core/installer.h"
#include "installer/screens/installer_view.h"
#include "qt/kit/testing/manual_animation_driver.h"
#include "qt/kit/testing/motion_strip.h"

#include <QTextStream>
#include <functional>

namespace {

struct Strip {
    const char *name;
    std::function<void(Installer &)> before;  // the state the window opens in
    std::function<void(Installer &)> change;  // what starts the motion; none: the window's first show
    int frameWidth = 420;                     // small motions are pictured at full size
};

bool render(const QString &folder, const Strip &strip)
{
    // The installer is built over a bundle path that does not exist and an empty desktop folder;
    // the strips drive it only through the setters in their callbacks.
    Installer::Seams seams;
    seams.desktopFolder = QString();
    Installer installer(QStringList{QStringLiteral("TavoInstaller")},
                        InstallerBundle{QStringLiteral("/nonexistent/Contents"), {}}, seams);
    // before runs ahead of the view's construction, so the view opens already in that state and no
    // swap into it is pictured.
    if (strip.before)
        strip.before(installer);
    InstallerView view(&installer);
    view.setFixedSize(620, 500);
    const QString path = folder + QStringLiteral("/strip-") + QLatin1String(strip.name) + QStringLiteral(".png");
    const bool ok = tavo::test::saveMotionStrip(
        &view,
        [&] {
            // Without a change the strip is the window's first show itself, so nothing settles
            // first and the frames start at the entrance.
            if (!strip.change)
                return;
            tavo::test::ManualAnimationDriver().step(3000);  // the first screen settles
            strip.change(installer);
        },
        path, tavo::test::kStripTimes, strip.frameWidth);
    // The path goes to stdout only when the strip was saved.
    if (ok)
        QTextStream(stdout) << path << '\n';
    return ok;
}

}  // namespace

bool renderInstallerStrips(const QString &folder)
{
    auto installing = [](Installer &ins) { ins.setPhase(Phase::installing()); };
    // Installing phase at step Quit with progress 0.38 and a matching detail; the strips that
    // start here picture the rows and the percent moving on from 38%.
    auto copying = [](Installer &ins) {
        ins.setPhase(Phase::installing());
        ins.setStep(Step::Quit);
        ins.raiseProgress(0.38);
        ins.setDetail(QStringLiteral("正在复制 38%"));
    };
    const QList<Strip> strips{
        {"ready-entrance", {}, {}},
        {"ready-to-installing", {}, installing},
        {"step-title", installing, [](Installer &ins) { ins.setStep(Step::Copy); }},
        {"installing-to-done", installing, [](Installer &ins) { ins.setPhase(Phase::done()); }},
        {"installing-to-failed", installing,
         [](Installer &ins) { ins.setPhase(Phase::failed(QStringLiteral("复制应用文件失败：磁盘空间不足"))); }},
        {"step-rows", copying, [](Installer &ins) { ins.setStep(Step::Copy); }, 620},
        {"percent", copying, [](Installer &ins) { ins.raiseProgress(0.42); }, 620},
        {"percent-to-100", copying,
         [](Installer &ins) {
             // The 1000 ms step lets the climb to 0.97 play out before the jump to 1, so the
             // frames catch the last stretch to 100.
             ins.raiseProgress(0.97);
             tavo::test::ManualAnimationDriver().step(1000);
             ins.raiseProgress(1);
         },
         620},
        {"done-pop", [](Installer &ins) { ins.setPhase(Phase::done()); }, {}},
    };
    // The first failure returns at once, so the strips after it are not written.
    for (const Strip &strip : strips) {
        if (!render(folder, strip))
            return false;
    }
    return true;
}
