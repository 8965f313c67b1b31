// TavoInstaller [--dest <folder>] [--auto] [-payload <path>]
#include "installer/app/installer_window.h"
#include "installer/core/installer.h"
#include "qt/base/qt_chinese.h"
#include "qt/widgets/dark_look.h"

#include <QApplication>

#include <unistd.h>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QtChinese::install(app);
    app.setApplicationName(QStringLiteral("TavoInstaller"));
    app.setDesktopFileName(QStringLiteral("com.velmora.tavo.installer"));
    app.setQuitOnLastWindowClosed(true);
    DarkLook::apply(app);
    Installer installer;
    InstallerWindow window(&installer);
    window.show();
    window.centre();
    const int rc = app.exec();
    // Closing the window ends the program in every phase; a running copy step must not outlive
    // the objects it reports to.
    if (installer.phase().kind == Phase::Kind::Installing)
        ::_exit(rc);
    return rc;
}
