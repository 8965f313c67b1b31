// app-shots <folder>: one PNG per state of the uploader's screens, drawn at a frozen moment,
// against a small in-process account stub (no network beyond loopback).
#include "qt/kit/frame_clock.h"
#include "qt/kit/testing/named_child.h"
#include "qt/widgets/dark_look.h"
#include "tools/shots/app_strips.h"
#include "tools/shots/settle.h"
#include "tools/shots/shot_sheet.h"
#include "uploader/components/server_row_button.h"
#include "uploader/core/app_model.h"
#include "uploader/core/desktop/testing/test_home.h"
#include "uploader/core/testing/account_server.h"
#include "uploader/main_window/main_window.h"
#include "uploader/views/login_view.h"
#include "uploader/views/remote_group.h"
#include "uploader/views/settings_pane.h"

#include <QApplication>
#include <QLineEdit>
#include <QSettings>
#include <QTcpServer>

#include <functional>

using namespace tavo::test;

namespace {

// Every app shot is drawn with the frame clock frozen at this value, so animated parts land on the
// same frame on every run.
constexpr double kFrozenAt = 321.2;

// Assigned to the account stub's settings before any model is made, so models that refresh from
// the stub load these two renditions and watermark flags.
const QByteArray kSettings = R"({"version":"3.1.0","transcode":{"mode":"auto","crf":23,"preset":"veryfast",
    "renditions":[{"name":"1080p","height":1080,"bitrate":"5000k"},{"name":"720p","height":720,"bitrate":"2500k"}],
    "hls_time":6,"hevc":true},"watermark":{"enabled":true},"has_watermark_image":true})";

// A token store kept only in memory: read returns whatever was last given or saved, and remove
// empties it so a later read returns an empty string.
class FixedTokens : public TokenStore
{
public:
    explicit FixedTokens(QString token) : m_token(std::move(token)) {}
    QString read() override { return m_token; }
    void save(const QString &token) override { m_token = token; }
    void remove() override { m_token.clear(); }

private:
    QString m_token;
};

// A model with the given saved address and user name; with a token it refreshes from the stub.
std::unique_ptr<AppModel> makeModel(const QString &server, const QString &user, const QString &token)
{
    // The address and user name are written to the settings before the model is constructed below;
    // empty values are stored as they are.
    QSettings settings;
    settings.setValue(QStringLiteral("server"), server);
    settings.setValue(QStringLiteral("username"), user);
    auto model = std::make_unique<AppModel>(std::make_unique<FixedTokens>(token));
    if (!token.isEmpty())
        runUntil([&] { return model->config().has_value(); }, 5000);
    return model;
}

// The login screen, after its entrance and the focus rule; then(view) sets a state. Drawn where it
// was shown, so nothing is reparented under its effects.
void loginShot(ShotSheet &sheet, const QString &name, AppModel *model,
               const std::function<void(LoginView *)> &then = {})
{
    auto *view = new LoginView(model);
    view->resize(900, 600);
    view->show();
    // The predicate never holds, so this just pumps events for the focus delay plus 100 ms,
    // letting the focus rule run before any state is set.
    runUntil([] { return false; }, LoginView::kFocusDelayMs + 100);
    if (then)
        then(view);
    sheet.settle(1500);
    sheet.save(name, view, QSize(900, 600));
}

}  // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    ShotSheet sheet(QStringLiteral("app-shots"));
    if (const int status = sheet.open(app.arguments()))
        return status;
    DarkLook::apply(app);
    TestHome home;
    AccountServer stub;
    stub.settings = kSettings;
    FrameClock::instance().freeze(kFrozenAt);

    {
        // Empty address, user and token: the first-start form.
        auto model = makeModel(QString(), QString(), QString());
        loginShot(sheet, QStringLiteral("login-first-start"), model.get());
    }
    {
        // The stub's address and a user but no token, so no refresh is awaited; each of the three
        // shots below builds its own view on this model.
        auto model = makeModel(stub.base(), QStringLiteral("ann"), QString());
        loginShot(sheet, QStringLiteral("login-saved-address"), model.get());
        loginShot(sheet, QStringLiteral("login-refused"), model.get(), [](LoginView *v) {
            namedChild<QLineEdit>(v, QStringLiteral("passwordField"))->setText(QStringLiteral("wrong"));
            // The stub refuses the password "wrong"; the wait ends when the view is no longer busy
            // or after 5 s.
            v->submit();
            runUntil([v] { return !v->isBusy(); }, 5000);
        });
        loginShot(sheet, QStringLiteral("login-editing-address"), model.get(), [](LoginView *v) {
            namedChild<ServerRowButton>(v, QStringLiteral("serverRow"))->click();
            runUntil([] { return false; }, LoginView::kEditFocusDelayMs + 50);
        });
    }
    {
        // A server that accepts the connection and never answers keeps the login busy.
        QTcpServer silent;
        // No port is given, so the system picks a free loopback port, which is read back into the
        // address below.
        silent.listen(QHostAddress::LocalHost);
        auto model =
            makeModel(QStringLiteral("http://127.0.0.1:%1").arg(silent.serverPort()), QStringLiteral("ann"), QString());
        loginShot(sheet, QStringLiteral("login-busy"), model.get(), [](LoginView *v) {
            namedChild<QLineEdit>(v, QStringLiteral("passwordField"))->setText(QStringLiteral("pw"));
            // No wait after submit: the grab happens while the request is still open.
            v->submit();
        });
    }
    {
        auto model = makeModel(stub.base(), QStringLiteral("ann"), QString());
        model->expire();
        auto *pane = new SettingsPane(model.get());
        sheet.save(QStringLiteral("settings-signed-out"), pane, QSize(262, 900), 300);
    }
    {
        // With a token, makeModel waits for the stub's config, so this pane is drawn with the
        // loaded settings.
        auto model = makeModel(stub.base(), QStringLiteral("ann"), QStringLiteral("tok-ann"));
        sheet.save(QStringLiteral("settings-loaded"), new SettingsPane(model.get()), QSize(262, 1100), 300);

        JobOptions o = model->options();
        o.profile = QStringLiteral("original");
        o.seriesTitle = QStringLiteral("山海经");
        o.season = 2;
        o.episode = 5;
        o.posterPath = QStringLiteral("/home/ann/图片/山海经 第二季 海报（竖版最终稿）.jpg");
        model->setOptions(o);
        model->remote()->setEnabled(true);
        sheet.save(QStringLiteral("settings-series-poster-remote"), new SettingsPane(model.get()), QSize(262, 1300),
                   300);
        // Turned off again so the first remote group below starts disabled.
        model->remote()->setEnabled(false);

        sheet.save(QStringLiteral("remote-off"), new RemoteGroup(model->remote()), QSize(262, 140));
        model->remote()->setFolder(home.path() + QStringLiteral("/下载"));
        model->remote()->setEnabled(true);
        sheet.save(QStringLiteral("remote-folder-missing"), new RemoteGroup(model->remote()), QSize(262, 260));
        model->remote()->setEnabled(false);

        auto *main = new MainWindow(model.get());
        main->setSettingsPane(new SettingsPane(model.get()));
        sheet.save(QStringLiteral("main-signed-in"), main, QSize(1200, 800), 300);
    }

    // A fresh model with the address and user but no token, as the strips expect; its temporary
    // owner lives until the end of this full expression, so the model outlasts the strips call.
    const bool strips = renderAppStrips(sheet.folder(), makeModel(stub.base(), QStringLiteral("ann"), QString()).get());
    // The exit code is 0 only when the sheet finishes with 0 and every strip was written.
    return sheet.finish() == 0 && strips ? 0 : 1;
}
