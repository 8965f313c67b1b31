// installer-shots <folder>: one PNG per installer screen and state, drawn at a frozen moment.
#include "installer/core/installer.h"
#include "installer/screens/installer_view.h"
#include "qt/kit/frame_clock.h"
#include "qt/kit/theme.h"
#include "tools/shots/installer_strips.h"
#include "tools/shots/shot_sheet.h"

#include <QApplication>
#include <QStyleFactory>

#include <functional>

namespace {

// One installer screen to draw: args are appended after the program name, info becomes the
// bundle's info map, and state, when set, changes the installer before the view is built.
struct Shot {
    const char *name;
    QStringList args;
    QVariantMap info;
    std::function<void(Installer &)> state;
};

// Long enough for the entrances, the typed tagline and the done badge.
constexpr int kSettleMs = 2400;

void render(ShotSheet &sheet, const Shot &shot)
{
    Installer::Seams seams;
    seams.desktopFolder = QString();
    Installer installer(QStringList{QStringLiteral("TavoInstaller")} + shot.args,
                        InstallerBundle{QStringLiteral("/nonexistent/Contents"), shot.info}, seams);
    // State is applied before the view is constructed, so the view starts from that state.
    if (shot.state)
        shot.state(installer);
    InstallerView view(&installer);
    view.setFixedSize(620, 500);
    view.setAutoFillBackground(true);
    QPalette palette = view.palette();
    palette.setColor(QPalette::Window, Theme::bg());
    view.setPalette(palette);
    view.show();
    // The view is a local, shown only for this grab and destroyed when render returns.
    sheet.grab(QLatin1String(shot.name), &view, kSettleMs);
}

}  // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    app.setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    ShotSheet sheet(QStringLiteral("installer-shots"));
    if (const int status = sheet.open(app.arguments()))
        return status;
    FrameClock::instance().freeze(800000000.0);

    // Returns a state function that copies its step, progress and detail and puts the installer
    // into the installing phase with them.
    auto installing = [](Step step, double progress, const char *detail) {
        return [=](Installer &ins) {
            ins.setPhase(Phase::installing());
            ins.setStep(step);
            ins.raiseProgress(progress);
            ins.setDetail(QString::fromUtf8(detail));
        };
    };
    // Fills the first chip's title, icon and subtitle, the note and a version string for one
    // screen.
    const QVariantMap oneChip{{QStringLiteral("InstallerChip1Title"), QStringLiteral("本机转码")},
                              {QStringLiteral("InstallerChip1Icon"), QStringLiteral("cpu")},
                              {QStringLiteral("InstallerChip1Sub"), QStringLiteral("用这台电脑压片")},
                              {QStringLiteral("InstallerNote"), QStringLiteral("安装后可在应用菜单中找到")},
                              {QStringLiteral("CFBundleShortVersionString"), QStringLiteral("1.11.3")}};
    // Entries with empty args and info pass no extra arguments and an empty info map; only the
    // second sets a destination and the extra info.
    const QList<Shot> shots{
        {"ready", {}, {}, {}},
        {"ready-dest-note-one-chip", {"--dest", "/srv/Work Apps"}, oneChip, {}},
        {"installing-start", {}, {}, installing(Step::Check, 0, "")},
        {"installing-copy", {}, {}, installing(Step::Copy, 0.46, "正在复制 42%")},
        {"installing-finish", {}, {}, installing(Step::Finish, 0.97, "")},
        {"done", {}, {}, [](Installer &ins) { ins.setPhase(Phase::done()); }},
        {"failed",
         {},
         {},
         [](Installer &ins) {
             ins.setPhase(Phase::failed(QStringLiteral("应用签名校验没通过，请重新下载安装器。/opt/Velmora Tavo.app"
                                                       "：应用包里有文件缺失、多出或被改动")));
         }},
    };
    for (const Shot &shot : shots)
        render(sheet, shot);
    // Strips are written after every screen has been grabbed; the exit code is 0 only when the
    // sheet finishes with 0 and the strips succeed.
    const bool strips = renderInstallerStrips(sheet.folder().path());
    return sheet.finish() == 0 && strips ? 0 : 1;
}
