/*
 * Writes the uploader's motion strips. Each strip takes ownership of a freshly made view, lets its
 * entrance settle on the manual animation driver, runs one start action and has saveMotionStrip
 * record frames at the given times into a PNG. The entrance strip is made separately with an empty
 * start action, since it begins at first show. Results are chained with &&, so after the first
 * failure the remaining strip calls are skipped; each written path is printed on stdout.
 */
#include "tools/shots/app_strips.h"

#include "qt/kit/testing/manual_animation_driver.h"
#include "qt/kit/testing/motion_strip.h"
#include "qt/kit/testing/named_child.h"
#include "uploader/components/server_row_button.h"
#include "uploader/core/app_model.h"
#include "uploader/views/login_view.h"
#include "uploader/views/settings_pane.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTextStream>
#include <functional>
#include <memory>

using tavo::test::namedChild;

namespace {

bool strip(const QDir &out, const char *name, QWidget *widget, QSize size, const std::function<void()> &start,
           const QList<double> &times = tavo::test::kStripTimes, int frameWidth = 450)
{
    // Owned here so the widget is deleted whichever way this returns.
    std::unique_ptr<QWidget> owned(widget);
    widget->resize(size);
    const QString path = out.filePath(QStringLiteral("strip-") + QLatin1String(name) + QStringLiteral(".png"));
    const bool ok = tavo::test::saveMotionStrip(
        widget,
        [&] {
            // Steps the driver 1500 ms so the entrance is over before start() runs and the motion
            // under test begins.
            tavo::test::ManualAnimationDriver().step(1500);  // the entrance settles
            start();
        },
        path, times, frameWidth);
    if (ok)
        QTextStream(stdout) << path << '\n';
    return ok;
}

// Sends a wrong password; returns once the account server's refusal has arrived.
void refuse(LoginView *login)
{
    namedChild<QLineEdit>(login, QStringLiteral("passwordField"))->setText(QStringLiteral("wrong"));
    login->submit();
    QElapsedTimer waited;
    waited.start();
    // Polls in 20 ms slices and gives up after 5 s, returning whether or not the view is still
    // busy.
    while (login->isBusy() && waited.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

}  // namespace

bool renderAppStrips(const QDir &out, AppModel *model)
{
    // The entrance plays when the screen is first shown.
    auto *entering = new LoginView(model);
    entering->resize(900, 600);
    const QString entrance = out.filePath(QStringLiteral("strip-login-entrance.png"));
    bool ok = tavo::test::saveMotionStrip(
        entering, [] {}, entrance, tavo::test::kStripTimes, 450);
    // This view was not handed to strip(), so it is deleted here.
    delete entering;
    if (ok)
        QTextStream(stdout) << entrance << '\n';
    auto *login = new LoginView(model);
    ok = ok && strip(out, "login-server-row", login, QSize(900, 600),
                     [login] { namedChild<ServerRowButton>(login, QStringLiteral("serverRow"))->click(); });
    auto *expired = new LoginView(model);
    // The refusal arrives from the account server; the strip starts when it does.
    ok = ok && strip(out, "login-message", expired, QSize(900, 600), [expired] { refuse(expired); });
    // The form swings sideways twice each way in 0.45 s; frames at the swings' ends, drawn full size.
    auto *shaking = new LoginView(model);
    ok = ok && strip(
                   out, "login-shake", shaking, QSize(900, 600), [shaking] { refuse(shaking); },
                   {0, 0.056, 0.17, 0.28, 0.45}, 900);
    auto *pane = new SettingsPane(model);
    ok = ok && strip(out, "settings-series-rows", pane, QSize(262, 900), [pane] {
             namedChild<QLineEdit>(pane, QStringLiteral("seriesField"))->setText(QStringLiteral("山海经"));
         });
    return ok;
}
