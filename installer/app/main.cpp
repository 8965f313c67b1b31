// TavoInstaller [--dest <folder>] [--auto] [-payload <path>] [--help]
#include "installer/app/installer_window.h"
#include "installer/core/installer.h"
#include "qt/base/qt_chinese.h"
#include "qt/widgets/dark_look.h"
#include "qt/widgets/window_role.h"

#include <QApplication>

#include <cstdio>
#include <unistd.h>

namespace {

QStringList argumentsOf(int argc, char **argv)
{
    QStringList list;
    for (int i = 0; i < argc; ++i)
        list.append(QString::fromLocal8Bit(argv[i]));
    return list;
}

// Without any of these Qt finds no screen and ends the program with its own words.
bool displayNamed(const QStringList &arguments)
{
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        if (!qEnvironmentVariableIsEmpty(name))
            return true;
    return arguments.contains(QStringLiteral("-platform")) || arguments.contains(QStringLiteral("--platform"));
}

void print(FILE *to, const QString &text) { std::fputs(text.toUtf8().constData(), to); }

}  // namespace

int main(int argc, char **argv)
{
    // Every argument is judged before Qt opens anything: Qt ends a program whose display it cannot open
    // with its own words.
    const QStringList given = argumentsOf(argc, argv);
    const InstallerOptions options = InstallerOptions::parse(given);
    if (options.help) {
        print(stdout, InstallerOptions::helpText());
        return 0;
    }
    if (!options.error.isEmpty()) {
        print(stderr, options.error);
        return 2;
    }
    if (!displayNamed(given)) {
        print(stderr, QStringLiteral(
                          "找不到可以显示窗口的图形界面（DISPLAY 和 WAYLAND_DISPLAY 都没有设置），安装器没有打开\n"));
        return 1;
    }
    QApplication app(argc, argv);
    QtChinese::install(app);
    app.setApplicationName(QStringLiteral("TavoInstaller"));
    app.setDesktopFileName(QStringLiteral("com.velmora.tavo.installer"));
    app.setQuitOnLastWindowClosed(true);
    DarkLook::apply(app);
    // Before the window exists: its interface over accessibility is made when it is first shown.
    WindowRole::install();
    // From the arguments as given: Qt may have taken a folder named like one of its options for its own.
    Installer installer(given, InstallerBundle::ofProcess(), Installer::Seams());
    InstallerWindow window(&installer);
    window.show();
    window.centre();
    const int rc = app.exec();
    // A window closed mid-install leaves nothing half made in the destination.
    installer.abandon();
    // Closing the window, "完成", "退出" and the open button end the program at once in every phase:
    // nothing is left to save, a running copy step must not outlive the objects it reports to, and
    // tearing down the widgets, the accessibility bridge and the display connection is only time.
    std::fflush(nullptr);
    ::_exit(rc);
}
