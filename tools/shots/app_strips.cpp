#include "tools/shots/app_strips.h"

#include "qt/kit/testing/manual_animation_driver.h"
#include "qt/kit/testing/motion_strip.h"
#include "uploader/core/app_model.h"
#include "uploader/views/login_view.h"
#include "uploader/views/server_row_button.h"
#include "uploader/views/settings_pane.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTextStream>
#include <functional>
#include <memory>

namespace {

bool strip(const QDir &out, const char *name, QWidget *widget, QSize size, const std::function<void()> &start)
{
    std::unique_ptr<QWidget> owned(widget);
    widget->resize(size);
    const QString path = out.filePath(QStringLiteral("strip-") + QLatin1String(name) + QStringLiteral(".png"));
    const bool ok = tavo::test::saveMotionStrip(
        widget,
        [&] {
            tavo::test::ManualAnimationDriver().step(1500);  // the entrance settles
            start();
        },
        path, tavo::test::kStripTimes, 450);
    if (ok)
        QTextStream(stdout) << path << '\n';
    return ok;
}

}  // namespace

bool renderAppStrips(const QDir &out, AppModel *model)
{
    auto *login = new LoginView(model);
    bool ok = strip(out, "login-server-row", login, QSize(900, 600), [login] { login->serverRow()->click(); });
    auto *expired = new LoginView(model);
    // The refusal arrives from the account server; the strip starts when it does.
    ok = ok && strip(out, "login-message", expired, QSize(900, 600), [expired] {
             expired->passwordField()->setText(QStringLiteral("wrong"));
             expired->submit();
             QElapsedTimer waited;
             waited.start();
             while (expired->isBusy() && waited.elapsed() < 5000)
                 QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
         });
    auto *pane = new SettingsPane(model);
    ok = ok && strip(out, "settings-series-rows", pane, QSize(262, 900),
                     [pane] { pane->seriesField()->setText(QStringLiteral("山海经")); });
    return ok;
}
